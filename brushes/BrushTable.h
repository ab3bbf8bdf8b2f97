// BrushTable: one brush of every BrushKind, all painting from one document with one
// settings block, and the current one ("Points" at first). The program and the batch
// tool each own one; the document knows nothing of brushes. Select also keeps the
// settings' lineBrushSelected in step with the chosen kind.
#pragma once

#include <memory>
#include <vector>

#include "brushes/Brush.h"
#include "brushes/BrushKind.h"

class PaintDocument;
struct BrushSettings;

// A new brush of `kind`; the generator is seeded once at program start (or by a test),
// never here. nullptr for a value outside the enum.
std::unique_ptr<Brush> MakeBrush(BrushKind kind, const PaintDocument* document, const BrushSettings* settings);

class BrushTable {
 public:
  BrushTable(const PaintDocument& document, BrushSettings& settings);
  BrushTable(const BrushTable&) = delete;
  BrushTable& operator=(const BrushTable&) = delete;
  ~BrushTable();

  Brush& Get(BrushKind kind) const;  // kind must be one of the table's
  Brush& Current() const { return *current_; }
  BrushKind CurrentKind() const { return currentKind_; }
  // A value outside the enum changes nothing.
  void Select(BrushKind kind);

  const PaintDocument& document() const { return document_; }
  BrushSettings& settings() const { return settings_; }

 private:
  const PaintDocument& document_;
  BrushSettings& settings_;
  std::vector<std::unique_ptr<Brush>> brushes_;  // in table order
  Brush* current_ = nullptr;
  BrushKind currentKind_ = BrushKind::Points;
};
