// A container-holder box class for tests, made like the tovel box without its editor, and the
// helpers that send it messages and read back the console and its outlet.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/patcher.h"
#include "host/testing.h"
#include "maxrixa.h"
#include "maxrixaglue.h"
#include "maxrixaholder.h"

namespace holdertest {

using ::asMethod;

inline void *holderNew(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = object_dictionaryarg(ac, av);
  auto *x = static_cast<RixaHolderSt *>(object_alloc(class_findbyname(CLASS_BOX, gensym("rixatestholder"))));
  if (!x) return nullptr;
  if (!maxrixa_init(x, nullptr, d)) {
    object_free(x);
    return nullptr;
  }
  x->loading = 1;
  if (d) attr_dictionary_process(x, d);
  x->loading = 0;
  if (ac > 0 && av[ac - 1].a_type != A_OBJ) attr_args_process(x, short(ac), av);
  return x;
}

inline void holderFree(RixaHolderSt *x) { maxrixa_delete(x); }

// "refer" as the tovel box has it: no argument leaves a named container, a name refers to it.
inline void holderReferNow(RixaHolderSt *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1)
    maxrixa_derefer(x);
  else if (av[0].a_type == A_SYM)
    maxrixa_refer(x, av[0].a_w.w_sym, 1);
}
inline void holderRefer(RixaHolderSt *x, t_symbol *, long ac, t_atom *av) {
  maxrixa_onMainThread(x, holderReferNow, ac, av);
}

// Registers the class once per test binary.
inline void registerHolderClass() {
  static bool done = [] {
    t_class *c = class_new("rixatestholder", asMethod(holderNew), asMethod(holderFree),
                           long(sizeof(RixaHolderSt)), nullptr, A_GIMME, 0);
    class_addmethod(c, asMethod(holderRefer), "refer", A_GIMME, 0);
    maxrixa_class_init(c);
    CLASS_ATTR_SAVE(c, "name", 0);
    CLASS_ATTR_SAVE(c, "numbuffers", 0);
    class_register(CLASS_BOX, c);
    return true;
  }();
  (void)done;
}

// Atoms of a message line as the host parses it.
inline std::vector<t_atom> parse(const std::string &text) {
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text.c_str());
  std::vector<t_atom> atoms(av, av + ac);
  sysmem_freeptr(av);
  return atoms;
}

inline RixaHolderSt *makeHolder(const std::string &args = "") {
  registerHolderClass();
  std::vector<t_atom> a = parse(args);
  return reinterpret_cast<RixaHolderSt *>(hostpatch::newObject(
      CLASS_BOX, gensym("rixatestholder"), long(a.size()), a.empty() ? nullptr : a.data()));
}

// Sends one message line (selector first) to the holder's inlet.
inline void send(void *x, const std::string &line) {
  std::vector<t_atom> a = parse(line);
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a[0].a_type, A_SYM) << line;
  object_method_typed(x, a[0].a_w.w_sym, long(a.size() - 1), a.size() > 1 ? &a[1] : nullptr, nullptr);
}

// Console lines since the last call, errors and warnings marked.
inline std::vector<std::string> console() {
  std::vector<std::string> out;
  for (const hosttest::ConsoleLine &l : hosttest::takeConsole())
    out.push_back(std::string(l.kind == hosttest::ConsoleKind::Error     ? "error: "
                              : l.kind == hosttest::ConsoleKind::Warning ? "warning: "
                                                                         : "") +
                  l.text);
  return out;
}

inline std::vector<std::string> output() {
  std::vector<std::string> out;
  for (const hosttest::OutletMessage &m : hosttest::takeOutput()) out.push_back(m.text);
  return out;
}

// A fresh folder for files, made the host's default folder; removed with its files at the end.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/rixaholderXXXXXX";
    path_ = mkdtemp(pattern) ? pattern : "/tmp";
    path_setdefault(path_fromfolder(path_.c_str()), 0);
  }
  ~TempFolder() {
    for (const std::string &f : files_) std::remove(f.c_str());
    rmdir(path_.c_str());
  }
  const std::string &path() const { return path_; }
  // The full path of a file here, removed at the end.
  std::string file(const std::string &name) {
    files_.push_back(path_ + "/" + name);
    return files_.back();
  }
  std::string write(const std::string &name, const std::string &content) {
    std::string p = file(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

// Every test starts with an empty console and outlet capture on the main thread.
class HolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::setMainThread();
    registerHolderClass();
    hosttest::takeConsole();
    hosttest::takeOutput();
  }
  void TearDown() override {
    for (RixaHolderSt *h : made_) object_free(h);
    hosttest::runMainQueue();
    hosttest::takeConsole();
    hosttest::takeOutput();
    hosttest::setOutputHook(nullptr);
  }
  // A holder freed at the end of the test; the banner of the first one is dropped.
  RixaHolderSt *holder(const std::string &args = "") {
    RixaHolderSt *h = makeHolder(args);
    EXPECT_NE(h, nullptr) << args;
    if (h) made_.push_back(h);
    hosttest::takeConsole();
    return h;
  }
  void release(RixaHolderSt *h) {
    for (size_t i = 0; i < made_.size(); ++i)
      if (made_[i] == h) made_.erase(made_.begin() + long(i));
    object_free(h);
  }
  RixaContainerSt *container(RixaHolderSt *h) { return &h->containerObject->container; }

  std::vector<RixaHolderSt *> made_;
};

}  // namespace holdertest
