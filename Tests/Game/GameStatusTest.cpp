// The game status and its save files: the exact bytes, the extended-number codec, refusals of
// foreign and damaged files, the save folder's listing and deletion, and saves that survive a
// killed process or a full disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <fstream>
#include <limits>
#include <new>
#include <random>

#include "Common/TempDir.h"
#include "Core/zIniFile.h"
#include "Platform/zpSystem.h"
#include "Sector/zgGameStatus.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The largest single allocation while armed, to show that no length from a file is trusted.
namespace {
// Armed only around one Load at a time; while it is armed, each global allocation compares its
// size with the largest seen so far and keeps the bigger one.
std::atomic<bool> gWatchAllocations{false};
std::atomic<size_t> gLargestAllocation{0};
}  // namespace

void* operator new(size_t aSize) {
  if (gWatchAllocations && aSize > gLargestAllocation) gLargestAllocation = aSize;
  // Zero is raised to one because malloc(0) may return null, while operator new must return a
  // distinct pointer even for zero bytes.
  if (void* p = std::malloc(aSize ? aSize : 1)) return p;
  throw std::bad_alloc();
}
// The library's temporary buffers take the nothrow form and give back through the sized delete:
// both must come from the same allocator as the others.
void* operator new(size_t aSize, const std::nothrow_t&) noexcept {
  // Delegates to the counting operator new, so these allocations are also measured, and turns its
  // bad_alloc into the null result that the nothrow form promises.
  try {
    return ::operator new(aSize);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
// Not inlined: the compiler would take free() after operator new for a mismatch.
__attribute__((noinline)) void operator delete(void* aPointer) noexcept { std::free(aPointer); }
// The sized and nothrow deletes also go to free, since every operator new here takes its memory
// from malloc.
__attribute__((noinline)) void operator delete(void* aPointer, size_t) noexcept { std::free(aPointer); }
__attribute__((noinline)) void operator delete(void* aPointer, const std::nothrow_t&) noexcept { std::free(aPointer); }

namespace {

// Returns the whole file as read; a path that cannot be opened gives an empty vector, because the
// stream buffer reports end of file at once.
Bytes FileBytes(const fs::path& aPath) {
  std::ifstream f(aPath, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Truncates, so a shorter buffer leaves no tail of an earlier file.
void WriteBytes(const fs::path& aPath, const Bytes& aBytes) {
  std::ofstream f(aPath, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(aBytes.data()), static_cast<std::streamsize>(aBytes.size()));
}

void Append(Bytes& aTo, std::initializer_list<uint8_t> aBytes) { aTo.insert(aTo.end(), aBytes); }
// Little-endian, low byte first; for example, -1 gives FF FF FF FF and 28 gives 1C 00 00 00.
void AppendI32(Bytes& aTo, int32_t aValue) {
  for (int i = 0; i < 4; ++i) aTo.push_back(static_cast<uint8_t>(static_cast<uint32_t>(aValue) >> (8 * i)));
}
// Two little-endian bytes per UTF-16 unit, with no terminator, so a length prefix must count
// units, not bytes.
void AppendUtf16(Bytes& aTo, const std::u16string& aText) {
  for (char16_t c : aText) Append(aTo, {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)});
}

class GameStatusTest : public ::testing::Test {
 protected:
  // Message boxes are caught into the two vectors so that each test can count and compare them.
  void SetUp() override {
    zpSetMessageBoxHandler([this](const TzString& aText, const TzString& aCaption) {
      fMessages.push_back(aText);
      fCaptions.push_back(aCaption);
    });
  }
  // The handler captures this fixture, so it is removed before the fixture is destroyed.
  void TearDown() override { zpSetMessageBoxHandler(nullptr); }

  fs::path SaveFile(const std::string& aName) const { return fDir.Path() / "Save" / (aName + ".sav"); }
  // A status far from the reset one, so a refused load shows.
  void Dirty(TzgGameStatus& aStatus) const {
    aStatus.mHeroHealth = 7;
    aStatus.mHeroMaxHealth = 9;
    aStatus.mHeroAttributes = u"x\r\n";
    aStatus.mHeroDamages[3] = 0.25L;
    aStatus.mItems_Main = {{u"TzII_Knife_01", 1, 1}};
  }
  // The values a load must leave after it refuses a file: health and maximum at 60, no attributes,
  // zero damages, three empty lists.
  static void ExpectReset(const TzgGameStatus& aStatus) {
    EXPECT_EQ(aStatus.mHeroHealth, 60.0f);
    EXPECT_EQ(aStatus.mHeroMaxHealth, 60.0f);
    EXPECT_TRUE(aStatus.mHeroAttributes.empty());
    for (long double d : aStatus.mHeroDamages) EXPECT_EQ(d, 0.0L);
    EXPECT_TRUE(aStatus.mItems_Slots.empty() && aStatus.mItems_Main.empty() && aStatus.mItems_Influence.empty());
  }

  // Declared before fSettings and fStatus so that members initialize in order and the folder
  // exists before the ini file and the save folder name it.
  TempDir fDir;
  TzIniFile fSettings{fDir.File("zSettings.ini")};
  TzgGameStatus fStatus{fDir.Dir() + u"Save/", fSettings};
  std::vector<TzString> fMessages, fCaptions;
};

// One attribute, a damage of 0.5 and one of 1, one main item; the rest empty.
TzgGameStatus& FillFixture(TzgGameStatus& aStatus) {
  // Reset first, so every field not set below holds its reset value, such as the maximum health of
  // 60 and the other eight damages at zero.
  aStatus.Reset();
  aStatus.mHeroHealth = 42.5f;
  aStatus.mHeroAttributes = u"0002-TransformatorDisabled\r\n";
  aStatus.mHeroDamages[dtTiredness] = 0.5L;
  aStatus.mHeroDamages[1] = 1.0L;
  aStatus.mItems_Main = {{u"TzII_Knife_01", 1.0f, 2.0f}};
  return aStatus;
}

Bytes FixtureBytes() {
  // Version in the first two bytes, then the health at offset 2 and the maximum health at offset
  // 6, each a 4-byte float; the first damage starts at 10.
  Bytes b = {0x01, 0x00, 0x00, 0x00, 0x2A, 0x42, 0x00, 0x00, 0x70, 0x42};
  Append(b, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F});  // 0.5
  Append(b, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F});  // 1.0
  // The other eight damages, zero, bring the fixed part to 110 bytes: 2 + 4 + 4 + 10 × 10.
  b.resize(b.size() + 8 * 10, 0);
  // The attribute text's length in UTF-16 units: "0002-" is 5, "Transformator" is 13, "Disabled"
  // is 8 and "\r\n" is 2, for 28.
  AppendI32(b, 28);
  AppendUtf16(b, u"0002-TransformatorDisabled\r\n");
  AppendI32(b, 0);  // pockets
  // The main list holds one item; its name length of 13 is the unit count of "TzII_Knife_01".
  AppendI32(b, 1);
  AppendI32(b, 13);
  AppendUtf16(b, u"TzII_Knife_01");
  // The item's two 4-byte floats; the damaged-file cases name the second one its count.
  Append(b, {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40});
  AppendI32(b, 0);  // influence
  return b;
}

}  // namespace

TEST_F(GameStatusTest, SavesTheExactBytesAndReadsThemBack) {
  ASSERT_TRUE(FillFixture(fStatus).Save(u"0003"));
  const Bytes expected = FixtureBytes();
  // 110 fixed, a 4-byte length and 56 bytes of text, the pocket count, the main count, the name
  // length, 26 bytes of name, 8 bytes of floats and the influence count: 220 bytes.
  ASSERT_EQ(expected.size(), 110u + 4 + 56 + 4 + 4 + 4 + 26 + 8 + 4);
  EXPECT_EQ(FileBytes(SaveFile("0003")), expected);
  EXPECT_EQ(fSettings.ReadString(u"GameStatus", u"LastSector", u""), u"0003");

  // A second status on the same folder and settings, so the values it shows can only come from the
  // file.
  TzgGameStatus read(fDir.Dir() + u"Save/", fSettings);
  read.Load(u"0003");
  EXPECT_TRUE(fMessages.empty());
  // Re-encoding what was read gives the same bytes, so no field is lost or rounded on the way.
  EXPECT_EQ(read.ToBytes(), expected);
  EXPECT_EQ(read.mHeroHealth, 42.5f);
  EXPECT_EQ(read.mHeroAttributes, u"0002-TransformatorDisabled\r\n");
  EXPECT_EQ(read.mHeroDamages[1], 1.0L);
  EXPECT_EQ(read.mItems_Main, fStatus.mItems_Main);
}

TEST_F(GameStatusTest, AResetHeroSavesOnlyTheFixedPartAndEmptyLists) {
  fStatus.Reset();
  const Bytes b = fStatus.ToBytes();
  Bytes expected = {0x01, 0x00, 0x00, 0x00, 0x70, 0x42, 0x00, 0x00, 0x70, 0x42};
  expected.resize(110, 0);
  // With health and maximum both at 60, the two 4-byte fields are identical; everything after them
  // up to 110 is zero.
  for (int i = 0; i < 4; ++i) AppendI32(expected, 0);  // N, then three empty lists of 4 bytes each
  EXPECT_EQ(b, expected);
}

TEST_F(GameStatusTest, SavingAgainOverwritesAndLastSectorNamesTheLastFile) {
  FillFixture(fStatus).Save(u"0003");
  fStatus.mHeroHealth = 10;
  ASSERT_TRUE(fStatus.Save(u"0003"));
  fStatus.mHeroHealth = 11;
  ASSERT_TRUE(fStatus.Save(u"0005"));
  // Follows the latest Save, even though 0003 was written twice before it.
  EXPECT_EQ(fStatus.LastSector(), u"0005");
  TzgGameStatus read(fDir.Dir() + u"Save/", fSettings);
  read.Load(u"0003");
  EXPECT_EQ(read.mHeroHealth, 10.0f);
  read.Load(u"0005");
  EXPECT_EQ(read.mHeroHealth, 11.0f);
}

TEST(ExtendedCodec, EncodesAndDecodesBitExactly) {
  // The cases below are the 80-bit layout with a 64-bit significand; elsewhere the native
  // comparison would fail.
  if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "long double is not the x87 format here";
  const struct {
    long double Value;
    Bytes Encoded;
  } cases[] = {
      {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {-0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}},
      {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {0.5L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F}},
      {0.7L, {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xB3, 0xFE, 0x3F}},
      {-3.0L, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0xC0}},
      {std::numeric_limits<long double>::denorm_min(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {std::numeric_limits<long double>::min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}},
      {std::numeric_limits<long double>::max(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F}},
  };
  for (const auto& c : cases) {
    uint8_t bytes[kExtendedSize];
    ExtendedToBytes(c.Value, bytes);
    EXPECT_EQ(Bytes(bytes, bytes + kExtendedSize), c.Encoded) << static_cast<double>(c.Value);
    // The machine's own representation is the reference both ways.
    uint8_t native[sizeof(long double)] = {};
    // sizeof(long double) may exceed ten bytes with padding, so only the first kExtendedSize bytes
    // are compared.
    std::memcpy(native, &c.Value, sizeof c.Value);
    EXPECT_EQ(Bytes(native, native + kExtendedSize), c.Encoded);
    const long double back = ExtendedFromBytes(c.Encoded.data());
    // Compared bit for bit, so that -0.0 is not taken for 0.0, which EXPECT_EQ on the values would
    // allow.
    EXPECT_EQ(std::memcmp(&back, &c.Value, kExtendedSize), 0) << static_cast<double>(c.Value);
  }
  uint8_t bytes[kExtendedSize];
  // Infinity and NaN are checked only by their class, not by their exact bits.
  ExtendedToBytes(std::numeric_limits<long double>::infinity(), bytes);
  EXPECT_TRUE(std::isinf(ExtendedFromBytes(bytes)));
  ExtendedToBytes(std::nanl(""), bytes);
  EXPECT_TRUE(std::isnan(ExtendedFromBytes(bytes)));
}

TEST_F(GameStatusTest, AMissingFileResetsSilently) {
  Dirty(fStatus);
  // No file at all is no damage: the status resets and no message is shown.
  fStatus.Load(u"0007");
  ExpectReset(fStatus);
  EXPECT_TRUE(fMessages.empty());
}

TEST_F(GameStatusTest, AnotherVersionIsRefusedWithTheVersionMessage) {
  // Versions 2, 0 and 0xFFFF all refuse; only the first two bytes differ from the good fixture.
  for (const Bytes& head : {Bytes{0x02, 0x00}, Bytes{0x00, 0x00}, Bytes{0xFF, 0xFF}}) {
    Bytes file = FixtureBytes();
    file[0] = head[0];
    file[1] = head[1];
    fs::create_directories(fDir.Path() / "Save");
    WriteBytes(SaveFile("0002"), file);
    // Cleared each round so that exactly one message per refused file can be counted.
    fMessages.clear();
    fCaptions.clear();
    Dirty(fStatus);
    fStatus.Load(u"0002");
    ExpectReset(fStatus);
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(fMessages[0], zpMessageBoxText(u"Save file hase older version and cannot be used!\r\n0002"));
    EXPECT_EQ(fCaptions[0], u"");
  }
}

TEST_F(GameStatusTest, ADamagedFileIsRefusedWholeWithOneMessageAndBoundedMemory) {
  const Bytes good = FixtureBytes();
  // attrText 114 is the first text byte after the length at 110; slots 170 follows 56 bytes of
  // text; mainList 174 follows the pocket count; firstName 182 follows the main count and the name
  // length.
  const size_t attrText = 114, slots = 114 + 56, mainList = slots + 4, firstName = mainList + 8;
  auto cut = [&](size_t aSize) { return Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(aSize)); };
  // Overwrites in place, keeping the file's size, so only the changed field is wrong.
  auto withBytes = [&](size_t aAt, const Bytes& aBytes) {
    Bytes b = good;
    std::copy(aBytes.begin(), aBytes.end(), b.begin() + static_cast<ptrdiff_t>(aAt));
    return b;
  };
  auto with = [&](size_t aAt, int32_t aValue) {
    Bytes value;
    AppendI32(value, aValue);
    return withBytes(aAt, value);
  };
  // The file must end right after the influence list; one trailing zero byte counts as damage.
  Bytes extra = good;
  extra.push_back(0);
  const struct {
    const char* What;
    Bytes File;
  } cases[] = {
      {"empty", {}},
      {"one byte", cut(1)},
      {"cut after the version", cut(2)},
      {"cut in the health", cut(4)},
      {"cut after the healths", cut(10)},
      {"cut in a damage", cut(15)},
      {"cut after the damages", cut(110)},
      {"cut in the attribute text", cut(attrText + 7)},
      {"cut after the attribute text", cut(slots)},
      {"cut after the pocket count", cut(mainList)},
      {"cut in an item name", cut(firstName + 5)},
      {"cut before an item's count", cut(firstName + 26 + 4)},
      {"cut before the last list", cut(good.size() - 4)},
      {"attribute length -1", with(110, -1)},
      {"attribute length 2^31-1", with(110, 0x7FFFFFFF)},
      {"attribute length one too many", with(110, 29)},
      {"pocket count -1", with(slots, -1)},
      {"pocket count 2^31-1", with(slots, 0x7FFFFFFF)},
      {"main count 2^31-1", with(mainList, 0x7FFFFFFF)},
      {"item name length -1", with(mainList + 4, -1)},
      {"item name length 2^31-1", with(mainList + 4, 0x7FFFFFFF)},
      {"a byte extra", extra},
      {"health NaN", withBytes(2, {0x00, 0x00, 0xC0, 0x7F})},
      {"maximum health infinite", withBytes(6, {0x00, 0x00, 0x80, 0x7F})},
      {"damage NaN", withBytes(10, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F})},
      {"item count NaN", withBytes(firstName + 26 + 4, {0x00, 0x00, 0xC0, 0xFF})},
  };
  fs::create_directories(fDir.Path() / "Save");
  for (const auto& c : cases) {
    WriteBytes(SaveFile("0003"), c.File);
    fMessages.clear();
    Dirty(fStatus);
    // Reset and armed only around Load, so the test's own buffers do not count toward the bound.
    gLargestAllocation = 0;
    gWatchAllocations = true;
    fStatus.Load(u"0003");
    gWatchAllocations = false;
    SCOPED_TRACE(c.What);
    ExpectReset(fStatus);
    ASSERT_EQ(fMessages.size(), 1u);
    EXPECT_EQ(fMessages[0], zpMessageBoxText(u"Save file is damaged and cannot be used!\r\n0003"));
    // The bound is 65536 + 4 × 220 = 66416 bytes, so a length of 2^31-1 read from the file never
    // becomes an allocation.
    EXPECT_LT(gLargestAllocation.load(), 65536u + 4 * good.size());
  }
}

TEST_F(GameStatusTest, ASaveThatIsAFolderIsRefusedAsDamaged) {
  // A folder where the save file should be is reported as damaged, not passed over as missing.
  fs::create_directories(SaveFile("0004"));
  Dirty(fStatus);
  fStatus.Load(u"0004");
  ExpectReset(fStatus);
  ASSERT_EQ(fMessages.size(), 1u);
  EXPECT_EQ(fMessages[0], zpMessageBoxText(u"Save file is damaged and cannot be used!\r\n0004"));
}

TEST_F(GameStatusTest, HaveSavesAndDeleteAllSaves) {
  const struct {
    const char* What;
    std::vector<std::string> Files, Folders;
    bool Have;
    std::vector<std::string> Left;  // after DeleteAllSaves
  } cases[] = {
      {"none", {}, {}, false, {}},
      {"other files only", {"notes.txt", "0001.sav.bak"}, {}, false, {"0001.sav.bak", "notes.txt"}},
      {"several", {"0001.sav", "0003.SAV", "notes.txt"}, {}, true, {"notes.txt"}},
      {"an undeletable folder x.sav", {"0002.sav"}, {"x.sav"}, true, {"x.sav"}},
  };
  // 0003.SAV counts as a save while 0001.sav.bak does not, so only the final extension matters and
  // its case is ignored; a folder named x.sav counts but is left in place.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path save = fDir.Path() / "Save";
    fs::remove_all(save);
    fs::create_directories(save);
    for (const auto& f : c.Files) WriteBytes(save / f, {1});
    for (const auto& d : c.Folders) fs::create_directories(save / d / "inside");
    // Set before each case, so the empty LastSector afterwards shows that DeleteAllSaves clears it
    // even when nothing matched.
    fSettings.WriteString(u"GameStatus", u"LastSector", u"0002");
    EXPECT_EQ(fStatus.HaveSaves(), c.Have);
    fStatus.DeleteAllSaves();
    EXPECT_EQ(fStatus.LastSector(), u"");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(save)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.Left);
  }
  // No save folder at all.
  fs::remove_all(fDir.Path() / "Save");
  // Neither call may fail or report anything when the folder itself is missing.
  EXPECT_FALSE(fStatus.HaveSaves());
  fStatus.DeleteAllSaves();
}

TEST_F(GameStatusTest, AFailedSaveKeepsTheOldFileAndLastSectorAndTellsThePlayer) {
  ASSERT_TRUE(FillFixture(fStatus).Save(u"0003"));
  ASSERT_TRUE(fStatus.Save(u"0004"));
  // A file its owner may not write is not replaced.
  fs::permissions(SaveFile("0003"), fs::perms::owner_read);
  fStatus.mHeroHealth = 1;
  EXPECT_FALSE(fStatus.Save(u"0003"));
  ASSERT_EQ(fMessages.size(), 1u);
  // rfind at position 0 is a prefix test: the message starts with this text, and what follows it
  // is not checked.
  EXPECT_EQ(fMessages[0].rfind(zpMessageBoxText(u"Game progress could not be saved!\r\n"), 0), 0u);
  // The old 0003 still holds the fixture, and LastSector still names the last good save, 0004.
  EXPECT_EQ(FileBytes(SaveFile("0003")), FixtureBytes());
  EXPECT_EQ(fStatus.LastSector(), u"0004");
  // A save folder that cannot be made: a plain file stands in its place.
  fs::remove_all(fDir.Path() / "Save");
  WriteBytes(fDir.Path() / "Save", {1});
  EXPECT_FALSE(fStatus.Save(u"0005"));
  // The second failure adds exactly one more message.
  EXPECT_EQ(fMessages.size(), 2u);
  EXPECT_EQ(fStatus.LastSector(), u"0004");
}

namespace {

// Runs aBody in a child process and returns its wait status.
template <typename F>
int InChild(F aBody, int aKillAfterMicroseconds = -1) {
  const pid_t pid = fork();
  // The child leaves with _exit, so it never returns into the test runner or runs exit handlers
  // twice.
  if (pid == 0) {
    aBody();
    _exit(0);
  }
  // A negative delay lets the body finish; otherwise SIGKILL ends it wherever it is.
  if (aKillAfterMicroseconds >= 0) {
    usleep(static_cast<useconds_t>(aKillAfterMicroseconds));
    kill(pid, SIGKILL);
  }
  int status = 0;
  // Reaped before returning, so no child is left behind and its status is known.
  waitpid(pid, &status, 0);
  return status;
}

}  // namespace

TEST_F(GameStatusTest, AKilledSaveLeavesOldOrNewFilesWholeAndLastSectorNamingOne) {
  FillFixture(fStatus).Save(u"0004");
  fStatus.Save(u"0005");
  // A fixed seed repeats the same 24 delays, each from 0 to 3999 microseconds, on every run.
  std::mt19937 random(27);
  for (int round = 0; round < 24; ++round) {
    const int delay = static_cast<int>(random() % 4000);
    InChild(
        [&] {
          // Endless: only the kill ends the loop, in the middle of some Save. Attributes of up to
          // 499 units keep file sizes changing between saves.
          for (int i = 0;; ++i) {
            fStatus.mHeroHealth = static_cast<float>(i);
            fStatus.mHeroAttributes.assign(static_cast<size_t>(i % 500), u'a');
            fStatus.Save(i % 2 ? u"0005" : u"0004");
          }
        },
        delay);
    for (const char* name : {"0004", "0005"}) {
      TzgGameStatus read(fDir.Dir() + u"Save/", fSettings);
      const Bytes file = FileBytes(SaveFile(name));
      // Each file must decode whole, either the old one or a new one, never a mix or a cut.
      EXPECT_EQ(read.FromBytes(file.data(), file.size()), srOk) << name << " after " << delay << " us";
    }
    // Read afresh from disk, since the parent's fSettings holds no writes made by the child.
    TzIniFile reread(fDir.File("zSettings.ini"));
    const TzString last = reread.ReadString(u"GameStatus", u"LastSector", u"");
    EXPECT_TRUE(last == u"0004" || last == u"0005") << ToUtf8(last);
  }
  // The child's handler appends to its own copy of fMessages, so this counts only what the
  // parent's reads reported.
  EXPECT_TRUE(fMessages.empty());
}

TEST_F(GameStatusTest, AFileSizeLimitHalfWayKeepsTheOldFile) {
  FillFixture(fStatus).Save(u"0004");
  // 0001 names no file written here, so any update by the failing save would show.
  fSettings.WriteString(u"GameStatus", u"LastSector", u"0001");
  const int status = InChild([&] {
    // Ignored, so that writing past the limit fails the write instead of killing the child with
    // SIGXFSZ.
    signal(SIGXFSZ, SIG_IGN);
    fStatus.mHeroAttributes.assign(20000, u'a');  // 40 000 bytes against a limit of 20 000
    const rlimit limit{20000, 20000};
    // Limits the size of any file the child writes; the 40 000 bytes of text cannot fit.
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool saved = fStatus.Save(u"0004");
    // The exit code carries the result, since neither the return value nor fMessages reaches the
    // parent.
    _exit(!saved && fMessages.size() == 1 ? 0 : 1);
  });
  // A child killed by a signal would have no exit status to check.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with one message";
  // The old file survives byte for byte, and LastSector keeps its 0001.
  EXPECT_EQ(FileBytes(SaveFile("0004")), FixtureBytes());
  TzIniFile reread(fDir.File("zSettings.ini"));
  EXPECT_EQ(reread.ReadString(u"GameStatus", u"LastSector", u""), u"0001");
}
