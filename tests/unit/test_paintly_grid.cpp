#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "paintly/PaintlyGrid.h"

namespace {

using Bands = std::vector<std::pair<int, int>>;

Bands AsPairs(const std::vector<CellBand>& b) {
  Bands out;
  for (const CellBand& c : b) out.emplace_back(c.lo, c.hi);
  return out;
}

TEST(PaintlyGrid, CellBoundsLeaveTheLastRowAndColumnOut) {
  const struct {
    float side;
    int n;
    Bands bands;
  } cases[] = {
      {8, 20, {{0, 8}, {8, 16}, {16, 19}}},  // the last band is cut at n - 1
      {8, 3, {{0, 2}}},                      // a picture smaller than a cell
      {8, 1, {}},                            // one pixel: no cell at all
      {4, 2, {{0, 1}}},
      {2.5f, 8, {{0, 3}, {3, 5}, {5, 7}}},   // rounded bounds: 0, 2.5, 5, 7.5
      {0, 4, {{0, 1}, {1, 2}, {2, 3}}},      // Grid Size 0: one-pixel cells
      {NAN, 4, {{0, 1}, {1, 2}, {2, 3}}},
      {-3, 4, {{0, 1}, {1, 2}, {2, 3}}},
      {INFINITY, 5, {{0, 4}}},
      {1e30f, 5, {{0, 4}}},
  };
  for (const auto& c : cases) EXPECT_EQ(AsPairs(CellBands(c.side, c.n)), c.bands) << c.side << " " << c.n;
}

TEST(PaintlyGrid, SmallCellsSkipEmptyBands) {
  // 0.4-pixel cells: only cells whose rounded bounds differ are kept, one pixel wide.
  const std::vector<CellBand> b = CellBands(0.4f, 6);
  ASSERT_FALSE(b.empty());
  for (const CellBand& c : b) {
    EXPECT_EQ(c.hi - c.lo, 1);
    EXPECT_LE(c.hi, 5);
  }
  EXPECT_EQ(b.back().hi, 5);
}

TEST(PaintlyGrid, ErrorIsTheColourDistance) {
  const uint8_t painting[6] = {255, 255, 255, 10, 20, 30};
  const float reference[6] = {252, 251, 255, 10, 20, 30};
  EXPECT_FLOAT_EQ(ScanCell(painting, reference, 2, {0, 1}, {0, 1}).errorSum, 5.0f);
  EXPECT_EQ(ScanCell(painting, reference, 2, {1, 2}, {0, 1}).errorSum, 0.0);
}

TEST(PaintlyGrid, StartPixelIsTheFirstOfLeastErrorColumnsOuter) {
  // 4 x 4 errors; least error 1 at (2, 0), (1, 3) and (1, 2). A black painting against a
  // reference red by the error gives exactly that error.
  const int w = 4;
  const std::vector<float> e = {5, 6, 1, 9,  //
                                7, 8, 8, 9,  //
                                9, 1, 4, 9,  //
                                9, 1, 2, 9};
  const std::vector<uint8_t> painting(e.size() * 3, 0);
  std::vector<float> reference(e.size() * 3, 0.0f);
  for (size_t i = 0; i < e.size(); ++i) reference[3 * i] = e[i];
  const CellScan all = ScanCell(painting.data(), reference.data(), w, {0, 3}, {0, 4});
  EXPECT_EQ(all.bestCol, 1);  // column 1 comes before column 2
  EXPECT_EQ(all.bestRow, 2);  // and row 2 before row 3
  EXPECT_EQ(all.count, 12);
  EXPECT_DOUBLE_EQ(all.errorSum, 5 + 7 + 9 + 9 + 6 + 8 + 1 + 1 + 1 + 8 + 4 + 2);
  const CellScan right = ScanCell(painting.data(), reference.data(), w, {2, 3}, {0, 2});
  EXPECT_EQ(right.bestCol, 2);
  EXPECT_EQ(right.bestRow, 0);
  // Painting over, the stroke starts at the changed pixel of greatest error, the first in
  // scan order (8 at (1, 1) before (2, 1)); the error still sums over the whole cell.
  std::vector<uint8_t> changed(e.size(), 0);
  for (int i : {0, 5, 6, 9}) changed[i] = 1;
  const CellScan over = ScanChangedCell(painting.data(), reference.data(), changed.data(), w, {0, 3}, {0, 4});
  EXPECT_EQ(over.bestCol, 1);
  EXPECT_EQ(over.bestRow, 1);
  EXPECT_EQ(over.count, all.count);
  EXPECT_DOUBLE_EQ(over.errorSum, all.errorSum);
}

}  // namespace
