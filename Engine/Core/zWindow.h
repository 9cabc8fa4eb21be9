// The engine's top-level window (TzWindow) and the window a renderer draws into and runs the
// main loop in (TzRenderWindow).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "zRenderSettings.h"
#include "zTypes.h"

class TzpWindow;
struct TzpEvent;

enum TzWindowStyleMember : uint8_t { wsBorder, wsSysMenu, wsMaximize, wsMinimize, wsToolWindow, wsSizeable, wsStayOnTop };
// A set of TzWindowStyleMember: bit (1 << member).
using TzWindowStyle = uint8_t;
constexpr TzWindowStyle WindowStyleSet(std::initializer_list<TzWindowStyleMember> aMembers) {
  TzWindowStyle set = 0;
  for (auto m : aMembers) set = static_cast<TzWindowStyle>(set | (1u << m));
  return set;
}
constexpr bool InStyle(TzWindowStyle aSet, TzWindowStyleMember aMember) { return (aSet >> aMember) & 1u; }

enum TzMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// The handler may change aKey; the window does not look at it afterwards.
using TzKeyEvent = std::function<void(uint16_t& aKey, TzShiftState aShift)>;
using TzMouseMoveEvent = std::function<void(uint16_t aX, uint16_t aY, TzShiftState aShift)>;
using TzMouseKeyEvent = std::function<void(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift)>;
using TzMouseWheelEvent = std::function<void(uint16_t aX, uint16_t aY, int16_t aWheel)>;
using TzCharEvent = std::function<void(char16_t aInputChar)>;

struct TzRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// One top-level window, created hidden. Events are raised from the event pump
// (zpDispatchEvents) while the main loop dispatches; each only when assigned.
//
// WindowCreated runs at the end of construction and WindowDestroying first in destruction.
// C++ does not reach a subclass's override from the base's constructor or destructor, so each
// class that overrides them calls its own at the end of its constructor and at the start of
// its destructor (and makes it safe to run twice).
class TzWindow {
 public:
  TzWindow();
  virtual ~TzWindow();
  TzWindow(const TzWindow&) = delete;
  TzWindow& operator=(const TzWindow&) = delete;

  virtual void WindowCreated();
  virtual void WindowDestroying();

  void Show();
  void Hide();
  bool Visible() const;
  void SetVisible(bool aValue);
  void MoveToScreenCenter();
  // A close request, handled at once: the main loop ends after the current pass.
  void Close();
  void Activate();

  // Outer rectangle; each setter keeps the other three values.
  int32_t Left();
  int32_t Top();
  int32_t Width();
  int32_t Height();
  void SetLeft(int32_t aValue);
  void SetTop(int32_t aValue);
  void SetWidth(int32_t aValue);
  void SetHeight(int32_t aValue);
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  void SetClientWidth(int32_t aValue);
  void SetClientHeight(int32_t aValue);
  const TzRect& BoundRect() const { return fBoundRect; }

  TzString Caption() const;
  void SetCaption(const TzString& aValue);
  TzWindowStyle WindowStyle() const { return fWindowStyle; }
  void SetWindowStyle(TzWindowStyle aValue);
  // The window has the input focus.
  bool Active() const;
  TzpWindow* Handle() const { return fHandle.get(); }
  // Cursor position in client coordinates.
  TzPoint2i MousePos() const;
  bool Terminated() const { return fTerminated; }
  // A scripted run: the system's keyboard and mouse input is ignored, the window counts as
  // active, the cursor is where the script put it, and Inject delivers the script's events.
  void SetScripted(bool aValue) { fScripted = aValue; }
  bool Scripted() const { return fScripted; }
  void Inject(const TzpEvent& aEvent);

  const TzKeyEvent& OnKeyDown() const { return fOnKeyDown; }
  const TzKeyEvent& OnKeyUp() const { return fOnKeyUp; }
  const TzMouseMoveEvent& OnMouseMove() const { return fOnMouseMove; }
  const TzMouseKeyEvent& OnMouseDown() const { return fOnMouseDown; }
  const TzMouseKeyEvent& OnMouseUp() const { return fOnMouseUp; }
  const TzMouseWheelEvent& OnMouseWheel() const { return fOnMouseWheel; }
  const TzCharEvent& OnChar() const { return fOnChar; }
  const TzCallbackObj& OnResize() const { return fOnResize; }
  const TzCallbackObj& OnPauseWindow() const { return fOnPauseWindow; }
  const TzCallbackObj& OnResumeWindow() const { return fOnResumeWindow; }
  void SetOnKeyDown(TzKeyEvent aValue) { fOnKeyDown = std::move(aValue); }
  void SetOnKeyUp(TzKeyEvent aValue) { fOnKeyUp = std::move(aValue); }
  void SetOnMouseMove(TzMouseMoveEvent aValue) { fOnMouseMove = std::move(aValue); }
  void SetOnMouseDown(TzMouseKeyEvent aValue) { fOnMouseDown = std::move(aValue); }
  void SetOnMouseUp(TzMouseKeyEvent aValue) { fOnMouseUp = std::move(aValue); }
  void SetOnMouseWheel(TzMouseWheelEvent aValue) { fOnMouseWheel = std::move(aValue); }
  void SetOnChar(TzCharEvent aValue) { fOnChar = std::move(aValue); }
  void SetOnResize(TzCallbackObj aValue) { fOnResize = std::move(aValue); }
  // Part of the interface; no system event raises them.
  void SetOnPauseWindow(TzCallbackObj aValue) { fOnPauseWindow = std::move(aValue); }
  void SetOnResumeWindow(TzCallbackObj aValue) { fOnResumeWindow = std::move(aValue); }

 protected:
  void HandleEvent(const TzpEvent& aEvent);
  void ReadBoundRect();
  void ApplyBoundRect();

  std::unique_ptr<TzpWindow> fHandle;
  TzRect fBoundRect;
  TzCallbackObj fOnResize;
  TzCallbackObj fOnPauseWindow;
  TzCallbackObj fOnResumeWindow;
  TzKeyEvent fOnKeyUp;
  TzKeyEvent fOnKeyDown;
  TzMouseMoveEvent fOnMouseMove;
  TzMouseKeyEvent fOnMouseDown;
  TzMouseKeyEvent fOnMouseUp;
  TzMouseWheelEvent fOnMouseWheel;
  TzCharEvent fOnChar;
  TzWindowStyle fWindowStyle = 0;
  bool fTerminated = false;
  bool fWindowInPause = false;
  bool fScripted = false;
  bool fInjecting = false;
  TzPoint2i fScriptedMouse;
};

// A window with a rendering surface that runs the main loop.
class TzRenderWindow : public TzWindow {
 public:
  virtual void SetVSync(bool aDoSync) = 0;
  virtual void InitWindow(const TzRenderSettings* aSettings) = 0;
  // Shows the window and runs the main loop until a close request.
  virtual void Run() = 0;

  const TzCallbackObj& OnRender() const { return fOnRender; }
  void SetOnRender(TzCallbackObj aValue) { fOnRender = std::move(aValue); }

 protected:
  TzCallbackObj fOnRender;
};
