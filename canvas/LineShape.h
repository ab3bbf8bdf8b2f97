// LineShape (private to canvas/): the area an aliased line of a whole-pixel width
// covers, as a parallelogram for the polygon filler. Along the minor axis it is the width
// centred on the line; along the major axis its ends follow the diamond-exit rule of
// aliased lines: the pixel holding the first end is drawn when the line leaves that
// pixel's diamond, the pixel holding the last end only when the line passes through its
// diamond before ending. So a line drawn backwards covers the pixels a forward line
// would not, as OpenGL does.
#pragma once

// A line steeper than 45 degrees is y-major (widened along x); one at exactly 45 degrees,
// where OpenGL decided by rounding noise, is x-major.
bool XMajorLine(double x1, double y1, double x2, double y2);

// Window coordinates in; four corners out (x0, y0, ..., x3, y3), not yet snapped.
void LineParallelogram(double x1, double y1, double x2, double y2, double width, double out[8]);
