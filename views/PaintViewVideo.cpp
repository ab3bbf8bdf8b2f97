// PaintView's video run: the batch tool's chain of frames (VideoRun) on a painter of its
// own, so the document, its undo steps and stroke records stay untouched while it works
// and the frames written are the ones the batch tool writes for the same settings and seed.
#include <FL/Fl.H>
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "document/PaintDocument.h"
#include "painter/Painter.h"
#include "views/PaintView.h"
#include "views/PaintViewHost.h"
#include "views/StatusText.h"

namespace {
double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
constexpr double kBarInterval = 0.1;
}  // namespace

void PaintView::PresentPicture(const RgbImage& picture) {
  make_current();
  PaintingTexture::View view;
  view.port = port_;
  view.width = w();
  view.height = h();
  texture_.Update(picture.pixels.data(), picture.width, picture.height, view,
                  PixelRect{0, 0, picture.width, picture.height});
  glClear(GL_COLOR_BUFFER_BIT);
  texture_.Draw();
  swap_buffers();
}

void PaintView::PerformVideo() {
  VideoPainter runPainter(painter_->canvas().threads());

  // The last whole frame and its painting: the document takes them at the end.
  RgbImage lastSource, lastPainting;
  long framesDone = 0, frames = 0;
  bool stopAsked = false;
  double lastBar = 0;
  lastStopCheck_ = Seconds();
  host_->ShowVideoProgress(0, 0, 0);
  make_current();

  const auto stop = [&] {
    if (!stopAsked && StopRequested()) stopAsked = true;
    return stopAsked;
  };
  // Within a frame: only the bar moves (by the frame's share) and Escape or Cancel is heard.
  const RunCallback strokes = [&](const RunProgress& p) {
    const double now = Seconds();
    if (frames > 0 && now - lastBar >= kBarInterval) {
      lastBar = now;
      host_->ShowVideoProgress(framesDone, frames, (framesDone + p.fraction) / frames);
      make_current();
    }
    return stop();
  };
  const FramePainter paint = runPainter.Frames(paintlyParams_, videoEdgeThreshold_, strokes);
  const auto frameDone = [&](const VideoProgress& p) {
    framesDone = p.framesDone;
    frames = p.frames;
    lastSource = *p.source;
    lastPainting = *p.painting;
    PresentPicture(lastPainting);
    host_->ShowVideoFrame(&lastSource);
    lastBar = Seconds();
    host_->ShowVideoProgress(framesDone, frames, frames > 0 ? static_cast<double>(framesDone) / frames : 0);
    make_current();
    return stop();
  };

  std::string message;
  const bool painted = PaintVideo(videoJob_, paint, frameDone, nullptr, &message);
  host_->ShowRunProgress(nullptr);
  host_->ShowVideoFrame(nullptr);

  PaintDocument& doc = painter_->document();
  std::string error;
  if (framesDone > 0 && lastSource.width == doc.width && lastSource.height == doc.height) {
    if (doc.SetSourceImage(lastSource, videoEdgeThreshold_) && painter_->PictureChanged(&error))
      painter_->ReplacePainting(lastPainting.pixels.data());
    else if (!error.empty())
      pendingError_ = error;
    texture_.Reset();
  }
  const std::string name = std::filesystem::path(videoJob_.out).filename().string();
  if (painted) {
    host_->Report(VideoEndedText(name, false, framesDone, frames));
  } else if (stopAsked) {
    std::printf("Video stopped.\n");
    std::fflush(stdout);
    host_->Report(VideoEndedText(name, true, framesDone, frames));
  } else {
    pendingError_ = "Can't paint the video\n\n" + message;
  }
}
