// Which window the pump gives an event to, on a real (virtual) display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/zpKeys.h"
#include "Platform/zpWindow.h"

namespace {

class EventPump : public ::testing::Test {
 protected:
  // Every test starts with two windows whose creation events are drained before the handlers are
  // installed, so the recorded vectors hold only what the test itself pushes and dispatches.
  void SetUp() override {
    // Without an X11 or Wayland display variable no window can be created, so the whole test is
    // skipped rather than failed.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "needs a display";
    fFirst = std::make_unique<TzpWindow>();
    fSecond = std::make_unique<TzpWindow>();
    zpDispatchEvents();  // whatever the creation queued
    fFirst->SetEventHandler([this](const TzpEvent& e) { fFirstEvents.push_back(e); });
    fSecond->SetEventHandler([this](const TzpEvent& e) { fSecondEvents.push_back(e); });
  }
  // SDL_PushEvent returns 1 when the event was queued; a failed push is reported with SDL's own
  // error text.
  void Push(SDL_Event aEvent) { ASSERT_EQ(SDL_PushEvent(&aEvent), 1) << SDL_GetError(); }
  // Only the type, window id, pressed state, scancode and keysym are set; value-initialisation
  // zeroes the rest, so a window id of 0 addresses no window.
  SDL_Event KeyDown(Uint32 aWindowId, SDL_Scancode aScan, SDL_Keycode aSym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = aWindowId;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = aScan;
    e.key.keysym.sym = aSym;
    return e;
  }
  // Builds a window event for the given window; aWhat selects the SDL window event such as focus
  // gained.
  SDL_Event Focus(TzpWindow& aWindow, Uint8 aWhat) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = aWindow.Id();
    e.window.event = aWhat;
    return e;
  }
  // Reduces the recorded events to their kinds so whole sequences can be compared at once.
  std::vector<TzpEventKind> Kinds(const std::vector<TzpEvent>& aEvents) {
    std::vector<TzpEventKind> kinds;
    for (const auto& e : aEvents) kinds.push_back(e.Kind);
    return kinds;
  }

  std::unique_ptr<TzpWindow> fFirst, fSecond;
  std::vector<TzpEvent> fFirstEvents, fSecondEvents;
};

}  // namespace

// The expected routing: a key addressed to a window reaches only that window, a key with id 0
// reaches the window that last gained focus, and a key for an unknown id reaches neither.
TEST_F(EventPump, EventsGoToTheirWindowAndUnaddressedOnesToTheFocusedOne) {
  Push(KeyDown(fFirst->Id(), SDL_SCANCODE_B, SDLK_b));
  Push(Focus(*fSecond, SDL_WINDOWEVENT_FOCUS_GAINED));
  Push(KeyDown(0, SDL_SCANCODE_C, SDLK_c));
  Push(KeyDown(fSecond->Id() + 1000, SDL_SCANCODE_D, SDLK_d));  // a window that is not ours
  zpDispatchEvents();
  ASSERT_EQ(Kinds(fFirstEvents), (std::vector<TzpEventKind>{pekKeyDown}));
  EXPECT_EQ(fFirstEvents[0].Key, 'B');
  ASSERT_EQ(Kinds(fSecondEvents), (std::vector<TzpEventKind>{pekFocusGained, pekKeyDown}));
  EXPECT_EQ(fSecondEvents[1].Key, 'C');
  // Activity follows the focus event, so the second window is active and the first is not.
  EXPECT_TRUE(fSecond->Active());
  EXPECT_FALSE(fFirst->Active());
  // The key state is updated during dispatch as well, so the C press is still held afterwards.
  EXPECT_TRUE(zpIsKeyDown('C'));
}

// SDL_QUIT names no window; each open window is expected to receive exactly one close event.
TEST_F(EventPump, AQuitRequestClosesEveryWindow) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  zpDispatchEvents();
  EXPECT_EQ(Kinds(fFirstEvents), (std::vector<TzpEventKind>{pekClose}));
  EXPECT_EQ(Kinds(fSecondEvents), (std::vector<TzpEventKind>{pekClose}));
}

// Creating the GL context must keep the caption, client size, position, hidden state and event
// routing as they were before.
TEST_F(EventPump, TheContextKeepsTheWindowsPlaceCaptionAndEvents) {
  fFirst->SetCaption(u"Окно");
  fFirst->SetClientSize(256, 128);
  // Moves the window to (40, 50) and keeps its outer size. For example, an outer rect of {10, 20,
  // 270, 170} becomes {40, 50, 300, 200}.
  fFirst->SetOuterRect({40, 50, 40 + fFirst->OuterRect().Right - fFirst->OuterRect().Left,
                        50 + fFirst->OuterRect().Bottom - fFirst->OuterRect().Top});
  const TzpRect before = fFirst->OuterRect();
  fFirst->CreateGLContext(24, 24, 8);
  EXPECT_NE(fFirst->GLContext(), nullptr);
  EXPECT_GE(fFirst->GLDepthBits(), 24);
  EXPECT_GE(fFirst->GLStencilBits(), 8);
  EXPECT_EQ(fFirst->Caption(), u"Окно");
  EXPECT_EQ(fFirst->ClientWidth(), 256);
  EXPECT_EQ(fFirst->ClientHeight(), 128);
  EXPECT_EQ(fFirst->OuterRect().Left, before.Left);
  EXPECT_EQ(fFirst->OuterRect().Top, before.Top);
  EXPECT_FALSE(fFirst->Visible());
  // Drains whatever the context creation queued, then clears the record so only the pushed key is
  // checked.
  zpDispatchEvents();
  fFirstEvents.clear();
  Push(KeyDown(fFirst->Id(), SDL_SCANCODE_E, SDLK_e));
  zpDispatchEvents();
  ASSERT_EQ(Kinds(fFirstEvents), (std::vector<TzpEventKind>{pekKeyDown}));
  EXPECT_EQ(fFirstEvents[0].Key, 'E');
}

// Asking for 64 depth and 64 stencil bits is expected to throw EzError, with a message that names
// OpenGL and the depth requested.
TEST_F(EventPump, AContextThatCannotBeMadeRaisesAClearError) {
  fFirst->SetCaption(u"kept");
  try {
    fFirst->CreateGLContext(24, 64, 64);
    FAIL() << "a 64-bit depth and stencil buffer was granted";
  } catch (const EzError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("OpenGL"), std::string::npos) << message;
    EXPECT_NE(message.find("64 depth bits"), std::string::npos) << message;
  }
  // The window survives the failure.
  EXPECT_EQ(fFirst->GLContext(), nullptr);
  EXPECT_EQ(fFirst->Caption(), u"kept");
  // The same window must still accept a later request that asks for no depth or stencil bits.
  fFirst->CreateGLContext(24, 0, 0);
  EXPECT_NE(fFirst->GLContext(), nullptr);
}
