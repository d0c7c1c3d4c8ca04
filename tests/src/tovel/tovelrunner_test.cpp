// The runner draws a tovel box into PNG files as the host draws it and sends it mouse, wheel, key
// and resize events: the output matches the expected lines and the pictures show the box.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runnerpng.h"
#include "runnertest.h"

using runnertest::golden;
using runnertest::playScript;

namespace {

using runnertest::Picture;
using runnertest::readPng;

}  // namespace

TEST(TovelRunner, BoxDrawnClickedKeyedAndResized) {
  char folderTemplate[] = "/tmp/rixa-tovel-XXXXXX";
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  std::string folder = folderTemplate;
  int status = -1;
  std::string output = playScript(folder, "tovelrunner", TOVEL_MODULE_PATH, &status);
  EXPECT_EQ(output, golden("tovelrunner")) << "runner output differs from tovelrunner.golden";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the script's bad lines make the run fail";

  const unsigned border = 0xff808080u;
  const struct {
    const char *file;
    unsigned width, height;
  } pictures[] = {{"drawn.png", 200, 100}, {"small.png", 120, 60}};
  for (const auto &p : pictures) {
    SCOPED_TRACE(p.file);
    Picture pic = readPng(folder + "/" + p.file);
    ASSERT_EQ(pic.width, p.width);
    ASSERT_EQ(pic.height, p.height);
    EXPECT_EQ(pic.pixel(0, 0), border);
    EXPECT_EQ(pic.pixel(p.width - 1, p.height - 1), border);
    EXPECT_EQ(pic.pixel(p.width / 2, 0), border);
    EXPECT_NE(pic.pixel(p.width / 2, p.height - 10), border) << "the editor's toolbar inside the border";
    EXPECT_EQ(pic.pixel(p.width / 2, p.height - 10) >> 24, 0xffu) << "opaque";
  }
  std::system(("rm -rf " + folder).c_str());
}
