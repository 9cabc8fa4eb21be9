// The screen: display modes of the primary display, the full-screen mode change, the gamma
// ramp, and their restoration on every way out of the program (normal end, exception,
// SIGINT/SIGTERM/SIGHUP, exit()).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "../Core/zTypes.h"

class TzpWindow;

struct TzpDisplayMode {
  int32_t Width = 0, Height = 0;
  int32_t Depth = 0;  // bits per pixel as the frame buffer stores them (32 for 8-bit RGB in 32-bit pixels)
  int32_t Freeq = 0;  // refresh rate in Hz, 0 when unknown
};

// The layout of a device gamma ramp: 256 entries per channel.
struct TzGammaRamp {
  uint16_t R[256] = {};
  uint16_t G[256] = {};
  uint16_t B[256] = {};
};

// Starts the video system (counted: every acquire needs a release). The first start arms the
// restore on exit. Raises EzError when there is no display.
void zpVideoAcquire();
void zpVideoRelease();

// Modes of the primary display from the smallest to the largest in every field (size, depth,
// refresh), at most aMax: the engine searches near modes from the last one down, so the
// highest refresh and depth of a size win.
std::vector<TzpDisplayMode> zpDisplayModes(size_t aMax);
// The list order from SDL's (largest first in every field): reversed, then cut to aMax.
std::vector<TzpDisplayMode> zpModesInListOrder(const std::vector<TzpDisplayMode>& aSystemOrder, size_t aMax);
// SDL's number of list entry aListIndex among aCount modes; -1 outside the list.
int zpSystemModeIndex(int aListIndex, int aCount);
// The primary display's current mode.
TzpDisplayMode zpCurrentDisplayMode();
// The primary display's place and size on the desktop.
void zpPrimaryScreenBounds(int32_t& aLeft, int32_t& aTop, int32_t& aWidth, int32_t& aHeight);

// Chooses mode number aIndex (of zpDisplayModes' list) of the primary display as the full-screen mode: false when the
// mode does not exist or the display cannot show it. A full-screen window switches to it now
// (or when it enters full screen later); the switch happens through that window.
bool zpChangeDisplayMode(int aIndex);
// Back to the desktop mode: the chosen mode is dropped and exclusive full-screen windows
// leave full screen.
void zpRestoreDisplayMode();
// Puts aWindow in full screen: in the chosen mode when there is one, else covering the desktop
// when its client area is the desktop's size. False when the system refuses (the window then
// stays a borderless window).
bool zpEnterFullScreen(TzpWindow& aWindow);

// The gamma ramp of the program's windows, best effort: false when no window can read or set
// it. The ramp found before the first change of a window is written back when that window
// closes and on every exit path.
bool zpGetGammaRamp(TzGammaRamp& aRamp);
bool zpSetGammaRamp(const TzGammaRamp& aRamp);

// Restores the display mode and gamma ramps now; what the exit paths call. Safe to call more
// than once.
void zpRestoreDisplayForExit();
// Arms the restore on exit: handlers for SIGINT, SIGTERM and SIGHUP (restore, then the
// signal's default action ends the process), the terminate handler and an exit hook.
void zpArmDisplayRestoreOnExit();
// Test hook: also called by zpRestoreDisplayForExit.
void zpSetDisplayRestoreHook(std::function<void()> aHook);
// From now on the first SIGINT or SIGTERM is a close request to every window (the program
// shuts down as after its close box); a second one restores the display and ends it.
void zpCloseOnExitSignals(bool aEnable);
// True once an exit signal asked for a close in that mode (read by the event pump).
bool zpExitSignalCloseRequested();

// Called by a window before it is destroyed: writes back its gamma ramp.
void zpDisplayWindowClosing(TzpWindow& aWindow);
