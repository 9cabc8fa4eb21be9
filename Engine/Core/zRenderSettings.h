// The render settings record: read once from section "Render" of the settings file, and
// the head of the texture cache file (so its layout is fixed).
#pragma once

#include <cstdint>

#include "zTypes.h"

class TzIniFile;

enum TzTextureSizePercent : uint8_t { ts100, ts50, ts25 };
enum TzTextureFilter : uint8_t { tfPoint, tfLinear, tfMipmap };
enum TzEffectsQuality : uint8_t { eqLow, eqMedium, eqHigh };

#pragma pack(push, 1)
struct TzRenderSettings {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Depth = 0;
  int32_t Freeq = 0;
  bool FullScreen = true;
  bool VSync = false;
  bool PostEffects = true;
  bool AllowTextureCache = true;
  bool AllowTextureCompression = true;
  TzTextureSizePercent TextureSize = ts100;
  TzTextureFilter TextureFilter = tfMipmap;
  TzEffectsQuality EffectsQuality = eqHigh;
  int32_t Gamma = 100;
  int32_t Contrast = 100;
  int32_t Brightness = 100;
  bool Shadows = true;
  bool PerpixelLightning = true;
  bool ParticlesLightning = false;  // not read from the settings; part of the cache header
};
#pragma pack(pop)
static_assert(sizeof(TzRenderSettings) == 39, "packed settings fields");
// The cache file stores the record in 40 bytes: the packed fields and one byte of padding.
constexpr size_t kRenderSettingsRecordSize = 40;

// The screen's current mode gives the defaults of the four mode keys.
struct TzScreenDefaults {
  int32_t Width, Height, Depth, Freeq;
};

// Reads section "Render" with the documented defaults.
TzRenderSettings ReadRenderSettings(const TzIniFile& aSettings, const TzScreenDefaults& aScreen);
// The fourteen safe values written by the "safe" switch.
void WriteSafeRenderSettings(TzIniFile& aSettings);

// The 40-byte record as the texture cache file stores it.
void RenderSettingsToRecord(const TzRenderSettings& aSettings, uint8_t aRecord[kRenderSettingsRecordSize]);
