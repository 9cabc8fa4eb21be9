// The display server going away under a window with a GL context before it has shown a frame: the
// system's GL library may still be setting up and is not safe to go on with, so the process ends
// at once with code 1. After the first frame the program runs on and shuts down as after a close
// request (GameRun.ALostDisplayIsLoggedBeforeTheShutDown).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Platform/zpWindow.h"
#include "PrivateDisplay.h"

namespace {

// Runs in a death test's child: a shown window with a GL context on a display of its own, no
// frame swapped, then the server stopped and the events pumped.
[[noreturn]] void LoseTheDisplayBeforeAFrame() {
  e2e::PrivateDisplay display;
  if (display.Name().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    _exit(3);
  }
  setenv("DISPLAY", display.Name().c_str(), 1);
  TzpWindow window;
  window.CreateGLContext(24, 24, 8);
  window.Show();
  display.Kill();
  for (int i = 0; i < 500 && !zpDisplayConnectionLost(); ++i) {
    zpDispatchEvents();
    usleep(10000);
  }
  std::fprintf(stderr, zpDisplayConnectionLost() ? "ran on after the loss\n" : "the loss went unnoticed\n");
  _exit(zpDisplayConnectionLost() ? 0 : 4);
}

}  // namespace

TEST(DisplayLoss, BeforeTheFirstFrameEndsTheProcess) {
  EXPECT_EXIT(LoseTheDisplayBeforeAFrame(), ::testing::ExitedWithCode(1), "");
}
