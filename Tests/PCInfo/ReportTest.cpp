// The report's lines and bytes, from made-up facts.
#include <gtest/gtest.h>

#include "Core/zStrings.h"
#include "piReport.h"

namespace {

// The numbers show the megabyte conversion: 24 << 30 bytes is 24576 MB, and 3 GiB plus 512 MiB
// plus 1000 bytes prints as 3584 MB, with the 1000 bytes not showing. The second processor has an
// empty name but still counts.
TpiFacts SampleFacts() {
  TpiFacts facts;
  facts.Driver = {u"Mesa", u"llvmpipe (LLVM 15.0.6, 256 bits)", u"4.5 (Compatibility Profile) Mesa 22.3.6", u"4.50"};
  facts.Extensions = {u"GL_ARB_multisample", u"GL_EXT_abgr"};
  facts.TotalMemoryBytes = 24ull << 30;
  facts.AvailableMemoryBytes = (3ull << 30) + (512u << 20) + 1000;
  facts.Processors = std::vector<TzString>{u"Intel(R) Xeon(R) CPU @ 2.20GHz", u""};
  facts.OperatingSystem = u"Debian GNU/Linux 12 (bookworm)";
  facts.Kernel = u"Linux 6.1.0-18-amd64 x86_64";
  facts.Display = {1280, 1024, 32, 60};
  facts.DisplayModes = {{1280, 1024, 32, 60}, {800, 600, 16, 0}};
  return facts;
}

}  // namespace

TEST(PCInfoReport, LinesInTheirOrderAndFormats) {
  // The order is the driver block, a blank, physical memory, a blank, the processor block and a
  // blank, then available memory, system, kernel and current display, modes numbered from 1, and
  // the extension count followed by each extension on its own line.
  EXPECT_EQ(ReportLines(SampleFacts()), (std::vector<TzString>{
                                            u"Vendor: Mesa",
                                            u"Renderer: llvmpipe (LLVM 15.0.6, 256 bits)",
                                            u"OpenGL version: 4.5 (Compatibility Profile) Mesa 22.3.6",
                                            u"GLSL version: 4.50",
                                            u"",
                                            u"Physical Memory: 24576 MB",
                                            u"",
                                            u"Processors Count: 2",
                                            u"CPU #1: Intel(R) Xeon(R) CPU @ 2.20GHz",
                                            u"CPU #2: ",
                                            u"",
                                            u"Available Memory: 3584 MB",
                                            u"Operating System: Debian GNU/Linux 12 (bookworm)",
                                            u"Kernel: Linux 6.1.0-18-amd64 x86_64",
                                            u"Display: 1280x1024 32-bits 60Hz",
                                            u"Mode #1: 1280x1024 32-bits 60Hz",
                                            u"Mode #2: 800x600 16-bits 0Hz",
                                            u"OpenGL Extensions: 2",
                                            u"GL_ARB_multisample",
                                            u"GL_EXT_abgr",
                                        }));
}

TEST(PCInfoReport, UnreadableProcessorsLeaveTheirBlockOutAndTheRestFollows) {
  TpiFacts facts = SampleFacts();
  // Processors is optional, and reset() means it could not be read: its count and CPU lines go
  // while the blanks around the block stay, giving two blanks in a row.
  facts.Processors.reset();
  facts.Driver.GLSLVersion.clear();  // the driver gave no shading-language string
  facts.Extensions.clear();
  facts.DisplayModes.clear();
  const std::vector<TzString> lines = ReportLines(facts);
  const std::vector<TzString> expected{u"Vendor: Mesa",
                                       u"Renderer: llvmpipe (LLVM 15.0.6, 256 bits)",
                                       u"OpenGL version: 4.5 (Compatibility Profile) Mesa 22.3.6",
                                       u"GLSL version: ",
                                       u"",
                                       u"Physical Memory: 24576 MB",
                                       u"",
                                       u"",
                                       u"Available Memory: 3584 MB",
                                       u"Operating System: Debian GNU/Linux 12 (bookworm)",
                                       u"Kernel: Linux 6.1.0-18-amd64 x86_64",
                                       u"Display: 1280x1024 32-bits 60Hz",
                                       u"OpenGL Extensions: 0"};
  // An empty GLSL string still gives its label, and empty mode and extension lists give no Mode
  // lines and a count of 0.
  EXPECT_EQ(lines, expected);
  // An empty processor list is readable: its count is still given.
  facts.Processors = std::vector<TzString>{};
  // Index 7 is the line after the four driver lines, a blank, physical memory and another blank.
  EXPECT_EQ(ReportLines(facts)[7], u"Processors Count: 0");
}

TEST(PCInfoReport, TextEndsEveryLineWithCrLfInUtf8) {
  // Every line, the last and the empty ones included, gets CR LF, and Cyrillic is written as
  // UTF-8; no lines give an empty string.
  EXPECT_EQ(ReportText({u"Vendor: Mesa", u"", u"CPU #1: Ядро"}),
            "Vendor: Mesa\r\n\r\nCPU #1: \xD0\xAF\xD0\xB4\xD1\x80\xD0\xBE\r\n");
  EXPECT_EQ(ReportTextUtf16({u"a", u""}), u"a\r\n\r\n");
  EXPECT_EQ(ReportText({}), "");
  // The whole report: one CR LF per line, no bare LF.
  const std::vector<TzString> lines = ReportLines(SampleFacts());
  const std::string text = ReportText(lines);
  // Each LF must follow a CR, and the LFs must number exactly the lines, so every line ends with
  // one CR LF and none holds a break of its own. The ASSERT keeps text[i - 1] in range.
  size_t crlf = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(text[i - 1], '\r');
      ++crlf;
    }
  EXPECT_EQ(crlf, lines.size());
  // 14 is the 12 characters of "Vendor: Mesa" plus CR LF.
  EXPECT_EQ(text.substr(0, 14), "Vendor: Mesa\r\n");
}
