/*
 * Builds one brush per table row and hands out the current one. The brushes keep pointers to the
 * document and settings given to the constructor, so both must outlive the table. Selecting a kind
 * changes the pointer, the stored kind and the settings' line flag together.
 */
#include "brushes/BrushTable.h"

#include "brushes/BrushSettings.h"
#include "brushes/CircleBrush.h"
#include "brushes/DotBrush.h"
#include "brushes/LineBrush.h"
#include "brushes/ScatteredCircleBrush.h"
#include "brushes/ScatteredLineBrush.h"
#include "brushes/ScatteredPointBrush.h"

namespace {
template <class B>
std::unique_ptr<Brush> Make(BrushKind kind, const PaintDocument* document, const BrushSettings* settings) {
  // The kind needs a row, since its label is read without a check. The brush keeps the label's
  // pointer, not a copy.
  return std::make_unique<B>(document, settings, RowOf(kind)->label);
}
}  // namespace

// No default: a kind added to the enum but not here is a compiler warning.
std::unique_ptr<Brush> MakeBrush(BrushKind kind, const PaintDocument* document, const BrushSettings* settings) {
  switch (kind) {
    case BrushKind::Points:
      return Make<DotBrush>(kind, document, settings);
    case BrushKind::Lines:
      return Make<LineBrush>(kind, document, settings);
    case BrushKind::Circles:
      return Make<CircleBrush>(kind, document, settings);
    case BrushKind::ScatteredPoints:
      return Make<ScatteredPointBrush>(kind, document, settings);
    case BrushKind::ScatteredLines:
      return Make<ScatteredLineBrush>(kind, document, settings);
    case BrushKind::ScatteredCircles:
      return Make<ScatteredCircleBrush>(kind, document, settings);
  }
  // Reached only by a value cast from outside the enum.
  return nullptr;
}

BrushTable::BrushTable(const PaintDocument& document, BrushSettings& settings)
    : document_(document), settings_(settings) {
  for (const KindRow& row : KindsOf<BrushKind>())
    brushes_.push_back(MakeBrush(static_cast<BrushKind>(row.value), &document_, &settings_));
  // The first row must be Points, to agree with the initial currentKind_.
  current_ = brushes_.front().get();
}

BrushTable::~BrushTable() = default;

Brush& BrushTable::Get(BrushKind kind) const {
  const KindTable& kinds = KindsOf<BrushKind>();
  // The index is the row's position, not the enum value, matching the order the constructor filled
  // the vector in.
  return *brushes_[static_cast<size_t>(kinds.ByValue(static_cast<int>(kind)) - kinds.begin())];
}

void BrushTable::Select(BrushKind kind) {
  // Keeps unknown kinds from reaching Get, which does not check.
  if (!RowOf(kind)) return;
  current_ = &Get(kind);
  currentKind_ = kind;
  settings_.lineBrushSelected = IsLineBrush(kind);
}
