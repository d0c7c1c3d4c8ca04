// Symbols, atoms and console capture of the stand-in host.
#include <gtest/gtest.h>

#include <thread>

#include "host/host.h"
#include "host/testing.h"

// These tests cover what the rest of the host builds on: symbols that can be compared by pointer,
// atoms that convert between number types, and a console that collects lines from several threads
// until they are taken.
TEST(Symbols, EqualTextIsTheSamePointer) {
  EXPECT_EQ(gensym("abc"), gensym(std::string("ab").append("c").c_str()));
  EXPECT_NE(gensym("abc"), gensym("abd"));
  EXPECT_STREQ(gensym(nullptr)->s_name, "");
}

TEST(Atoms, GettersConvertBetweenNumbers) {
  t_atom a;
  atom_setfloat(&a, 2.75);
  // Conversion cuts toward zero; a symbol read as a number gives 0, and a number read as a symbol
  // gives the empty one.
  EXPECT_EQ(atom_getlong(&a), 2);
  atom_setlong(&a, -3);
  EXPECT_DOUBLE_EQ(atom_getfloat(&a), -3.0);
  EXPECT_EQ(atom_getsym(&a), gensym(""));
  atom_setsym(&a, gensym("x"));
  EXPECT_EQ(atom_getlong(&a), 0);
  EXPECT_EQ(atom_getsym(&a), gensym("x"));
}

TEST(Console, CapturesWholeLinesFromSeveralThreads) {
  // Empties the console first, so that the count of 401, 4 threads times 100 lines plus the error,
  // is exact.
  hosttest::takeConsole();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) post("thread %d line %d", t, i);
    });
  for (auto &th : threads) th.join();
  error("bad\nthing");
  auto lines = hosttest::takeConsole();
  ASSERT_EQ(lines.size(), 401u) << "every line must arrive exactly once";
  EXPECT_EQ(lines.back().kind, hosttest::ConsoleKind::Error);
  EXPECT_EQ(lines.back().text, "bad thing") << "a console line never spans lines";
  EXPECT_TRUE(hosttest::takeConsole().empty());
}
