// The display is restored on every way out of the program: exit signals, an exception that
// nobody catches, exit().
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "Platform/zpDisplay.h"

namespace {

// The hook prints the marker that each death test matches on stderr, and arming it makes the exit
// paths run the hook.
void ArmWithMarker() {
  zpSetDisplayRestoreHook([] { std::fputs("display restored\n", stderr); });
  zpArmDisplayRestoreOnExit();
}

[[gnu::noinline]] void Fail() { throw std::runtime_error("nobody catches this"); }
// An exception that leaves a noexcept function calls std::terminate, which aborts by default; that
// is why the test expects SIGABRT.
void Unhandled() noexcept { Fail(); }

}  // namespace

class ExitRestoreDeathTest : public ::testing::Test {
 protected:
  // The threadsafe style re-executes the test binary for each death test instead of forking the
  // current process.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ExitRestoreDeathTest, ExitSignalsRestoreAndStillEndTheProgram) {
  // For each exit signal the hook must run and the process must still die by that same signal.
  // Reaching _Exit(0) would end the child with a normal exit instead, and the check would fail.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          ArmWithMarker();
          raise(sig);
          std::fputs("still running\n", stderr);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(sig), "display restored")
        << sig;
  }
}

TEST_F(ExitRestoreDeathTest, AnUncaughtExceptionRestores) {
  EXPECT_EXIT(
      {
        ArmWithMarker();
        Unhandled();
      },
      ::testing::KilledBySignal(SIGABRT), "display restored");
}

TEST_F(ExitRestoreDeathTest, ExitRestores) {
  EXPECT_EXIT(
      {
        ArmWithMarker();
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "display restored");
}

// A signal that was ignored before arming must stay ignored: raise returns and the child exits
// normally with code 3.
TEST_F(ExitRestoreDeathTest, AnIgnoredSignalStaysIgnored) {
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);
        ArmWithMarker();
        raise(SIGHUP);
        std::fputs("survived\n", stderr);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(3), "survived");
}

// This test runs in the test process itself. Each direct call is expected to run the hook, and the
// hook is cleared afterwards so that later tests do not call it.
TEST(ExitRestore, RestoringTwiceIsHarmless) {
  int calls = 0;
  zpSetDisplayRestoreHook([&] { calls++; });
  zpRestoreDisplayForExit();
  zpRestoreDisplayForExit();
  zpSetDisplayRestoreHook(nullptr);
  EXPECT_EQ(calls, 2);
}

// In close mode the first signal only sets the close request. If the request is missing the child
// exits with 5, which fails the check. The second signal ends the process by that signal, and the
// marker must appear after "asked to close".
TEST_F(ExitRestoreDeathTest, InCloseModeTheFirstSignalAsksToCloseAndTheSecondEnds) {
  for (int sig : {SIGINT, SIGTERM}) {
    EXPECT_EXIT(
        {
          ArmWithMarker();
          zpCloseOnExitSignals(true);
          raise(sig);
          if (!zpExitSignalCloseRequested()) std::_Exit(5);
          std::fputs("asked to close\n", stderr);
          raise(sig);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(sig), "asked to close\n(.|\n)*display restored")
        << sig;
  }
}
