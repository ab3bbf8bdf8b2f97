/*
 * Splits a picture's axes into bands of pixels and measures how far the painting is from a
 * reference inside one cell, the crossing of a column band and a row band. CellBands handles one
 * axis at a time; a pair of its bands then goes to either scan, which returns the error sum, the
 * pixel count and the pixel to start from. Nothing is kept between calls, and the scans do not
 * check the bands against the picture's size.
 */
#include "paintly/PaintlyGrid.h"

#include <algorithm>
#include <cmath>

namespace {
// round(v) = v + 0.5 truncated, limited to `limit`; v is never negative here.
int RoundedBound(float v, int limit) {
  const float r = v + 0.5f;
  // Tested before the cast, since converting a float too large for an int is undefined; the
  // negated form sends NaN to the limit too.
  if (!(r < static_cast<float>(limit))) return limit;  // also catches infinity
  return static_cast<int>(r);
}
}  // namespace

std::vector<CellBand> CellBands(float s, int n) {
  std::vector<CellBand> bands;
  if (!(s >= kMinCellSide)) s = 1.0f;
  // Upper bounds stop at n - 1, so the last column or row is in no cell: strokes started
  // next to it cover it, and a picture one pixel wide or high gets no stroke at all.
  for (float x = 0.0f; x < static_cast<float>(n); x += s) {
    const int lo = RoundedBound(x, n);
    // Both ends round the same running sum, so neighbours meet without gap or overlap: s = 2.5 and
    // n = 10 give 0-3, 3-5, 5-8 and 8-9, upper ends excluded.
    const int hi = RoundedBound(x + s, n - 1);
    if (hi > lo) bands.push_back({lo, hi});
  }
  return bands;
}

namespace {
inline float PixelError(const uint8_t* painting, const float* reference, size_t i) {
  const float dr = painting[3 * i] - reference[3 * i];
  const float dg = painting[3 * i + 1] - reference[3 * i + 1];
  const float db = painting[3 * i + 2] - reference[3 * i + 2];
  return std::sqrt(dr * dr + dg * dg + db * db);
}
}  // namespace

CellScan ScanCell(const uint8_t* painting, const float* reference, int w, const CellBand& cols,
                  const CellBand& rows) {
  CellScan scan;
  // Far above the largest distance between two 0..255 colours, about 441.7, so the first pixel
  // scanned replaces it.
  float best = 1e20f;
  for (int col = cols.lo; col < cols.hi; ++col) {
    size_t i = static_cast<size_t>(rows.lo) * w + col;
    for (int row = rows.lo; row < rows.hi; ++row, i += w) {
      const float e = PixelError(painting, reference, i);
      scan.errorSum += e;
      if (e < best) {
        best = e;
        scan.bestCol = col;
        scan.bestRow = row;
      }
    }
  }
  scan.count = (cols.hi - cols.lo) * (rows.hi - rows.lo);
  return scan;
}

CellScan ScanChangedCell(const uint8_t* painting, const float* reference, const uint8_t* changed, int w,
                         const CellBand& cols, const CellBand& rows, const float* before,
                         const uint8_t* startPainting) {
  CellScan scan;
  // Below zero, so that a changed pixel whose error is exactly 0 can still be chosen.
  float worst = -1.0f, worstFresh = -1.0f;
  int freshCol = -1, freshRow = -1;
  for (int col = cols.lo; col < cols.hi; ++col) {
    size_t i = static_cast<size_t>(rows.lo) * w + col;
    for (int row = rows.lo; row < rows.hi; ++row, i += w) {
      const float e = PixelError(painting, reference, i);
      scan.errorSum += e;
      if (before) scan.beforeSum += PixelError(startPainting ? startPainting : painting, before, i);
      if (changed[i] && e > worst) {
        worst = e;
        scan.bestCol = col;
        scan.bestRow = row;
      }
      // A pixel counts as unreached while its three bytes equal those the run began with.
      if (changed[i] == kPaintFresh && before && startPainting &&
          std::equal(painting + 3 * i, painting + 3 * i + 3, startPainting + 3 * i)) {
        ++scan.fresh;
        if (e > worstFresh) {
          worstFresh = e;
          freshCol = col;
          freshRow = row;
        }
      }
    }
  }
  if (scan.fresh) {
    scan.bestCol = freshCol;
    scan.bestRow = freshRow;
  }
  scan.count = (cols.hi - cols.lo) * (rows.hi - rows.lo);
  return scan;
}
