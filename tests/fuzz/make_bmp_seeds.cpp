// Writes a few small valid BMP files as a seed corpus for fuzz_bmp: usage make_bmp_seeds DIR.
// Covers every row padding, a top-down file and pixel data after a longer header.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "formats/Bmp.h"

namespace {

std::string Encode(int w, int h) {
  RgbImage img(w, h);
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<uint8_t>(i * 37 + 11);
  std::ostringstream out;
  WriteBMP(out, w, h, img.pixels.data());
  return out.str();
}

void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

void Save(const std::string& dir, const std::string& name, const std::string& bytes) {
  std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  for (int w = 1; w <= 4; ++w) Save(dir, "seed_w" + std::to_string(w) + ".bmp", Encode(w, 3));
  std::string topDown = Encode(5, 4);
  Put32(topDown, 22, static_cast<uint32_t>(-4));
  Save(dir, "seed_topdown.bmp", topDown);
  // A 124-byte info header: 84 more bytes before the pixels.
  std::string longHeader = Encode(3, 2);
  longHeader.insert(54, 84, '\0');
  Put32(longHeader, 10, 138);
  Put32(longHeader, 14, 124);
  Save(dir, "seed_v5header.bmp", longHeader);
  return 0;
}
