/*
 * Checks how StrokeColor turns a source colour and PaintlyParams into RGBA bytes, along with the
 * HSV and byte conversions. The random generator is shared state: a test seeds it, works out the
 * coming draws, seeds it again and only then calls StrokeColor, so that both see the same numbers.
 * Expected colours are computed from those draws, and the number of draws used is checked by
 * looking at the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "paint/Random.h"
#include "paintly/StrokeColor.h"

namespace {

// The first draw after seeding `seed`, so a test can predict the jitter.
float FirstDraw(uint32_t seed) {
  // Seeds twice: the draw uses up the first number, and the second call rewinds, so the caller's
  // next StrokeColor starts with the very u returned here.
  SeedRandom(seed);
  const float u = RandomUnit();
  SeedRandom(seed);
  return u;
}

// A seed whose first draw satisfies `ok`.
template <class Pred>
uint32_t SeedWhere(Pred ok) {
  // Runs until a seed fits, so `ok` must accept a range that draws do reach. On return the
  // generator is freshly seeded with the result.
  for (uint32_t s = 1;; ++s)
    if (ok(FirstDraw(s))) return s;
}

PaintlyParams NoJitter() {
  PaintlyParams p;
  p.jitterMode = 0;
  return p;
}

TEST(StrokeColor, AlphaIsTheOpacityTruncated) {
  // Truncation, not rounding, decides the byte: 0.5 * 255 = 127.5 gives 127. Opacities outside 0
  // to 1 are clamped.
  const struct {
    float opacity;
    uint8_t alpha;
  } cases[] = {{1.0f, 255}, {0.7f, 178}, {0.5f, 127}, {0.0f, 0}, {2.0f, 255}, {-1.0f, 0}, {NAN, 0}};
  const uint8_t src[3] = {10, 20, 30};
  for (const auto& c : cases) {
    PaintlyParams p = NoJitter();
    p.opacity = c.opacity;
    uint8_t rgba[4];
    StrokeColor(src, p, rgba);
    EXPECT_EQ(rgba[3], c.alpha) << c.opacity;
    // The colour is not multiplied by the opacity: it stays 10, 20, 30 even at alpha 0.
    EXPECT_EQ(rgba[0], 10);
    EXPECT_EQ(rgba[1], 20);
    EXPECT_EQ(rgba[2], 30);
  }
}

// Truncating to bytes can lose one step (0, 17, 51 comes back as 0, 16, 51), never more.
TEST(StrokeColor, HsvRoundTripsWithinOneStep) {
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 3)
      for (int b = 0; b < 256; b += 3) {
        const float k = 1.0f / 255.0f;
        // HsvToRgb can leave its outputs alone, so they start at -1, which becomes byte 0 and
        // fails for brighter channels instead of passing on leftover values.
        float H, S, V, rr = -1, gg = -1, bb = -1;
        RgbToHsv(r * k, g * k, b * k, H, S, V);
        HsvToRgb(H, S, V, rr, gg, bb);
        ASSERT_NEAR(UnitToByte(rr), r, 1) << r << " " << g << " " << b;
        ASSERT_NEAR(UnitToByte(gg), g, 1) << r << " " << g << " " << b;
        ASSERT_NEAR(UnitToByte(bb), b, 1) << r << " " << g << " " << b;
        if (r == g && g == b) {
          ASSERT_EQ(UnitToByte(rr), r);  // greys come back exactly
        }
      }
}

TEST(StrokeColor, HsvKnownValues) {
  float H, S, V;
  RgbToHsv(1, 0, 0, H, S, V);
  EXPECT_EQ(H, 0.0f);
  RgbToHsv(0, 1, 0, H, S, V);
  EXPECT_EQ(H, 120.0f);
  RgbToHsv(0, 0, 1, H, S, V);
  EXPECT_EQ(H, 240.0f);
  RgbToHsv(1, 0, 1, H, S, V);
  EXPECT_EQ(H, 300.0f);
  RgbToHsv(0.5f, 0.5f, 0.5f, H, S, V);
  // 400 lies outside the 0 to 360 degrees of real hues and marks a colour without one.
  EXPECT_EQ(H, 400.0f);
  EXPECT_EQ(S, 0.0f);
  EXPECT_EQ(V, 0.5f);
  RgbToHsv(0, 0, 0, H, S, V);
  EXPECT_EQ(H, 400.0f);

  // Three different values, so an output left untouched can be told from one that was written.
  float r = 0.1f, g = 0.2f, b = 0.3f;
  HsvToRgb(360, 1, 1, r, g, b);  // 360 is red
  EXPECT_EQ(r, 1.0f);
  EXPECT_EQ(g, 0.0f);
  EXPECT_EQ(b, 0.0f);
  r = 0.1f, g = 0.2f, b = 0.3f;
  HsvToRgb(120, 0, 0.9f, r, g, b);  // no saturation and a real hue: untouched
  EXPECT_EQ(r, 0.1f);
  EXPECT_EQ(g, 0.2f);
  EXPECT_EQ(b, 0.3f);
  HsvToRgb(NAN, 1, 1, r, g, b);  // no sector: untouched
  EXPECT_EQ(r, 0.1f);
  // The marker 400 makes HsvToRgb write the value to the channels, whereas zero saturation with a
  // real hue writes nothing.
  HsvToRgb(400, 0, 0.25f, r, g, b);
  EXPECT_EQ(r, 0.25f);
  EXPECT_EQ(b, 0.25f);
}

TEST(StrokeColor, RgbJitterOnRed) {
  PaintlyParams p = NoJitter();
  p.jitterMode = 1;
  // The unchanged 100 and 50 expected below rely on jitterG and jitterB being zero by default.
  p.jitterR = 1.0f;
  const uint8_t src[3] = {200, 100, 50};
  // One seed that lowers red, one that would push it above 255.
  for (uint32_t seed : {SeedWhere([](float u) { return u < 0.4f; }), SeedWhere([](float u) { return u > 0.8f; })}) {
    // Seeds again for this round, since finding the second seed and the previous stroke have both
    // moved the generator.
    const float u = FirstDraw(seed);
    uint8_t rgba[4];
    StrokeColor(src, p, rgba);
    const float v = 200 * (1.0f / 255.0f);
    // With amount 1 this is 2 * u * v: u = 0.3 turns 200 into 120, while u = 0.9 would give 360
    // and is held at 255. It cannot fall below 0, so only the upper bound is needed.
    const float moved = std::min(1.0f, v + (2.0f * u - 1.0f) * v);
    EXPECT_EQ(rgba[0], static_cast<int>(moved * 255.0f)) << "u " << u;
    EXPECT_EQ(rgba[1], 100);
    EXPECT_EQ(rgba[2], 50);
  }
}

TEST(StrokeColor, ZeroAmountsDrawNoRandomNumber) {
  const uint8_t src[3] = {200, 100, 50};
  // Amounts of the mode not in use are set too, and must not draw: mode 2 with only r, g and b set
  // takes none.
  const struct {
    int mode;
    float r, g, b, h, s, v;
    int draws;
  } cases[] = {
      {1, 1, 0, 0, 0, 0, 0, 1},    {1, 0, 0, 0.5f, 1, 1, 1, 1}, {1, 0.3f, 0.3f, 0.3f, 0, 0, 0, 3},
      {2, 0, 0, 0, 0, 0, 0.5f, 1}, {2, 0, 0, 0, 0.3f, 0.2f, 1, 3}, {0, 1, 1, 1, 1, 1, 1, 0},
      {2, 1, 1, 1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    PaintlyParams p;
    p.jitterMode = c.mode;
    p.jitterR = c.r, p.jitterG = c.g, p.jitterB = c.b;
    p.jitterH = c.h, p.jitterS = c.s, p.jitterV = c.v;
    SeedRandom(99);
    for (int i = 0; i < c.draws; ++i) NextRandom();
    // The number that follows exactly c.draws draws. One draw too many or too few in StrokeColor
    // leaves the generator elsewhere.
    const int expected = NextRandom();
    SeedRandom(99);
    uint8_t rgba[4];
    StrokeColor(src, p, rgba);
    EXPECT_EQ(NextRandom(), expected) << "mode " << c.mode << " draws " << c.draws;
  }
}

// The jitters draw one number for each non-zero amount in the order h, s, v (r, g, b).
// The seed's first draws are low, high and middling, so any other order shows in the colour.
TEST(StrokeColor, JitterDrawsInChannelOrder) {
  auto draws = [](uint32_t seed) {
    SeedRandom(seed);
    std::vector<float> u;
    for (int i = 0; i < 3; ++i) u.push_back(RandomUnit());
    return u;
  };
  uint32_t seed = 1;
  while (true) {
    const std::vector<float> u = draws(seed);
    // These ranges shift a channel by more than -0.6, more than +0.6 and at most 0.2 either way,
    // each times its amount, so swapped draws give clearly different colours.
    if (u[0] < 0.2f && u[1] > 0.8f && u[2] > 0.4f && u[2] < 0.6f) break;
    ++seed;
  }
  const std::vector<float> u = draws(seed);
  auto moved = [](float v, float amount, float unit) { return v + (2.0f * unit - 1.0f) * amount * v; };
  auto clamp01 = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };

  const uint8_t src[3] = {200, 100, 50};  // hue 20, saturation 0.75, value 0.78
  const struct {
    int mode;
    float a, b, c;  // r, g, b or h, s, v amounts
  } cases[] = {
      {2, 0.5f, 0.8f, 0.8f}, {2, 0.0f, 0.8f, 0.8f}, {2, 0.5f, 0.0f, 0.8f}, {2, 0.5f, 0.8f, 0.0f},
      {1, 0.8f, 0.8f, 0.8f}, {1, 0.8f, 0.0f, 0.8f},
  };
  for (const auto& c : cases) {
    PaintlyParams p = NoJitter();
    p.jitterMode = c.mode;
    (c.mode == 1 ? p.jitterR : p.jitterH) = c.a;
    (c.mode == 1 ? p.jitterG : p.jitterS) = c.b;
    (c.mode == 1 ? p.jitterB : p.jitterV) = c.c;
    const float amounts[3] = {c.a, c.b, c.c};
    const float k = 1.0f / 255.0f;
    float values[3] = {src[0] * k, src[1] * k, src[2] * k};
    // Reads and writes the same array, which works only while the conversion takes its inputs
    // before it writes its outputs.
    if (c.mode == 2) RgbToHsv(values[0], values[1], values[2], values[0], values[1], values[2]);
    // Moves on only for non-zero amounts: with a hue amount of 0, saturation takes u[0] and value
    // takes u[1].
    size_t next = 0;
    for (int i = 0; i < 3; ++i) {
      if (amounts[i] == 0.0f) continue;
      values[i] = moved(values[i], amounts[i], u[next++]);
      // Hue is held to 0 to 360, every other channel to 0 to 1.
      values[i] = i == 0 && c.mode == 2 ? std::min(360.0f, std::max(0.0f, values[i])) : clamp01(values[i]);
    }
    if (c.mode == 2) HsvToRgb(values[0], values[1], values[2], values[0], values[1], values[2]);

    // Working out the expected draws and the previous case have moved the generator, so each case
    // rewinds it.
    SeedRandom(seed);
    uint8_t rgba[4];
    StrokeColor(src, p, rgba);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(rgba[i], UnitToByte(values[i]), 1)
          << (c.mode == 1 ? "RGB" : "HSV") << " amounts " << c.a << " " << c.b << " " << c.c << ", channel " << i;
  }
}

TEST(StrokeColor, PureRedKeepsItsHue) {
  PaintlyParams p = NoJitter();
  p.jitterMode = 2;
  p.jitterH = 1.0f;
  const uint8_t red[3] = {255, 0, 0};
  SeedRandom(5);
  // The shift is proportional to the hue, and red's hue is 0, so no draw can move it. The
  // generator runs on, giving each round a new number.
  for (int i = 0; i < 50; ++i) {
    uint8_t rgba[4];
    StrokeColor(red, p, rgba);
    ASSERT_EQ(rgba[0], 255);
    ASSERT_EQ(rgba[1], 0);
    ASSERT_EQ(rgba[2], 0);
  }
}

TEST(StrokeColor, HuePushedPast360BecomesRed) {
  PaintlyParams p = NoJitter();
  p.jitterMode = 2;
  p.jitterH = 1.0f;
  const uint8_t magenta[3] = {255, 0, 255};  // hue 300: u > 0.6 pushes it to 360 or more
  // The seed itself is not needed: the search leaves the generator seeded with it. The hue becomes
  // 600 * u, above 420 here, and is held at 360, which is red.
  SeedWhere([](float u) { return u > 0.7f; });
  uint8_t rgba[4];
  StrokeColor(magenta, p, rgba);
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[1], 0);
  EXPECT_EQ(rgba[2], 0);
}

TEST(StrokeColor, GreyUnderHueJitterKeepsItsColourEvenWithValueJitter) {
  PaintlyParams p = NoJitter();
  p.jitterMode = 2;
  // Hue jitter destroys the grey marker: 400 moves to between 280 and 520 and is then held to at
  // most 360. That is a real hue with zero saturation, for which HsvToRgb writes nothing, so the
  // value jitter never reaches the colour.
  p.jitterH = 0.3f;
  p.jitterV = 1.0f;
  const uint8_t grey[3] = {120, 120, 120};
  SeedRandom(11);
  for (int i = 0; i < 20; ++i) {
    uint8_t rgba[4];
    StrokeColor(grey, p, rgba);
    ASSERT_EQ(rgba[0], 120);
    ASSERT_EQ(rgba[1], 120);
    ASSERT_EQ(rgba[2], 120);
  }
}

TEST(StrokeColor, GreyWithoutHueJitterGetsTheValueJitter) {
  PaintlyParams p = NoJitter();
  p.jitterMode = 2;
  // Relies on jitterH and jitterS being zero by default: the marker 400 survives, so the new value
  // is written to all channels, and the value jitter gets the first draw, the one predicted by u.
  p.jitterV = 1.0f;
  const uint8_t grey[3] = {120, 120, 120};
  const uint32_t seed = SeedWhere([](float u) { return u < 0.3f; });
  const float u = FirstDraw(seed);
  uint8_t rgba[4];
  StrokeColor(grey, p, rgba);
  const float v = 120 * (1.0f / 255.0f);
  const int expected = static_cast<int>((v + (2.0f * u - 1.0f) * v) * 255.0f);
  EXPECT_EQ(rgba[0], expected);
  EXPECT_EQ(rgba[1], expected);
  EXPECT_EQ(rgba[2], expected);
  // Makes sure the test sees a real change: u below 0.3 gives less than 120 * 0.6 = 72.
  EXPECT_LT(expected, 120);
}

TEST(StrokeColor, UnitToByteClampsAndMapsNotANumberToZero) {
  const struct {
    float v;
    uint8_t byte;
  } cases[] = {{0.0f, 0},   {0.5f, 127},      {1.0f, 255},      {2.0f, 255}, {-0.5f, 0},
               {NAN, 0},    {-INFINITY, 0},   {INFINITY, 255},  {-0.0f, 0},  {0.999f, 254}};
  // Clamping has to come before the cast, because converting an out-of-range or not-a-number float
  // to an integer is undefined in C++.
  for (const auto& c : cases) EXPECT_EQ(UnitToByte(c.v), c.byte) << c.v;
}

// Not-a-number amounts spread through the jitter. The colour must still come out of
// defined conversions (the sanitizer build checks each float-to-int cast): RGB jitter
// gives 0 for a value that is not a number, HSV jitter finds no hue sector and keeps the
// colour. Each amount still draws its number.
TEST(StrokeColor, NotANumberAmountsGiveDefinedBytes) {
  PaintlyParams p = NoJitter();
  const uint8_t src[3] = {200, 100, 50};
  for (int mode : {1, 2}) {
    p.jitterMode = mode;
    p.jitterR = p.jitterG = p.jitterB = p.jitterH = p.jitterS = p.jitterV = NAN;
    SeedRandom(4);
    // Not-a-number compares unequal to zero, so all three amounts of the mode count as set and
    // take a draw.
    for (int i = 0; i < 3; ++i) NextRandom();
    const int afterThree = NextRandom();
    SeedRandom(4);
    uint8_t rgba[4];
    StrokeColor(src, p, rgba);
    EXPECT_EQ(NextRandom(), afterThree) << "mode " << mode;
    // The opacity is left at its default, which must give full alpha; the broken amounts must not
    // spread to it.
    EXPECT_EQ(rgba[3], 255) << "mode " << mode;
    for (int c = 0; c < 3; ++c) {
      if (mode == 1) {
        EXPECT_EQ(rgba[c], 0) << "channel " << c;
      } else {
        EXPECT_NEAR(rgba[c], src[c], 1) << "channel " << c;
      }
    }
  }
}

}  // namespace
