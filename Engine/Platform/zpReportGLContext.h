// A plain OpenGL context for reading the driver's facts: single-buffered, 32 colour bits, no
// depth, stencil or accumulation buffers, on a hidden window of its own. Current while it
// lives; destroyed with the object.
#pragma once

class TzpReportGLContext {
 public:
  // Raises EzError with the system's reason when no such context can be made.
  TzpReportGLContext();
  ~TzpReportGLContext();
  TzpReportGLContext(const TzpReportGLContext&) = delete;
  TzpReportGLContext& operator=(const TzpReportGLContext&) = delete;

  // What the pixel format has (for tests).
  int ColorBits() const;
  bool DoubleBuffered() const;
  int DepthBits() const;
  int StencilBits() const;

 private:
  void* fWindow = nullptr;   // SDL_Window
  void* fContext = nullptr;  // SDL_GLContext
};
