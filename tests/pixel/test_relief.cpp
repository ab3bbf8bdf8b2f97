#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "paint/Random.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"
#include "tests/common/ShapesPicture.h"
#include "tests/pixel/CanvasFixture.h"

namespace {

// FNV-1a over the painting's bytes.
uint64_t Hash(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

class ReliefRun : public CanvasFixture {
 protected:
  std::vector<uint8_t> Paint(const PaintlyParams& p, uint32_t seed) {
    SeedRandom(seed);
    PaintlyEngine engine;
    EXPECT_TRUE(engine.Run(document, p, canvas));
    return document.painting;
  }
};

// The hashes of the four presets' paintings as they were before paint had relief: the
// new settings at their defaults must not move a byte.
TEST_F(ReliefRun, TheFourStylesPaintTheBytesTheyPaintedBeforeRelief) {
  Load(ShapesPicture());
  const struct {
    PaintlyStyle style;
    uint64_t hash;
  } kPinned[] = {
      {PaintlyStyle::Velmorant, 0xa573f71ae9f14debull},
      {PaintlyStyle::Expressionist, 0xc160fcac699870bcull},
      {PaintlyStyle::ColorWash, 0x7333f16fcb9d983eull},
      {PaintlyStyle::Pointillist, 0x7a6aae888e4a0351ull},
  };
  for (const auto& pinned : kPinned) {
    PaintlyParams p;
    ApplyStyle(p, pinned.style);
    p.PrepareForRun();
    const uint64_t h = Hash(Paint(p, 42));
    EXPECT_EQ(h, pinned.hash) << NameOf(pinned.style) << ": 0x" << std::hex << h;
  }
}

}  // namespace
