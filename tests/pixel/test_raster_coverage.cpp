// The polygon filler against a plain per-pixel rule, computed exactly in 1/256-pixel
// units: a pixel is covered when its centre is strictly inside, or on an edge that faces
// left or down (an edge going down on a counter-clockwise polygon, or its bottom edge).
// Random convex polygons on the snapping grid, many with edges through pixel centres,
// small (discs, dabs) and tall or reaching far outside the picture, in both windings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "canvas/Raster.h"

namespace {

struct Vertex {
  int64_t x, y;  // 1/256 pixel
};

int64_t Cross(const Vertex& o, const Vertex& a, const Vertex& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise convex hull, without collinear points.
std::vector<Vertex> Hull(std::vector<Vertex> points) {
  std::sort(points.begin(), points.end(), [](const Vertex& a, const Vertex& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y; }),
               points.end());
  if (points.size() < 3) return {};
  std::vector<Vertex> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  if (hull.size() < 3) return {};  // all on one line
  return hull;
}

bool Covers(const std::vector<Vertex>& ccw, int64_t px, int64_t py) {
  const Vertex p{px, py};
  for (size_t i = 0; i < ccw.size(); ++i) {
    const Vertex& a = ccw[i];
    const Vertex& b = ccw[(i + 1) % ccw.size()];
    const int64_t side = Cross(a, b, p);
    if (side > 0) continue;
    if (side < 0) return false;
    const bool leftOrBottom = b.y < a.y || (b.y == a.y && b.x > a.x);
    if (!leftOrBottom) return false;
  }
  return true;
}

}  // namespace

TEST(RasterCoverage, EveryPixelFollowsTheCentreAndTieRule) {
  const int w = 97, h = 300;
  std::mt19937 random(11);
  const auto between = [&random](int lo, int hi) { return lo + static_cast<int>(random() % (hi - lo + 1)); };
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  int checked = 0;
  for (int round = 0; round < 4000; ++round) {
    // Grid steps: whole and half pixels put edges through centres; 1/256 is any snap.
    // Small polygons, and ones taller than the small-polygon scan takes.
    const int kind = round % 4;
    const int step = kind == 0 ? 256 : kind == 2 ? 1 : 128;
    int reach = kind == 3 ? 400 : 12;  // pixels around the centre
    if (round % 50 == 0) reach = 5000;  // far outside, and taller than any stack buffer
    const int cx = between(-10, w + 10) * 256, cy = between(-10, h + 10) * 256;
    std::vector<Vertex> points;
    const int n = between(3, 12);
    for (int i = 0; i < n; ++i)
      points.push_back({cx + between(-reach * 256, reach * 256) / step * step,
                        cy + between(-reach * 256, reach * 256) / step * step});
    std::vector<Vertex> hull = Hull(points);
    if (hull.empty()) continue;
    const bool clockwise = round % 3 == 0;
    std::vector<double> xy;
    for (size_t i = 0; i < hull.size(); ++i) {
      const Vertex& v = clockwise ? hull[hull.size() - 1 - i] : hull[i];
      xy.push_back(v.x / 256.0);
      xy.push_back(v.y / 256.0);
    }
    RasterPrimitive p;
    p.xy = xy.data();
    p.count = static_cast<int>(hull.size());
    p.rgba[0] = 255;
    ASSERT_TRUE(PreparePolygon(p));
    std::fill(rgb.begin(), rgb.end(), 0);
    // Two bands, as two threads would fill them.
    for (int band = 0; band < 2; ++band) {
      RasterTarget target;
      target.rgb = rgb.data();
      target.width = w;
      target.height = h;
      target.rowBegin = band * h / 2;
      target.rowEnd = (band + 1) * h / 2;
      FillPolygon(target, p);
    }
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) {
        const bool expected = Covers(hull, 256 * col + 128, 256 * row + 128);
        const bool painted = rgb[(static_cast<size_t>(row) * w + col) * 3] == 255;
        ASSERT_EQ(painted, expected) << "round " << round << ", pixel " << col << ", " << row;
      }
    ++checked;
  }
  EXPECT_GT(checked, 3000);
}
