// Drives the built sfs tool the way scripts and modders do.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "ResTestUtil.h"
#include "Resources/zSFS.h"
#include "VorlanPaths.h"

using namespace restest;
namespace fs = std::filesystem;

namespace {

// Exit status and the captured stdout and stderr text of one tool run.
struct TzRun {
  int code;
  std::string out;
  std::string err;
};

// Arguments are single-quoted for the shell; the test's own paths hold no quotes.
TzRun Sfs(const TempDir& aDir, const std::vector<std::string>& aArgs) {
  // Redirects both streams into files in aDir, reads them back and deletes them so the next run
  // starts empty. A run that did not exit normally gets code -1.
  std::string cmd = "'" + std::string(VORLAN_BIN_DIR) + "/sfs'";
  for (const auto& a : aArgs) cmd += " '" + a + "'";
  const fs::path out = aDir.Path() / "stdout.txt", err = aDir.Path() / "stderr.txt";
  cmd += " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(cmd.c_str());
  TzRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, {}};
  const Bytes o = ReadBytes(out), e = ReadBytes(err);
  r.out.assign(o.begin(), o.end());
  r.err.assign(e.begin(), e.end());
  fs::remove(out);
  fs::remove(err);
  return r;
}

// The tool's error contract: non-zero exit, nothing on stdout, and exactly one newline-terminated
// line on stderr containing aPart.
void ExpectOneErrorLine(const TzRun& aRun, const std::string& aPart) {
  EXPECT_NE(aRun.code, 0);
  EXPECT_TRUE(aRun.out.empty()) << aRun.out;
  ASSERT_FALSE(aRun.err.empty());
  EXPECT_EQ(std::count(aRun.err.begin(), aRun.err.end(), '\n'), 1) << aRun.err;
  EXPECT_NE(aRun.err.find(aPart), std::string::npos) << aRun.err;
}

// Deterministic bytes from a linear congruential generator, using the top byte of each state so
// that equal seeds give equal files.
Bytes Pseudo(size_t aSize, uint32_t aSeed) {
  Bytes b(aSize);
  for (auto& v : b) {
    aSeed = aSeed * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(aSeed >> 24);
  }
  return b;
}

}  // namespace

TEST(SfsTool, PackListExtractRoundTripKeepsEveryByte) {
  TempDir t;
  const fs::path src = t.Path() / "src";
  // Covers nested folders, an empty file, a highly compressible file and a non-ASCII name.
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"Shoots/noammo.wav", Pseudo(3000, 1)},
      {"Shoots/Sub/deep.txt", Text(std::string(5000, 'a'))},
      {"readme.txt", Text("hello")},
      {"empty.bin", {}},
      {"Картинка.png", Pseudo(100, 2)},
  };
  for (const auto& [n, d] : files) WriteBytes(src / n, d);

  for (bool compress : {false, true}) {
    const fs::path archive = t.Path() / (compress ? "z.sfs" : "raw.sfs");
    std::vector<std::string> args = {"pack", src.string(), archive.string()};
    if (compress) args.push_back("--compress");
    TzRun r = Sfs(t, args);
    ASSERT_EQ(r.code, 0) << r.err;

    r = Sfs(t, {"list", archive.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // Name order, stored size, storage flag.
    TzMemoryStream m(ReadBytes(archive));
    TzSFS_Reader reader(m);
    std::string expected;
    // Expected list output has one line per member in the reader's order: stored size, z or - for
    // the storage flag, then the name with backslash separators.
    for (const auto& e : reader.Files())
      expected += std::to_string(e.Value.FileSize) + (compress ? " z " : " - ") + ToUtf8(e.Key) + "\n";
    EXPECT_EQ(r.out, expected);
    if (!compress) {
      EXPECT_NE(r.out.find("3000 - Shoots\\noammo.wav\n"), std::string::npos) << r.out;
    }
    EXPECT_EQ(reader.Files().Count(), 5);
    // empty.bin sorts ahead of readme.txt and Shoots\..., so the member order ignores letter case.
    EXPECT_EQ(reader.Files().KeyByIndex(0), u"empty.bin");

    const fs::path out = t.Path() / (compress ? "outz" : "outraw");
    r = Sfs(t, {"extract", archive.string(), out.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const auto& [n, d] : files) EXPECT_EQ(ReadBytes(out / n), d) << n;

    // cat finds the member despite different letter case and forward slashes.
    r = Sfs(t, {"cat", archive.string(), "shoots/SUB/deep.txt"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(5000, 'a'));

    // Extracting chosen members only.
    const fs::path some = t.Path() / (compress ? "somez" : "someraw");
    // Only the named members are written, each under its subfolder, and empty.bin is not.
    r = Sfs(t, {"extract", archive.string(), some.string(), "readme.txt", "Shoots\\noammo.wav"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadBytes(some / "readme.txt"), Text("hello"));
    EXPECT_EQ(ReadBytes(some / "Shoots" / "noammo.wav"), files[0].second);
    EXPECT_FALSE(fs::exists(some / "empty.bin"));
  }
  // The same folder packs to the same bytes.
  ASSERT_EQ(Sfs(t, {"pack", src.string(), (t.Path() / "again.sfs").string(), "--compress"}).code, 0);
  EXPECT_EQ(ReadBytes(t.Path() / "again.sfs"), ReadBytes(t.Path() / "z.sfs"));
}

TEST(SfsTool, ListShowsStoredSizeAndFlagPerMember) {
  TempDir t;
  TzSFS_Writer w;
  TzMemoryStream big(Bytes(1000, 'x')), small(Text("abc"));
  w.AddFile(u"b\\big.txt", true, false, big);
  w.AddFile(u"a.raw", false, false, small);
  w.StoreToFile(t.File("x.sfs"));
  const size_t zsize = w.Files().Items(u"b\\big.txt")->FileData.Size();
  const TzRun r = Sfs(t, {"list", (t.Path() / "x.sfs").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  // a.raw sorts first and shows its raw size of 3, while b\big.txt shows the deflated size the
  // writer kept.
  EXPECT_EQ(r.out, "3 - a.raw\n" + std::to_string(zsize) + " z b\\big.txt\n");
}

TEST(SfsTool, AddReplacesOrAddsARawMemberAndKeepsTheOthers) {
  TempDir t;
  const fs::path archive = t.Path() / "a.sfs";
  {
    TzSFS_Writer w;
    TzMemoryStream one(Text(std::string(4000, 'o'))), two(Text("two"));
    w.AddFile(u"One.txt", true, false, one);
    w.AddFile(u"Dir\\Two.txt", false, false, two);
    w.StoreToFile(FromUtf8(archive.string()));
  }
  WriteBytes(t.Path() / "new.txt", Text("replaced"));
  // The member is matched despite differences in case and slash. The listing then shows it under
  // the new spelling dir\two.TXT, raw, with the 8 bytes of replaced, while the compressed One.txt
  // is kept.
  TzRun r = Sfs(t, {"add", archive.string(), "dir/two.TXT", (t.Path() / "new.txt").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Sfs(t, {"list", archive.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("8 - dir\\two.TXT\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" z One.txt\n"), std::string::npos) << r.out;
  // Still two members, so the replacement did not add a second entry.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
  EXPECT_EQ(Sfs(t, {"cat", archive.string(), "One.txt"}).out, std::string(4000, 'o'));

  // A name not yet in the archive is added as a new member.
  r = Sfs(t, {"add", archive.string(), "Extra\\x.bin", (t.Path() / "new.txt").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Sfs(t, {"cat", archive.string(), "extra/X.BIN"}).out, "replaced");
  // A missing archive is created with the one member.
  r = Sfs(t, {"add", (t.Path() / "fresh.sfs").string(), "f.txt", (t.Path() / "new.txt").string()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Sfs(t, {"cat", (t.Path() / "fresh.sfs").string(), "f.txt"}).out, "replaced");
}

TEST(SfsTool, ErrorsPrintOneLineAndExitNonZero) {
  TempDir t;
  const fs::path good = t.Path() / "good.sfs", bad = t.Path() / "bad.sfs";
  {
    TzSFS_Writer w;
    TzMemoryStream d(Text("data"));
    w.AddFile(u"m.txt", false, false, d);
    w.StoreToFile(FromUtf8(good.string()));
  }
  // A count of 5 followed by only half an entry makes bad.sfs a damaged archive.
  WriteBytes(bad, LE().I32(5).I32(1).b);
  WriteBytes(t.Path() / "f.txt", Text("f"));
  const Bytes badBefore = ReadBytes(bad);
  const std::string missing = (t.Path() / "missing.sfs").string();
  const struct {
    std::vector<std::string> args;
    const char* part;
  } cases[] = {
      {{"list", missing}, "missing.sfs"},
      {{"list", bad.string()}, "bad archive"},
      {{"cat", good.string(), "nope.txt"}, "nope.txt"},
      {{"cat", bad.string(), "m.txt"}, "bad archive"},
      {{"extract", good.string(), (t.Path() / "x").string(), "nope.txt"}, "nope.txt"},
      {{"extract", missing, (t.Path() / "x").string()}, "missing.sfs"},
      {{"pack", (t.Path() / "nofolder").string(), (t.Path() / "p.sfs").string()}, "nofolder"},
      {{"add", good.string(), "x.txt", (t.Path() / "nofile").string()}, "nofile"},
      {{"add", bad.string(), "x.txt", (t.Path() / "f.txt").string()}, "bad archive"},
      {{"add", good.string(), "..\\x.txt", (t.Path() / "f.txt").string()}, "x.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    ExpectOneErrorLine(Sfs(t, c.args), c.part);
  }
  EXPECT_EQ(ReadBytes(bad), badBefore);  // a damaged archive is never replaced
  // An extract that asks for a missing member writes nothing, not even the member that does exist.
  EXPECT_FALSE(fs::exists(t.Path() / "x" / "m.txt"));
  TzRun usage = Sfs(t, {"frobnicate"});
  EXPECT_EQ(usage.code, 2);
  EXPECT_NE(usage.err.find("usage"), std::string::npos);
}

TEST(SfsTool, ExtractRefusesMembersThatLeaveTheFolder) {
  TempDir t;
  // The absolute name points into the test's own folder, so a regression cannot litter the disk.
  const TzString absolute = FromUtf8((t.Path() / "abs.txt").string());
  // Names that climb out with .., an absolute host path, and a name with a leading backslash.
  for (const TzString& evil : {TzString(u"..\\escaped.txt"), TzString(u"ok\\..\\..\\escaped.txt"), absolute,
                               TzString(u"\\abs.txt")}) {
    TzSFS_Writer w;
    TzMemoryStream d(Text("evil")), fine(Text("fine"));
    w.AddFile(u"a.txt", false, false, fine);
    w.AddFile(evil, false, false, d);
    w.StoreToFile(t.File("evil.sfs"));
    const fs::path out = t.Path() / "out" / "inner";
    SCOPED_TRACE(ToUtf8(evil));
    // Every such name must be refused with a message containing refusing before any member is
    // written.
    ExpectOneErrorLine(Sfs(t, {"extract", (t.Path() / "evil.sfs").string(), out.string()}), "refusing");
    EXPECT_FALSE(fs::exists(t.Path() / "out" / "escaped.txt"));
    EXPECT_FALSE(fs::exists(t.Path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(t.Path() / "abs.txt"));
    EXPECT_FALSE(fs::exists(out / "a.txt"));  // nothing written at all
  }
}

TEST(SfsTool, AddRefusesAReadOnlyArchiveAndClearsStaleTemporaries) {
  TempDir t;
  const fs::path archive = t.Path() / "mod.sfs";
  {
    TzSFS_Writer w;
    TzMemoryStream d(Text("data"));
    w.AddFile(u"m.txt", false, false, d);
    w.StoreToFile(FromUtf8(archive.string()));
  }
  WriteBytes(t.Path() / "f.txt", Text("f"));
  // A child that exits at once and is reaped leaves a process id that no longer runs, so a
  // temporary named after it is stale.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  // Named mod.sfs.tmp<pid>_3 after that finished process. The successful add below must remove it.
  const fs::path stale = t.Path() / ("mod.sfs.tmp" + std::to_string(gone) + "_3");
  WriteBytes(stale, Text("half an archive"));

  // Write permission is taken away from everyone. add must refuse with archive is read-only and
  // leave the bytes unchanged.
  fs::permissions(archive, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Bytes before = ReadBytes(archive);
  ExpectOneErrorLine(Sfs(t, {"add", archive.string(), "x.txt", (t.Path() / "f.txt").string()}), "archive is read-only");
  EXPECT_EQ(ReadBytes(archive), before);

  fs::permissions(archive, fs::perms::owner_write, fs::perm_options::add);
  const TzRun added = Sfs(t, {"add", archive.string(), "x.txt", (t.Path() / "f.txt").string()});
  EXPECT_EQ(added.code, 0) << added.err;
  EXPECT_FALSE(fs::exists(stale));
  // Once owner write returns, add succeeds and the archive keeps its exact permission bits rather
  // than those of a newly created file.
  EXPECT_EQ(fs::status(archive).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}
