// HeadlessGl: an OpenGL context without a window or X server, for tests and tools.
// EGL on Mesa's surfaceless platform with a desktop OpenGL compatibility context; the
// canvas framebuffer is then the only render target. Create() makes it current.
#pragma once

#include <string>

class HeadlessGl {
 public:
  HeadlessGl() = default;
  ~HeadlessGl();
  HeadlessGl(const HeadlessGl&) = delete;
  HeadlessGl& operator=(const HeadlessGl&) = delete;

  bool Create(std::string* error);
  bool MakeCurrent();

 private:
  void* display_ = nullptr;
  void* context_ = nullptr;
};
