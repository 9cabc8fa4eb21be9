// The display-mode controller on a fake screen: mode list, the three list texts, the mode
// search, restore and the gamma ramp.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "Core/zDisplay.h"
#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Window/FakeDisplayDevice.h"

namespace {

// Sends every log line into Lines while the object lives. The destructor resets the sink to
// nullptr, so lines logged after a test ends cannot reach a vector that is gone.
class LogCapture {
 public:
  LogCapture() {
    SetLogSink([this](const TzString& aLine) { Lines.push_back(aLine); });
  }
  ~LogCapture() { SetLogSink(nullptr); }
  std::vector<TzString> Lines;
};

// The display owns a FakeDevice that holds a reference to aScreen, so aScreen must outlive the
// returned display. Several tests read the screen after the display is destroyed to see what the
// teardown did.
std::unique_ptr<TzDisplay> MakeDisplay(FakeScreen& aScreen) {
  return std::make_unique<TzDisplay>(std::make_unique<FakeDevice>(aScreen));
}

// A typical list: several depths and rates per resolution, out of order, with repeats.
std::vector<TzDeviceMode> TypicalModes() {
  // Index positions matter to the search tests: 1024x768 sits at 8 (32/60), 9 (32/85), 10 (24/70)
  // and 13 (32/75). 800x600 at 32 bits sits at 5 (60), 6 (75) and 7 (60 again). The last entry,
  // index 14, is 1600x900.
  return {{640, 480, 8, 60},    {640, 480, 16, 60},  {640, 480, 32, 60},   {800, 600, 15, 60},
          {800, 600, 16, 60},   {800, 600, 32, 60},  {800, 600, 32, 75},   {800, 600, 32, 60},
          {1024, 768, 32, 60},  {1024, 768, 32, 85}, {1024, 768, 24, 70},  {1280, 1024, 32, 60},
          {1280, 1024, 32, 75}, {1024, 768, 32, 75}, {1600, 900, 32, 60}};
}

}  // namespace

// The mode list always has 512 entries, whatever the device offers. With 15 modes, entries 15 to
// 511 are all zeros. With 600 modes, enumeration stops at 512, so widths run from 1000 at index 0
// to 1511 at index 511.
TEST(Display, ModeListHoldsAtMost512AndZeroFillsTheRest) {
  FakeScreen small;
  small.Modes = TypicalModes();
  auto d = MakeDisplay(small);
  ASSERT_EQ(d->DeviceModeList().size(), 512u);
  EXPECT_EQ(d->DeviceModeList()[14].Width, 1600);
  // Starts right after the last real mode, at index 15.
  for (size_t i = small.Modes.size(); i < 512; i++) {
    const TzDeviceMode& m = d->DeviceModeList()[i];
    ASSERT_TRUE(m.Width == 0 && m.Height == 0 && m.Depth == 0 && m.Freeq == 0) << i;
  }

  FakeScreen big;
  for (int i = 0; i < 600; i++) big.Modes.push_back({1000 + i, 700, 32, 60});
  auto b = MakeDisplay(big);
  ASSERT_EQ(b->DeviceModeList().size(), 512u);
  EXPECT_EQ(b->DeviceModeList()[511].Width, 1511);
  // A mode past the first 512 is not offered.
  EXPECT_EQ(b->ResolutionsList(1511, 0), u"1511x700\r\n");
}

// The screen values are expected to track the device's current mode, not the mode recorded at
// construction. After Current changes to 2560x1440, the frequency reads 360.
TEST(Display, RecordsSystemModeAndScreenValues) {
  FakeScreen s;
  s.Current = {1920, 1080, 32, 300};
  auto d = MakeDisplay(s);
  EXPECT_TRUE(TzDisplay::IsDeviceModesEqual(d->SystemDeviceMode(), {1920, 1080, 32, 300}));
  EXPECT_EQ(d->ScreenWidth(), 1920);
  EXPECT_EQ(d->ScreenHeight(), 1080);
  EXPECT_EQ(d->ScreenDepth(), 32);
  EXPECT_EQ(d->ScreenFrequency(), 300);
  s.Current = {2560, 1440, 32, 360};
  EXPECT_EQ(d->ScreenFrequency(), 360) << "not cut to a byte (104)";
}

// Equal needs all four fields to match. Near needs the same width and height, and treats a zero
// depth or rate on either side as matching anything. The second case is near only because B leaves
// depth and rate at zero. The last one differs in width by 1 and is not near.
TEST(Display, ModeComparisonsAndText) {
  struct Case {
    TzDeviceMode A, B;
    bool Equal, Near;
  } cases[] = {
      {{800, 600, 32, 60}, {800, 600, 32, 60}, true, true},
      {{800, 600, 32, 60}, {800, 600, 0, 0}, false, true},
      {{800, 600, 0, 75}, {800, 600, 16, 0}, false, true},
      {{800, 600, 32, 60}, {800, 600, 16, 60}, false, false},
      {{800, 600, 32, 60}, {800, 600, 32, 75}, false, false},
      {{800, 600, 32, 60}, {800, 601, 32, 60}, false, false},
      {{801, 600, 0, 0}, {800, 600, 0, 0}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TzDisplay::IsDeviceModesEqual(c.A, c.B), c.Equal) << TzDisplay::DeviceModeToString(c.A).size();
    // Near is checked in both argument orders, so the zero wildcard must work on either side.
    EXPECT_EQ(TzDisplay::IsDeviceModesNear(c.A, c.B), c.Near);
    EXPECT_EQ(TzDisplay::IsDeviceModesNear(c.B, c.A), c.Near);
  }
  EXPECT_EQ(TzDisplay::DeviceModeToString({1024, 768, 32, 85}), u"1024x768 32-bits 85Hz");
  // Fields are printed as given, with no check: a negative width comes out as "-1".
  EXPECT_EQ(TzDisplay::DeviceModeToString(TzDisplay::DeviceMode(-1, 0, 16, 0)), u"-1x0 16-bits 0Hz");
}

// Each width x height appears once, in the order first met in the list, followed by "\r\n". Both
// minimums are inclusive, so (1024, 768) keeps 1024x768 itself.
TEST(Display, ResolutionsListKeepsFirstOccurrenceAboveTheMinimum) {
  FakeScreen s;
  s.Modes = TypicalModes();
  auto d = MakeDisplay(s);
  // 1024x768 occurs at indices 8, 9, 10 and 13, but it is listed once, at the place of index 8.
  EXPECT_EQ(d->ResolutionsList(0, 0), u"640x480\r\n800x600\r\n1024x768\r\n1280x1024\r\n1600x900\r\n");
  EXPECT_EQ(d->ResolutionsList(1024, 768), u"1024x768\r\n1280x1024\r\n1600x900\r\n");
  // Both minimums apply: 1600x900 is wide enough but not tall enough.
  EXPECT_EQ(d->ResolutionsList(800, 1000), u"1280x1024\r\n");
  EXPECT_EQ(d->ResolutionsList(5000, 0), u"");
}

// The text is parsed as exactly "WxH". Depths for that size come in list order, once each, and
// depths of 15 or less are left out. Any text that does not parse, or a size that is not present,
// gives an empty string.
TEST(Display, ResolutionDepthList) {
  FakeScreen s;
  s.Modes = TypicalModes();
  auto d = MakeDisplay(s);
  struct Case {
    const char16_t* Res;
    const char16_t* Expected;
  } cases[] = {
      {u"800x600", u"16\r\n32\r\n"},  // 15 and below never listed
      {u"640x480", u"16\r\n32\r\n"},
      {u"1024x768", u"32\r\n24\r\n"},  // list order, each once
      {u"1280x1024", u"32\r\n"},
      {u"abc", u""},
      {u"800", u""},  // no "x": the height is empty
      {u"800x", u""},
      {u"x600", u""},
      {u"800x600x32", u""},
      {u"", u""},
      {u"1920x1080", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(d->ResolutionDepthList(c.Res), c.Expected) << ToUtf8(c.Res);
}

// Rates are listed for an exact size and depth, once each, in list order. For 1024x768 at 32 bits,
// indices 8, 9 and 13 give 60, 85 and 75. For 800x600 at 32 bits, indices 5, 6 and 7 give 60 and
// 75, and the second 60 is dropped.
TEST(Display, ResolutionFreeqList) {
  FakeScreen s;
  s.Modes = TypicalModes();
  auto d = MakeDisplay(s);
  struct Case {
    const char16_t* Res;
    const char16_t* Depth;
    const char16_t* Expected;
  } cases[] = {
      {u"800x600", u"32", u"60\r\n75\r\n"},
      {u"1024x768", u"32", u"60\r\n85\r\n75\r\n"},
      {u"1024x768", u"24", u"70\r\n"},
      {u"800x600", u"15", u"60\r\n"},  // exact depth, no lower limit here
      {u"800x600", u"24", u""},
      {u"800x600", u"", u""},
      {u"800x600", u"thirty", u""},
      {u"", u"32", u""},
      {u"abc", u"32", u""},
      {u"800", u"32", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(d->ResolutionFreeqList(c.Res, c.Depth), c.Expected) << ToUtf8(c.Res) << " " << ToUtf8(c.Depth);
}

// When the wanted mode equals the current one, the call succeeds without calling ChangeMode. Only
// the request line is logged, with no "changed" line.
TEST(Display, SetDisplayModeWithTheCurrentModeOnlyLogs) {
  FakeScreen s;
  s.Modes = TypicalModes();
  s.Current = {1280, 1024, 32, 60};
  auto d = MakeDisplay(s);
  LogCapture log;
  EXPECT_TRUE(d->SetDisplayMode({1280, 1024, 32, 60}));
  EXPECT_TRUE(s.ChangeCalls.empty());
  ASSERT_EQ(log.Lines.size(), 1u);
  EXPECT_EQ(log.Lines[0], u"Display mode: 1280x1024 32-bits 60Hz");
}

// Only near modes are tried, starting at the highest index and moving down. A mode the device
// refuses makes the search go on to the next lower near mode. The result is false when every near
// mode is refused or none exists.
TEST(Display, SetDisplayModeTriesNearModesFromTheHighestIndexDown) {
  struct Case {
    TzDeviceMode Wanted;
    std::vector<int> Refused;
    std::vector<int> ExpectedCalls;
    bool Result;
  } cases[] = {
      // Any depth and rate: the highest-indexed 1024x768 (index 13) is taken.
      {{1024, 768, 0, 0}, {}, {13}, true},
      // Refused modes are passed over for the next lower near one.
      {{1024, 768, 0, 0}, {13, 10}, {13, 10, 9}, true},
      {{1024, 768, 32, 0}, {}, {13}, true},
      {{1024, 768, 24, 0}, {}, {10}, true},
      {{800, 600, 32, 60}, {}, {7}, true},
      {{800, 600, 32, 60}, {7, 5}, {7, 5}, false},
      {{1920, 1080, 32, 60}, {}, {}, false},
      // Zero width and height do not match the empty entries past the list.
      {{0, 0, 0, 0}, {}, {}, false},
  };
  // Each case gets a fresh screen, because ChangeMode rewrites Current and ChangeCalls would
  // otherwise build up across cases.
  for (const Case& c : cases) {
    FakeScreen s;
    s.Modes = TypicalModes();
    s.Current = {1280, 1024, 32, 60};
    s.RefusedIndices = c.Refused;
    auto d = MakeDisplay(s);
    LogCapture log;
    EXPECT_EQ(d->SetDisplayMode(c.Wanted), c.Result) << ToUtf8(TzDisplay::DeviceModeToString(c.Wanted));
    EXPECT_EQ(s.ChangeCalls, c.ExpectedCalls) << ToUtf8(TzDisplay::DeviceModeToString(c.Wanted));
    // Every call logs the request line. "Display mode changed" follows only when a switch
    // succeeded.
    std::vector<TzString> expectedLog = {u"Display mode: " + TzDisplay::DeviceModeToString(c.Wanted)};
    if (c.Result) expectedLog.push_back(u"Display mode changed");
    EXPECT_EQ(log.Lines, expectedLog);
  }
}

// The constructor reads the gamma ramp. Destroying the display calls RestoreMode once if the mode
// was changed, and writes the saved ramp back.
TEST(Display, RestoresTheModeAndGammaAtTheEnd) {
  FakeScreen s;
  s.Modes = TypicalModes();
  s.Current = {1280, 1024, 32, 60};
  // Each entry is i * 100, at most 25500, so the saved ramp can be told apart from any computed
  // one.
  for (int i = 0; i < 256; i++) s.Original.R[i] = s.Original.G[i] = s.Original.B[i] = static_cast<uint16_t>(i * 100);
  {
    auto d = MakeDisplay(s);
    ASSERT_TRUE(d->SetDisplayMode({800, 600, 32, 60}));
    d->SetupGCB(150, 100, 100);
    // Only the ramp that SetupGCB built has been written so far.
    ASSERT_EQ(s.GammaWrites.size(), 1u);
  }
  EXPECT_EQ(s.RestoreCalls, 1);
  ASSERT_EQ(s.GammaWrites.size(), 2u);
  EXPECT_EQ(s.GammaWrites[1].R[255], s.Original.R[255]);
  // 7 * 100 = 700: the second write is the ramp read at construction, not the 150/100/100 one.
  EXPECT_EQ(s.GammaWrites[1].B[7], 700);

  // Nothing changed: nothing to restore.
  FakeScreen unchanged;
  unchanged.Modes = TypicalModes();
  unchanged.Current = {1280, 1024, 32, 60};
  { auto d = MakeDisplay(unchanged); }
  EXPECT_EQ(unchanged.RestoreCalls, 0);
  EXPECT_EQ(unchanged.GammaWrites.size(), 1u);  // the ramp read at start, written back

  // A ramp that could not be read is not written back.
  FakeScreen unreadable;
  // GetGammaRamp fails, so nothing is saved. The single write counted afterwards is the one
  // SetupGCB makes.
  unreadable.GammaReadable = false;
  {
    auto d = MakeDisplay(unreadable);
    d->SetupGCB(80, 120, 90);
  }
  EXPECT_EQ(unreadable.GammaWrites.size(), 1u);
}

// The display is local to the try block, so its destructor runs while the exception unwinds,
// before the catch. That destructor is what restores the mode and ramp.
TEST(Display, RestoresWhenAnExceptionUnwinds) {
  FakeScreen s;
  s.Modes = TypicalModes();
  s.Current = {1280, 1024, 32, 60};
  try {
    auto d = MakeDisplay(s);
    // 1024x768 at 32 bits and 85 Hz is index 9 of the typical list.
    ASSERT_TRUE(d->SetDisplayMode({1024, 768, 32, 85}));
    d->SetupGCB(60, 100, 100);
    throw std::runtime_error("failure while running");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(s.RestoreCalls, 1);
  ASSERT_EQ(s.GammaWrites.size(), 2u);
  // back() is the restore write, which carries the original values.
  EXPECT_EQ(s.GammaWrites.back().G[100], s.Original.G[100]);
}

// RestoreDisplayDefaults compares the device's current mode with the mode recorded at start. It
// restores on a difference even though SetDisplayMode was never called.
TEST(Display, RestoreDisplayDefaultsWhenTheModeDiffersFromTheStart) {
  FakeScreen s;
  s.Modes = TypicalModes();
  s.Current = {1280, 1024, 32, 60};
  auto d = MakeDisplay(s);
  s.Current = {800, 600, 32, 60};  // changed behind the controller's back
  d->RestoreDisplayDefaults();
  EXPECT_EQ(s.RestoreCalls, 1);
}

namespace {

// The ramp as the documented formula gives it, computed here on its own: single-precision
// steps, halves to even, clamped to 0..255, times 256.
uint16_t ExpectedRampEntry(int aGamma, int aContrast, int aBright, int i) {
  // Gamma below 5 is raised to 5 before scaling, so the exponent 1/g is at most 20. Worked case at
  // 100/100/100: g = c = b = 1, and v stays i/255 through every step, so entry i is i * 256.
  const float g = static_cast<float>((aGamma < 5 ? 5 : aGamma) * 0.01);
  const float c = static_cast<float>(aContrast * 0.01);
  const float b = static_cast<float>(aBright * 0.01);
  // Every intermediate value is stored as float, to match single-precision steps.
  float v = static_cast<float>(i / 255.0);
  v = static_cast<float>(std::pow(double(v), 1.0 / double(g)));
  v = static_cast<float>((double(v) - 0.5) * double(c) + 0.5);
  v = static_cast<float>(double(v) + (double(b) - 1.0) * 0.5);
  double n = std::nearbyint(double(v) * 255.0);  // default rounding: halves to even
  if (n < 0) n = 0;
  if (n > 255) n = 255;
  // The 0..255 level goes into the high byte, so the top entry is 255 * 256 = 65280.
  return static_cast<uint16_t>(n * 256);
}

}  // namespace

TEST(Display, SetupGCBBuildsTheRampFromTheFormula) {
  FakeScreen s;
  auto d = MakeDisplay(s);
  // Writes are counted from here rather than assumed to start at zero.
  const size_t writesBefore = s.GammaWrites.size();
  d->SetupGCB(100, 100, 100);
  ASSERT_EQ(s.GammaWrites.size(), writesBefore + 1);
  const TzGammaRamp& identity = s.GammaWrites.back();
  for (int i = 0; i < 256; i++) {
    ASSERT_EQ(identity.R[i], i * 256) << i;
    ASSERT_EQ(identity.G[i], i * 256) << i;
    ASSERT_EQ(identity.B[i], i * 256) << i;
  }

  // The triples cover gamma below the floor of 5, including zero and negative values, zero
  // contrast, and values above 100.
  const int triples[][3] = {{150, 100, 100}, {50, 100, 100},  {100, 150, 100}, {100, 50, 100},
                            {100, 100, 150}, {100, 100, 20},  {120, 80, 110},  {0, 100, 100},
                            {3, 100, 100},   {-40, 100, 100}, {100, 0, 100},   {300, 250, 180}};
  for (const auto& t : triples) {
    // GCBRamp is static and needs no device, so ramps can be checked without writing them.
    const TzGammaRamp ramp = TzDisplay::GCBRamp(t[0], t[1], t[2]);
    for (int i = 0; i < 256; i++) {
      const uint16_t expected = ExpectedRampEntry(t[0], t[1], t[2], i);
      ASSERT_EQ(ramp.R[i], expected) << t[0] << "/" << t[1] << "/" << t[2] << " at " << i;
      ASSERT_EQ(ramp.G[i], expected);
      ASSERT_EQ(ramp.B[i], expected);
    }
  }
}

TEST(Display, GammaZeroDoesNotBlackTheScreen) {
  // Gamma 0 is taken as 5: dark, but the top of the ramp stays lit.
  const TzGammaRamp zero = TzDisplay::GCBRamp(0, 100, 100);
  const TzGammaRamp five = TzDisplay::GCBRamp(5, 100, 100);
  for (int i = 0; i < 256; i++) ASSERT_EQ(zero.R[i], five.R[i]) << i;
  // Entry 255 gives v = 1, and 1 raised to any power is 1, so the top stays at full level.
  EXPECT_EQ(zero.R[255], 255 * 256);
  EXPECT_EQ(zero.R[0], 0);
  // At 128, v is about 0.502. Raised to the 20th power it is close to zero, far below the identity
  // level.
  EXPECT_LT(zero.R[128], TzDisplay::GCBRamp(100, 100, 100).R[128]);
  // Contrast 0 gives mid grey everywhere; brightness shifts it.
  const TzGammaRamp flat = TzDisplay::GCBRamp(100, 0, 100);
  for (int i = 0; i < 256; i++) ASSERT_EQ(flat.R[i], 128 * 256) << i;  // 127.5 rounds to even
}

// SDL lists modes largest first in every field; the list is filled the other way round, so
// the search from the highest index down meets the highest refresh and depth of a size first.
TEST(Display, ModesFromTheSystemOrderAreListedAscendingAndTheFastestNearModeWins) {
  const std::vector<TzpDisplayMode> sdlOrder = {
      {1920, 1080, 32, 360}, {1920, 1080, 32, 144}, {1920, 1080, 32, 60}, {1920, 1080, 16, 60},
      {1280, 1024, 32, 75},  {1280, 1024, 32, 60},  {800, 600, 32, 60},   {800, 600, 16, 60},
  };
  // The system order, largest first, is turned around into ascending list order, capped at
  // kDeviceModeListSize entries.
  const std::vector<TzpDisplayMode> listed = zpModesInListOrder(sdlOrder, kDeviceModeListSize);
  ASSERT_EQ(listed.size(), sdlOrder.size());
  // Every neighbouring pair must be strictly ascending over (width, height, depth, rate).
  for (size_t i = 1; i < listed.size(); i++) {
    const TzpDisplayMode &a = listed[i - 1], &b = listed[i];
    EXPECT_TRUE(std::tie(a.Width, a.Height, a.Depth, a.Freeq) < std::tie(b.Width, b.Height, b.Depth, b.Freeq)) << i;
  }
  // Each list index maps back through zpSystemModeIndex to a system mode, checked here by its
  // refresh rate.
  for (int i = 0; i < static_cast<int>(listed.size()); i++) {
    const TzpDisplayMode& m = sdlOrder[static_cast<size_t>(zpSystemModeIndex(i, static_cast<int>(listed.size())))];
    EXPECT_EQ(m.Freeq, listed[static_cast<size_t>(i)].Freeq) << "list entry " << i << " maps back to its SDL mode";
  }
  // An index below zero or at the count maps to -1.
  EXPECT_EQ(zpSystemModeIndex(-1, 8), -1);
  EXPECT_EQ(zpSystemModeIndex(8, 8), -1);
  // The cap also applies when it is smaller than the input: 3 modes are kept out of 8.
  EXPECT_EQ(zpModesInListOrder(sdlOrder, 3).size(), 3u);

  // With the list ascending, the downward search meets the highest depth and rate of a size first.
  // Asking 1920x1080 with no depth or rate therefore gets 32 bits at 360 Hz.
  struct Case {
    TzDeviceMode Wanted;
    TzDeviceMode Expected;
  } cases[] = {
      {{1920, 1080, 0, 0}, {1920, 1080, 32, 360}},
      {{1920, 1080, 16, 0}, {1920, 1080, 16, 60}},
      {{1920, 1080, 0, 144}, {1920, 1080, 32, 144}},
      {{1280, 1024, 0, 0}, {1280, 1024, 32, 75}},
      {{800, 600, 0, 60}, {800, 600, 32, 60}},
  };
  for (const Case& c : cases) {
    FakeScreen s;
    for (const TzpDisplayMode& m : listed) s.Modes.push_back({m.Width, m.Height, m.Depth, m.Freeq});
    // The current mode is not in the list, so every case makes a real switch.
    s.Current = {1024, 768, 32, 60};
    auto d = MakeDisplay(s);
    LogCapture log;
    ASSERT_TRUE(d->SetDisplayMode(c.Wanted)) << ToUtf8(TzDisplay::DeviceModeToString(c.Wanted));
    EXPECT_TRUE(TzDisplay::IsDeviceModesEqual(d->CurrentDeviceMode(), c.Expected))
        << ToUtf8(TzDisplay::DeviceModeToString(d->CurrentDeviceMode()));
  }
}
