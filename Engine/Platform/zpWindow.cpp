#include "zpWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "../Core/zLog.h"
#include "../Core/zStrings.h"
#include "zpDisplay.h"
#include "zpGamepad.h"
#include "zpKeys.h"

namespace {

TzpWindow* gFirstWindow = nullptr;

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

SDL_Window* Sdl(void* aWindow) { return static_cast<SDL_Window*>(aWindow); }

std::atomic<bool> gDisplayLost{false};

// The connection whose loss the program outlives (see WatchDisplayConnection).
std::atomic<void*> gWatchedDisplay{nullptr};

using TzIOHandler = int (*)(Display*);
using TzSetIOHandler = TzIOHandler (*)(TzIOHandler);
using TzExitHandler = void (*)(Display*, void*);
using TzSetExitHandler = void (*)(Display*, TzExitHandler, void*);
using TzErrorHandler = int (*)(Display*, XErrorEvent*);
using TzSetErrorHandler = TzErrorHandler (*)(TzErrorHandler);

// Xlib ends the process when the connection to the X server breaks: its default handler exits,
// and so does the display's exit hook. Our hook (for the connection SDL draws through) returns
// instead: later calls on the dead connection return at once, and the event pump shuts the
// program down as after a close request. That is safe only from the first buffer swap on: the
// system's GL library, still being set up, dereferences the replies it no longer gets.
void WatchDisplayConnection(SDL_Window* aWindow) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(aWindow, &info) || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == gWatchedDisplay.load())
    return;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  if (auto setExit = reinterpret_cast<TzSetExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"))) {
    setExit(info.info.x11.display, [](Display*, void*) {}, nullptr);
    gWatchedDisplay = info.info.x11.display;
  }
  dlclose(xlib);
#else
  (void)aWindow;
#endif
}

}  // namespace

void zpWatchDisplayConnection() {
#if defined(SDL_VIDEO_DRIVER_X11)
  static bool installed = false;
  if (installed) return;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  auto setHandler = reinterpret_cast<TzSetIOHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  auto setErrorHandler = reinterpret_cast<TzSetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (setHandler && setErrorHandler) {
    installed = true;
    // Before a frame is shown the loss ends the process here, with the reason in the log.
    // Xlib's own exit would run the static destructors over an engine still half made, on a
    // dead connection.
    setHandler([](Display* aDisplay) {
      gDisplayLost = true;
      if (aDisplay != gWatchedDisplay.load()) {
        LogAdd(u"The display connection was lost before the first frame");
        std::fflush(nullptr);
        _exit(1);
      }
      return 0;
    });
    // Once the connection is gone, GLX makes up errors of its own (a bad drawable for the next
    // buffer swap) whose default handler would end the process; before that, errors go on to
    // the handler that was there.
    static TzErrorHandler previous = nullptr;
    previous = setErrorHandler([](Display* aDisplay, XErrorEvent* aEvent) {
      return gDisplayLost || !previous ? 0 : previous(aDisplay, aEvent);
    });
  }
  dlclose(xlib);
#endif
}

namespace {

Uint32 StyleFlags(const TzpWindowStyle& aStyle) {
  Uint32 flags = 0;
  if (!aStyle.Border) flags |= SDL_WINDOW_BORDERLESS;
  if (aStyle.Sizeable) flags |= SDL_WINDOW_RESIZABLE;
  if (aStyle.StayOnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (aStyle.ToolWindow) flags |= SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR;
  return flags;
}

TzShiftState ShiftOfMod(Uint16 aMod) {
  TzShiftState shift = 0;
  if (aMod & KMOD_SHIFT) shift |= ssShift;
  if (aMod & KMOD_ALT) shift |= ssAlt;
  if (aMod & KMOD_CTRL) shift |= ssCtrl;
  return shift;
}

// Mouse events carry Shift and Ctrl only, as the key state has them at this point of the queue.
TzShiftState MouseShift() {
  TzShiftState shift = 0;
  if (zpIsKeyDown(VK_SHIFT)) shift |= ssShift;
  if (zpIsKeyDown(VK_CONTROL)) shift |= ssCtrl;
  return shift;
}

uint16_t ClampToClient(int aValue, int aSize) {
  return static_cast<uint16_t>(std::clamp(aValue, 0, std::max(aSize - 1, 0)));
}

TzpWindow* WindowOfId(Uint32 aId) {
  for (TzpWindow* w = gFirstWindow; w; w = w->Next())
    if (w->Id() == aId) return w;
  return nullptr;
}

// Events that name no window belong to the focused window, else the first; events of a window
// that is gone (or not ours) are dropped.
TzpWindow* TargetOf(Uint32 aId) {
  if (aId != 0) return WindowOfId(aId);
  for (TzpWindow* w = gFirstWindow; w; w = w->Next())
    if (w->Active()) return w;
  return gFirstWindow;
}

void DeliverKey(const SDL_KeyboardEvent& aKey) {
  TzpWindow* window = TargetOf(aKey.windowID);
  const bool down = aKey.type == SDL_KEYDOWN;
  const uint16_t vk = zpVirtualKeyOfKey(aKey.keysym.scancode, aKey.keysym.sym, (aKey.keysym.mod & KMOD_NUM) != 0);
  // The state changes before the event, so a handler asking for the key sees it down.
  zpKeyStateChanged(aKey.keysym.scancode, vk, down);
  if (!window || vk == 0) return;
  TzpEvent event;
  event.Kind = down ? pekKeyDown : pekKeyUp;
  event.Key = vk;
  event.Shift = ShiftOfMod(aKey.keysym.mod);
  window->Deliver(event);
  if (down) {
    if (const char16_t c = zpControlCharOfKey(vk, event.Shift)) {
      TzpEvent ch;
      ch.Kind = pekChar;
      ch.Char = c;
      window->Deliver(ch);
    }
  }
}

void DeliverText(const SDL_TextInputEvent& aText) {
  TzpWindow* window = TargetOf(aText.windowID);
  if (!window) return;
  for (char16_t unit : FromUtf8(aText.text)) {
    TzpEvent event;
    event.Kind = pekChar;
    event.Char = unit;
    window->Deliver(event);
  }
}

void DeliverMotion(const SDL_MouseMotionEvent& aMotion) {
  TzpWindow* window = TargetOf(aMotion.windowID);
  if (!window) return;
  // A drag that leaves the client area reports positions outside it: those are not ours.
  if (aMotion.x < 0 || aMotion.y < 0 || aMotion.x >= window->ClientWidth() || aMotion.y >= window->ClientHeight())
    return;
  TzpEvent event;
  event.Kind = pekMouseMove;
  event.X = static_cast<uint16_t>(aMotion.x);
  event.Y = static_cast<uint16_t>(aMotion.y);
  event.Shift = MouseShift();
  window->Deliver(event);
}

void DeliverButton(const SDL_MouseButtonEvent& aButton) {
  TzpWindow* window = TargetOf(aButton.windowID);
  if (!window) return;
  TzpEvent event;
  switch (aButton.button) {
    case SDL_BUTTON_LEFT: event.Button = 0; break;
    case SDL_BUTTON_RIGHT: event.Button = 1; break;
    case SDL_BUTTON_MIDDLE: event.Button = 2; break;
    default: return;
  }
  event.Kind = aButton.type == SDL_MOUSEBUTTONDOWN ? pekMouseDown : pekMouseUp;
  // A release after a drag out of the window still arrives, at the nearest client point, so
  // nothing stays pressed.
  event.X = ClampToClient(aButton.x, window->ClientWidth());
  event.Y = ClampToClient(aButton.y, window->ClientHeight());
  event.Shift = MouseShift();
  window->Deliver(event);
}

void DeliverWheel(const SDL_MouseWheelEvent& aWheel) {
  TzpWindow* window = TargetOf(aWheel.windowID);
  if (!window) return;
  int steps = aWheel.y;
  if (aWheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
  if (steps == 0) return;
  TzpEvent event;
  event.Kind = pekMouseWheel;
  event.Wheel = static_cast<int16_t>(std::clamp(steps * 120, -32760, 32760));
  event.X = ClampToClient(aWheel.mouseX, window->ClientWidth());
  event.Y = ClampToClient(aWheel.mouseY, window->ClientHeight());
  window->Deliver(event);
}

void DeliverWindowEvent(const SDL_WindowEvent& aEvent) {
  TzpWindow* window = WindowOfId(aEvent.windowID);
  if (!window) return;
  TzpEvent event;
  switch (aEvent.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: event.Kind = pekResize; break;
    case SDL_WINDOWEVENT_CLOSE: event.Kind = pekClose; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      window->SetFocusState(true);
      event.Kind = pekFocusGained;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      window->SetFocusState(false);
      event.Kind = pekFocusLost;
      break;
    default: return;
  }
  window->Deliver(event);
}

}  // namespace

TzpWindow::TzpWindow() {
  zpVideoAcquire();
  fWindow = CreateNative(0, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kDefaultWidth, kDefaultHeight, false);
  if (!fWindow) {
    const std::string error = SDL_GetError();
    zpVideoRelease();
    throw EzError("Cannot create a window: " + error);
  }
  fNext = gFirstWindow;
  gFirstWindow = this;
}

TzpWindow::~TzpWindow() {
  zpDisplayWindowClosing(*this);
  DestroyGLContext();
  for (TzpWindow** p = &gFirstWindow; *p; p = &(*p)->fNext)
    if (*p == this) {
      *p = fNext;
      break;
    }
  SDL_DestroyWindow(Sdl(fWindow));
  fWindow = nullptr;
  if (fHasFocus) SetFocusState(false);
  zpVideoRelease();
}

void* TzpWindow::CreateNative(uint32_t aExtraFlags, int aX, int aY, int aW, int aH, bool aShown) {
  const Uint32 flags = StyleFlags(fStyle) | aExtraFlags | (aShown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  return SDL_CreateWindow("", aX, aY, std::max(aW, 1), std::max(aH, 1), flags);
}

void TzpWindow::SetStyle(const TzpWindowStyle& aStyle) {
  if (aStyle == fStyle) return;
  const TzpWindowStyle old = fStyle;
  fStyle = aStyle;
  SDL_Window* w = Sdl(fWindow);
  if (old.Border != aStyle.Border) SDL_SetWindowBordered(w, aStyle.Border ? SDL_TRUE : SDL_FALSE);
  if (old.Sizeable != aStyle.Sizeable) SDL_SetWindowResizable(w, aStyle.Sizeable ? SDL_TRUE : SDL_FALSE);
  if (old.StayOnTop != aStyle.StayOnTop) SDL_SetWindowAlwaysOnTop(w, aStyle.StayOnTop ? SDL_TRUE : SDL_FALSE);
  // A utility window is a kind chosen at creation: it takes effect when the native window is
  // made again (CreateGLContext). Close, minimise and maximise boxes are the window
  // manager's choice on this system.
}

bool TzpWindow::IsTopmost() const { return (SDL_GetWindowFlags(Sdl(fWindow)) & SDL_WINDOW_ALWAYS_ON_TOP) != 0; }

void TzpWindow::SetCaption(const TzString& aCaption) { SDL_SetWindowTitle(Sdl(fWindow), ToUtf8(aCaption).c_str()); }

TzString TzpWindow::Caption() const { return FromUtf8(SDL_GetWindowTitle(Sdl(fWindow))); }

TzpRect TzpWindow::OuterRect() const {
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(Sdl(fWindow), &x, &y);
  SDL_GetWindowSize(Sdl(fWindow), &w, &h);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(Sdl(fWindow), &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  return {x - left, y - top, x + w + right, y + h + bottom};
}

void TzpWindow::SetOuterRect(const TzpRect& aRect) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(Sdl(fWindow), &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  SDL_SetWindowPosition(Sdl(fWindow), aRect.Left + left, aRect.Top + top);
  SDL_SetWindowSize(Sdl(fWindow), std::max(aRect.Right - aRect.Left - left - right, 1),
                    std::max(aRect.Bottom - aRect.Top - top - bottom, 1));
}

int32_t TzpWindow::ClientWidth() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(Sdl(fWindow), &w, &h);
  return w;
}

int32_t TzpWindow::ClientHeight() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(Sdl(fWindow), &w, &h);
  return h;
}

void TzpWindow::SetClientSize(int32_t aWidth, int32_t aHeight) {
  SDL_SetWindowSize(Sdl(fWindow), std::max(aWidth, 1), std::max(aHeight, 1));
}

void TzpWindow::Show() {
  SDL_ShowWindow(Sdl(fWindow));
  SDL_RaiseWindow(Sdl(fWindow));
}

void TzpWindow::Hide() { SDL_HideWindow(Sdl(fWindow)); }

bool TzpWindow::Visible() const { return (SDL_GetWindowFlags(Sdl(fWindow)) & SDL_WINDOW_SHOWN) != 0; }

void TzpWindow::Activate() { SDL_RaiseWindow(Sdl(fWindow)); }

TzPoint2i TzpWindow::MousePos() const {
  int gx = 0, gy = 0, x = 0, y = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(Sdl(fWindow), &x, &y);
  return {gx - x, gy - y};
}

void TzpWindow::CreateGLContext(int aColorBits, int aDepthBits, int aStencilBits) {
  DestroyGLContext();
  SDL_GL_ResetAttributes();
  const bool highColor = aColorBits <= 0 || aColorBits >= 24;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, highColor ? 8 : 5);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, highColor ? 8 : 6);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, highColor ? 8 : 5);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, aDepthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, aStencilBits);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
  // The renderer draws with the fixed-function pipeline: never a core profile.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

  // The pixel format is fixed when the native window is made, so make it again with it.
  SDL_Window* old = Sdl(fWindow);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(old, &x, &y);
  SDL_GetWindowSize(old, &w, &h);
  const Uint32 oldFlags = SDL_GetWindowFlags(old);
  const std::string title = SDL_GetWindowTitle(old);
  const std::string format = "double-buffered RGBA, " + std::to_string(aDepthBits) + " depth bits, " +
                             std::to_string(aStencilBits) + " stencil bits";
  SDL_Window* created = Sdl(CreateNative(SDL_WINDOW_OPENGL, x, y, w, h, (oldFlags & SDL_WINDOW_SHOWN) != 0));
  if (!created) throw EzError("Cannot create an OpenGL window (" + format + "): " + std::string(SDL_GetError()));
  SDL_SetWindowTitle(created, title.c_str());
  zpDisplayWindowClosing(*this);
  SDL_DestroyWindow(old);
  fWindow = created;
  if (fHasFocus) SetFocusState(false);
  if (oldFlags & SDL_WINDOW_FULLSCREEN) zpEnterFullScreen(*this);

  SDL_GLContext context = SDL_GL_CreateContext(created);
  if (!context) throw EzError("Cannot create the OpenGL context (" + format + "): " + std::string(SDL_GetError()));
  fGLContext = context;
  if (SDL_GL_MakeCurrent(created, context) != 0) {
    const std::string error = SDL_GetError();
    DestroyGLContext();
    throw EzError("Cannot make the OpenGL context current: " + error);
  }
}

void TzpWindow::DestroyGLContext() {
  if (!fGLContext) return;
  if (SDL_GL_GetCurrentContext() == fGLContext) SDL_GL_MakeCurrent(Sdl(fWindow), nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(fGLContext));
  fGLContext = nullptr;
}

void TzpWindow::MakeGLContextCurrent() {
  if (fGLContext) SDL_GL_MakeCurrent(Sdl(fWindow), static_cast<SDL_GLContext>(fGLContext));
}

int TzpWindow::GLDepthBits() const {
  int bits = 0;
  if (fGLContext && SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits) != 0) bits = 0;
  return bits;
}

int TzpWindow::GLStencilBits() const {
  int bits = 0;
  if (fGLContext && SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &bits) != 0) bits = 0;
  return bits;
}

bool TzpWindow::SetSwapInterval(int aInterval) { return fGLContext && SDL_GL_SetSwapInterval(aInterval) == 0; }

void TzpWindow::SwapBuffers() {
  if (!fGLContext) return;
  // From the first swap on, the frame's pictures and state are all made: a loss is outlived.
  if (!fSwapped) {
    fSwapped = true;
    WatchDisplayConnection(Sdl(fWindow));
  }
  SDL_GL_SwapWindow(Sdl(fWindow));
}

uint32_t TzpWindow::Id() const { return SDL_GetWindowID(Sdl(fWindow)); }

bool TzpWindow::FullScreen() const { return (SDL_GetWindowFlags(Sdl(fWindow)) & SDL_WINDOW_FULLSCREEN) != 0; }

TzpWindow* TzpWindow::First() { return gFirstWindow; }

void TzpWindow::Deliver(const TzpEvent& aEvent) {
  if (fHandler) fHandler(aEvent);
}

void TzpWindow::SetFocusState(bool aHasFocus) {
  fHasFocus = aHasFocus;
  bool any = false;
  for (TzpWindow* w = gFirstWindow; w; w = w->Next()) any = any || w->fHasFocus;
  zpKeyStateSetFocus(any);
}

bool zpLoadGLLibrary() {
  zpVideoAcquire();
  if (SDL_GL_LoadLibrary(nullptr) == 0) return true;
  zpVideoRelease();
  return false;
}

void zpUnloadGLLibrary() {
  SDL_GL_UnloadLibrary();
  zpVideoRelease();
}

namespace {
void DeliverCloseToAll() {
  // By id: a handler may destroy windows while the request goes round.
  std::vector<Uint32> ids;
  for (TzpWindow* w = TzpWindow::First(); w; w = w->Next()) ids.push_back(w->Id());
  for (Uint32 id : ids)
    if (TzpWindow* w = WindowOfId(id)) {
      TzpEvent close;
      close.Kind = pekClose;
      w->Deliver(close);
    }
}
}  // namespace

bool zpDisplayConnectionLost() { return gDisplayLost; }

void zpDispatchEvents() {
  if (zpExitSignalCloseRequested()) DeliverCloseToAll();
  static bool lossTold = false;
  if (gDisplayLost && !lossTold) {
    lossTold = true;
    LogAdd(u"The display connection was lost");
    DeliverCloseToAll();
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT: DeliverCloseToAll(); break;
      case SDL_WINDOWEVENT: DeliverWindowEvent(event.window); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: DeliverKey(event.key); break;
      case SDL_TEXTINPUT: DeliverText(event.text); break;
      case SDL_MOUSEMOTION: DeliverMotion(event.motion); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: DeliverButton(event.button); break;
      case SDL_MOUSEWHEEL: DeliverWheel(event.wheel); break;
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED: zpGamepadHandleEvent(event); break;
      default: break;
    }
  }
}
