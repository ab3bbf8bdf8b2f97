// Saving when the target cannot be written: the user is told, the call reports failure
// and whatever file had that name before is left exactly as it was.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "brushes/BrushSettings.h"
#include "document/PaintDocument.h"
#include "tests/common/DocumentTestHelpers.h"

namespace {

class SaveFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    document.SetHost(&host);
    ASSERT_EQ(document.SetSourceImage(RgbImage(200, 150, 90), BrushSettings().edgeThreshold), 1);
  }
  void ExpectCantSave(const std::string& target, const char* reason) {
    std::string why;
    EXPECT_FALSE(document.SaveImage(target, &why));
    EXPECT_NE(why.find(reason), std::string::npos) << why;
  }

  PaintDocument document;
  RecordingHost host;
};

TEST_F(SaveFailure, DeviceThatIsAlwaysFull) {
  struct stat before;
  ASSERT_EQ(::stat("/dev/full", &before), 0);
  ExpectCantSave("/dev/full", "No space left");
  struct stat after;
  ASSERT_EQ(::stat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode)) << "the device node must never be replaced";
  EXPECT_EQ(after.st_rdev, before.st_rdev);
}

TEST_F(SaveFailure, FullDiskKeepsTheExistingFile) {
  char dir[] = "/tmp/velmorant-full-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  // A 32 KiB file system holds the old file but not a 90 KB painting.
  if (::mount("tmpfs", dir, "tmpfs", 0, "size=32k") != 0) {
    ::rmdir(dir);
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  }
  const std::string target = std::string(dir) + "/save.bmp";
  { std::ofstream(target, std::ios::binary) << "the painting saved yesterday"; }

  ExpectCantSave(target, "No space left");
  EXPECT_EQ(ReadFileBytes(target), "the painting saved yesterday");
  // Nothing but the old file is left behind: no half-written temporary file.
  const auto entries = std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator());
  EXPECT_EQ(entries, 1);

  ::umount(dir);
  ::rmdir(dir);
}

TEST_F(SaveFailure, ReadOnlyFolderKeepsTheExistingFile) {
  char dir[] = "/tmp/velmorant-ro-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string target = std::string(dir) + "/save.bmp";
  { std::ofstream(target, std::ios::binary) << "keep me"; }
  // Root ignores permission bits, so make the folder read-only by remounting it so.
  const bool mounted = ::mount(dir, dir, nullptr, MS_BIND, nullptr) == 0 &&
                       ::mount(nullptr, dir, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  if (!mounted) ::chmod(dir, 0555);
  if (::access(dir, W_OK) == 0 && !mounted) {
    ::chmod(dir, 0755);
    std::remove(target.c_str());
    ::rmdir(dir);
    GTEST_SKIP() << "cannot make a folder read-only here";
  }

  ExpectCantSave(target, mounted ? "Read-only file system" : "Permission denied");
  EXPECT_EQ(ReadFileBytes(target), "keep me");

  if (mounted) ::umount(dir);
  ::chmod(dir, 0755);
  std::remove(target.c_str());
  ::rmdir(dir);
}

TEST_F(SaveFailure, NothingToSaveBeforeAPictureIsLoaded) {
  PaintDocument empty;
  const std::string target = "/tmp/velmorant-never-written.bmp";
  std::remove(target.c_str());
  std::string why;
  EXPECT_FALSE(empty.SaveImage(target, &why));
  EXPECT_NE(why.find("nothing to save"), std::string::npos) << why;
  EXPECT_NE(::access(target.c_str(), F_OK), 0);
}

}  // namespace
