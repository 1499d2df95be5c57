// Reads the pixels of a PNG file (8-bit RGB or RGBA, not interlaced, as
// browsers write screenshots), for tests that look at a rendered page.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qm::test_support {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Rows run from top to bottom with no padding between them. The defaults describe an empty image,
// which ReadPng fills in as it meets the header chunk.
struct PngImage {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<std::uint8_t> pixels;  // rows of width x channels bytes
  // Picks the first three bytes of a pixel, so alpha is dropped for RGBA. The caller keeps x and y
  // inside the image. In an RGB image 900 wide, At(200, 110) starts at byte (110 * 900 + 200) * 3
  // = 297600.
  Rgb At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
  }
};

// Big-endian, as PNG stores its numbers. Each char goes through uint8_t first, because a signed
// char of 0x80 or more would otherwise spread its sign bits over the higher bytes. The caller
// makes sure four bytes are there.
inline std::uint32_t Big32(const std::string& bytes, std::size_t at) {
  return (std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8) | static_cast<std::uint8_t>(bytes[at + 3]);
}

// Returns whichever neighbour, left (a), above (b) or upper left (c), lies nearest to a + b - c.
// Ties go to a, then b, and that order must match the encoder's. For 10, 20 and 15 the estimate is
// 15, so c wins.
inline int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

inline std::optional<PngImage> ReadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string file = text.str();
  if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return std::nullopt;
  PngImage image;
  std::string packed;
  // A chunk is a four-byte length, a four-byte type, the data and a four-byte checksum, hence 12 +
  // length per step. Types other than the two handled here are stepped over.
  for (std::size_t at = 8; at + 8 <= file.size();) {
    const std::uint32_t length = Big32(file, at);
    const std::string type = file.substr(at + 4, 4);
    if (at + 12 + length > file.size()) return std::nullopt;
    if (type == "IHDR") {
      image.width = static_cast<int>(Big32(file, at + 8));
      image.height = static_cast<int>(Big32(file, at + 12));
      const int depth = static_cast<std::uint8_t>(file[at + 16]);
      const int colour = static_cast<std::uint8_t>(file[at + 17]);
      const int interlace = static_cast<std::uint8_t>(file[at + 20]);
      if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0) return std::nullopt;
      image.channels = colour == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      // The compressed stream may be split between chunks at any byte, so the pieces are joined
      // before unpacking.
      packed += file.substr(at + 8, length);
    }
    at += 12 + length;
  }
  const std::size_t stride = static_cast<std::size_t>(image.width) * image.channels;
  // Each unpacked row has one filter byte ahead of its pixels, which makes it stride + 1 long.
  std::vector<std::uint8_t> raw((stride + 1) * image.height);
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK) {
    return std::nullopt;
  }
  image.pixels.assign(stride * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* line = &raw[y * (stride + 1) + 1];
    std::uint8_t* out = &image.pixels[y * stride];
    const std::uint8_t* up = y > 0 ? &image.pixels[(y - 1) * stride] : nullptr;
    for (std::size_t x = 0; x < stride; ++x) {
      // Neighbours come from the finished output, not from the filtered line, and count as 0
      // beyond the left and top edges. "Left" means the same channel one pixel back, not the
      // previous byte.
      const int a = x >= static_cast<std::size_t>(image.channels) ? out[x - image.channels] : 0;
      const int b = up ? up[x] : 0;
      const int c = up && x >= static_cast<std::size_t>(image.channels) ? up[x - image.channels] : 0;
      int value = line[x];
      switch (filter) {
        case 1: value += a; break;
        case 2: value += b; break;
        case 3: value += (a + b) / 2; break;
        case 4: value += Paeth(a, b, c); break;
        default: break;
      }
      // Filter sums wrap modulo 256: 200 + 100 is stored as 44.
      out[x] = static_cast<std::uint8_t>(value);
    }
  }
  return image;
}

}  // namespace qm::test_support
