// The list a run over many pictures paints: names from standard input in their place, a
// sorted list the same whatever order the names came in, and shards that tile it evenly.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tools/batch/InputList.h"

namespace {

std::vector<std::string> Inputs(const std::vector<BatchFile>& files) {
  std::vector<std::string> names;
  for (const BatchFile& f : files) names.push_back(f.input);
  return names;
}

// The "-" stands for the names read from the stream, so both calls describe the same four files.
// Byte order puts "B.jpg" first, since capitals come before small letters, and "a10.bmp" before
// "a2.bmp", since '1' is less than '2'.
TEST(InputList, SortedInByteOrderWhateverTheOrderGiven) {
  std::istringstream a("z/b.png\nB.jpg\n"), b("a10.bmp\n");
  const auto one = ListBatchFiles({"a2.bmp", "-", "a10.bmp"}, a, "out", "png", true);
  const auto two = ListBatchFiles({"B.jpg", "-", "a2.bmp", "z/b.png"}, b, "out", "png", true);
  const std::vector<std::string> expected = {"B.jpg", "a10.bmp", "a2.bmp", "z/b.png"};
  EXPECT_EQ(Inputs(one), expected);
  EXPECT_EQ(Inputs(two), expected);
  std::istringstream none;
  EXPECT_EQ(Inputs(ListBatchFiles({"b.png", "a.png"}, none, "out", "png")), (std::vector<std::string>{"b.png", "a.png"}))
      << "without sorting, the order given";
}

// The two inputs differ in folder and extension but share the name "a". Sorting moves x/a.bmp to
// the front, so y/a.jpg carries the clash although it was given first.
TEST(InputList, AClashIsTheLaterInTheSortedList) {
  std::istringstream none;
  const auto files = ListBatchFiles({"y/a.jpg", "x/a.bmp"}, none, "out", "png", true);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].input, "x/a.bmp");
  EXPECT_TRUE(files[0].clash.empty());
  EXPECT_NE(files[1].clash.find("y/a.jpg"), std::string::npos) << files[1].clash;
}

TEST(InputList, ShardsTileTheListEvenly) {
  for (size_t count = 0; count <= 40; ++count)
    for (int n = 1; n <= 9; ++n) {
      // Each shard must begin where the one before ended, so next proves that there is neither gap
      // nor overlap. Counts below n also cover empty shards.
      size_t next = 0, smallest = count, largest = 0;
      for (int k = 0; k < n; ++k) {
        const IndexRange r = ShardRange(count, k, n);
        ASSERT_EQ(r.begin, next) << count << " files, shard " << k << "/" << n;
        ASSERT_LE(r.begin, r.end);
        smallest = std::min(smallest, r.end - r.begin);
        largest = std::max(largest, r.end - r.begin);
        next = r.end;
      }
      EXPECT_EQ(next, count) << count << " files in " << n << " shards";
      EXPECT_LE(largest - smallest, 1u) << count << " files in " << n << " shards";
    }
  // 50000 is 256 * 195 + 80, so even shards hold 195 or 196 files, and the last is one of the
  // larger.
  const IndexRange last = ShardRange(50000, 255, 256);  // no overflow on a studio's list
  EXPECT_EQ(last.end, 50000u);
  EXPECT_EQ(last.end - last.begin, 196u);
}

}  // namespace
