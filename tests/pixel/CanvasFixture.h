// Shared set-up for pixel tests: a canvas of the picture's size, a document holding the
// picture and the brushes. The canvas uses two threads unless a test says otherwise, so
// the banded filling is what every test sees.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "canvas/Canvas.h"
#include "document/PaintDocument.h"
#include "formats/RgbImage.h"

using Rgb = std::array<uint8_t, 3>;

class CanvasFixture : public ::testing::Test {
 protected:
  void SetUp() override { canvas.SetThreads(2); }

  // Loads `picture` as the source image and makes a black canvas of its size.
  void Load(const RgbImage& picture) {
    ASSERT_TRUE(document.SetSourceImage(picture, settings.edgeThreshold));
    std::string error;
    ASSERT_TRUE(canvas.Create(picture.width, picture.height, &error)) << error;
  }

  // The canvas read back, as a picture.
  RgbImage Pixels() {
    RgbImage out(canvas.width(), canvas.height());
    canvas.ReadBack(out.pixels.data());
    return out;
  }

  static Rgb At(const RgbImage& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2]};
  }

  BrushSettings settings;
  PaintDocument document;
  BrushTable brushes{document, settings};
  Canvas canvas;
};

// A picture with a distinct colour in every pixel: channels from x, y and both.
inline RgbImage CoordinatePicture(int w, int h) {
  RgbImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
      p[1] = static_cast<uint8_t>(y * 255 / (h > 1 ? h - 1 : 1));
      p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 0xff);
    }
  return img;
}

inline RgbImage SolidPicture(int w, int h, Rgb c) {
  RgbImage img(w, h);
  for (size_t i = 0; i < img.pixels.size(); i += 3) {
    img.pixels[i] = c[0];
    img.pixels[i + 1] = c[1];
    img.pixels[i + 2] = c[2];
  }
  return img;
}
