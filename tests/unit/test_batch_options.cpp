// velmorant-batch's options: each reaches its own field and no other, the settings form
// in one order whatever the order of the options, and misuse is refused with exit 2
// (a preset file that cannot be used with 1).
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "paintly/PaintlyStyle.h"
#include "tests/unit/SettingsFields.h"
#include "tools/batch/BatchOptions.h"

namespace {

// Parse returns this, so a test sees the outcome in result and the settings it filled in run. In
// these tests an exitCode of -1 means the command line was accepted and there is no exit code to
// leave with; 0 follows --help.
struct Parsed {
  BatchParse result;
  BatchRun run;
};

Parsed Parse(std::vector<std::string> args) {
  // The program name takes slot 0, as in a real argv, so the tests pass only the arguments that
  // matter.
  args.insert(args.begin(), "velmorant-batch");
  // The pointers lead into the strings of args, so args must not change once this loop has run,
  // and they die when Parse returns. No null pointer closes the array, so the parser has to go by
  // the count.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  Parsed p;
  p.result = ParseBatchOptions(static_cast<int>(argv.size()), argv.data(), p.run);
  return p;
}

TEST(BatchOptions, EveryPaintlyOptionReachesItsOwnField) {
  // An untouched object is the baseline: the fields that differ from it after parsing must be
  // exactly the changes the row lists.
  const PaintlyParams velmorant;
  for (const RowCase& c : PaintlyRowCases()) {
    const Parsed p = Parse({"in.bmp", "out.bmp", std::string("--") + c.row, c.text});
    ASSERT_EQ(p.result.exitCode, -1) << c.row << ": " << p.result.err;
    EXPECT_FALSE(p.run.brushMode);
    EXPECT_EQ(Changed(FieldsOf(velmorant), FieldsOf(p.run.paintly)), c.changes) << "--" << c.row;
    // The brush settings must still equal their defaults, which catches a Paintly option that also
    // writes to the other group.
    EXPECT_EQ(FieldsOf(p.run.brushSettings), FieldsOf(BrushSettings())) << "--" << c.row;
  }
}

TEST(BatchOptions, EveryBrushOptionReachesItsOwnField) {
  const BrushSettings defaults;
  for (const RowCase& c : BrushRowCases()) {
    // Rows with this flag have no command-line option, so there is nothing to parse for them; the
    // help test skips them too.
    if (BrushParamTable()[c.row].Has(kParamNoOption)) continue;
    // The brush has to be named here because a brush option without --brush is refused, as the
    // --size case in MisuseIsRefused shows.
    const Parsed p = Parse({"in.bmp", "out.bmp", "--brush", "lines", std::string("--") + c.row, c.text});
    ASSERT_EQ(p.result.exitCode, -1) << c.row << ": " << p.result.err;
    EXPECT_TRUE(p.run.brushMode);
    EXPECT_EQ(Changed(FieldsOf(defaults), FieldsOf(p.run.brushSettings)), c.changes) << "--" << c.row;
  }
}

TEST(BatchOptions, BrushAndStyleNamesPickTheirKind) {
  for (const KindRow& row : kBrushKinds) {
    const Parsed p = Parse({"in.bmp", "out.bmp", "--brush", row.name});
    ASSERT_EQ(p.result.exitCode, -1) << p.result.err;
    EXPECT_EQ(static_cast<int>(p.run.brush), row.value) << row.name;
  }
  for (const KindRow& row : kPaintlyStyles) {
    if (!HasPresetRow(row)) continue;
    const Parsed p = Parse({"in.bmp", "out.bmp", "--style", row.name});
    ASSERT_EQ(p.result.exitCode, -1) << p.result.err;
    // The expected settings come from calling ApplyStyle on fresh parameters, so --style must do
    // the same as that call and change nothing else.
    PaintlyParams expected;
    ApplyStyle(expected, static_cast<PaintlyStyle>(row.value));
    EXPECT_EQ(FieldsOf(p.run.paintly), FieldsOf(expected)) << row.name;
  }
}

TEST(BatchOptions, StyleThenPresetThenOptionsWhateverTheirOrder) {
  // mkdtemp writes the real name over the X characters, so this has to be a writable array and not
  // a pointer to a literal.
  char dir[] = "/tmp/velmorant-batch-options-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string preset = std::string(dir) + "/p.toml";
  // The temporary stream closes at the end of the statement, so the text is on disk before Parse
  // reads it. The preset says 5 layers and the option says 1, so the final count shows which of
  // them was applied last.
  std::ofstream(preset) << "threshold = 7\nlayers = 5\n";
  const std::vector<std::vector<std::string>> orders = {
      {"in.bmp", "out.bmp", "--style", "pointillist", "--preset", preset, "--layers", "1"},
      {"--layers", "1", "in.bmp", "--preset", preset, "out.bmp", "--style", "pointillist"},
      {"--preset", preset, "--layers", "1", "--style", "pointillist", "in.bmp", "out.bmp"},
  };
  // Worked through: the style fills the fields, the preset then sets threshold to 7 and layers to
  // 5, and --layers 1 replaces the 5. All three orders must end at threshold 7 and layerCount 1.
  PaintlyParams expected;
  ApplyStyle(expected, PaintlyStyle::Pointillist);
  expected.threshold = 7;
  expected.layerCount = 1;
  for (const auto& args : orders) {
    const Parsed p = Parse(args);
    ASSERT_EQ(p.result.exitCode, -1) << p.result.err;
    // Each order starts with a different argument, so args[0] is enough to tell which one failed.
    EXPECT_EQ(FieldsOf(p.run.paintly), FieldsOf(expected)) << args[0];
  }
  // The file goes first because rmdir removes only an empty directory.
  std::remove(preset.c_str());
  ::rmdir(dir);
}

TEST(BatchOptions, TheLightFallsOnTheAutomaticPassToo) {
  // The light options fill Paintly fields yet are accepted together with --brush, unlike
  // --threshold or --relief. The relief of the brush has its own option, --brush-relief.
  const Parsed p = Parse({"in.bmp", "out.png", "--brush", "circles", "--brush-relief", "0.4", "--light-angle", "200",
                          "--light-height", "20", "--height-map", "h.png", "--normal-map", "n.png"});
  ASSERT_EQ(p.result.exitCode, -1) << p.result.err;
  EXPECT_FLOAT_EQ(p.run.brushSettings.relief, 0.4f);
  EXPECT_EQ(p.run.paintly.lightAngle, 200);
  EXPECT_EQ(p.run.paintly.lightHeight, 20);
  EXPECT_EQ(p.run.heightMap, "h.png");
  EXPECT_EQ(p.run.normalMap, "n.png");
}

TEST(BatchOptions, SavingAPresetNeedsNoPictures) {
  // Without --save-preset a missing input or output ends with exit code 2; here neither is given
  // and the other options are still applied.
  const Parsed save = Parse({"--save-preset", "x.toml", "--threshold", "12"});
  EXPECT_EQ(save.result.exitCode, -1) << save.result.err;
  EXPECT_EQ(save.run.savePreset, "x.toml");
  EXPECT_EQ(save.run.paintly.threshold, 12);
}

TEST(BatchOptions, MisuseIsRefused) {
  // The text in says needs to be only a part of the error message. K in K/N counts from 0, so 2/2
  // is refused because only 0 and 1 are valid for two shards, and 1/99999999999 is refused because
  // N does not fit in 32 bits.
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{"in.bmp"}, 2, "velmorant-batch: output is required\n"},
      {{}, 2, "velmorant-batch: input is required\n"},
      {{"in.bmp", "out.bmp", "--size", "5"}, 2, "--size is a brush option: it needs --brush"},
      {{"in.bmp", "out.bmp", "--brush", "points", "--threshold", "5"}, 2,
       "--threshold is a Paintly option and cannot be used with --brush"},
      {{"in.bmp", "out.bmp", "--brush", "points", "--preset", "p.toml"}, 2, "--preset is a Paintly option"},
      {{"--brush", "points", "--save-preset", "p.toml"}, 2, "--save-preset is a Paintly option"},
      {{"in.bmp", "out.bmp", "--style", "customize"}, 2,
       "'customize' is not one of velmorant|expressionist|color-wash|pointillist|impasto"},
      {{"in.bmp", "out.bmp", "--brush", "spray"}, 2, "'spray' is not one of points|lines|"},
      {{"in.bmp", "out.bmp", "--curvature", "1.5"}, 2, "--curvature: 1.5 is out of range; expected 0 to 1"},
      {{"in.bmp", "out.bmp", "--light-height", "5"}, 2, "--light-height: 5 is out of range; expected 10 to 90"},
      {{"in.bmp", "out.bmp", "--soft-edges", "yes"}, 2, "--soft-edges: 'yes' is not one of on|off"},
      {{"in.bmp", "out.bmp", "--brush", "circles", "--relief", "0.5"}, 2, "--relief is a Paintly option"},
      {{"--out-dir", "d", "in.bmp", "--height-map", "h.png"}, 2, "--height-map and --normal-map are for one painting"},
      {{"in.mp4", "out.mp4", "--normal-map", "n.png"}, 2, "--height-map and --normal-map are for one painting"},
      {{"in.bmp", "out.bmp", "--seed", "-1"}, 2, "-1 is out of range; expected 0 to 4294967295"},
      {{"in.bmp", "out.bmp", "--shard", "0/2", "--seed", "1"}, 2, "--shard is for --out-dir"},
      {{"--out-dir", "d", "a.bmp", "--shard", "0/2"}, 2, "--shard needs --seed"},
      {{"--out-dir", "d", "a.bmp", "--seed", "1", "--shard", "2/2"}, 2, "K counts from 0, so it must be below N (0 to 1)"},
      {{"--out-dir", "d", "a.bmp", "--seed", "1", "--shard", "0/0"}, 2, "N must be at least 1"},
      {{"--out-dir", "d", "a.bmp", "--seed", "1", "--shard", "2"}, 2, "--shard 2: expected K/N"},
      {{"--out-dir", "d", "a.bmp", "--seed", "1", "--shard", "-1/4"}, 2, "expected K/N"},
      {{"--out-dir", "d", "a.bmp", "--seed", "1", "--shard", "1/4/8"}, 2, "expected K/N"},
      {{"--out-dir", "d", "a.bmp", "--seed", "1", "--shard", "0.5/4"}, 2, "expected K/N"},
      {{"--out-dir", "d", "a.bmp", "--seed", "1", "--shard", "1/"}, 2, "expected K/N"},
      {{"--out-dir", "d", "a.bmp", "--seed", "1", "--shard", "1/99999999999"}, 2, "expected K/N"},
      {{"in.bmp", "out.bmp", "--preset", "/nonexistent/p.toml"}, 1,
       "velmorant-batch: /nonexistent/p.toml: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    // One case has no arguments at all, and calling back() on an empty vector is undefined, so it
    // gets a placeholder label.
    const std::string shown = c.args.empty() ? "(none)" : c.args.back();
    EXPECT_EQ(p.result.exitCode, c.code) << shown << ": " << p.result.err;
    EXPECT_NE(p.result.err.find(c.says), std::string::npos) << shown << ": " << p.result.err;
  }
}

TEST(BatchOptions, AShardAndSkippingFinishedOutputs) {
  // 3/4 is the highest shard four allow. The seed must be present because --shard without --seed
  // is refused.
  const Parsed p = Parse({"--out-dir", "d", "--shard", "3/4", "--seed", "9", "--skip-existing", "a.bmp", "b.bmp"});
  ASSERT_EQ(p.result.exitCode, -1) << p.result.err;
  EXPECT_EQ(p.run.shard, 3);
  EXPECT_EQ(p.run.shards, 4);
  EXPECT_TRUE(p.run.skipExisting);
  const Parsed whole = Parse({"--out-dir", "d", "a.bmp"});
  // Zero shards stands for a run that was not split.
  EXPECT_EQ(whole.run.shards, 0);
  EXPECT_FALSE(whole.run.skipExisting);
}

TEST(BatchOptions, HelpListsEveryOptionWithItsRange) {
  // Help works without input or output, and its text arrives in out, not in err.
  const Parsed p = Parse({"--help"});
  EXPECT_EQ(p.result.exitCode, 0);
  // The expected lines are built from the table itself, so a parameter added there must also
  // appear in the help with its range.
  for (const auto& row : PaintlyParamTable())
    EXPECT_NE(p.result.out.find("--" + std::string(row.name) + " " + RangeText(row, "..")), std::string::npos)
        << row.name;
  for (const auto& row : BrushParamTable()) {
    if (row.Has(kParamNoOption)) continue;
    EXPECT_NE(p.result.out.find("--" + std::string(row.name) + " " + RangeText(row, "..")), std::string::npos)
        << row.name;
  }
  EXPECT_NE(p.result.out.find("--preset FILE"), std::string::npos);
  EXPECT_NE(p.result.out.find("--save-preset FILE"), std::string::npos);
  EXPECT_NE(p.result.out.find("--shard K/N"), std::string::npos);
}

}  // namespace

namespace {

TEST(BatchOptions, AVideoOutputTakesTheVideoOptions) {
  // The extension of the output makes this a video run, and the capital letters of MKV must not
  // matter.
  const Parsed p = Parse({"clip.mov", "out.MKV", "--flow", "--motion-threshold", "30", "--keyframe-every", "12",
                          "--fps", "12.5"});
  ASSERT_EQ(p.result.exitCode, -1) << p.result.err;
  EXPECT_TRUE(p.run.video);
  EXPECT_TRUE(p.run.flow);
  EXPECT_FALSE(p.run.independent);
  EXPECT_EQ(p.run.motionThreshold, 30);
  EXPECT_EQ(p.run.keyframeEvery, 12);
  EXPECT_DOUBLE_EQ(p.run.sequenceFps, 12.5);
  const Parsed plain = Parse({"clip.mp4", "out.webm"});
  EXPECT_TRUE(plain.run.video);
  EXPECT_FALSE(plain.run.flow);
  // This is the default threshold when the option is not given.
  EXPECT_EQ(plain.run.motionThreshold, 20);
  EXPECT_FALSE(Parse({"in.png", "out.png"}).run.video);

  // The first two cases have a picture as output, which is why a video option is refused there;
  // the rest are video runs with a bad value or a bad combination.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } misuse[] = {
      {{"in.png", "out.png", "--flow"}, "--flow is a video option"},
      {{"in.png", "out.png", "--independent"}, "--independent is a video option"},
      {{"clip.mp4", "out.mp4", "--motion-threshold", "256"}, "256 is out of range"},
      {{"clip.mp4", "out.mp4", "--independent", "--flow"}, "--independent repaints every frame"},
      {{"clip.mp4", "out.mp4", "--brush", "points"}, "a video is painted with Paintly"},
      {{"clip.mp4", "out.mp4", "--frames", "f", "--frame-every", "3"}, "--frame-every is for pictures"},
  };
  for (const auto& c : misuse) {
    const Parsed bad = Parse(c.args);
    EXPECT_EQ(bad.result.exitCode, 2) << c.message;
    EXPECT_NE(bad.result.err.find(c.message), std::string::npos) << bad.result.err;
  }
}

}  // namespace
