// Picture files in any format: the format comes from the bytes when reading and from the
// extension when writing, and PNG and JPEG are saved as safely as BMP (whole or not at all),
// also through the document as the program saves and loads.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "brushes/BrushSettings.h"
#include "document/Bmp.h"
#include "document/Jpeg.h"
#include "document/PaintDocument.h"
#include "document/PictureFile.h"
#include "document/Png.h"
#include "tests/common/DocumentTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// Every pixel and channel differs; noise also keeps PNG from shrinking it below a few bytes.
RgbImage Noise(int w, int h) {
  RgbImage img(w, h);
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  uint32_t state = 12345;
  for (uint8_t& b : img.pixels) {
    state = state * 1664525u + 1013904223u;
    // Takes the top byte, because the low bits of such a generator repeat after short cycles.
    b = static_cast<uint8_t>(state >> 24);
  }
  return img;
}

// Top half red, bottom half blue, whole JPEG blocks: survives JPEG nearly unchanged.
RgbImage Halves(int w, int h) {
  RgbImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      // Row 0 is the bottom one: with h = 16, rows 8 to 15 become red and rows 0 to 7 blue.
      const bool top = y >= h / 2;
      p[0] = top ? 220 : 20;
      p[1] = 40;
      p[2] = top ? 20 : 220;
    }
  return img;
}

// Checks with EXPECT because ASSERT needs a function returning void; a failed write is recorded
// and the bytes that did come out are still returned.
std::string Encoded(PictureFormat format, const RgbImage& img) {
  std::ostringstream out;
  EXPECT_TRUE(WritePicture(out, format, img.width, img.height, img.pixels.data()));
  return out.str();
}

// Compares the sizes first, which keeps every index into b in range. The tolerance is inclusive
// and per channel: bytes widen to int, so 20 against 26 gives -6 and passes at 6, while 0 asks for
// equality.
bool CloseTo(const RgbImage& a, const RgbImage& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return false;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    if (std::abs(a.pixels[i] - b.pixels[i]) > tolerance) return false;
  return true;
}

// Gives each test a directory of its own, removed afterwards, so a test can check the exact list
// of files a save leaves behind.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp needs the six trailing X characters and overwrites them in place, hence a writable
    // string that is copied to dir_ only afterwards.
    std::string templ = (fs::path(::testing::TempDir()) / "picturesXXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  // remove_all deletes symbolic links without following them, so a link to a device costs only the
  // link.
  void TearDown() override { fs::remove_all(dir_); }

  // Lists the names directly inside the folder. Directory order is unspecified, so the sort is
  // what lets tests compare against a fixed list.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static void WriteBytes(const fs::path& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
    // the file closed before the caller reads it. Existing contents are truncated.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadBytes(const fs::path& path) { return ReadFileBytes(path.string()); }

  fs::path dir_;
};

using PictureFiles = Folder;

}  // namespace

TEST_F(PictureFiles, FormatComesFromTheBytesNotTheName) {
  const RgbImage img = Halves(16, 16);
  struct Kind {
    const char* name;
    PictureFormat format;
    int tolerance;
  };
  const Kind kinds[] = {{"BMP", PictureFormat::kBmp, 0}, {"PNG", PictureFormat::kPng, 0}, {"JPEG", PictureFormat::kJpeg, 6}};
  // Of these fifteen pairings only three have a name that fits the bytes; the others are like PNG
  // bytes in picture.jpg. A later kind overwrites the earlier one's file.
  for (const Kind& k : kinds)
    for (const char* name : {"picture.bmp", "picture.png", "picture.jpg", "picture", "picture.txt"}) {
      SCOPED_TRACE(std::string(k.name) + " bytes in " + name);
      const fs::path path = dir_ / name;
      WriteBytes(path, Encoded(k.format, img));
      RgbImage back;
      std::string reason;
      ASSERT_TRUE(ReadPictureFile(path.string(), back, &reason)) << reason;
      EXPECT_TRUE(CloseTo(back, img, k.tolerance));
    }
}

TEST_F(PictureFiles, RefusesWhatIsNoPictureWithAReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", "", "the file is empty"},
      {"text", "hello, world", "not a BMP, PNG or JPEG file"},
      {"a GIF", "GIF89a\x01\x00\x01\x00", "not a BMP, PNG or JPEG file"},
      {"one byte of a PNG signature", "\x89", "not a BMP, PNG or JPEG file"},
      {"a short BMP", "BM\x10", "too short to be a BMP file"},
      {"a PNG signature alone", "\x89PNG\r\n\x1a\n", "truncated"},
      {"a JPEG start alone", "\xFF\xD8\xFF", "truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses the same .png name, so the differing reasons can only come from the bytes.
    const fs::path path = dir_ / "in.png";
    WriteBytes(path, c.bytes);
    RgbImage img;
    std::string reason;
    EXPECT_FALSE(ReadPictureFile(path.string(), img, &reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_TRUE(img.empty());
  }
  RgbImage img;
  std::string reason;
  EXPECT_FALSE(ReadPictureFile((dir_ / "missing.png").string(), img, &reason));
  EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;
  EXPECT_FALSE(ReadPictureFile(dir_.string(), img, &reason));
  EXPECT_NE(reason.find("directory"), std::string::npos) << reason;
  // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
  // reader that opens the path before checking its kind can hang this test.
  const fs::path fifo = dir_ / "pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadPictureFile(fifo.string(), img, &reason));
  EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
}

TEST_F(PictureFiles, WritesTheFormatItsExtensionNamesInAnyCase) {
  struct Case {
    const char* name;
    // The first bytes the written file must have; the loop also uses it to pick the tolerance, 6
    // for JPEG and 0 for the rest.
    std::string signature;
  };
  const std::string png = "\x89PNG", jpeg = "\xFF\xD8\xFF", bmp = "BM";
  const Case cases[] = {
      {"a.png", png},         {"b.PNG", png},  {"c.jpg", jpeg},   {"d.JPEG", jpeg},       {"e.jpeg", jpeg},
      {"f.Jpg", jpeg},        {"g.bmp", bmp},  {"h.BMP", bmp},    {"no-extension", bmp},  {"several.dots.png", png},
      {"dir.png/inside", bmp},  // the folder's extension is not the file's
  };
  fs::create_directory(dir_ / "dir.png");
  const RgbImage img = Halves(16, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / c.name;
    std::string reason;
    ASSERT_TRUE(WritePictureFile(path.string(), img.width, img.height, img.pixels.data(), &reason)) << reason;
    EXPECT_EQ(ReadBytes(path).substr(0, c.signature.size()), c.signature);
    RgbImage back;
    ASSERT_TRUE(ReadPictureFile(path.string(), back, &reason)) << reason;
    EXPECT_TRUE(CloseTo(back, img, c.signature == jpeg ? 6 : 0));
  }
}

TEST_F(PictureFiles, RefusesWhatItCannotWriteBeforeCreatingAFile) {
  const RgbImage img = Halves(16, 8);
  // Near misses are refused too: only the last extension of d.png.bak counts, and jp does not pass
  // for jpg.
  for (const char* name : {"a.tif", "b.gif", "c.txt", "d.png.bak", "e.jp"}) {
    SCOPED_TRACE(name);
    std::string reason;
    EXPECT_FALSE(WritePictureFile((dir_ / name).string(), 16, 8, img.pixels.data(), &reason));
    EXPECT_NE(reason.find("use .bmp, .png, .jpg or .jpeg"), std::string::npos) << reason;
  }
  // One pixel past the JPEG limit in width only; a height of 1 keeps the buffer small.
  const RgbImage wide(kJpegMaxSide + 1, 1);
  std::string reason;
  EXPECT_FALSE(WritePictureFile((dir_ / "wide.jpg").string(), wide.width, 1, wide.pixels.data(), &reason));
  EXPECT_NE(reason.find("too large for a JPEG file"), std::string::npos) << reason;
  EXPECT_FALSE(WritePictureFile((dir_ / "none.png").string(), 0, 8, img.pixels.data(), &reason));
  EXPECT_FALSE(WritePictureFile((dir_ / "none.jpg").string(), 16, 8, nullptr, &reason));
  // One look at the end covers all the refusals above: a file left by any of them would be listed.
  EXPECT_TRUE(Entries().empty());
}

TEST(PictureDecoders, NeverPrintAnything) {
  // The libraries' own handlers print warnings and errors to stderr; ours must not.
  RgbImage img(64, 32, 90);
  const std::string png = Encoded(PictureFormat::kPng, img), jpeg = Encoded(PictureFormat::kJpeg, img);
  std::string crc = png;
  // The type name takes four bytes, so offset 6 is the third byte of the compressed data. Changing
  // it also makes the chunk's CRC wrong.
  crc[png.find("IDAT") + 6] ^= 0x5A;
  std::string marker = jpeg;
  // FF D9 is the JPEG end marker, placed here before the real end so that the data seems to stop
  // early.
  marker.replace(jpeg.size() - 40, 2, "\xFF\xD9");
  std::string stray = jpeg;
  // FF DA starts the scan, so the two extra bytes land where a marker is expected.
  stray.insert(jpeg.find("\xFF\xDA"), "\x12\x34");
  const std::string inputs[] = {png.substr(0, png.size() / 2), crc, jpeg.substr(0, jpeg.size() / 2), marker, stray,
                                "\xFF\xD8\xFF\xE0junk", "\x89PNG\r\n\x1a\n junk"};
  for (const std::string& bytes : inputs) {
    std::istringstream in(bytes);
    RgbImage out;
    std::string reason;
    ::testing::internal::CaptureStderr();
    // The result is not checked, since a damaged file may still decode; only the silence matters.
    ReadPicture(in, out, &reason);
    // Ends this input's capture, which must happen before the next pass starts another. The
    // capture redirects the file descriptor, so output from C libraries is caught as well.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << reason;
  }
}

namespace {

// The BMP save's guarantees, checked for the other formats.
class SafeSave : public Folder, public ::testing::WithParamInterface<const char*> {
 protected:
  // GetParam() is the extension without its dot: "png" with the default stem gives dir_/save.png.
  fs::path Target(const std::string& stem = "save") const { return dir_ / (stem + "." + GetParam()); }
  bool Save(const fs::path& path, const RgbImage& img, std::string* reason) {
    return WritePictureFile(path.string(), img.width, img.height, img.pixels.data(), reason);
  }
};

}  // namespace

TEST_P(SafeSave, ReplacesTheTargetKeepingItsPermissionsAndNoTemporaryFile) {
  const fs::path target = Target();
  WriteBytes(target, "old contents");
  // Under the common umask 022 a new file would get 0644, so finding 0640 later shows that the
  // mode was carried over.
  fs::permissions(target, fs::perms(0640));
  std::string reason;
  ASSERT_TRUE(Save(target, Halves(16, 8), &reason)) << reason;
  EXPECT_EQ(Entries(), std::vector<std::string>{target.filename().string()});
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
  RgbImage back;
  ASSERT_TRUE(ReadPictureFile(target.string(), back, &reason)) << reason;
  EXPECT_TRUE(CloseTo(back, Halves(16, 8), 6));
}

TEST_P(SafeSave, ThroughASymbolicLinkReplacesItsTarget) {
  const fs::path target = Target("real"), link = Target("link");
  WriteBytes(target, "old contents");
  fs::create_symlink(target, link);
  std::string reason;
  ASSERT_TRUE(Save(link, Halves(16, 8), &reason)) << reason;
  // Renaming a new file onto the link's own name would have turned the link into a regular file.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(ReadBytes(target), "old contents");
}

TEST_P(SafeSave, FailuresLeaveTheOldFileAndNoTemporaryOne) {
  const fs::path target = Target();
  WriteBytes(target, "old contents");
  std::string reason;
  EXPECT_FALSE(Save(dir_ / "missing" / target.filename(), Halves(16, 8), &reason));
  EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;

  fs::create_directory(Target("folder"));
  EXPECT_FALSE(Save(Target("folder"), Halves(16, 8), &reason));
  EXPECT_NE(reason.find("Is a directory"), std::string::npos) << reason;

  // A file-size limit makes the writes fail part-way, as a full disk would (root included).
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Copies both limits and lowers only the soft one, which an unprivileged process may raise again
  // up to the hard limit.
  rlimit small = saved;
  small.rlim_cur = 4096;
  // By default SIGXFSZ ends the process; when it is ignored, the oversized write fails with EFBIG
  // instead.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // 300 x 200 pixels are 180000 raw bytes of noise, far beyond 4096. The result waits in a
  // variable so that the limit and the handler are restored before anything is reported.
  const bool written = Save(target, Noise(300, 200), &reason);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_NE(reason.find("too large"), std::string::npos) << reason;  // strerror(EFBIG)

  // The folder made above stays and sorts before "save"; a third name would be a leftover
  // temporary file.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"folder." + std::string(GetParam()), target.filename().string()}));
  EXPECT_EQ(ReadBytes(target), "old contents");
}

namespace {

}  // namespace

TEST_P(SafeSave, TheDocumentSavesAndReportsFailuresAsForBmp) {
  BrushSettings settings;
  PaintDocument document;
  RecordingHost host;
  document.SetHost(&host);
  ASSERT_EQ(document.SetSourceImage(Halves(200, 150), settings.edgeThreshold), 1);
  // Sets the canvas directly, so the saved picture is known without painting any strokes.
  document.painting = Halves(200, 150).pixels;

  const fs::path target = Target();
  std::string why;
  ASSERT_TRUE(document.SaveImage(target.string(), &why)) << why;
  RgbImage back;
  std::string reason;
  ASSERT_TRUE(ReadPictureFile(target.string(), back, &reason)) << reason;
  EXPECT_TRUE(CloseTo(back, Halves(200, 150), 6));

  // A device that is always full, under a picture's name: written in place and refused.
  const fs::path full = Target("full");
  // /dev/full can be opened, but each write to it fails with ENOSPC.
  fs::create_symlink("/dev/full", full);
  EXPECT_FALSE(document.SaveImage(full.string(), &why));
  EXPECT_NE(why.find("No space left"), std::string::npos) << why;
  struct stat st;
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  // A save that renamed a new file over the link's target could, run as root, have replaced the
  // device with a regular file.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_P(SafeSave, AFullDiskKeepsTheExistingFile) {
  const std::string mountPoint = (dir_ / "small").string();
  fs::create_directory(mountPoint);
  // A 32 KiB file system holds the old file but not a painting of noise.
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=32k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  const std::string target = mountPoint + "/save." + GetParam();
  WriteBytes(target, "the painting saved yesterday");
  std::string reason;
  EXPECT_FALSE(Save(target, Noise(200, 150), &reason));
  EXPECT_NE(reason.find("No space left"), std::string::npos) << reason;
  EXPECT_EQ(ReadBytes(target), "the painting saved yesterday");
  // Counted while still mounted: after the unmount the path shows the empty directory underneath.
  const auto entries = std::distance(fs::directory_iterator(mountPoint), fs::directory_iterator());
  ::umount(mountPoint.c_str());
  EXPECT_EQ(entries, 1);
}

TEST_P(SafeSave, AReadOnlyFolderKeepsTheExistingFile) {
  const fs::path folder = dir_ / "locked";
  fs::create_directory(folder);
  const fs::path target = folder / ("save." + std::string(GetParam()));
  WriteBytes(target, "keep me");
  // Root ignores permission bits, so the folder is made read-only by a read-only bind mount.
  const bool mounted = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                       ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  // Without the right to mount, removing the write permission is enough for an ordinary user.
  if (!mounted) fs::permissions(folder, fs::perms(0555));
  // If the folder is still writable, permission bits do not bind this user and the test could show
  // nothing, so it restores the mode and skips.
  if (!mounted && ::access(folder.c_str(), W_OK) == 0) {
    fs::permissions(folder, fs::perms(0755));
    GTEST_SKIP() << "cannot make a folder read-only here";
  }
  std::string reason;
  const bool saved = Save(target, Halves(16, 8), &reason);
  if (mounted) ::umount(folder.c_str());
  // TearDown can delete the file inside only once the folder is writable again.
  fs::permissions(folder, fs::perms(0755));
  EXPECT_FALSE(saved);
  EXPECT_NE(reason.find(mounted ? "Read-only file system" : "Permission denied"), std::string::npos) << reason;
  EXPECT_EQ(ReadBytes(target), "keep me");
}

INSTANTIATE_TEST_SUITE_P(Formats, SafeSave, ::testing::Values("png", "jpg"));

TEST_F(PictureFiles, TheDocumentLoadsEveryFormatAndKeepsItsAlertText) {
  BrushSettings settings;
  PaintDocument document;
  RecordingHost host;
  document.SetHost(&host);
  const RgbImage img = Halves(24, 16);
  for (PictureFormat format : {PictureFormat::kPng, PictureFormat::kJpeg, PictureFormat::kBmp}) {
    // The name has no extension, so the bytes alone decide the format.
    const fs::path path = dir_ / "source";
    WriteBytes(path, Encoded(format, img));
    ASSERT_EQ(document.LoadImage(path.string(), settings.edgeThreshold), 1);
    // Sized like the source, so that CloseTo fails if the document holds a different number of
    // bytes.
    RgbImage loaded(24, 16);
    loaded.pixels = document.sourceImage;
    EXPECT_TRUE(CloseTo(loaded, img, format == PictureFormat::kJpeg ? 6 : 0));
    EXPECT_EQ(document.LoadAnotherImage(path.string()), 1);
    EXPECT_EQ(document.LoadEdgeImage(path.string()), 1);
  }
  EXPECT_TRUE(host.alerts.empty());

  // A refusal names the file and the reason under the old heading, and keeps the picture.
  const fs::path cut = dir_ / "cut.jpg";
  WriteBytes(cut, "\xFF\xD8\xFF");
  EXPECT_EQ(document.LoadImage(cut.string(), settings.edgeThreshold), 0);
  ASSERT_EQ(host.alerts.size(), 1u);
  EXPECT_EQ(host.alerts[0], "Can't load bitmap file\n\n" + cut.string() + ": the file is truncated");
  EXPECT_EQ(document.width, 24);
}

TEST_F(PictureFiles, TheDocumentLoadsASlightlyDamagedFileAndKeepsItsWarning) {
  BrushSettings settings;
  PaintDocument document;
  RecordingHost host;
  document.SetHost(&host);
  const std::string whole = Encoded(PictureFormat::kJpeg, Halves(24, 16));
  const fs::path noEnd = dir_ / "no-end.jpg", sound = dir_ / "sound.jpg";
  // The end marker FF D9 is the last two bytes; cutting them leaves the image data whole.
  WriteBytes(noEnd, whole.substr(0, whole.size() - 2));
  WriteBytes(sound, whole);

  ::testing::internal::CaptureStderr();
  ASSERT_EQ(document.LoadImage(noEnd.string(), settings.edgeThreshold), 1);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(host.alerts.empty());
  EXPECT_EQ(document.loadWarning, "the JPEG file lacks its end marker (EOI), but its image data is complete");
  EXPECT_EQ(printed, "velmorant: warning: " + noEnd.string() + ": " + document.loadWarning + "\n");

  // Each load speaks for itself: a sound file, or one refused, leaves no warning behind.
  ASSERT_EQ(document.LoadAnotherImage(sound.string()), 1);
  EXPECT_EQ(document.loadWarning, "");
  // Raises a warning again, so that the refused load below has one to clear.
  ASSERT_EQ(document.LoadEdgeImage(noEnd.string()), 1);
  EXPECT_NE(document.loadWarning, "");
  // The document holds 24 x 16, so 8 x 8 does not fit. This file lacks its end marker too, and the
  // refusal must not leave a warning about that.
  const std::string small = Encoded(PictureFormat::kJpeg, Halves(8, 8));
  WriteBytes(noEnd, small.substr(0, small.size() - 2));
  EXPECT_EQ(document.LoadEdgeImage(noEnd.string()), 0);  // of another size
  EXPECT_EQ(document.loadWarning, "");
}
