/*
 * Sets up an OpenGL context through EGL without any surface, so drawing needs a framebuffer
 * object. Create stops at the first step that fails and gives the reason; the destructor releases
 * whatever had been reached by then.
 */
#include "canvas/HeadlessGl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

HeadlessGl::~HeadlessGl() {
  if (!display_) return;
  EGLDisplay d = static_cast<EGLDisplay>(display_);
  // A context that is still current would only be marked for deletion, so it is let go first.
  eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(d, static_cast<EGLContext>(context_));
  eglTerminate(d);
}

bool HeadlessGl::Create(std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return fail("EGL has no eglGetPlatformDisplayEXT");
  EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (d == EGL_NO_DISPLAY) return fail("no surfaceless EGL display (is Mesa's EGL installed?)");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(d, &major, &minor)) return fail("eglInitialize failed");
  // Stored only once initialised, so the destructor terminates nothing that was never started.
  display_ = d;
  // Decides which API eglCreateContext makes a context for; the default is OpenGL ES.
  if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL cannot bind desktop OpenGL");
  const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                               EGL_NONE};
  EGLContext c = eglCreateContext(d, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (c == EGL_NO_CONTEXT) return fail("could not create an OpenGL compatibility context");
  context_ = c;
  if (!MakeCurrent()) return fail("could not make the OpenGL context current");
  return true;
}

bool HeadlessGl::MakeCurrent() {
  return eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)) == EGL_TRUE;
}
