/*
 * Joins encoded parts into one video by copying their packets, without decoding them, and offers
 * the frame split and packet count that go with such parts. JoinVideoParts opens and compares all
 * parts, sets up the output streams from them, then reads each part twice: first to collect and
 * check its presentation times, then to write its packets with new decoding times. The output
 * grows under a temporary name in the target's folder and takes the real name as the last step, so
 * an earlier failure leaves an existing target untouched.
 */
#include "formats/Fail.h"
#include "video/VideoJoin.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "video/FfmpegCommon.h"

namespace fs = std::filesystem;

namespace {

// Owns an open demuxer and closes it when destroyed, also after a failed Open. It must not be
// copied, or two objects would close the same context.
struct Input {
  AVFormatContext* ctx = nullptr;
  int video = -1, audio = -1;
  ~Input() { avformat_close_input(&ctx); }
  bool Open(const std::string& path, std::string* reason) {
    int err = avformat_open_input(&ctx, path.c_str(), nullptr, nullptr);
    if (err < 0) return Fail(reason, "cannot read " + path + ": " + AvError(err));
    if ((err = avformat_find_stream_info(ctx, nullptr)) < 0) return Fail(reason, "cannot read " + path + ": " + AvError(err));
    video = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    audio = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (video < 0) return Fail(reason, path + " holds no video");
    // A missing stream comes back as a negative error code; it becomes -1, which matches no
    // packet's stream_index.
    if (audio < 0) audio = -1;
    return true;
  }
};

bool SameExtradata(const AVCodecParameters* a, const AVCodecParameters* b) {
  // With size 0 the pointers may be null, so memcmp is not reached.
  return a->extradata_size == b->extradata_size &&
         (a->extradata_size == 0 || std::memcmp(a->extradata, b->extradata, a->extradata_size) == 0);
}

// Why part `b` cannot follow part `a`, or "".
std::string Mismatch(const AVCodecParameters* a, const AVCodecParameters* b) {
  if (a->codec_id != b->codec_id)
    return std::string("its video is ") + avcodec_get_name(b->codec_id) + ", not " + avcodec_get_name(a->codec_id);
  if (a->width != b->width || a->height != b->height)
    return "its frames are " + std::to_string(b->width) + " x " + std::to_string(b->height) + ", not " +
           std::to_string(a->width) + " x " + std::to_string(a->height);
  if (a->format != b->format) return "its pixel format differs";
  // Extradata holds the codec's setup data, and the output stream stores only the first part's
  // copy, so the other parts must carry identical bytes to be decodable with it.
  if (!SameExtradata(a, b)) return "it was encoded with other settings";
  return {};
}

}  // namespace

FrameRange SegmentRange(long frames, int k, int n) {
  if (n < 1 || k < 0 || k >= n || frames <= 0) return {};
  // Each range ends at the value where the next begins, so the segments cover all frames without
  // gap or overlap: 100 frames in 3 give the borders 0, 33, 66, 100. With fewer frames than
  // segments some are empty: 2 in 3 give 0, 0, 1, 2. The 128-bit product cannot overflow before
  // the division.
  const auto at = [&](long i) { return static_cast<long>(static_cast<__int128>(i) * frames / n); };
  return {at(k), at(k + 1)};
}

long CountVideoFrames(const std::string& path, std::string* reason) {
  av_log_set_level(AV_LOG_FATAL);
  Input in;
  if (!in.Open(path, reason)) return -1;
  AVPacket* packet = av_packet_alloc();
  // The comma makes the result -1; returning Fail's false would convert to 0 and look like a count
  // of no frames.
  if (!packet) return Fail(reason, "out of memory"), -1;
  long count = 0;
  int err;
  while ((err = av_read_frame(in.ctx, packet)) >= 0) {
    // Counts packets without decoding, taking each video packet as one frame.
    if (packet->stream_index == in.video) ++count;
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  // The loop ends on any negative code, and only end of file means that the count is complete.
  if (err != AVERROR_EOF) return Fail(reason, "cannot read all of " + path + ": " + AvError(err)), -1;
  return count;
}

bool JoinVideoParts(const std::string& out, const std::vector<std::string>& parts, std::string* reason) {
  av_log_set_level(AV_LOG_FATAL);
  if (parts.empty()) return Fail(reason, "no parts to join");
  // Given its full size at once, because growing the vector would copy Inputs and close their
  // contexts.
  std::vector<Input> in(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    std::error_code ec;
    if (!fs::is_regular_file(parts[i], ec)) return Fail(reason, "part " + parts[i] + " is missing");
    if (!in[i].Open(parts[i], reason)) return false;
    if (i > 0) {
      const std::string why = Mismatch(in[0].ctx->streams[in[0].video]->codecpar, in[i].ctx->streams[in[i].video]->codecpar);
      if (!why.empty()) return Fail(reason, "part " + parts[i] + " does not fit " + parts[0] + ": " + why);
    }
  }
  // The audio's form is that of the first part that has audio; a part without it (its
  // segment lay past the audio's end) adds none.
  int audioFrom = -1;
  for (size_t i = 0; i < in.size() && audioFrom < 0; ++i)
    if (in[i].audio >= 0) audioFrom = static_cast<int>(i);
  for (size_t i = 0; audioFrom >= 0 && i < in.size(); ++i) {
    if (in[i].audio < 0) continue;
    const AVCodecParameters* a = in[audioFrom].ctx->streams[in[audioFrom].audio]->codecpar;
    const AVCodecParameters* b = in[i].ctx->streams[in[i].audio]->codecpar;
    if (a->codec_id != b->codec_id || a->sample_rate != b->sample_rate || !SameExtradata(a, b))
      return Fail(reason, "part " + parts[i] + " does not fit " + parts[audioFrom] + ": its audio differs");
  }

  const fs::path target(out);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The same folder keeps the final rename within one file system; the process id keeps joins
  // running in different processes apart.
  const std::string temp = (dir / ("." + target.filename().string() + ".join-" + std::to_string(::getpid()))).string();
  AVFormatContext* o = nullptr;
  // The format from the real name, the bytes to the temporary one.
  int err = avformat_alloc_output_context2(&o, nullptr, nullptr, out.c_str());
  if (err < 0 || !o) return Fail(reason, "cannot write " + out + ": no container for this name");
  bool opened = false, done = false;
  // Runs on every return below. It holds references, so it sees the state at that moment: after
  // success it only frees the context, otherwise it also closes the file if open and removes the
  // temporary one. Closing comes first because it needs o->pb.
  struct Cleanup {
    AVFormatContext*& o;
    bool& opened;
    bool& done;
    const std::string& temp;
    ~Cleanup() {
      if (opened) avio_closep(&o->pb);
      avformat_free_context(o);
      std::error_code ec;
      if (!done) fs::remove(temp, ec);
    }
  } cleanup{o, opened, done, temp};

  const auto addStream = [&](const AVStream* from) -> AVStream* {
    AVStream* s = avformat_new_stream(o, nullptr);
    if (!s || avcodec_parameters_copy(s->codecpar, from->codecpar) < 0) return nullptr;
    // The tag belongs to the part's container; 0 lets the output's muxer choose its own.
    s->codecpar->codec_tag = 0;
    // Only a request: avformat_write_header may choose another time base, so packets are later
    // rescaled to the stream's actual one.
    s->time_base = from->time_base;
    s->avg_frame_rate = from->avg_frame_rate;
    return s;
  };
  AVStream* video = addStream(in[0].ctx->streams[in[0].video]);
  AVStream* audio = audioFrom >= 0 ? addStream(in[audioFrom].ctx->streams[in[audioFrom].audio]) : nullptr;
  if (!video || (audioFrom >= 0 && !audio)) return Fail(reason, "out of memory");
  // 1 means supported; 0 and the negative answer for "unknown" are both refused.
  if (avformat_query_codec(o->oformat, video->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
    return Fail(reason, "cannot write " + out + ": its container does not take " +
                            avcodec_get_name(video->codecpar->codec_id) + " video without re-encoding");
  if (audio && avformat_query_codec(o->oformat, audio->codecpar->codec_id, FF_COMPLIANCE_NORMAL) != 1)
    return Fail(reason, "cannot write " + out + ": its container does not take the parts' " +
                            avcodec_get_name(audio->codecpar->codec_id) + " audio");
  if ((err = avio_open(&o->pb, temp.c_str(), AVIO_FLAG_WRITE)) < 0)
    return Fail(reason, "cannot write " + temp + ": " + AvError(err));
  opened = true;
  if ((err = avformat_write_header(o, nullptr)) < 0) return Fail(reason, "cannot write " + out + ": " + AvError(err));

  // Matroska keeps no decoding times, so they are made again from the presentation times:
  // the k-th smallest pts, less the largest reordering delay of all parts, is the k-th
  // packet's dts. The parts follow in time, so this runs on across the joins.
  const AVRational common = in[0].ctx->streams[in[0].video]->time_base;
  AVPacket* packet = av_packet_alloc();
  if (!packet) return Fail(reason, "out of memory");
  std::vector<std::vector<int64_t>> order(in.size());
  int64_t delay = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    std::vector<int64_t> pts;
    while ((err = av_read_frame(in[i].ctx, packet)) >= 0) {
      if (packet->stream_index == in[i].video) {
        if (packet->pts == AV_NOPTS_VALUE) {
          av_packet_free(&packet);
          return Fail(reason, "part " + parts[i] + " has a video packet without a timestamp");
        }
        pts.push_back(av_rescale_q(packet->pts, in[i].ctx->streams[in[i].video]->time_base, common));
      }
      av_packet_unref(packet);
    }
    if (err != AVERROR_EOF) {
      av_packet_free(&packet);
      return Fail(reason, "cannot read all of " + parts[i] + ": " + AvError(err));
    }
    order[i] = pts;
    std::sort(order[i].begin(), order[i].end());
    // In packet order, pts 0, 3, 1, 2 sort to 0, 1, 2, 3; the largest excess of sorted over actual
    // is 1, so the dts become -1, 0, 1, 2 and none is later than its packet's pts. One delay for
    // all parts keeps the dts rising across the joins.
    for (size_t k = 0; k < pts.size(); ++k) delay = std::max(delay, order[i][k] - pts[k]);
    // Parts keep their own times and are not shifted, so each must start later than the one before
    // it ends; an equal time is refused too.
    if (i > 0 && !order[i].empty() && !order[i - 1].empty() && order[i].front() <= order[i - 1].back()) {
      av_packet_free(&packet);
      return Fail(reason, "part " + parts[i] + " does not follow " + parts[i - 1] +
                              " in time: give the parts in order, each painted from the same input");
    }
    // The first pass has read the part to its end, so it is rewound for the second. If seeking on
    // the video stream fails, a seek over the whole file to time 0 or earlier is tried.
    if ((err = av_seek_frame(in[i].ctx, in[i].video, INT64_MIN, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY)) < 0 &&
        (err = avformat_seek_file(in[i].ctx, -1, INT64_MIN, 0, 0, 0)) < 0) {
      av_packet_free(&packet);
      return Fail(reason, "cannot read " + parts[i] + " again: " + AvError(err));
    }
  }
  for (size_t i = 0; i < in.size(); ++i) {
    size_t k = 0;
    while ((err = av_read_frame(in[i].ctx, packet)) >= 0) {
      const bool isVideo = packet->stream_index == in[i].video;
      AVStream* to = isVideo ? video : packet->stream_index == in[i].audio ? audio : nullptr;
      // Drops streams that are not joined, and video packets beyond those counted in the first
      // pass, for which order holds no time.
      if (!to || (isVideo && k >= order[i].size())) {
        av_packet_unref(packet);
        continue;
      }
      if (isVideo) {
        packet->pts = av_rescale_q(packet->pts, in[i].ctx->streams[in[i].video]->time_base, common);
        // Packets come in decoding order, so the k-th one takes the k-th smallest pts, less the
        // delay.
        packet->dts = order[i][k++] - delay;
        packet->duration = av_rescale_q(packet->duration, in[i].ctx->streams[in[i].video]->time_base, common);
        av_packet_rescale_ts(packet, common, to->time_base);
      } else {
        // Audio keeps its own times; only their unit changes.
        av_packet_rescale_ts(packet, in[i].ctx->streams[packet->stream_index]->time_base, to->time_base);
      }
      packet->stream_index = to->index;
      // The byte position in the part means nothing in the output.
      packet->pos = -1;
      // This call takes over the packet's data and leaves the packet blank, so no unref is needed
      // before the next read.
      err = av_interleaved_write_frame(o, packet);
      if (err < 0) {
        av_packet_free(&packet);
        return Fail(reason, "cannot write " + out + ": " + AvError(err));
      }
    }
    if (err != AVERROR_EOF) {
      av_packet_free(&packet);
      return Fail(reason, "cannot read all of " + parts[i] + ": " + AvError(err));
    }
  }
  av_packet_free(&packet);
  if ((err = av_write_trailer(o)) < 0) return Fail(reason, "cannot write " + out + ": " + AvError(err));
  avio_flush(o->pb);
  // Write errors can surface only once the buffer is flushed, a full disk for instance. The code
  // has to be read before avio_closep, which frees pb.
  err = o->pb->error;
  avio_closep(&o->pb);
  opened = false;
  if (err < 0) return Fail(reason, "cannot write " + out + ": " + AvError(err));
  // Asks for the data to reach the disk before the rename, so that the final name is not given to
  // contents still waiting to be written.
  const int fd = ::open(temp.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  std::error_code ec;
  fs::rename(temp, out, ec);
  if (ec) return Fail(reason, "cannot name the video " + out + ": " + ec.message());
  // Set only after the rename; until then Cleanup removes the temporary file.
  done = true;
  return true;
}
