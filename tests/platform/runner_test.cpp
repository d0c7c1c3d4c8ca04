// The runner on a small patch script with errors in it, against the expected output beside it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

TEST(Runner, ScriptWithErrorsMatchesGoldenOutput) {
  std::string dir = RIXA_TEST_DATA_DIR;
  std::string command = std::string(RIXAHOST_PATH) + " --no-modules --module " + EXAMPLE_MODULE_PATH + " " + dir +
                        "/runner_errors.patch 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) output.append(buf, n);
  int status = pclose(pipe);
  std::ifstream golden(dir + "/runner_errors.golden");
  std::stringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(output, expected.str()) << "runner output differs from runner_errors.golden";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "a script with bad lines exits with status 1";
}
