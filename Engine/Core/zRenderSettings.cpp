/*
 * Turns section "Render" of the settings file into the packed TzRenderSettings record, and can
 * write a fallback set of values into that section. It also copies the record into the fixed-size
 * header bytes of the texture cache. Reading and writing are independent of each other; only
 * RenderSettingsToRecord produces the record's bytes.
 */
#include "zRenderSettings.h"

#include <cstring>

#include "zIniFile.h"

namespace {
const TzString kRender = u"Render";
}

TzRenderSettings ReadRenderSettings(const TzIniFile& aSettings, const TzScreenDefaults& aScreen) {
  TzRenderSettings s;
  // The four mode keys default to the screen's current mode; every other key has a fixed default.
  s.Width = aSettings.ReadInteger(kRender, u"Width", aScreen.Width);
  s.Height = aSettings.ReadInteger(kRender, u"Height", aScreen.Height);
  s.Depth = aSettings.ReadInteger(kRender, u"Depth", aScreen.Depth);
  s.Freeq = aSettings.ReadInteger(kRender, u"Freeq", aScreen.Freeq);
  s.FullScreen = aSettings.ReadBool(kRender, u"FullScreen", true);
  s.VSync = aSettings.ReadBool(kRender, u"VSync", false);
  s.PostEffects = aSettings.ReadBool(kRender, u"PostEffects", true);
  s.AllowTextureCache = aSettings.ReadBool(kRender, u"AllowTextureCache", true);
  s.AllowTextureCompression = aSettings.ReadBool(kRender, u"AllowTextureCompression", true);
  // Percent values map to the enum: 50 gives ts50 and 25 gives ts25. Any other number, such as 100
  // or 75, gives ts100, which is also the default.
  switch (aSettings.ReadInteger(kRender, u"TextureSize", 100)) {
    case 25: s.TextureSize = ts25; break;
    case 50: s.TextureSize = ts50; break;
    default: s.TextureSize = ts100; break;
  }
  // 0 and 1 select point and linear filtering; any other value falls back to mipmapping, like the
  // default 2. EffectsQuality below follows the same pattern.
  switch (aSettings.ReadInteger(kRender, u"TextureFilter", 2)) {
    case 0: s.TextureFilter = tfPoint; break;
    case 1: s.TextureFilter = tfLinear; break;
    default: s.TextureFilter = tfMipmap; break;
  }
  switch (aSettings.ReadInteger(kRender, u"EffectsQuality", 2)) {
    case 0: s.EffectsQuality = eqLow; break;
    case 1: s.EffectsQuality = eqMedium; break;
    default: s.EffectsQuality = eqHigh; break;
  }
  s.Gamma = aSettings.ReadInteger(kRender, u"Gamma", 100);
  s.Contrast = aSettings.ReadInteger(kRender, u"Contrast", 100);
  s.Brightness = aSettings.ReadInteger(kRender, u"Brightness", 100);
  s.Shadows = aSettings.ReadBool(kRender, u"Shadows", true);
  s.PerpixelLightning = aSettings.ReadBool(kRender, u"PerPixelLightning", true);
  // This field is always false, whatever the file says, so the cache header always holds the same
  // value for it.
  s.ParticlesLightning = false;
  return s;
}

// Gamma, Contrast and Brightness are not written, so the safe switch keeps the player's own values
// for them.
void WriteSafeRenderSettings(TzIniFile& aSettings) {
  aSettings.WriteString(kRender, u"Width", u"1024");
  aSettings.WriteString(kRender, u"Height", u"768");
  aSettings.WriteString(kRender, u"Depth", u"32");
  aSettings.WriteString(kRender, u"Freeq", u"60");
  aSettings.WriteBool(kRender, u"FullScreen", false);
  aSettings.WriteBool(kRender, u"PostEffects", false);
  aSettings.WriteBool(kRender, u"VSync", true);
  aSettings.WriteBool(kRender, u"AllowTextureCache", true);
  aSettings.WriteBool(kRender, u"AllowTextureCompression", false);
  aSettings.WriteString(kRender, u"TextureSize", u"50");
  aSettings.WriteInteger(kRender, u"TextureFilter", 0);
  aSettings.WriteInteger(kRender, u"EffectsQuality", 0);
  aSettings.WriteBool(kRender, u"Shadows", false);
  aSettings.WriteBool(kRender, u"PerPixelLightning", false);
}

void RenderSettingsToRecord(const TzRenderSettings& aSettings, uint8_t aRecord[kRenderSettingsRecordSize]) {
  // Zeroing first makes the 40th byte, which the 39-byte struct does not cover, always 0.
  std::memset(aRecord, 0, kRenderSettingsRecordSize);
  std::memcpy(aRecord, &aSettings, sizeof(TzRenderSettings));  // little-endian host, packed fields
}
