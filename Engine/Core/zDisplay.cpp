/*
 * Controls the screen's mode and gamma through a TzDisplayDevice, either the system one or one
 * passed in. The constructor saves the gamma ramp and the current mode, then copies up to 512
 * listed modes into a fixed table whose unused tail stays zero. SetDisplayMode chooses from that
 * table by index. RestoreDisplayDefaults and the destructor undo the mode change and the ramp. The
 * list builders turn the same table into CR LF separated text with each value once, and GCBRamp
 * maps percentages to a 256-entry ramp.
 */
#include "zDisplay.h"

#include <cmath>
#include <optional>

#include "zLog.h"
#include "zStrings.h"

namespace {

class TzSystemDisplayDevice : public TzDisplayDevice {
 public:
  TzSystemDisplayDevice() { zpVideoAcquire(); }
  ~TzSystemDisplayDevice() override { zpVideoRelease(); }

  bool EnumMode(int aIndex, TzDeviceMode& aMode) override {
    // The platform's modes are read on the first call and kept; an index past them returns false,
    // which ends the constructor's copy loop.
    if (!fModesRead) {
      fModes = zpDisplayModes(kDeviceModeListSize);
      fModesRead = true;
    }
    if (aIndex < 0 || static_cast<size_t>(aIndex) >= fModes.size()) return false;
    const TzpDisplayMode& m = fModes[static_cast<size_t>(aIndex)];
    aMode = {m.Width, m.Height, m.Depth, m.Freeq};
    return true;
  }
  TzDeviceMode CurrentMode() override {
    const TzpDisplayMode m = zpCurrentDisplayMode();
    return {m.Width, m.Height, m.Depth, m.Freeq};
  }
  bool ChangeMode(int aIndex) override { return zpChangeDisplayMode(aIndex); }
  void RestoreMode() override { zpRestoreDisplayMode(); }
  bool GetGammaRamp(TzGammaRamp& aRamp) override { return zpGetGammaRamp(aRamp); }
  bool SetGammaRamp(const TzGammaRamp& aRamp) override { return zpSetGammaRamp(aRamp); }

 private:
  std::vector<TzpDisplayMode> fModes;
  bool fModesRead = false;
};

TzString Line(const TzString& aText) { return aText + u"\r\n"; }

bool Contains(const std::vector<int32_t>& aValues, int32_t aValue) {
  for (int32_t v : aValues)
    if (v == aValue) return true;
  return false;
}

// "WxH": both parts must be integers.
bool ParseResolution(const TzString& aRes, int32_t& aWidth, int32_t& aHeight) {
  const TzDelimitedParts parts = SplitAtFirst(aRes, u'x');
  const std::optional<int64_t> w = TryStrToInt(parts.LeftPart);
  const std::optional<int64_t> h = TryStrToInt(parts.RightPart);
  // A part outside the int32 range makes the whole parse fail instead of wrapping when narrowed.
  if (!w || !h || *w < INT32_MIN || *w > INT32_MAX || *h < INT32_MIN || *h > INT32_MAX) return false;
  aWidth = static_cast<int32_t>(*w);
  aHeight = static_cast<int32_t>(*h);
  return true;
}

}  // namespace

std::unique_ptr<TzDisplayDevice> CreateSystemDisplayDevice() { return std::make_unique<TzSystemDisplayDevice>(); }

TzDisplay::TzDisplay(std::unique_ptr<TzDisplayDevice> aDevice)
    : fDevice(aDevice ? std::move(aDevice) : CreateSystemDisplayDevice()), fDeviceModeList(kDeviceModeListSize) {
  // The destructor restores the ramp only when it could be read here.
  fOldGammaRampRead = fDevice->GetGammaRamp(fOldGammaRamp);
  fSystemDeviceMode = CurrentDeviceMode();
  // Copying stops at the first index the device rejects, so the entries after it stay zero and
  // table positions match the device's indexes.
  for (int i = 0; i < kDeviceModeListSize; i++)
    if (!fDevice->EnumMode(i, fDeviceModeList[static_cast<size_t>(i)])) break;
}

TzDisplay::~TzDisplay() {
  // The mode goes back before the ramp.
  RestoreDisplayDefaults();
  if (fOldGammaRampRead) fDevice->SetGammaRamp(fOldGammaRamp);
}

TzDeviceMode TzDisplay::DeviceMode(int32_t aWidth, int32_t aHeight, int32_t aDepth, int32_t aFreeq) {
  return {aWidth, aHeight, aDepth, aFreeq};
}

TzDeviceMode TzDisplay::CurrentDeviceMode() {
  return {ScreenWidth(), ScreenHeight(), ScreenDepth(), ScreenFrequency()};
}

bool TzDisplay::IsDeviceModesEqual(const TzDeviceMode& aMode1, const TzDeviceMode& aMode2) {
  return aMode1.Width == aMode2.Width && aMode1.Height == aMode2.Height && aMode1.Depth == aMode2.Depth &&
         aMode1.Freeq == aMode2.Freeq;
}

bool TzDisplay::IsDeviceModesNear(const TzDeviceMode& aMode1, const TzDeviceMode& aMode2) {
  // A zero depth or rate on either side counts as a match: 1024x768 at 0 bits and 0 Hz is near
  // 1024x768 at 32 bits and 60 Hz.
  return aMode1.Width == aMode2.Width && aMode1.Height == aMode2.Height &&
         (aMode1.Depth == 0 || aMode2.Depth == 0 || aMode1.Depth == aMode2.Depth) &&
         (aMode1.Freeq == 0 || aMode2.Freeq == 0 || aMode1.Freeq == aMode2.Freeq);
}

TzString TzDisplay::DeviceModeToString(const TzDeviceMode& aMode) {
  return IntToStr(aMode.Width) + u"x" + IntToStr(aMode.Height) + u" " + IntToStr(aMode.Depth) + u"-bits " +
         IntToStr(aMode.Freeq) + u"Hz";
}

bool TzDisplay::SetDisplayMode(const TzDeviceMode& aMode) {
  LogAdd(u"Display mode: " + DeviceModeToString(aMode));
  // Already in that mode: nothing is switched, and fModeChanged keeps its value.
  if (IsDeviceModesEqual(CurrentDeviceMode(), aMode)) return true;
  // Searching downward means that among near modes the last listed one is tried first; the first
  // one the device accepts wins. The index passed on is the device's own, because the table was
  // filled in its order.
  for (int index = kDeviceModeListSize - 1; index >= 0; index--) {
    const TzDeviceMode& listed = fDeviceModeList[static_cast<size_t>(index)];
    // The zero entries past the list are no modes.
    if (listed.Width == 0 || listed.Height == 0) continue;
    if (IsDeviceModesNear(listed, aMode) && fDevice->ChangeMode(index)) {
      fModeChanged = true;
      LogAdd(u"Display mode changed");
      return true;
    }
  }
  return false;
}

void TzDisplay::RestoreDisplayDefaults() {
  // Restores when this object switched the mode, or when the screen no longer has the mode
  // recorded at start.
  if (fModeChanged || !IsDeviceModesEqual(CurrentDeviceMode(), fSystemDeviceMode)) {
    fDevice->RestoreMode();
    fModeChanged = false;
  }
}

TzString TzDisplay::ResolutionsList(int32_t aMinWidth, int32_t aMinHeight) const {
  std::vector<TzString> seen;
  TzString result;
  for (const TzDeviceMode& m : fDeviceModeList) {
    // Duplicates are found by their text; the output keeps the order of first appearance.
    if (m.Width == 0 || m.Height == 0 || m.Width < aMinWidth || m.Height < aMinHeight) continue;
    const TzString text = IntToStr(m.Width) + u"x" + IntToStr(m.Height);
    bool known = false;
    for (const TzString& s : seen) known = known || s == text;
    if (known) continue;
    seen.push_back(text);
    result += Line(text);
  }
  return result;
}

TzString TzDisplay::ResolutionDepthList(const TzString& aRes) const {
  int32_t width = 0, height = 0;
  if (!ParseResolution(aRes, width, height)) return {};
  std::vector<int32_t> seen;
  TzString result;
  for (const TzDeviceMode& m : fDeviceModeList) {
    // Depths of 15 bits and below are left out, and each depth appears once.
    if (m.Width != width || m.Height != height || m.Depth <= 15 || Contains(seen, m.Depth)) continue;
    seen.push_back(m.Depth);
    result += Line(IntToStr(m.Depth));
  }
  return result;
}

TzString TzDisplay::ResolutionFreeqList(const TzString& aRes, const TzString& aDepth) const {
  // An empty resolution gives an empty list before any parsing.
  if (aRes.empty()) return {};
  const std::optional<int64_t> depth = TryStrToInt(aDepth);
  int32_t width = 0, height = 0;
  if (!depth || !ParseResolution(aRes, width, height)) return {};
  std::vector<int32_t> seen;
  TzString result;
  for (const TzDeviceMode& m : fDeviceModeList) {
    if (m.Width != width || m.Height != height || m.Depth != *depth || Contains(seen, m.Freeq)) continue;
    seen.push_back(m.Freeq);
    result += Line(IntToStr(m.Freeq));
  }
  return result;
}

TzGammaRamp TzDisplay::GCBRamp(int32_t aGamma, int32_t aContrast, int32_t aBrighless) {
  // A gamma of 0 would raise to an infinite power and black the screen.
  const float g = static_cast<float>(std::max(aGamma, 5) * 0.01);
  const float c = static_cast<float>(aContrast * 0.01);
  const float b = static_cast<float>(aBrighless * 0.01);
  TzGammaRamp ramp;
  for (int i = 0; i <= 255; i++) {
    float v = static_cast<float>(i / 255.0);
    // For entry i, v = i / 255 is raised to 1 / g, stretched around 0.5 by the contrast, shifted
    // by (brightness − 1) / 2 and clamped to 0..255. With 100, 100, 100 and i = 128, v stays about
    // 0.502 and n is 128.
    v = static_cast<float>(std::pow(static_cast<double>(v), 1.0 / static_cast<double>(g)));
    v = static_cast<float>((static_cast<double>(v) - 0.5) * c + 0.5);
    v = static_cast<float>(static_cast<double>(v) + (static_cast<double>(b) - 1) * 0.5);
    const int64_t n = ClampRound(static_cast<double>(v) * 255, 0, 255);
    // Scaled to 16 bits by multiplying by 256: n = 128 gives 32768, and the top entry 255 gives
    // 65280.
    ramp.R[i] = ramp.G[i] = ramp.B[i] = static_cast<uint16_t>(n * 256);
  }
  return ramp;
}

void TzDisplay::SetupGCB(int32_t aGamma, int32_t aContrast, int32_t aBrighless) {
  fDevice->SetGammaRamp(GCBRamp(aGamma, aContrast, aBrighless));
}

// Each query asks the device anew rather than using a stored mode.
int32_t TzDisplay::ScreenWidth() { return fDevice->CurrentMode().Width; }

int32_t TzDisplay::ScreenHeight() { return fDevice->CurrentMode().Height; }

int32_t TzDisplay::ScreenDepth() { return fDevice->CurrentMode().Depth; }

int32_t TzDisplay::ScreenFrequency() { return fDevice->CurrentMode().Freeq; }
