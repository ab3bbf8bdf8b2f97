// DabSpacing: where a freehand stroke puts its dabs. Between two pointer positions the
// gap is filled with dabs evenly spaced at most a quarter of the dab's size apart (at
// least one picture pixel), as painting programs do, so a fast drag paints a continuous
// line. Points are picture pixels; the first position is dabbed already and is not
// repeated, the last one always gets a dab, and no two dabs in a row share a pixel.
// StrokeDabs keeps a stroke's last dab; with smoothing off every position is one dab, as
// the pointer events come.
#pragma once

#include <vector>

struct BrushSettings;

struct DabPoint {
  int x = 0, y = 0;
  bool operator==(const DabPoint& o) const { return x == o.x && y == o.y; }
};

// The most two dabs of a brush `dabSize` pixels across lie apart.
double DabSpacingFor(double dabSize);
// The dabs after `from` up to and including `to` (none when they are the same pixel).
std::vector<DabPoint> DabsBetween(DabPoint from, DabPoint to, double dabSize);
// The extent a brush's dabs are spaced by: the line width for the line brushes (their
// narrow side), the size for the others.
int DabFootprint(const BrushSettings& settings);

class StrokeDabs {
 public:
  // A press: dab there.
  std::vector<DabPoint> Begin(DabPoint at);
  // A drag (or the release, whose gap is filled too when smoothing): the dabs to paint.
  // A stroke whose press was never seen starts here.
  std::vector<DabPoint> MoveTo(DabPoint to, bool smooth, double dabSize);
  void End() { open_ = false; }
  bool Open() const { return open_; }

 private:
  DabPoint last_;
  bool open_ = false;
};
