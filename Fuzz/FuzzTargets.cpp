// One libFuzzer entry point per target, chosen by a compile definition.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Core/zIniFile.h"
#include "Core/zLangUtils.h"
#include "Core/zRenderSettings.h"
#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Core/zUtils.h"
#include "Resources/zSFS.h"
#include "Resources/zTexCache.h"
#include "Resources/zTexData.h"
#if defined(VORLAN_FUZZ_SAVE)
#include "Platform/zpSystem.h"
#include "Sector/zgGameStatus.h"
#endif

namespace {

// A private temporary folder, removed at exit; never freed, so it outlives the exit handler.
// In memory where the system offers it: every rewrite syncs its file and folder.
[[maybe_unused]] const std::filesystem::path& FuzzDir() {
  static const std::filesystem::path* dir = [] {
    std::random_device rd;
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto* path = new std::filesystem::path(base / ("vorlan_fuzz_" + std::to_string(rd()) + std::to_string(rd())));
    std::filesystem::create_directories(*path);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(FuzzDir(), ec);
    });
    return path;
  }();
  return *dir;
}

// True for text UTF-8 can hold: no unpaired surrogate.
[[maybe_unused]] bool IsWellFormed(const TzString& aText) {
  for (size_t i = 0; i < aText.size(); ++i) {
    const char16_t c = aText[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < aText.size() && aText[i + 1] >= 0xDC00 && aText[i + 1] <= 0xDFFF)
      ++i;
    else if (c >= 0xD800 && c <= 0xDFFF)
      return false;
  }
  return true;
}

[[maybe_unused]] void DecodeAndResample(void (TzTextureData::*aDecoder)(const uint8_t*, size_t), const uint8_t* aData,
                                        size_t aSize) {
  TzTextureData d;
  try {
    (d.*aDecoder)(aData, aSize);
  } catch (const EzError&) {
    if (d.Data() || d.Width() || d.Height()) __builtin_trap();  // a failed decode leaves nothing
    return;
  }
  if (!d.Data() || d.DataSize() != static_cast<uint32_t>(d.Width()) * static_cast<uint32_t>(d.Height()) * 4)
    __builtin_trap();
  d.ResizeToMipLevel();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
#if defined(VORLAN_FUZZ_SFS)
  TzMemoryStream archive(std::vector<uint8_t>(aData, aData + aSize));
  try {
    TzSFS_Reader reader(archive);
    std::vector<TzString> names;
    reader.EnumFiles(u"", names);
    for (const TzString& name : names) {
      const TzSFS_ReadHeader* h = reader.GetFileHeader(name);
      if (!h || h->FileAlloc < 0 || h->FileSize < 0 ||
          reader.HeaderSize() + h->FileAlloc + h->FileSize > static_cast<int64_t>(aSize))
        __builtin_trap();  // the directory was checked against the file
      try {
        reader.ReadFile(name, true);
        reader.ReadFile(name);
      } catch (const EzError&) {
      }
    }
    if (reader.Files().Count() > 0) reader.HideFile(0);
  } catch (const EzError&) {
  }
#elif defined(VORLAN_FUZZ_BMP)
  TzTextureData d;
  try {
    if (d.Load_BMP(aData, aSize)) d.ResizeToMipLevel();
  } catch (const EzError&) {
  }
#elif defined(VORLAN_FUZZ_PNG)
  DecodeAndResample(&TzTextureData::Load_PNG, aData, aSize);
#elif defined(VORLAN_FUZZ_JPG)
  DecodeAndResample(&TzTextureData::Load_JPG, aData, aSize);
#elif defined(VORLAN_FUZZ_TEXCACHE)
  // The input is the cache file after its settings record; the real file path is exercised
  // (open, scan, cut, read back every indexed entry).
  const std::filesystem::path& dir = FuzzDir();
  TzRenderSettings settings;
  uint8_t record[kRenderSettingsRecordSize];
  RenderSettingsToRecord(settings, record);
  std::vector<uint8_t> file(record, record + sizeof record);
  file.insert(file.end(), aData, aData + aSize);
  const TzString mediaDir = FromUtf8(dir.string() + "/");
  WriteFileAtomic(mediaDir + u"Textures.cch", file.data(), file.size());
  TzMemoryStream scan(std::vector<uint8_t>(aData, aData + aSize));
  TzHash<uint64_t> index;
  TzTextureCache::ScanEntries(scan, index);
  TzTextureCache cache(settings, mediaDir);
  for (const auto& e : index) {
    if (!cache.GetTexture(e.Key)) __builtin_trap();  // every sound entry reads back
  }
  cache.Data().Clear();
  cache.Data().WriteU32(0xC0FFEE);
  cache.StoreTexture(u"fuzz");
#elif defined(VORLAN_FUZZ_INI)
  // The input is a settings file. Every value it holds survives a rewrite, and a written key
  // reads back.
  const TzString file = FromUtf8((FuzzDir() / "zSettings.ini").string());
  WriteFileAtomic(file, aData, aSize);
  TzIniFile ini(file);
  const TzString text = BytesToString(aData, aSize);
  std::vector<std::pair<TzString, TzString>> sectionsAndKeys;
  TzString section;
  for (const TzString& line : SplitLines(text)) {
    const TzString trimmed = Trim(line);
    if (trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']')
      section = Trim(std::u16string_view(trimmed).substr(1, trimmed.size() - 2));
    else if (const size_t eq = trimmed.find(u'='); eq != TzString::npos)
      sectionsAndKeys.emplace_back(section, Trim(std::u16string_view(trimmed).substr(0, eq)));
  }
  std::vector<TzString> before;
  for (const auto& [s, k] : sectionsAndKeys) before.push_back(ini.ReadString(s, k, u"\u0001missing"));
  // A value from the input itself, as a player would type it: one line, no outer spaces.
  const TzString value = Trim(SplitLines(text).front());
  ini.WriteString(u"Fuzz", u"Written", value);
  TzIniFile reread(file);
  if (reread.ReadString(u"fuzz", u"WRITTEN", u"\u0001missing") != value) __builtin_trap();
  for (size_t i = 0; i < sectionsAndKeys.size(); ++i) {
    const auto& [s, k] = sectionsAndKeys[i];
    if (SameText(s, u"Fuzz") && SameText(k, u"Written")) continue;
    if (reread.ReadString(s, k, u"\u0001missing") != before[i]) __builtin_trap();
  }
#elif defined(VORLAN_FUZZ_LANG)
  // The input is a language table. Every text (each input line is one) translates the same
  // after the table was saved and loaded again.
  const TzString file = FromUtf8((FuzzDir() / "Fuzz.lng").string());
  WriteFileAtomic(file, aData, aSize);
  TzLanguage table;
  table.LoadFromFile(file);
  std::vector<TzString> texts;
  for (const TzString& line : SplitLines(BytesToString(aData, aSize))) {
    texts.push_back(line);
    if (const size_t eq = line.find(u'='); eq != TzString::npos) texts.push_back(line.substr(eq + 1));
  }
  std::vector<TzString> translated;
  for (const TzString& t : texts) translated.push_back(table.Translate(t));
  table.SaveToFile(file);
  TzLanguage reloaded;
  reloaded.LoadFromFile(file);
  for (size_t i = 0; i < texts.size(); ++i) {
    // UTF-8 cannot hold an unpaired surrogate, and the file codes line breaks as the very
    // characters a text may hold.
    if (!IsWellFormed(translated[i]) || translated[i].find_first_of(u"\u00B6\u00A7") != TzString::npos) continue;
    // An empty translation is not saved: the reloaded table learns the text itself.
    const TzString expected = translated[i].empty() ? texts[i] : translated[i];
    if (reloaded.Translate(texts[i]) != expected) __builtin_trap();
  }
#elif defined(VORLAN_FUZZ_TEXLIST)
  // The input is a texture list. The names it holds are saved and reloaded unchanged.
  const TzString file = FromUtf8((FuzzDir() / "Textures.ctn").string());
  WriteFileAtomic(file, aData, aSize);
  const TzTextureNames names = LoadTextureList(file);
  SaveTextureList(file, names);
  const TzTextureNames reloaded = LoadTextureList(file);
  TzTextureNames expected;
  // A name UTF-8 cannot hold, or one starting with a byte-order mark (read as the file's),
  // cannot come back; no resource is named so.
  for (const TzString& n : names)
    if (IsWellFormed(n) && n.front() != u'\uFEFF') expected.insert(n);
  for (const TzString& n : expected)
    if (!reloaded.count(n)) __builtin_trap();
  if (reloaded.size() > names.size()) __builtin_trap();
#elif defined(VORLAN_FUZZ_SAVE)
  // The input is a save file. One the loader takes is written and read back the same; one it
  // refuses leaves the reset status and exactly one message.
  static int messages = 0;
  static const bool quiet = [] {
    zpSetMessageBoxHandler([](const TzString&, const TzString&) { ++messages; });
    return true;
  }();
  (void)quiet;
  const std::filesystem::path& dir = FuzzDir();
  TzIniFile settings(FromUtf8((dir / "zSettings.ini").string()));
  const TzString saveDir = FromUtf8(dir.string() + "/");
  WriteFileAtomic(saveDir + u"fuzz.sav", aData, aSize);
  TzgGameStatus status(saveDir, settings);
  messages = 0;
  status.Load(u"fuzz");
  TzgGameStatus reset(saveDir, settings);
  reset.Reset();
  TzgGameStatus direct(saveDir, settings);
  if (direct.FromBytes(aData, aSize) != srOk) {
    if (messages != 1 || status.ToBytes() != reset.ToBytes()) __builtin_trap();
    return 0;
  }
  if (messages != 0) __builtin_trap();
  const std::vector<uint8_t> written = status.ToBytes();
  // Only the damages may be coded otherwise (an extended number has more than one coding).
  if (written.size() != aSize || std::memcmp(written.data(), aData, 10) != 0 ||
      std::memcmp(written.data() + 110, aData + 110, aSize - 110) != 0)
    __builtin_trap();
  if (!status.Save(u"again") || settings.ReadString(u"GameStatus", u"LastSector", u"") != u"again") __builtin_trap();
  TzgGameStatus reread(saveDir, settings);
  reread.Load(u"again");
  if (messages != 0 || reread.ToBytes() != written) __builtin_trap();
#endif
  return 0;
}
