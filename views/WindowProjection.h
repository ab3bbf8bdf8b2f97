// Both views draw in window pixels: one unit per pixel, y up from the bottom edge, the
// modelview offset by 0.375 so integer coordinates land on pixel centres.
#pragma once

#include <GL/gl.h>

inline void SetWindowProjection(int w, int h) {
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, 0, h, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.375f, 0.375f, 0.0f);
}
