// ParallelRows: runs a row-by-row job on the process's worker count. The rows 0 .. rows-1
// are cut into one contiguous block a thread; job(begin, end) must touch only its own
// rows' output, so the result is the same for every thread count. The calling thread
// takes the first block and, while it waits, any block no other thread has taken; small
// jobs run on it alone. The other blocks go to one set of threads kept for the whole
// process (a core each, but the caller's), made on first use; calls may nest and may come
// from several threads at once. An exception a block throws comes out of the call once
// every block is done.
#pragma once

#include <functional>

// Every core the process may use (at most 256).
int HardwareThreads();

// Threads the picture-wide passes use; 0 or less means every core (the default).
void SetParallelThreads(int threads);
int ParallelThreads();

// minRows: the fewest rows worth a thread of their own.
void ParallelRows(int rows, const std::function<void(int begin, int end)>& job, int minRows = 64);
