/*
 * Tests the texture cache file Textures.cch that sits in a media folder. The file starts with the
 * render-settings record. Entries are appended after it, each as a 32-bit name length in
 * characters, the name at two bytes per character, a 32-bit data size, and then the data. The
 * helpers move bytes through the cache's Data() stream: StoreTexture saves what was written into
 * it, and GetTexture fills it. The tests cover case-blind lookups, file discards on settings or
 * archive changes, damaged tails, and a folder that cannot be written.
 */
#include <gtest/gtest.h>

#include "ResTestUtil.h"
#include "Resources/zTexCache.h"

using namespace restest;
namespace fs = std::filesystem;

namespace {

void Put(TzTextureCache& aCache, const TzString& aName, const Bytes& aRecord) {
  // Data() is one stream used by every call, so it is emptied before this record goes in.
  aCache.Data().Clear();
  aCache.Data().WriteBuffer(aRecord.data(), aRecord.size());
  ASSERT_TRUE(aCache.StoreTexture(aName));
}

Bytes Get(TzTextureCache& aCache, const TzString& aName) {
  // A miss returns the text "<miss>", so a failed comparison shows it plainly. A stored empty
  // record returns an empty vector instead.
  if (!aCache.GetTexture(aName)) return Text("<miss>");
  // A hit must leave the stream rewound to its start.
  EXPECT_EQ(aCache.Data().Position(), 0u);
  return aCache.Data().Bytes();
}

Bytes Record(const TzRenderSettings& aSettings) {
  Bytes r(kRenderSettingsRecordSize);
  RenderSettingsToRecord(aSettings, r.data());
  return r;
}

// Sets the file's time relative to now.
void Age(const fs::path& aPath, std::chrono::seconds aDelta) {
  // A negative delta puts the file in the past and a positive one in the future, so the file's age
  // against the cache file is set without waiting.
  fs::last_write_time(aPath, fs::file_time_type::clock::now() + aDelta);
}

}  // namespace

TEST(TexCache, NewFileHoldsTheSettingsRecordAndEntriesSurviveARestart) {
  TempDir media;
  TzRenderSettings s;
  s.Gamma = 120;
  {
    TzTextureCache c(s, media.Dir());
    // A fresh cache writes only the settings record.
    EXPECT_EQ(ReadBytes(media.Path() / "Textures.cch"), Record(s));
    EXPECT_FALSE(c.GetTexture(u"UI:a.png"));
    Put(c, u"UI:a.png", Text("first record"));
    Put(c, u"0001:BK1.png#L", Text("bk"));
    Put(c, u"UI:A.PNG", Text("second record"));  // the last entry of a name wins
    // An empty record is stored with size 0 and still counts as a hit.
    Put(c, u"UI:empty.png", {});
    EXPECT_EQ(Get(c, u"ui:a.png"), Text("second record"));
  }
  // Hand-built expected file: record, then the entries as appended.
  LE expected;
  expected.Raw(Record(s));
  // The name length is 8 characters for "UI:a.png", and the data size is 12 bytes for "first
  // record".
  expected.I32(8).Name(u"UI:a.png").I32(12).Raw(Text("first record"));
  expected.I32(14).Name(u"0001:BK1.png#L").I32(2).Raw(Text("bk"));
  // The replaced "UI:a.png" entry stays in the file; only the index moves to this later one.
  expected.I32(8).Name(u"UI:A.PNG").I32(13).Raw(Text("second record"));
  expected.I32(12).Name(u"UI:empty.png").I32(0);
  EXPECT_EQ(ReadBytes(media.Path() / "Textures.cch"), expected.b);

  TzTextureCache again(s, media.Dir());
  EXPECT_TRUE(again.TextureCached(u"ui:A.png"));
  EXPECT_EQ(Get(again, u"UI:a.png"), Text("second record"));
  EXPECT_EQ(Get(again, u"0001:bk1.png#L"), Text("bk"));
  EXPECT_EQ(Get(again, u"UI:empty.png"), Bytes{});
  // The "#L" suffix is part of the name, so the name without it is absent.
  EXPECT_FALSE(again.TextureCached(u"0001:BK1.png"));
  EXPECT_EQ(Get(again, u"0001:BK1.png"), Text("<miss>"));
}

TEST(TexCache, OnlyTextureSizeCompressionAndFilterDiscardTheFile) {
  const struct {
    const char* what;
    std::function<void(TzRenderSettings&)> change;
    bool discarded;
  } cases[] = {
      {"TextureFilter", [](TzRenderSettings& s) { s.TextureFilter = tfLinear; }, true},
      {"TextureSize", [](TzRenderSettings& s) { s.TextureSize = ts50; }, true},
      {"AllowTextureCompression", [](TzRenderSettings& s) { s.AllowTextureCompression = false; }, true},
      {"Gamma", [](TzRenderSettings& s) { s.Gamma = 50; }, false},
      {"Width and full screen", [](TzRenderSettings& s) { s.Width = 1024; s.FullScreen = false; }, false},
      {"Shadows", [](TzRenderSettings& s) { s.Shadows = false; }, false},
  };
  for (const auto& c : cases) {
    TempDir media;
    TzRenderSettings s;
    { TzTextureCache first(s, media.Dir()); Put(first, u"UI:a.png", Text("rec")); }
    c.change(s);
    TzTextureCache second(s, media.Dir());
    EXPECT_EQ(second.TextureCached(u"UI:a.png"), !c.discarded) << c.what;
    const Bytes file = ReadBytes(media.Path() / "Textures.cch");
    if (c.discarded) {
      EXPECT_EQ(file, Record(s)) << c.what;  // rewritten with the new settings
    } else {
      EXPECT_EQ(Get(second, u"UI:a.png"), Text("rec")) << c.what;
      // A kept file still holds the entry after the record, so it is longer than the record alone.
      EXPECT_GT(file.size(), kRenderSettingsRecordSize) << c.what;
    }
  }
}

TEST(TexCache, ANewerArchiveDiscardsTheFileAnOlderOneKeepsIt) {
  TempDir media;
  TzRenderSettings s;
  WriteBytes(media.Path() / "UI.sfs", Text("archive"));
  WriteBytes(media.Path() / "notes.txt", Text("not an archive"));
  // The archive is made 100 s older, so the cache file created next is newer than it and is kept.
  Age(media.Path() / "UI.sfs", std::chrono::seconds(-100));
  { TzTextureCache c(s, media.Dir()); Put(c, u"UI:a.png", Text("rec")); }
  Age(media.Path() / "notes.txt", std::chrono::seconds(100));  // only archives count
  {
    TzTextureCache c(s, media.Dir());
    EXPECT_TRUE(c.TextureCached(u"UI:a.png"));
  }
  // An archive whose name differs in letter case from "*.sfs" still counts.
  WriteBytes(media.Path() / "Sounds.SFS", Text("newer"));
  // An archive newer than the cache file now exists, so the next open cuts the file back to just
  // the record.
  Age(media.Path() / "Sounds.SFS", std::chrono::seconds(100));
  {
    TzTextureCache c(s, media.Dir());
    EXPECT_FALSE(c.TextureCached(u"UI:a.png"));
    EXPECT_EQ(ReadBytes(media.Path() / "Textures.cch"), Record(s));
  }
}

TEST(TexCache, DamagedTailIsCutAtTheFirstBadEntry) {
  TzRenderSettings s;
  LE good;
  good.Raw(Record(s));
  good.I32(1).Name(u"a").I32(3).Raw(Text("AAA"));
  good.I32(1).Name(u"b").I32(2).Raw(Text("BB"));
  // The cases cover lengths that are negative, run past the end, or come near the 32-bit limit:
  // 0x7FFFFFFF characters would need about 4 GiB of name bytes.
  const struct {
    const char* what;
    Bytes tail;
    bool followed = true;  // a sound entry follows the fault, and is lost too
  } cases[] = {
      {"half a length", {1, 0}},
      {"negative name length", LE().I32(-1).I32(0).b},
      {"name beyond the end", LE().I32(1000).Name(u"c").I32(0).b},
      {"negative data size", LE().I32(1).Name(u"c").I32(-5).b},
      {"data beyond the end", LE().I32(1).Name(u"c").I32(100).Raw(Text("CC")).b},
      {"entry without a data size", LE().I32(1).Name(u"c").b, false},
      {"name length near the integer limit", LE().I32(0x7FFFFFFF).I32(0).b},
  };
  for (const auto& c : cases) {
    TempDir media;
    Bytes file = good.b;
    file.insert(file.end(), c.tail.begin(), c.tail.end());
    // The "z" entry is well formed, so losing it shows that the scan stops at the first bad entry
    // instead of skipping it. It is left out after a missing data size: its first four bytes would
    // be read as that size, with 'z' as the data, which would make "c" whole.
    if (c.followed) file.insert(file.end(), {1, 0, 0, 0, 'z', 0, 0, 0, 0, 0});
    WriteBytes(media.Path() / "Textures.cch", file);
    TzTextureCache cache(s, media.Dir());
    EXPECT_EQ(Get(cache, u"a"), Text("AAA")) << c.what;
    EXPECT_EQ(Get(cache, u"b"), Text("BB")) << c.what;
    EXPECT_FALSE(cache.TextureCached(u"c")) << c.what;
    EXPECT_FALSE(cache.TextureCached(u"z")) << c.what;
    // The file is cut back to the end of "b".
    EXPECT_EQ(fs::file_size(media.Path() / "Textures.cch"), good.b.size()) << c.what;
    // Appending after the cut gives a sound file again.
    Put(cache, u"d", Text("D"));
    // Put after the cut appends at the new end, so a reopen scans cleanly.
    TzTextureCache again(s, media.Dir());
    EXPECT_EQ(Get(again, u"d"), Text("D")) << c.what;
  }
}

TEST(TexCache, ShortFileIsRecreatedAndAnEntryCutWhileOpenIsAMiss) {
  TempDir media;
  TzRenderSettings s;
  // Ten bytes are fewer than the settings record, so the file is rewritten as the record alone.
  WriteBytes(media.Path() / "Textures.cch", Bytes(10, 0));
  TzTextureCache c(s, media.Dir());
  EXPECT_EQ(ReadBytes(media.Path() / "Textures.cch"), Record(s));
  Put(c, u"a", Text("0123456789"));
  // The new length keeps the name length (4), the name "a" (2), the data size (4) and only 5 of
  // the 10 data bytes.
  fs::resize_file(media.Path() / "Textures.cch", kRenderSettingsRecordSize + 4 + 2 + 4 + 5);
  // The index in memory still lists "a". Only the read finds the data short, fails, and leaves
  // Data() empty.
  EXPECT_TRUE(c.TextureCached(u"a"));
  EXPECT_FALSE(c.GetTexture(u"a"));
  EXPECT_EQ(c.Data().Size(), 0u);
}

TEST(TexCache, ScanIndexesTheLastEntryOfEachName) {
  LE b;
  b.I32(1).Name(u"x").I32(1).Raw(Text("1"));
  b.I32(1).Name(u"y").I32(1).Raw(Text("2"));
  b.I32(1).Name(u"X").I32(1).Raw(Text("3"));
  TzMemoryStream m(b.b);
  TzHash<uint64_t> index;
  // ScanEntries reads entries from the stream's start, with no settings record here, and returns
  // the bytes covered by whole entries: all 33.
  EXPECT_EQ(TzTextureCache::ScanEntries(m, index), b.b.size());
  ASSERT_EQ(index.Count(), 2);
  // Each entry is 4 + 2 + 4 + 1 = 11 bytes, and the index stores the offset of the data size
  // field. "X", the third entry, gives 2 * 11 + 4 + 2 = 28 and replaces "x" at 6, because names
  // match without regard to case.
  EXPECT_EQ(*index.Find(u"x"), 2u * (4 + 2 + 4 + 1) + 4 + 2);
  EXPECT_EQ(*index.Find(u"y"), 1u * (4 + 2 + 4 + 1) + 4 + 2);
}

TEST(TexCache, CacheThatCannotBeWrittenOnlyMisses) {
  TempDir t;
  LogCapture log;
  TzRenderSettings s;
  // The folder does not exist, so the constructor logs that the cache is disabled instead of
  // failing.
  TzTextureCache c(s, FromUtf8((t.Path() / "no" / "such" / "folder").string()));
  EXPECT_TRUE(log.Contains("Texture cache disabled"));
  // Data() still takes writes, but storing fails and every lookup misses.
  c.Data().WriteU32(1);
  EXPECT_FALSE(c.StoreTexture(u"UI:a.png"));
  EXPECT_FALSE(c.TextureCached(u"UI:a.png"));
  EXPECT_FALSE(c.GetTexture(u"UI:a.png"));
}
