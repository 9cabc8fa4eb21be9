// A top-level window with an OpenGL surface, and the event pump that turns system events
// into the Windows-style events the engine's window classes deliver.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "../Core/zTypes.h"

enum TzpEventKind : uint8_t {
  pekResize,       // client size changed
  pekClose,        // close request (close box, window manager, quit request)
  pekKeyDown,      // Key, Shift (repeats arrive as further key downs)
  pekKeyUp,        // Key, Shift
  pekChar,         // Char: one UTF-16 code unit
  pekMouseMove,    // X, Y, Shift (Shift and Ctrl only)
  pekMouseDown,    // X, Y, Button (0 left, 1 right, 2 middle), Shift
  pekMouseUp,      // X, Y, Button, Shift
  pekMouseWheel,   // X, Y, Wheel (multiples of 120, positive away from the user)
  pekFocusGained,
  pekFocusLost,
};

struct TzpEvent {
  TzpEventKind Kind = pekResize;
  uint16_t Key = 0;
  TzShiftState Shift = 0;
  uint16_t X = 0, Y = 0;
  uint8_t Button = 0;
  int16_t Wheel = 0;
  char16_t Char = 0;
};

// How the window looks; how much of it applies is up to the window manager.
struct TzpWindowStyle {
  bool Border = false;      // caption and border; false: popup with a thin border
  bool SysMenu = true;      // close box
  bool Maximize = false;
  bool Minimize = false;
  bool ToolWindow = false;  // utility window, kept out of the task bar
  bool Sizeable = false;
  bool StayOnTop = false;
  bool operator==(const TzpWindowStyle&) const = default;
};

struct TzpRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TzpWindow {
 public:
  // Creates the window hidden, at the system's default position and size. Raises EzError when
  // the video system or the window cannot be created.
  TzpWindow();
  ~TzpWindow();
  TzpWindow(const TzpWindow&) = delete;
  TzpWindow& operator=(const TzpWindow&) = delete;

  // Receives every event of this window, from zpDispatchEvents.
  void SetEventHandler(std::function<void(const TzpEvent&)> aHandler) { fHandler = std::move(aHandler); }

  void SetStyle(const TzpWindowStyle& aStyle);
  const TzpWindowStyle& Style() const { return fStyle; }
  // True when the system reports the window as always on top.
  bool IsTopmost() const;

  void SetCaption(const TzString& aCaption);
  TzString Caption() const;

  // Outer rectangle (frame included) in screen coordinates, and setting it.
  TzpRect OuterRect() const;
  void SetOuterRect(const TzpRect& aRect);
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  void SetClientSize(int32_t aWidth, int32_t aHeight);

  void Show();
  void Hide();
  bool Visible() const;
  void Activate();
  // The window has the input focus.
  bool Active() const { return fHasFocus; }
  // Cursor position relative to the client area's top-left corner.
  TzPoint2i MousePos() const;

  // Creates the OpenGL context: double-buffered RGBA with aColorBits (the screen's bits per
  // pixel), at least aDepthBits depth and aStencilBits stencil bits, compatibility profile,
  // and makes it current. The native window is recreated for the pixel format; the window
  // keeps its caption, style, place and visibility. Raises EzError on failure.
  void CreateGLContext(int aColorBits, int aDepthBits, int aStencilBits);
  void DestroyGLContext();
  void* GLContext() const { return fGLContext; }
  void MakeGLContextCurrent();
  // Bits of the current pixel format (0 without a context).
  int GLDepthBits() const;
  int GLStencilBits() const;
  // 1: wait for the vertical retrace, 0: do not. False when the driver refuses.
  bool SetSwapInterval(int aInterval);
  void SwapBuffers();

  // The system's window id (what events carry) and the native window, for the platform layer.
  uint32_t Id() const;
  void* Native() const { return fWindow; }
  // The window covers the screen (exclusive mode or desktop-sized).
  bool FullScreen() const;

  // Walks the live windows.
  static TzpWindow* First();
  TzpWindow* Next() const { return fNext; }

  // Used by the pump.
  void Deliver(const TzpEvent& aEvent);
  void SetFocusState(bool aHasFocus);

 private:
  void* CreateNative(uint32_t aExtraFlags, int aX, int aY, int aW, int aH, bool aShown);

  void* fWindow = nullptr;  // SDL_Window
  void* fGLContext = nullptr;
  bool fSwapped = false;
  TzpWindowStyle fStyle;
  bool fHasFocus = false;
  std::function<void(const TzpEvent&)> fHandler;
  TzpWindow* fNext = nullptr;
};

// Loads the system's OpenGL library (counted; false when there is none) and lets it go.
bool zpLoadGLLibrary();
void zpUnloadGLLibrary();

// Removes every pending event of the program and hands each to the window it belongs to
// (events of no particular window go to the focused one, close requests to all).
void zpDispatchEvents();
// True once the connection to the display server broke (the pump then logs it and asks every
// window to close).
bool zpDisplayConnectionLost();
// Installs the handlers that notice the loss; the video start calls it.
void zpWatchDisplayConnection();
