/*
 * Copies the visible part of one chosen picture to the window with glDrawPixels, straight from
 * memory. The setters only store what to show; draw() asks ShownPicture() for the buffer, then
 * either resamples it into sampled_ or, at one to one, lets GL cut the part out of the full
 * picture. The marker goes on top and is used up by that draw.
 */
#include "views/OrigView.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>

#include "document/PaintDocument.h"
#include "views/WindowProjection.h"

OrigView::OrigView(int x, int y, int w, int h, const char* label) : Fl_Gl_Window(x, y, w, h, label) {}

void OrigView::SetMarker(int kind, int x, int y) {
  markerPending_ = true;
  markerKind_ = kind;
  markerX_ = x;
  markerY_ = y;
}

// A video frame wins over showType. Without one, document_ must be set; an edge or another image
// whose size is not width x height x 3 bytes gives way to the source.
const unsigned char* OrigView::ShownPicture() const {
  if (frame_) return frame_;
  const PaintDocument& doc = *document_;
  const size_t bytes = static_cast<size_t>(doc.width) * doc.height * 3;
  switch (showType) {
    case ShowType::kSource:
      break;
    case ShowType::kEdge:
      if (doc.edgeImage.size() == bytes) return doc.edgeImage.data();
      break;
    case ShowType::kAnother:
      if (doc.anotherLoaded && doc.anotherImage.size() == bytes) return doc.anotherImage.data();
      break;
    default:
      std::printf("Unknown show type\n");
      return nullptr;
  }
  return doc.sourceImage.data();
}

void OrigView::draw() {
  const int w = this->w(), h = this->h();
  if (!valid()) {
    glClearColor(0.7f, 0.7f, 0.7f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    SetWindowProjection(w, h);
  }
  glClear(GL_COLOR_BUFFER_BIT);
  if (!document_ || !document_->HasPicture()) {
    markerPending_ = false;
    return;
  }
  const PaintDocument& doc = *document_;
  const unsigned char* picture = ShownPicture();
  if (picture && !port_.OneToOne()) {
    int columns = 0, rows = 0;
    SampleView(picture, doc.width, doc.height, port_, w, h, sampled_, &columns, &rows);
    if (columns > 0 && rows > 0) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glWindowPos2i(0, h - rows);
      glDrawPixels(columns, rows, GL_RGB, GL_UNSIGNED_BYTE, sampled_.data());
    }
  } else if (picture) {
    const int columns = port_.ShownColumns(doc.width, w), rows = port_.ShownRows(doc.height, h);
    // The lowest row in view, counted from the picture's bottom.
    const int firstRow = std::max(doc.height - port_.scrollY - rows, 0);
    if (columns > 0 && rows > 0) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, doc.width);
      // With height 1000, scrollY 200 and 300 rows in view, firstRow is 500: rows 500 to 799 from
      // the bottom, which are 200 to 499 from the top.
      glPixelStorei(GL_UNPACK_SKIP_ROWS, firstRow);
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, port_.scrollX);
      glWindowPos2i(0, h - rows);
      glDrawPixels(columns, rows, GL_RGB, GL_UNSIGNED_BYTE, picture);
      // These settings outlive the draw; the resampled path sets only the alignment and would read
      // sampled_ with the wrong row length.
      glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
      glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    }
  }
  if (markerPending_ && markerKind_ != kMarkerEnd) {
    glPointSize(5.0f);
    glColor3ub(255, 0, 0);
    glBegin(GL_POINTS);
    glVertex2i(markerX_, h - 1 - markerY_);  // window row markerY_ from the top
    glEnd();
  }
  markerPending_ = false;
}
