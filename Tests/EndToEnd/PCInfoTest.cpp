// The real pcinfo program under a virtual display: its report against the facts the test reads
// itself, the clipboard, the close box, the switches and the screenshot.
#include <gtest/gtest.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <png.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <functional>
#include <sstream>

#include "Common/TempDir.h"
#include "Core/zStrings.h"
#include "Core/zSysInfo.h"
#include "GameProcess.h"
#include "Platform/zpClipboard.h"
#include "Platform/zpDisplay.h"
#include "Platform/zpReportGLContext.h"
#include "X11Close.h"
#include "VorlanPaths.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

constexpr const char* kTitle = "Vorlan Rigscope";

std::string ReadAll(const fs::path& aFile) {
  std::ifstream f(aFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// pcinfo started from its own copy in a private folder, with its output in files beside it.
class PCInfoRun {
 public:
  PCInfoRun(const std::vector<std::string>& aArgs, const std::map<std::string, std::string>& aEnv = {},
            const std::vector<std::string>& aUnset = {}) {
    fs::create_directories(fFolder.Path() / "bin");
    fs::create_directories(fFolder.Path() / "cwd");
    fs::create_directories(fFolder.Path() / "out");
    fs::copy_file(fs::path(VORLAN_BIN_DIR) / "pcinfo", Program());
    ProcessLaunch launch;
    launch.Program = Program().string();
    launch.Args = aArgs;
    launch.Env = {{"VORLAN_MESSAGEBOX", "stderr"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}};
    for (const auto& [k, v] : aEnv) launch.Env[k] = v;
    launch.Unset = aUnset;
    launch.WorkDir = WorkDir().string();
    launch.StdoutFile = (fFolder.Path() / "out" / "stdout").string();
    launch.StderrFile = (fFolder.Path() / "out" / "stderr").string();
    fProcess = std::make_unique<GameProcess>(launch);
  }
  GameProcess& Process() { return *fProcess; }
  int Wait() {
    const auto code = fProcess->Wait(120s);
    EXPECT_TRUE(code.has_value()) << "pcinfo did not end";
    return code.value_or(-1000);
  }
  fs::path Program() const { return fFolder.Path() / "bin" / "pcinfo"; }
  fs::path WorkDir() const { return fFolder.Path() / "cwd"; }
  std::string Stdout() const { return ReadAll(fFolder.Path() / "out" / "stdout"); }
  std::string Stderr() const { return ReadAll(fFolder.Path() / "out" / "stderr"); }
  // What the program's folder and the folder it ran in hold besides the program.
  std::vector<std::string> LeftFiles() const {
    std::vector<std::string> files;
    for (const auto& dir : {fFolder.Path() / "bin", WorkDir()})
      for (const auto& e : fs::directory_iterator(dir))
        if (e.path() != Program()) files.push_back(e.path().string());
    return files;
  }

 private:
  TempDir fFolder;
  std::unique_ptr<GameProcess> fProcess;
};

std::vector<std::string> SplitCrLfLines(const std::string& aText) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < aText.size()) {
    const size_t end = aText.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(aText.substr(start) + " <no CR LF at the end>");
      break;
    }
    lines.push_back(aText.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// "Label: " + a number + " MB" -> the number; -1 when the line is not such.
int64_t MegabytesOf(const std::string& aLine, const std::string& aLabel) {
  if (aLine.rfind(aLabel, 0) != 0 || aLine.size() < aLabel.size() + 3 || aLine.substr(aLine.size() - 3) != " MB")
    return -1;
  return std::strtoll(aLine.c_str() + aLabel.size(), nullptr, 10);
}

// The report with the value of the line that changes from moment to moment taken out.
std::string WithoutAvailableMemory(const std::string& aText) {
  std::string result;
  for (const auto& line : SplitCrLfLines(aText))
    result += (line.rfind("Available Memory: ", 0) == 0 ? std::string("Available Memory: *") : line) + "\r\n";
  return result;
}

// /proc/meminfo's field in whole MiB.
int64_t MemInfoMegabytes(const std::string& aField) {
  std::istringstream in(ReadAll("/proc/meminfo"));
  std::string name;
  uint64_t kib = 0;
  std::string unit;
  while (in >> name >> kib >> unit)
    if (name == aField + ":") return static_cast<int64_t>((kib * 1024) >> 20);
  return -1;
}

// The processors' names from /proc/cpuinfo, one per "processor" line.
std::vector<std::string> CpuInfoNames() {
  std::istringstream in(ReadAll("/proc/cpuinfo"));
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(key.find_last_not_of(" \t") + 1);
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    value.erase(value.find_last_not_of(' ') + 1);
    if (key == "processor") names.emplace_back();
    if (key == "model name" && !names.empty()) names.back() = value;
  }
  return names;
}

bool WaitForWindow(const std::string& aTitle) { return WaitForShownWindow("", aTitle); }

// The running window's client area as the X server shows it, and the input a user gives it.
class XWindowView {
 public:
  explicit XWindowView(const std::string& aTitle) : fDisplay(OpenTestDisplay()) {
    if (fDisplay) fWindow = FindWindowByTitle(fDisplay, DefaultRootWindow(fDisplay), aTitle);
  }
  ~XWindowView() {
    if (fDisplay) XCloseDisplay(fDisplay);
  }
  bool Found() const { return fWindow != 0; }

  // The memo's text area (inside the frame), 0xRRGGBB per pixel.
  std::vector<uint32_t> TextArea() {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(fDisplay, fWindow, 12, 12, 620, 300, AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }
  // Waits until the text area differs from aOld (or equals it, with aSame), and returns it.
  std::vector<uint32_t> WaitForTextArea(const std::vector<uint32_t>& aOld, bool aSame) {
    std::vector<uint32_t> now = TextArea();
    for (int i = 0; i < 200 && (now == aOld) != aSame; ++i) {
      std::this_thread::sleep_for(50ms);
      now = TextArea();
    }
    return Settled(std::move(now));
  }
  // A loaded machine may show a frame still being drawn: wait until two looks agree.
  std::vector<uint32_t> Settled(std::vector<uint32_t> aNow) {
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(100ms);
      std::vector<uint32_t> again = TextArea();
      if (again == aNow) break;
      aNow = std::move(again);
    }
    return aNow;
  }

  void Key(KeySym aKey) {
    XSetInputFocus(fDisplay, fWindow, RevertToParent, CurrentTime);
    PressAndRelease(KeyPress, KeyRelease, [&](XEvent& aEvent) {
      aEvent.xkey.keycode = XKeysymToKeycode(fDisplay, aKey);
      aEvent.xkey.same_screen = True;
    });
  }
  // Button 4 turns the wheel away from the user, 5 towards.
  void Wheel(unsigned aButton) {
    PressAndRelease(ButtonPress, ButtonRelease, [&](XEvent& aEvent) {
      aEvent.xbutton.button = aButton;
      aEvent.xbutton.x = 300;
      aEvent.xbutton.y = 150;
      aEvent.xbutton.same_screen = True;
    });
  }

 private:
  // Key and button events share their leading fields.
  void PressAndRelease(int aPress, int aRelease, const std::function<void(XEvent&)>& aFill) {
    for (const int type : {aPress, aRelease}) {
      XEvent ev{};
      ev.xkey.type = type;
      ev.xkey.display = fDisplay;
      ev.xkey.window = fWindow;
      ev.xkey.root = DefaultRootWindow(fDisplay);
      aFill(ev);
      const long mask = type == KeyPress     ? KeyPressMask
                        : type == KeyRelease ? KeyReleaseMask
                        : type == ButtonPress ? ButtonPressMask
                                              : ButtonReleaseMask;
      XSendEvent(fDisplay, fWindow, True, mask, &ev);
    }
    XFlush(fDisplay);
  }

  Display* fDisplay;
  Window fWindow = 0;
};

// Rows of the text area moved up by aRows pixel rows: the rows of aAfter equal those of aBefore
// aRows further down.
bool MovedUpBy(const std::vector<uint32_t>& aBefore, const std::vector<uint32_t>& aAfter, int aRows) {
  constexpr int kWidth = 620, kHeight = 300;
  if (aBefore.size() != aAfter.size() || aBefore.size() != size_t(kWidth) * kHeight) return false;
  for (int y = 0; y + aRows < kHeight - 30; ++y)
    if (!std::equal(aAfter.begin() + y * kWidth, aAfter.begin() + (y + 1) * kWidth,
                    aBefore.begin() + (y + aRows) * kWidth))
      return false;
  return true;
}

class PCInfo : public ::testing::Test {
 protected:
  void SetUp() override { zpVideoAcquire(); }
  void TearDown() override { zpVideoRelease(); }
};

}  // namespace

TEST_F(PCInfo, PrintedReportMatchesTheMachine) {
  PCInfoRun run({"--print"});
  ASSERT_EQ(run.Wait(), 0) << run.Stderr();
  EXPECT_EQ(run.Stderr(), "");
  const std::vector<std::string> lines = SplitCrLfLines(run.Stdout());

  // The facts as the test reads them itself.
  TzDriverInfo driver;
  size_t extensionCount = 0;
  {
    TzpReportGLContext context;
    driver = ReadDriverInfo();
    extensionCount = ReadGLExtensions().size();
  }
  const std::vector<std::string> cpus = CpuInfoNames();
  ASSERT_FALSE(cpus.empty());
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  const size_t modeCount = zpDisplayModes(512).size();

  std::vector<std::string> expected = {"Vendor: " + ToUtf8(driver.Vendor),
                                       "Renderer: " + ToUtf8(driver.Renderer),
                                       "OpenGL version: " + ToUtf8(driver.Version),
                                       "GLSL version: " + ToUtf8(driver.GLSLVersion),
                                       "",
                                       "Physical Memory: " + std::to_string(MemInfoMegabytes("MemTotal")) + " MB",
                                       "",
                                       "Processors Count: " + std::to_string(cpus.size())};
  for (size_t i = 0; i < cpus.size(); ++i) expected.push_back("CPU #" + std::to_string(i + 1) + ": " + cpus[i]);
  expected.push_back("");
  ASSERT_GT(lines.size(), expected.size() + 5);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;

  size_t at = expected.size();
  const int64_t available = MegabytesOf(lines[at], "Available Memory: ");
  EXPECT_GE(available, 0) << lines[at];
  // Other programs use memory meanwhile.
  EXPECT_NEAR(static_cast<double>(available), static_cast<double>(MemInfoMegabytes("MemAvailable")), 2048.0);
  EXPECT_EQ(lines[++at].rfind("Operating System: ", 0), 0u);
  EXPECT_GT(lines[at].size(), std::string("Operating System: ").size());
  EXPECT_EQ(lines[++at], std::string("Kernel: ") + names.sysname + " " + names.release + " " + names.machine);
  EXPECT_EQ(lines[++at].rfind("Display: ", 0), 0u);
  for (size_t i = 1; i <= modeCount; ++i) EXPECT_EQ(lines[++at].rfind("Mode #" + std::to_string(i) + ": ", 0), 0u);
  EXPECT_EQ(lines[++at], "OpenGL Extensions: " + std::to_string(extensionCount));
  EXPECT_EQ(lines.size(), at + 1 + extensionCount) << "one line per extension, nothing after them";
  for (size_t i = at + 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("GL_", 0), 0u) << lines[i];
}

TEST_F(PCInfo, WindowPutsThePrintedReportOnTheClipboardAndClosesByItsCloseBox) {
  PCInfoRun print({"--print"});
  ASSERT_EQ(print.Wait(), 0);
  ASSERT_TRUE(zpSetClipboardText(u"placeholder"));

  PCInfoRun window({});
  ASSERT_TRUE(WaitForWindow(kTitle)) << window.Stderr();
  // The window copies its report as soon as it has made it.
  std::string clipboard;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline && (clipboard.empty() || clipboard == "placeholder")) {
    clipboard = ToUtf8(zpClipboardText());
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(clipboard.empty());
  ASSERT_NE(clipboard, "placeholder");
  // Byte for byte, except the free memory, which moves between the two runs.
  EXPECT_EQ(WithoutAvailableMemory(clipboard), WithoutAvailableMemory(print.Stdout()));
  // Still served a while later: the text lives as long as the window.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(ToUtf8(zpClipboardText()), clipboard);

  ASSERT_TRUE(SendCloseRequest(kTitle));
  EXPECT_EQ(window.Wait(), 0);
  EXPECT_EQ(window.Stderr(), "");
  EXPECT_EQ(window.Stdout(), "");
  EXPECT_TRUE(window.LeftFiles().empty()) << window.LeftFiles().front();
}

TEST_F(PCInfo, WheelAndArrowKeysScrollTheRunningWindow) {
  PCInfoRun window({});
  ASSERT_TRUE(WaitForWindow(kTitle)) << window.Stderr();
  XWindowView view(kTitle);
  ASSERT_TRUE(view.Found());
  // Drawn once the text is there: grey glyphs on the dark memo (black before the first frame).
  const auto drawn = [](const std::vector<uint32_t>& aArea) {
    const auto background = std::count(aArea.begin(), aArea.end(), 0x1A1A1Au);
    return background > static_cast<long>(aArea.size() / 2) && background < static_cast<long>(aArea.size());
  };
  std::vector<uint32_t> top = view.TextArea();
  for (int i = 0; i < 200 && !drawn(top); ++i) {
    std::this_thread::sleep_for(50ms);
    top = view.TextArea();
  }
  ASSERT_TRUE(drawn(top)) << "no text drawn";
  top = view.Settled(std::move(top));

  // Down: one line up, by the line's height in pixels.
  view.Key(XK_Down);
  const std::vector<uint32_t> oneDown = view.WaitForTextArea(top, false);
  int lineHeight = 0;
  for (int rows = 10; rows <= 40 && !lineHeight; ++rows)
    if (MovedUpBy(top, oneDown, rows)) lineHeight = rows;
  ASSERT_GT(lineHeight, 0) << "Down did not move the text by whole lines";
  // Up: back where it was.
  view.Key(XK_Up);
  EXPECT_EQ(view.WaitForTextArea(top, true), top);
  // The wheel towards the user: three lines; away from the user: back.
  view.Wheel(5);
  const std::vector<uint32_t> wheeled = view.WaitForTextArea(top, false);
  EXPECT_TRUE(MovedUpBy(top, wheeled, 3 * lineHeight));
  view.Wheel(4);
  EXPECT_EQ(view.WaitForTextArea(top, true), top);
  // End shows the last lines, which are extension names; Home the first again.
  view.Key(XK_End);
  const std::vector<uint32_t> end = view.WaitForTextArea(top, false);
  EXPECT_NE(end, top);
  view.Key(XK_Home);
  EXPECT_EQ(view.WaitForTextArea(top, true), top);

  ASSERT_TRUE(SendCloseRequest(kTitle));
  EXPECT_EQ(window.Wait(), 0);
}

TEST_F(PCInfo, PrintFromAnEmptyFolderLeavesItEmpty) {
  PCInfoRun run({"--print"});
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_TRUE(run.LeftFiles().empty()) << run.LeftFiles().front();
}

TEST_F(PCInfo, WithoutOpenGLTheWindowOpensEmptyAndCopiesNothing) {
  const std::map<std::string, std::string> noGL = {{"SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so.1"}};
  PCInfoRun print({"--print"}, noGL);
  EXPECT_EQ(print.Wait(), 1);
  EXPECT_EQ(print.Stdout(), "");
  EXPECT_EQ(print.Stderr().rfind("pcinfo: Cannot create the OpenGL context", 0), 0u) << print.Stderr();

  ASSERT_TRUE(zpSetClipboardText(u"placeholder"));
  PCInfoRun window({}, noGL);
  ASSERT_TRUE(WaitForWindow(kTitle)) << window.Stderr();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(zpClipboardText(), u"placeholder");
  ASSERT_TRUE(SendCloseRequest(kTitle));
  EXPECT_EQ(window.Wait(), 0);
  // One message box (on stderr here) with the system's reason.
  const std::string messages = window.Stderr();
  EXPECT_EQ(messages.rfind("[message box] Cannot create the OpenGL context", 0), 0u) << messages;
  EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
}

TEST_F(PCInfo, BadDisplaysAndSwitchesGiveTheirMessageAndCode) {
  TempDir runtime;
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::vector<std::string> unset;
    int code;
    std::string stderrStart;
  } cases[] = {
      {{"--print"}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}, 1, "pcinfo: cannot open display"},
      {{}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}, 1, "pcinfo: cannot open display"},
      {{"--print"}, {{"DISPLAY", ":4999"}, {"XDG_RUNTIME_DIR", runtime.Path().string()}}, {"WAYLAND_DISPLAY"}, 1,
       "pcinfo: cannot open display \":4999\""},
      {{"--frobnicate"}, {}, {}, 2, "Usage: pcinfo"},
      {{"--print", "extra"}, {}, {}, 2, "Usage: pcinfo"},
      {{"--screenshot"}, {}, {}, 2, "Usage: pcinfo"},
      {{"--print", "--screenshot", "x.png"}, {}, {}, 2, "Usage: pcinfo"},
  };
  for (const auto& c : cases) {
    PCInfoRun run(c.args, c.env, c.unset);
    const std::string what = c.args.empty() ? "(no switch)" : c.args[0];
    EXPECT_EQ(run.Wait(), c.code) << what;
    EXPECT_EQ(run.Stdout(), "") << what;
    const std::string err = run.Stderr();
    EXPECT_EQ(err.rfind(c.stderrStart, 0), 0u) << what << ": " << err;
    if (c.code == 1) {
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << what << ": one line: " << err;
    }
    EXPECT_TRUE(run.LeftFiles().empty()) << what;
  }
  PCInfoRun help({"--help"}, {}, {"DISPLAY"});
  EXPECT_EQ(help.Wait(), 0);
  EXPECT_EQ(help.Stdout().rfind("Usage: pcinfo", 0), 0u);
  for (const char* option : {"--print", "--screenshot", "--help"})
    EXPECT_NE(help.Stdout().find(option), std::string::npos) << option;
}

TEST_F(PCInfo, ScreenshotShowsTheDarkMemoWithGreyTextInItsFrame) {
  TempDir out;
  const std::string file = (out.Path() / "pcinfo.png").string();
  PCInfoRun run({"--screenshot", file});
  ASSERT_EQ(run.Wait(), 0) << run.Stderr();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(image.width, 646u);
  ASSERT_EQ(image.height, 334u);
  const auto pixel = [&](int x, int y) {
    const size_t i = (static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 3;
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  };
  // The memo at (8, 8), 630 x 318: a one-pixel frame, the dark inside, the form around it.
  const uint32_t frame = pixel(8, 8);
  const uint32_t form = pixel(4, 4);
  EXPECT_NE(frame, form);
  EXPECT_NE(frame, 0x1A1A1Au);
  for (int x = 8; x < 638; x += 37) {
    EXPECT_EQ(pixel(x, 8), frame) << x;
    EXPECT_EQ(pixel(x, 325), frame) << x;
    EXPECT_EQ(pixel(x, 7), form) << x;
    EXPECT_EQ(pixel(x, 326), form) << x;
  }
  for (int y = 9; y < 325; y += 29) {
    EXPECT_EQ(pixel(8, y), frame) << y;
    EXPECT_EQ(pixel(637, y), frame) << y;
    EXPECT_EQ(pixel(7, y), form) << y;
    EXPECT_EQ(pixel(638, y), form) << y;
    EXPECT_EQ(pixel(9, y), 0x1A1A1Au) << y;
    EXPECT_EQ(pixel(636, y), 0x1A1A1Au) << y;
  }
  // Grey text in the first line's band, and nothing but background or grey in the memo.
  int greyInFirstLine = 0;
  for (int y = 12; y < 30; ++y)
    for (int x = 12; x < 300; ++x) {
      const uint32_t p = pixel(x, y);
      const uint8_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
      EXPECT_TRUE(r == g && g == b && r >= 0x1A && r <= 0x80) << std::hex << p << " at " << x << "," << y;
      if (r >= 0x60) ++greyInFirstLine;
    }
  EXPECT_GT(greyInFirstLine, 40);

  // A path that cannot be written: a message and exit 1, no file.
  PCInfoRun bad({"--screenshot", (out.Path() / "missing" / "pcinfo.png").string()});
  EXPECT_EQ(bad.Wait(), 1);
  EXPECT_NE(bad.Stderr().find("cannot write"), std::string::npos) << bad.Stderr();
  EXPECT_FALSE(fs::exists(out.Path() / "missing"));
}
