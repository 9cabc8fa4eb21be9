// Every end-to-end test runs its programs on a display of its own: windows of other test
// programs on the shared display could cover the ones read back here, and a clipboard set
// there would take the selection from the program under test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "PrivateDisplay.h"

namespace {

class OwnDisplay : public ::testing::Environment {
 public:
  void SetUp() override {
    fDisplay = std::make_unique<e2e::PrivateDisplay>();
    ASSERT_FALSE(fDisplay->Name().empty()) << "Xvfb did not start";
    setenv("DISPLAY", fDisplay->Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override { fDisplay.reset(); }

 private:
  std::unique_ptr<e2e::PrivateDisplay> fDisplay;
};

[[maybe_unused]] ::testing::Environment* const gOwnDisplay = ::testing::AddGlobalTestEnvironment(new OwnDisplay);

}  // namespace
