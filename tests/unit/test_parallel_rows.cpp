// ParallelRows: the blocks it cuts, on its kept threads, nested and from several callers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/ParallelRows.h"

namespace {

using Blocks = std::vector<std::pair<int, int>>;

// The blocks a call ran, sorted; every row must be in exactly one.
Blocks BlocksOf(int rows, int minRows) {
  std::mutex mutex;
  Blocks blocks;
  std::vector<std::atomic<int>> hits(static_cast<size_t>(std::max(rows, 0)));
  ParallelRows(
      rows,
      [&](int begin, int end) {
        for (int r = begin; r < end; ++r) ++hits[r];
        std::lock_guard<std::mutex> lock(mutex);
        blocks.emplace_back(begin, end);
      },
      minRows);
  for (int r = 0; r < rows; ++r) EXPECT_EQ(hits[r], 1) << "row " << r << " of " << rows;
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

// rows * i / parts, as the results of every pass depend on.
Blocks Expected(int rows, int parts) {
  Blocks blocks;
  for (int i = 0; i < parts; ++i) blocks.emplace_back(rows * i / parts, rows * (i + 1) / parts);
  return blocks;
}

}  // namespace

TEST(ParallelRows, CutsTheSameBlocksForEveryThreadCount) {
  struct Case {
    int threads, rows, minRows, parts;
  };
  // 9 threads is more than this machine has cores: the blocks are the same, only queued.
  const Case cases[] = {{1, 500, 64, 1}, {2, 500, 64, 2}, {3, 500, 64, 3}, {9, 500, 64, 7},
                        {9, 1000, 1, 9}, {4, 100, 64, 1}, {5, 7, 1, 5},  {3, 0, 1, 0}};
  for (const Case& c : cases) {
    SetParallelThreads(c.threads);
    EXPECT_EQ(BlocksOf(c.rows, c.minRows), Expected(c.rows, c.parts)) << c.threads << " threads, " << c.rows;
  }
  SetParallelThreads(0);
}

TEST(ParallelRows, NestedCallsAndSeveralCallersAllFinish) {
  SetParallelThreads(6);
  std::vector<std::thread> callers;
  std::atomic<long> cells{0};
  for (int k = 0; k < 3; ++k)
    callers.emplace_back([&cells] {
      for (int round = 0; round < 20; ++round)
        ParallelRows(
            40,
            [&cells](int begin, int end) {
              for (int r = begin; r < end; ++r)
                ParallelRows(
                    30, [&cells](int b, int e) { cells += e - b; }, 1);
            },
            1);
    });
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(cells, 3L * 20 * 40 * 30);
  SetParallelThreads(0);
}

TEST(ParallelRows, ABlocksExceptionComesOutOnceAllAreDone) {
  SetParallelThreads(4);
  std::atomic<int> done{0};
  EXPECT_THROW(ParallelRows(
                   400,
                   [&done](int begin, int) {
                     if (begin == 200) throw std::runtime_error("block 2");
                     ++done;
                   },
                   1),
               std::runtime_error);
  EXPECT_EQ(done, 3);
  // And the threads are still there for the next call.
  EXPECT_EQ(BlocksOf(400, 1), Expected(400, 4));
  SetParallelThreads(0);
}
