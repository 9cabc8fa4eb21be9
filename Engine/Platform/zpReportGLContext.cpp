/*
 * Makes a hidden 1×1 window with an OpenGL context of a fixed pixel format and reads back what the
 * driver granted. A video reference is held for as long as the object lives. The constructor sets
 * the attributes, creates the window and then the context, and resets the attributes afterwards.
 * The destructor undoes these steps in reverse.
 */
#include "zpReportGLContext.h"

#include <SDL.h>

#include <string>

#include "zpDisplay.h"

namespace {

int Attribute(SDL_GLattr aAttribute) {
  int value = 0;
  // A failed query reads as 0, so an unreadable buffer counts as absent.
  return SDL_GL_GetAttribute(aAttribute, &value) == 0 ? value : 0;
}

}  // namespace

TzpReportGLContext::TzpReportGLContext() {
  zpVideoAcquire();
  // Resetting first keeps attributes left by other windows out of this format; resetting at the
  // end leaves defaults for the next window.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, 32);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    // The reason is copied before cleanup, whose SDL calls may replace the error text.
    const std::string error = SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    SDL_GL_ResetAttributes();
    zpVideoRelease();
    throw EzError("Cannot create the OpenGL context (single-buffered, 32 colour bits): " + error);
  }
  fWindow = window;
  fContext = context;
  SDL_GL_ResetAttributes();
}

TzpReportGLContext::~TzpReportGLContext() {
  // The context stops being current before deletion, and the video reference goes last, after the
  // window.
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(fWindow), nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(fContext));
  SDL_DestroyWindow(static_cast<SDL_Window*>(fWindow));
  zpVideoRelease();
}

int TzpReportGLContext::ColorBits() const { return Attribute(SDL_GL_BUFFER_SIZE); }
bool TzpReportGLContext::DoubleBuffered() const { return Attribute(SDL_GL_DOUBLEBUFFER) != 0; }
int TzpReportGLContext::DepthBits() const { return Attribute(SDL_GL_DEPTH_SIZE); }
int TzpReportGLContext::StencilBits() const { return Attribute(SDL_GL_STENCIL_SIZE); }
