/*
 * Wraps a platform window (TzpWindow) as the engine window. Geometry goes through the cached outer
 * rectangle fBoundRect, which each getter and setter re-reads from the platform first, and
 * platform events come back through HandleEvent to whichever callbacks are assigned. In a scripted
 * run HandleEvent drops system input, while Inject sends the script's events down the same path
 * and records the cursor they carry.
 */
#include "zWindow.h"

#include "../Platform/zpDisplay.h"
#include "../Platform/zpWindow.h"

namespace {

// Unpacks the style bit set into the platform's one flag per member.
TzpWindowStyle PlatformStyle(TzWindowStyle aStyle) {
  TzpWindowStyle s;
  s.Border = InStyle(aStyle, wsBorder);
  s.SysMenu = InStyle(aStyle, wsSysMenu);
  s.Maximize = InStyle(aStyle, wsMaximize);
  s.Minimize = InStyle(aStyle, wsMinimize);
  s.ToolWindow = InStyle(aStyle, wsToolWindow);
  s.Sizeable = InStyle(aStyle, wsSizeable);
  s.StayOnTop = InStyle(aStyle, wsStayOnTop);
  return s;
}

}  // namespace

TzWindow::TzWindow() {
  fTerminated = false;
  fHandle = std::make_unique<TzpWindow>();
  // The platform window starts as a popup with a thin border and a close box.
  fHandle->SetEventHandler([this](const TzpEvent& aEvent) { HandleEvent(aEvent); });
  Activate();
  fWindowInPause = false;
  ReadBoundRect();
  // Qualified call: the base's own empty hook runs here, never a subclass override.
  TzWindow::WindowCreated();
}

TzWindow::~TzWindow() {
  TzWindow::WindowDestroying();
  // Reset here because fHandle is declared first and would otherwise be destroyed last, after the
  // callbacks its handler can reach.
  fHandle.reset();
}

void TzWindow::WindowCreated() {}

void TzWindow::WindowDestroying() {}

void TzWindow::Show() { fHandle->Show(); }

void TzWindow::Hide() { fHandle->Hide(); }

bool TzWindow::Visible() const { return fHandle->Visible(); }

void TzWindow::SetVisible(bool aValue) { aValue ? Show() : Hide(); }

void TzWindow::MoveToScreenCenter() {
  int32_t left, top, width, height;
  zpPrimaryScreenBounds(left, top, width, height);
  const int32_t w = Width();
  const int32_t h = Height();
  ReadBoundRect();
  // Example: a 1920 x 1080 screen at 0,0 and an 800 x 600 window give Left 560 and Top 240.
  fBoundRect = {left + width / 2 - w / 2, top + height / 2 - h / 2, 0, 0};
  fBoundRect.Right = fBoundRect.Left + w;
  fBoundRect.Bottom = fBoundRect.Top + h;
  ApplyBoundRect();
}

// Only sets the flag the main loop reads through Terminated; the window itself stays open.
void TzWindow::Close() { fTerminated = true; }

void TzWindow::Activate() { fHandle->Activate(); }

void TzWindow::ReadBoundRect() {
  const TzpRect r = fHandle->OuterRect();
  fBoundRect = {r.Left, r.Top, r.Right, r.Bottom};
}

void TzWindow::ApplyBoundRect() {
  fHandle->SetOuterRect({fBoundRect.Left, fBoundRect.Top, fBoundRect.Right, fBoundRect.Bottom});
}

int32_t TzWindow::Left() {
  // Re-read on each call because the window may have been moved or resized since the cache was
  // filled.
  ReadBoundRect();
  return fBoundRect.Left;
}

int32_t TzWindow::Top() {
  ReadBoundRect();
  return fBoundRect.Top;
}

int32_t TzWindow::Width() {
  ReadBoundRect();
  return fBoundRect.Right - fBoundRect.Left;
}

int32_t TzWindow::Height() {
  ReadBoundRect();
  return fBoundRect.Bottom - fBoundRect.Top;
}

void TzWindow::SetLeft(int32_t aValue) {
  ReadBoundRect();
  // Right moves by the same amount so the width is kept: Left 100, Right 900 and SetLeft(200) give
  // Right 1000.
  fBoundRect.Right += aValue - fBoundRect.Left;
  fBoundRect.Left = aValue;
  ApplyBoundRect();
}

void TzWindow::SetTop(int32_t aValue) {
  ReadBoundRect();
  fBoundRect.Bottom += aValue - fBoundRect.Top;
  fBoundRect.Top = aValue;
  ApplyBoundRect();
}

void TzWindow::SetWidth(int32_t aValue) {
  ReadBoundRect();
  // Left stays; only the right edge moves.
  fBoundRect.Right = fBoundRect.Left + aValue;
  ApplyBoundRect();
}

void TzWindow::SetHeight(int32_t aValue) {
  ReadBoundRect();
  fBoundRect.Bottom = fBoundRect.Top + aValue;
  ApplyBoundRect();
}

int32_t TzWindow::ClientWidth() const { return fHandle->ClientWidth(); }

int32_t TzWindow::ClientHeight() const { return fHandle->ClientHeight(); }

void TzWindow::SetClientWidth(int32_t aValue) {
  fHandle->SetClientSize(aValue, fHandle->ClientHeight());
  // A new client size changes the outer rectangle, so the cache is refreshed from the platform.
  ReadBoundRect();
}

void TzWindow::SetClientHeight(int32_t aValue) {
  fHandle->SetClientSize(fHandle->ClientWidth(), aValue);
  ReadBoundRect();
}

TzString TzWindow::Caption() const { return fHandle->Caption(); }

void TzWindow::SetCaption(const TzString& aValue) { fHandle->SetCaption(aValue); }

void TzWindow::SetWindowStyle(TzWindowStyle aValue) {
  // The same set as before makes no platform call.
  if (aValue == fWindowStyle) return;
  fHandle->SetStyle(PlatformStyle(aValue));
  fWindowStyle = aValue;
}

bool TzWindow::Active() const { return fScripted || fHandle->Active(); }

TzPoint2i TzWindow::MousePos() const { return fScripted ? fScriptedMouse : fHandle->MousePos(); }

void TzWindow::Inject(const TzpEvent& aEvent) {
  // Only the mouse kinds move the scripted cursor; key and char events leave it where it was.
  if (aEvent.Kind >= pekMouseMove && aEvent.Kind <= pekMouseWheel) fScriptedMouse = {aEvent.X, aEvent.Y};
  // The flag lets HandleEvent accept this input although the window is scripted; it is cleared
  // once the handlers return.
  fInjecting = true;
  HandleEvent(aEvent);
  fInjecting = false;
}

void TzWindow::HandleEvent(const TzpEvent& aEvent) {
  // Input is the range of kinds from pekKeyDown to pekMouseWheel, so this test follows the order
  // of the event kinds.
  const bool input = aEvent.Kind >= pekKeyDown && aEvent.Kind <= pekMouseWheel;
  // While scripted, only input arriving through Inject reaches the callbacks; resize and close
  // events still pass.
  if (input && fScripted && !fInjecting) return;
  switch (aEvent.Kind) {
    case pekResize:
      if (fOnResize) fOnResize();
      break;
    // A system close request ends the main loop the same way Close does.
    case pekClose: fTerminated = true; break;
    case pekKeyDown:
      if (fOnKeyDown) {
        // Copied because the handler takes the key by reference and the event is const; a change
        // the handler makes is dropped.
        uint16_t key = aEvent.Key;
        fOnKeyDown(key, aEvent.Shift);
      }
      break;
    case pekKeyUp:
      if (fOnKeyUp) {
        uint16_t key = aEvent.Key;
        fOnKeyUp(key, aEvent.Shift);
      }
      break;
    case pekChar:
      if (fOnChar) fOnChar(aEvent.Char);
      break;
    case pekMouseMove:
      if (fOnMouseMove) fOnMouseMove(aEvent.X, aEvent.Y, aEvent.Shift);
      break;
    case pekMouseDown:
      if (fOnMouseDown) fOnMouseDown(aEvent.X, aEvent.Y, static_cast<TzMouseButton>(aEvent.Button), aEvent.Shift);
      break;
    case pekMouseUp:
      if (fOnMouseUp) fOnMouseUp(aEvent.X, aEvent.Y, static_cast<TzMouseButton>(aEvent.Button), aEvent.Shift);
      break;
    case pekMouseWheel:
      if (fOnMouseWheel) fOnMouseWheel(aEvent.X, aEvent.Y, aEvent.Wheel);
      break;
    case pekFocusGained:
    case pekFocusLost: break;  // activation is not an event of this window
  }
}
