/*
 * Exercises the SFS archive. TzSFS_Writer collects named members, optionally zlib-compressed, and
 * stores a count followed by each member's UTF-16 name length and name, data offset and storage
 * flag, then the member data. TzSFS_Reader parses and checks that directory, looks members up
 * regardless of letter case and inflates compressed ones into FileData. Later tests cover
 * zSFSInflate and its size limit, then TzSFSLoader, which mounts archives from a media folder and
 * resolves names of the form archive:member.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>

#include "ResTestUtil.h"
#include "Resources/zSFS.h"

using namespace restest;

namespace {

// Compresses with zlib at the given level into a buffer sized by compressBound, then trims it to
// the real length. The result is the exact bytes the writer is expected to store for a compressed
// member.
Bytes Deflate(const Bytes& aData, int aLevel) {
  uLongf n = compressBound(static_cast<uLong>(aData.size()));
  Bytes out(n);
  EXPECT_EQ(compress2(out.data(), &n, aData.data(), static_cast<uLong>(aData.size()), aLevel), Z_OK);
  out.resize(n);
  return out;
}

Bytes StoreToBytes(const TzSFS_Writer& aWriter) {
  TzMemoryStream m;
  aWriter.Store(m);
  return m.Bytes();
}

// Passes false for the already-stored flag, so the writer compresses the bytes itself when
// aCompress is set. The assert trips when AddFile returns null, as it does for a name already
// present.
void AddRaw(TzSFS_Writer& aWriter, const TzString& aName, const Bytes& aData, bool aCompress = false) {
  TzMemoryStream m(aData);
  ASSERT_NE(aWriter.AddFile(aName, aCompress, false, m), nullptr);
}

// aAsIs returns the member's stored bytes without inflating. The position check shows that
// ReadFile leaves FileData rewound to its start.
Bytes MemberBytes(TzSFS_Reader& aReader, const TzString& aName, bool aAsIs = false) {
  EXPECT_TRUE(aReader.ReadFile(aName, aAsIs)) << ToUtf8(aName);
  EXPECT_EQ(aReader.FileData().Position(), 0u);
  return aReader.FileData().Bytes();
}

}  // namespace

// The writer's output, byte for byte, for members added as b, A, c.
TEST(SFS, WriterStoresNameOrderOffsetsFromZeroAndExactBytes) {
  const Bytes b = Text("bee"), A = Text("Alpha!"), c = Text("cccccccccccccccccccccccccccccc");
  TzSFS_Writer w;
  AddRaw(w, u"b", b);
  AddRaw(w, u"A", A);
  AddRaw(w, u"c", c, true);
  const Bytes cz = Deflate(c, 9);

  // The directory is in name order A, b, c whatever the insertion order. Offsets count from the
  // start of the data area, not the file: A at 0, b at 6 (after Alpha!), c at 9 (6+3). Only c
  // carries flag 1, and its data is level-9 deflate because its source was a memory stream.
  LE expected;
  expected.I32(3);
  expected.I32(1).Name(u"A").I32(0).U8(0);
  expected.I32(1).Name(u"b").I32(static_cast<int32_t>(A.size())).U8(0);
  expected.I32(1).Name(u"c").I32(static_cast<int32_t>(A.size() + b.size())).U8(1);
  expected.Raw(A).Raw(b).Raw(cz);
  EXPECT_EQ(StoreToBytes(w), expected.b);
}

TEST(SFS, CompressionLevelIsBestForMemoryStreamsAndDefaultForOthers) {
  TempDir dir;
  Bytes data;
  // 5000 bytes of a short repeating pattern that shifts every 100 bytes, so the data compresses
  // without being trivial.
  for (int i = 0; i < 5000; ++i) data.push_back(static_cast<uint8_t>((i * 7) % 13 + (i / 100)));
  WriteBytes(dir.Path() / "src.bin", data);

  TzSFS_Writer w;
  TzMemoryStream mem(data);
  TzFileStream file(dir.File("src.bin"), fmOpenRead);
  file.SetPosition(100);  // the whole stream is taken, from its start
  const TzSFS_WriteHeader* hm = w.AddFile(u"mem", true, false, mem);
  const TzSFS_WriteHeader* hf = w.AddFile(u"file", true, false, file);
  ASSERT_TRUE(hm && hf);
  // A memory stream is compressed at level 9 and the file stream at zlib's default level, even
  // though the file stream was moved to position 100.
  EXPECT_EQ(hm->FileData.Bytes(), Deflate(data, 9));
  EXPECT_EQ(hf->FileData.Bytes(), Deflate(data, Z_DEFAULT_COMPRESSION));
  // zlib headers of level 9 and of the default level differ.
  EXPECT_NE(hm->FileData.Bytes()[1], hf->FileData.Bytes()[1]);

  // Already stored bytes are taken as they are, with the flag given.
  TzMemoryStream packed(Deflate(data, 1));
  // With the third flag true the given bytes are stored unchanged and marked compressed. They are
  // level-1 output, so matching them shows the writer did not re-encode them.
  const TzSFS_WriteHeader* hp = w.AddFile(u"packed", true, true, packed);
  ASSERT_NE(hp, nullptr);
  EXPECT_TRUE(hp->FileCompress);
  EXPECT_EQ(hp->FileData.Bytes(), packed.Bytes());
}

TEST(SFS, WriterKeepsTheFirstOfEqualNamesAndRemoves) {
  TzSFS_Writer w;
  AddRaw(w, u"Music\\A.mp3", Text("first"));
  TzMemoryStream second(Text("second"));
  // Lookup ignores letter case, so this name clashes with the first one. AddFile returns null and
  // the first member's bytes stay.
  EXPECT_EQ(w.AddFile(u"MUSIC\\a.MP3", false, false, second), nullptr);
  ASSERT_EQ(w.Files().Count(), 1);
  EXPECT_EQ(w.Files().ObjectByIndex(0)->FileData.Bytes(), Text("first"));
  EXPECT_FALSE(w.RemoveFile(u"x"));
  // RemoveFile matches names the same way and reports whether anything was removed.
  EXPECT_TRUE(w.RemoveFile(u"music\\a.mp3"));
  EXPECT_EQ(w.Files().Count(), 0);
  // An empty archive is just a zero count.
  EXPECT_EQ(StoreToBytes(w), LE().I32(0).b);
}

TEST(SFS, ReaderFindsMembersWithoutLetterCaseAndInflates) {
  const Bytes A = Text("Alpha!"), b = Text("bee");
  Bytes c(4000, 'z');
  TzSFS_Writer w;
  AddRaw(w, u"b", b);
  AddRaw(w, u"A", A);
  AddRaw(w, u"Shoots\\noammo.wav", c, true);
  TzMemoryStream archive(StoreToBytes(w));
  TzSFS_Reader r(archive);

  ASSERT_EQ(r.Files().Count(), 3);
  EXPECT_EQ(r.Files().KeyByIndex(0), u"A");
  EXPECT_EQ(r.Files().KeyByIndex(1), u"b");
  const TzSFS_ReadHeader* hA = r.GetFileHeader(u"a");
  const TzSFS_ReadHeader* hb = r.GetFileHeader(u"B");
  const TzSFS_ReadHeader* hc = r.GetFileHeader(u"SHOOTS\\NoAmmo.WAV");
  ASSERT_TRUE(hA && hb && hc);
  // Offsets follow name order: A at 0 (6 bytes), b at 6 (3 bytes), then the compressed member at
  // 9. FileSize is the stored size, which for the compressed member is its deflated length, not
  // 4000.
  EXPECT_EQ(hA->FileAlloc, 0);
  EXPECT_EQ(hA->FileSize, 6);
  EXPECT_EQ(hb->FileAlloc, 6);
  EXPECT_EQ(hb->FileSize, 3);
  EXPECT_EQ(hc->FileAlloc, 9);
  EXPECT_TRUE(hc->FileCompress);
  EXPECT_FALSE(hb->FileCompress);
  EXPECT_EQ(hc->FileSize, static_cast<int32_t>(Deflate(c, 9).size()));

  EXPECT_EQ(MemberBytes(r, u"a"), A);
  EXPECT_EQ(MemberBytes(r, u"shoots\\noammo.wav"), c);
  EXPECT_EQ(MemberBytes(r, u"Shoots\\noammo.wav", true), Deflate(c, 9));
  // Separators must match exactly, so a forward slash does not find a backslash name. A failed
  // read leaves FileData empty.
  EXPECT_FALSE(r.ReadFile(u"Shoots/noammo.wav"));
  EXPECT_TRUE(r.FileData().Bytes().empty());
  EXPECT_EQ(r.GetFileHeader(u"nothing"), nullptr);
}

// The last member's offset equals the end of the data, so its size is zero. It must still read as
// a successful empty member without disturbing the member before it.
TEST(SFS, ZeroByteLastMemberReadsBackEmpty) {
  TzSFS_Writer w;
  AddRaw(w, u"a.txt", Text("abc"));
  AddRaw(w, u"z.txt", {});
  TzMemoryStream archive(StoreToBytes(w));
  TzSFS_Reader r(archive);
  const TzSFS_ReadHeader* h = r.GetFileHeader(u"z.txt");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->FileSize, 0);
  EXPECT_TRUE(r.ReadFile(u"z.txt"));
  EXPECT_EQ(r.FileData().Size(), 0u);
  EXPECT_EQ(MemberBytes(r, u"a.txt"), Text("abc"));
}

TEST(SFS, DuplicateNamesFindTheFirstAndSizesFollowFileOrder) {
  // Hand-built: "x" (2 bytes), "X" (3 bytes), "y" (1 byte).
  LE a;
  // Offsets 0, 2 and 5 over six data bytes give sizes 2, 3 and 1. Each size is the distance to the
  // next entry in file order, and the last runs to the end of the data.
  a.I32(3);
  a.I32(1).Name(u"x").I32(0).U8(0);
  a.I32(1).Name(u"X").I32(2).U8(0);
  a.I32(1).Name(u"y").I32(5).U8(0);
  a.Raw(Text("11222y"));
  TzMemoryStream archive(a.b);
  TzSFS_Reader r(archive);
  // x and X collide without letter case, so only one entry survives. Looking up X yields the first
  // entry's 11, whose size of 2 still comes from the dropped X's offset.
  ASSERT_EQ(r.Files().Count(), 2);
  EXPECT_EQ(MemberBytes(r, u"X"), Text("11"));
  EXPECT_EQ(MemberBytes(r, u"y"), Text("y"));
}

TEST(SFS, EnumFilesListsByCaseSensitivePrefixIncludingSubFolders) {
  TzSFS_Writer w;
  for (const char16_t* n : {u"Shoots\\shot0.wav", u"Shoots\\Sub\\x.wav", u"Other\\y.wav", u"shoots\\lower.wav"})
    AddRaw(w, n, Text("d"));
  TzMemoryStream archive(StoreToBytes(w));
  TzSFS_Reader r(archive);
  std::vector<TzString> list{u"stale"};
  r.EnumFiles(u"Shoots\\", list);
  EXPECT_EQ(list, (std::vector<TzString>{u"shot0.wav", u"Sub\\x.wav"}));
  // An empty prefix lists all four members, and a prefix with no match leaves the list empty.
  r.EnumFiles(u"", list);
  EXPECT_EQ(list.size(), 4u);
  r.EnumFiles(u"Nothing\\", list);
  EXPECT_TRUE(list.empty());
}

TEST(SFS, HideFileRemovesTheEntryAtItsIndexInNameOrder) {
  TzSFS_Writer w;
  AddRaw(w, u"c", Text("3"));
  AddRaw(w, u"a", Text("1"));
  AddRaw(w, u"B", Text("2"));
  TzMemoryStream archive(StoreToBytes(w));
  TzSFS_Reader r(archive);
  // Names sort regardless of case as a, B, c, so index 1 is B. Hiding it makes B unreadable but
  // leaves c intact.
  r.HideFile(1);  // "B"
  EXPECT_FALSE(r.ReadFile(u"b"));
  EXPECT_EQ(MemberBytes(r, u"c"), Text("3"));
  r.HideFile(5);  // out of range: nothing happens
  EXPECT_EQ(r.Files().Count(), 2);
}

// Directories that do not fit the file must be refused before anything is allocated by them.
TEST(SFS, DamagedDirectoriesAreRefused) {
  // Builds a one-entry directory: count, name length, then at most two UTF-16 'a' units whatever
  // the length claims (none for a negative length), offset, flag and data. A count of 2 therefore
  // promises an entry that is not there.
  auto one = [](int32_t aCount, int32_t aNameLen, int32_t aAlloc, uint8_t aFlag, const Bytes& aData) {
    LE a;
    a.I32(aCount).I32(aNameLen);
    for (int32_t i = 0; i < std::min<int32_t>(std::max(aNameLen, 0), 2); ++i) a.U16(u'a');
    a.I32(aAlloc).U8(aFlag).Raw(aData);
    return a.b;
  };
  LE descending;
  // Two entries whose offsets go 3 then 1, so the second starts before the first.
  descending.I32(2).I32(1).Name(u"a").I32(3).U8(0).I32(1).Name(u"b").I32(1).U8(0).Raw(Text("xxxx"));
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty file", {}},
      {"short count", {1, 0}},
      {"negative count", LE().I32(-1).b},
      {"count larger than the file holds", LE().I32(0x7FFFFFFF).I32(0).I32(0).U8(0).b},
      {"count one too many", one(2, 2, 0, 0, Text("data"))},
      {"negative name length", one(1, -2, 0, 0, Text("data"))},
      {"name length beyond the file", one(1, 0x40000000, 0, 0, Text("data"))},
      {"name cut by the end of file", LE().I32(1).I32(3).U16(u'a').b},
      {"negative offset", one(1, 2, -1, 0, Text("data"))},
      {"offset beyond the data", one(1, 2, 5, 0, Text("data"))},
      {"descending offsets", descending.b},
      {"unknown storage flag", one(1, 2, 0, 7, Text("data"))},
  };
  for (const auto& c : cases) {
    TzMemoryStream m(c.bytes);
    // Each fault must surface as EzError from the constructor itself.
    EXPECT_THROW(TzSFS_Reader r(m), EzError) << c.what;
  }
  // The same layout with sane values is accepted, so the cases above fail for their one fault.
  TzMemoryStream ok(one(1, 2, 0, 0, Text("data")));
  TzSFS_Reader r(ok);
  // With name length 2 the member is named aa at offset 0, and its four bytes run to the end of
  // the file.
  EXPECT_EQ(MemberBytes(r, u"aa"), Text("data"));
}

TEST(SFS, MemberNameSafety) {
  const struct {
    const char16_t* name;
    bool safe;
  } cases[] = {
      {u"Shoots\\noammo.wav", true}, {u"a", true},         {u"a\\b\\c.png", true},  {u"..x\\y", true},
      {u"", false},                  {u"..\\x", false},    {u"a\\..\\..\\x", false}, {u"\\abs", false},
      {u"/abs", false},              {u"a//b", false},     {u"a\\", false},          {u"C:\\x", false},
      {u"a/../b", false},            {u".", false},        {u"a\\.\\b", false},
  };
  // Accepted names are relative and backslash-separated. Rejected names are empty, contain a . or
  // .. component, start with a separator, use forward slashes, have an empty component or a
  // trailing separator, or carry a drive colon. A component that merely begins with dots, such as
  // ..x, passes.
  for (const auto& c : cases) EXPECT_EQ(SFSMemberNameIsSafe(c.name), c.safe) << ToUtf8(c.name);
  // The explicit length keeps the embedded NUL inside the string, and such a name is refused.
  EXPECT_FALSE(SFSMemberNameIsSafe(TzString(u"a\0b", 3)));
  // SFSMemberToPath turns backslash separators into forward slashes.
  EXPECT_EQ(SFSMemberToPath(u"a\\b\\c.wav"), u"a/b/c.wav");
}

TEST(SFS, InflateReportsTruncatedAndDamagedData) {
  Bytes plain(10000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 31 / 7);
  const Bytes z = Deflate(plain, 9);
  std::vector<uint8_t> out;
  std::string why;
  ASSERT_TRUE(zSFSInflate(z.data(), z.size(), out, why));
  EXPECT_EQ(out, plain);

  // Half the stream ends before the zlib trailer. The call fails with a reason mentioning
  // truncated and clears the output buffer.
  EXPECT_FALSE(zSFSInflate(z.data(), z.size() / 2, out, why));
  EXPECT_NE(why.find("truncated"), std::string::npos) << why;
  EXPECT_TRUE(out.empty());

  Bytes bad = z;
  bad[bad.size() - 1] ^= 0xFF;  // Adler-32 trailer
  // The deflate data still decodes but the checksum no longer matches, which is reported as
  // damaged. Null input with length zero also fails.
  EXPECT_FALSE(zSFSInflate(bad.data(), bad.size(), out, why));
  EXPECT_NE(why.find("damaged"), std::string::npos) << why;
  EXPECT_FALSE(zSFSInflate(nullptr, 0, out, why));
}

namespace {

// A zlib stream of aCount zero bytes, made without holding them: deflate's best ratio, about
// 1 000 : 1.
Bytes DeflateZeros(size_t aCount) {
  // Feeds the same 1 MiB zero buffer again and again, so memory stays at that buffer plus the
  // output however large aCount is. The final pass, when nothing is left, uses Z_FINISH, and the
  // outer loop ends once deflate reports Z_STREAM_END.
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, 9), Z_OK);
  const Bytes zeros(1 << 20, 0);
  Bytes out;
  uint8_t chunk[1 << 16];
  size_t left = aCount;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    const size_t in = std::min(left, zeros.size());
    zs.next_in = const_cast<Bytef*>(zeros.data());
    zs.avail_in = static_cast<uInt>(in);
    left -= in;
    // Drains output in 64 KiB chunks. A chunk filled to the brim means more output may be waiting,
    // so deflate is called again on the same input.
    do {
      zs.next_out = chunk;
      zs.avail_out = sizeof chunk;
      rc = deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  return out;
}

}  // namespace

// Each member is read in a child process whose peak resident size the parent reads back.
TEST(SFS, InflateLimitRefusesBombsWithBoundedMemory) {
  struct Case {
    const char* name;
    size_t inflated;
    bool accepted;
  };
  // kSFSMaxInflatedSize itself is accepted and one byte more is refused. At about 1000 to 1, the 1
  // GiB case packs to roughly a megabyte.
  const Case cases[] = {
      {"ordinary", 3u << 20, true},
      {"just under the limit", kSFSMaxInflatedSize, true},
      {"just over the limit", kSFSMaxInflatedSize + 1, false},
      {"1 000 : 1 bomb", size_t(1) << 30, false},
  };
  // ru_maxrss counts KiB on Linux, so the limit is converted to KiB. A peak under 1.5 times the
  // limit shows the reader never held an oversized member in full.
  const long limitKiB = static_cast<long>(kSFSMaxInflatedSize / 1024);
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes packed = DeflateZeros(c.inflated);
    const auto path = dir.Path() / "bomb.sfs";
    {
      TzSFS_Writer w;
      TzMemoryStream m(packed);
      // The member is stored as already compressed, so neither the writer nor the test ever holds
      // the inflated bytes.
      ASSERT_NE(w.AddFile(u"m", true, true, m), nullptr);
      WriteBytes(path, StoreToBytes(w));
    }
    // Flushing before fork keeps buffered output from being written twice, once by the parent and
    // once by the child.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Child exit codes: 0 means read back at the full size, 1 means refused with the too-large
    // message, and 2 covers any other outcome. _exit skips the test framework's exit handlers in
    // the child.
    if (child == 0) {
      int code = 3;
      try {
        TzFileStream f(FromUtf8(path.string()), fmOpenRead);
        TzSFS_Reader r(f);
        code = r.ReadFile(u"m") && r.FileData().Size() == c.inflated ? 0 : 2;
      } catch (const EzError& e) {
        code = std::string(e.what()).find("inflated data is too large") != std::string::npos ? 1 : 2;
      }
      _exit(code);
    }
    int status = 0;
    rusage usage{};
    // wait4 returns the child's own resource usage, so the parent's memory does not count toward
    // the peak.
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.accepted ? 0 : 1);
    EXPECT_LT(usage.ru_maxrss, limitKiB * 3 / 2) << "peak " << usage.ru_maxrss / 1024 << " MiB";
    std::printf("  %s: %zu bytes packed, peak %ld MiB\n", c.name, packed.size(), usage.ru_maxrss / 1024);
  }
}

// ---------------------------------------------------------------------------------------------
// The loader over a media folder.

namespace {

void WriteArchive(const std::filesystem::path& aPath, const std::vector<std::pair<TzString, Bytes>>& aMembers,
                  bool aCompress = false) {
  TzSFS_Writer w;
  for (const auto& [n, d] : aMembers) AddRaw(w, n, d, aCompress);
  WriteBytes(aPath, StoreToBytes(w));
}

}  // namespace

TEST(SFSLoader, ResolvesNamesWithoutLetterCaseAndFindsArchiveFilesCaseInsensitively) {
  TempDir media;
  // The file sounds.SFS matches the archive part Sounds in any letter case. Each lookup returns a
  // stream holding the inflated member, positioned at 0.
  WriteArchive(media.Path() / "sounds.SFS", {{u"Shoots\\noammo.wav", Text("click")}, {u"other.wav", Text("o")}}, true);
  TzSFSLoader loader(media.Dir());
  for (const char16_t* name : {u"Sounds:Shoots\\noammo.wav", u"SOUNDS:shoots\\NOAMMO.WAV", u"sounds:Shoots\\noammo.wav"}) {
    TzMemoryStream* s = loader.LoadFile(name);
    ASSERT_NE(s, nullptr) << ToUtf8(name);
    EXPECT_EQ(s->Bytes(), Text("click"));
    EXPECT_EQ(s->Position(), 0u);
  }
  EXPECT_TRUE(loader.IsMounted(u"SoUnDs"));
  EXPECT_EQ(loader.LoadFile(u"Sounds:missing.wav"), nullptr);
  // UnLoadSFS unmounts the archive, and the next LoadFile mounts it again on demand.
  loader.UnLoadSFS(u"SOUNDS");
  EXPECT_FALSE(loader.IsMounted(u"Sounds"));
  EXPECT_NE(loader.LoadFile(u"Sounds:other.wav"), nullptr);
}

TEST(SFSLoader, NamesThatCannotResolveMountNothing) {
  TempDir media;
  WriteArchive(media.Path() / "media" / "Sounds.sfs", {{u"a", Text("a")}});
  // An archive outside the media folder must not be reachable through the name.
  WriteArchive(media.Path() / "Outside.sfs", {{u"a", Text("secret")}});
  TzSFSLoader loader(FromUtf8((media.Path() / "media").string()));
  // None of these yields both an archive and a member inside the media folder. They lack a colon,
  // leave the archive or member empty, name an unknown archive, or use a .. component to reach the
  // archive beside the folder.
  const char16_t* names[] = {u"Sounds",  u"Sounds:", u"Unknown:a", u"", u":a", u"../Outside:a", u"..:a",
                             u"x/../Outside:a"};
  for (const char16_t* n : names) EXPECT_EQ(loader.LoadFile(n), nullptr) << ToUtf8(n);
  EXPECT_FALSE(loader.IsMounted(u"Sounds"));
  EXPECT_FALSE(loader.IsMounted(u"Unknown"));
  EXPECT_EQ(loader.LoadSFS(u"../Outside"), nullptr);
  // A later call for an archive that appeared meanwhile mounts it.
  EXPECT_EQ(loader.LoadSFS(u"Late"), nullptr);
  WriteArchive(media.Path() / "media" / "Late.sfs", {{u"x", Text("late")}});
  ASSERT_NE(loader.LoadFile(u"Late:x"), nullptr);
  EXPECT_EQ(loader.LoadFile(u"Late:x")->Bytes(), Text("late"));
}

TEST(SFSLoader, DamagedArchiveCountsAsMissingAndIsLogged) {
  TempDir media;
  // The single entry claims a name far longer than the file, so the directory is rejected when
  // mounting.
  WriteBytes(media.Path() / "Bad.sfs", LE().I32(1).I32(0x7FFFFFF0).b);
  LogCapture log;
  TzSFSLoader loader(media.Dir());
  // Three requests, one in different letter case, produce a single log line naming the file, and
  // the archive stays unmounted.
  for (const TzString name : {u"Bad:x", u"Bad:y", u"bad:x"}) EXPECT_EQ(loader.LoadFile(name), nullptr);
  EXPECT_FALSE(loader.IsMounted(u"Bad"));
  EXPECT_TRUE(log.Contains("Bad.sfs")) << (log.Lines().empty() ? "" : log.Lines()[0]);
  EXPECT_EQ(log.Lines().size(), 1u) << "told once per archive, however often it is asked for";
}

TEST(SFSLoader, MemberThatFailsToInflateIsMissingAndLoggedWhileOthersStillLoad) {
  TempDir media;
  LE a;
  const Bytes good = Deflate(Text("fine"), 9);
  Bytes broken = Deflate(Text("this member is damaged on disk"), 9);
  // Flipping a byte inside the deflate data makes only this member fail. The good member starts
  // right after it, at offset broken.size().
  broken[4] ^= 0x5A;
  a.I32(2);
  a.I32(6).Name(u"broken").I32(0).U8(1);
  a.I32(4).Name(u"good").I32(static_cast<int32_t>(broken.size())).U8(1);
  a.Raw(broken).Raw(good);
  WriteBytes(media.Path() / "Misc.sfs", a.b);

  LogCapture log;
  TzSFSLoader loader(media.Dir());
  EXPECT_EQ(loader.LoadFile(u"Misc:broken"), nullptr);
  EXPECT_TRUE(log.Contains("Misc:broken")) << (log.Lines().empty() ? "" : log.Lines()[0]);
  TzMemoryStream* s = loader.LoadFile(u"Misc:good");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Bytes(), Text("fine"));
}

TEST(SFSLoader, MemberCutByATruncatedFileIsMissing) {
  TempDir media;
  Bytes big(5000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 13);
  WriteArchive(media.Path() / "Cut.sfs", {{u"a", Text("aaa")}, {u"b", big}});
  TzSFSLoader loader(media.Dir());
  ASSERT_NE(loader.LoadSFS(u"Cut"), nullptr);
  // The file shrinks under the mounted archive.
  std::filesystem::resize_file(media.Path() / "Cut.sfs", 100);
  LogCapture log;
  // Member b begins at offset 3 and runs 5000 bytes, well past the 100 bytes left. The read fails
  // and is logged under its archive:member name.
  EXPECT_EQ(loader.LoadFile(u"Cut:b"), nullptr);
  EXPECT_TRUE(log.Contains("Cut:b"));
}

TEST(SFSLoader, StoreFileReplacesKeepsStoredBytesAndShrinksTheFile) {
  TempDir media;
  Bytes big(20000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i % 251);
  {
    TzSFS_Writer w;
    AddRaw(w, u"a.txt", Text("packed text packed text packed text"), true);
    AddRaw(w, u"Raw.bin", Text("raw"));
    AddRaw(w, u"z.bin", big);
    WriteBytes(media.Path() / "Data.sfs", StoreToBytes(w));
  }
  TzSFSLoader loader(media.Dir());
  TzMemoryStream replacement(Text("small"));
  // Replaces z.bin, matched regardless of case. The stored entry takes the new spelling Z.BIN and
  // is written raw.
  ASSERT_TRUE(loader.StoreFile(u"Data:Z.BIN", replacement));

  // The file is exactly the new archive: a, Raw, Z.BIN(new, raw).
  TzSFS_Writer expected;
  {
    TzMemoryStream packed(Deflate(Text("packed text packed text packed text"), 9));
    // The compressed a.txt is expected in its level-9 stored form, so StoreFile copies other
    // members as stored bytes rather than recompressing them.
    expected.AddFile(u"a.txt", true, true, packed);
    AddRaw(expected, u"Raw.bin", Text("raw"));
    AddRaw(expected, u"Z.BIN", Text("small"));
  }
  const Bytes onDisk = ReadBytes(media.Path() / "Data.sfs");
  EXPECT_EQ(onDisk, StoreToBytes(expected));
  // The on-disk size equals the new archive exactly, so the tail of the longer old file was cut
  // off.
  EXPECT_EQ(std::filesystem::file_size(media.Path() / "Data.sfs"), onDisk.size());

  // The mounted archive was reopened on the new file.
  ASSERT_NE(loader.LoadFile(u"Data:z.bin"), nullptr);
  EXPECT_EQ(loader.LoadFile(u"Data:z.bin")->Bytes(), Text("small"));
  EXPECT_EQ(loader.LoadFile(u"Data:a.txt")->Bytes(), Text("packed text packed text packed text"));
  EXPECT_TRUE(loader.LoadSFS(u"Data")->SFSReader()->GetFileHeader(u"a.txt")->FileCompress);

  // Adding a new member keeps the rest; no temporary file is left behind.
  TzMemoryStream added(Text("new"));
  ASSERT_TRUE(loader.StoreFile(u"Data:Sub\\new.txt", added));
  EXPECT_EQ(loader.LoadFile(u"Data:sub\\NEW.txt")->Bytes(), Text("new"));
  EXPECT_EQ(loader.LoadFile(u"Data:Raw.bin")->Bytes(), Text("raw"));
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(media.Path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);

  TzMemoryStream nothing(Text("x"));
  // StoreFile does not create an archive that does not exist.
  EXPECT_FALSE(loader.StoreFile(u"Nope:x", nothing));
  EXPECT_FALSE(std::filesystem::exists(media.Path() / "Nope.sfs"));
}

TEST(SFSLoader, StoreWriterToFileAndSaveHeaderToFile) {
  TempDir media;
  TzSFS_Writer w;
  AddRaw(w, u"Music\\theme.txt", Text("la la la la la la"), true);
  TzSFSLoader loader(media.Dir());
  // Writes Music.sfs into the media folder, after which the archive part resolves regardless of
  // case. A name containing .. throws instead.
  loader.StoreWriterToFile(w, u"Music");
  ASSERT_NE(loader.LoadFile(u"music:MUSIC\\theme.txt"), nullptr);
  EXPECT_EQ(loader.LoadFile(u"music:MUSIC\\theme.txt")->Bytes(), Text("la la la la la la"));
  EXPECT_THROW(loader.StoreWriterToFile(w, u"../x"), EzError);

  // SaveHeaderToFile writes the member's inflated bytes, not its compressed form.
  w.SaveHeaderToFile(*w.Files().ObjectByIndex(0), media.File("theme.txt"));
  EXPECT_EQ(ReadBytes(media.Path() / "theme.txt"), Text("la la la la la la"));
  // Writing into a folder that does not exist fails cleanly.
  EXPECT_THROW(w.StoreToFile(media.File("no/such/dir/x.sfs")), EzError);
}

TEST(SFSLoader, ItemCreatesAMissingArchiveButNeverRewritesADamagedOne) {
  TempDir media;
  TzMemoryStream data(Text("payload"));
  {
    // A missing file gives an unconnected item. The first StoreFile creates the archive and
    // connects the item.
    TzSFSLoader_Item fresh(media.File("New.sfs"));
    EXPECT_FALSE(fresh.IsConnected());
    fresh.StoreFile(u"a\\b.txt", data);
    ASSERT_TRUE(fresh.IsConnected());
    ASSERT_TRUE(fresh.SFSReader()->ReadFile(u"A\\B.TXT"));
    EXPECT_EQ(fresh.SFSReader()->FileData().Bytes(), Text("payload"));
  }
  // A count of 3 followed by one name and nothing more is damaged. The item stays unconnected,
  // StoreFile throws, and the file keeps its bytes.
  const Bytes damaged = LE().I32(3).I32(1).Name(u"x").b;
  WriteBytes(media.Path() / "Bad.sfs", damaged);
  TzSFSLoader_Item bad(media.File("Bad.sfs"));
  EXPECT_FALSE(bad.IsConnected());
  EXPECT_THROW(bad.StoreFile(u"y", data), EzError);
  EXPECT_EQ(ReadBytes(media.Path() / "Bad.sfs"), damaged);
}
