/*
 * Starts and stops the SDL video system for its users, picking a real desktop driver, and manages
 * display modes, full-screen switching and gamma ramps for the windows that TzpWindow links
 * together. Display modes are offered in the reverse of SDL's order, and zpSystemModeIndex maps a
 * list index back to SDL's. A mode picked by zpChangeDisplayMode is held until it is restored or
 * the last video user leaves, and zpEnterFullScreen uses it for exclusive full screen. The first
 * gamma change of each window saves its ramp, which is restored when the window closes or the
 * program exits. Exit restoration is armed once, through SIGINT, SIGTERM, SIGHUP, the terminate
 * handler and atexit.
 */
#include "zpDisplay.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>

#include "../Core/zLog.h"
#include "../Core/zStrings.h"
#include "zpWindow.h"

namespace {

// Count of acquires not yet released: the first acquire starts video and the last release stops
// it.
int gVideoUsers = 0;
// Set only by zpChangeDisplayMode once the mode exists exactly, and cleared by restore, by a
// failed switch and by the last release.
bool gHasChosenMode = false;
SDL_DisplayMode gChosenMode{};

// The ramp each window had before our first change of it.
struct TzSavedGamma {
  TzpWindow* Window = nullptr;
  bool Valid = false;
  TzGammaRamp Ramp;
};
// When all eight slots are taken, a further window's ramp is still set but its original is not
// kept.
std::array<TzSavedGamma, 8> gSavedGamma;

std::function<void()> gRestoreHook;
// Makes arming happen once; gRestoringForExit keeps a signal that arrives during an exit restore
// from restoring again.
std::atomic<bool> gArmed{false};
std::atomic<bool> gRestoringForExit{false};
std::terminate_handler gPreviousTerminate = nullptr;
// Written from the signal handler, hence sig_atomic_t.
volatile sig_atomic_t gCloseOnSignal = 0;
volatile sig_atomic_t gCloseRequested = 0;

// Four-byte formats give 32 even when only 24 bits are used, and RGB555 gives 16 rather than 15;
// formats under two bytes report their bit count.
int32_t DepthOf(Uint32 aFormat) {
  const int bytes = SDL_BYTESPERPIXEL(aFormat);
  return bytes >= 2 ? bytes * 8 : SDL_BITSPERPIXEL(aFormat);
}

TzpDisplayMode ModeOf(const SDL_DisplayMode& aMode) {
  return {aMode.w, aMode.h, DepthOf(aMode.format), aMode.refresh_rate};
}

SDL_Window* NativeOf(TzpWindow& aWindow) { return static_cast<SDL_Window*>(aWindow.Native()); }

// FULLSCREEN_DESKTOP contains the FULLSCREEN bit, so the masked flags equal FULLSCREEN only for
// exclusive full screen, never for desktop full screen or a window.
bool IsExclusiveFullScreen(SDL_Window* aWindow) {
  return (SDL_GetWindowFlags(aWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN;
}

bool SwitchToChosenMode(SDL_Window* aWindow) {
  if (SDL_SetWindowDisplayMode(aWindow, &gChosenMode) != 0 || SDL_SetWindowFullscreen(aWindow, SDL_WINDOW_FULLSCREEN) != 0) {
    LogAdd(u"Display mode change failed: " + FromUtf8(SDL_GetError()));
    // Back to windowed, so a failed switch does not leave the window half in full screen.
    SDL_SetWindowFullscreen(aWindow, 0);
    return false;
  }
  return true;
}

// Passing nullptr finds a free slot.
TzSavedGamma* SavedGammaOf(TzpWindow* aWindow) {
  for (auto& s : gSavedGamma)
    if (s.Window == aWindow) return &s;
  return nullptr;
}

void RestoreGammaOf(TzSavedGamma& aSaved) {
  if (aSaved.Valid && aSaved.Window && aSaved.Window->Native())
    SDL_SetWindowGammaRamp(NativeOf(*aSaved.Window), aSaved.Ramp.R, aSaved.Ramp.G, aSaved.Ramp.B);
}

void OnExitSignal(int aSignal) {
  // With close-on-signal on, the first SIGINT or SIGTERM only raises the flag; a second one, or
  // any SIGHUP, restores and ends the process.
  if (gCloseOnSignal && !gCloseRequested && aSignal != SIGHUP) {
    gCloseRequested = 1;  // the event pump turns it into a close request
    return;
  }
  // If restoring hangs (the display connection is busy), the alarm's default action ends us.
  signal(SIGALRM, SIG_DFL);
  alarm(2);
  zpRestoreDisplayForExit();
  // The default action must be back in place before the re-raise, or this handler would catch it
  // again and the process would not end with the signal.
  signal(aSignal, SIG_DFL);
  raise(aSignal);
}

void OnTerminate() {
  zpRestoreDisplayForExit();
  if (gPreviousTerminate) gPreviousTerminate();
  // Reached if the previous handler returns or none was set.
  std::abort();
}

void OnExit() { zpRestoreDisplayForExit(); }

// Only a real desktop will do: SDL would otherwise fall back to an invisible off-screen or
// dummy driver, and the game would run where nobody sees it. SDL_VIDEODRIVER still wins.
void InitVideoOnADesktop() {
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      throw EzError("Cannot start the video system: " + std::string(SDL_GetError()));
    return;
  }
  std::string errors;
  // x11 is tried before wayland; errors collect as "x11: …; wayland: …" for the final message.
  for (const char* driver : {"x11", "wayland"}) {
    // Without either variable there is no compositor to reach, and the attempt would print
    // its own complaint on stderr.
    if (std::string(driver) == "wayland" && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("XDG_RUNTIME_DIR")) {
      errors += "; wayland: neither WAYLAND_DISPLAY nor XDG_RUNTIME_DIR is set";
      continue;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return;
    errors += std::string(errors.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
  }
  throw EzError("Cannot open a window: no desktop display is available (" + errors + ").");
}

}  // namespace

// The hint must be set before SDL initialises video, or SDL would install its own signal handlers.
void zpVideoAcquire() {
  if (gVideoUsers == 0) {
    // The exit signals are ours: they restore the display and end the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InitVideoOnADesktop();
    zpWatchDisplayConnection();
    // Character events come from text input.
    SDL_StartTextInput();
    zpArmDisplayRestoreOnExit();
  }
  gVideoUsers++;
}

void zpVideoRelease() {
  // Extra releases are ignored.
  if (gVideoUsers == 0) return;
  if (--gVideoUsers == 0) {
    gHasChosenMode = false;
    // Closing SDL's other connections to a server that is gone would end the process.
    if (!zpDisplayConnectionLost()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

std::vector<TzpDisplayMode> zpModesInListOrder(const std::vector<TzpDisplayMode>& aSystemOrder, size_t aMax) {
  // System order [A, B, C] with aMax 2 gives [C, B].
  std::vector<TzpDisplayMode> result(aSystemOrder.rbegin(), aSystemOrder.rend());
  if (result.size() > aMax) result.resize(aMax);
  return result;
}

// With 5 modes, list index 0 maps to 4, 4 maps to 0, and 5 or −1 give −1.
int zpSystemModeIndex(int aListIndex, int aCount) {
  if (aListIndex < 0 || aListIndex >= aCount) return -1;
  return aCount - 1 - aListIndex;
}

std::vector<TzpDisplayMode> zpDisplayModes(size_t aMax) {
  std::vector<TzpDisplayMode> systemOrder;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; i++) {
    SDL_DisplayMode mode;
    // The list stops at the first mode SDL fails to report; only display 0 is read.
    if (SDL_GetDisplayMode(0, i, &mode) != 0) break;
    systemOrder.push_back(ModeOf(mode));
  }
  return zpModesInListOrder(systemOrder, aMax);
}

TzpDisplayMode zpCurrentDisplayMode() {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return {};
  return ModeOf(mode);
}

void zpPrimaryScreenBounds(int32_t& aLeft, int32_t& aTop, int32_t& aWidth, int32_t& aHeight) {
  // Starts zeroed so the outputs have a value even if the query fails.
  SDL_Rect r{0, 0, 0, 0};
  SDL_GetDisplayBounds(0, &r);
  aLeft = r.x;
  aTop = r.y;
  aWidth = r.w;
  aHeight = r.h;
}

bool zpChangeDisplayMode(int aIndex) {
  SDL_DisplayMode mode;
  // aIndex is a list index, as returned by zpDisplayModes.
  const int systemIndex = zpSystemModeIndex(aIndex, SDL_GetNumDisplayModes(0));
  if (systemIndex < 0 || SDL_GetDisplayMode(0, systemIndex, &mode) != 0) return false;
  // The display must offer exactly this mode.
  SDL_DisplayMode closest;
  if (!SDL_GetClosestDisplayMode(0, &mode, &closest) || closest.w != mode.w || closest.h != mode.h ||
      closest.format != mode.format || closest.refresh_rate != mode.refresh_rate)
    return false;
  gChosenMode = mode;
  gHasChosenMode = true;
  // The new mode is applied at once to every window already in full screen; the first failure
  // forgets the chosen mode.
  for (TzpWindow* w = TzpWindow::First(); w; w = w->Next())
    if (w->FullScreen() && !SwitchToChosenMode(NativeOf(*w))) {
      gHasChosenMode = false;
      return false;
    }
  return true;
}

void zpRestoreDisplayMode() {
  gHasChosenMode = false;
  for (TzpWindow* w = TzpWindow::First(); w; w = w->Next())
    if (w->Native() && IsExclusiveFullScreen(NativeOf(*w))) SDL_SetWindowFullscreen(NativeOf(*w), 0);
}

bool zpEnterFullScreen(TzpWindow& aWindow) {
  SDL_Window* window = NativeOf(aWindow);
  if (!window) return false;
  // A chosen mode always means exclusive full screen.
  if (gHasChosenMode) return SwitchToChosenMode(window);
  int32_t left, top, width, height;
  zpPrimaryScreenBounds(left, top, width, height);
  // With a 1920×1080 primary screen, a 1920×1080 client goes to desktop full screen, while a
  // 1280×720 client is left unchanged and true is returned.
  if (aWindow.ClientWidth() == width && aWindow.ClientHeight() == height)
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  return true;  // a borderless window of the asked size at the top-left corner
}

bool zpGetGammaRamp(TzGammaRamp& aRamp) {
  // The ramp is read from the first window only.
  TzpWindow* w = TzpWindow::First();
  if (!w || !w->Native()) return false;
  return SDL_GetWindowGammaRamp(NativeOf(*w), aRamp.R, aRamp.G, aRamp.B) == 0;
}

bool zpSetGammaRamp(const TzGammaRamp& aRamp) {
  bool any = false;
  for (TzpWindow* w = TzpWindow::First(); w; w = w->Next()) {
    if (!w->Native()) continue;
    // The original ramp is saved only before the first change, so later changes do not overwrite
    // it.
    if (!SavedGammaOf(w)) {
      if (TzSavedGamma* slot = SavedGammaOf(nullptr)) {
        slot->Window = w;
        slot->Valid = SDL_GetWindowGammaRamp(NativeOf(*w), slot->Ramp.R, slot->Ramp.G, slot->Ramp.B) == 0;
      }
    }
    if (SDL_SetWindowGammaRamp(NativeOf(*w), aRamp.R, aRamp.G, aRamp.B) == 0) any = true;
  }
  // True when at least one window took the ramp.
  return any;
}

void zpDisplayWindowClosing(TzpWindow& aWindow) {
  if (TzSavedGamma* saved = SavedGammaOf(&aWindow)) {
    RestoreGammaOf(*saved);
    *saved = TzSavedGamma();
  }
  // Leaving exclusive full screen lets the display go back to its desktop mode.
  if (aWindow.Native() && IsExclusiveFullScreen(NativeOf(aWindow))) SDL_SetWindowFullscreen(NativeOf(aWindow), 0);
}

void zpRestoreDisplayForExit() {
  // The flag is cleared at the end, so a later exit path can restore again.
  if (gRestoringForExit.exchange(true)) return;
  // SDL is touched only while video is running; the hook runs either way.
  if (gVideoUsers > 0) {
    for (auto& saved : gSavedGamma) RestoreGammaOf(saved);
    zpRestoreDisplayMode();
  }
  if (gRestoreHook) gRestoreHook();
  gRestoringForExit = false;
}

void zpArmDisplayRestoreOnExit() {
  if (gArmed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = OnExitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // the handler itself falls back to the default action
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // The current action is read first, so any handler other than SIG_IGN is replaced.
    sigaction(sig, nullptr, &old);
    // A signal the program chose to ignore (nohup) stays ignored.
    if (old.sa_handler != SIG_IGN) sigaction(sig, &action, nullptr);
  }
  // The previous terminate handler is kept so OnTerminate can call it after restoring.
  gPreviousTerminate = std::set_terminate(OnTerminate);
  std::atexit(OnExit);
}

void zpSetDisplayRestoreHook(std::function<void()> aHook) { gRestoreHook = std::move(aHook); }

void zpCloseOnExitSignals(bool aEnable) {
  gCloseOnSignal = aEnable ? 1 : 0;
  // Enabling or disabling also arms the exit handlers, so this works even before video is
  // acquired.
  zpArmDisplayRestoreOnExit();
}

bool zpExitSignalCloseRequested() { return gCloseRequested != 0; }
