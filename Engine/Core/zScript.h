// Scripted runs: timed input at a fixed time step, screenshots and a normal quit, read from a
// text file. The same script gives the same frames: the clocks, the key state and the random
// source follow the script, never the machine.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "zFrameTimes.h"
#include "zTypes.h"

class TzEngine;
class TzRender;
struct TzpEvent;

enum TzScriptCommandKind : uint8_t {
  sckStep,        // Value: frames per second of game time
  sckWait,        // Value: frames
  sckKeyDown,     // Value: key code
  sckKeyUp,
  sckMouseMove,   // X, Y
  sckMouseDown,   // X, Y, Button
  sckMouseUp,
  sckClick,       // X, Y, Button: down and up
  sckWheel,       // X, Y, Wheel (in multiples of 120)
  sckScreenshot,  // FileName, beside the script
  sckQuit,
  sckWaitScene,   // FileName: the scene's class name; Value: the limit in frames, Seconds as written
  sckExpectLog,   // FileName: text a log line contains; Value, Seconds: the limit
  sckPadDown,     // Button: the pad button
  sckPadUp,
  sckPadAxis,     // Button: the axis; Seconds: its position (-1 .. 1, triggers 0 .. 1)
};

struct TzScriptCommand {
  TzScriptCommandKind Kind = sckWait;
  uint32_t Value = 0;
  uint16_t X = 0, Y = 0;
  uint8_t Button = 0;
  int16_t Wheel = 0;
  TzString FileName;
  double Seconds = 0;
  int32_t Line = 0;
};

// What a script drives: the running engine, or a stand-in in tests.
class TzScriptTarget {
 public:
  virtual ~TzScriptTarget() = default;
  // An input event as the window would raise it.
  virtual void Deliver(const TzpEvent& aEvent) = 0;
  // The frame just drawn, as the player sees it, into a PNG file.
  virtual bool SaveScreenshot(const TzString& aFileName) = 0;
  virtual void Quit() = 0;
  // The class name of the scene on top ("TzsGameMenu"); empty without scenes.
  virtual TzString TopSceneName() = 0;
  // The script's pad: a button pressed or released, an axis moved.
  virtual void PadButton(uint8_t aButton, bool aDown) = 0;
  virtual void PadAxis(uint8_t aAxis, float aValue) = 0;
};

class TzScript {
 public:
  static constexpr uint32_t kDefaultFramesPerSecond = 60;
  static constexpr double kDefaultWaitLimitSeconds = 60;
  // The exit code of a run whose wait for a scene or a log line ran out.
  static constexpr int kWaitFailedExitCode = 2;
  // The wall clock of a scripted run at its start: 1 January 2026, 12:00 UTC.
  static constexpr int64_t kScriptEpoch = 1767268800;

  // Parses a whole script. A bad line raises EzError "<aFileName>:<line>: <what is wrong>".
  // Screenshots are written into aFolder (with its trailing separator).
  static std::unique_ptr<TzScript> Parse(const TzString& aText, const TzString& aFileName, const TzString& aFolder);
  // Reads and parses a script file; an unreadable file raises EzError naming it.
  static std::unique_ptr<TzScript> LoadFromFile(const TzString& aFileName);
  // Gives the clocks and the key state back to the system.
  ~TzScript();

  // From now on the performance counter, the millisecond tick and the wall clock advance by the
  // script's step once per frame, the key state is the script's, the random source starts from one seed and
  // message boxes go to stderr without waiting.
  void Install();
  // Run after each drawn frame: the commands up to the next wait (input reaches the next
  // frame, a screenshot saves this one), then the clocks step on.
  void AfterFrame(TzScriptTarget& aTarget);

  const std::vector<TzScriptCommand>& Commands() const { return fCommands; }
  uint32_t FramesPerSecond() const { return fFramesPerSecond; }
  uint64_t Frame() const { return fFrame; }
  bool Finished() const { return fNext >= fCommands.size() && fWaitLeft == 0 && !fAwaiting; }
  // 0, or kWaitFailedExitCode once a wait ran out (the run was then told to quit).
  int ExitCode() const { return fExitCode; }
  // The run is over: a wait still open fails as if its time had run out.
  void EndOfRun();
  // The CPU time of each frame, filed under the scene on top.
  const TzFrameTimes& FrameTimes() const { return fFrameTimes; }
  // The frame-time report to standard output and the log.
  void ReportFrameTimes() const;
  bool IsKeyDown(uint16_t aKey) const { return fHeldKeys.contains(aKey); }

 private:
  TzScript() = default;
  void Run(const TzScriptCommand& aCommand, TzScriptTarget& aTarget);
  // Whether the open wait is over (met, or failed at its limit).
  bool AwaitDone(TzScriptTarget& aTarget);
  void FailAwait(TzScriptTarget* aTarget);
  bool LogSeen(const TzString& aText);
  void MeasureFrame(TzScriptTarget& aTarget);
  void MoveMouse(uint16_t aX, uint16_t aY, TzScriptTarget& aTarget);
  TzShiftState KeyShift() const;
  TzShiftState MouseShift() const;

  static constexpr size_t kMaxKeptLogLines = 20000;

  std::vector<TzScriptCommand> fCommands;
  TzString fFileName;
  TzString fFolder;
  size_t fNext = 0;
  uint32_t fWaitLeft = 0;
  uint32_t fFramesPerSecond = kDefaultFramesPerSecond;
  uint64_t fFrame = 0;
  int64_t fClockNs = 1000000000;  // the tick count starts at one second
  std::set<uint16_t> fHeldKeys;
  TzPoint2i fMouse{-1, -1};
  bool fInstalled = false;
  // The wait for a scene or a log line in progress, and the frames it has left.
  const TzScriptCommand* fAwaiting = nullptr;
  uint32_t fAwaitLeft = 0;
  // Log lines not yet matched by an "expect log" (a match spends the lines up to it).
  std::vector<TzString> fLogLines;
  int fExitCode = 0;
  TzFrameTimes fFrameTimes;
  int64_t fLastCpuNs = -1;
};

// The running engine as a script's target: events through the render window, screenshots of the
// window's back buffer, quitting through TzEngine::Close.
class TzEngineScriptTarget : public TzScriptTarget {
 public:
  explicit TzEngineScriptTarget(TzEngine& aEngine) : fEngine(aEngine) {}
  void Deliver(const TzpEvent& aEvent) override;
  bool SaveScreenshot(const TzString& aFileName) override;
  void Quit() override;
  TzString TopSceneName() override;
  void PadButton(uint8_t aButton, bool aDown) override;
  void PadAxis(uint8_t aAxis, float aValue) override;

 private:
  TzEngine& fEngine;
};

// The renderer's current frame (its window's client area) as an RGB PNG file.
bool SaveScreenshotPng(TzRender& aRender, const TzString& aFileName);
