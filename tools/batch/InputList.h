// InputList: the files a run over many pictures paints, and where each painting goes.
// Every "-" among the names is replaced, in place, by the names on `in`, one a line
// (empty lines skipped, a trailing CR dropped, so lists from find or Windows editors
// both work). An output is the input's base name with its last extension swapped for
// the format's (a.jpg -> DIR/a.png; a leading dot starts no extension). When two inputs
// would paint the same output, the later one gets no output and says why in `clash`.
// `sorted` puts the names in byte order (as LC_ALL=C sort) first, so every task of a
// cluster run sees one list whatever its shell or file system listed; ShardRange is shard
// k's part of n of such a list, contiguous, the parts' sizes differing by at most one.
#pragma once

#include <cstddef>

#include <istream>
#include <string>
#include <vector>

struct BatchFile {
  std::string input, output;
  std::string clash;  // non-empty: not painted, for this reason
};

std::vector<BatchFile> ListBatchFiles(const std::vector<std::string>& names, std::istream& in,
                                      const std::string& outDir, const std::string& format, bool sorted = false);

struct IndexRange {
  size_t begin, end;
};
IndexRange ShardRange(size_t count, int k, int n);
