/*
 * Turns the gathered facts into the report's lines and joins them into one text. ReportLines calls
 * the block helpers in a fixed order, with an empty line between blocks. ReportTextUtf16 ends
 * every line, the last one included, with CR LF, and ReportText converts that same text to UTF-8.
 */
#include "piReport.h"

#include "Core/zDisplay.h"
#include "Core/zStrings.h"

namespace {

// Whole mebibytes, rounded down by the shift: 3,221,225,472 bytes gives 3072 MB, and anything
// under 1,048,576 bytes gives 0 MB.
TzString Megabytes(uint64_t aBytes) { return UIntToStr(aBytes >> 20) + u" MB"; }

TzString ModeText(const TzpDisplayMode& aMode) {
  return TzDisplay::DeviceModeToString(TzDisplay::DeviceMode(aMode.Width, aMode.Height, aMode.Depth, aMode.Freeq));
}

void AddOpenGL(std::vector<TzString>& aLines, const TzDriverInfo& aDriver) {
  aLines.push_back(u"Vendor: " + aDriver.Vendor);
  aLines.push_back(u"Renderer: " + aDriver.Renderer);
  aLines.push_back(u"OpenGL version: " + aDriver.Version);
  aLines.push_back(u"GLSL version: " + aDriver.GLSLVersion);
}

void AddProcessors(std::vector<TzString>& aLines, const std::optional<std::vector<TzString>>& aNames) {
  // When the processors cannot be read, the whole block is dropped, count line included. The empty
  // lines ReportLines puts before and after it then stand together.
  if (!aNames) return;
  aLines.push_back(u"Processors Count: " + UIntToStr(aNames->size()));
  // CPU numbers start at 1, so the last one equals the count line's number.
  for (size_t i = 0; i < aNames->size(); ++i) aLines.push_back(u"CPU #" + UIntToStr(i + 1) + u": " + (*aNames)[i]);
}

void AddSystem(std::vector<TzString>& aLines, const TpiFacts& aFacts) {
  aLines.push_back(u"Available Memory: " + Megabytes(aFacts.AvailableMemoryBytes));
  aLines.push_back(u"Operating System: " + aFacts.OperatingSystem);
  aLines.push_back(u"Kernel: " + aFacts.Kernel);
  aLines.push_back(u"Display: " + ModeText(aFacts.Display));
  // Mode numbers start at 1 and follow the order of DisplayModes.
  for (size_t i = 0; i < aFacts.DisplayModes.size(); ++i)
    aLines.push_back(u"Mode #" + UIntToStr(i + 1) + u": " + ModeText(aFacts.DisplayModes[i]));
  aLines.push_back(u"OpenGL Extensions: " + UIntToStr(aFacts.Extensions.size()));
  // The extension names follow their count line as bare lines, one per extension, with no prefix.
  aLines.insert(aLines.end(), aFacts.Extensions.begin(), aFacts.Extensions.end());
}

}  // namespace

std::vector<TzString> ReportLines(const TpiFacts& aFacts) {
  std::vector<TzString> lines;
  AddOpenGL(lines, aFacts.Driver);
  lines.emplace_back();
  lines.push_back(u"Physical Memory: " + Megabytes(aFacts.TotalMemoryBytes));
  lines.emplace_back();
  AddProcessors(lines, aFacts.Processors);
  lines.emplace_back();
  AddSystem(lines, aFacts);
  return lines;
}

TzString ReportTextUtf16(const std::vector<TzString>& aLines) {
  TzString text;
  // Every line gets its own CR LF, so an empty list gives empty text and three lines end in three
  // line breaks.
  for (const TzString& line : aLines) text += line + u"\r\n";
  return text;
}

std::string ReportText(const std::vector<TzString>& aLines) { return ToUtf8(ReportTextUtf16(aLines)); }
