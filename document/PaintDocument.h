// PaintDocument: everything the user paints from and into.
// Owns the source picture, the painting, the edge image, the another image, every map
// derived from them (RgbImage layout; float and byte maps one value per pixel, row 0 at
// the bottom). Loads return whether they succeeded; a failed load changes nothing and tells
// the host why. The host (the GUI, or nothing in tools) shows alerts; the caller of a load
// decides what follows from it. The edge
// threshold is given with each call that makes an edge image. Knows nothing of brushes.
// A picture read from a slightly damaged file loads with a warning, kept in loadWarning
// and printed on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/RgbImage.h"

class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  virtual void Alert(const std::string& message) = 0;
};

class PaintDocument {
 public:
  PaintDocument() = default;
  PaintDocument(const PaintDocument&) = delete;
  PaintDocument& operator=(const PaintDocument&) = delete;

  void SetHost(DocumentHost* host) { host_ = host; }

  // A new source image gets the edge image of its gradient at `edgeThreshold`.
  bool LoadImage(const std::string& path, float edgeThreshold);
  bool LoadEdgeImage(const std::string& path);
  bool LoadAnotherImage(const std::string& path);
  // Installs a picture already in memory as the source image, as LoadImage does. Without
  // brushMaps only the edge image is made, and the luminance and gradient maps, which only
  // the brushes read, stay empty (a headless Paintly run needs none of them).
  // Without brushMaps and edges the edge image is black (no edges), for a run that never
  // reads it.
  bool SetSourceImage(RgbImage picture, float edgeThreshold, bool brushMaps = true, bool edges = true);
  // The next of a run of pictures of one size (a video's frames) after SetSourceImage
  // without brushMaps: the same source and edge image it would give, made in the buffers
  // in place, and the painting kept as it is for the next run to paint over or repaint.
  // Without `edges` the edge image is left as it was, for runs that never read it.
  // Anything else is passed to SetSourceImage.
  bool SetSourceFrame(const RgbImage& picture, float edgeThreshold, bool edges = true);
  bool SetAnotherImage(RgbImage picture);
  bool SetEdgeImage(RgbImage picture);
  // Writes the painting in the format its name's extension gives (PictureFile.h). False,
  // with *reason, when it could not, an existing file of that name left untouched.
  bool SaveImage(const std::string& path, std::string* reason) const;
  // "Do it": recomputes the edge image from the gradient with `edgeThreshold`. The
  // gradient's magnitude is made anew each time rather than kept (4 bytes a pixel).
  void RecomputeEdges(float edgeThreshold);

  bool HasPicture() const { return !sourceImage.empty(); }
  const uint8_t* GetSourcePixel(int x, int y) const;  // clamped into the picture
  const char* GetImageName() const { return ""; }

  int width = -1;
  int height = 0;
  int paintWidth = 0;
  int paintHeight = 0;
  std::vector<uint8_t> sourceImage;
  std::vector<uint8_t> painting;
  std::vector<uint8_t> edgeImage;
  std::vector<float> gradientX;
  std::vector<float> gradientY;
  std::vector<uint8_t> anotherImage;
  std::vector<float> anotherGradientX;
  std::vector<float> anotherGradientY;
  int anotherLoaded = 0;
  std::vector<uint8_t> luminance;
  // What the last load from a file (of any of the three pictures) warned about, without the
  // file's name: a slightly damaged file read all the same. Empty when it had nothing to say.
  std::string loadWarning;
  // The file name (no folders) of the picture LoadImage loaded; empty before that.
  std::string pictureName;

 private:
  bool ReadPicture(const std::string& path, RgbImage& picture);
  // After a load from path: prints its warning when the picture was installed, forgets it otherwise.
  bool Loaded(const std::string& path, bool installed);
  void Alert(const std::string& message);

  DocumentHost* host_ = nullptr;
  // SetSourceFrame's passes towards the edge image, kept from frame to frame.
  std::vector<uint8_t> frameLuminance_;
  std::vector<float> frameBlurred_, frameMagnitude_;
};
