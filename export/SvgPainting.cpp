/*
 * Collects strokes in a compact form and writes them out as an SVG document. Add turns each stroke
 * into a fixed-size Shape in shapes_ and a run of variable-length integers in points_, where the
 * Shape keeps the offset of its run. Text sorts the shapes, opens one group per layer and calls
 * AppendShape, which decodes each run. Add and AppendShape must therefore agree on the order of
 * the values. Coordinates and widths are integers in tenths of a pixel throughout, so the output
 * needs no floating-point formatting.
 */
#include "export/SvgPainting.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>

#include "canvas/PrimitiveSetup.h"
#include "document/SafeFile.h"

namespace {
// Far beyond any picture, yet safe to add and subtract in 32 bits.
constexpr double kMaxTenths = 2e8;

// Rounds to the nearest tenth, halves upwards: 1.25 gives 13, -1.25 gives -12. The clamp comes
// before the cast, which would be undefined for a value outside int32_t.
int32_t Tenths(double v) {
  const double t = std::floor(v * 10.0 + 0.5);
  return static_cast<int32_t>(std::max(-kMaxTenths, std::min(kMaxTenths, t)));
}

void AppendInt(std::string& out, long v) {
  char digits[24];
  int n = 0;
  // Negated as unsigned, since the lowest long has no positive counterpart. Digits come out last
  // first and are appended in reverse.
  unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) out += '-';
  while (n) out += digits[--n];
}

// The sign is written first because the division would lose it: -5 becomes "-0.5", not "0.5".
// Whole values get no fraction, so 120 becomes "12".
void AppendTenths(std::string& out, long t) {
  if (t < 0) {
    out += '-';
    t = -t;
  }
  AppendInt(out, t / 10);
  if (t % 10) {
    out += '.';
    out += static_cast<char>('0' + t % 10);
  }
}

// A number of a list whose separator may be left out before a minus sign.
void AppendListed(std::string& out, long t, bool first) {
  if (!first && t >= 0) out += ' ';
  AppendTenths(out, t);
}

void AppendAttribute(std::string& out, const char* name, long tenths) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendTenths(out, tenths);
  out += '"';
}

void AppendColour(std::string& out, const char* name, const uint8_t rgba[4]) {
  static const char kHex[] = "0123456789abcdef";
  out += ' ';
  out += name;
  out += "=\"#";
  for (int i = 0; i < 3; ++i) {
    out += kHex[rgba[i] >> 4];
    out += kHex[rgba[i] & 15];
  }
  out += '"';
}

// alpha / 255 to three decimals, which an 8-bit renderer turns back into alpha.
void AppendOpacity(std::string& out, const char* name, uint8_t alpha) {
  // Alpha must be below 255, as the leading "0." is fixed; callers leave the attribute out for
  // opaque colours. Alpha 128 gives 502 and "0.502".
  const long thousandths = std::lround(alpha * 1000.0 / 255.0);
  // Adding 1000 keeps the leading zeros: alpha 5 gives 20, then "1020", "020" and finally "02".
  std::string digits = std::to_string(1000 + thousandths).substr(1);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  out += ' ';
  out += name;
  out += "=\"0.";
  out += digits.empty() ? "0" : digits;
  out += '"';
}

// Folds the sign into the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3 and small steps in either
// direction take few bytes.
uint64_t ZigZag(int64_t v) { return static_cast<uint64_t>(v) << 1 ^ static_cast<uint64_t>(v >> 63); }
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// The width the raster gives an aliased line.
float RasterLineWidth(float width) { return std::max(1.0f, std::floor(width + 0.5f)); }
}  // namespace

// Stores one stroke, or nothing at all if it has no points, is a line without exactly two points,
// or has a coordinate that is not finite. These checks come before the first byte goes to points_,
// so a refused stroke leaves no stray bytes.
void SvgPainting::Add(const PaintlyStroke& stroke) {
  const int n = stroke.PointCount();
  if (n == 0 || (stroke.shape == StrokeShape::kLine && n != 2)) return;
  for (float v : stroke.xy)
    if (!std::isfinite(v)) return;
  Shape s;
  const uint64_t first = points_.size();
  // The offset into points_ is split into 32 low and 16 high bits.
  s.firstLow = static_cast<uint32_t>(first);
  s.firstHigh = static_cast<uint16_t>(first >> 32);
  s.layer = static_cast<uint16_t>(std::min(std::max(0, stroke.layer), 65535));
  s.depthShape = StoredDepth(stroke.z) |
                static_cast<uint32_t>(stroke.shape) << 24;
  s.radius = stroke.radius;
  std::copy(stroke.rgba, stroke.rgba + 4, s.rgba);
  const bool line = stroke.shape == StrokeShape::kLine;
  // Twice over the points: first to count those kept, then to write them.
  for (int pass = 0; pass < 2; ++pass) {
    uint64_t kept = 0;
    int32_t lastX = 0, lastY = 0;
    for (int i = 0; i < n; ++i) {
      // Where the canvas puts it, unsnapped; SVG rows run down from the top edge.
      const float wx = WindowOffset(stroke.xy[2 * i]), wy = WindowOffset(stroke.xy[2 * i + 1]);
      const int32_t x = Tenths(wx), y = Tenths(height_ - static_cast<double>(wy));
      // A line keeps both ends even when they coincide, because AppendShape reads two points for
      // it without looking at the count. Both passes must skip the same points, or the stored
      // count would be wrong.
      if (!line && i > 0 && x == lastX && y == lastY) continue;
      if (pass == 1) {
        // Differences to the last kept point; the first point is relative to 0, 0 and so absolute.
        PutVarint(ZigZag(static_cast<int64_t>(x) - lastX));
        PutVarint(ZigZag(static_cast<int64_t>(y) - lastY));
      }
      lastX = x, lastY = y;
      ++kept;
    }
    if (pass == 0) {
      // The run begins with the count, then for a line its width, then the x and y pairs.
      PutVarint(kept);
      if (line) PutVarint(ZigZag(Tenths(RasterLineWidth(stroke.width))));
    }
  }
  shapes_.push_back(s);
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC, 0x02.
void SvgPainting::PutVarint(uint64_t v) {
  while (v >= 0x80) {
    points_.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  points_.push_back(static_cast<uint8_t>(v));
}

void SvgPainting::Clear() {
  shapes_.clear();
  points_.clear();
}

// Indexed by layer number, with 0 for unused layers below the highest: strokes on layers 0, 2, 2
// give 1, 0, 2.
std::vector<long> SvgPainting::StrokesPerLayer() const {
  std::vector<long> counts;
  for (size_t i = 0; i < shapes_.size(); ++i) {
    const Shape& s = shapes_[i];
    if (static_cast<size_t>(s.layer) >= counts.size()) counts.resize(s.layer + 1, 0);
    ++counts[s.layer];
  }
  return counts;
}

// Writes one shape as an element inside its layer's group, stating only what the group does not
// already say. Each call of next() moves on through the run, so the reads must stay in stored
// order; separate declarators guarantee that, arguments of one function call would not.
void SvgPainting::AppendShape(std::string& out, const Shape& s, bool groupOpacity, float groupRadius) const {
  uint64_t at = s.first();
  auto next = [this, &at]() {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = points_[at++];
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (b < 0x80) return v;
    }
  };
  const uint64_t count = next();
  const bool translucent = !groupOpacity && s.rgba[3] < 255;
  if (s.shape() == StrokeShape::kLine) {
    const long width = UnZigZag(next());
    const long x1 = UnZigZag(next()), y1 = UnZigZag(next());
    const long x2 = x1 + UnZigZag(next()), y2 = y1 + UnZigZag(next());
    out += "<line";
    AppendAttribute(out, "x1", x1);
    AppendAttribute(out, "y1", y1);
    AppendAttribute(out, "x2", x2);
    AppendAttribute(out, "y2", y2);
    AppendColour(out, "stroke", s.rgba);
    if (translucent) AppendOpacity(out, "stroke-opacity", s.rgba[3]);
    AppendAttribute(out, "stroke-width", width);
    out += " stroke-linecap=\"butt\"/>\n";
    return;
  }
  const long x0 = UnZigZag(next()), y0 = UnZigZag(next());
  // Points that rounded onto the one before were left out; with none left it is one disc.
  if (count == 1) {
    // The group has no fill and a stroke width, but a circle states its own fill and has no stroke
    // colour, so only the disc shows.
    out += "<circle";
    AppendAttribute(out, "cx", x0);
    AppendAttribute(out, "cy", y0);
    AppendAttribute(out, "r", Tenths(s.radius));
    AppendColour(out, "fill", s.rgba);
    if (translucent) AppendOpacity(out, "fill-opacity", s.rgba[3]);
    out += "/>\n";
    return;
  }
  out += "<path";
  // Only strokes not from one run can differ from their layer's radius.
  if (s.radius != groupRadius) AppendAttribute(out, "stroke-width", Tenths(2.0 * s.radius));
  AppendColour(out, "stroke", s.rgba);
  if (translucent) AppendOpacity(out, "stroke-opacity", s.rgba[3]);
  out += " d=\"M";
  AppendListed(out, x0, true);
  AppendListed(out, y0, false);
  // Relative steps are printed as stored. They are differences of already rounded positions, so
  // rounding errors do not add up along the path.
  out += 'l';
  for (uint64_t i = 1; i < count; ++i) {
    const long dx = UnZigZag(next()), dy = UnZigZag(next());
    AppendListed(out, dx, i == 1);
    AppendListed(out, dy, false);
  }
  out += "\"/>\n";
}

std::string SvgPainting::Text() const {
  std::vector<uint32_t> order(shapes_.size());
  std::iota(order.begin(), order.end(), 0u);
  // SVG paints later elements over earlier ones, so within a layer the smallest depth ends on top,
  // and at equal depth the stroke added first does. Comparing indices last leaves no ties, which
  // makes the output repeatable although std::sort is not stable.
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
    const Shape& x = shapes_[a];
    const Shape& y = shapes_[b];
    if (x.layer != y.layer) return x.layer < y.layer;
    if (x.depth() != y.depth()) return x.depth() > y.depth();
    return a > b;  // drawing order
  });

  std::string out;
  out.reserve(256 + shapes_.size() * 48 + points_.size() * 3);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  // Times ten because AppendAttribute takes tenths; the viewBox below takes whole pixels.
  AppendAttribute(out, "width", 10L * width_);
  AppendAttribute(out, "height", 10L * height_);
  out += " viewBox=\"0 0 ";
  AppendInt(out, width_);
  out += ' ';
  AppendInt(out, height_);
  out += "\">\n<rect";
  AppendAttribute(out, "width", 10L * width_);
  AppendAttribute(out, "height", 10L * height_);
  out += " fill=\"#ffffff\"/>\n";

  for (size_t begin = 0; begin < order.size();) {
    const Shape& head = shapes_[order[begin]];
    size_t end = begin;
    bool sameAlpha = true;
    while (end < order.size() && shapes_[order[end]].layer == head.layer) {
      sameAlpha = sameAlpha && shapes_[order[end]].rgba[3] == head.rgba[3];
      ++end;
    }
    // Every stroke of a layer has the layer's radius and, from one run, one opacity:
    // said once on the group, inherited by each shape.
    out += "<g id=\"layer";
    AppendInt(out, head.layer);
    out += "\" fill=\"none\"";
    AppendAttribute(out, "stroke-width", Tenths(2.0 * head.radius));
    out += " stroke-linecap=\"round\" stroke-linejoin=\"round\"";
    // With mixed alphas the group says nothing and each translucent shape states its own.
    const bool groupOpacity = sameAlpha && head.rgba[3] < 255;
    if (groupOpacity) {
      // Fill opacity serves the circles, stroke opacity the paths and lines. Both act on each
      // shape separately, so overlapping strokes still build up, which a plain group opacity would
      // prevent.
      AppendOpacity(out, "fill-opacity", head.rgba[3]);
      AppendOpacity(out, "stroke-opacity", head.rgba[3]);
    }
    out += ">\n";
    for (size_t i = begin; i < end; ++i) AppendShape(out, shapes_[order[i]], groupOpacity, head.radius);
    out += "</g>\n";
    begin = end;
  }
  out += "</svg>\n";
  return out;
}

bool SvgPainting::Save(const std::string& path, std::string* reason) const {
  // The whole text is built before the file is touched; a failed stream write is reported through
  // the callback's result.
  const std::string text = Text();
  return WriteWholeOrNothing(
      path, [&text](std::ostream& out) { return static_cast<bool>(out.write(text.data(), text.size())); }, reason);
}
