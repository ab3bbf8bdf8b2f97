// Reading, writing and optical flow of videos, on small clips made with the ffmpeg command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/common/VideoClips.h"
#include "formats/PictureFile.h"
#include "video/CameraShift.h"
#include "video/CameraZoom.h"
#include "video/FlickerMeter.h"
#include "video/OpticalFlow.h"
#include "video/VideoJoin.h"
#include "video/VideoReader.h"
#include "video/VideoWriter.h"

namespace fs = std::filesystem;
using video_clips::TempDir;

namespace {

// ReadAll fills this, and a failure doesn't empty it: frames read before the reason was set stay
// in `frames`, which the truncation test relies on. When opening fails, `info` keeps its defaults.
struct ReadResult {
  std::vector<VideoFrame> frames;
  std::string reason;  // empty: read to the end
  VideoInfo info;
};

// Open and Next write into the same `reason`. Next returns false both at the end of the video and
// on an error, so only an empty reason tells a complete read from a broken one.
ReadResult ReadAll(const std::string& path, const VideoReadOptions& options = VideoReadOptions()) {
  ReadResult r;
  auto reader = VideoReader::Open(path, &r.reason, options);
  if (!reader) return r;
  r.info = reader->info();
  // One frame is refilled by each Next call, so push_back has to store a copy of it.
  VideoFrame f;
  while (reader->Next(f, &r.reason)) r.frames.push_back(f);
  return r;
}

// The mean is taken over bytes, not pixels: one channel off by 30 in every pixel gives 10.
// Pictures of different sizes give 1e9, so a less-than check fails instead of indexing past the
// smaller one.
double MeanAbsDifference(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height != b.height) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(a.pixels[i] - static_cast<int>(b.pixels[i]));
  return sum / a.pixels.size();
}

// The frame FFmpeg's own command shows (its rotation applied), read back as a PNG.
RgbImage FfmpegFirstFrame(const TempDir& dir, const std::string& clip) {
  // Calls with the same directory share this one name, so the picture has to be read back before
  // the next call.
  const std::string png = dir / "ffmpeg-first.png";
  EXPECT_TRUE(video_clips::Run("-i " + clip + " -frames:v 1 " + png));
  RgbImage image;
  EXPECT_TRUE(ReadPictureFile(png, image, nullptr));
  return image;
}

// The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed and
// the file closed before the function returns. Binary mode keeps newline bytes as they are.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The stream iterators read raw characters, so whitespace and zero bytes are kept, which formatted
// reading with >> would not do. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The directory, the source picture and the two clips are made once and shared by the tests of
// this suite. Tests therefore treat pan.mp4 and sound.mp4 as read-only and write their own results
// under other names in the same directory.
class VideoFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The directory has to exist first: the picture is made in it, and both clips are made from
    // that picture.
    dir_ = new TempDir;
    picture_ = video_clips::MakePicture(*dir_);
    ASSERT_TRUE(video_clips::Pan(picture_, *dir_ / "pan.mp4"));
    ASSERT_TRUE(video_clips::PanWithSound(picture_, *dir_ / "sound.mp4"));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static TempDir* dir_;
  static std::string picture_;
};
TempDir* VideoFiles::dir_ = nullptr;
std::string VideoFiles::picture_;

TEST_F(VideoFiles, ReadsEveryFrameUprightWithItsTimestamp) {
  const ReadResult r = ReadAll(*dir_ / "pan.mp4");
  ASSERT_EQ(r.reason, "");
  // 36 frames at 24 per second are 1.5 s of video, so the last frame is due at 35 / 24 = 1.458 s.
  // The count is asserted because frame 0 is used further down.
  ASSERT_EQ(r.frames.size(), 36u);
  EXPECT_EQ(r.info.width, 160);
  EXPECT_EQ(r.info.height, 120);
  EXPECT_NEAR(r.info.frameRate.value(), 24.0, 1e-9);
  EXPECT_FALSE(r.info.hasAudio);
  for (size_t k = 0; k < r.frames.size(); ++k) {
    EXPECT_EQ(r.frames[k].index, static_cast<long>(k));
    EXPECT_NEAR(r.frames[k].seconds, k / 24.0, 1e-6);
  }
  // Row 0 is the bottom: the same picture FFmpeg shows, not flipped.
  EXPECT_LT(MeanAbsDifference(r.frames[0].image, FfmpegFirstFrame(*dir_, *dir_ / "pan.mp4")), 3.0);
  // With row 0 at the bottom of 120 rows, row 115 is the fifth from the top. A flipped picture
  // would put a pixel from near the bottom here.
  const uint8_t* topLeft = r.frames[0].image.at(5, 115);
  EXPECT_GT(topLeft[1], 150);  // the green square at the top left
}

TEST_F(VideoFiles, KeepsAVariableFrameRate) {
  const std::string clip = *dir_ / "vfr.mkv";
  // Steps of one, then three frame times of 1/25 s.
  ASSERT_TRUE(video_clips::Run("-loop 1 -i " + picture_ +
                               " -vf \"scale=160:120,setpts='if(lt(N,5),N,5+(N-5)*3)*0.04/TB'\" -frames:v 10 "
                               "-fps_mode passthrough -pix_fmt yuv420p -c:v libx264 " + clip));
  const ReadResult r = ReadAll(clip);
  ASSERT_EQ(r.reason, "");
  ASSERT_EQ(r.frames.size(), 10u);
  // Frames 0 to 4 are 0.04 s apart and frame 5 follows at 0.20 s. From there the step is 0.12 s:
  // frame 6 at 0.32 s, frame 9 at (5 + 4 * 3) * 0.04 = 0.68 s. A reader that counted frames at a
  // fixed rate would drift away from these.
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(r.frames[k].seconds, (k < 5 ? k : 5 + (k - 5) * 3) * 0.04, 1e-3) << k;
}

TEST_F(VideoFiles, AppliesTheDisplayRotation) {
  for (const char* degrees : {"90", "180", "270"}) {
    SCOPED_TRACE(degrees);
    const std::string clip = *dir_ / (std::string("turned-") + degrees + ".mp4");
    // With -c copy the coded frames stay 160 x 120 and only the rotation tag is set, so the
    // turning is left to whoever reads the clip.
    ASSERT_TRUE(video_clips::Run("-i " + *dir_ / "pan.mp4" + " -c copy -metadata:s:v:0 rotate=" + degrees + " " + clip));
    const ReadResult r = ReadAll(clip);
    ASSERT_EQ(r.reason, "");
    ASSERT_EQ(r.frames.size(), 36u);
    // A quarter turn swaps the sides and a half turn keeps them. 90 and 270 degrees give the same
    // size, so only the picture comparison below can tell a turn in the wrong direction.
    const bool sideways = std::string(degrees) != "180";
    EXPECT_EQ(r.info.width, sideways ? 120 : 160);
    EXPECT_EQ(r.info.height, sideways ? 160 : 120);
    EXPECT_LT(MeanAbsDifference(r.frames[0].image, FfmpegFirstFrame(*dir_, clip)), 3.0);
  }
}

TEST_F(VideoFiles, ReadsNumberedPicturesFromAFolderOrAPattern) {
  const std::string folder = *dir_ / "numbered";
  fs::create_directories(folder);
  for (int k = 1; k <= 5; ++k) {
    RgbImage p = video_clips::Picture(40, 30);
    // Picture k is marked in column k of the bottom row. Files count from 1 and frames from 0, so
    // frame 2 has to carry its mark in column 3; a picture out of order would have it elsewhere.
    p.at(k, 0)[0] = 1;  // each frame its own
    char name[32];
    std::snprintf(name, sizeof name, "/f_%03d.png", k);
    ASSERT_TRUE(WritePictureFile(folder + name, p.width, p.height, p.pixels.data(), nullptr));
  }
  for (const std::string& input : {folder, folder + "/f_%03d.png"}) {
    SCOPED_TRACE(input);
    VideoReadOptions options;
    // Still pictures carry no times, so the rate comes from the options: frame 4 is due at 4 / 30
    // = 0.133 s.
    options.sequenceFps = {30, 1};
    const ReadResult r = ReadAll(input, options);
    ASSERT_EQ(r.reason, "");
    ASSERT_EQ(r.frames.size(), 5u);
    EXPECT_EQ(r.info.width, 40);
    for (int k = 0; k < 5; ++k) {
      EXPECT_NEAR(r.frames[k].seconds, k / 30.0, 1e-9);
      EXPECT_EQ(r.frames[k].image.at(k + 1, 0)[0], 1);  // in number order
    }
  }
}

// Each bad input fails with its own reason; a truncated file gives its first frames first.
TEST_F(VideoFiles, RefusesBadInputWithAReason) {
  const std::string text = *dir_ / "notes.mp4";
  WriteBytes(text, "These are notes, not a video at all.\n");
  const std::string empty = *dir_ / "empty.mkv";
  WriteBytes(empty, "");
  const std::string sound = *dir_ / "sound-only.m4a";
  ASSERT_TRUE(video_clips::Run("-f lavfi -i sine=frequency=440:duration=0.5 -c:a aac " + sound));
  // Headers that claim 100000 x 100000 pixels (more than FFmpeg itself takes) and 16000 x 15000.
  const std::string huge = *dir_ / "huge.y4m", large = *dir_ / "large.y4m";
  // The header lines are well formed, and only 64 bytes of picture data follow them. The refusal
  // has to come from the claimed size, since the frame itself is not there.
  WriteBytes(huge, "YUV4MPEG2 W100000 H100000 F25:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(64, '\x80'));
  WriteBytes(large, "YUV4MPEG2 W16000 H15000 F25:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(64, '\x80'));
  const std::string gap = *dir_ / "gap";
  const std::string sizes = *dir_ / "sizes";
  for (const std::string& d : {gap, sizes}) fs::create_directories(d);
  const RgbImage a = video_clips::Picture(20, 10), b = video_clips::Picture(22, 10);
  // Number 3 is left out on purpose. The expected reason names the two files on either side of the
  // gap, not the absent one.
  for (int k : {1, 2, 4}) WritePictureFile(gap + "/" + std::to_string(k) + ".png", 20, 10, a.pixels.data(), nullptr);
  WritePictureFile(sizes + "/1.png", 20, 10, a.pixels.data(), nullptr);
  WritePictureFile(sizes + "/2.png", 22, 10, b.pixels.data(), nullptr);

  const struct {
    std::string input, reason;
  } cases[] = {
      {text, "not a video"},
      {empty, "the file is empty"},
      {*dir_ / "missing.mp4", "no such file"},
      {sound, "no video stream"},
      {huge, "a yuv4mpegpipe file that cannot be read"},
      {large, "its frames are too large: 16000 x 15000 pixels"},
      {gap, "gap: " + gap + "/2.png is followed by " + gap + "/4.png"},
      {sizes, sizes + "/2.png is 22 x 10, the frames before it 20 x 10"},
      {*dir_ / "none-%04d.png", "no numbered pictures"},
  };
  VideoReadOptions options;
  // 16000 x 15000 is 240,000,000 pixels, above this limit, so that header is refused by the size
  // check. The 100000 x 100000 one is expected to fail with a different reason, as a file that
  // cannot be read.
  options.limits.maxPixels = 100000000;  // whatever this machine's memory
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const ReadResult r = ReadAll(c.input, options);
    // Only a part of the text is compared, so a reason may say more around it, such as the path.
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
  }
}

TEST_F(VideoFiles, ATruncatedFileGivesItsFirstFramesThenSaysWhereItStopped) {
  // Matroska and an MP4 with its index first both announce more than they then hold.
  const std::string mkv = *dir_ / "whole.mkv", mp4 = *dir_ / "whole-faststart.mp4";
  ASSERT_TRUE(video_clips::Run("-i " + *dir_ / "pan.mp4" + " -c copy " + mkv));
  ASSERT_TRUE(video_clips::Run("-i " + *dir_ / "pan.mp4" + " -c copy -movflags +faststart " + mp4));
  for (const std::string& whole : {mkv, mp4}) {
    SCOPED_TRACE(whole);
    const std::string bytes = ReadBytes(whole);
    // The original extension is put back at the end, as in whole.mkv.cut.mkv, so the name still
    // fits the container.
    const std::string cut = whole + ".cut" + fs::path(whole).extension().string();
    WriteBytes(cut, bytes.substr(0, bytes.size() / 2));
    const ReadResult r = ReadAll(cut);
    // Some frames must come out, but not all 36. How many half the bytes hold depends on the
    // encoder, so no exact count is asked for; instead the reason must state the very number of
    // frames that were delivered.
    EXPECT_GT(r.frames.size(), 3u);
    EXPECT_LT(r.frames.size(), 36u);
    EXPECT_NE(r.reason.find("ends early"), std::string::npos) << r.reason;
    EXPECT_NE(r.reason.find(std::to_string(r.frames.size()) + " frames"), std::string::npos) << r.reason;
  }
  // An MP4 whose index was to come at the end holds nothing readable.
  const std::string bytes = ReadBytes(*dir_ / "pan.mp4");
  const std::string cut = *dir_ / "cut-plain.mp4";
  WriteBytes(cut, bytes.substr(0, bytes.size() / 2));
  const ReadResult r = ReadAll(cut);
  EXPECT_TRUE(r.frames.empty());
  // The list of names is what FFmpeg calls its one demuxer for the MP4 family. The container is
  // thus recognised, though nothing in it can be read.
  EXPECT_NE(r.reason.find("a mov,mp4,m4a,3gp,3g2,mj2 file that cannot be read"), std::string::npos) << r.reason;
}

TEST_F(VideoFiles, AFrameSizeBeyondTheLimitIsRefusedBeforeDecoding) {
  VideoReadOptions small;
  // One pixel below the clip's 160 x 120 = 19200, so the limit is tested right at its edge.
  small.limits.maxPixels = 160 * 120 - 1;
  const ReadResult r = ReadAll(*dir_ / "pan.mp4", small);
  EXPECT_TRUE(r.frames.empty());
  EXPECT_NE(r.reason.find("its frames are too large: 160 x 120 pixels"), std::string::npos) << r.reason;
}

// Writes every frame of `input` into `output` as it is; the notes of Open.
std::vector<std::string> Copy(const std::string& input, const std::string& output, std::string* reason) {
  // The reader is opened first because the writer takes its size, rate and time base from the
  // reader's info. If either fails to open, the notes gathered so far are returned and `reason`
  // holds the cause.
  auto reader = VideoReader::Open(input, reason);
  std::vector<std::string> notes;
  if (!reader) return notes;
  VideoWriter writer;
  if (!writer.Open(output, reader->info(), input, &notes, reason)) return notes;
  VideoFrame f;
  while (reader->Next(f, reason))
    if (!writer.Write(f.image, f.pts, reason)) return notes;
  // Next also returns false on a read error. Finish is called only when the input was read to its
  // end, so a broken input leaves the output unfinished instead of passing for a complete copy.
  if (reason->empty()) writer.Finish(reason);
  return notes;
}

TEST_F(VideoFiles, WritesEachContainerKeepingFramesTimesAndTheSoundItCan) {
  const ReadResult in = ReadAll(*dir_ / "sound.mp4");
  ASSERT_EQ(in.reason, "");
  ASSERT_TRUE(in.info.hasAudio);
  // WebM takes Vorbis or Opus sound, not AAC, so that container is expected to lose the sound
  // while the other two keep it. Exactly one note is expected in all three cases, with a different
  // text.
  const struct {
    const char* name;
    bool audioKept;
  } cases[] = {{"out.mp4", true}, {"out.mkv", true}, {"out.webm", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = *dir_ / c.name;
    std::string reason;
    const std::vector<std::string> notes = Copy(*dir_ / "sound.mp4", out, &reason);
    ASSERT_EQ(reason, "");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(c.audioKept ? "is copied unchanged" : "cannot go in a .webm file and is dropped"),
              std::string::npos)
        << notes[0];
    const ReadResult back = ReadAll(out);
    ASSERT_EQ(back.reason, "");
    EXPECT_EQ(back.info.hasAudio, c.audioKept);
    ASSERT_EQ(back.frames.size(), in.frames.size());
    // Matroska starts at 0 the AAC priming that MP4 puts before it: times are kept relative.
    for (size_t k = 0; k < in.frames.size(); ++k)
      EXPECT_NEAR(back.frames[k].seconds - back.frames[0].seconds, in.frames[k].seconds - in.frames[0].seconds, 1e-3);
    // The frames were encoded again with loss, so the pictures are close but not equal. A small
    // mean difference in a frame from the middle of the pan also shows that the order was kept.
    EXPECT_LT(MeanAbsDifference(back.frames[5].image, in.frames[5].image), 3.0);
    // Once the copy is finished, no file with the temporary mark in its name may remain beside the
    // result.
    for (const auto& entry : fs::directory_iterator(dir_->path))
      EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
  }
  // The copied sound is the same packets: ffmpeg's checksum of the audio stream agrees.
  const std::string sumIn = *dir_ / "sum-in.txt", sumOut = *dir_ / "sum-out.txt";
  // The packets are hashed without decoding them, so sound that was decoded and encoded again
  // would give another checksum. This uses the out.mkv left by the loop above.
  ASSERT_TRUE(video_clips::Run("-i " + *dir_ / "sound.mp4" + " -map 0:a -c copy -f streamhash " + sumIn));
  ASSERT_TRUE(video_clips::Run("-i " + *dir_ / "out.mkv" + " -map 0:a -c copy -f streamhash " + sumOut));
  EXPECT_EQ(ReadBytes(sumIn), ReadBytes(sumOut));
}

TEST_F(VideoFiles, KeepsVariableTimestampsWhenWriting) {
  const std::string clip = *dir_ / "vfr-in.mkv", out = *dir_ / "vfr-out.mp4";
  ASSERT_TRUE(video_clips::Run("-loop 1 -i " + picture_ +
                               " -vf \"scale=160:120,setpts='if(lt(N,4),N,4+(N-4)*5)*0.04/TB'\" -frames:v 8 "
                               "-fps_mode passthrough -pix_fmt yuv420p -c:v libx264 " + clip));
  std::string reason;
  Copy(clip, out, &reason);
  ASSERT_EQ(reason, "");
  // Both clips go through the same reader, so what is compared is only what writing did to the
  // times. The source has frames 0 to 4 at steps of 0.04 s, then steps of 0.20 s: frame 5 at 0.36
  // s and frame 7 at 0.76 s.
  const ReadResult a = ReadAll(clip), b = ReadAll(out);
  ASSERT_EQ(b.frames.size(), 8u);
  for (size_t k = 0; k < 8; ++k) EXPECT_NEAR(b.frames[k].seconds, a.frames[k].seconds, 1e-3) << k;
}

TEST_F(VideoFiles, PadsAnOddSizeAndSaysSo) {
  VideoInfo info;
  info.width = 41;
  info.height = 31;
  // Frame times passed to Write count in this unit, so the values 0, 1 and 2 below mean 0, 0.1 and
  // 0.2 s.
  info.timeBase = {1, 10};
  info.frameRate = {10, 1};
  const RgbImage frame = video_clips::Picture(41, 31);
  for (const char* name : {"odd.mp4", "odd.webm"}) {
    SCOPED_TRACE(name);
    VideoWriter writer;
    std::vector<std::string> notes;
    std::string reason;
    ASSERT_TRUE(writer.Open(*dir_ / name, info, "", &notes, &reason)) << reason;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "41 x 31 is padded to 42 x 32 by repeating the last column or row (yuv420p needs even sides)");
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(writer.Write(frame, k, &reason)) << reason;
    ASSERT_TRUE(writer.Finish(&reason)) << reason;
    const ReadResult back = ReadAll(*dir_ / name);
    ASSERT_EQ(back.frames.size(), 3u);
    EXPECT_EQ(back.info.width, 42);
    // The file holds 42 x 32 pixels, so the padding is cut off before comparing; with unequal
    // sizes MeanAbsDifference would return 1e9. The tolerance leaves room for lossy coding of a
    // very small picture.
    EXPECT_LT(MeanAbsDifference(CropTo(back.frames[1].image, 41, 31), frame), 6.0);
  }
}

TEST_F(VideoFiles, AnUnwrittenVideoLeavesNoFile) {
  std::string reason;
  EXPECT_FALSE(CheckVideoName("painted.avi", &reason));
  EXPECT_EQ(reason, ".avi is not a kind of video that can be written (use .mp4, .webm or .mkv)");
  // The extension is matched whatever its case. No such file exists: only the name is judged.
  EXPECT_TRUE(CheckVideoName("Painted.MP4", &reason));

  // A folder of its own, because the shared directory holds other files and the emptiness check at
  // the end would mean nothing there.
  const std::string folder = *dir_ / "unfinished";
  fs::create_directories(folder);
  VideoInfo info;
  info.width = 32;
  info.height = 24;
  info.timeBase = {1, 25};
  {
    // The inner block ends the writer's life before the folder is checked. Its destructor has to
    // remove the temporary file, as Finish is not called.
    VideoWriter writer;
    ASSERT_TRUE(writer.Open(folder + "/painted.mp4", info, "", nullptr, &reason)) << reason;
    const RgbImage frame = video_clips::Picture(32, 24);
    for (int k = 0; k < 30; ++k) ASSERT_TRUE(writer.Write(frame, k, &reason));
    EXPECT_TRUE(fs::exists(writer.temporaryPath()));
  }  // stopped before Finish
  EXPECT_TRUE(fs::is_empty(folder));
}

// A textured square moving by (3, 2) pixels on a plain background.
RgbImage SquareAt(int x0, int y0) {
  RgbImage p(96, 72, 40);
  for (int y = y0; y < y0 + 20; ++y)
    for (int x = x0; x < x0 + 20; ++x) {
      // The fields are 3 x 3 pixels and counted from the square's own corner, so the pattern
      // travels with the square. Counted from the frame's corner, it would stand still while only
      // the outline moved.
      const uint8_t v = static_cast<uint8_t>(((x - x0) / 3 + (y - y0) / 3) % 2 ? 230 : 120);
      std::memset(p.at(x, y), v, 3);
      // The light and dark fields repeat after 6 pixels. Making red depend on the column too
      // breaks that repeat, so a shift by 6 no longer looks like no shift. The value before the
      // cast is at least 90.
      p.at(x, y)[0] = static_cast<uint8_t>(v - 30 + (x - x0) * 3);
    }
  return p;
}

TEST(OpticalFlow, AMovingSquaresFlowIsItsMotion) {
  const RgbImage before = SquareAt(30, 20), after = SquareAt(33, 22);
  OpticalFlow flow;
  FlowField forward, backward;
  flow.Compute(before, after, forward);
  flow.Compute(after, before, backward);
  // The old square covers columns 30 to 49 and rows 20 to 39. Only its inside is checked, 4 pixels
  // from each edge, since near the edge the flow mixes with the still background.
  for (int y = 24; y < 36; ++y)
    for (int x = 34; x < 46; ++x) {
      EXPECT_NEAR(forward.dx(x, y), 3.0, 0.5) << x << "," << y;
      EXPECT_NEAR(forward.dy(x, y), 2.0, 0.5) << x << "," << y;  // rows count up
    }
  // Carrying the old frame along the backward flow rebuilds the new one on the square.
  RgbImage warped;
  // The backward flow is defined on the pixels of the new frame and points to where they were,
  // about (-3, -2). Each new pixel can so be looked up in the old frame, without holes.
  WarpBackward(before, backward, warped);
  double worst = 0;
  for (int y = 26; y < 38; ++y)
    for (int x = 37; x < 49; ++x)
      for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(warped.at(x, y)[k] - double(after.at(x, y)[k])));
  // Neighbouring fields differ by 110, so sampling one whole pixel off at a field's edge would go
  // well past 40, while small blending errors stay below it.
  EXPECT_LT(worst, 40.0);
  std::vector<uint8_t> mask;
  OcclusionMask(backward, forward, mask);
  EXPECT_EQ(mask[static_cast<size_t>(30) * 96 + 43], 0);  // the square's middle is carried
  EXPECT_EQ(mask[static_cast<size_t>(60) * 96 + 10], 0);  // so is the still background
}

TEST(OpticalFlow, WhatComesIntoViewIsMasked) {
  // The whole frame slides 4 pixels to the right: the left 4 columns are new.
  FlowField backward, forward;
  for (FlowField* f : {&backward, &forward}) {
    f->width = 20;
    f->height = 10;
    // Two floats per pixel, dx then dy, row by row: pixel i has its dx at 2 * i and its dy right
    // after.
    f->xy.assign(20 * 10 * 2, 0.0f);
  }
  for (size_t i = 0; i < 200; ++i) {
    backward.xy[2 * i] = -4;
    forward.xy[2 * i] = 4;
  }
  std::vector<uint8_t> mask;
  OcclusionMask(backward, forward, mask);
  // Pixel x of the new frame was at x - 4 in the old one. Columns 0 to 3 point left of the frame
  // and are masked; column 4 points to column 0 and is kept.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(mask[5 * 20 + x], x < 4 ? 1 : 0) << x;
  // A flow that the other way does not undo is masked too.
  forward.xy.assign(400, 0.0f);
  OcclusionMask(backward, forward, mask);
  // Pixel 10 goes back to column 6, inside the frame, but the forward flow there is now 0 and
  // leaves it 4 pixels short. This mask comes from the disagreement alone, not from leaving the
  // frame.
  EXPECT_EQ(mask[5 * 20 + 10], 1);
}

// w x h of `picture` from (x0, y0).
RgbImage Crop(const RgbImage& picture, int x0, int y0, int w, int h) {
  RgbImage out(w, h);
  // Rows are packed at 3 bytes per pixel, so one copy takes a whole row. Nothing is clipped: the
  // caller keeps the rectangle inside the picture.
  for (int y = 0; y < h; ++y) std::memcpy(out.at(0, y), picture.at(x0, y0 + y), 3 * static_cast<size_t>(w));
  return out;
}

TEST(CameraShift, FindsTheMotionOfTheWholeFrameAndNoneBetweenUnrelatedFrames) {
  // The later frame is the reference moved by (dx, dy), rows counting up; an 800 x 600
  // frame is averaged down first and its shift still comes out in its own pixels.
  const struct {
    int w, h, dx, dy;
  } cases[] = {{96, 72, -3, 2}, {96, 72, 5, -1}, {800, 600, 7, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    // The 10 pixels to spare on each side leave room for the largest shift, 7, so both crops stay
    // inside and show real picture up to their borders.
    const RgbImage big = video_clips::Blobs(c.w + 20, c.h + 20, 3);
    std::vector<uint8_t> reference, later;
    FlowLuminance(Crop(big, 10, 10, c.w, c.h), reference);
    // Moving the crop's origin by -dx moves its content by +dx. With dx = 5 it starts at column 5,
    // so what was at column 0 of the reference now shows at column 5.
    FlowLuminance(Crop(big, 10 - c.dx, 10 - c.dy, c.w, c.h), later);
    CameraShift camera;
    EXPECT_EQ(camera.From(later, c.w, c.h).response, 0.0);  // no reference yet
    camera.SetReference(reference, c.w, c.h);
    const Translation t = camera.From(later, c.w, c.h);
    EXPECT_NEAR(t.dx, c.dx, 0.25);
    EXPECT_NEAR(t.dy, c.dy, 0.25);
    EXPECT_GT(t.response, 0.5);
    EXPECT_TRUE(t.sure);
    // The buffer still holds w x h bytes while the call claims two more columns, so the size has
    // to be compared with the reference before any pixel is used.
    EXPECT_EQ(camera.From(later, c.w + 2, c.h).response, 0.0);  // another size
    std::vector<uint8_t> unrelated;
    FlowLuminance(video_clips::Blobs(c.w, c.h, 11), unrelated);
    EXPECT_FALSE(camera.From(unrelated, c.w, c.h).sure);
  }
}

// `picture` seen through the similarity `s` (a picture point p shows at s(p)), bilinear:
// the frame a camera that zoomed, turned and moved by `s` would see.
std::vector<uint8_t> SeenThrough(const std::vector<uint8_t>& picture, int w, int h, const Similarity& s) {
  // The loop runs over the output and asks where each pixel came from, so all of them get a value.
  // Pushing the source pixels forward would leave holes when zooming in.
  const Similarity back = s.Inverse();
  std::vector<uint8_t> out(picture.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Just under the last pixel, so that x0 + 1 stays a valid column: at width 160 the largest
      // fx is 158.999, giving x0 = 158 and a neighbour at 159. Points outside the picture repeat
      // its border.
      const double fx = std::clamp(back.X(x, y), 0.0, w - 1.001), fy = std::clamp(back.Y(x, y), 0.0, h - 1.001);
      const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
      const double u = fx - x0, v = fy - y0;
      const auto at = [&](int a, int b) { return picture[static_cast<size_t>(b) * w + a]; };
      out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::lround(
          (1 - v) * ((1 - u) * at(x0, y0) + u * at(x0 + 1, y0)) + v * ((1 - u) * at(x0, y0 + 1) + u * at(x0 + 1, y0 + 1))));
    }
  return out;
}

TEST(CameraZoom, FindsTheZoomTurnAndShiftOfTheWholeFrameAndNoneBetweenUnrelatedFrames) {
  // Zoomed about a point off the middle, turned a little and moved; the 800 x 600 frame is
  // averaged down first and its map still comes out in its own pixels.
  const struct {
    int w, h;
    double zoom, degrees, tx, ty;
  } cases[] = {{160, 120, 1.04, 0, 0, 0}, {160, 120, 0.97, 1.5, 2, -1}, {800, 600, 1.03, -1, -4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " zoom " + std::to_string(c.zoom));
    std::vector<uint8_t> reference, unrelated;
    FlowLuminance(video_clips::Blobs(c.w, c.h, 3), reference);
    FlowLuminance(video_clips::Blobs(c.w, c.h, 11), unrelated);
    Similarity s;
    s.a = c.zoom * std::cos(c.degrees * M_PI / 180);
    s.b = c.zoom * std::sin(c.degrees * M_PI / 180);
    // About (w / 3, h / 2), then moved.
    const double px = c.w / 3.0, py = c.h / 2.0;
    // Chosen so that (px, py) lands on (px + c.tx, py + c.ty). In the first case px = 53.33 and py
    // = 60 at zoom 1.04, so tx = 53.33 - 55.47 = -2.13 and ty = 60 - 62.4 = -2.4.
    s.tx = px - (s.a * px - s.b * py) + c.tx;
    s.ty = py - (s.b * px + s.a * py) + c.ty;
    const std::vector<uint8_t> later = SeenThrough(reference, c.w, c.h, s);
    CameraZoom camera;
    EXPECT_FALSE(camera.From(later, c.w, c.h).sure);  // no reference yet
    camera.SetReference(reference, c.w, c.h);
    const Similarity found = camera.From(later, c.w, c.h);
    ASSERT_TRUE(found.sure);
    // Where the map sends the frame's corners, within a fifth of a pixel.
    for (const auto& [x, y] : {std::pair<int, int>{0, 0}, {c.w - 1, 0}, {0, c.h - 1}, {c.w - 1, c.h - 1}}) {
      // Errors in zoom and angle grow with the distance from the fixed point, so the corners are
      // the strictest place to look. On the 800-wide frame, a zoom wrong by 0.0004 is already off
      // by 0.21 pixels at the far side.
      EXPECT_NEAR(found.X(x, y), s.X(x, y), 0.2) << x << ", " << y;
      EXPECT_NEAR(found.Y(x, y), s.Y(x, y), 0.2) << x << ", " << y;
    }
    EXPECT_FALSE(camera.From(later, c.w + 2, c.h).sure);  // another size
    EXPECT_FALSE(camera.From(unrelated, c.w, c.h).sure);
  }
}

TEST(FlickerMeter, MeasuresWarpingErrorOverTheKeptPixels) {
  const RgbImage a = SquareAt(30, 20), b = SquareAt(33, 22);
  FlickerMeter same, noisy;
  same.Add(a, a);
  same.Add(b, b);
  RgbImage b2 = b;
  // Flipping this bit changes a byte by 32. As 7 is not a multiple of 3, the changed bytes fall on
  // all three channels in turn.
  for (size_t i = 0; i < b2.pixels.size(); i += 7) b2.pixels[i] ^= 0x20;
  noisy.Add(a, a);
  noisy.Add(b, b2);
  // Small but not required to be 0, since carrying a moving square along an estimated flow is not
  // exact. The unmoving pair further down has to give exactly 0.
  EXPECT_LT(same.WarpingError(), 0.003);
  EXPECT_GT(noisy.WarpingError(), same.WarpingError() + 0.001);
  EXPECT_EQ(same.ColourError(), 0.0);
  EXPECT_GT(noisy.ColourError(), 0.0);
  FlickerMeter still;
  still.Add(a, a);
  still.Add(a, a);
  EXPECT_EQ(still.UnchangedShare(), 1.0);
  EXPECT_EQ(still.WarpingError(), 0.0);
}

// Segments cover every frame once, in order, with sizes that differ by at most one,
// also where N does not divide F, F is below N, or F * K would overflow a long's half.
TEST(SegmentRange, CoversEveryFrameOnce) {
  // The last case is for overflow: 4e18 * 3 = 1.2e19 is more than the 9.22e18 a 64-bit long can
  // hold, so the plain product of frames and segments cannot be formed.
  const long cases[][2] = {{36, 3}, {37, 3}, {2, 5}, {1, 1}, {1000003, 7}, {4000000000000000000L, 3}};
  for (const auto& c : cases) {
    const long frames = c[0];
    const int n = static_cast<int>(c[1]);
    // `next` carries the end of one segment to the begin of the following one, so a gap or an
    // overlap fails at once. The two extremes start at opposite ends, so the first segment
    // replaces them.
    long next = 0, smallest = frames, largest = 0;
    for (int k = 0; k < n; ++k) {
      const FrameRange r = SegmentRange(frames, k, n);
      EXPECT_EQ(r.begin, next) << frames << " frames, segment " << k << "/" << n;
      // An empty segment is allowed: 2 frames in 5 segments leave three of them with none.
      EXPECT_LE(r.begin, r.end);
      smallest = std::min(smallest, r.end - r.begin);
      largest = std::max(largest, r.end - r.begin);
      next = r.end;
    }
    EXPECT_EQ(next, frames) << frames << " frames in " << n;
    EXPECT_LE(largest - smallest, 1) << frames << " frames in " << n;
  }
  EXPECT_EQ(SegmentRange(36, 1, 3).begin, 12);
  EXPECT_EQ(SegmentRange(36, 3, 3).end, 0);  // no such segment
}

}  // namespace
