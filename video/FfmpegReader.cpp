/*
 * Reads a video file through FFmpeg and hands out its frames one at a time as upright RGB
 * pictures. Opening recognises the container, checks frame sizes against the caller's limits,
 * picks a video stream and readies its decoder. Each request for a frame asks the decoder first
 * and feeds it another packet only when it wants more, then converts the colours, turns the
 * picture and gives it a strictly rising timestamp. The counts and times gathered on the way tell,
 * at the end, a complete file from one cut short. Open has to succeed before Next is called.
 */
#include "formats/Fail.h"
#include "video/FfmpegReader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "video/FfmpegCommon.h"

namespace {

// Clockwise degrees that turn the stored picture upright, as FFmpeg's own tools read them.
int RotationOf(const AVStream* stream) {
  const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
  if (!matrix) return 0;
  // FFmpeg gives the angle counterclockwise, hence the minus sign; a matrix that holds no angle
  // gives NaN.
  double theta = -std::round(av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix)));
  if (std::isnan(theta)) return 0;
  // Brings the angle into one turn from 0: for -90, floor(-0.25 + 0.0025) is -1, so it becomes
  // 270.
  theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
  for (int r : {90, 180, 270})
    if (std::fabs(theta - r) < 1.0) return r;
  // Any other angle, such as 45, counts as no turn, since Orient handles quarter turns alone.
  return 0;
}

// The container the first bytes look like, by content alone (for a failure's message).
const char* ProbeContent(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  std::vector<uint8_t> head(1 << 16, 0);
  // The zero bytes left after the data are the padding FFmpeg's probes may read beyond buf_size.
  const size_t got = std::fread(head.data(), 1, head.size() - AVPROBE_PADDING_SIZE, file);
  std::fclose(file);
  AVProbeData probe{};
  probe.filename = "";
  probe.buf = head.data();
  probe.buf_size = static_cast<int>(got);
  // On the way in this is a threshold: a format is named only if it scores above a quarter of the
  // maximum, so a weak guess gives null.
  int score = AVPROBE_SCORE_MAX / 4;
  const AVInputFormat* format = av_probe_input_format2(&probe, 1, &score);
  return format ? format->name : nullptr;
}

class FfmpegReader final : public VideoReader {
 public:
  // Each of these calls accepts null, so a reader whose Open gave up half way is released here
  // too.
  ~FfmpegReader() override {
    sws_freeContext(sws_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  bool Open(const std::string& path, const VideoReadOptions& options, std::string* reason) {
    path_ = path;
    limits_ = options.limits;
    av_log_set_level(AV_LOG_FATAL);
    int err = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
    if (err < 0) {
      const char* kind = ProbeContent(path);
      if (kind) return Fail(reason, "a " + std::string(kind) + " file that cannot be read: " + AvError(err));
      return Fail(reason, "not a video (no format recognised in its content)");
    }
    info_.container = format_->iformat->name;
    // Sizes the header gives are checked before any decoder runs; stream probing decodes a
    // few frames, and the decoders' own pixel limit guards formats that give none.
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      const AVCodecParameters* par = format_->streams[i]->codecpar;
      if (par->codec_type == AVMEDIA_TYPE_VIDEO && par->width > 0 && par->height > 0 &&
          !CheckSize(par->width, par->height, reason))
        return false;
    }
    // FFmpeg takes one dictionary per stream, for the decoders it opens while probing. It leaves
    // unused entries in them, so they are freed here whether probing worked or not.
    std::vector<AVDictionary*> streamOptions(format_->nb_streams, nullptr);
    for (AVDictionary*& d : streamOptions) av_dict_set_int(&d, "max_pixels", limits_.maxPixels, 0);
    err = avformat_find_stream_info(format_, streamOptions.data());
    for (AVDictionary*& d : streamOptions) av_dict_free(&d);
    if (err < 0) return Fail(reason, "a " + info_.container + " file that cannot be read: " + AvError(err));

    const AVCodec* decoder = nullptr;
    // Having no video stream and having one without a decoder give different errors, which the
    // next two lines turn into different messages.
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_ == AVERROR_STREAM_NOT_FOUND) return Fail(reason, "the file holds no video stream");
    if (stream_ < 0 || !decoder) return Fail(reason, "its video stream uses a codec this FFmpeg cannot decode");
    AVStream* st = format_->streams[stream_];
    // An image read by FFmpeg's picture demuxers is not a video for us.
    if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) return Fail(reason, "the file holds no video stream");
    // Probing may have filled in a size the header did not give, so the chosen stream is checked
    // again.
    if (!CheckSize(st->codecpar->width, st->codecpar->height, reason)) return false;

    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, st->codecpar) < 0) return Fail(reason, "out of memory");
    // The limit passed before reached only the probing decoders; this context needs its own.
    codec_->max_pixels = limits_.maxPixels;
    codec_->thread_count = 1;  // decoding is a small share; frame threads would hold frames
    codec_->pkt_timebase = st->time_base;
    if ((err = avcodec_open2(codec_, decoder, nullptr)) < 0)
      return Fail(reason, "cannot open its " + std::string(decoder->name) + " decoder: " + AvError(err));
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) return Fail(reason, "out of memory");

    info_.rotation = RotationOf(st);
    // A quarter turn swaps the sides: 1920 x 1080 stored with a rotation of 90 is announced as
    // 1080 x 1920.
    const bool turned = info_.rotation == 90 || info_.rotation == 270;
    info_.width = turned ? st->codecpar->height : st->codecpar->width;
    info_.height = turned ? st->codecpar->width : st->codecpar->height;
    info_.timeBase = {st->time_base.num, st->time_base.den};
    AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) info_.frameRate = {rate.num, rate.den};
    // Zero stands for an unknown count, and CheckComplete then goes by the duration.
    info_.frameCount = st->nb_frames > 0 ? static_cast<long>(st->nb_frames) : 0;
    // The stream's duration counts in its own time base, the container's in units of
    // 1/AV_TIME_BASE second.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      info_.duration = st->duration * av_q2d(st->time_base);
    else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
      info_.duration = static_cast<double>(format_->duration) / AV_TIME_BASE;
    info_.hasAudio = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    info_.isFile = true;
    start_ = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    return true;
  }

  // Returns false both at the end and on failure; at a normal end the reason stays empty. Once
  // done_ is set, further calls return false at once. One call may read many packets, since a
  // packet need not yield a frame.
  bool Next(VideoFrame& out, std::string* reason) override {
    if (reason) reason->clear();
    if (done_) return false;
    while (true) {
      int err = avcodec_receive_frame(codec_, frame_);
      if (err == 0) {
        const bool ok = Convert(out, reason);
        av_frame_unref(frame_);
        if (!ok) done_ = true;
        return ok;
      }
      if (err == AVERROR_EOF) {
        done_ = true;
        return CheckComplete(reason);
      }
      if (err == AVERROR_INVALIDDATA) {  // one damaged frame; the count tells at the end
        ++damagedPackets_;
        continue;
      }
      if (err != AVERROR(EAGAIN)) return Stop(reason, "its video could not be decoded: " + AvError(err));
      // After the flush the decoder owes frames or an end; asking for more input would otherwise
      // keep this loop running for ever.
      if (flushed_) return Stop(reason, "its decoder stopped without ending");
      err = av_read_frame(format_, packet_);
      if (err == AVERROR_EOF) {
        flushed_ = true;
        // A null packet starts draining: the decoder gives out the frames it still holds, then
        // reports AVERROR_EOF.
        avcodec_send_packet(codec_, nullptr);
        continue;
      }
      if (err < 0) {
        // A read error part way: the frames still in the decoder come first.
        readError_ = AvError(err);
        // The loop now drains as at a normal end, and CheckComplete reports the saved error after
        // the last frame.
        flushed_ = true;
        avcodec_send_packet(codec_, nullptr);
        continue;
      }
      if (packet_->stream_index == stream_) {
        err = avcodec_send_packet(codec_, packet_);
        if (err < 0 && err != AVERROR(EAGAIN) && err != AVERROR_INVALIDDATA) {
          av_packet_unref(packet_);
          return Stop(reason, "its video could not be decoded: " + AvError(err));
        }
        if (err == AVERROR_INVALIDDATA) ++damagedPackets_;
      }
      // Packets of other streams end here too; each must be released before the next read fills
      // packet_ again.
      av_packet_unref(packet_);
    }
  }

 private:
  bool CheckSize(int width, int height, std::string* reason) {
    std::string why;
    if (CheckPictureSize(width, height, limits_, &why)) return true;
    // Drops the message's own opening, up to the colon and the character after it, as this line
    // supplies another.
    return Fail(reason, "its frames are too large: " + why.substr(why.find(':') + 2));
  }

  bool Stop(std::string* reason, const std::string& text) {
    done_ = true;
    return Fail(reason, text + Where());
  }

  std::string Where() const {
    if (decoded_ == 0) return " (no frame could be read)";
    char text[160];
    std::snprintf(text, sizeof text, " (stopped after %ld frame%s, at %.3f s)", decoded_, decoded_ == 1 ? "" : "s",
                  lastEnd_);
    return text;
  }

  // At the end of the stream: whether the container promised more than it gave.
  bool CheckComplete(std::string* reason) {
    // A read error comes first because it says why frames are missing, where the checks below can
    // only say that they are.
    if (!readError_.empty()) return Fail(reason, "the file is damaged or ends early: " + readError_ + Where());
    if (decoded_ == 0) return Fail(reason, "its video stream holds no frame that can be decoded");
    // With 100 frames announced and 98 decoded the file counts as ending early; more frames than
    // announced are accepted.
    bool early = info_.frameCount > 0 && decoded_ < info_.frameCount;
    // Without a frame count, the announced duration tells (with slack for rounding).
    const double frame = info_.frameRate.num > 0 ? 1.0 / info_.frameRate.value() : 0.04;
    // At 25 frames a second and 10 s announced from time 0, the last frame must end at 9.92 s or
    // later.
    if (!early && info_.frameCount == 0 && info_.duration > 0)
      early = lastEnd_ + 2 * frame < firstTime_ + info_.duration;
    if (early) {
      char text[200];
      std::snprintf(text, sizeof text, "the file ends early: %ld frame%s of %s could be read, up to %.3f s of %.3f s",
                    decoded_, decoded_ == 1 ? "" : "s",
                    info_.frameCount > 0 ? std::to_string(info_.frameCount).c_str() : "more", lastEnd_,
                    firstTime_ + info_.duration);
      return Fail(reason, text);
    }
    return false;
  }

  bool Convert(VideoFrame& out, std::string* reason) {
    const int w = frame_->width, h = frame_->height;
    const AVStream* st = format_->streams[stream_];
    if (w != st->codecpar->width || h != st->codecpar->height) {
      // The stream changed size part way; a painting keeps one size.
      if (!CheckSize(w, h, reason)) return false;
      return Fail(reason, "its frames change size part way (" + std::to_string(w) + " x " + std::to_string(h) +
                              " after " + std::to_string(st->codecpar->width) + " x " +
                              std::to_string(st->codecpar->height) + ")" + Where());
    }
    // The context is kept while size and format stay the same and rebuilt when the pixel format
    // changes between frames.
    sws_ = sws_getCachedContext(sws_, w, h, static_cast<AVPixelFormat>(frame_->format), w, h, AV_PIX_FMT_RGB24,
                                SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!sws_) return Fail(reason, "its pixel format cannot be converted to RGB" + Where());
    const int space = frame_->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame_->colorspace;
    const int* coefficients = sws_getCoefficients(space);
    // Only frames marked as full range are read so; unmarked ones are taken as limited range.
    const int fullRange = frame_->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    // The output is full-range RGB, with brightness unchanged (0) and contrast and saturation at
    // 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(sws_, coefficients, fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                             1 << 16);

    // Stored rows top first; RgbImage wants the bottom row first and the picture upright.
    upright_.resize(static_cast<size_t>(w) * h * 3);
    uint8_t* dst[4] = {upright_.data(), nullptr, nullptr, nullptr};
    // Rows are packed without padding, because Orient finds a pixel at (r * w + c) * 3.
    int stride[4] = {3 * w, 0, 0, 0};
    sws_scale(sws_, frame_->data, frame_->linesize, 0, h, dst, stride);
    // A caller that passes the same frame again keeps its buffer; Orient needs the upright size
    // set beforehand.
    if (out.image.width != info_.width || out.image.height != info_.height)
      out.image = RgbImage(info_.width, info_.height);
    Orient(upright_.data(), w, h, info_.rotation, out.image);

    int64_t pts = frame_->best_effort_timestamp;
    // A frame without a timestamp follows the last one by the previous step: after 1000 with a
    // step of 40 it gets 1040. The first one takes the stream's start.
    if (pts == AV_NOPTS_VALUE) pts = lastPts_ == AV_NOPTS_VALUE ? start_ : lastPts_ + std::max<int64_t>(1, step_);
    if (lastPts_ != AV_NOPTS_VALUE && pts <= lastPts_) pts = lastPts_ + 1;  // a muxer refuses repeats
    if (lastPts_ != AV_NOPTS_VALUE) step_ = pts - lastPts_;
    lastPts_ = pts;
    out.pts = pts;
    out.seconds = pts * av_q2d(st->time_base);
    out.index = decoded_++;
    // An announced duration counts from the first frame's time, which need not be 0.
    if (decoded_ == 1) firstTime_ = out.seconds;
    // Without a duration of its own the frame is taken to last as long as the step before it.
    const int64_t length = frame_->pkt_duration > 0 ? frame_->pkt_duration : step_;
    lastEnd_ = (pts + length) * av_q2d(st->time_base);
    return true;
  }

  std::string path_;
  PictureLimits limits_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* sws_ = nullptr;
  int stream_ = -1;
  std::vector<uint8_t> upright_;
  int64_t start_ = 0, lastPts_ = AV_NOPTS_VALUE, step_ = 0;
  long decoded_ = 0;
  long damagedPackets_ = 0;
  double firstTime_ = 0, lastEnd_ = 0;
  // flushed_ means no more packets are sent though frames may still come; done_ means Next has
  // nothing more to give.
  bool flushed_ = false, done_ = false;
  std::string readError_;
};

}  // namespace

void Orient(const uint8_t* topFirst, int w, int h, int rotation, RgbImage& out) {
  const int ow = out.width, oh = out.height;
  if (rotation == 0) {
    // Whole rows of w pixels are copied, so `out` must be exactly w wide here.
    for (int y = 0; y < oh; ++y)
      std::memcpy(out.at(0, oh - 1 - y), topFirst + static_cast<size_t>(y) * w * 3, static_cast<size_t>(w) * 3);
    return;
  }
  for (int y = 0; y < oh; ++y) {  // y counts from the top of the upright picture
    uint8_t* row = out.at(0, oh - 1 - y);
    for (int x = 0; x < ow; ++x) {
      // Finds the stored column c and row r for each upright pixel. For a 3 x 2 picture turned 90,
      // the upright top left comes from c = 0, r = 1, the stored bottom left.
      int c = x, r = y;
      switch (rotation) {
        case 90: c = y; r = h - 1 - x; break;
        case 180: c = w - 1 - x; r = h - 1 - y; break;
        case 270: c = w - 1 - y; r = x; break;
        default: break;
      }
      std::memcpy(row + 3 * x, topFirst + (static_cast<size_t>(r) * w + c) * 3, 3);
    }
  }
}

std::unique_ptr<VideoReader> OpenFfmpegReader(const std::string& path, const VideoReadOptions& options,
                                              std::string* reason) {
  auto reader = std::make_unique<FfmpegReader>();
  // On failure the reader is destroyed on return, which releases whatever Open had acquired.
  if (!reader->Open(path, options, reason)) return nullptr;
  return reader;
}
