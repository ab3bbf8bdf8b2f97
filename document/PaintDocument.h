// PaintDocument: everything the user paints from and into.
// Owns the source picture, the painting, the edge image, the another image, every map
// derived from them (RgbImage layout; float and byte maps one value per pixel, row 0 at
// the bottom), the six brushes and the Paintly engine. Loads return 1 or 0; a failed load
// changes nothing and tells the host why. The host (the GUI, or nothing in tools) shows
// alerts and resizes windows; the settings are the brush parameters the GUI edits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brushes/Brush.h"
#include "brushes/BrushSettings.h"
#include "document/RgbImage.h"

class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  virtual void Alert(const std::string& message) = 0;
  // A new source picture of w x h is in place (maps computed, painting black).
  virtual void PictureLoaded(int w, int h) = 0;
};

class PaintDocument {
 public:
  static constexpr int kBrushCount = 6;

  explicit PaintDocument(BrushSettings* settings);
  ~PaintDocument();

  void SetHost(DocumentHost* host) { host_ = host; }
  // Pictures with a side above this are refused at load (the canvas cannot hold them).
  void SetMaxPictureSide(int side) { maxPictureSide_ = side; }

  int LoadImage(const std::string& path);
  int LoadEdgeImage(const std::string& path);
  int LoadAnotherImage(const std::string& path);
  // Installs a picture already in memory as the source image, as LoadImage does.
  int SetSourceImage(RgbImage picture);
  int SetAnotherImage(RgbImage picture);
  int SetEdgeImage(RgbImage picture);
  // Writes the painting as BMP, PNG or JPEG by the name's extension (PictureFile.h). 1 on
  // success; 0 (after an alert) otherwise, an existing file of that name left untouched.
  int SaveImage(const std::string& path);
  // "Do it": recomputes the edge image from the gradient with settings->edgeThreshold.
  void RecomputeEdges();

  bool HasPicture() const { return !sourceImage.empty(); }
  const uint8_t* GetSourcePixel(int x, int y) const;  // clamped into the picture
  const char* GetImageName() const { return ""; }
  int GetSize() const { return settings->GetSize(); }
  void SetCurrentBrush(int index);
  Brush* GetBrush(int index) const { return brushes_[index].get(); }

  int width = -1;
  int height = 0;
  int paintWidth = 0;
  int paintHeight = 0;
  std::vector<uint8_t> sourceImage;
  std::vector<uint8_t> painting;
  std::vector<uint8_t> edgeImage;
  std::vector<float> blurredLuminance;
  std::vector<float> gradientMagnitude;
  std::vector<float> gradientX;
  std::vector<float> gradientY;
  std::vector<uint8_t> anotherImage;
  std::vector<float> anotherBlurredLuminance;
  std::vector<float> anotherGradientMagnitude;
  std::vector<float> anotherGradientX;
  std::vector<float> anotherGradientY;
  int anotherLoaded = 0;
  Brush* currentBrush = nullptr;
  BrushSettings* settings;
  std::vector<uint8_t> luminance;

 private:
  bool ReadPicture(const std::string& path, RgbImage& picture);
  void Alert(const std::string& message);

  DocumentHost* host_ = nullptr;
  int maxPictureSide_ = 16384;
  std::unique_ptr<Brush> brushes_[kBrushCount];
};
