// Screenshots of scripted runs, read back as RGB pictures for the tests to measure.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace e2e {

struct Rgb {
  uint8_t R = 0, G = 0, B = 0;
};

struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  struct Rgb At(int aX, int aY) const {
    const uint8_t* p = &Rgb[(static_cast<size_t>(aY) * Width + aX) * 3];
    return {p[0], p[1], p[2]};
  }
  // Pixels of a box that aTest accepts.
  template <class F>
  int Count(int aLeft, int aTop, int aRight, int aBottom, F aTest) const {
    int n = 0;
    for (int y = std::max(aTop, 0); y < std::min(aBottom, Height); ++y)
      for (int x = std::max(aLeft, 0); x < std::min(aRight, Width); ++x) n += aTest(At(x, y));
    return n;
  }
  double Mean() const {
    double sum = 0;
    for (uint8_t v : Rgb) sum += v;
    return Rgb.empty() ? 0 : sum / Rgb.size();
  }
};

// The picture of a PNG file; a missing or unreadable file fails the test and gives an empty one.
inline Picture ReadShot(const std::filesystem::path& aFile) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&image, aFile.c_str())) {
    ADD_FAILURE() << aFile << " was not written";
    return p;
  }
  image.format = PNG_FORMAT_RGB;
  p.Width = static_cast<int>(image.width);
  p.Height = static_cast<int>(image.height);
  p.Rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.Rgb.data(), 0, nullptr)) ADD_FAILURE() << aFile << " unreadable";
  return p;
}

// Pixels of a box whose colour differs by more than a little between two pictures of one size.
inline int ChangedPixels(const Picture& a, const Picture& b, int aLeft, int aTop, int aRight, int aBottom) {
  if (a.Width != b.Width || a.Height != b.Height) return -1;
  int n = 0;
  for (int y = std::max(aTop, 0); y < std::min(aBottom, a.Height); ++y)
    for (int x = std::max(aLeft, 0); x < std::min(aRight, a.Width); ++x) {
      const Rgb p = a.At(x, y), q = b.At(x, y);
      n += std::abs(p.R - q.R) + std::abs(p.G - q.G) + std::abs(p.B - q.B) > 6;
    }
  return n;
}

}  // namespace e2e
