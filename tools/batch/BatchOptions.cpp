/*
 * Turns the command line into a filled BatchRun, or into an exit code with text to print. Define
 * binds the options to fields of BatchRun and of a local Options, so CLI11 stores the values and
 * checks them one by one while parsing. ParseBatchOptions then checks what depends on several
 * options together and stops at the first conflict it meets. Table rows take a longer path:
 * RowOptions keeps their text during parsing, and Apply writes it into the settings once the style
 * and the preset file are in place.
 */
#include "tools/batch/BatchOptions.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formats/PictureFormats.h"
#include "paintly/PaintlyStyle.h"
#include "settings/PresetFile.h"

namespace {

constexpr int kDone = 0, kFileError = 1, kUsageError = 2;
const char kProgram[] = "velmorant-batch";

// Formats both bounds without decimals, so Range(0, 255, " to ") gives "0 to 255". The buffer
// suits bounds of ordinary size such as those used here; snprintf would cut a longer text short.
std::string Range(double lo, double hi, const char* separator) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%.0f%s%.0f", lo, separator, hi);
  return buf;
}

// A finite whole number within [lo, hi] (NaN and infinity are refused, which CLI::Range lets through).
CLI::Validator WholeIn(double lo, double hi) {
  // The range text is built once and copied into the lambda, because the validator is called long
  // after this function has returned.
  const std::string range = Range(lo, hi, " to ");
  return CLI::Validator(
      [lo, hi, range](std::string& text) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // strtod stops at the first character it cannot use, so "12x" leaves end at the x and is
        // refused. An empty text needs its own test, since there end already points at the
        // terminator.
        if (text.empty() || *end != '\0' || !std::isfinite(v))
          return "'" + text + "' is not a number; expected a whole number from " + range;
        // Compared as doubles before any conversion to an integer: 2.5 differs from its floor 2
        // and is refused, while 3.0 passes.
        if (v != std::floor(v)) return "'" + text + "' is not a whole number from " + range;
        if (v < lo || v > hi) return text + " is out of range; expected " + range;
        return {};
      },
      "");
}

// Hands the text to ParseValue and returns its message; CLI11 takes an empty string as acceptance.
// The parsed number is dropped, and Apply parses the same text again later. The row is captured by
// reference, so it must outlive the app.
CLI::Validator RowCheck(const ParamInfo& row) {
  return CLI::Validator(
      [&row](std::string& text) -> std::string {
        double v = 0;
        return ParseValue(row, text, v);
      },
      "");
}

// Accepts a name that the table knows and that `keep` lets through; a null `keep` accepts every
// row. The refusal lists the names under the same filter, so it does not offer a name that would
// be refused. The table is held by reference and must outlive the validator.
CLI::Validator OneOf(const KindTable& kinds, bool (*keep)(const KindRow&)) {
  return CLI::Validator(
      [&kinds, keep](std::string& text) -> std::string {
        const KindRow* row = kinds.ByName(text);
        if (row && (!keep || keep(*row))) return {};
        return "'" + text + "' is not one of " + kinds.Names("|", keep);
      },
      "");
}

// The options of one table's rows; the text of each given one is read at the end.
template <class S>
struct RowOptions {
  // Set by Add and walked by Apply, so Add has to run first. `values` and `options` are indexed by
  // the row's position in this table.
  const ParamTable<S>* table = nullptr;
  std::vector<std::string> values;
  std::vector<CLI::Option*> options;  // nullptr for rows with no option

  void Add(CLI::App& app, const ParamTable<S>& t, const char* defaultName) {
    table = &t;
    // Both vectors get their full size before the loop because add_option keeps a reference to
    // values[i]. Growing `values` afterwards would move the strings and leave the options writing
    // to freed memory.
    values.resize(t.size());
    options.assign(t.size(), nullptr);
    int i = 0;
    for (const Param<S>& row : t) {
      if (!row.Has(kParamNoOption)) {
        const std::string help = "\"" + PlainLabel(row) + "\": " + row.tooltip + " (" + defaultName + " " +
                                 ValueText(row, row.def) + ")";
        options[i] = app.add_option(std::string("--") + row.name, values[i], help)
                         ->check(RowCheck(row))
                         ->type_name(RangeText(row, ".."));
      }
      // Counted for rows without an option too, so that the index stays equal to the row's place
      // in the table.
      ++i;
    }
  }
  // Asks the option's count and not whether the text is empty, so a row left alone keeps whatever
  // the style, preset or default gave it.
  bool Given(int i) const { return options[i] && options[i]->count() > 0; }
  // Sets the fields of the given options; `anyMode` picks the rows usable in both modes.
  void Apply(S& s, bool anyMode) const {
    // One call handles only the rows whose kParamAnyMode flag equals `anyMode`. A caller therefore
    // needs both calls, false and true, to cover all given rows, and each row is then set exactly
    // once.
    int i = 0;
    for (const Param<S>& row : *table) {
      if (Given(i) && row.Has(kParamAnyMode) == anyMode) {
        double v = 0;
        ParseValue(row, values[i], v);  // already checked by the option
        row.set(s, v);
      }
      ++i;
    }
  }
};

// Holds what parsing needs but BatchRun does not: raw texts, and the CLI::Option pointers asked
// afterwards whether an option was given. The app owns those options, so the pointers are valid
// only while it lives. The app in turn writes into these fields, so the object must stay where it
// is from Define until parsing is over.
struct Options {
  std::string style = "velmorant";
  std::string brush;
  std::string preset, savePreset;
  // Wider than the 32-bit seed in BatchRun, so that the whole range up to 4294967295 fits while
  // CLI11 converts the text.
  long long seed = 0;
  RowOptions<PaintlyParams> paintly;
  RowOptions<BrushSettings> brushRows;
  // Options that are refused when the run turns out to be of another mode. An option valid in one
  // mode only must be added to its list, or it would be accepted and have no say in the others.
  std::vector<CLI::Option*> paintlyOnly, brushOnly, videoOnly;
  std::vector<std::string> files;
  std::string shard, segment;
  CLI::Option *warmupOption = nullptr, *segmentOption = nullptr;
  CLI::Option *files_ = nullptr, *seedOption = nullptr, *brushOption = nullptr, *formatOption = nullptr;
};

// Puts the separator before each word but the first: "png" and "jpg" with "|" give "png|jpg". No
// words give an empty string.
std::string Joined(const std::vector<std::string>& words, const char* separator) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : separator) + w;
  return text;
}

// ".bmp (or no extension), .png, .jpg or .jpeg, or .svg for the Paintly strokes as SVG"
std::string OutputNamesHelp() {
  std::string text = PictureExtensions();
  const size_t first = text.find(',');  // the first row is also written for a name without an extension
  text.insert(first == std::string::npos ? text.size() : first, " (or no extension)");
  for (const PictureFormat& f : PictureFormats())
    if (f.strokes) text += ", or ." + f.extensions.front() + " for the Paintly strokes as " + f.name;
  return text;
}

// Registers the options and binds them to `o` and `run`; nothing is parsed yet. A field whose
// option is absent keeps its initial value, which is why the defaults named in the help texts must
// match the initializers in BatchRun and Options. Parsing writes straight into `run`, so after a
// refusal it may be partly filled.
void Define(CLI::App& app, Options& o, BatchRun& run) {
  o.files_ = app.add_option("files", o.files,
                            "IN OUT: the source picture (" + ReadableFormatNames() +
                                ") and where to write the painting: " + OutputNamesHelp() +
                                "; or a video and .mp4, .webm or .mkv (see Videos). With --out-dir: any number of "
                                "inputs, - for names read from standard input, one a line")
                  ->type_name("IN OUT | IN...");

  const char* many = "Many pictures and time-lapses";
  app.add_option("--out-dir", run.outDir, "Paint every input into this folder with the same settings")
      ->type_name("DIR")
      ->group(many);
  // The option is kept because run.format already starts as "png", so the value alone cannot show
  // whether --format was given.
  o.formatOption = app.add_option("--format", run.format, "Format of the --out-dir paintings (default png)")
                       ->check(CLI::IsMember(OutputFormatChoices()))
                       ->type_name(Joined(OutputFormatChoices(), "|"))
                       ->group(many);
  app.add_option("--shard", o.shard,
                 "Paint only shard K (from 0) of N of the inputs in byte order, each seeded by its place in the whole "
                 "list: N tasks paint what one run over the sorted list paints. Needs --seed")
      ->type_name("K/N")
      ->group(many);
  app.add_flag("--skip-existing", run.skipExisting,
               "Pass over inputs whose output is already there (outputs are written whole or not at all), so a "
               "task run again finishes the rest")
      ->group(many);
  app.add_option("--frames", run.framesDir,
                 "Write numbered PNG frames of the canvas while it paints into this folder (one subfolder per input "
                 "with --out-dir); the last frame is the finished painting")
      ->type_name("DIR")
      ->group(many);
  app.add_option("--height-map", run.heightMap,
                 "Also write the paint's height field as a 16-bit grey PNG (flat without relief)")
      ->type_name("FILE.png")
      ->group(many);
  app.add_option("--normal-map", run.normalMap, "Also write the paint surface's normals as an RGB PNG")
      ->type_name("FILE.png")
      ->group(many);
  // The lower bound of 1 leaves 0 free to mean "not given", and the checks after parsing rely on
  // that. The same holds for --keyframe-every.
  app.add_option("--frame-every", run.frameEvery, "A frame every N strokes (default: about 100 frames a run)")
      ->check(WholeIn(1, 1e9))
      ->type_name("1..1000000000")
      ->group(many);

  const char* video = "Videos (IN a video file, a folder of numbered pictures or a pattern such as f/%05d.png; OUT .mp4, .webm or .mkv)";
  o.videoOnly.push_back(app.add_option("--motion-threshold", run.motionThreshold,
                                       "Source changes up to this level (0..255) count as none: noise does not repaint "
                                       "(default 20)")
                            ->check(WholeIn(0, 255))
                            ->type_name("0..255")
                            ->group(video));
  o.videoOnly.push_back(app.add_flag("--flow", run.flow,
                                     "Carry the paint along the source's optical flow before painting over; what "
                                     "comes into view is painted fresh")
                            ->group(video));
  o.videoOnly.push_back(app.add_option("--keyframe-every", run.keyframeEvery,
                                       "A full repaint every N frames (default: at the start and at scene cuts only)")
                            ->check(WholeIn(1, 1e9))
                            ->type_name("1..1000000000")
                            ->group(video));
  o.videoOnly.push_back(app.add_flag("--independent", run.independent,
                                     "Paint every frame from a blank canvas (flickers; for comparison)")
                            ->group(video));
  o.segmentOption = app.add_option("--segment", o.segment,
                                   "Paint and write only segment K (from 0) of N of the frames, each frame seeded by its "
                                   "place in the whole video, for --join to put together. Needs --seed")
                        ->type_name("K/N")
                        ->group(video);
  o.videoOnly.push_back(o.segmentOption);
  o.warmupOption = app.add_option("--warmup", run.warmup,
                                  "With --segment: paint this many frames before the segment without writing them, so "
                                  "painting over has a history (default 12)")
                       ->check(WholeIn(0, 1e6))
                       ->type_name("0..1000000")
                       ->group(video);
  o.videoOnly.push_back(o.warmupOption);
  // Takes only OUT; the parts arrive through the positional files. It is left out of videoOnly
  // because a join returns before that list is checked.
  app.add_option("--join", run.joinOut,
                 "Join the segments given as inputs (PART...: part 0 first) into OUT without re-encoding, with their "
                 "audio; a missing or mismatched part is refused")
      ->type_name("OUT")
      ->group(video);
  o.videoOnly.push_back(app.add_option("--fps", run.sequenceFps, "Frames a second of numbered pictures (default 25)")
                            ->check(CLI::Range(0.01, 1000.0))
                            ->type_name("0.01..1000")
                            ->group(video));

  const char* paintly = "Paintly (each defaults to the style's value)";
  app.add_option("--style", o.style, "Paintly style preset (default velmorant)")
      ->check(OneOf(KindsOf<PaintlyStyle>(), HasPresetRow))
      ->type_name(KindsOf<PaintlyStyle>().Names("|", HasPresetRow))
      ->group(paintly);
  o.paintlyOnly.push_back(
      app.add_option("--preset", o.preset, "Paintly settings from a preset file; options given override them")
          ->type_name("FILE")
          ->group(paintly));
  o.paintlyOnly.push_back(
      app.add_option("--save-preset", o.savePreset,
                     "Write the Paintly settings these options give to a preset file and paint nothing")
          ->type_name("FILE")
          ->group(paintly));
  o.paintly.Add(app, PaintlyParamTable(), "velmorant");
  // Walks the table in step with paintly.options: k advances for rows without an option too, or
  // the rows and options would drift apart.
  int k = 0;
  for (const Param<PaintlyParams>& row : PaintlyParamTable()) {
    CLI::Option* opt = o.paintly.options[k++];
    if (!opt) continue;
    opt->group(paintly);
    // Rows usable in both modes are shown in the Paintly group but stay out of paintlyOnly, so
    // --brush does not refuse them.
    if (!row.Has(kParamAnyMode)) o.paintlyOnly.push_back(opt);
  }

  const char* brushes = "Automatic pass (\"Paint\" in the Brush dialog) instead of Paintly";
  o.brushOption = app.add_option("--brush", o.brush, "Brush to dab over the grid; enables this mode")
                      ->check(OneOf(KindsOf<BrushKind>(), nullptr))
                      ->type_name(KindsOf<BrushKind>().Names())
                      ->group(brushes);
  o.brushRows.Add(app, BrushParamTable(), "default");
  int i = 0;
  for (const Param<BrushSettings>& row : BrushParamTable()) {
    CLI::Option* opt = o.brushRows.options[i++];
    // Unlike the Paintly rows, brush rows usable in both modes are skipped before the group is
    // set, so the help lists them among the general options and they work without --brush.
    if (!opt || row.Has(kParamAnyMode)) continue;
    opt->group(brushes);
    o.brushOnly.push_back(opt);
  }

  o.seedOption = app.add_option("--seed", o.seed, "Seed for a reproducible painting (default: from the clock)")
                     ->check(WholeIn(0, 4294967295.0))
                     ->type_name("0..4294967295");
  app.add_option("--threads", run.threads, "Threads that paint and analyse; every count paints the same (default 0: every core)")
      ->check(WholeIn(0, 256))
      ->type_name("0..256");
  app.add_flag("-v,--verbose", run.verbose, "Print per-layer times and stroke counts to standard error");
  app.footer(
      "Exit codes: 0 done, 1 a file could not be read or written (with --out-dir: any input failed), 2 bad usage.");
}

// Builds a refusal: the program name goes in front, a newline at the end, and the text into `err`.
// A BatchParse left at its defaults has exitCode -1 and means the run goes on.
BatchParse Fail(int code, const std::string& message) {
  BatchParse r;
  r.exitCode = code;
  r.err = std::string(kProgram) + ": " + message + "\n";
  return r;
}

// "K/N" with 0 <= K < N; an empty string when it is one.
std::string ParseShard(const std::string& text, int& k, int& n, const std::string& option = "--shard",
                       const std::string& what = "shard") {
  const auto whole = [](const std::string& digits, int& v) {
    // Digits only, so signs, spaces and a second slash are refused. At most six of them means at
    // most 999999, which keeps std::stoi from throwing on overflow.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::stoi(digits);
    return true;
  };
  const size_t slash = text.find('/');
  if (slash == std::string::npos || !whole(text.substr(0, slash), k) || !whole(text.substr(slash + 1), n))
    return option + " " + text + ": expected K/N, " + what + " K of N, such as 0/4";
  if (n < 1) return option + " " + text + ": N must be at least 1";
  if (k >= n) return option + " " + text + ": K counts from 0, so it must be below N (0 to " + std::to_string(n - 1) + ")";
  return {};
}

}  // namespace

bool IsSvgName(const std::string& path) { return IsStrokesName(path); }

bool IsVideoOutputName(const std::string& path) {
  const std::string ext = FileExtension(path);
  return ext == "mp4" || ext == "webm" || ext == "mkv";
}

// Parses, checks and fills `run` in that order. The checks build on each other: the form of the
// run (join, single file or folder) comes first, then video or picture, then Paintly or brush, and
// the settings last.
BatchParse ParseBatchOptions(int argc, const char* const* argv, BatchRun& run) {
  CLI::App app("Paints a " + ReadableFormatNames() + " picture with Paintly or the automatic brush pass, without a window.", kProgram);
  Options o;
  Define(app, o, run);
  try {
    app.parse(argc, argv);
    // Painting needs both files (or inputs and a folder); only writing a preset needs neither.
    if (!run.joinOut.empty()) {
      if (o.files.empty()) throw CLI::RequiredError("PART");
    } else if (o.savePreset.empty() && run.outDir.empty()) {
      if (o.files.size() < 1) throw CLI::RequiredError("input");
      if (o.files.size() < 2) throw CLI::RequiredError("output");
      // Only the names from the third on are reported as extras; the first two are IN and OUT.
      if (o.files.size() > 2) throw CLI::ExtrasError({o.files.begin() + 2, o.files.end()});
    }
    if (!run.outDir.empty() && o.files.empty()) throw CLI::RequiredError("input");
  } catch (const CLI::CallForHelp&) {
    BatchParse r;
    r.exitCode = kDone;
    r.out = app.help();
    return r;
  } catch (const CLI::ParseError& e) {
    return Fail(kUsageError, std::string(e.what()) + "\nRun with --help for the options and their ranges.");
  }

  // A join is finished here: none of the seed, style or settings steps below run, and the
  // positional names are passed on as the parts.
  if (!run.joinOut.empty()) {
    if (!run.outDir.empty() || !o.savePreset.empty() || !o.shard.empty() || o.segmentOption->count())
      return Fail(kUsageError, "--join only joins: it cannot be used with --out-dir, --save-preset, --shard or --segment");
    if (!IsVideoOutputName(run.joinOut)) return Fail(kUsageError, "--join " + run.joinOut + ": OUT must be .mp4, .webm or .mkv");
    run.inputs = o.files;
    return BatchParse{};
  }
  if (run.outDir.empty()) {
    // With --save-preset the names may be absent, so IN and OUT are copied only when both are
    // there; otherwise they stay empty.
    if (o.files.size() == 2) {
      run.in = o.files[0];
      run.out = o.files[1];
    }
    if (o.formatOption->count()) return Fail(kUsageError, "--format is for --out-dir; OUT's extension gives the format");
  } else {
    if (!o.savePreset.empty()) return Fail(kUsageError, "--save-preset paints nothing: it cannot be used with --out-dir");
    run.inputs = o.files;
  }
  if (!o.shard.empty()) {
    if (run.outDir.empty()) return Fail(kUsageError, "--shard is for --out-dir: it shares out a list of inputs");
    // run.shards stays 0 unless --shard was given, which means no sharing out.
    const std::string bad = ParseShard(o.shard, run.shard, run.shards);
    if (!bad.empty()) return Fail(kUsageError, bad);
    if (!o.seedOption->count())
      return Fail(kUsageError, "--shard needs --seed: every shard must seed its files as one run would");
  }
  if (o.segmentOption->count()) {
    const std::string bad = ParseShard(o.segment, run.segment, run.segments, "--segment", "segment");
    if (!bad.empty()) return Fail(kUsageError, bad);
    if (!o.seedOption->count())
      return Fail(kUsageError, "--segment needs --seed: every segment must seed its frames as one run would");
  }
  // The warm-up has a default of 12, so only the option's count tells whether it was asked for.
  if (o.warmupOption->count() && !o.segmentOption->count())
    return Fail(kUsageError, "--warmup is for --segment: a whole video has no frames before its first");
  if (run.frameEvery > 0 && run.framesDir.empty()) return Fail(kUsageError, "--frame-every needs --frames DIR");
  // Decided before the checks below, which depend on it. With --out-dir or --save-preset it is
  // false whatever the names are, so video options are refused there too.
  run.video = run.outDir.empty() && o.savePreset.empty() && IsVideoOutputName(run.out);
  if (!run.video)
    for (const CLI::Option* opt : o.videoOnly)
      if (opt->count()) return Fail(kUsageError, opt->get_name() + " is a video option: OUT must be .mp4, .webm or .mkv");
  if (run.video && run.frameEvery > 0)
    return Fail(kUsageError, "--frame-every is for pictures: a video's --frames are its painted frames");
  if (run.independent && (run.flow || run.keyframeEvery > 0))
    return Fail(kUsageError, "--independent repaints every frame: it cannot be used with --flow or --keyframe-every");
  if ((!run.outDir.empty() || run.video) && !(run.heightMap.empty() && run.normalMap.empty()))
    return Fail(kUsageError, "--height-map and --normal-map are for one painting: IN OUT, OUT a picture");
  run.brushMode = o.brushOption->count() > 0;
  if (run.video && run.brushMode) return Fail(kUsageError, "a video is painted with Paintly, not with --brush");
  // With --out-dir there is no single OUT to look at, so the format decides.
  const bool svg = run.outDir.empty() ? IsSvgName(run.out) : run.format == "svg";
  if (run.brushMode && svg)
    return Fail(kUsageError, "an SVG holds Paintly strokes; the --brush pass paints pixels only: write .png, .jpg or .bmp");
  if (run.brushMode) {
    for (const CLI::Option* opt : o.paintlyOnly)
      if (opt->count()) return Fail(kUsageError, opt->get_name() + " is a Paintly option and cannot be used with --brush");
    // The result needs no check: OneOf has already refused names that are not in the table.
    KindFromName(o.brush, run.brush);
  } else {
    for (const CLI::Option* opt : o.brushOnly)
      if (opt->count()) return Fail(kUsageError, opt->get_name() + " is a brush option: it needs --brush");
  }
  // Brush-only options were refused above unless --brush was given, so in a Paintly run these two
  // calls can change only the rows usable in both modes.
  o.brushRows.Apply(run.brushSettings, false);
  o.brushRows.Apply(run.brushSettings, true);

  // The three layers write into the same run.paintly, and a later one overrides an earlier one.
  // With --threshold 30, the 30 replaces the value from the style or the preset file, wherever it
  // stood on the command line. Applying options any earlier would let the style overwrite them.
  PaintlyStyle style = PaintlyStyle::Velmorant;
  KindFromName(o.style, style);
  ApplyStyle(run.paintly, style);
  if (!o.preset.empty()) {
    std::string error;
    // The one refusal here that ends with the file error code and not the usage code.
    if (!ReadPreset(o.preset, PaintlyParamTable(), run.paintly, error)) return Fail(kFileError, error);
  }
  o.paintly.Apply(run.paintly, false);
  o.paintly.Apply(run.paintly, true);
  run.savePreset = o.savePreset;

  // A seed of 0 is valid, so a separate flag tells it from no seed at all.
  run.seedGiven = o.seedOption->count() > 0;
  run.seed = static_cast<uint32_t>(o.seed);
  return BatchParse{};
}
