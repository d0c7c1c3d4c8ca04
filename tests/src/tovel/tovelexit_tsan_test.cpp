// A run of the runner that shows a score ends without a report of the thread sanitizer: no JUCE
// thread is left running while the process takes down what its threads share.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runnertest.h"

TEST(TovelExit, ScoreRunEndsWithoutARace) {
  char folderTemplate[] = "/tmp/rixa-tovelexit-XXXXXX";
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  const std::string folder = folderTemplate;
  std::filesystem::copy_file(std::string(RIXA_EXAMPLES_DIR) + "/rixa-duet.musicxml",
                             folder + "/rixa-duet.musicxml");
  const std::string script = folder + "/score.patch";
  std::ofstream(script) << "new s tovel @name s @layout juxtaposed @embed yes\n"
                           "send s read rixa-duet.musicxml @name score\n";
  // The race showed in about half the runs: a few runs make a miss unlikely.
  for (int run = 0; run < 4; ++run) {
    int status = -1;
    const std::string output = runnertest::run(
        std::string(RIXAHOST_PATH) + " --no-modules --module " + TOVEL_MODULE_PATH + " " + script + " 2>&1",
        &status);
    EXPECT_EQ(output.find("ThreadSanitizer"), std::string::npos) << output;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  }
  std::filesystem::remove_all(folder);
}
