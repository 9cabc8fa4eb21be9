// The OpenGL render window: the context for the render settings, the pixel projection of the
// client area, VSync and the main loop.
#pragma once

#include "zWindow.h"

class TzGLWindow : public TzRenderWindow {
 public:
  TzGLWindow();
  ~TzGLWindow() override;

  void WindowCreated() override;
  void WindowDestroying() override;
  void SetVSync(bool aDoSync) override;
  // Style and size for the settings, then the OpenGL context (raises EzError when it cannot
  // be made), VSync and the projection, which also runs on every size change.
  void InitWindow(const TzRenderSettings* aSettings) override;
  // Show; until a close request: dispatch all events, OnRender, swap, and sleep 20 ms while
  // the window is not active.
  void Run() override;

  // The OpenGL context and the window it draws into (null before InitWindow).
  void* RenderingContext() const { return fRenderingContext; }
  void* DeviceContext() const { return fDeviceContext; }
  int32_t DepthBits() const { return fDepthBits; }
  int32_t StencilBits() const { return fStencilBits; }

 private:
  void SetupProjection();

  void* fRenderingContext = nullptr;
  void* fDeviceContext = nullptr;
  int32_t fStencilBits = 0;
  int32_t fDepthBits = 0;
  bool fLibraryLoaded = false;
};
