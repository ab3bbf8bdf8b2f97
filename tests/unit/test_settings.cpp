/*
 * Pins the values that the brush and Paintly settings start with and the rules by which they
 * change. Every test builds its own settings object, so nothing carries over from one to the next.
 * Setters keep derived fields in step, such as a line angle with its direction or a level with its
 * radius. PrepareForRun instead settles the jitter mode and the stroke lengths from the fields as
 * they stand, so it has to be called again after a change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brushes/BrushSettings.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"

namespace {

TEST(BrushSettings, StartValues) {
  const BrushSettings b;
  EXPECT_EQ(b.GetSize(), 10);
  EXPECT_EQ(b.GetLineWidth(), 1);
  EXPECT_EQ(b.GetLineAngle(), 0);
  EXPECT_EQ(b.GetAlpha(), 1.0f);
  EXPECT_EQ(b.spacingX, 4.0f);
  EXPECT_EQ(b.edgeThreshold, 200.0f);
  EXPECT_EQ(b.edgeClipping, 1);
  EXPECT_EQ(b.sizeRandom, 1);
  EXPECT_EQ(b.anotherGradient, 0);
  float x = 0, y = 0;
  b.GetDirectionVector(x, y);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 0.0f);
}

TEST(BrushSettings, LineAngleUsesSinglePrecisionPi) {
  BrushSettings b;
  // The angle is cut to 90 before the direction is worked out. Pi in single precision lies
  // slightly above the true value, so the cosine comes out near -4.37e-8 and not 0.
  b.SetLineAngle(90.7);
  EXPECT_EQ(b.lineAngle, 90);
  EXPECT_NEAR(b.directionX, -4.37e-8f, 1e-9f);
  EXPECT_NE(b.directionX, 0.0f);
  EXPECT_EQ(b.directionY, 1.0f);
}

TEST(BrushSettings, SetDirectionTruncatesTheAngle) {
  const float d = static_cast<float>(std::sqrt(0.5));
  struct Case {
    float x, y;
    // The diagonal gives 44 and the leftward vector 179, where rounding would give 45 and 180. 316
    // is 360 - 44, so the angle is cut before it is taken from 360.
    int angle;
  } cases[] = {{d, d, 44}, {d, -d, 316}, {-1, 0, 179}, {1, 0, 0}, {0, 1, 90}, {0, -1, 90}};
  for (const Case& c : cases) {
    BrushSettings b;
    b.SetDirection(c.x, c.y);
    EXPECT_EQ(b.lineAngle, c.angle) << c.x << "," << c.y;
    EXPECT_EQ(b.directionX, c.x);  // kept as given, not recomputed from the angle
    EXPECT_EQ(b.directionY, c.y);
  }
}

TEST(PaintlySettings, StartsWithTheFirstPreset) {
  const PaintlyParams p;
  EXPECT_EQ(p.strokeType, StrokeKind::Curve);
  EXPECT_EQ(p.threshold, 100);
  EXPECT_EQ(p.curvature, 1.0f);
  EXPECT_EQ(p.blurFactor, 0.5f);
  EXPECT_EQ(p.gridSize, 1.0f);
  EXPECT_EQ(p.minStrokeLength, 4);
  EXPECT_EQ(p.maxStrokeLength, 16);
  EXPECT_EQ(p.opacity, 1.0f);
  EXPECT_EQ(p.layerCount, 3);
  EXPECT_EQ(p.r0Level, 3);
  // Matches r0Level: 2 to the power 3 is 8.
  EXPECT_EQ(p.r0Radius, 8.0f);
  EXPECT_EQ(p.jitterV, 0.0f);
}

TEST(PaintlySettings, CustomizeKeepsThePresetValues) {
  PaintlyParams p;
  // Moves the values off their defaults first; on fresh settings, a Customize that reset them
  // would pass unnoticed.
  ApplyStyle(p, PaintlyStyle::Expressionist);
  ApplyStyle(p, PaintlyStyle::Customize);
  EXPECT_EQ(p.threshold, 50);
  EXPECT_EQ(p.curvature, 0.25f);
  EXPECT_EQ(p.opacity, 0.7f);
  EXPECT_EQ(p.minStrokeLength, 10);
  EXPECT_EQ(p.jitterV, 0.5f);
  ApplyStyle(p, static_cast<PaintlyStyle>(9));  // out of range counts as the first style
  EXPECT_EQ(p.threshold, 100);
  EXPECT_EQ(p.jitterV, 0.0f);
}

TEST(PaintlySettings, PointillistUsesCircles) {
  PaintlyParams p;
  ApplyStyle(p, PaintlyStyle::Pointillist);
  EXPECT_EQ(p.strokeType, StrokeKind::Circle);
  EXPECT_EQ(p.r0Radius, 4.0f);
  EXPECT_EQ(p.jitterH, 0.3f);
}

TEST(PaintlySettings, R0LevelGivesPowersOfTwo) {
  PaintlyParams p;
  p.SetR0Level(5);
  EXPECT_EQ(p.r0Radius, 32.0f);
  p.SetR0Level(0);
  EXPECT_EQ(p.r0Radius, 1.0f);
}

TEST(PaintlySettings, RunRules) {
  PaintlyParams p;
  p.jitterR = 0.2f;
  p.jitterV = 0.4f;
  p.minStrokeLength = 12;
  p.maxStrokeLength = 5;
  p.PrepareForRun();
  EXPECT_EQ(p.jitterMode, 1);  // RGB wins when both groups are set
  // The maximum is raised from 5 to the minimum of 12; the minimum is not lowered.
  EXPECT_EQ(p.maxStrokeLength, 12);
  // The mode is worked out afresh on each call: with jitterR cleared, jitterV alone gives 2, and
  // with both at zero the mode returns to 0.
  p.jitterR = 0;
  p.PrepareForRun();
  EXPECT_EQ(p.jitterMode, 2);
  p.jitterV = 0;
  p.PrepareForRun();
  EXPECT_EQ(p.jitterMode, 0);
}

}  // namespace
