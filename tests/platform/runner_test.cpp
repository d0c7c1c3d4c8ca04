// The runner on a small patch script with errors in it, against the expected output beside it, and
// where the files a script writes go.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Starts the host program as a child process with the example module loaded and judges it from
// outside: by exit status, printed text and the files it leaves. The golden test reads the output
// through a pipe, while the tests that need only a status go through runScript, which throws the
// output away. Scripts written here live in a fresh temporary folder that the test removes at its
// end.
TEST(Runner, ScriptWithErrorsMatchesGoldenOutput) {
  std::string dir = RIXA_TEST_DATA_DIR;
  std::string command = std::string(RIXAHOST_PATH) + " --no-modules --module " + EXAMPLE_MODULE_PATH + " " +
                        dir + "/runner_errors.patch 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[4096];
  // Reading to the end of the stream before pclose takes in output of any length, up to 4096 bytes
  // at a time; a count of 0 ends the loop.
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) output.append(buf, n);
  int status = pclose(pipe);
  std::ifstream golden(dir + "/runner_errors.golden");
  std::stringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(output, expected.str()) << "runner output differs from runner_errors.golden";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "a script with bad lines exits with status 1";
}

namespace {

// Runs the runner with the example module; the exit status.
int runScript(const std::string &arguments) {
  std::string command = std::string(RIXAHOST_PATH) + " --no-modules --module " + EXAMPLE_MODULE_PATH + " " +
                        arguments + " >/dev/null 2>&1";
  int status = system(command.c_str());
  // -1 stands for a shell that could not be started or did not exit normally; it matches none of
  // the statuses expected here: 0, 1 and 2.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Runner, WrittenFilesGoNextToTheScriptOrIntoTheOutputFolder) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/rixarunnerXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  fs::path root = pattern, scripts = root / "scripts", out = root / "out";
  fs::create_directories(scripts);
  fs::create_directories(out);
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before the runner starts.
  std::ofstream(scripts / "saving.patch")
      << "new a example.counter 5\nsave saved.patch\nclose\nopen saved.patch\n";
  struct Case {
    const char *what;
    std::string arguments;
    fs::path written, notWritten;
  } cases[] = {
      {"no output folder", (scripts / "saving.patch").string(), scripts / "saved.patch", out / "saved.patch"},
      {"an output folder", "--out " + out.string() + " " + (scripts / "saving.patch").string(),
       out / "saved.patch", scripts / "saved.patch"},
  };
  for (const Case &c : cases) {
    // The first case leaves scripts/saved.patch behind, the very file the second case expects not
    // to find, so both places are emptied first.
    fs::remove(scripts / "saved.patch");
    fs::remove(out / "saved.patch");
    EXPECT_EQ(runScript(c.arguments), 0) << c.what << ": saved and opened again";
    EXPECT_TRUE(fs::exists(c.written)) << c.what;
    EXPECT_FALSE(fs::exists(c.notWritten)) << c.what;
  }
  EXPECT_EQ(runScript("--out " + (root / "missing").string() + " " + (scripts / "saving.patch").string()), 2)
      << "an output folder that is not there is refused";
  fs::remove_all(root);
}

TEST(Runner, StrictRunFailsOnAnyErrorLine) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/rixarunnerXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  fs::path root = pattern;
  struct Case {
    const char *what, *script;
    // Exit status without and with --strict: an error posted by the object turns 0 into 1, a bad
    // line gives 1 either way.
    int plain, strict;
  } cases[] = {
      {"no errors", "new a example.counter\nsend a start 5\nadvance 10\n", 0, 0},
      {"an error the object posts", "new a example.counter\nsend a start 0\n", 0, 1},
      {"a bad line", "new a example.counter\nsend a zap\n", 1, 1},
  };
  for (const Case &c : cases) {
    fs::path script = root / "strict.patch";
    std::ofstream(script) << c.script;
    EXPECT_EQ(runScript(script.string()), c.plain) << c.what;
    EXPECT_EQ(runScript("--strict " + script.string()), c.strict) << c.what << ", --strict";
  }
  fs::remove_all(root);
}
