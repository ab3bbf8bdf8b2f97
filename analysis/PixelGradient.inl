// Included by ImageAnalysis.h. Precondition: 0 <= x < w and 0 <= y < h.
// Where a border rule needs a second column (w == 1) or a second row (h == 1) that the
// map does not have, the gradient along that axis is 0 and the other axis keeps its rule.
#pragma once

template <class Map>
void PixelGradientOf(int x, int y, int w, int h, const Map& m, double& gx, double& gy) {
  if (x == 0) {
    if (y == h - 1) {
      gx = gy = 0;
    } else {
      gx = w > 1 ? m(1, y) - m(0, y) : 0.0;
      gy = m(0, y + 1) - m(0, y);
    }
  } else if (x == w - 1) {
    if (y == h - 1) {
      gx = gy = 0;
    } else {
      gx = m(w - 1, y) - m(w - 2, y);
      gy = m(w - 2, y + 1) - m(w - 2, y);
    }
  } else if (y == 0) {
    gx = m(x + 1, 0) - m(x, 0);
    gy = h > 1 ? m(x, 1) - m(x, 0) : 0.0;
  } else if (y == h - 1) {
    gx = m(x + 1, h - 2) - m(x, h - 2);
    gy = m(x, h - 1) - m(x, h - 2);
  } else {
    gx = (m(x + 1, y - 1) + 2 * m(x + 1, y) + m(x + 1, y + 1)) -
         (m(x - 1, y - 1) + 2 * m(x - 1, y) + m(x - 1, y + 1));
    gy = (m(x - 1, y + 1) + 2 * m(x, y + 1) + m(x + 1, y + 1)) -
         (m(x - 1, y - 1) + 2 * m(x, y - 1) + m(x + 1, y - 1));
  }
}
