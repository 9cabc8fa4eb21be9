// The report window: a small dark tool window with one read-only memo that lists the report.
// Its text is put on the clipboard as soon as it is made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/zTypes.h"
#include "piMemo.h"
#include "piReport.h"

class TzpWindow;
struct TzpEvent;
class TpiGLText;

class TfrmMain {
 public:
  // Without a window (aWithWindow false) the form only gathers the report: nothing is shown
  // and nothing goes to the clipboard.
  explicit TfrmMain(bool aWithWindow);
  ~TfrmMain();
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;

  // Fills the memo: the OpenGL, memory and processor reports and the system facts, then puts
  // the text on the clipboard. Raises EzError when no OpenGL context can be made; the memo
  // then stays empty and nothing is copied.
  void FormCreate();
  const std::vector<TzString>& Lines() const { return mLog; }

  // Shows the window, drawing through its own double-buffered context. Raises EzError when
  // that context cannot be made (the window stays, undrawn).
  void Show();
  // Serves the window (scrolling, redraws, paste requests) until its close box.
  void Run();
  // Draws once and returns the client area as rows of RGB bytes from the top down.
  std::vector<uint8_t> Snapshot(int32_t& aWidth, int32_t& aHeight);

 private:
  void OpenGLReport();
  void MemoryReport();
  void ProcessorReport();
  void SystemReport();
  void HandleEvent(const TzpEvent& aEvent);
  void Draw();

  TpiFacts fFacts;
  std::vector<TzString> mLog;
  std::unique_ptr<TzpWindow> fWindow;
  std::unique_ptr<TpiGLText> fText;
  TpiMemo fMemo;
  bool fDirty = true;
  bool fClosed = false;
};
