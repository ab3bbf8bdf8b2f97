#include "analysis/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {
std::atomic<int> configured{0};
}  // namespace

int HardwareThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(std::min(n, 256u));
}

void SetParallelThreads(int threads) { configured = threads; }

int ParallelThreads() {
  const int n = configured;
  return n > 0 ? std::min(n, 256) : HardwareThreads();
}

void ParallelRows(int rows, const std::function<void(int begin, int end)>& job, int minRows) {
  if (rows <= 0) return;
  const int parts = std::max(1, std::min(ParallelThreads(), rows / std::max(1, minRows)));
  if (parts == 1) {
    job(0, rows);
    return;
  }
  const auto bound = [rows, parts](int i) { return static_cast<int>(static_cast<long long>(rows) * i / parts); };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<size_t>(parts - 1));
  for (int i = 1; i < parts; ++i) helpers.emplace_back([&job, &bound, i] { job(bound(i), bound(i + 1)); });
  job(0, bound(1));
  for (std::thread& t : helpers) t.join();
}
