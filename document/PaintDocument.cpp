/*
 * Loads pictures, derives the maps that painting reads from them, and saves the painting. A load
 * by path reads the file into a local RgbImage, hands it to the matching Set method to be checked
 * and installed, and ends in Loaded, which settles what becomes of the read warning. The source
 * picture has to come first, since its width and height are what an edge image or another image
 * must match. Installing a new source replaces the painting and the edge image and drops the
 * another image; SetSourceFrame is the in-place shortcut for further frames of the same size.
 */
#include "document/PaintDocument.h"

#include <cstdio>
#include <new>
#include <utility>

#include "analysis/ImageAnalysis.h"
#include "formats/PictureFile.h"

namespace {
const char kCantLoad[] = "Can't load bitmap file";
const char kDifferentDimension[] = "Different dimension!";

// Each factor is widened before multiplying: 50000 x 50000 is 2,500,000,000 pixels, more than a
// 32-bit int holds.
size_t PixelCount(int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h); }

// Luminance and the gradient of its blur: the maps every loaded picture gets. The blur
// itself is only the gradient's input, and not worth keeping (4 bytes a pixel).
void ComputeMaps(const std::vector<uint8_t>& rgb, int w, int h, std::vector<uint8_t>& luminance,
                 std::vector<float>& gx, std::vector<float>& gy, std::vector<float>& magnitude) {
  const size_t n = PixelCount(w, h);
  luminance.assign(n, 0);
  std::vector<float> blurred(n, 0.0f);
  gx.assign(n, 0.0f);
  gy.assign(n, 0.0f);
  magnitude.assign(n, 0.0f);
  // The order matters: the blur reads the luminance just written, and the gradient reads the blur.
  ComputeLuminance(rgb.data(), w, h, luminance.data());
  BlurLuminance(blurred.data(), luminance.data(), w, h);
  ComputeGradient(gx.data(), gy.data(), magnitude.data(), blurred.data(), w, h);
}

// The gradient magnitude alone, the same bits ComputeMaps gives, for the edge image; the
// luminance and its blur go through the buffers given (each pass writes all of its map).
void EdgeMagnitude(const uint8_t* rgb, int w, int h, uint8_t* luminance, float* blurred, float* magnitude) {
  ComputeLuminance(rgb, w, h, luminance);
  BlurLuminance(blurred, luminance, w, h);
  ComputeGradientMagnitude(magnitude, blurred, w, h);
}

// Makes its own buffers for a single run, so it can throw bad_alloc; both callers catch it and
// leave the document's pictures as they were.
std::vector<float> EdgeMagnitude(const std::vector<uint8_t>& rgb, int w, int h) {
  const size_t n = PixelCount(w, h);
  std::vector<float> blurred(n), magnitude(n);
  std::vector<uint8_t> luminance(n);
  EdgeMagnitude(rgb.data(), w, h, luminance.data(), blurred.data(), magnitude.data());
  return magnitude;
}

// The program's long-standing words, then both sizes, so the user sees what to fix.
std::string DimensionMismatch(const RgbImage& picture, int width, int height) {
  std::string text = std::string(kDifferentDimension) + "\nThis picture is " + std::to_string(picture.width) + " x " +
                     std::to_string(picture.height) + "; ";
  // The document's width starts at -1 and turns positive only once a source picture is installed.
  if (width <= 0) return text + "no picture is loaded yet.";
  return text + "the loaded one is " + std::to_string(width) + " x " + std::to_string(height) + ".";
}

// The name without its folders, for the title bar.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
void Release(std::vector<uint8_t>& v) { std::vector<uint8_t>().swap(v); }
void Release(std::vector<float>& v) { std::vector<float>().swap(v); }
}  // namespace

void PaintDocument::Alert(const std::string& message) {
  if (host_)
    host_->Alert(message);
  else
    std::fprintf(stderr, "%s\n", message.c_str());
}

bool PaintDocument::ReadPicture(const std::string& path, RgbImage& picture) {
  std::string reason;
  // Cleared up front so that a failed read leaves no warning from an earlier load; the new one is
  // stored only after success.
  loadWarning.clear();
  std::string warning;
  if (!ReadPictureFile(path, picture, &reason, &warning)) {
    Alert(std::string(kCantLoad) + "\n\n" + path + ": " + reason);
    return false;
  }
  loadWarning = std::move(warning);
  return true;
}

// Callers run the Set method as an argument to this, so the picture is already installed or
// refused when it starts. The result is passed through unchanged, which lets a load end in one
// return.
bool PaintDocument::Loaded(const std::string& path, bool installed) {
  if (!installed)
    loadWarning.clear();
  else if (!loadWarning.empty())
    std::fprintf(stderr, "velmorant: warning: %s: %s\n", path.c_str(), loadWarning.c_str());
  return installed;
}

bool PaintDocument::LoadImage(const std::string& path, float edgeThreshold) {
  RgbImage picture;
  if (!ReadPicture(path, picture)) return false;
  // Named before the host hears of the picture, so its title can show the name.
  std::string oldName = std::move(pictureName);
  pictureName = BaseName(path);
  if (Loaded(path, SetSourceImage(std::move(picture), edgeThreshold))) return true;
  // The picture was refused, so the one still loaded gets its own name back.
  pictureName = std::move(oldName);
  return false;
}

bool PaintDocument::SetSourceImage(RgbImage picture, float edgeThreshold, bool brushMaps, bool edges) {
  const int w = picture.width, h = picture.height;
  // The byte count must agree with the sides, because the passes below work through bare pointers
  // sized by w and h: a 4 x 2 picture needs exactly 24 bytes.
  if (w <= 0 || h <= 0 || picture.pixels.size() != PixelCount(w, h) * 3) {
    Alert(std::string(kCantLoad) + "\n\nThe picture is empty.");
    return false;
  }
  // Everything new is made before anything old goes, so a picture too large for the
  // memory leaves the loaded one as it was.
  std::vector<uint8_t> newPainting, newLuminance, newEdges;
  std::vector<float> gx, gy, magnitude;
  try {
    newPainting.assign(PixelCount(w, h) * 3, 0);
    if (brushMaps)
      ComputeMaps(picture.pixels, w, h, newLuminance, gx, gy, magnitude);
    else if (edges)
      magnitude = EdgeMagnitude(picture.pixels, w, h);
    newEdges.assign(PixelCount(w, h) * 3, 0);
  } catch (const std::bad_alloc&) {
    Alert(std::string(kCantLoad) + "\n\nThere is not enough memory for a " + std::to_string(w) + " x " +
          std::to_string(h) + " picture.");
    return false;
  }
  // With neither brushMaps nor edges the magnitude is empty, and the zero-filled edge image is
  // installed as it is.
  if (!magnitude.empty()) ThresholdEdges(magnitude.data(), edgeThreshold, newEdges.data(), w, h);
  width = paintWidth = w;
  height = paintHeight = h;
  // From here on the buffers only change hands by moves, which allocate nothing, so the
  // installation cannot stop halfway.
  sourceImage = std::move(picture.pixels);
  painting = std::move(newPainting);
  luminance = std::move(newLuminance);
  gradientX = std::move(gx);
  gradientY = std::move(gy);
  edgeImage = std::move(newEdges);

  // These were matched to the old picture's size, so they go with it.
  Release(anotherImage);
  Release(anotherGradientX);
  Release(anotherGradientY);
  anotherLoaded = 0;
  return true;
}

bool PaintDocument::SetSourceFrame(const RgbImage& picture, float edgeThreshold, bool edges) {
  const int w = picture.width, h = picture.height;
  const size_t bytes = PixelCount(w, h) * 3;
  // Working in place needs the source, painting and edge buffers already at this frame's size.
  // Brush maps or an another image rule it out too: SetSourceImage would empty them, while the
  // path below does not touch them.
  const bool sameKind = HasPicture() && w == width && h == height && w == paintWidth && h == paintHeight &&
                        picture.pixels.size() == bytes && sourceImage.size() == bytes && painting.size() == bytes &&
                        edgeImage.size() == bytes && luminance.empty() && gradientX.empty() && !anotherLoaded;
  if (!sameKind) return SetSourceImage(picture, edgeThreshold, false);
  if (!edges) {
    std::copy(picture.pixels.begin(), picture.pixels.end(), sourceImage.begin());
    return true;
  }
  const size_t n = PixelCount(w, h);
  try {
    // Sized before the source is overwritten, so running out of memory leaves the previous frame
    // whole. For later frames of the same size these calls allocate nothing.
    frameLuminance_.resize(n);
    frameBlurred_.resize(n);
    frameMagnitude_.resize(n);
  } catch (const std::bad_alloc&) {
    Alert(std::string(kCantLoad) + "\n\nThere is not enough memory for a " + std::to_string(w) + " x " +
          std::to_string(h) + " picture.");
    return false;
  }
  std::copy(picture.pixels.begin(), picture.pixels.end(), sourceImage.begin());
  EdgeMagnitude(sourceImage.data(), w, h, frameLuminance_.data(), frameBlurred_.data(), frameMagnitude_.data());
  ThresholdEdges(frameMagnitude_.data(), edgeThreshold, edgeImage.data(), w, h);
  return true;
}

bool PaintDocument::LoadEdgeImage(const std::string& path) {
  RgbImage picture;
  if (!ReadPicture(path, picture)) return false;
  return Loaded(path, SetEdgeImage(std::move(picture)));
}

bool PaintDocument::SetEdgeImage(RgbImage picture) {
  // Before a source is loaded the width is -1, which no real picture matches, so this refusal
  // covers that case as well.
  if (picture.width != width || picture.height != height) {
    Alert(DimensionMismatch(picture, width, height));
    return false;
  }
  edgeImage = std::move(picture.pixels);
  return true;
}

bool PaintDocument::LoadAnotherImage(const std::string& path) {
  RgbImage picture;
  if (!ReadPicture(path, picture)) return false;
  return Loaded(path, SetAnotherImage(std::move(picture)));
}

bool PaintDocument::SetAnotherImage(RgbImage picture) {
  if (picture.width != width || picture.height != height) {
    Alert(DimensionMismatch(picture, width, height));
    return false;
  }
  anotherImage = std::move(picture.pixels);
  std::vector<float> magnitude;  // nothing reads the another image's
  // The luminance map is shared: its contents become this picture's, while the source's gradientX
  // and gradientY stay as they were.
  ComputeMaps(anotherImage, width, height, luminance, anotherGradientX, anotherGradientY, magnitude);
  anotherLoaded = 1;
  return true;
}

bool PaintDocument::SaveImage(const std::string& path, std::string* reason) const {
  // A painting exists, all black, from the moment a source is installed, so this refuses a save
  // made before the first one.
  if (painting.empty()) {
    if (reason) *reason = "there is nothing to save yet: load a picture with \"Load Image...\" first.";
    return false;
  }
  return WritePictureFile(path, paintWidth, paintHeight, painting.data(), reason);
}

// Works from sourceImage, so an edge image installed by SetEdgeImage is overwritten too. The old
// edges are touched only once the new magnitude is complete.
void PaintDocument::RecomputeEdges(float edgeThreshold) {
  if (!HasPicture() || edgeImage.size() != PixelCount(width, height) * 3) return;
  std::vector<float> magnitude;
  try {
    magnitude = EdgeMagnitude(sourceImage, width, height);
  } catch (const std::bad_alloc&) {
    Alert("There is not enough memory to compute the edge image; it is left as it was.");
    return;
  }
  ThresholdEdges(magnitude.data(), edgeThreshold, edgeImage.data(), width, height);
}

// Coordinates outside the picture read the nearest border pixel: in a picture 10 wide and 5 high,
// (12, 2) becomes (9, 2), at byte (2 * 10 + 9) * 3 = 87. The pointer leads into sourceImage, so it
// must not be kept across the installation of a new source.
const uint8_t* PaintDocument::GetSourcePixel(int x, int y) const {
  if (x < 0)
    x = 0;
  else if (x >= width)
    x = width - 1;
  if (y < 0)
    y = 0;
  else if (y >= height)
    y = height - 1;
  return &sourceImage[(static_cast<size_t>(y) * width + x) * 3];
}
