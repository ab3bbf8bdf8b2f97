#include "export/SvgPainting.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>

#include "canvas/Raster.h"
#include "formats/SafeFile.h"

namespace {
// Far beyond any picture, yet safe to add and subtract in 32 bits.
constexpr double kMaxTenths = 2e8;

int32_t Tenths(double v) {
  const double t = std::floor(v * 10.0 + 0.5);
  return static_cast<int32_t>(std::max(-kMaxTenths, std::min(kMaxTenths, t)));
}

void AppendInt(std::string& out, long v) {
  char digits[24];
  int n = 0;
  unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) out += '-';
  while (n) out += digits[--n];
}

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
  const long thousandths = std::lround(alpha * 1000.0 / 255.0);
  std::string digits = std::to_string(1000 + thousandths).substr(1);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  out += ' ';
  out += name;
  out += "=\"0.";
  out += digits.empty() ? "0" : digits;
  out += '"';
}

// The width the raster gives an aliased line.
float RasterLineWidth(float width) { return std::max(1.0f, std::floor(width + 0.5f)); }
}  // namespace

void SvgPainting::Add(const PaintlyStroke& stroke) {
  const int n = stroke.PointCount();
  if (n == 0 || (stroke.kind == PaintlyStrokeKind::kLine && n != 2)) return;
  for (float v : stroke.xy)
    if (!std::isfinite(v)) return;
  Shape s;
  s.layer = std::max(0, stroke.layer);
  s.kind = stroke.kind;
  std::copy(stroke.rgba, stroke.rgba + 4, s.rgba);
  // As the canvas stores it: window depth (1 - z) / 2, quantized.
  s.depth = QuantizeDepth((1.0 - static_cast<double>(stroke.z)) * 0.5);
  s.order = static_cast<uint32_t>(shapes_.size());
  s.radius = stroke.radius;
  s.width = stroke.width;
  s.first = static_cast<uint32_t>(points_.size() / 2);
  s.count = static_cast<uint32_t>(n);
  for (int i = 0; i < n; ++i) {
    // The canvas adds 0.375 in single precision; SVG rows run down from the top edge.
    const float wx = stroke.xy[2 * i] + 0.375f, wy = stroke.xy[2 * i + 1] + 0.375f;
    points_.push_back(Tenths(wx));
    points_.push_back(Tenths(height_ - static_cast<double>(wy)));
  }
  shapes_.push_back(s);
}

void SvgPainting::Clear() {
  shapes_.clear();
  points_.clear();
}

std::vector<long> SvgPainting::StrokesPerLayer() const {
  std::vector<long> counts;
  for (const Shape& s : shapes_) {
    if (static_cast<size_t>(s.layer) >= counts.size()) counts.resize(s.layer + 1, 0);
    ++counts[s.layer];
  }
  return counts;
}

void SvgPainting::AppendShape(std::string& out, const Shape& s, bool groupOpacity, float groupRadius) const {
  const int32_t* p = &points_[2 * static_cast<size_t>(s.first)];
  const bool translucent = !groupOpacity && s.rgba[3] < 255;
  if (s.kind == PaintlyStrokeKind::kLine) {
    out += "<line";
    AppendAttribute(out, "x1", p[0]);
    AppendAttribute(out, "y1", p[1]);
    AppendAttribute(out, "x2", p[2]);
    AppendAttribute(out, "y2", p[3]);
    AppendColour(out, "stroke", s.rgba);
    if (translucent) AppendOpacity(out, "stroke-opacity", s.rgba[3]);
    AppendAttribute(out, "stroke-width", Tenths(RasterLineWidth(s.width)));
    out += " stroke-linecap=\"butt\"/>\n";
    return;
  }
  // Points that round onto the one before add nothing; with none left it is one disc.
  bool moves = false;
  for (uint32_t i = 1; i < s.count && !moves; ++i) moves = p[2 * i] != p[0] || p[2 * i + 1] != p[1];
  if (!moves) {
    out += "<circle";
    AppendAttribute(out, "cx", p[0]);
    AppendAttribute(out, "cy", p[1]);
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
  AppendListed(out, p[0], true);
  AppendListed(out, p[1], false);
  out += 'l';
  bool first = true;
  for (uint32_t i = 1; i < s.count; ++i) {
    const long dx = p[2 * i] - p[2 * i - 2], dy = p[2 * i + 1] - p[2 * i - 1];
    if (dx == 0 && dy == 0) continue;
    AppendListed(out, dx, first);
    AppendListed(out, dy, false);
    first = false;
  }
  out += "\"/>\n";
}

std::string SvgPainting::Text() const {
  std::vector<uint32_t> order(shapes_.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
    const Shape& x = shapes_[a];
    const Shape& y = shapes_[b];
    if (x.layer != y.layer) return x.layer < y.layer;
    if (x.depth != y.depth) return x.depth > y.depth;
    return x.order > y.order;
  });

  std::string out;
  out.reserve(256 + shapes_.size() * 48 + points_.size() * 5);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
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
    const bool groupOpacity = sameAlpha && head.rgba[3] < 255;
    if (groupOpacity) {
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
  const std::string text = Text();
  return WriteWholeOrNothing(
      path, [&text](std::ostream& out) { return static_cast<bool>(out.write(text.data(), text.size())); }, reason);
}
