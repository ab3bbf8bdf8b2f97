// The parameter and kind tables: each row sets its own field and no other, defaults and
// presets hold what the program opens with, values survive text both ways, and the kind
// tables give every menu the items it had.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "brushes/BrushKind.h"
#include "brushes/BrushSettings.h"
#include "brushes/DirectionMode.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"
#include "paintly/StrokeKind.h"
#include "tests/unit/SettingsFields.h"

namespace {

// Each row is tried alone: its case's text is parsed, the value is set on a new record, and that
// record's fields are compared with an untouched one's. A setter that writes the wrong field, or a
// second one, shows up as a difference the case doesn't list.
template <class S>
void ExpectEveryRowSetsOnlyItsField(const ParamTable<S>& table, const std::vector<RowCase>& cases) {
  for (const Param<S>& row : table) {
    const RowCase* c = nullptr;
    for (const RowCase& rc : cases)
      if (std::string(rc.row) == row.name) c = &rc;
    // A row added to a table needs a case of its own. ASSERT leaves this helper at once, so the
    // rows after a missing one go unchecked in that run, and c is never null below.
    ASSERT_NE(c, nullptr) << "no case for row " << row.name;
    // Both records are made anew for every row, so a change made by one row can't show up in the
    // next row's comparison.
    const S before;
    S after;
    double value = 0;
    // ParseValue returns the error text, empty when the input is accepted, and hands the number
    // back through its last argument.
    ASSERT_EQ(ParseValue(row, c->text, value), "") << row.name;
    row.set(after, value);
    EXPECT_EQ(Changed(FieldsOf(before), FieldsOf(after)), c->changes) << row.name;
    EXPECT_EQ(row.get(after), row.type == ParamType::Number ? F(value) : value) << row.name;
  }
}

TEST(ParamTables, EveryPaintlyRowSetsItsOwnFieldAndNoOther) {
  ExpectEveryRowSetsOnlyItsField(PaintlyParamTable(), PaintlyRowCases());
}

TEST(ParamTables, EveryBrushRowSetsItsOwnFieldAndNoOther) {
  ExpectEveryRowSetsOnlyItsField(BrushParamTable(), BrushRowCases());
}

// A default is held twice, in the row's def and in the record's own initial value. The two have to
// agree, so changing one means changing the other.
template <class S>
void ExpectDefaultsInRange(const ParamTable<S>& table) {
  const S fresh;
  for (const Param<S>& row : table) {
    EXPECT_EQ(CheckValue(row, row.def), "") << row.name;
    EXPECT_EQ(row.get(fresh), row.def) << row.name << ": a new record starts at the row's default";
    EXPECT_NE(std::string(row.tooltip), "") << row.name;
    // Only Number rows must span more than a single value; for the other types lo and hi are not
    // compared here.
    if (row.type == ParamType::Number) {
      EXPECT_LT(row.lo, row.hi) << row.name;
    }
  }
}

TEST(ParamTables, ANewRecordHoldsEveryDefaultAndEveryDefaultIsInRange) {
  ExpectDefaultsInRange(PaintlyParamTable());
  ExpectDefaultsInRange(BrushParamTable());
}

TEST(ParamTables, NamesAreUniqueAcrossBothTablesAndTheBatchToolsOwnOptions) {
  // The batch tool makes an option of every row of both tables.
  std::set<std::string> names = {"style", "preset", "save-preset", "brush", "seed", "verbose", "help"};
  // One set collects the names of both tables on top of the tool's own, so a clash between any two
  // of them makes insert report false.
  for (const auto& row : PaintlyParamTable()) EXPECT_TRUE(names.insert(row.name).second) << row.name;
  for (const auto& row : BrushParamTable()) EXPECT_TRUE(names.insert(row.name).second) << row.name;
}

TEST(ParamTables, ValuesSurviveTheirTextForEverySliderPosition) {
  // Every value a slider can show is written and read back as the same field value.
  PaintlyParams p, q;
  for (const auto& row : PaintlyParamTable()) {
    if (row.type != ParamType::Number) continue;
    // The 0.5 rounds to the nearest count, as the cast alone would cut a quotient that falls just
    // short: 0.3 / 0.1 is 2.9999999999999996 in doubles, which would lose the last position.
    const int steps = static_cast<int>((row.hi - row.lo) / row.step + 0.5);
    for (int k = 0; k <= steps; ++k) {
      row.set(p, row.lo + k * row.step);
      // The text is made from what the field holds after set, not from the computed position, so
      // any rounding done in storing is already in it.
      const std::string text = ValueText(row, row.get(p));
      double back = 0;
      ASSERT_EQ(ParseValue(row, text, back), "") << row.name << " " << text;
      // A second record takes the parsed value, so the comparison below can't pass merely because
      // p still holds it.
      row.set(q, back);
      ASSERT_EQ(row.get(q), row.get(p)) << row.name << " " << text;
      // Four characters are enough for "0.25" or "250", but not for a float written out in full,
      // such as 0.7f as 0.699999988.
      EXPECT_LE(text.size(), 4u) << row.name << ": " << text << " is not the short form";
    }
  }
  EXPECT_EQ(ValueText(PaintlyParamTable()["alpha"], 0.7f), "0.7");
  EXPECT_EQ(ValueText(PaintlyParamTable()["stroke"], 2), "circle");
  EXPECT_EQ(ValueText(BrushParamTable()["size-rand"], 0), "off");
}

TEST(ParamTables, TextIsCheckedAgainstTheRow) {
  struct Case {
    // Rows of both tables are held as ParamInfo, so one list of cases can mix them.
    const ParamInfo& row;
    const char* text;
    const char* error;  // empty: accepted
    double value;
  };
  const auto& P = PaintlyParamTable();
  const auto& B = BrushParamTable();
  // Limits are inclusive: 250 passes and 251 doesn't. A choice is matched by its name, so the menu
  // label "Curve Brush" is refused where "curve" would do.
  const Case cases[] = {
      {P["threshold"], "250", "", 250},
      {P["threshold"], "251", "251 is out of range; expected 0 to 250", 0},
      {P["blur"], "-0.01", "-0.01 is out of range; expected 0 to 1", 0},
      {P["blur"], "nan", "'nan' is not a number; expected from 0 to 1", 0},
      {P["blur"], "", "'' is not a number; expected from 0 to 1", 0},
      {P["blur"], "0.5x", "'0.5x' is not a number; expected from 0 to 1", 0},
      {P["layers"], "2.5", "'2.5' is not a whole number from 1 to 5", 0},
      {P["layers"], "inf", "'inf' is not a number; expected a whole number from 1 to 5", 0},
      {P["stroke"], "clip-line", "", 3},
      {P["stroke"], "Curve Brush", "'Curve Brush' is not one of curve|bspline|circle|clip-line|line", 0},
      {B["size-rand"], "off", "", 0},
      {B["size-rand"], "maybe", "'maybe' is not one of on|off", 0},
      {B["stroke-direction"], "gradient", "", 1},
  };
  for (const Case& c : cases) {
    // No accepted case expects -99. Starting from 0 would hide a ParseValue that accepts "off" but
    // never writes its 0.
    double v = -99;
    EXPECT_EQ(ParseValue(c.row, c.text, v), c.error) << c.row.name << " " << c.text;
    if (!*c.error) {
      EXPECT_EQ(v, c.value) << c.row.name << " " << c.text;
    }
  }
  // CheckValue gets a number instead of text, and its message starts at "is", without the value
  // that ParseValue puts in front. 5 is one past the last stroke kind, 4.
  EXPECT_EQ(CheckValue(P["stroke"], 5), "is not one of curve|bspline|circle|clip-line|line");
  EXPECT_EQ(CheckValue(P["layers"], 0), "is out of range; expected 1 to 5");
  EXPECT_EQ(CheckValue(B["edge-clipping"], 2), "is not on or off");
}

// The four presets as the program has always loaded them, field by field.
TEST(StylePresets, EveryStyleLoadsItsPreset) {
  EXPECT_EQ(CheckStylePresets(), "");
  const Fields velmorant = {{"strokeType", 0}, {"threshold", 100},   {"curvature", 1},  {"blurFactor", 0.5},
                            {"gridSize", 1},   {"opacity", 1},       {"minStrokeLength", 4}, {"maxStrokeLength", 16},
                            {"layerCount", 3}, {"r0Radius", 8},      {"radiusRatio", 0.5},   {"r0Level", 3},
                            {"jitterMode", 0}, {"jitterR", 0},       {"jitterG", 0},    {"jitterB", 0},
                            {"jitterH", 0},    {"jitterS", 0},       {"jitterV", 0},
                            {"relief", 0},     {"lightAngle", 135},  {"lightHeight", 45},  {"shine", 0.25},
                            {"bristles", 0.5}, {"canvasGrain", 0.25}, {"softEdges", 0}};
  struct Case {
    PaintlyStyle style;
    Fields differences;  // from "Velmorant"
  } cases[] = {
      {PaintlyStyle::Velmorant, {}},
      {PaintlyStyle::Expressionist,
       {{"threshold", 50}, {"curvature", 0.25}, {"opacity", F(0.7)}, {"minStrokeLength", 10}, {"jitterMode", 2},
        {"jitterV", 0.5}}},
      {PaintlyStyle::ColorWash,
       {{"threshold", 200}, {"opacity", 0.5}, {"jitterMode", 1}, {"jitterR", F(0.3)}, {"jitterG", F(0.3)},
        {"jitterB", F(0.3)}}},
      {PaintlyStyle::Pointillist,
       {{"strokeType", 2}, {"minStrokeLength", 0}, {"maxStrokeLength", 0}, {"layerCount", 2}, {"r0Radius", 4},
        {"r0Level", 2}, {"jitterMode", 2}, {"jitterH", F(0.3)}, {"jitterV", 1}}},
      {PaintlyStyle::Impasto, {{"relief", F(0.6)}, {"bristles", F(0.6)}, {"shine", F(0.35)}, {"softEdges", 1}}},
  };
  for (const Case& c : cases) {
    Fields expected = velmorant;
    // A style's list replaces single entries of the Velmorant set; every field it doesn't name
    // must equal Velmorant's.
    for (const auto& [name, value] : c.differences) expected[name] = value;
    PaintlyParams p;
    p.threshold = 3;  // a preset overwrites what was edited before
    // No style lists radiusRatio as a difference, so 0.9 must be back at 0.5 each time: a preset
    // has to write the fields it shares with Velmorant too.
    p.radiusRatio = 0.9f;
    ApplyStyle(p, c.style);
    EXPECT_EQ(FieldsOf(p), expected) << NameOf(c.style);
  }
  // A new record equals the Velmorant preset, so a change to either the defaults or that preset
  // must be made in both.
  EXPECT_EQ(FieldsOf(PaintlyParams()), velmorant);
}

// The menus' items as the dialogs have always shown them.
TEST(KindTables, GiveEveryMenuItsItemsInOrder) {
  struct Item {
    const char* name;
    const char* label;
    char shortcut;
  };
  struct Case {
    const KindTable& table;
    std::vector<Item> items;
  } cases[] = {
      {kBrushKinds,
       {{"points", "Points", 'p'},
        {"lines", "Lines", 'l'},
        {"circles", "Circles", 'c'},
        {"scattered-points", "Scattered Points", 'q'},
        {"scattered-lines", "Scattered Lines", 'm'},
        {"scattered-circles", "Scattered Circles", 'd'}}},
      {kDirectionModes,
       {{"slider", "Slider/Right Mouse", 's'}, {"gradient", "Gradient", 'g'}, {"brush", "Brush Direction", 'b'}}},
      {kStrokeKinds,
       {{"curve", "Curve Brush", 'r'},
        {"bspline", "BSpline Brush", 'b'},
        {"circle", "Circle Brush", 'c'},
        {"clip-line", "Clip Line Brush", 'p'},
        {"line", "Line Brush", 'l'}}},
      {kPaintlyStyles,
       {{"velmorant", "Velmorant", 'v'},
        {"expressionist", "Expressionist", 'e'},
        {"color-wash", "Color Wash", 'w'},
        {"pointillist", "Pointillist", 'p'},
        {"impasto", "Impasto", 'i'},
        {"customize", "Customize", 'c'}}},
  };
  for (const Case& c : cases) {
    // The sizes are settled first because c.items[i] below is not bounds-checked and a longer
    // table would read past its end.
    ASSERT_EQ(c.table.size(), static_cast<int>(c.items.size())) << c.table.tooltip();
    int i = 0;
    for (const KindRow& row : c.table) {
      const Item& item = c.items[i];
      // Values run from 0 without gaps, so a row inserted in the middle shifts the value of every
      // row after it.
      EXPECT_EQ(row.value, i) << item.name << ": the item's value is its place in the menu";
      EXPECT_STREQ(row.name, item.name);
      EXPECT_STREQ(row.label, item.label);
      EXPECT_EQ(row.shortcut, item.shortcut) << item.name;
      // Addresses are compared: a lookup must return the table's own row, not a copy with equal
      // contents.
      EXPECT_EQ(c.table.ByName(item.name), &row);
      EXPECT_EQ(c.table.ByValue(i), &row);
      ++i;
    }
    EXPECT_EQ(c.table.ByName("nothing"), nullptr);
    // After the loop i is the number of rows, the first value past the end.
    EXPECT_EQ(c.table.ByValue(i), nullptr);
    EXPECT_EQ(c.table.ByValue(-1), nullptr);
  }
}

TEST(KindTables, OnlyTheTwoLineBrushesAreLineBrushes) {
  for (const KindRow& row : kBrushKinds) {
    const BrushKind kind = static_cast<BrushKind>(row.value);
    EXPECT_EQ(IsLineBrush(kind), kind == BrushKind::Lines || kind == BrushKind::ScatteredLines) << row.name;
  }
  // 17 lies beyond the six brush kinds, and a value without a row must still get the answer false.
  EXPECT_FALSE(IsLineBrush(static_cast<BrushKind>(17)));
}

TEST(KindTables, OnlyCustomizeHasNoPreset) {
  for (const KindRow& row : kPaintlyStyles)
    EXPECT_EQ(HasPreset(static_cast<PaintlyStyle>(row.value)), row.value != static_cast<int>(PaintlyStyle::Customize))
        << row.name;
  // The predicate picks which rows go into the joined text, so "customize" is left out while the
  // table order stays.
  EXPECT_EQ(kPaintlyStyles.Names("|", HasPresetRow), "velmorant|expressionist|color-wash|pointillist|impasto");
}

}  // namespace
