/*
 * Gathers the machine facts into fFacts and formats them into the mLog lines. In window mode it
 * also copies the report to the clipboard and shows it in a scrollable memo drawn with OpenGL.
 * FormCreate must run before Show, because Show measures mLog to set the memo's scroll extent. Run
 * then dispatches events, each of which marks the form dirty, and redraws when dirty or when the
 * refresh time has passed. Snapshot instead draws one frame and reads it back. A form made without
 * a window only gathers facts for printing.
 */
#include "piMain.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "Core/zSysInfo.h"
#include "Platform/zpClipboard.h"
#include "Platform/zpDisplay.h"
#include "Platform/zpMemory.h"
#include "Platform/zpOSInfo.h"
#include "Platform/zpProcessors.h"
#include "Platform/zpReportGLContext.h"
#include "Platform/zpTime.h"
#include "Platform/zpWindow.h"
#include "piGLText.h"

namespace {

// The client size the window opens with. Draw subtracts the memo's size from these so the margins
// stay the same when the client is resized.
constexpr int32_t kClientWidth = 646, kClientHeight = 334;
// The memo, in client pixels, and its text inside the frame.
constexpr int32_t kMemoLeft = 8, kMemoTop = 8, kMemoWidth = 630, kMemoHeight = 318;
// A 1-pixel frame plus 3 pixels of padding inset the text by 4 pixels on each side.
constexpr int32_t kMemoFrame = 1, kMemoPadding = 3;
// "Tahoma" at 19 pixels: 14 points at 96 DPI.
constexpr int32_t kMemoFontPoints = 14;

// Colours are 0xRRGGBB, unpacked by shifts when they are drawn.
constexpr uint32_t kFormColor = 0x2B2B2B;
constexpr uint32_t kFrameColor = 0x555555;
constexpr uint32_t kMemoColor = 0x1A1A1A;
constexpr uint32_t kTextColor = 0x808080;

// How often an idle window redraws: nothing tells it when it was uncovered.
constexpr uint32_t kRefreshMilliseconds = 500;
// A pause on each loop turn, so the idle loop does not keep a processor busy.
constexpr uint32_t kIdleSleepMilliseconds = 10;

// The fill comes out flat only while texturing is off; Draw turns it off before filling.
void FillRect(int32_t aLeft, int32_t aTop, int32_t aWidth, int32_t aHeight, uint32_t aColorRGB) {
  glColor3ub(static_cast<GLubyte>(aColorRGB >> 16), static_cast<GLubyte>(aColorRGB >> 8),
             static_cast<GLubyte>(aColorRGB));
  glRecti(aLeft, aTop, aLeft + aWidth, aTop + aHeight);
}

}  // namespace

// Without a window the form only gathers facts. With one, it makes a bordered tool window of the
// client size and centres it on the primary screen.
TfrmMain::TfrmMain(bool aWithWindow) {
  if (!aWithWindow) return;
  fWindow = std::make_unique<TzpWindow>();
  TzpWindowStyle style;
  style.Border = true;
  style.ToolWindow = true;
  fWindow->SetStyle(style);
  fWindow->SetCaption(u"Vorlan Rigscope");
  fWindow->SetClientSize(kClientWidth, kClientHeight);
  int32_t left, top, width, height;
  zpPrimaryScreenBounds(left, top, width, height);
  const TzpRect outer = fWindow->OuterRect();
  const int32_t outerWidth = outer.Right - outer.Left, outerHeight = outer.Bottom - outer.Top;
  // Centred by the outer size, borders included. For example, a screen 1920 wide at left 0 and an
  // outer width of 660 give x = 630.
  const int32_t x = left + (width - outerWidth) / 2, y = top + (height - outerHeight) / 2;
  fWindow->SetOuterRect({x, y, x + outerWidth, y + outerHeight});
  // Captures this. The window belongs to the form, so it cannot deliver events after the form is
  // gone.
  fWindow->SetEventHandler([this](const TzpEvent& aEvent) { HandleEvent(aEvent); });
}

TfrmMain::~TfrmMain() {
  // The glyph textures belong to the window's context.
  if (fWindow && fText) fWindow->MakeGLContextCurrent();
  // The explicit reset frees the textures while the context is current, before the window goes
  // with the other members.
  fText.reset();
}

void TfrmMain::FormCreate() {
  // Each step fills its own part of fFacts; ReportLines then formats them all at once.
  OpenGLReport();
  MemoryReport();
  ProcessorReport();
  SystemReport();
  mLog = ReportLines(fFacts);
  // Only window mode writes to the clipboard; --print leaves it untouched.
  if (fWindow) zpSetClipboardText(ReportTextUtf16(mLog));
}

void TfrmMain::OpenGLReport() {
  // Held only for this scope, while the driver details and the extensions are read.
  TzpReportGLContext context;
  fFacts.Driver = ReadDriverInfo();
  fFacts.Extensions = ReadGLExtensions();
}

void TfrmMain::MemoryReport() {
  const TzpMemoryStatus memory = zpMemoryStatus();
  fFacts.TotalMemoryBytes = memory.TotalBytes;
  fFacts.AvailableMemoryBytes = memory.AvailableBytes;
}

void TfrmMain::ProcessorReport() { fFacts.Processors = zpProcessorNames(); }

void TfrmMain::SystemReport() {
  fFacts.OperatingSystem = zpOSName();
  fFacts.Kernel = zpKernelName();
  fFacts.Display = zpCurrentDisplayMode();
  fFacts.DisplayModes = zpDisplayModes(512);
}

void TfrmMain::Show() {
  if (!fWindow) return;
  try {
    fWindow->CreateGLContext(32, 0, 0);
  } catch (const EzError&) {
    fWindow->Show();  // the window still opens, undrawn
    // ShowWindow catches this, shows the error and still goes on with the window.
    throw;
  }
  fWindow->Show();
  // Interval 0 means buffer swaps do not wait for the vertical refresh.
  fWindow->SetSwapInterval(0);
  fText = std::make_unique<TpiGLText>(u"Tahoma", kMemoFontPoints);
  int32_t widest = 0;
  // The widest line in pixels sets the horizontal scroll range. Lines are measured once here, not
  // on every draw.
  for (const TzString& line : mLog) widest = std::max(widest, fText->TextWidth(line));
  const int32_t inset = kMemoFrame + kMemoPadding;
  // The view is the memo's initial inner size: 630 − 8 by 318 − 8, that is 622 by 310 pixels.
  fMemo.SetExtent(static_cast<int32_t>(mLog.size()), fText->LineHeight(), widest, kMemoWidth - 2 * inset,
                  kMemoHeight - 2 * inset);
  fDirty = true;
}

// Every event, even an ignored one, marks the form dirty, so the next loop turn redraws.
void TfrmMain::HandleEvent(const TzpEvent& aEvent) {
  switch (aEvent.Kind) {
    case pekClose: fClosed = true; break;
    case pekMouseWheel: fMemo.Wheel(aEvent.Wheel); break;
    case pekKeyDown: fMemo.Key(aEvent.Key); break;
    default: break;
  }
  fDirty = true;
}

void TfrmMain::Draw() {
  if (!fWindow || !fWindow->GLContext()) return;
  fWindow->MakeGLContextCurrent();
  const int32_t width = fWindow->ClientWidth(), height = fWindow->ClientHeight();
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // A pixel projection with the origin at top-left and y downward, the layout DrawLine expects.
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glClearColor(((kFormColor >> 16) & 0xFF) / 255.0f, ((kFormColor >> 8) & 0xFF) / 255.0f, (kFormColor & 0xFF) / 255.0f,
               1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The memo follows the form's size (anchored to all four sides).
  const int32_t memoWidth = width - (kClientWidth - kMemoWidth);
  const int32_t memoHeight = height - (kClientHeight - kMemoHeight);
  // The frame colour fills the whole memo; the inner fill then leaves a 1-pixel border.
  FillRect(kMemoLeft, kMemoTop, memoWidth, memoHeight, kFrameColor);
  FillRect(kMemoLeft + kMemoFrame, kMemoTop + kMemoFrame, memoWidth - 2 * kMemoFrame, memoHeight - 2 * kMemoFrame,
           kMemoColor);
  if (fText) {
    const int32_t inset = kMemoFrame + kMemoPadding;
    const int32_t textLeft = kMemoLeft + inset, textTop = kMemoTop + inset;
    const int32_t textWidth = memoWidth - 2 * inset, textHeight = memoHeight - 2 * inset;
    glEnable(GL_SCISSOR_TEST);
    // Scissor boxes use window coordinates with y upward, so the box's bottom is height − textTop
    // − textHeight. Sizes are clamped to 0 when the window is tiny.
    glScissor(textLeft, height - textTop - textHeight, std::max(textWidth, 0), std::max(textHeight, 0));
    // At least 1, so y still advances and the loop ends even without a font.
    const int32_t lineHeight = std::max(fText->LineHeight(), 1);
    // Starts at the memo's top line and stops after the last line or below the text box. A partly
    // visible last line is clipped by the scissor.
    for (int32_t i = fMemo.TopLine(), y = textTop; i < static_cast<int32_t>(mLog.size()) && y < textTop + textHeight;
         ++i, y += lineHeight)
      fText->DrawLine(textLeft - fMemo.LeftPixel(), y, mLog[static_cast<size_t>(i)], kTextColor);
    glDisable(GL_SCISSOR_TEST);
  }
  fDirty = false;
}

void TfrmMain::Run() {
  uint32_t lastDraw = zpTickCount();
  while (!fClosed) {
    zpDispatchEvents();
    // Checked again so a close that arrives during dispatch does not draw one more frame.
    if (fClosed) break;
    // The unsigned difference stays correct when the tick counter wraps around.
    if (fDirty || zpTickCount() - lastDraw >= kRefreshMilliseconds) {
      Draw();
      // Draw returns early without a context, so buffers are swapped only when there is one.
      if (fWindow && fWindow->GLContext()) fWindow->SwapBuffers();
      lastDraw = zpTickCount();
    }
    zpSleep(kIdleSleepMilliseconds);
  }
}

std::vector<uint8_t> TfrmMain::Snapshot(int32_t& aWidth, int32_t& aHeight) {
  aWidth = aHeight = 0;
  if (!fWindow || !fWindow->GLContext()) return {};
  // Pending events are handled first, so the single frame reflects them.
  zpDispatchEvents();
  Draw();
  // Drawing must finish before the back buffer is read.
  glFinish();
  aWidth = fWindow->ClientWidth();
  aHeight = fWindow->ClientHeight();
  std::vector<uint8_t> bottomUp(static_cast<size_t>(aWidth) * aHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The frame was never swapped, so it is still in the back buffer.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, aWidth, aHeight, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> topDown(bottomUp.size());
  // OpenGL reads return the bottom row first, so the rows are reversed. With a height of 334,
  // output row 0 is input row 333.
  const size_t row = static_cast<size_t>(aWidth) * 3;
  for (int32_t y = 0; y < aHeight; ++y)
    std::copy_n(&bottomUp[row * static_cast<size_t>(aHeight - 1 - y)], row, &topDown[row * static_cast<size_t>(y)]);
  return topDown;
}
