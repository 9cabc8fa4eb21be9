/*
 * Holds the OpenGL side of the render window: the GL library is loaded on creation and unloaded on
 * destruction, InitWindow builds the context for the render settings, and Run drives the main
 * loop. InitWindow must come before Run. It sets fRenderingContext, without which SetupProjection
 * does nothing, and it installs the resize hook that redoes the projection.
 */
#include "zGLWnd.h"

#include <epoxy/gl.h>

#include "../Platform/zpDisplay.h"
#include "../Platform/zpTime.h"
#include "../Platform/zpWindow.h"

TzGLWindow::TzGLWindow() { WindowCreated(); }

TzGLWindow::~TzGLWindow() { WindowDestroying(); }

void TzGLWindow::WindowCreated() {
  // The flag pairs each load with exactly one unload in WindowDestroying, so a repeated call loads
  // nothing twice.
  if (fLibraryLoaded) return;
  if (!zpLoadGLLibrary()) throw EzError("Cannot load the OpenGL library");
  fLibraryLoaded = true;
}

void TzGLWindow::WindowDestroying() {
  // The context goes before the library is unloaded, and the cleared pointers make a later
  // SetupProjection return early.
  if (fHandle) fHandle->DestroyGLContext();
  fRenderingContext = nullptr;
  fDeviceContext = nullptr;
  if (fLibraryLoaded) {
    fLibraryLoaded = false;
    zpUnloadGLLibrary();
  }
}

void TzGLWindow::SetVSync(bool aDoSync) {
  // A driver without swap control keeps its own behaviour.
  fHandle->SetSwapInterval(aDoSync ? 1 : 0);
}

void TzGLWindow::InitWindow(const TzRenderSettings* aSettings) {
  if (!aSettings) throw EzError("InitWindow: no render settings");
  if (aSettings->FullScreen) {
    SetTop(0);
    SetLeft(0);
    SetClientWidth(aSettings->Width);
    SetClientHeight(aSettings->Height);
  } else {
    SetWindowStyle(WindowStyleSet({wsBorder, wsSysMenu, wsMinimize}));
    SetClientWidth(aSettings->Width);
    SetClientHeight(aSettings->Height);
    MoveToScreenCenter();
  }

  // The screen effects render into their own buffers and need none here.
  if (aSettings->PostEffects) {
    // With screen effects on, the window asks for neither a depth nor a stencil buffer.
    fDepthBits = 0;
    fStencilBits = 0;
  } else {
    fDepthBits = 24;
    fStencilBits = 8;
  }

  try {
    fHandle->CreateGLContext(zpCurrentDisplayMode().Depth, fDepthBits, fStencilBits);
  } catch (const EzError& e) {
    // Settings the screen cannot take fail every start: tell the player the way out.
    throw EzError(e.Message() + u"\nStarting the game with -safe resets the screen settings.");
  }
  fRenderingContext = fHandle->GLContext();
  fDeviceContext = fHandle.get();
  if (aSettings->FullScreen) zpEnterFullScreen(*fHandle);

  SetVSync(aSettings->VSync);
  fOnResize = [this] { SetupProjection(); };
  SetupProjection();
}

void TzGLWindow::SetupProjection() {
  if (!fRenderingContext) return;
  fHandle->MakeGLContextCurrent();
  const int32_t w = ClientWidth();
  const int32_t h = ClientHeight();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // This gives one unit per pixel with the origin top left and y growing downwards. At 800x600,
  // (0,0) is the top-left corner and (800,600) the bottom-right.
  glOrtho(0, w, h, 0, 1, -1);
  glViewport(0, 0, w, h);
  glMatrixMode(GL_MODELVIEW);
}

void TzGLWindow::Run() {
  Show();
  while (!fTerminated) {
    zpDispatchEvents();
    if (fOnRender) fOnRender();
    fHandle->SwapBuffers();
    // Only an inactive window sleeps between passes; an active one loops straight on.
    if (!Active()) zpSleep(20);
  }
}
