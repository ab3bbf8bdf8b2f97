// OrigView: the source view, the right half of the main window.
// Shows the source image, the edge image or the another image (the source image while
// none is loaded), or a video's frame while one is painted, as `showType` says: the part the ViewPort names (the canvas view's), grey
// around it.
// While the user paints with the left button, a red 5 x 5 marker shows the pointer's
// place; it is drawn once per marker set and gone at the next redraw. Takes no input.
#pragma once

#include <FL/Fl_Gl_Window.H>

#include <cstdint>
#include <vector>

#include "views/ViewPort.h"

class PaintDocument;

enum class ShowType { kSource, kEdge, kAnother };

class OrigView : public Fl_Gl_Window {
 public:
  enum MarkerKind { kMarkerBegin = 0, kMarkerMove = 1, kMarkerEnd = 2 };

  OrigView(int x, int y, int w, int h, const char* label);

  void SetDocument(PaintDocument* doc) { document_ = doc; }
  void ResizeWindow(int w, int h) { resize(x(), y(), w, h); }
  void Refresh() { redraw(); }
  void SetViewPort(const ViewPort& port) {
    port_ = port;
    redraw();
  }
  // (x, y) in the canvas's window coordinates, which match this view's.
  void SetMarker(int kind, int x, int y);
  // While a video is painted: shows this frame (the document's size, RgbImage layout)
  // instead of the document's pictures; nullptr ends that. The caller keeps it alive.
  void ShowFrame(const uint8_t* rgb) {
    frame_ = rgb;
    redraw();
  }

  void draw() override;
  // The picture shown (width x height, RgbImage layout), or nullptr.
  const unsigned char* ShownPicture() const;

  ShowType showType = ShowType::kSource;

 private:

  PaintDocument* document_ = nullptr;
  const uint8_t* frame_ = nullptr;
  ViewPort port_;
  std::vector<uint8_t> sampled_;
  bool markerPending_ = false;
  int markerKind_ = kMarkerBegin;
  int markerX_ = 0, markerY_ = 0;
};
