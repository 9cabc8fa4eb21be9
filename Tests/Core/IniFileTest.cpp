#include <gtest/gtest.h>

#include <fstream>

#include "Core/zIniFile.h"
#include "Core/zRenderSettings.h"
#include "Common/TempDir.h"

namespace {
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

TEST(IniFile, MissingFileReadsDefaultsAndIsCreatedOnFirstWrite) {
  TempDir dir;
  TzIniFile ini(dir.File("zSettings.ini"));
  EXPECT_EQ(ini.ReadInteger(u"Render", u"Width", 640), 640);
  EXPECT_EQ(ini.ReadString(u"System", u"Language", u"English"), u"English");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "zSettings.ini"));
  ini.WriteInteger(u"Render", u"Width", 1024);
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "zSettings.ini"));
  // Every write reaches the disk at once: a second reader sees it.
  TzIniFile other(dir.File("zSettings.ini"));
  EXPECT_EQ(other.ReadInteger(u"render", u"WIDTH", 0), 1024);
}

TEST(IniFile, SectionsAndKeysIgnoreLetterCase) {
  TempDir dir;
  TzIniFile ini(dir.File("a.ini"));
  ini.WriteString(u"Input", u"Jump", u"Space");
  ini.WriteString(u"INPUT", u"JUMP", u"W");
  EXPECT_EQ(ini.ReadString(u"input", u"jump", u""), u"W");
  EXPECT_EQ(ini.ReadSection(u"Input").size(), 1u);
  const std::string text = ReadAll(dir.Path() / "a.ini");
  EXPECT_EQ(text.find("[INPUT]"), std::string::npos) << "the first spelling of a section is kept";
}

TEST(IniFile, BooleansAndNumbers) {
  TempDir dir;
  TzIniFile ini(dir.File("b.ini"));
  ini.WriteBool(u"Game", u"ShowFPS", true);
  ini.WriteBool(u"Game", u"ShowDialogs", false);
  ini.WriteFloat(u"Sound", u"Volume", 0.75);
  const std::string text = ReadAll(dir.Path() / "b.ini");
  EXPECT_NE(text.find("ShowFPS=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("ShowDialogs=0\r\n"), std::string::npos);
  EXPECT_NE(text.find("Volume=0.75\r\n"), std::string::npos);
  EXPECT_TRUE(ini.ReadBool(u"Game", u"ShowFPS", false));
  EXPECT_FALSE(ini.ReadBool(u"Game", u"ShowDialogs", true));
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"Sound", u"Volume", 0), 0.75);
  ini.WriteString(u"Game", u"Broken", u"yes");
  EXPECT_TRUE(ini.ReadBool(u"Game", u"Broken", true));
  EXPECT_FALSE(ini.ReadBool(u"Game", u"Broken", false));
}

TEST(IniFile, SectionExistsOnlyWhileItHoldsAKey) {
  TempDir dir;
  {
    std::ofstream f(dir.Path() / "c.ini", std::ios::binary);
    f << "[Empty]\r\n\r\n[Sound]\r\nVolume = 0.5\r\n; a comment\r\n[Сохранение]\r\nКлюч=Значение\r\n";
  }
  TzIniFile ini(dir.File("c.ini"));
  EXPECT_FALSE(ini.SectionExists(u"Empty"));
  EXPECT_TRUE(ini.SectionExists(u"sound"));
  EXPECT_EQ(ini.ReadString(u"Sound", u"Volume", u""), u"0.5");
  EXPECT_EQ(ini.ReadString(u"СОХРАНЕНИЕ", u"ключ", u""), u"Значение");
  ini.DeleteKey(u"Sound", u"Volume");
  EXPECT_FALSE(ini.SectionExists(u"Sound"));
  ini.EraseSection(u"Сохранение");
  EXPECT_FALSE(ini.ValueExists(u"Сохранение", u"Ключ"));
}

TEST(RenderSettings, DefaultsAndSafeValues) {
  TempDir dir;
  TzIniFile ini(dir.File("zSettings.ini"));
  TzRenderSettings s = ReadRenderSettings(ini, {1920, 1080, 24, 75});
  EXPECT_EQ(s.Width, 1920);
  EXPECT_EQ(s.Height, 1080);
  EXPECT_EQ(s.Depth, 24);
  EXPECT_EQ(s.Freeq, 75);
  EXPECT_TRUE(s.FullScreen);
  EXPECT_FALSE(s.VSync);
  EXPECT_TRUE(s.PostEffects);
  EXPECT_EQ(s.TextureSize, ts100);
  EXPECT_EQ(s.TextureFilter, tfMipmap);
  EXPECT_EQ(s.EffectsQuality, eqHigh);
  EXPECT_EQ(s.Gamma, 100);

  WriteSafeRenderSettings(ini);
  s = ReadRenderSettings(ini, {1920, 1080, 24, 75});
  EXPECT_EQ(s.Width, 1024);
  EXPECT_EQ(s.Height, 768);
  EXPECT_EQ(s.Depth, 32);
  EXPECT_EQ(s.Freeq, 60);
  EXPECT_FALSE(s.FullScreen);
  EXPECT_FALSE(s.PostEffects);
  EXPECT_TRUE(s.VSync);
  EXPECT_TRUE(s.AllowTextureCache);
  EXPECT_FALSE(s.AllowTextureCompression);
  EXPECT_EQ(s.TextureSize, ts50);
  EXPECT_EQ(s.TextureFilter, tfPoint);
  EXPECT_EQ(s.EffectsQuality, eqLow);
  EXPECT_FALSE(s.Shadows);
  EXPECT_FALSE(s.PerpixelLightning);
  EXPECT_EQ(ini.ReadSection(u"Render").size(), 14u);
}

TEST(RenderSettings, EnumeratedKeysMapOtherValuesToTheLast) {
  TempDir dir;
  TzIniFile ini(dir.File("zSettings.ini"));
  struct Case {
    int value;
    TzTextureSizePercent size;
    TzTextureFilter filter;
    TzEffectsQuality quality;
  } cases[] = {{25, ts25, tfMipmap, eqHigh}, {50, ts50, tfMipmap, eqHigh}, {0, ts100, tfPoint, eqLow},
               {1, ts100, tfLinear, eqMedium}, {7, ts100, tfMipmap, eqHigh}};
  for (const auto& c : cases) {
    ini.WriteInteger(u"Render", u"TextureSize", c.value);
    ini.WriteInteger(u"Render", u"TextureFilter", c.value);
    ini.WriteInteger(u"Render", u"EffectsQuality", c.value);
    const TzRenderSettings s = ReadRenderSettings(ini, {800, 600, 32, 60});
    EXPECT_EQ(s.TextureSize, c.size) << c.value;
    EXPECT_EQ(s.TextureFilter, c.filter) << c.value;
    EXPECT_EQ(s.EffectsQuality, c.quality) << c.value;
  }
}
