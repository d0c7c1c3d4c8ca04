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

#include "runnertest.h"

using runnertest::golden;
using runnertest::playScript;

namespace {

// A PNG read as straight RGBA rows; empty when it cannot be read.
struct Picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgba;
  unsigned pixel(unsigned x, unsigned y) const {
    const unsigned char *p = &rgba[(size_t(y) * width + x) * 4];
    return unsigned(p[3]) << 24 | unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
  }
};

Picture readPng(const std::string &path) {
  Picture pic;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
  image.format = PNG_FORMAT_RGBA;
  pic.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr)) return Picture{};
  pic.width = image.width;
  pic.height = image.height;
  return pic;
}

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
