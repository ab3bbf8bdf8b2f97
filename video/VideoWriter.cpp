/*
 * Encodes painted frames into an MP4, Matroska or WebM file and copies the input's audio packets
 * into it without re-encoding. Open sets up the muxer, encoder, audio source and colour
 * conversion; Write converts one frame, sends it to the encoder and drains the packets that are
 * ready; Finish drains the rest and gives the file its final name. The video pulls the audio
 * along: before a video packet is written, the audio due by its decoding time goes in. All of this
 * shares one State, whose destructor removes the temporary file unless Finish succeeded.
 */
#include "formats/Fail.h"
#include "video/VideoWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "video/FfmpegCommon.h"

namespace fs = std::filesystem;

namespace {

std::string LowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

struct Container {
  const char* extension;
  const char* muxer;
  const char* encoder;
  const char* codecLabel;
};

const Container kContainers[] = {
    {".mp4", "mp4", "libx264", "H.264"},
    {".mkv", "matroska", "libx264", "H.264"},
    {".webm", "webm", "libvpx-vp9", "VP9"},
};

// The result points into the static table, so it stays valid; null means an extension that is not
// listed.
const Container* ContainerFor(const std::string& path) {
  const std::string ext = LowerExtension(path);
  for (const Container& c : kContainers)
    if (ext == c.extension) return &c;
  return nullptr;
}

}  // namespace

bool IsVideoName(const std::string& path) { return ContainerFor(path) != nullptr; }

// Looks up the extension, then the muxer, then the encoder, and touches no file, so it can run
// before any work is done.
bool CheckVideoName(const std::string& path, std::string* reason) {
  const Container* c = ContainerFor(path);
  if (!c) {
    const std::string ext = LowerExtension(path);
    return Fail(reason, (ext.empty() ? std::string("a name without extension") : ext) +
                            " is not a kind of video that can be written (use .mp4, .webm or .mkv)");
  }
  if (!av_guess_format(c->muxer, nullptr, nullptr))
    return Fail(reason, "this FFmpeg cannot write " + std::string(c->extension) + " files");
  if (!avcodec_find_encoder_by_name(c->encoder))
    return Fail(reason, "this FFmpeg has no " + std::string(c->codecLabel) + " encoder (" + c->encoder +
                            ") for " + c->extension + " files");
  return true;
}

// `video` and `audio` belong to `out` and are freed with it. audioDone starts true and changes
// only when OpenAudio has a track to copy, so without one PumpAudio and PeekAudio do nothing.
struct VideoWriter::State {
  std::string path, temp;
  const Container* container = nullptr;
  AVFormatContext* out = nullptr;
  AVCodecContext* enc = nullptr;
  AVStream* video = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  int width = 0, height = 0;  // the painted frames
  std::vector<uint8_t> padded;  // top row first, even sides
  int64_t lastPts = AV_NOPTS_VALUE;
  bool fileOpen = false, finished = false;
  // The audio copied from the input.
  AVFormatContext* audioIn = nullptr;
  int audioInIndex = -1;
  AVStream* audio = nullptr;
  AVPacket* audioPacket = nullptr;
  bool audioPending = false, audioDone = true;
  double audioFrom = -1e300, audioTo = 1e300;  // seconds: the packets kept start in [from, to)
  double shift = 0;  // seconds added to every timestamp written

  // Also clears up after an Open that failed midway, since FFmpeg's free functions accept pointers
  // that are still null.
  ~State() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    av_packet_free(&audioPacket);
    avcodec_free_context(&enc);
    avformat_close_input(&audioIn);
    CloseAndRemove();
  }

  // Can run twice, from Abandon and then the destructor, because it resets what it released. The
  // file is closed first, as avformat_free_context does not do that. `finished` is set only after
  // the rename, so an earlier failure removes the temporary file.
  void CloseAndRemove() {
    if (out) {
      if (fileOpen) avio_closep(&out->pb);
      avformat_free_context(out);
      out = nullptr;
    }
    fileOpen = false;
    if (!finished && !temp.empty()) {
      std::error_code ec;
      fs::remove(temp, ec);
    }
  }

  // Audio packets up to `seconds` (all of them for infinity: the end). A video's first
  // decoding times may be negative, so a negative time is no sign of the end.
  bool PumpAudio(double seconds, std::string* reason) {
    while (!audioDone) {
      // A packet that is not due yet stays in audioPacket for the next call. With packets at 0,
      // 0.021 and 0.043 s and a video time of 0.04, the first two are written and the third waits.
      if (!audioPending) {
        const int err = av_read_frame(audioIn, audioPacket);
        if (err < 0) {
          audioDone = true;  // a short or damaged audio track ends the copy, not the video
          break;
        }
        if (audioPacket->stream_index != audioInIndex) {
          av_packet_unref(audioPacket);
          continue;
        }
        audioPending = true;
      }
      const AVRational tb = audioIn->streams[audioInIndex]->time_base;
      // The decoding time decides when a packet is due; the presentation time decides whether it
      // lies in the kept range.
      const int64_t t = audioPacket->dts != AV_NOPTS_VALUE ? audioPacket->dts : audioPacket->pts;
      if (t != AV_NOPTS_VALUE && t * av_q2d(tb) > seconds) break;
      const int64_t start = audioPacket->pts != AV_NOPTS_VALUE ? audioPacket->pts : t;
      // The range is half open, so a packet starting exactly on a boundary belongs to the later
      // segment and is neither lost nor doubled. The comparison uses the input's times, before any
      // shift.
      if (start != AV_NOPTS_VALUE && start * av_q2d(tb) >= audioTo) {
        audioDone = true;
        break;
      }
      if (start != AV_NOPTS_VALUE && start * av_q2d(tb) < audioFrom) {
        av_packet_unref(audioPacket);
        audioPending = false;
        continue;
      }
      av_packet_rescale_ts(audioPacket, tb, audio->time_base);
      Shift(audioPacket, audio->time_base);
      audioPacket->stream_index = audio->index;
      audioPacket->pos = -1;
      // This call takes over the packet's data and leaves the packet blank, even on an error, so
      // no unref is needed before the next read.
      const int err = av_interleaved_write_frame(out, audioPacket);
      audioPending = false;
      if (err < 0) return Fail(reason, "cannot write " + temp + ": " + AvError(err));
    }
    return true;
  }

  // Both stamps move by the same whole number of units, which keeps their distance: 0.021 s in
  // units of 1/1000 is 21.
  void Shift(AVPacket* p, AVRational tb) const {
    if (shift == 0) return;
    const int64_t units = llrint(shift / av_q2d(tb));
    if (p->pts != AV_NOPTS_VALUE) p->pts += units;
    if (p->dts != AV_NOPTS_VALUE) p->dts += units;
  }

  // The first audio packet, read now and kept for PumpAudio.
  bool PeekAudio() {
    while (!audioDone && !audioPending) {
      if (av_read_frame(audioIn, audioPacket) < 0) {
        audioDone = true;
        return false;
      }
      if (audioPacket->stream_index == audioInIndex) audioPending = true;
      else av_packet_unref(audioPacket);
    }
    return audioPending;
  }

  // Every packet the encoder has ready.
  bool Drain(std::string* reason) {
    while (true) {
      int err = avcodec_receive_packet(enc, packet);
      // EAGAIN means the encoder wants more frames, EOF that it is empty after the null frame sent
      // by Finish. Both are normal ends.
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
      if (err < 0) return Fail(reason, "the " + std::string(container->codecLabel) + " encoder failed: " + AvError(err));
      // The muxer may have picked another time base when the header was written, so packets are
      // converted to the stream's current one.
      av_packet_rescale_ts(packet, enc->time_base, video->time_base);
      packet->stream_index = video->index;
      const int64_t t = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
      // PumpAudio compares unshifted times, so the video packet is shifted only after this call.
      if (!PumpAudio(t * av_q2d(video->time_base), reason)) return false;
      Shift(packet, video->time_base);
      err = av_interleaved_write_frame(out, packet);
      if (err < 0) return Fail(reason, "cannot write " + temp + ": " + AvError(err));
    }
  }

  // Opens the input again, apart from the reader. Audio is optional: each early return leaves
  // audioDone true, and the video goes on without it.
  void OpenAudio(const std::string& from, std::vector<std::string>* notes) {
    if (from.empty()) return;
    av_log_set_level(AV_LOG_FATAL);
    if (avformat_open_input(&audioIn, from.c_str(), nullptr, nullptr) < 0) return;
    // Probing would decode some of the video too; a header that describes the audio
    // makes it needless.
    audioInIndex = av_find_best_stream(audioIn, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const bool described = audioInIndex >= 0 && audioIn->streams[audioInIndex]->codecpar->sample_rate > 0 &&
                           audioIn->streams[audioInIndex]->codecpar->ch_layout.nb_channels > 0;
    if (!described) {
      for (unsigned i = 0; i < audioIn->nb_streams; ++i)
        if (audioIn->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) audioIn->streams[i]->discard = AVDISCARD_ALL;
      if (avformat_find_stream_info(audioIn, nullptr) < 0) {
        avformat_close_input(&audioIn);
        return;
      }
    }
    // Looked up again because probing may have found streams that the header did not describe.
    audioInIndex = av_find_best_stream(audioIn, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audioInIndex < 0) {
      avformat_close_input(&audioIn);
      return;
    }
    const AVCodecParameters* par = audioIn->streams[audioInIndex]->codecpar;
    const char* name = avcodec_get_name(par->codec_id);
    // Any answer but 1 drops the audio, including the negative one for a container that cannot
    // tell.
    if (avformat_query_codec(out->oformat, par->codec_id, FF_COMPLIANCE_NORMAL) != 1) {
      if (notes)
        notes->push_back("the audio (" + std::string(name) + ") cannot go in a " + container->extension +
                         " file and is dropped");
      avformat_close_input(&audioIn);
      return;
    }
    audio = avformat_new_stream(out, nullptr);
    audioPacket = av_packet_alloc();
    if (!audio || !audioPacket || avcodec_parameters_copy(audio->codecpar, par) < 0) {
      if (notes) notes->push_back("the audio could not be copied and is dropped");
      avformat_close_input(&audioIn);
      audio = nullptr;
      return;
    }
    // The tag comes from the input's container and may not be valid in this one; 0 lets the muxer
    // choose.
    audio->codecpar->codec_tag = 0;
    audio->time_base = audioIn->streams[audioInIndex]->time_base;
    for (unsigned i = 0; i < audioIn->nb_streams; ++i)
      if (static_cast<int>(i) != audioInIndex) audioIn->streams[i]->discard = AVDISCARD_ALL;
    // Switches the copy on, now that the stream and the packet it needs exist.
    audioDone = false;
    if (notes) notes->push_back("the audio (" + std::string(name) + ") is copied unchanged");
  }
};

VideoWriter::VideoWriter() : s_(std::make_unique<State>()) {}
VideoWriter::~VideoWriter() = default;

const std::string& VideoWriter::temporaryPath() const { return s_->temp; }

void VideoWriter::Abandon() { s_->CloseAndRemove(); }

// The order matters: the encoder is opened before its parameters are copied to the stream, and the
// audio stream is added before the header is written, because the header fixes the set of streams.
// After a failure, State holds what was made until it is destroyed or abandoned.
bool VideoWriter::Open(const std::string& path, const VideoInfo& input, const std::string& audioFrom,
                       std::vector<std::string>* notes, std::string* reason) {
  State& s = *s_;
  if (!CheckVideoName(path, reason)) return false;
  s.path = path;
  s.container = ContainerFor(path);
  s.width = input.width;
  s.height = input.height;
  if (s.width <= 0 || s.height <= 0) return Fail(reason, "the video has no pixels");
  // Rounds up to an even number: 641 becomes 642 and 640 stays.
  const int w = (s.width + 1) & ~1, h = (s.height + 1) & ~1;
  if ((w != s.width || h != s.height) && notes)
    notes->push_back(std::to_string(s.width) + " x " + std::to_string(s.height) + " is padded to " +
                     std::to_string(w) + " x " + std::to_string(h) +
                     " by repeating the last column or row (yuv420p needs even sides)");

  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // It lies in the target's folder so that the rename at the end stays within one directory.
  // film.mp4 becomes .film.mp4.part- followed by the process id, which keeps two running processes
  // apart.
  s.temp = (dir / ("." + target.filename().string() + ".part-" + std::to_string(::getpid()))).string();

  av_log_set_level(AV_LOG_FATAL);
  // The muxer is named outright because the temporary name does not end in the video's extension.
  int err = avformat_alloc_output_context2(&s.out, nullptr, s.container->muxer, s.temp.c_str());
  if (err < 0 || !s.out) return Fail(reason, "cannot make a " + std::string(s.container->muxer) + " file: " + AvError(err));
  const AVCodec* codec = avcodec_find_encoder_by_name(s.container->encoder);
  s.video = avformat_new_stream(s.out, nullptr);
  s.enc = avcodec_alloc_context3(codec);
  s.frame = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (!codec || !s.video || !s.enc || !s.frame || !s.packet) return Fail(reason, "out of memory");

  // Taking over the input's time base lets frame timestamps pass through without conversion, so a
  // variable rate survives. 1/25 is used when it is not positive.
  AVRational tb{input.timeBase.num, input.timeBase.den};
  if (tb.num <= 0 || tb.den <= 0) tb = AVRational{1, 25};
  s.enc->width = w;
  s.enc->height = h;
  s.enc->pix_fmt = AV_PIX_FMT_YUV420P;
  s.enc->time_base = tb;
  if (input.frameRate.num > 0 && input.frameRate.den > 0)
    s.enc->framerate = AVRational{input.frameRate.num, input.frameRate.den};
  s.enc->sample_aspect_ratio = AVRational{1, 1};
  s.enc->colorspace = AVCOL_SPC_SMPTE170M;  // the coefficients sws uses below
  s.enc->color_range = AVCOL_RANGE_MPEG;
  // One thread: the painting keeps every core busy, x264's frame threads would each hold
  // frames (tens of MB at 1080p), and one thread writes the same bytes on every machine.
  s.enc->thread_count = 1;
  // These containers keep the codec's headers in the file header, so the encoder must know this
  // before it is opened.
  if (s.out->oformat->flags & AVFMT_GLOBALHEADER) s.enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  if (std::strcmp(s.container->encoder, "libx264") == 0) {
    // Constant quality keeps small strokes crisp whatever the motion.
    av_dict_set(&options, "crf", "18", 0);
    av_dict_set(&options, "preset", "veryfast", 0);
    // x264's macroblock tree reads memory it never wrote (Debian's libx264 164): the same
    // frames were encoded differently from run to run. Without it they are the same bytes.
    av_dict_set(&options, "x264-params", "mbtree=0", 0);
  } else {
    av_dict_set(&options, "crf", "24", 0);
    // For VP9 a bitrate of 0 makes crf a constant quality setting instead of a limit on quality
    // under a target rate.
    av_dict_set(&options, "b", "0", 0);
    av_dict_set(&options, "deadline", "good", 0);
    av_dict_set(&options, "cpu-used", "4", 0);
    av_dict_set(&options, "row-mt", "1", 0);
  }
  err = avcodec_open2(s.enc, codec, &options);
  av_dict_free(&options);
  if (err < 0) return Fail(reason, "cannot start the " + std::string(s.container->codecLabel) + " encoder: " + AvError(err));
  if ((err = avcodec_parameters_from_context(s.video->codecpar, s.enc)) < 0) return Fail(reason, AvError(err));
  s.video->time_base = tb;
  if (s.enc->framerate.num > 0) s.video->avg_frame_rate = s.enc->framerate;

  s.OpenAudio(audioFrom, notes);

  if ((err = avio_open(&s.out->pb, s.temp.c_str(), AVIO_FLAG_WRITE)) < 0)
    return Fail(reason, "cannot write " + s.temp + ": " + AvError(err));
  s.fileOpen = true;
  if ((err = avformat_write_header(s.out, nullptr)) < 0)
    return Fail(reason, "cannot write " + s.temp + ": " + AvError(err));

  s.frame->format = AV_PIX_FMT_YUV420P;
  s.frame->width = w;
  s.frame->height = h;
  if ((err = av_frame_get_buffer(s.frame, 0)) < 0) return Fail(reason, "out of memory");
  s.sws = sws_getContext(w, h, AV_PIX_FMT_RGB24, w, h, AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND,
                         nullptr, nullptr, nullptr);
  if (!s.sws) return Fail(reason, "cannot convert RGB to yuv420p");
  const int* coefficients = sws_getCoefficients(SWS_CS_SMPTE170M);
  // Full-range RGB goes in (1) and limited-range YUV comes out (0), matching what the encoder was
  // told above. 1 << 16 stands for 1.0, so contrast and saturation are unchanged.
  sws_setColorspaceDetails(s.sws, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
  s.padded.assign(static_cast<size_t>(w) * h * 3, 0);
  return true;
}

bool VideoWriter::Write(const RgbImage& image, int64_t pts, std::string* reason) {
  State& s = *s_;
  if (!s.fileOpen || s.finished) return Fail(reason, "the video is not open");
  if (image.width != s.width || image.height != s.height)
    return Fail(reason, "a frame of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                            " does not fit a video of " + std::to_string(s.width) + " x " + std::to_string(s.height));
  const int w = s.enc->width, h = s.enc->height;
  const size_t row = static_cast<size_t>(s.width) * 3;
  for (int y = 0; y < h; ++y) {  // top row first, the last row and column repeated
    // Image row 0 is the bottom one. With 3 rows padded to 4, y = 0, 1, 2, 3 takes image rows 2,
    // 1, 0, 0.
    const int from = std::min(y, s.height - 1);
    uint8_t* dst = &s.padded[static_cast<size_t>(y) * w * 3];
    std::memcpy(dst, image.at(0, s.height - 1 - from), row);
    if (w != s.width) std::memcpy(dst + row, dst + row - 3, 3);
  }
  // The encoder may still hold the previous frame's buffer; in that case this gives the frame a
  // new one, so the earlier picture is not overwritten.
  int err = av_frame_make_writable(s.frame);
  if (err < 0) return Fail(reason, "out of memory");
  const uint8_t* src[4] = {s.padded.data(), nullptr, nullptr, nullptr};
  const int stride[4] = {3 * w, 0, 0, 0};
  sws_scale(s.sws, src, stride, 0, h, s.frame->data, s.frame->linesize);
  // Timestamps must rise strictly: after 10, another 10 becomes 11, and an 11 after that becomes
  // 12.
  if (s.lastPts != AV_NOPTS_VALUE && pts <= s.lastPts) pts = s.lastPts + 1;
  s.lastPts = pts;
  s.frame->pts = pts;
  if ((err = avcodec_send_frame(s.enc, s.frame)) < 0)
    return Fail(reason, "the " + std::string(s.container->codecLabel) + " encoder failed: " + AvError(err));
  return s.Drain(reason);
}

// Given in the input's seconds, without the shift. HUGE_VAL stands for no audio or no timestamp,
// so it drops out when the caller takes a minimum with the first frame's time.
double VideoWriter::AudioStart() {
  State& s = *s_;
  if (!s.PeekAudio()) return HUGE_VAL;
  const int64_t t = s.audioPacket->pts != AV_NOPTS_VALUE ? s.audioPacket->pts : s.audioPacket->dts;
  return t == AV_NOPTS_VALUE ? HUGE_VAL : t * av_q2d(s.audioIn->streams[s.audioInIndex]->time_base);
}

// Affects only packets written from now on, so it belongs before the first Write; otherwise one
// file would mix two time origins.
void VideoWriter::ShiftTimes(double seconds) { s_->shift = seconds; }

// PumpAudio reads these bounds during Write and Finish, and packets already written are not taken
// back. There is no lock, so a caller that writes on another thread must wait for it first.
void VideoWriter::KeepAudioBetween(double from, double to) {
  s_->audioFrom = from;
  s_->audioTo = to;
}

bool VideoWriter::Finish(std::string* reason) {
  State& s = *s_;
  if (!s.fileOpen || s.finished) return Fail(reason, "the video is not open");
  if (s.lastPts == AV_NOPTS_VALUE) return Fail(reason, "no frame was painted");
  // The null frame says that no more will come, so Drain runs until the encoder is empty. The
  // remaining audio follows, and both must be in before the trailer.
  avcodec_send_frame(s.enc, nullptr);
  if (!s.Drain(reason) || !s.PumpAudio(HUGE_VAL, reason)) return false;
  int err = av_write_trailer(s.out);
  if (err < 0) return Fail(reason, "cannot write " + s.temp + ": " + AvError(err));
  // Buffered data may fail to be written as late as this flush, so the error is read after it, and
  // before avio_closep clears the pointer.
  avio_flush(s.out->pb);
  err = s.out->pb->error;
  avio_closep(&s.out->pb);
  s.fileOpen = false;
  if (err < 0) return Fail(reason, "cannot write " + s.temp + ": " + AvError(err));
  // On the disk before it takes the name, so a crash cannot leave a named empty video.
  const int fd = ::open(s.temp.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  std::error_code ec;
  // Replaces a file that already has this name. If it fails, `finished` stays false and the
  // temporary file is removed with the State.
  fs::rename(s.temp, s.path, ec);
  if (ec) return Fail(reason, "cannot name the video " + s.path + ": " + ec.message());
  s.finished = true;
  return true;
}
