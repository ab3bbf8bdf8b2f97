// Small test clips made with the ffmpeg command from a small picture: a slow pan, a zoom,
// a still shot with noise, a clip with a sine audio track, one with a variable frame rate
// and one marked to be shown turned. The picture is asymmetric (red top half, blue bottom,
// a green square at the top left) so a flipped or turned frame shows.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/PictureFile.h"
#include "formats/RgbImage.h"

namespace video_clips {

// A temporary folder removed with the object.
struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/velmorant-video-XXXXXX";
    path = ::mkdtemp(name) ? name : "/tmp";
  }
  ~TempDir() {
    std::error_code ec;
    if (path != "/tmp") std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// w x h, RgbImage layout: top half red, bottom half blue, green square top left, with a
// gentle texture so optical flow has something to follow.
inline RgbImage Picture(int w, int h) {
  RgbImage p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = p.at(x, y);
      const bool top = y >= h / 2;
      const int t = ((x * 7 + y * 13) % 31) + ((x / 9 + y / 7) % 3) * 20;
      px[0] = static_cast<uint8_t>(top ? 200 + t / 2 : 20 + t);
      px[1] = static_cast<uint8_t>(30 + t);
      px[2] = static_cast<uint8_t>(top ? 20 + t : 200 + t / 2);
      if (x < w / 5 && y >= h - h / 5) {
        px[0] = 20;
        px[1] = 220;
        px[2] = 20;
      }
    }
  return p;
}

// w x h of soft random blobs (a seeded lattice every 8 pixels, blended bilinearly), red
// kept below 128: a texture with no period, so only a true motion matches it to itself.
inline RgbImage Blobs(int w, int h, uint32_t seed) {
  const int cols = w / 8 + 2, rows = h / 8 + 2;
  std::vector<uint8_t> lattice(static_cast<size_t>(cols) * rows * 3);
  for (uint8_t& v : lattice) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(seed >> 24);
  }
  RgbImage p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = x / 8, j = y / 8, u = x % 8, v = y % 8;
      for (int k = 0; k < 3; ++k) {
        const auto at = [&](int a, int b) { return lattice[(static_cast<size_t>(b) * cols + a) * 3 + k]; };
        const int sum = at(i, j) * (8 - u) * (8 - v) + at(i + 1, j) * u * (8 - v) + at(i, j + 1) * (8 - u) * v +
                        at(i + 1, j + 1) * u * v;
        p.at(x, y)[k] = static_cast<uint8_t>(k == 0 ? sum / 128 : sum / 64);
      }
    }
  return p;
}

inline bool Run(const std::string& command) {
  const std::string full = "ffmpeg -hide_banner -loglevel error -nostdin -y " + command;
  return std::system(full.c_str()) == 0;
}

// The clips below, each from `picture` (a PNG written with Picture(320, 240)).
inline std::string MakePicture(const TempDir& dir) {
  const RgbImage p = Picture(320, 240);
  const std::string path = dir / "picture.png";
  WritePictureFile(path, p.width, p.height, p.pixels.data(), nullptr);
  return path;
}

// 160 x 120, 24 frames a second, `frames` frames.
inline bool Pan(const std::string& picture, const std::string& out, int frames = 36) {
  return Run("-loop 1 -i " + picture + " -vf \"crop=160:120:'n*3':'n'\" -r 24 -frames:v " +
             std::to_string(frames) + " -pix_fmt yuv420p -c:v libx264 -crf 12 " + out);
}
inline bool Zoom(const std::string& picture, const std::string& out, int frames = 36) {
  return Run("-loop 1 -i " + picture + " -vf \"zoompan=z='1+0.01*on':d=1:s=160x120:fps=24\" -frames:v " +
             std::to_string(frames) + " -pix_fmt yuv420p -c:v libx264 -crf 12 " + out);
}
inline bool NoisyStill(const std::string& picture, const std::string& out, int frames = 36) {
  return Run("-loop 1 -i " + picture + " -vf \"scale=160:120,noise=alls=10:allf=t\" -r 24 -frames:v " +
             std::to_string(frames) + " -pix_fmt yuv420p -c:v libx264 -crf 12 " + out);
}
// The pan with a 440 Hz AAC track as long as the video.
inline bool PanWithSound(const std::string& picture, const std::string& out, int frames = 24) {
  return Run("-loop 1 -i " + picture + " -f lavfi -i sine=frequency=440:sample_rate=44100 -vf \"crop=160:120:'n*3':'n'\" "
             "-r 24 -frames:v " + std::to_string(frames) + " -t " + std::to_string(frames / 24.0) +
             " -pix_fmt yuv420p -c:v libx264 -crf 12 -c:a aac -shortest " + out);
}

}  // namespace video_clips
