// DabMath: the small numeric rules every brush shares.
// TruncToInt truncates toward zero but maps NaN to 0 and clamps to +-2^30, so no
// computed size or coordinate can overflow an int. RoundCoord adds 0.5 and rounds down,
// so an end point one pixel left of or below the picture stays there (truncating -0.5
// toward zero would move it onto the border pixel, which a line then leaves out).
// ScatterOffset draws one RandomUnit u and returns (u - 0.5) * s + 0.5 truncated.
// DocumentReady prints the no-document message and says whether a brush may paint.
#pragma once

class PaintDocument;

int TruncToInt(double v);
int RoundCoord(double v);
int ScatterOffset(double size);
// False (after printing the message) without a document, false without a picture.
bool DocumentReady(const PaintDocument* document);
