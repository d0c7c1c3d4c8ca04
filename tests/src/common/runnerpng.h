// Shared by the tests that look at the pictures the runner draws: a PNG read as straight RGBA rows.
#pragma once

#include <png.h>

#include <string>
#include <vector>

namespace runnertest {

// A picture's pixels as straight RGBA bytes, with its size; empty when it cannot be read.
struct Picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgba;
  // The pixel at x, y as 0xAARRGGBB.
  unsigned pixel(unsigned x, unsigned y) const {
    const unsigned char *p = &rgba[(size_t(y) * width + x) * 4];
    return unsigned(p[3]) << 24 | unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
  }
};

inline Picture readPng(const std::string &path) {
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

}  // namespace runnertest
