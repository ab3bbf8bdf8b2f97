// DabMath: the small numeric rules every brush shares.
// TruncToInt truncates toward zero but maps NaN to 0 and clamps to +-2^30, so no
// computed size or coordinate can overflow an int. RoundCoord adds 0.5 first.
// ScatterOffset draws one RandomUnit u and returns (u - 0.5) * s + 0.5 truncated.
// DocumentReady prints the no-document message and says whether a brush may paint.
#pragma once

class PaintDocument;

int TruncToInt(double v);
inline int RoundCoord(double v) { return TruncToInt(v + 0.5); }
int ScatterOffset(double size);
// False (after printing the message) without a document, false without a picture.
bool DocumentReady(const PaintDocument* document);
