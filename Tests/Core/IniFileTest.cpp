/*
 * Exercises the settings-file reader and writer through real files in a temporary directory, using
 * ReadAll to check the raw bytes that reached the disk. The cases cover defaults for a missing
 * file, letter case in sections and keys (Cyrillic included), and how booleans and numbers are
 * stored. They also cover the encoding chosen per line and kept on rewrite, duplicate keys and
 * split sections, and the render settings read from and written to one such file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Core/zIniFile.h"
#include "Core/zRenderSettings.h"
#include "Common/TempDir.h"

namespace {
std::string ReadAll(const std::filesystem::path& p) {
  // Binary mode keeps CRLF line ends and any byte-order mark for byte-exact checks.
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

TEST(IniFile, MissingFileReadsDefaultsAndIsCreatedOnFirstWrite) {
  TempDir dir;
  TzIniFile ini(dir.File("zSettings.ini"));
  EXPECT_EQ(ini.ReadInteger(u"Render", u"Width", 640), 640);
  EXPECT_EQ(ini.ReadString(u"System", u"Language", u"English"), u"English");
  // Reading alone never creates the file.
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
  // The second write, spelled in capitals, replaces the first value instead of adding a key.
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
  // Values are stored as 1, 0 and plain decimal, and each line ends in CRLF.
  EXPECT_NE(text.find("ShowFPS=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("ShowDialogs=0\r\n"), std::string::npos);
  EXPECT_NE(text.find("Volume=0.75\r\n"), std::string::npos);
  EXPECT_TRUE(ini.ReadBool(u"Game", u"ShowFPS", false));
  EXPECT_FALSE(ini.ReadBool(u"Game", u"ShowDialogs", true));
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"Sound", u"Volume", 0), 0.75);
  ini.WriteString(u"Game", u"Broken", u"yes");
  // A value that is not a number falls back to whichever default is passed.
  EXPECT_TRUE(ini.ReadBool(u"Game", u"Broken", true));
  EXPECT_FALSE(ini.ReadBool(u"Game", u"Broken", false));
}

TEST(IniFile, SectionExistsOnlyWhileItHoldsAKey) {
  TempDir dir;
  {
    std::ofstream f(dir.Path() / "c.ini", std::ios::binary);
    // Holds an empty section, spaces around '=', a comment line, and a Cyrillic section and key to
    // check case folding beyond ASCII.
    f << "[Empty]\r\n\r\n[Sound]\r\nVolume = 0.5\r\n; a comment\r\n[Сохранение]\r\nКлюч=Значение\r\n";
  }
  TzIniFile ini(dir.File("c.ini"));
  EXPECT_FALSE(ini.SectionExists(u"Empty"));
  EXPECT_TRUE(ini.SectionExists(u"sound"));
  EXPECT_EQ(ini.ReadString(u"Sound", u"Volume", u""), u"0.5");
  EXPECT_EQ(ini.ReadString(u"СОХРАНЕНИЕ", u"ключ", u""), u"Значение");
  ini.DeleteKey(u"Sound", u"Volume");
  // Deleting the only key leaves no visible section.
  EXPECT_FALSE(ini.SectionExists(u"Sound"));
  ini.EraseSection(u"Сохранение");
  EXPECT_FALSE(ini.ValueExists(u"Сохранение", u"Ключ"));
}

TEST(RenderSettings, DefaultsAndSafeValues) {
  TempDir dir;
  TzIniFile ini(dir.File("zSettings.ini"));
  // With no file, width, height, depth and refresh come from the mode passed in; the rest use
  // built-in defaults.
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
  // The 14 safe keys written to Render override the mode passed in.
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
  // Each value is written to all three keys. For size, 25 and 50 select those sizes and anything
  // else gives 100%. For filter and quality, 0 and 1 give their first two members and any other
  // value, 7 included, gives the last.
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

// Each file is read, one key is written, and the rewritten file reads back every value.
TEST(IniFile, EncodingIsDecidedPerLineAndUtf16FilesAreReadAndKept) {
  // Builds UTF-16LE bytes: the FF FE mark, then each code unit low byte first.
  auto utf16 = [](const std::u16string& aText) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : aText) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::pair<std::u16string, std::u16string>> expected;  // key in [Player] -> value
    bool staysUtf16;
  };
  // The first two cases mix lines that are valid UTF-8 with lines that are not; the expected
  // values show each line decoded on its own, the invalid ones by the single-byte code page.
  const Case cases[] = {
      {"one stray byte among UTF-8 lines",
       "[Player]\r\nName=\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\r\nNote=a\xFF" "b\r\nTown=\xD0\x9C\xD0\xB8\xD1\x80\r\n",
       {{u"Name", u"Ёжик"}, {u"Note", u"aяb"}, {u"Town", u"Мир"}},
       false},
      {"code page and UTF-8 lines mixed", "[Player]\nName=\xC5\xE6\xE8\xEA\nTown=\xD0\x9C\xD0\xB8\xD1\x80\n",
       {{u"Name", u"Ежик"}, {u"Town", u"Мир"}},
       false},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF[Player]\r\nName=\xD0\x81\xD0\xB6\r\n", {{u"Name", u"Ёж"}}, false},
      {"UTF-16LE with a byte-order mark", utf16(u"[Player]\r\nName=Ёжик\r\nScore=12\r\n; note\r\n[Other]\r\nA=\u4E2D\r\n"),
       {{u"Name", u"Ёжик"}, {u"Score", u"12"}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::ofstream(dir.Path() / "zSettings.ini", std::ios::binary) << c.bytes;
    TzIniFile ini(dir.File("zSettings.ini"));
    for (const auto& [key, value] : c.expected) EXPECT_EQ(ini.ReadString(u"Player", key, u"?"), value) << ToUtf8(key);
    ini.WriteString(u"Player", u"Level", u"Уровень 2");
    const std::string written = ReadAll(dir.Path() / "zSettings.ini");
    // Only the file that began as UTF-16 is written back with the FF FE mark.
    EXPECT_EQ(written.rfind("\xFF\xFE", 0) == 0, c.staysUtf16);
    TzIniFile reread(dir.File("zSettings.ini"));
    for (const auto& [key, value] : c.expected) EXPECT_EQ(reread.ReadString(u"Player", key, u"?"), value) << ToUtf8(key);
    EXPECT_EQ(reread.ReadString(u"Player", u"Level", u"?"), u"Уровень 2");
  }
}

TEST(IniFile, IndexKeepsFirstOccurrenceFileOrderAndSurvivesDeletes) {
  TempDir dir;
  // k1 and K1 repeat in [A], and [A] reappears later as [a] with another k1.
  std::ofstream(dir.Path() / "d.ini", std::ios::binary)
      << "[A]\nk1=first\nK1=second\nk2=x\n[b]\nz=1\n[a]\nk3=joined\nk1=third\n[C]\nc=3\n";
  TzIniFile ini(dir.File("d.ini"));
  // The first of the duplicate keys wins.
  EXPECT_EQ(ini.ReadString(u"a", u"K1", u""), u"first");
  // Both [A] and [a] feed one section, which lists each key once in file order.
  EXPECT_EQ(ini.ReadSection(u"A"), (std::vector<TzString>{u"k1", u"k2", u"k3"}));
  // Removes every k1 line, the later duplicates too, as the final file shows.
  ini.DeleteKey(u"A", u"k1");
  EXPECT_EQ(ini.ReadString(u"A", u"k2", u""), u"x");
  EXPECT_EQ(ini.ReadString(u"A", u"k3", u""), u"joined");
  // Matches [b] regardless of case.
  ini.EraseSection(u"B");
  EXPECT_EQ(ini.ReadString(u"c", u"C", u""), u"3");
  ini.WriteString(u"B", u"new", u"n");
  // The rewrite merges [a] into [A] under its first spelling, uses CRLF with a blank line after
  // each section, and appends the new section last.
  EXPECT_EQ(ReadAll(dir.Path() / "d.ini"), "[A]\r\nk2=x\r\nk3=joined\r\n\r\n[C]\r\nc=3\r\n\r\n[B]\r\nnew=n\r\n\r\n");
}
