// The display-mode controller: records the screen's mode and gamma ramp at start, lists the
// modes of the primary display, switches to a full-screen mode, restores everything at the
// end, and builds the gamma/contrast/brightness ramp.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "../Platform/zpDisplay.h"
#include "zTypes.h"

struct TzDeviceMode {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Depth = 0;  // bits per pixel; 0 = any for the nearness test
  int32_t Freeq = 0;  // Hz; 0 = any for the nearness test
};

constexpr int kDeviceModeListSize = 512;

// What the controller needs from the screen. The default one is the system's; tests give
// their own.
class TzDisplayDevice {
 public:
  virtual ~TzDisplayDevice() = default;
  // Mode number aIndex in the system's order; false past the last one.
  virtual bool EnumMode(int aIndex, TzDeviceMode& aMode) = 0;
  virtual TzDeviceMode CurrentMode() = 0;
  // Tests mode number aIndex and switches to it as a temporary full-screen mode.
  virtual bool ChangeMode(int aIndex) = 0;
  // Back to the mode of the system's settings.
  virtual void RestoreMode() = 0;
  // Best effort; false when the ramp cannot be read or set.
  virtual bool GetGammaRamp(TzGammaRamp& aRamp) = 0;
  virtual bool SetGammaRamp(const TzGammaRamp& aRamp) = 0;
};

// The primary display through the platform layer.
std::unique_ptr<TzDisplayDevice> CreateSystemDisplayDevice();

class TzDisplay {
 public:
  // Without a device, the system's.
  explicit TzDisplay(std::unique_ptr<TzDisplayDevice> aDevice = nullptr);
  ~TzDisplay();
  TzDisplay(const TzDisplay&) = delete;
  TzDisplay& operator=(const TzDisplay&) = delete;

  static TzDeviceMode DeviceMode(int32_t aWidth, int32_t aHeight, int32_t aDepth, int32_t aFreeq);
  TzDeviceMode CurrentDeviceMode();
  static bool IsDeviceModesEqual(const TzDeviceMode& aMode1, const TzDeviceMode& aMode2);
  static bool IsDeviceModesNear(const TzDeviceMode& aMode1, const TzDeviceMode& aMode2);
  static TzString DeviceModeToString(const TzDeviceMode& aMode);
  // Logs the mode, then looks for a near mode from the last listed one down and switches to
  // the first the system accepts. False when none is accepted (the game then runs windowed
  // at the desktop's mode).
  bool SetDisplayMode(const TzDeviceMode& aMode);
  void RestoreDisplayDefaults();
  // Lines ended by CR LF: "WxH" of the modes at least aMinWidth x aMinHeight; the depths
  // above 15 bits of resolution aRes ("800x600"); the refresh rates of aRes at depth aDepth.
  TzString ResolutionsList(int32_t aMinWidth, int32_t aMinHeight) const;
  TzString ResolutionDepthList(const TzString& aRes) const;
  TzString ResolutionFreeqList(const TzString& aRes, const TzString& aDepth) const;
  // Sets the screen's ramp from gamma, contrast and brightness in percent (100 = unchanged).
  void SetupGCB(int32_t aGamma, int32_t aContrast, int32_t aBrighless);
  // The ramp SetupGCB sets, without setting it.
  static TzGammaRamp GCBRamp(int32_t aGamma, int32_t aContrast, int32_t aBrighless);

  int32_t ScreenWidth();
  int32_t ScreenHeight();
  int32_t ScreenDepth();
  int32_t ScreenFrequency();

  // Exactly 512 entries; those after the last listed mode are zero.
  const std::vector<TzDeviceMode>& DeviceModeList() const { return fDeviceModeList; }
  const TzDeviceMode& SystemDeviceMode() const { return fSystemDeviceMode; }

 private:
  std::unique_ptr<TzDisplayDevice> fDevice;
  std::vector<TzDeviceMode> fDeviceModeList;
  TzDeviceMode fSystemDeviceMode;
  TzGammaRamp fOldGammaRamp;
  bool fOldGammaRampRead = false;
  bool fModeChanged = false;
};
