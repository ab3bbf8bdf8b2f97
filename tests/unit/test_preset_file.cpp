// Preset files: every Paintly setting written by name and read back; a file that cannot
// be parsed, names no setting, or holds a value out of range is refused whole, with the
// file, the line and the name in the message; writing replaces a file only when done.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"
#include "settings/PresetFile.h"
#include "tests/unit/SettingsFields.h"

namespace {

// Gives each test a fresh folder under /tmp, so Files() lists just what the test and the writer
// put there and a stray temporary file shows up as an extra name.
class PresetFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velmorant-preset-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // is copied to dir_ only afterwards.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // rmdir removes only an empty folder, so the entries go first. On a symbolic link std::remove
    // takes the link, not the file it names.
    for (const std::string& name : Files()) std::remove((dir_ + "/" + name).c_str());
    ::rmdir(dir_.c_str());
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& text) const {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to a reader.
    std::ofstream(Path(name)) << text;
    return Path(name);
  }
  // A file that cannot be opened reads as empty text, so the caller's check on the contents fails
  // instead of the helper.
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Names starting with a dot are skipped, which drops "." and "..". The order is whatever readdir
  // gives, so a test that expects several names has to sort them.
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir_.c_str())) {
      while (dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') out.push_back(e->d_name);
      ::closedir(d);
    }
    return out;
  }

  std::string dir_;
};

// Every row away from its default, as the row cases give them.
PaintlyParams EveryRowChanged() {
  PaintlyParams p;
  // Goes through the same table that ReadPreset and WritePreset are given, so a case's row number
  // picks the setting its text is parsed for.
  for (const RowCase& c : PaintlyRowCases()) {
    const auto& row = PaintlyParamTable()[c.row];
    double v = 0;
    // An empty string from ParseValue means the text was accepted, and v then holds the number to
    // store.
    EXPECT_EQ(ParseValue(row, c.text, v), "");
    row.set(p, v);
  }
  return p;
}

TEST_F(PresetFile, EverySettingRoundTrips) {
  const PaintlyParams saved = EveryRowChanged();
  std::string error;
  ASSERT_TRUE(WritePreset(Path("p.toml"), kPaintlyPresetTitle, PaintlyParamTable(), saved, error)) << error;
  // Starts from the defaults, while every row in saved is away from its default. A row dropped by
  // the writer or the reader therefore shows up as a difference.
  PaintlyParams loaded;
  ASSERT_TRUE(ReadPreset(Path("p.toml"), PaintlyParamTable(), loaded, error)) << error;
  EXPECT_EQ(FieldsOf(loaded), FieldsOf(saved));
}

TEST_F(PresetFile, ReadsAsAPersonWouldWriteIt) {
  std::string error;
  ASSERT_TRUE(WritePreset(Path("p.toml"), kPaintlyPresetTitle, PaintlyParamTable(), EveryRowChanged(), error));
  const std::string text = Read(Path("p.toml"));
  // The newline closes each expected line, so "threshold = 37" cannot be satisfied by a longer
  // number such as 370.
  for (const char* line : {"stroke = \"clip-line\"\n", "threshold = 37\n", "grid-size = 0.37\n", "alpha = 0.41\n",
                           "r0-level = 5\n", "jitter-v = 0.16\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  EXPECT_NE(text.find("# Grid Size (0 to 1): "), std::string::npos) << text;
  // rfind with position 0 can match only at the very start, which makes it a test for a prefix.
  EXPECT_EQ(text.rfind("# Velmorant Paintly preset", 0), 0u);
  // A whole fraction stays a float, so the file reads as the number it is.
  ASSERT_TRUE(WritePreset(Path("d.toml"), kPaintlyPresetTitle, PaintlyParamTable(), PaintlyParams(), error));
  EXPECT_NE(Read(Path("d.toml")).find("curvature = 1.0\n"), std::string::npos);
}

TEST_F(PresetFile, ASettingLeftOutKeepsItsValueAndOrderDoesNotMatter) {
  PaintlyParams p;
  // A style with values away from the defaults comes first: Expressionist has threshold 50, not
  // 100. If reading reset the settings left out of the file, the comparison with before would
  // fail.
  ApplyStyle(p, PaintlyStyle::Expressionist);
  const PaintlyParams before = p;
  std::string error;
  ASSERT_TRUE(ReadPreset(Write("part.toml", "# part\njitter-v = 0.25\nstroke = \"bspline\"\nlayers = 5\n"),
                         PaintlyParamTable(), p, error))
      << error;
  Fields expected = FieldsOf(before);
  // The map is keyed by field name, not by the name in the file: jitter-v becomes jitterV. 0.25 is
  // exact in binary, so the comparison needs no tolerance.
  expected["jitterV"] = 0.25;
  // A named choice is stored as a number; "bspline" is 1.
  expected["strokeType"] = 1;
  expected["layerCount"] = 5;
  EXPECT_EQ(FieldsOf(p), expected);
}

TEST_F(PresetFile, RefusesABadFileWholeWithFileLineAndName) {
  struct Case {
    const char* text;
    int line;
    // Only a fragment has to appear. The stroke cases stop after "curve|", so the rest of the list
    // of names can grow without touching them.
    const char* says;  // besides "FILE:LINE: "
  } cases[] = {
      {"threshold = 120\ncurvature = 2\n", 2, "'curvature' = 2 is out of range; expected 0 to 1"},
      {"threshold = 120\n\n# typo\nthresold = 3\n", 4, "'thresold' is not a setting"},
      {"threshold = 120\nblur = \n", 2, "not a preset"},
      {"threshold = 120\nthreshold = 130\n", 2, "not a preset"},
      {"threshold = 120\nlayers = 2.5\n", 2, "'layers' = 2.5 is not a whole number from 1 to 5"},
      {"threshold = 120\nlayers = 0\n", 2, "'layers' = 0 is out of range; expected 1 to 5"},
      {"threshold = 120\nstroke = \"spiral\"\n", 2, "'stroke' = \"spiral\" is not one of curve|"},
      {"threshold = 120\nstroke = 2\n", 2, "'stroke' = 2 is not one of curve|"},
      {"threshold = 120\nalpha = \"high\"\n", 2, "'alpha' = \"high\" is not a number"},
      {"threshold = 120\nalpha = nan\n", 2, "'alpha' = nan is not a number"},
      {"threshold = 120\n[paintly]\nalpha = 1\n", 2, "'paintly' is not a setting"},
      {"relief = 0.5\nlight-height = 5\n", 2, "'light-height' = 5 is out of range; expected 10 to 90"},
      {"relief = 1.5\n", 1, "'relief' = 1.5 is out of range; expected 0 to 1"},
      {"soft-edges = \"maybe\"\n", 1, "'soft-edges' = \"maybe\" is not true or false"},
  };
  // Numbers the files bad0.toml, bad1.toml and so on, so the path expected in a message belongs to
  // that case alone.
  int i = 0;
  for (const Case& c : cases) {
    const std::string path = Write("bad" + std::to_string(i++) + ".toml", c.text);
    PaintlyParams p;
    // Starting from Pointillist, whose stroke is Circle and not the default Curve, also catches a
    // refusal that resets the settings to their defaults.
    ApplyStyle(p, PaintlyStyle::Pointillist);
    const Fields before = FieldsOf(p);
    std::string error;
    EXPECT_FALSE(ReadPreset(path, PaintlyParamTable(), p, error)) << c.text;
    const std::string where = path + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // Many cases put a good setting ahead of the bad one, so a reader that stored values as it
    // went would leave the good one behind.
    EXPECT_EQ(FieldsOf(p), before) << "a refused file changed the settings: " << c.text;
  }
}

TEST_F(PresetFile, AMissingFileIsRefusedWithTheReason) {
  PaintlyParams p;
  std::string error;
  EXPECT_FALSE(ReadPreset(Path("none.toml"), PaintlyParamTable(), p, error));
  // No line number here, because no line was read; the reason is the system's own text for the
  // error.
  EXPECT_EQ(error, Path("none.toml") + ": No such file or directory");
}

TEST_F(PresetFile, WritingReplacesTheFileWholeKeepingItsModeAndLeavesNothingElse) {
  const std::string path = Write("p.toml", "old");
  // 0600 is narrower than the mode new files usually get, so a replacement created with the usual
  // mode would be noticed below.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  std::string error;
  ASSERT_TRUE(WritePreset(path, kPaintlyPresetTitle, PaintlyParamTable(), PaintlyParams(), error)) << error;
  EXPECT_EQ(Read(path).rfind("# Velmorant", 0), 0u);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // st_mode also carries the file type, so the mask leaves just the permission bits to compare.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Files(), std::vector<std::string>{"p.toml"});
}

TEST_F(PresetFile, AFailedWriteLeavesNoTemporaryFile) {
  ASSERT_EQ(::mkdir(Path("taken").c_str(), 0755), 0);  // a folder where the file should go
  std::string error;
  EXPECT_FALSE(WritePreset(Path("taken"), kPaintlyPresetTitle, PaintlyParamTable(), PaintlyParams(), error));
  // Only the start is fixed here; the system's reason after the colon is left open.
  EXPECT_EQ(error.rfind("cannot write " + Path("taken") + ": ", 0), 0u) << error;
  EXPECT_EQ(Files(), std::vector<std::string>{"taken"});
  ::rmdir(Path("taken").c_str());
  // Here the parent folder is missing. The same error string is passed again, and the exact match
  // below shows that the new message replaces the old one.
  EXPECT_FALSE(WritePreset(Path("no/such/p.toml"), kPaintlyPresetTitle, PaintlyParamTable(), PaintlyParams(), error));
  EXPECT_EQ(error, "cannot write " + Path("no/such/p.toml") + ": No such file or directory");
}

// Presets are saved by the writer pictures use, so the cases it learnt to handle hold here
// too: a pipe nobody reads is refused at once, not waited on; a device is written into, never
// replaced by a renamed file; a symbolic link keeps pointing at the file it names.
TEST_F(PresetFile, WritingIntoAPipeADeviceOrThroughALinkKeepsEachAsItIs) {
  std::string error;
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  // Opening a pipe for writing normally blocks until a reader opens it, so a writer that waited
  // would hang the test here instead of failing an expectation.
  EXPECT_FALSE(WritePreset(Path("pipe"), kPaintlyPresetTitle, PaintlyParamTable(), PaintlyParams(), error));
  EXPECT_EQ(error, "cannot write " + Path("pipe") + ": no program is reading from this pipe");

  ASSERT_TRUE(WritePreset("/dev/null", kPaintlyPresetTitle, PaintlyParamTable(), PaintlyParams(), error)) << error;
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  // Replacing the node takes write access to /dev, so this check matters most when the tests run
  // as root.
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null was replaced";

  const std::string target = Write("target.toml", "old");
  ASSERT_EQ(::symlink(target.c_str(), Path("link.toml").c_str()), 0);
  ASSERT_TRUE(WritePreset(Path("link.toml"), kPaintlyPresetTitle, PaintlyParamTable(), PaintlyParams(), error)) << error;
  // lstat describes the link itself; stat would follow it and report the regular file behind it.
  ASSERT_EQ(::lstat(Path("link.toml").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // The new text has to arrive in the file the link names, in place of "old".
  EXPECT_EQ(Read(target).rfind("# Velmorant", 0), 0u);
  std::vector<std::string> files = Files();
  std::sort(files.begin(), files.end());
  // The refused pipe is still there, and neither write in this folder left a temporary file beside
  // its target.
  EXPECT_EQ(files, (std::vector<std::string>{"link.toml", "pipe", "target.toml"}));
}

}  // namespace
