#include "formats/PngImageData.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr size_t kPieceBytes = 256 << 10;
constexpr size_t kWindow = 32 << 10;
// Level 2 with Sub/Up filters: a painting's file within a few percent of the size libpng's
// defaults make, at a quarter of their time (paint texture defeats level 6's long match
// searches).
constexpr int kLevel = 2;

// Row y counted from the top, as the file orders them.
void RawRow(const PngRows& r, int y, uint8_t* out) {
  const uint8_t* src = r.pixels + r.rowBytes * static_cast<size_t>(r.height - 1 - y);
  if (!r.swap16) {
    std::memcpy(out, src, r.rowBytes);
    return;
  }
  for (size_t i = 0; i + 1 < r.rowBytes; i += 2) {
    out[i] = src[i + 1];
    out[i + 1] = src[i];
  }
}

unsigned AbsSum(const uint8_t* v, size_t n) {
  unsigned sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<unsigned>(std::abs(static_cast<int8_t>(v[i])));
  return sum;
}

// Rows y0 .. y1 - 1 filtered, each a filter-type byte then the row, appended to `out`.
void FilterRows(const PngRows& r, int y0, int y1, std::vector<uint8_t>& out) {
  const size_t n = r.rowBytes, bpp = static_cast<size_t>(r.pixelBytes);
  std::vector<uint8_t> cur(n), prev(n, 0), sub(n), up(n);
  if (y0 > 0) RawRow(r, y0 - 1, prev.data());
  for (int y = y0; y < y1; ++y) {
    RawRow(r, y, cur.data());
    for (size_t i = 0; i < n; ++i) {
      sub[i] = static_cast<uint8_t>(cur[i] - (i >= bpp ? cur[i - bpp] : 0));
      up[i] = static_cast<uint8_t>(cur[i] - prev[i]);
    }
    const bool useUp = AbsSum(up.data(), n) < AbsSum(sub.data(), n);
    out.push_back(useUp ? 2 : 1);
    const std::vector<uint8_t>& chosen = useUp ? up : sub;
    out.insert(out.end(), chosen.begin(), chosen.end());
    cur.swap(prev);
  }
}

struct Piece {
  std::vector<uint8_t> bytes;  // deflated; the zlib header before the first piece
  uint32_t adler = 1;          // of its filtered rows
  size_t filteredSize = 0;
  bool ready = false, failed = false;
};

// Piece k of `pieces`, of `rowsPer` rows each.
void MakePiece(const PngRows& r, int k, int pieces, int rowsPer, Piece& piece) {
  const int y0 = k * rowsPer, y1 = std::min(r.height, y0 + rowsPer);
  std::vector<uint8_t> filtered, before;
  filtered.reserve(static_cast<size_t>(y1 - y0) * (r.rowBytes + 1));
  FilterRows(r, y0, y1, filtered);
  if (y0 > 0) {
    const int back = static_cast<int>(std::min<size_t>(y0, kWindow / (r.rowBytes + 1) + 1));
    FilterRows(r, y0 - back, y0, before);
  }
  piece.filteredSize = filtered.size();
  piece.adler = static_cast<uint32_t>(adler32(1, filtered.data(), static_cast<uInt>(filtered.size())));

  z_stream z{};
  if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  if (!before.empty()) {
    const size_t d = std::min(before.size(), kWindow);
    deflateSetDictionary(&z, before.data() + before.size() - d, static_cast<uInt>(d));
  }
  const size_t head = k == 0 ? 2 : 0;
  piece.bytes.resize(head + deflateBound(&z, filtered.size()) + 64);
  if (k == 0) {
    piece.bytes[0] = 0x78;  // deflate, 32 KiB window
    piece.bytes[1] = 0x5e;  // a fast level, no dictionary; the header's check bits
  }
  z.next_in = filtered.data();
  z.avail_in = static_cast<uInt>(filtered.size());
  const int flush = k + 1 == pieces ? Z_FINISH : Z_SYNC_FLUSH;
  int status;
  do {
    if (z.total_out + head == piece.bytes.size()) piece.bytes.resize(piece.bytes.size() * 2);
    z.next_out = piece.bytes.data() + head + z.total_out;
    z.avail_out = static_cast<uInt>(piece.bytes.size() - head - z.total_out);
    status = deflate(&z, flush);
  } while (status == Z_OK && (z.avail_in > 0 || z.avail_out == 0 || flush == Z_FINISH));
  const size_t made = z.total_out;
  deflateEnd(&z);
  if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) throw std::bad_alloc();
  piece.bytes.resize(head + made);
}

}  // namespace

bool DeflatePngRows(const PngRows& r, const std::function<bool(const uint8_t* data, size_t size)>& chunk) {
  if (!r.pixels || r.height <= 0 || r.rowBytes == 0) return false;
  const int rowsPer = static_cast<int>(std::max<size_t>(1, kPieceBytes / (r.rowBytes + 1)));
  const int pieces = (r.height + rowsPer - 1) / rowsPer;
  const int threads = std::max(1, std::min(pieces, static_cast<int>(std::min(std::thread::hardware_concurrency(), 64u))));
  // Pieces made but not yet handed out stay few: memory holds a handful, not the picture.
  const int ahead = 2 * threads;

  std::vector<Piece> made(static_cast<size_t>(pieces));
  std::mutex mutex;
  std::condition_variable changed;
  int next = 0, written = 0;
  bool stop = false;
  // Makes pieces while there are any within reach; returns when none is left to take.
  const auto work = [&](bool once) {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stop && next < pieces) {
      if (next >= written + ahead) {
        if (once) return;
        changed.wait(lock);
        continue;
      }
      const int k = next++;
      lock.unlock();
      bool failed = false;
      try {
        MakePiece(r, k, pieces, rowsPer, made[static_cast<size_t>(k)]);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      lock.lock();
      made[static_cast<size_t>(k)].ready = true;
      made[static_cast<size_t>(k)].failed = failed;
      changed.notify_all();
      if (once) return;
    }
  };
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) helpers.emplace_back([&work] { work(false); });

  bool ok = true;
  uLong adler = 1;
  for (int k = 0; k < pieces && ok; ++k) {
    Piece& piece = made[static_cast<size_t>(k)];
    {
      std::unique_lock<std::mutex> lock(mutex);
      while (!piece.ready) {
        if (next < pieces && next < written + ahead) {
          lock.unlock();
          work(true);  // this thread makes a piece too while it waits
          lock.lock();
        } else {
          changed.wait(lock);
        }
      }
    }
    ok = !piece.failed;
    if (!ok) break;
    adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.filteredSize));
    if (k + 1 == pieces)
      for (int shift = 24; shift >= 0; shift -= 8) piece.bytes.push_back(static_cast<uint8_t>(adler >> shift));
    ok = chunk(piece.bytes.data(), piece.bytes.size());
    std::vector<uint8_t>().swap(piece.bytes);
    std::lock_guard<std::mutex> lock(mutex);
    written = k + 1;
    changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
    changed.notify_all();
  }
  for (std::thread& t : helpers) t.join();
  return ok;
}
