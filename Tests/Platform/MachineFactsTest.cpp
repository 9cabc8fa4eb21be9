// Memory, processors, the system's name, the clipboard and the plain report context, as the
// system report takes them from the machine.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <string>

#include "Core/zStrings.h"
#include "Core/zSysInfo.h"
#include "Platform/zpClipboard.h"
#include "Platform/zpDisplay.h"
#include "Platform/zpMemory.h"
#include "Platform/zpOSInfo.h"
#include "Platform/zpProcessors.h"
#include "Platform/zpReportGLContext.h"

namespace {
// Builds a memory text in the "Name: value kB" layout that the parser reads. MemFree is fixed at
// 123456 kB and aAvailableLine is put in as it stands, so an empty string leaves out the available
// line while the other fields stay known.
std::string MemInfo(const std::string& aTotal, const std::string& aAvailableLine) {
  return "MemTotal:       " + aTotal + "\nMemFree:          123456 kB\n" + aAvailableLine + "Buffers:  1 kB\n";
}
}  // namespace

// Each total given in kB must come back as bytes. A total with no number, a negative total or one
// whose bytes pass 64 bits gives HasTotal false and zero. The available figure stays at 2048 kB in
// every case, so a bad total must not disturb the other fields.
TEST(MachineMemory, MemInfoTotalsInWholeMebibytes) {
  struct Case {
    std::string total;
    uint64_t megabytes;
    bool hasTotal;
  } cases[] = {
      {"0 kB", 0, true},
      {"1023 kB", 0, true},
      {"4194304 kB", 4096, true},           // 4 GiB exactly
      {"4195328 kB", 4097, true},           // 4 GiB + 1 MiB
      {"25165824 kB", 24576, true},         // 24 GiB: the real total, not the 32-bit 4095
      {"1073741824 kB", 1048576, true},     // 1 TiB
      {"kB", 0, false},                     // no number
      {"", 0, false},
      {"18014398509481984 kB", 0, false},   // 2^54 kB: the bytes overflow 64 bits
      {"99999999999999999999999 kB", 0, false},
      {"-5 kB", 0, false},
  };
  for (const auto& c : cases) {
    const TzpMemoryStatus status = zpParseMemInfo(MemInfo(c.total, "MemAvailable:    2048 kB\n"));
    // Shifting the bytes right by 20 gives whole mebibytes, rounding down. For example, 1023 kB is
    // 1047552 bytes and shifts to 0, while 4195328 kB shifts to 4097.
    EXPECT_EQ(status.TotalBytes >> 20, c.megabytes) << c.total;
    EXPECT_EQ(status.HasTotal, c.hasTotal) << c.total;
    EXPECT_EQ(status.AvailableBytes, 2048u * 1024) << c.total;
  }
  // The largest total that fits: 2^54 - 1 kB.
  EXPECT_EQ(zpParseMemInfo("MemTotal: 18014398509481983 kB\n").TotalBytes, 18014398509481983ull * 1024);
}

// Without a MemAvailable line, MemFree is used instead, so 123456 kB becomes 126418944 bytes. With
// neither line, the available figure is zero while the total (8 kB gives 8192 bytes) is still
// read.
TEST(MachineMemory, AvailableFallsBackToFreeOnOldKernels) {
  EXPECT_EQ(zpParseMemInfo(MemInfo("4194304 kB", "")).AvailableBytes, 123456u * 1024);
  const TzpMemoryStatus none = zpParseMemInfo("MemTotal: 8 kB\n");
  EXPECT_EQ(none.AvailableBytes, 0u);
  EXPECT_EQ(none.TotalBytes, 8192u);
  // A name that only starts like the field, and an empty text, are not the field.
  EXPECT_FALSE(zpParseMemInfo("MemTotalX: 8 kB\nMemTotal\n").HasTotal);
  EXPECT_FALSE(zpParseMemInfo("").HasTotal);
}

// Runs on the real machine, so it only checks that a total was found and that the available memory
// never exceeds it.
TEST(MachineMemory, TheMachineReportsItsMemory) {
  const TzpMemoryStatus status = zpMemoryStatus();
  EXPECT_TRUE(status.HasTotal);
  EXPECT_GT(status.TotalBytes, 0u);
  EXPECT_LE(status.AvailableBytes, status.TotalBytes);
}

// The parser gives one entry per block that starts with "processor", in order. Each entry is that
// block's "model name" value with blanks trimmed at both ends, shown here by the two trailing and
// three leading spaces in the sample.
TEST(MachineProcessors, OneNamePerProcessorBlock) {
  const std::string x86 =
      "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz  \nflags\t\t: fpu vme\n\n"
      "processor\t: 1\nmodel name\t:   AMD EPYC 7B12\n\n"
      "processor\t: 2\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n\n"
      "processor\t: 3\nvendor_id\t: GenuineIntel\n\n";
  // The fourth block has no model name, so its entry is empty and the list still holds one entry
  // per processor.
  EXPECT_EQ(zpParseCpuInfo(x86), (std::vector<TzString>{u"Intel(R) Xeon(R) CPU @ 2.20GHz", u"AMD EPYC 7B12",
                                                        u"Intel(R) Xeon(R) CPU @ 2.20GHz", u""}));
  // ARM: no "model name"; the SoC line above the blocks and "Processor" are other keys.
  const std::string arm =
      "Processor\t: AArch64 Processor rev 4 (aarch64)\n"
      "processor\t: 0\nBogoMIPS\t: 38.40\nCPU implementer\t: 0x41\n\n"
      "processor\t: 1\nBogoMIPS\t: 38.40\n\nHardware\t: Qualcomm\n";
  // Keys are matched exactly: the capitalised "Processor" line is not a block start, so the two
  // blocks give two empty names. An empty text gives no entries at all.
  EXPECT_EQ(zpParseCpuInfo(arm), (std::vector<TzString>{u"", u""}));
  EXPECT_TRUE(zpParseCpuInfo("").empty());
  // A "model name" before any block belongs to none; CR LF line ends are tolerated.
  EXPECT_EQ(zpParseCpuInfo("model name: stray\r\nprocessor: 0\r\nmodel name: Ядро\r\n"),
            (std::vector<TzString>{u"Ядро"}));
}

// Only checks that reading succeeded and found at least one processor, since the names depend on
// the machine.
TEST(MachineProcessors, TheMachineListsItsProcessors) {
  const auto names = zpProcessorNames();
  ASSERT_TRUE(names.has_value());
  EXPECT_FALSE(names->empty());
}

// The PRETTY_NAME value is taken out of double or single quotes, or used bare. Inside double
// quotes, backslash escapes are resolved, so \"hi\" becomes "hi" and \\o/ becomes \o/. A missing,
// commented-out or empty value gives "Linux".
TEST(MachineSystem, OsReleaseGivesItsPrettyName) {
  struct Case {
    std::string text;
    TzString name;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
       u"Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Single \"quoted\"'\n", u"Single \"quoted\""},
      {"PRETTY_NAME=Unquoted\n", u"Unquoted"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\o/\"\n", u"Say \"hi\" \\o/"},
      {"NAME=Something\nID=x\n", u"Linux"},
      {"# PRETTY_NAME=\"commented\"\n", u"Linux"},
      {"PRETTY_NAME=\"\"\n", u"Linux"},
      {"", u"Linux"},
  };
  for (const auto& c : cases) EXPECT_EQ(zpParseOSRelease(c.text), c.name) << c.text;
}

// The kernel name must be sysname, release and machine from uname, joined by single spaces and
// decoded from UTF-8.
TEST(MachineSystem, KernelIsNameReleaseAndMachine) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(zpKernelName(), FromUtf8(std::string(names.sysname) + " " + names.release + " " + names.machine));
  // The system name is only checked for being non-empty, as its text depends on the machine.
  EXPECT_FALSE(zpOSName().empty());
}

// Acquires the video subsystem before each test and releases it after, so the clipboard and GL
// context have a display to work with.
class MachineVideo : public ::testing::Test {
 protected:
  void SetUp() override { zpVideoAcquire(); }
  void TearDown() override { zpVideoRelease(); }
};

// The round trip must keep CR LF pairs, an empty line and non-ASCII text byte for byte. The second
// set must replace the first completely rather than add to it.
TEST_F(MachineVideo, ClipboardKeepsTextAndLineEndsExactly) {
  const TzString text = u"Vendor: Mesa\r\nCPU #1: Ядро\r\n\r\nlast\r\n";
  ASSERT_TRUE(zpSetClipboardText(text));
  EXPECT_EQ(zpClipboardText(), text);
  ASSERT_TRUE(zpSetClipboardText(u"second"));
  EXPECT_EQ(zpClipboardText(), u"second");
}

// The context is asked for single buffering with 32 colour bits and no depth or stencil bits. Each
// extension name it reports must start with "GL_".
TEST_F(MachineVideo, ReportContextIsSingleBufferedWithoutExtraBuffers) {
  {
    TzpReportGLContext context;
    EXPECT_FALSE(context.DoubleBuffered());
    EXPECT_EQ(context.ColorBits(), 32);
    EXPECT_EQ(context.DepthBits(), 0);
    EXPECT_EQ(context.StencilBits(), 0);
    // The driver information and extension list are read from the current context, so they are
    // read inside the block while the context object still exists.
    const TzDriverInfo info = ReadDriverInfo();
    EXPECT_FALSE(info.Vendor.empty());
    EXPECT_FALSE(info.Version.empty());
    const std::vector<TzString> extensions = ReadGLExtensions();
    EXPECT_FALSE(extensions.empty());
    for (const TzString& name : extensions) EXPECT_TRUE(StartsText(u"GL_", name)) << ToUtf8(name);
  }
  // Gone with the object: nothing is current any more.
  EXPECT_TRUE(ReadDriverInfo().Vendor.empty());
  EXPECT_TRUE(ReadGLExtensions().empty());
}
