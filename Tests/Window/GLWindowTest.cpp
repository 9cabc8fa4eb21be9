// The OpenGL render window on a real (virtual) display: context, projection, pixels, the
// Windows-style events at the callbacks, and the main loop's end.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/zDisplay.h"
#include "Core/zGLWnd.h"
#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Platform/zpDisplay.h"
#include "Platform/zpKeys.h"
#include "Platform/zpWindow.h"

namespace {

// Settings for a windowed test window at the given client size, with vsync off. Every other field
// keeps its default.
TzRenderSettings Windowed(int aWidth, int aHeight, bool aPostEffects) {
  TzRenderSettings s;
  s.Width = aWidth;
  s.Height = aHeight;
  s.FullScreen = false;
  s.PostEffects = aPostEffects;
  s.VSync = false;
  return s;
}

// Ints rather than bytes, so failed expectations print numbers instead of characters.
struct Pixel {
  int R, G, B;
};

// aY counts from the top, as the projection does.
Pixel ReadPixel(int aX, int aY, int aClientHeight) {
  // Zero-filled, so a read that writes nothing gives black.
  unsigned char p[4] = {0, 0, 0, 0};
  // An alignment of 1 means no row padding is assumed for the single pixel written into p.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // OpenGL rows count from the bottom. Top row 0 of a 240-high client is GL row 239.
  glReadPixels(aX, aClientHeight - 1 - aY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

// The ASSERT returns only from this helper. The test goes on, but the failure is recorded along
// with SDL's error text.
void Push(SDL_Event aEvent) { ASSERT_EQ(SDL_PushEvent(&aEvent), 1) << SDL_GetError(); }

// A key event aimed at this window's id, with state derived from the type. A non-zero aRepeat
// marks an auto-repeat.
SDL_Event Key(TzGLWindow& aWindow, Uint32 aType, SDL_Scancode aScan, SDL_Keycode aSym, Uint16 aMod, Uint8 aRepeat = 0) {
  SDL_Event e{};
  e.type = aType;
  e.key.windowID = aWindow.Handle()->Id();
  e.key.state = aType == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = aRepeat;
  e.key.keysym.scancode = aScan;
  e.key.keysym.sym = aSym;
  e.key.keysym.mod = aMod;
  return e;
}

// SDL_strlcpy cuts the text to the event's fixed buffer and always terminates it.
SDL_Event Text(TzGLWindow& aWindow, const char* aUtf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = aWindow.Handle()->Id();
  SDL_strlcpy(e.text.text, aUtf8, sizeof(e.text.text));
  return e;
}

// Each button event counts as a single click.
SDL_Event Button(TzGLWindow& aWindow, Uint32 aType, Uint8 aButton, int aX, int aY) {
  SDL_Event e{};
  e.type = aType;
  e.button.windowID = aWindow.Handle()->Id();
  e.button.button = aButton;
  e.button.state = aType == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = aX;
  e.button.y = aY;
  return e;
}

SDL_Event Motion(TzGLWindow& aWindow, int aX, int aY) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = aWindow.Handle()->Id();
  e.motion.x = aX;
  e.motion.y = aY;
  return e;
}

// The integer and precise y are given the same step count. A flipped direction is expected to
// invert the sign further on.
SDL_Event Wheel(TzGLWindow& aWindow, int aSteps, Uint32 aDirection, int aX, int aY) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = aWindow.Handle()->Id();
  e.wheel.y = aSteps;
  e.wheel.preciseY = static_cast<float>(aSteps);
  e.wheel.direction = aDirection;
  e.wheel.mouseX = aX;
  e.wheel.mouseY = aY;
  return e;
}

SDL_Event WindowEvent(TzGLWindow& aWindow, Uint8 aWhat) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = aWindow.Handle()->Id();
  e.window.event = aWhat;
  return e;
}

// Everything the callbacks receive, as text lines.
struct Recorder {
  std::vector<std::string> Lines;
  // Hooks every input callback so that each call appends one line. The whole event stream then
  // becomes one vector that can be compared at once.
  void Bind(TzWindow& aWindow) {
    aWindow.SetOnKeyDown([this](uint16_t& aKey, TzShiftState aShift) { Add("down", aKey, aShift); });
    aWindow.SetOnKeyUp([this](uint16_t& aKey, TzShiftState aShift) { Add("up", aKey, aShift); });
    // Characters are printed as decimal UTF-16 code units, so a character outside the basic plane
    // shows up as two lines.
    aWindow.SetOnChar([this](char16_t aChar) { Lines.push_back("char " + std::to_string(aChar)); });
    aWindow.SetOnMouseMove([this](uint16_t aX, uint16_t aY, TzShiftState aShift) {
      Lines.push_back("move " + std::to_string(aX) + "," + std::to_string(aY) + " " + std::to_string(aShift));
    });
    aWindow.SetOnMouseDown([this](uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift) {
      Lines.push_back("mdown " + std::to_string(aX) + "," + std::to_string(aY) + " b" + std::to_string(aButton) + " " +
                      std::to_string(aShift));
    });
    aWindow.SetOnMouseUp([this](uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift) {
      Lines.push_back("mup " + std::to_string(aX) + "," + std::to_string(aY) + " b" + std::to_string(aButton) + " " +
                      std::to_string(aShift));
    });
    aWindow.SetOnMouseWheel([this](uint16_t aX, uint16_t aY, int16_t aWheel) {
      Lines.push_back("wheel " + std::to_string(aX) + "," + std::to_string(aY) + " " + std::to_string(aWheel));
    });
  }
  // Key lines carry the code in hex and the shift state in decimal. The A key with no modifiers
  // gives "down 0x41 0".
  void Add(const char* aWhat, uint16_t aKey, TzShiftState aShift) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s 0x%02X %d", aWhat, aKey, aShift);
    Lines.emplace_back(buf);
  }
};

// Each test gets a new window and is skipped when neither an X nor a Wayland display is named in
// the environment.
class GLWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "needs a display";
    fWindow = std::make_unique<TzGLWindow>();
  }
  // The window is destroyed first. Then the key-state source is set to null, so the next test
  // starts without one.
  void TearDown() override {
    fWindow.reset();
    zpSetKeyStateSource(nullptr);
  }
  std::unique_ptr<TzGLWindow> fWindow;
};

}  // namespace

// With post effects off, the window asks for 24 depth bits and 8 stencil bits and a
// double-buffered, non-core context. It sets a client-sized viewport and a y-down orthographic
// projection, and leaves the matrix mode at modelview.
TEST_F(GLWindowTest, WindowedContextHasTheAskedBuffersAndProjection) {
  const TzRenderSettings settings = Windowed(320, 240, false);
  fWindow->InitWindow(&settings);
  ASSERT_NE(fWindow->RenderingContext(), nullptr);
  EXPECT_EQ(fWindow->ClientWidth(), 320);
  EXPECT_EQ(fWindow->ClientHeight(), 240);
  // The windowed style is border, system menu and minimize, with no sizing.
  EXPECT_EQ(fWindow->WindowStyle(), WindowStyleSet({wsBorder, wsSysMenu, wsMinimize}));
  EXPECT_EQ(fWindow->DepthBits(), 24);
  EXPECT_EQ(fWindow->StencilBits(), 8);

  GLint depth = 0, stencil = 0, doubleBuffer = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffer);
  EXPECT_GE(depth, 24);
  EXPECT_GE(stencil, 8);
  EXPECT_TRUE(doubleBuffer);
  // Not a core profile: the fixed-function pipeline is there.
  if (epoxy_gl_version() >= 32) {
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << profile;
  }

  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(viewport[3], 240);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  GLfloat m[16] = {};
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  // glOrtho(0, 320, 240, 0, 1, -1), column-major.
  const GLfloat expected[16] = {2.0f / 320, 0, 0, 0, 0, -2.0f / 240, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  // Tracing the matrix: x = 320 maps to 2 * 320 / 320 - 1 = 1, and y = 0 maps to 0 * (-2 / 240) +
  // 1 = 1, which is the top edge.
  for (int i = 0; i < 16; i++) EXPECT_NEAR(m[i], expected[i], 1e-6) << i;
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Blue background, a red quad from (10, 20) to (30, 40), and a green fill limited by the stencil
// to the square from (100, 100) to (150, 150).
TEST_F(GLWindowTest, ClearDrawSwapAndReadBack) {
  const TzRenderSettings settings = Windowed(320, 240, false);
  fWindow->InitWindow(&settings);
  fWindow->Show();
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  // The stencil is cleared too, so only the square marked below holds 1.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // One unit is one pixel from the top-left corner.
  glColor3f(1.0f, 0.0f, 0.0f);
  glBegin(GL_QUADS);
  glVertex2f(10, 20);
  glVertex2f(30, 20);
  glVertex2f(30, 40);
  glVertex2f(10, 40);
  glEnd();
  // The stencil buffer works: mark a rectangle, then paint green only inside it.
  glEnable(GL_STENCIL_TEST);
  // Drawing with color writes masked leaves the frame untouched and writes 1 into the stencil
  // wherever the square lands.
  glStencilFunc(GL_ALWAYS, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glRecti(100, 100, 150, 150);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The full-window green rectangle passes only where the stencil holds 1.
  glStencilFunc(GL_EQUAL, 1, 0xFF);
  glColor3f(0.0f, 1.0f, 0.0f);
  glRecti(0, 0, 320, 240);
  glDisable(GL_STENCIL_TEST);
  // The drawing is finished before any pixel is read back.
  glFinish();

  // The back buffer is read because the frame has not been swapped yet.
  glReadBuffer(GL_BACK);
  const int h = fWindow->ClientHeight();
  const struct {
    int X, Y;
    Pixel Want;
  } probes[] = {{15, 25, {255, 0, 0}}, {5, 25, {0, 0, 255}}, {15, 45, {0, 0, 255}},
                {120, 120, {0, 255, 0}}, {160, 120, {0, 0, 255}}, {319, 239, {0, 0, 255}}};
  // Probes check inside the quad, just left of and below it, inside and right of the stencil
  // square, and the bottom-right pixel.
  for (const auto& p : probes) {
    const Pixel got = ReadPixel(p.X, p.Y, h);
    EXPECT_EQ(got.R, p.Want.R) << p.X << "," << p.Y;
    EXPECT_EQ(got.G, p.Want.G) << p.X << "," << p.Y;
    EXPECT_EQ(got.B, p.Want.B) << p.X << "," << p.Y;
  }

  // Mesa's software driver under a virtual display does not give the front buffer back, so
  // the frame is checked before it is presented.
  fWindow->Handle()->SwapBuffers();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// With post effects on, the window asks for no depth or stencil bits but still gets a context at
// the asked size.
TEST_F(GLWindowTest, PostEffectsAskForNoDepthOrStencil) {
  const TzRenderSettings settings = Windowed(200, 100, true);
  fWindow->InitWindow(&settings);
  EXPECT_EQ(fWindow->DepthBits(), 0);
  EXPECT_EQ(fWindow->StencilBits(), 0);
  ASSERT_NE(fWindow->RenderingContext(), nullptr);
  EXPECT_EQ(fWindow->ClientWidth(), 200);
  EXPECT_EQ(fWindow->ClientHeight(), 100);
}

TEST_F(GLWindowTest, ResizeSetsUpTheProjectionAgain) {
  const TzRenderSettings settings = Windowed(320, 240, true);
  fWindow->InitWindow(&settings);
  fWindow->SetClientWidth(400);
  fWindow->SetClientHeight(300);
  // The resize is handled during dispatch, which resets the viewport and the projection to
  // 400x300.
  zpDispatchEvents();
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 400);
  EXPECT_EQ(viewport[3], 300);
  GLfloat m[16] = {};
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  EXPECT_NEAR(m[0], 2.0f / 400, 1e-6);
  EXPECT_NEAR(m[5], -2.0f / 300, 1e-6);
}

// Key codes follow Windows virtual keys: letters as uppercase ASCII, and shift, ctrl and alt as
// 0x10, 0x11 and 0x12. The shift state uses 1 for shift, 2 for alt and 4 for ctrl. Ctrl with a
// letter adds its control character: A gives 1, Z gives 26. Alt+F4 adds none. Backspace, return,
// escape and tab add 8, 13, 27 and 9, and a repeated key-down repeats both lines.
TEST_F(GLWindowTest, KeyAndCharEventsArriveAsAWindowsProgramGetsThem) {
  const TzRenderSettings settings = Windowed(320, 240, true);
  fWindow->InitWindow(&settings);
  Recorder rec;
  rec.Bind(*fWindow);
  TzGLWindow& w = *fWindow;
  // The window is made active before any key arrives.
  Push(WindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE));
  Push(Text(w, "a"));
  Push(Key(w, SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_NONE));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_2, SDLK_2, KMOD_LSHIFT));
  Push(Text(w, "@"));
  // A modifier's own key-up reports the state after release, here 0.
  Push(Key(w, SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL));
  Push(Key(w, SDL_KEYUP, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_NONE));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_RALT));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 1));  // repeat
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE));
  // Keypad 8 reports one code with num lock on and another without, and neither adds a character.
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE));
  Push(Text(w, "\xD0\xB6\xF0\x9F\x98\x80"));  // U+0436, U+1F600
  // One dispatch handles the whole queue in push order.
  zpDispatchEvents();
  const std::vector<std::string> expected = {
      "down 0x41 0", "char 97",     "up 0x41 0",   "down 0x10 1", "down 0x32 1", "char 64",
      "up 0x10 0",   "down 0x11 4", "down 0x41 4", "char 1",      "down 0x5A 4", "char 26",
      "up 0x11 0",   "down 0x12 2", "down 0x73 2", "down 0x08 0", "char 8",      "down 0x08 0",
      "char 8",      "down 0x0D 0", "char 13",     "down 0x1B 0", "char 27",     "down 0x09 0",
      "char 9",      "down 0x68 0", "down 0x26 0", "char 1078",   "char 55357",  "char 56832"};
  EXPECT_EQ(rec.Lines, expected);
}

// Mouse lines use client coordinates, and a button-up outside is clamped into the client area. The
// shift state keeps only the shift (1) and ctrl (4) bits. Left, right and middle buttons are 0, 1
// and 2. One wheel step is 120, with its sign inverted for a flipped wheel.
TEST_F(GLWindowTest, MouseEventsCarryClientCoordinatesAndShiftCtrlOnly) {
  const TzRenderSettings settings = Windowed(320, 240, true);
  fWindow->InitWindow(&settings);
  Recorder rec;
  rec.Bind(*fWindow);
  TzGLWindow& w = *fWindow;
  Push(WindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED));
  Push(Motion(w, 10, 20));
  Push(Button(w, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
  Push(Motion(w, 400, 20));  // dragged out of the client area: not delivered
  Push(Motion(w, -5, 30));
  // Released at (400, -7), the button-up is reported at (319, 0), the nearest client pixel.
  Push(Button(w, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 400, -7));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
  // The key line shows alt in the state, giving 3. The right-button down that follows shows only
  // 1, because alt is not passed to mouse events.
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LSHIFT | KMOD_LALT));
  Push(Button(w, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 319, 239));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LSHIFT | KMOD_LALT | KMOD_LCTRL));
  // Shift, alt and ctrl are all held, and the move reports 5: shift plus ctrl.
  Push(Motion(w, 5, 6));
  Push(Button(w, SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 7, 8));
  Push(Button(w, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 7, 8));  // not a button of this window
  Push(Wheel(w, 1, SDL_MOUSEWHEEL_NORMAL, 50, 60));
  // Two steps down give -240.
  Push(Wheel(w, -2, SDL_MOUSEWHEEL_NORMAL, 50, 60));
  Push(Wheel(w, 1, SDL_MOUSEWHEEL_FLIPPED, 50, 60));
  zpDispatchEvents();
  const std::vector<std::string> expected = {
      "move 10,20 0",    "mdown 10,20 b0 0", "mup 319,0 b0 0", "down 0x10 1",     "down 0x12 3",
      "mdown 319,239 b1 1", "down 0x11 7",  "move 5,6 5",     "mup 7,8 b2 5",    "wheel 50,60 120",
      "wheel 50,60 -240",   "wheel 50,60 -120"};
  EXPECT_EQ(rec.Lines, expected);
}

// The key state is set before the key-down handler runs. The shift query stays true while either
// shift key is held. Losing focus clears every key, and a key pressed while inactive stays up even
// after focus returns.
TEST_F(GLWindowTest, KeyStateFollowsTheEventsAndTheFocus) {
  const TzRenderSettings settings = Windowed(320, 240, true);
  fWindow->InitWindow(&settings);
  TzGLWindow& w = *fWindow;
  bool downInHandler = false;
  w.SetOnKeyDown([&](uint16_t& aKey, TzShiftState) {
    if (aKey == VK_SPACE) downInHandler = zpIsKeyDown(VK_SPACE);
  });
  Push(WindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_LSHIFT | KMOD_RSHIFT));
  // Left shift is released while right shift is still down.
  Push(Key(w, SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_RSHIFT));
  zpDispatchEvents();
  EXPECT_TRUE(w.Active());
  EXPECT_TRUE(downInHandler);
  EXPECT_TRUE(zpIsKeyDown(VK_SPACE));
  EXPECT_TRUE(zpIsKeyDown(VK_SHIFT));  // the right one is still held
  EXPECT_FALSE(zpIsKeyDown('A'));

  Push(Key(w, SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_RSHIFT));
  zpDispatchEvents();
  EXPECT_FALSE(zpIsKeyDown(VK_SPACE));
  EXPECT_TRUE(zpIsKeyDown(VK_SHIFT));

  // Leaving the window releases every key, and keys pressed meanwhile do not count.
  Push(WindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST));
  Push(Key(w, SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w, KMOD_NONE));
  zpDispatchEvents();
  EXPECT_FALSE(w.Active());
  EXPECT_FALSE(zpIsKeyDown(VK_SHIFT));
  EXPECT_FALSE(zpIsKeyDown('W'));
  // The key-up and the refocus both come after the unfocused key-down. W must still read as up at
  // the end.
  Push(Key(w, SDL_KEYUP, SDL_SCANCODE_W, SDLK_w, KMOD_NONE));
  Push(WindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED));
  zpDispatchEvents();
  EXPECT_FALSE(zpIsKeyDown('W'));
}

// Close called from the render callback ends Run once that pass returns. The window is marked
// terminated but is not hidden.
TEST_F(GLWindowTest, CloseInsideTheLoopEndsRunAfterThatPass) {
  const TzRenderSettings settings = Windowed(160, 120, true);
  fWindow->InitWindow(&settings);
  int passes = 0;
  fWindow->SetOnRender([&] {
    passes++;
    if (passes == 3) fWindow->Close();
  });
  fWindow->Run();
  EXPECT_EQ(passes, 3);
  EXPECT_TRUE(fWindow->Terminated());
  EXPECT_TRUE(fWindow->Visible());
}

// Both a window close event and a quit event end Run. Pushed during pass 2, either one is handled
// at the start of pass 3.
TEST_F(GLWindowTest, CloseRequestsFromTheSystemEndRunAfterTheNextDispatch) {
  for (Uint32 kind : {Uint32(SDL_WINDOWEVENT), Uint32(SDL_QUIT)}) {
    // Assigning a new window destroys the one from the previous iteration, or the one from SetUp.
    fWindow = std::make_unique<TzGLWindow>();
    const TzRenderSettings settings = Windowed(160, 120, true);
    fWindow->InitWindow(&settings);
    int passes = 0;
    fWindow->SetOnRender([&] {
      passes++;
      if (passes == 2) {
        if (kind == SDL_WINDOWEVENT) {
          Push(WindowEvent(*fWindow, SDL_WINDOWEVENT_CLOSE));
        } else {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          Push(quit);
        }
      }
      // Bounds the loop's length if the request is never seen. Fifty passes record a failure.
      ASSERT_LT(passes, 50) << "the close request was lost";
    });
    fWindow->Run();
    // The request is dispatched at the start of pass 3, which still renders.
    EXPECT_EQ(passes, 3) << kind;
  }
}

// These properties are checked before InitWindow. The caption round trip includes non-ASCII text,
// and each style set is checked against the SDL window flags and the topmost state.
TEST_F(GLWindowTest, WindowPropertiesAndStyles) {
  TzGLWindow& w = *fWindow;
  w.SetCaption(u"Vesperland — Весперленд");
  EXPECT_EQ(w.Caption(), u"Vesperland — Весперленд");
  EXPECT_FALSE(w.Visible());

  const Uint32 flags0 = SDL_GetWindowFlags(static_cast<SDL_Window*>(w.Handle()->Native()));
  EXPECT_TRUE(flags0 & SDL_WINDOW_BORDERLESS);  // a popup until a style is set
  w.SetWindowStyle(WindowStyleSet({wsBorder, wsSizeable}));
  const Uint32 flags1 = SDL_GetWindowFlags(static_cast<SDL_Window*>(w.Handle()->Native()));
  EXPECT_FALSE(flags1 & SDL_WINDOW_BORDERLESS);
  EXPECT_TRUE(flags1 & SDL_WINDOW_RESIZABLE);
  EXPECT_FALSE(w.Handle()->IsTopmost());
  w.SetWindowStyle(WindowStyleSet({wsBorder, wsSizeable, wsStayOnTop}));
  EXPECT_TRUE(w.Handle()->IsTopmost());
  // Dropping wsSizeable and wsStayOnTop clears both the resizable flag and the topmost state.
  w.SetWindowStyle(WindowStyleSet({wsBorder}));
  EXPECT_FALSE(w.Handle()->IsTopmost());
  const Uint32 flags2 = SDL_GetWindowFlags(static_cast<SDL_Window*>(w.Handle()->Native()));
  EXPECT_FALSE(flags2 & SDL_WINDOW_RESIZABLE);
  EXPECT_EQ(w.WindowStyle(), WindowStyleSet({wsBorder}));

  // Size setters keep the other values.
  w.SetClientWidth(300);
  w.SetClientHeight(200);
  EXPECT_EQ(w.ClientWidth(), 300);
  EXPECT_EQ(w.ClientHeight(), 200);
  const int32_t width = w.Width();
  // Outer height and client height move together, so adding 10 to the height turns a client height
  // of 200 into 210. The width is left alone.
  w.SetHeight(w.Height() + 10);
  EXPECT_EQ(w.ClientHeight(), 210);
  EXPECT_EQ(w.Width(), width);
}

TEST_F(GLWindowTest, CentresOnThePrimaryScreen) {
  const TzRenderSettings settings = Windowed(320, 240, true);
  fWindow->InitWindow(&settings);
  int32_t left, top, width, height;
  zpPrimaryScreenBounds(left, top, width, height);
  // Both halves use integer division, matching the window's own centring arithmetic.
  EXPECT_EQ(fWindow->Left(), left + width / 2 - fWindow->Width() / 2);
  EXPECT_EQ(fWindow->Top(), top + height / 2 - fWindow->Height() / 2);
}

TEST_F(GLWindowTest, FullScreenWithoutAModeChangeRunsInABorderlessWindow) {
  // The virtual screen offers one mode: asking for another fails, and the window still
  // opens at the asked size in the top-left corner.
  TzDisplay display;
  bool listed = false;
  // The request below can only fail if 123x45 is absent from the mode list.
  for (const auto& m : display.DeviceModeList()) listed = listed || (m.Width == 123 && m.Height == 45);
  ASSERT_FALSE(listed);
  std::vector<TzString> log;
  // The sink is cleared before log goes out of scope, so no line can reach the local vector
  // afterwards.
  SetLogSink([&](const TzString& aLine) { log.push_back(aLine); });
  EXPECT_FALSE(display.SetDisplayMode({123, 45, 0, 0}));
  SetLogSink(nullptr);
  // A failed request logs only the request line.
  EXPECT_EQ(log, std::vector<TzString>{u"Display mode: 123x45 0-bits 0Hz"});

  TzRenderSettings settings = Windowed(400, 300, true);
  settings.FullScreen = true;
  fWindow->InitWindow(&settings);
  EXPECT_EQ(fWindow->ClientWidth(), 400);
  EXPECT_EQ(fWindow->ClientHeight(), 300);
  EXPECT_EQ(fWindow->Left(), 0);
  EXPECT_EQ(fWindow->Top(), 0);
  // A style value of 0 means no border, system menu or sizing.
  EXPECT_EQ(fWindow->WindowStyle(), 0);
  ASSERT_NE(fWindow->RenderingContext(), nullptr);
  display.SetupGCB(120, 100, 100);  // best effort: must not fail the run
  display.RestoreDisplayDefaults();
}

// At start the current mode equals the recorded system mode. Asking for it succeeds with only the
// request logged, and its size appears in the resolutions text.
TEST_F(GLWindowTest, TheCurrentModeIsAcceptedWithoutAChange) {
  TzDisplay display;
  const TzDeviceMode current = display.CurrentDeviceMode();
  EXPECT_GT(current.Width, 0);
  EXPECT_GT(current.Height, 0);
  EXPECT_TRUE(TzDisplay::IsDeviceModesEqual(current, display.SystemDeviceMode()));
  std::vector<TzString> log;
  SetLogSink([&](const TzString& aLine) { log.push_back(aLine); });
  EXPECT_TRUE(display.SetDisplayMode(current));
  SetLogSink(nullptr);
  EXPECT_EQ(log, std::vector<TzString>{u"Display mode: " + TzDisplay::DeviceModeToString(current)});
  EXPECT_TRUE(TzDisplay::IsDeviceModesEqual(display.CurrentDeviceMode(), current));
  EXPECT_NE(display.ResolutionsList(0, 0).find(IntToStr(current.Width) + u"x" + IntToStr(current.Height) + u"\r\n"),
            TzString::npos)
      << ToUtf8(display.ResolutionsList(0, 0));
}

// Full screen at the primary screen's size makes the handle report full screen, with a viewport
// covering the whole desktop.
TEST_F(GLWindowTest, FullScreenAtTheDesktopSizeCoversTheScreen) {
  int32_t left, top, width, height;
  zpPrimaryScreenBounds(left, top, width, height);
  TzRenderSettings settings = Windowed(width, height, true);
  settings.FullScreen = true;
  fWindow->InitWindow(&settings);
  EXPECT_TRUE(fWindow->Handle()->FullScreen());
  EXPECT_EQ(fWindow->ClientWidth(), width);
  EXPECT_EQ(fWindow->ClientHeight(), height);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], width);
  EXPECT_EQ(viewport[3], height);
}

// The pointer is warped to SDL's window position plus (37, 45), and MousePos is expected to read
// (37, 45) in client coordinates.
TEST_F(GLWindowTest, MousePosIsInClientCoordinates) {
  const TzRenderSettings settings = Windowed(320, 240, true);
  fWindow->InitWindow(&settings);
  fWindow->Show();
  int x = 0, y = 0;
  SDL_GetWindowPosition(static_cast<SDL_Window*>(fWindow->Handle()->Native()), &x, &y);
  SDL_WarpMouseGlobal(x + 37, y + 45);
  // Dispatch handles the motion from the warp before the position is read.
  zpDispatchEvents();
  const TzPoint2i p = fWindow->MousePos();
  EXPECT_EQ(p.X, 37);
  EXPECT_EQ(p.Y, 45);
}
