// A PaintSurface that draws nothing and records every primitive, so tests can count
// discs, points and lines and check their geometry and colour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "paint/PaintSurface.h"

class RecordingSurface : public PaintSurface {
 public:
  using Color = std::array<uint8_t, 4>;
  struct PointRec {
    float x, y, z, size;
    Color color;
  };
  struct LineRec {
    float x1, y1, z1, x2, y2, z2, width;
    Color color;
  };
  struct DiscRec {
    float x, y, z;
    std::vector<float> rim;  // offsets from the centre, x0 y0 x1 y1 ...
    Color color;
    int rimCount() const { return static_cast<int>(rim.size() / 2); }
  };

  void SetColor(const uint8_t rgba[4]) override { color = {rgba[0], rgba[1], rgba[2], rgba[3]}; }
  void SetPointSize(float s) override { pointSize = s; }
  void Point(float x, float y, float z) override { points.push_back({x, y, z, pointSize, color}); }
  void SetLineWidth(float w) override { lineWidth = w; }
  void Line(float x1, float y1, float z1, float x2, float y2, float z2) override {
    lines.push_back({x1, y1, z1, x2, y2, z2, lineWidth, color});
  }
  void Disc(float cx, float cy, float z, const float* rimXY, int rimCount) override {
    discs.push_back({cx, cy, z, std::vector<float>(rimXY, rimXY + 2 * rimCount), color});
  }
  void Flush() override { ++flushes; }

  void Clear() {
    points.clear();
    lines.clear();
    discs.clear();
  }

  Color color{0, 0, 0, 0};
  float pointSize = 1, lineWidth = 1;
  std::vector<PointRec> points;
  std::vector<LineRec> lines;
  std::vector<DiscRec> discs;
  int flushes = 0;
};
