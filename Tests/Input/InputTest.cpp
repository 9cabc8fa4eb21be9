/*
 * Tests the key-name lookups and TzInput, which binds commands to keys from the Input section of
 * an ini file, writes the bindings back when the input is destroyed, keeps mCommandsMap and
 * mKeysMap in step, and turns held keys into per-command states. The fixture gives each test a
 * fresh temporary folder with its own zSettings.ini. It hands TzInput a key-held function backed
 * by fHeld and a focus function backed by fActive, so a test changes those and then calls Update.
 * The states seen here are 0 up, 1 pressed, 2 held and 3 released.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "Core/zInput.h"
#include "Core/zStrings.h"
#include "Platform/zpKeyNames.h"
#include "Platform/zpKeys.h"

namespace {

namespace fs = std::filesystem;

// A settings file in a fresh folder of its own.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and a random number keep runs from sharing a folder. Any existing copy is
    // removed first.
    fDir = fs::temp_directory_path() / (std::string("vorlan_input_") + info->name() + "_" + std::to_string(std::random_device{}()));
    fs::remove_all(fDir);
    fs::create_directories(fDir);
    fFile = FromUtf8((fDir / "zSettings.ini").string());
  }
  void TearDown() override { fs::remove_all(fDir); }

  void WriteSettings(const std::string& aText) {
    // Binary mode writes the bytes exactly, with no newline translation.
    FILE* f = std::fopen(ToUtf8(fFile).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(aText.data(), 1, aText.size(), f);
    std::fclose(f);
  }

  // The lambdas capture this, so the input must not outlive the fixture. Changes to fHeld and
  // fActive are seen on the next Update.
  std::unique_ptr<TzInput> MakeInput(TzIniFile& aIni) {
    return std::make_unique<TzInput>(
        aIni, [this](uint16_t aKey) { return fHeld.count(aKey) > 0; }, [this] { return fActive; });
  }

  fs::path fDir;
  TzString fFile;
  std::set<uint16_t> fHeld;
  bool fActive = true;
};

TEST(KeyNames, NamesTurnIntoTheFirstCodeBearingThem) {
  struct Case {
    const char16_t* Name;
    uint16_t Code;
  };
  // The lookup ignores letter case and returns the lowest code bearing the name. An unknown or
  // empty name gives 0.
  const Case cases[] = {
      {u"Num 8", 0x26},       // Up arrow comes before keypad 8
      {u"num 8", 0x26},       // letter case does not matter
      {u"Num 4", 0x25},       // Left arrow
      {u"Num 0", 0x2D},       // Insert
      {u"Num Del", 0x2E},     // Delete
      {u"Num 5", 0x0C},       // Clear
      {u"Space", 0x20},
      {u"Shift", 0x10},       // generic Shift before left Shift (0xA0)
      {u"Right Shift", 0xA1},
      {u"Ctrl", 0x11},
      {u"Alt", 0x12},
      {u"Num +", 0x6B},
      {u"Num -", 0x6D},
      {u"Num *", 0x6A},
      {u"W", 0x57},
      {u"j", 0x4A},
      {u"7", 0x37},
      {u"\\", 0xDC},          // the 102nd key bears the same name but has a higher code
      {u"/", 0x6F},           // keypad "/" has the same scan code as "/" without the extended bit
      {u"F12", 0x7B},
      {u"F24", 0x87},
      {u"Esc", 0x1B},
      {u"Backspace", 0x08},
      {u"Enter", 0x0D},
      {u"Pause", 0x13},
      {u"Scroll Lock", 0x91},
      {u"No Such Key", 0},
      {u"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(zpKeyCodeOfName(c.Name), c.Code) << ToUtf8(c.Name);
}

TEST(KeyNames, CodesAreNamedByTheirScanCode) {
  struct Case {
    uint16_t Code;
    const char16_t* Name;
  };
  // Codes 0x00, 0x01 and 0x5B have no name. Only the low byte counts, so 0x0126 is named like
  // 0x26.
  const Case cases[] = {
      {0x26, u"Num 8"}, {0x68, u"Num 8"}, {0x28, u"Num 2"},  {0xA0, u"Shift"},   {0xA1, u"Right Shift"},
      {0x20, u"Space"}, {0x41, u"A"},     {0x30, u"0"},      {0xBD, u"-"},       {0xC0, u"`"},
      {0xDE, u"'"},     {0xE2, u"\\"},    {0x70, u"F1"},     {0x7A, u"F11"},     {0x2C, u"Sys Req"},
      {0x00, u""},      {0x01, u""},      {0x5B, u""},       {0x0126, u"Num 8"},  // low byte counts
  };
  for (const auto& c : cases) EXPECT_EQ(zpKeyName(c.Code), c.Name) << c.Code;
}

TEST(KeyNames, EveryNamedCodeBelow256FindsACodeOfTheSameName) {
  // Every named code from 8 to 255 must round-trip to a code no higher than itself that bears the
  // same name, because the lookup returns the first such code.
  for (uint16_t code = 8; code < 256; ++code) {
    const TzString name = zpKeyName(code);
    if (name.empty()) continue;
    const uint16_t found = zpKeyCodeOfName(name);
    EXPECT_NE(found, 0) << code;
    EXPECT_LE(found, code) << code;
    EXPECT_EQ(zpKeyName(found), name) << code;
  }
}

TEST_F(InputTest, WithoutInputSectionTheDefaultsAreBoundAndWrittenOnClose) {
  WriteSettings("[Sound]\nVolume=1\n");
  TzIniFile ini(fFile);
  {
    // The input lives in its own scope so that it is destroyed, and writes its bindings, before
    // the file is read again.
    auto input = MakeInput(ini);
    EXPECT_EQ(input->mCommandsMap[icUp], 'W');
    EXPECT_EQ(input->mCommandsMap[icLeft], 'A');
    EXPECT_EQ(input->mCommandsMap[icJump], 0x20);
    EXPECT_EQ(input->mCommandsMap[icAlternative], 0x10);
    EXPECT_EQ(input->mCommandsMap[icSlot4], 'P');
    EXPECT_EQ(input->mCommandsMap[icVolumeInc], 0x6B);
    EXPECT_EQ(input->mCommandsMap[icVolumeDec], 0x6D);
    EXPECT_EQ(input->mCommandsMap[icVolumeMute], 0x6A);
    EXPECT_EQ(input->mCommandsMap[icNone], 0);
    EXPECT_EQ(input->mKeysMap[0x20], icJump);
    EXPECT_EQ(input->mKeysMap['W'], icUp);
  }
  TzIniFile reread(fFile);
  // The Input section holds 18 entries. The loop starts at 1 to skip icNone.
  EXPECT_EQ(reread.ReadSection(u"Input").size(), 18u);
  for (int c = 1; c < kInputCommandCount; ++c) {
    const auto command = static_cast<TzInputCommand>(c);
    EXPECT_EQ(reread.ReadString(u"Input", TzInput::CommandName(command), u"?"), TzInput::DefaultKeyName(command))
        << ToUtf8(TzInput::CommandName(command));
  }
  EXPECT_EQ(reread.ReadString(u"Input", u"Backpack", u""), u"L");
  // The other section survives the rewrite.
  EXPECT_EQ(reread.ReadString(u"Sound", u"Volume", u""), u"1");
}

TEST_F(InputTest, UnknownNameBindsNothingAndSavesThatCodesName) {
  // The unknown name, the lower-case key "attack" and the lower-case value "num +" test how
  // loading copes with names.
  WriteSettings("[Input]\nJump=Hyperspace\nUp=Num 8\nattack=num +\n");
  TzIniFile ini(fFile);
  {
    auto input = MakeInput(ini);
    EXPECT_EQ(input->mCommandsMap[icJump], 0);
    EXPECT_EQ(input->mCommandsMap[icUp], 0x26);  // Up arrow
    EXPECT_EQ(input->mCommandsMap[icAttack], 0x6B);
    // Once an Input section exists, a missing entry leaves its command unbound instead of falling
    // back to the default.
    EXPECT_EQ(input->mCommandsMap[icDown], 0);  // absent key: unbound, not the default
    // Code 0 maps to icNone, so unbound commands do not claim it.
    EXPECT_EQ(input->mKeysMap[0], icNone);
  }
  // Loading again drops the old binding of a name that is no key.
  {
    TzIniFile ini2(fFile);
    auto input = MakeInput(ini2);
    // The in-memory binding is set to Space, yet reloading from a file that names no real key
    // resets it to 0.
    input->mCommandsMap[icJump] = 0x20;
    ini2.WriteString(u"Input", u"Jump", u"Hyperspace");
    input->LoadFromFile();
    EXPECT_EQ(input->mCommandsMap[icJump], 0);
  }
  TzIniFile reread(fFile);
  // Both the unknown and the missing entries are saved as empty strings. Saving also rewrites
  // names to their canonical case, as "Attack" and "Num +".
  EXPECT_EQ(reread.ReadString(u"Input", u"Jump", u"?"), u"");
  EXPECT_EQ(reread.ReadString(u"Input", u"Up", u"?"), u"Num 8");
  EXPECT_EQ(reread.ReadString(u"Input", u"Attack", u"?"), u"Num +");
  EXPECT_EQ(reread.ReadString(u"Input", u"Down", u"?"), u"");
}

TEST_F(InputTest, EditedBindingsSurviveSaveAndLoad) {
  TzIniFile ini(fFile);
  {
    auto input = MakeInput(ini);
    input->mCommandsMap[icJump] = 0x26;   // Up arrow, saved as "Num 8"
    input->mCommandsMap[icAction] = 0xA1;  // right Shift
    // SyncKeysMap rebuilds the reverse map from mCommandsMap, so Space loses its old entry for
    // Jump.
    input->SyncKeysMap();
    EXPECT_EQ(input->mKeysMap[0x20], icNone);
    EXPECT_EQ(input->mKeysMap[0x26], icJump);
  }
  TzIniFile reread(fFile);
  EXPECT_EQ(reread.ReadString(u"Input", u"Jump", u""), u"Num 8");
  EXPECT_EQ(reread.ReadString(u"Input", u"Action", u""), u"Right Shift");
  auto input = MakeInput(reread);
  EXPECT_EQ(input->mCommandsMap[icJump], 0x26);
  EXPECT_EQ(input->mCommandsMap[icAction], 0xA1);
  // The file had no Input section, so unedited commands keep their defaults.
  EXPECT_EQ(input->mCommandsMap[icUp], 'W');
}

TEST_F(InputTest, SyncsResolveConflictsAsDocumented) {
  TzIniFile ini(fFile);
  auto input = MakeInput(ini);
  // Two keys for one command: the highest code wins.
  input->mKeysMap.fill(0);
  input->mKeysMap['A'] = icJump;
  input->mKeysMap['Z'] = icJump;
  // 'Z' has the higher code of the two keys, so Jump ends up bound to 'Z'.
  input->SyncCommansMap();
  EXPECT_EQ(input->mCommandsMap[icJump], 'Z');
  // Commands without a key keep their entry.
  EXPECT_EQ(input->mCommandsMap[icUp], 'W');
  // ClearKeys does not touch mCommandsMap.
  input->ClearKeys();
  EXPECT_EQ(input->mCommandsMap[icUp], 'W');
  // Two commands on one key: the later command owns the key.
  input->mCommandsMap[icUp] = 'Q';
  input->mCommandsMap[icAttack] = 'Q';
  input->SyncKeysMap();
  EXPECT_EQ(input->mKeysMap['Q'], icAttack);
}

TEST_F(InputTest, HeldSpaceGivesPressHoldReleaseAndUpWithTimes) {
  TzIniFile ini(fFile);
  auto input = MakeInput(ini);
  struct Pass {
    bool Held;
    uint8_t State;
    float Time;
  };
  // With steps of 0.1, a press gives state 1 at time 0 and holding gives 2 while the time grows.
  // Release gives 3 with the time reset, then 0 with the time growing again.
  const Pass passes[] = {
      {true, 1, 0.0f}, {true, 2, 0.1f}, {true, 2, 0.2f}, {false, 3, 0.0f}, {false, 0, 0.1f}, {false, 0, 0.2f},
  };
  int i = 0;
  for (const auto& p : passes) {
    if (p.Held)
      fHeld.insert(0x20);
    else
      fHeld.erase(0x20);
    input->Update(0.1f);
    const auto& info = input->mCommandsInfo[icJump];
    EXPECT_EQ(info.State, p.State) << "pass " << i;
    // A tolerance of 1e-6 absorbs the rounding of the summed float steps.
    EXPECT_NEAR(info.Time, p.Time, 1e-6) << "pass " << i;
    EXPECT_EQ(info.Down, p.Held) << "pass " << i;
    // Nothing else is bound to Space.
    EXPECT_EQ(input->mCommandsInfo[icUp].State, 0) << "pass " << i;
    ++i;
  }
}

TEST_F(InputTest, LosingFocusReleasesHeldCommands) {
  TzIniFile ini(fFile);
  auto input = MakeInput(ini);
  fHeld = {'W', 0x6B};
  input->Update(0.05f);
  input->Update(0.05f);
  EXPECT_EQ(input->mCommandsInfo[icUp].State, 2);
  EXPECT_EQ(input->mCommandsInfo[icVolumeInc].State, 2);
  // Losing focus releases every held command: state 3 with Down false, then 0 on the next update.
  fActive = false;
  input->Update(0.05f);
  EXPECT_EQ(input->mCommandsInfo[icUp].State, 3);
  EXPECT_EQ(input->mCommandsInfo[icVolumeInc].State, 3);
  EXPECT_FALSE(input->mCommandsInfo[icUp].Down);
  input->Update(0.05f);
  EXPECT_EQ(input->mCommandsInfo[icUp].State, 0);
  // Back in focus with the key still down: a fresh press.
  fActive = true;
  input->Update(0.05f);
  EXPECT_EQ(input->mCommandsInfo[icUp].State, 1);
  EXPECT_EQ(input->mCommandsInfo[icUp].Time, 0.0f);
}

TEST_F(InputTest, AKeyHeldBackGivesNoCommandUntilReleasedAndPressedAgain) {
  TzIniFile ini(fFile);
  auto input = MakeInput(ini);
  fHeld = {0x20, 'D'};
  // Only Space is held back; 'D' keeps driving Right.
  input->HoldBackUntilReleased(0x20);
  for (int i = 0; i < 3; ++i) {
    input->Update(0.05f);
    EXPECT_EQ(input->mCommandsInfo[icJump].State, 0) << "pass " << i;
    EXPECT_FALSE(input->mCommandsInfo[icJump].Down) << "pass " << i;
  }
  // Other keys are not touched.
  EXPECT_EQ(input->mCommandsInfo[icRight].State, 2);
  fHeld.erase(0x20);
  // Releasing the held-back key ends the hold-back without a release state, and the next press
  // gives state 1.
  input->Update(0.05f);
  EXPECT_EQ(input->mCommandsInfo[icJump].State, 0);
  fHeld.insert(0x20);
  input->Update(0.05f);
  EXPECT_EQ(input->mCommandsInfo[icJump].State, 1);
}

TEST_F(InputTest, Num8InTheFileIsTheUpArrow) {
  WriteSettings("[Input]\nUp=Num 8\n");
  TzIniFile ini(fFile);
  auto input = MakeInput(ini);
  // 0x68 is not bound, because "Num 8" resolved to 0x26.
  fHeld = {0x68};  // keypad 8 is a different key
  input->Update(0.1f);
  EXPECT_EQ(input->mCommandsInfo[icUp].State, 0);
  fHeld = {0x26};
  input->Update(0.1f);
  EXPECT_EQ(input->mCommandsInfo[icUp].State, 1);
}

}  // namespace

namespace {

TEST(InputKeyState, WithoutAKeyFunctionTheWindowsKeyStateIsRead) {
  const auto dir = std::filesystem::temp_directory_path() / ("vorlan_input_keystate_" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    TzIniFile ini(FromUtf8((dir / "zSettings.ini").string()));
    TzInput input(ini, nullptr, nullptr);
    // With null key and focus functions, the input reads keys from the source set by
    // zpSetKeyStateSource and behaves as if focused. The source is reset right after Update so
    // that later tests do not see it.
    zpSetKeyStateSource([](uint16_t aKey) { return aKey == 'D'; });
    input.Update(0.1f);
    zpSetKeyStateSource(nullptr);
    EXPECT_EQ(input.mCommandsInfo[icRight].State, 1);
    EXPECT_EQ(input.mCommandsInfo[icLeft].State, 0);
  }
  // The folder is removed after the ini's scope ends, since the input writes the file when it is
  // destroyed.
  std::filesystem::remove_all(dir);
}

}  // namespace
