// PaintlyGrid: the cells of one Paintly layer and the error inside each.
// Cells of side s = radius * gridSize start at x = 0, s, 2s, ... (columns outer) and
// y = 0, s, 2s, ... (positions summed in single precision); a cell covers the columns
// round(x) <= col < min(round(x + s), w - 1) and likewise for rows, so the last column and
// row belong to no cell; cells whose rounded bounds are empty are skipped.
// A cell side below kMinCellSide (Grid Size 0 among them) or not a number gives one-pixel
// cells, so the scan always ends.
#pragma once

#include <cstdint>
#include <vector>

constexpr float kMinCellSide = 1.0f / 256.0f;

struct CellBand {
  int lo, hi;  // lo <= index < hi, never empty
};

// The non-empty bands along one axis of length n for cell side s, in scan order.
std::vector<CellBand> CellBands(float s, int n);

struct CellScan {
  double errorSum = 0;
  int count = 0;
  int bestCol = -1, bestRow = -1;  // first pixel (columns outer, rows inner) of least error
  double beforeSum = 0;  // paint over: the error against the reference the paint was made for
  int fresh = 0;         // paint over: pixels to be painted fresh that no stroke reached yet
};

// In paint over's `changed` bytes: a pixel whitened to be painted fresh (it came into view),
// which needs paint however close the white is to its source.
constexpr uint8_t kPaintFresh = 2;

// A pixel's error is the colour distance between the painting's bytes and the reference's
// floats, computed as the cell is scanned: cells never overlap, so each is computed once.
CellScan ScanCell(const uint8_t* painting, const float* reference, int w, const CellBand& cols,
                  const CellBand& rows);
// Paint over's scan: the same error sum, but the best pixel is, among those whose source
// changed (non-zero in `changed`, one byte a pixel), the one of greatest error (the first
// in scan order): a stroke there puts right what the change made wrong, where one started
// on paint that still matches would spread the old colour over its neighbours (a moving
// object would leave a trail). No changed pixel: bestCol and bestRow stay -1.
// With `before` (a reference of the source the paint was made for), beforeSum is summed too,
// and pixels marked kPaintFresh still as in `startPainting` are counted in `fresh`; when
// there are any, the best pixel is the one of greatest error among them.
CellScan ScanChangedCell(const uint8_t* painting, const float* reference, const uint8_t* changed, int w,
                         const CellBand& cols, const CellBand& rows, const float* before = nullptr,
                         const uint8_t* startPainting = nullptr);
