// pcinfo: lists the OpenGL driver, memory and processors in a small window and puts the same
// report on the clipboard, ready to paste into a bug report.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "Core/zStrings.h"
#include "Platform/zpDisplay.h"
#include "Platform/zpSystem.h"
#include "Resources/zPngFile.h"
#include "piMain.h"

namespace {

// On bad arguments this goes to standard error with exit code 2; for --help it goes to standard
// output with 0.
constexpr const char* kUsage =
    "Usage: pcinfo [--print | --screenshot FILE.png | --help]\n"
    "  (none)                 open the report window; the report is put on the clipboard\n"
    "  --print                write the report to standard output and exit\n"
    "  --screenshot FILE.png  draw the window once, write its client area to FILE.png and exit\n"
    "  --help                 show this text\n";

// What the command line asked for. An empty Screenshot means no screenshot was requested.
struct TpiOptions {
  bool Print = false;
  bool Help = false;
  std::string Screenshot;
};

// False on a switch it does not know (or --screenshot without its file).
bool ParseOptions(int argc, char** argv, TpiOptions& aOptions) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--print") {
      aOptions.Print = true;
    } else if (arg == "--help") {
      aOptions.Help = true;
    } else if (arg == "--screenshot" && i + 1 < argc) {
      // Takes the next argument as the file name and skips it in the loop.
      aOptions.Screenshot = argv[++i];
    } else {
      // Reached by any unknown switch, and by a --screenshot that is the last argument and so has
      // no file.
      return false;
    }
  }
  // --print and --screenshot exclude each other: both given, the usage is shown. --help with
  // either passes here, and main answers --help first.
  return !(aOptions.Print && !aOptions.Screenshot.empty());
}

// Acquires the video system. On failure it names the display it tried from DISPLAY, or says the
// variable is unset, then returns false.
bool OpenDisplay() {
  try {
    zpVideoAcquire();
    return true;
  } catch (const std::exception& e) {
    const char* name = std::getenv("DISPLAY");
    const std::string display = name && *name ? std::string("\"") + name + "\"" : "(DISPLAY is not set)";
    std::fprintf(stderr, "pcinfo: cannot open display %s: %s\n", display.c_str(), e.what());
    return false;
  }
}

// Gathers the report with a windowless form, so there is no clipboard copy and no drawing. Returns
// 1 if gathering throws or standard output cannot be flushed.
int PrintReport() {
  TfrmMain form(false);
  try {
    form.FormCreate();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pcinfo: %s\n", e.what());
    return 1;
  }
  const std::string text = ReportText(form.Lines());
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Gathers the report and opens the window. It then either saves one frame to aScreenshot and
// returns, or runs until the window closes. A failure while gathering or while making the context
// is shown but does not stop the window.
int ShowWindow(const std::string& aScreenshot) {
  TfrmMain form(true);
  // Becomes false once gathering has failed and already shown its own box.
  bool reported = true;
  try {
    form.FormCreate();
  } catch (const std::exception& e) {
    reported = false;
    zpShowMessageBox(FromUtf8(e.what()));
  }
  try {
    form.Show();
  } catch (const std::exception& e) {
    // Without OpenGL the report has already said why.
    if (reported) zpShowMessageBox(FromUtf8(e.what()));
  }
  if (!aScreenshot.empty()) {
    int32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = form.Snapshot(width, height);
    // Snapshot returns top-down RGB rows of 3 bytes per pixel. An empty buffer, meaning no GL
    // context, counts as a write failure.
    if (pixels.empty() || !WritePngFile(FromUtf8(aScreenshot), {pixels.data(), width, height, 3, false})) {
      std::fprintf(stderr, "pcinfo: cannot write the screenshot %s\n", aScreenshot.c_str());
      return 1;
    }
    return 0;
  }
  form.Run();
  return 0;
}

}  // namespace

// Exit codes: 2 for bad arguments, 1 when the display, the report or the screenshot fails,
// otherwise 0.
int main(int argc, char** argv) {
  TpiOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options.Help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!OpenDisplay()) return 1;
  const int result = options.Print ? PrintReport() : ShowWindow(options.Screenshot);
  // The form lives inside PrintReport or ShowWindow. It is destroyed before this call, so its
  // glyph textures go while the video system is still held.
  zpVideoRelease();
  return result;
}
