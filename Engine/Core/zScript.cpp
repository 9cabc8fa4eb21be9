/*
 * Parses a script text into a list of commands, then replays them one frame at a time against a
 * TzScriptTarget, either the engine or a test double. Parse checks every line up front and
 * converts times to frame counts, using the step that is in force at that line. Install hands the
 * clocks, key state, random seed and log listener over to the script. After each drawn frame,
 * AfterFrame runs commands until a frame wait, an open scene or log wait, or quit stops it, and
 * then advances the clock by one step. Waits that time out end the run with kWaitFailedExitCode.
 */
#include "zScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "zEngn.h"
#include "zLog.h"
#include "zStreams.h"
#include "zStrings.h"
#include "zUtils.h"
#include "zWindow.h"
#include "Platform/zpFiles.h"
#include "Platform/zpGamepad.h"
#include "Platform/zpKeyNames.h"
#include "Platform/zpKeys.h"
#include "Platform/zpSystem.h"
#include "Platform/zpTime.h"
#include "Platform/zpWindow.h"
#include "Render/zRender.h"
#include "Resources/zPngFile.h"
#include "Scene/zScenes.h"

namespace {

// The clock sources are fed in nanoseconds, and one second is this many ticks of the performance
// counter.
constexpr int64_t kNsPerSecond = 1000000000;
// Files over 4 MiB are refused before they are read.
constexpr int64_t kMaxScriptBytes = 4 * 1024 * 1024;

// Splits a line at blanks; the key command keeps the rest of its line as one name ("Num 3").
std::vector<TzString> Words(std::u16string_view aLine, size_t aMaxWords) {
  // With aMaxWords 0 the limit is never reached, so every blank-separated word is split. With 3,
  // "key down Num 3" gives "key", "down", "Num 3".
  std::vector<TzString> words;
  size_t i = 0;
  while (i < aLine.size()) {
    while (i < aLine.size() && (aLine[i] == u' ' || aLine[i] == u'\t')) ++i;
    if (i >= aLine.size()) break;
    if (words.size() + 1 == aMaxWords) {
      words.push_back(Trim(aLine.substr(i)));
      break;
    }
    size_t end = i;
    while (end < aLine.size() && aLine[end] != u' ' && aLine[end] != u'\t') ++end;
    words.emplace_back(aLine.substr(i, end - i));
    i = end;
  }
  return words;
}

class TzScriptParser {
 public:
  // The file name is held by reference, so the parser must not outlive the caller's string; Parse
  // creates one parser per line inside its loop.
  TzScriptParser(const TzString& aFileName, int32_t aLine) : fFileName(aFileName), fLine(aLine) {}

  [[noreturn]] void Fail(const TzString& aWhat) const {
    throw EzError(fFileName + u":" + IntToStr(fLine) + u": " + aWhat);
  }
  int64_t Integer(const TzString& aText, int64_t aMin, int64_t aMax, const char16_t* aWhat) const {
    const auto value = TryStrToInt(aText);
    // A non-number and a value outside [aMin, aMax] both produce the same message, which shows the
    // allowed range.
    if (!value || *value < aMin || *value > aMax)
      Fail(TzString(aWhat) + u" must be a whole number from " + IntToStr(aMin) + u" to " + IntToStr(aMax) +
           u", not \"" + aText + u"\"");
    return *value;
  }
  uint16_t Coordinate(const TzString& aText) const {
    return static_cast<uint16_t>(Integer(aText, 0, 65535, u"a coordinate"));
  }
  uint8_t Button(const TzString& aText) const {
    // Button names are matched without regard to case; any other name throws, so the function
    // never falls off its end.
    if (SameText(aText, u"left")) return mbLeft;
    if (SameText(aText, u"right")) return mbRight;
    if (SameText(aText, u"middle")) return mbMiddle;
    Fail(u"unknown mouse button \"" + aText + u"\" (left, right or middle)");
  }
  // "2.5s": seconds of game time, at most a day.
  double Seconds(const TzString& aText) const {
    const auto seconds = SecondsOf(aText);
    if (!seconds) Fail(u"bad time \"" + aText + u"\"");
    return *seconds;
  }
  static std::optional<double> SecondsOf(const TzString& aText) {
    // A time needs at least one digit before its "s" or "S": "s" alone, "2" and "2m" give no
    // value.
    if (aText.size() < 2 || (aText.back() != u's' && aText.back() != u'S')) return std::nullopt;
    const auto seconds = TryStrToFloat(std::u16string_view(aText).substr(0, aText.size() - 1));
    // !(x >= 0) also rejects NaN, so only 0 to 86400 seconds (one day) pass.
    if (!seconds || !(*seconds >= 0) || *seconds > 86400) return std::nullopt;
    return seconds;
  }
  void Count(const std::vector<TzString>& aWords, size_t aMin, size_t aMax, const char16_t* aUsage) const {
    if (aWords.size() < aMin || aWords.size() > aMax) Fail(TzString(u"usage: ") + aUsage);
  }

 private:
  const TzString& fFileName;
  int32_t fLine;
};

// A key name of the settings file's table, or a decimal key code.
uint16_t KeyCode(const TzString& aName, const TzScriptParser& aParser) {
  // An all-digit name is a raw key code from 1 to 65535; anything else is looked up by name, and 0
  // from the lookup means unknown.
  if (!aName.empty() && std::all_of(aName.begin(), aName.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    return static_cast<uint16_t>(aParser.Integer(aName, 1, 65535, u"a key code"));
  const uint16_t code = zpKeyCodeOfName(aName);
  if (code == 0) aParser.Fail(u"unknown key \"" + aName + u"\"");
  return code;
}

// The character a key press types, as a Windows program receives it; 0 for none.
char16_t KeyChar(uint16_t aKey, TzShiftState aShift) {
  // Platform control characters come first; otherwise Ctrl or Alt suppress typing.
  if (const char16_t control = zpControlCharOfKey(aKey, aShift)) return control;
  if (aShift & (ssCtrl | ssAlt)) return 0;
  // Letters are lower-case unless Shift is held: 'A' (65) types 'a' (97). Shifted digits type
  // nothing.
  if (aKey >= 'A' && aKey <= 'Z') return static_cast<char16_t>((aShift & ssShift) ? aKey : aKey + 32);
  if (aKey >= '0' && aKey <= '9' && !(aShift & ssShift)) return static_cast<char16_t>(aKey);
  if (aKey == VK_SPACE) return u' ';
  return 0;
}

uint32_t Frames(double aSeconds, uint32_t aFramesPerSecond) {
  // Rounds and clamps to the uint32 range: 2.5 s at 60 frames per second gives 150 frames.
  return static_cast<uint32_t>(ClampRound(aSeconds * aFramesPerSecond, 0, 0xFFFFFFFF));
}

TzpEvent Event(TzpEventKind aKind, TzShiftState aShift) {
  TzpEvent e;
  e.Kind = aKind;
  e.Shift = aShift;
  return e;
}

}  // namespace

std::unique_ptr<TzScript> TzScript::Parse(const TzString& aText, const TzString& aFileName, const TzString& aFolder) {
  std::unique_ptr<TzScript> script(new TzScript());
  script->fFolder = aFolder;
  script->fFileName = aFileName;
  // The step in force while parsing converts second-based times, so "step 30" followed by "wait
  // 2s" becomes 60 frames.
  uint32_t framesPerSecond = kDefaultFramesPerSecond;
  // Every line is counted, including blank and comment lines, so error messages match the line
  // numbers an editor shows.
  int32_t lineNumber = 0;
  size_t start = 0;
  // Using <= also visits the text after the last newline, and one empty line when the text ends in
  // a newline; empty lines are skipped.
  while (start <= aText.size()) {
    size_t end = aText.find(u'\n', start);
    if (end == TzString::npos) end = aText.size();
    std::u16string_view line(aText.data() + start, end - start);
    start = end + 1;
    ++lineNumber;
    const TzString text = Trim(line);
    if (text.empty() || text[0] == u'#') continue;

    const TzScriptParser p(aFileName, lineNumber);
    const std::vector<TzString> first = Words(text, 0);
    // The line is non-empty after trimming, so there is always at least one word.
    const TzString& verb = first[0];
    TzScriptCommand c;
    c.Line = lineNumber;
    if (SameText(verb, u"step")) {
      p.Count(first, 2, 2, u"step FRAMES_PER_SECOND");
      c.Kind = sckStep;
      c.Value = static_cast<uint32_t>(p.Integer(first[1], 1, 1000, u"the step"));
      framesPerSecond = c.Value;
    } else if (SameText(verb, u"wait")) {
      if (first.size() >= 2 && SameText(first[1], u"scene")) {
        p.Count(first, 3, 4, u"wait scene NAME [SECONDSs]");
        c.Kind = sckWaitScene;
        c.FileName = first[2];
        // Seconds keeps the limit as written, for the failure message; Value holds it in frames.
        c.Seconds = first.size() == 4 ? p.Seconds(first[3]) : kDefaultWaitLimitSeconds;
        c.Value = Frames(c.Seconds, framesPerSecond);
      } else {
        p.Count(first, 2, 2, u"wait FRAMES or wait SECONDSs");
        c.Kind = sckWait;
        const TzString& amount = first[1];
        // A trailing "s" marks seconds; otherwise the argument is a plain frame count from 0 to
        // 100000000.
        if (!amount.empty() && (amount.back() == u's' || amount.back() == u'S'))
          c.Value = Frames(p.Seconds(amount), framesPerSecond);
        else
          c.Value = static_cast<uint32_t>(p.Integer(amount, 0, 100000000, u"the frame count"));
      }
    } else if (SameText(verb, u"expect")) {
      // Splitting into at most 3 words keeps the searched text whole, blanks included.
      const std::vector<TzString> w = Words(text, 3);
      if (w.size() < 3 || !SameText(w[1], u"log")) p.Fail(u"usage: expect log TEXT [SECONDSs]");
      c.Kind = sckExpectLog;
      c.FileName = w[2];
      c.Seconds = kDefaultWaitLimitSeconds;
      // A last word like "30s" is the limit, not part of the text.
      const size_t blank = c.FileName.find_last_of(u" \t");
      if (blank != TzString::npos) {
        if (const auto seconds = TzScriptParser::SecondsOf(c.FileName.substr(blank + 1))) {
          c.Seconds = *seconds;
          // "expect log Level loaded 30s" gives the text "Level loaded" with a 30 s limit, which
          // is 1800 frames at 60 frames per second.
          c.FileName = Trim(std::u16string_view(c.FileName).substr(0, blank));
        }
      }
      c.Value = Frames(c.Seconds, framesPerSecond);
    } else if (SameText(verb, u"pad")) {
      p.Count(first, 3, 4, u"pad down|up BUTTON, pad axis AXIS VALUE");
      if (SameText(first[1], u"axis")) {
        p.Count(first, 4, 4, u"pad axis AXIS VALUE");
        c.Kind = sckPadAxis;
        c.Button = zpPadAxisOfName(first[2]);
        if (c.Button == kNoPadAxis) p.Fail(u"unknown pad axis \"" + first[2] + u"\"");
        const bool trigger = c.Button == paLeftTrigger || c.Button == paRightTrigger;
        const auto value = TryStrToFloat(first[3]);
        // Triggers accept 0 to 1, other axes -1 to 1; the ! form also rejects NaN. The position is
        // stored in Seconds.
        if (!value || !(*value >= (trigger ? 0 : -1)) || *value > 1)
          p.Fail(u"an axis position is a number from " + TzString(trigger ? u"0" : u"-1") + u" to 1, not \"" + first[3] + u"\"");
        c.Seconds = *value;
      } else if (SameText(first[1], u"down") || SameText(first[1], u"up")) {
        p.Count(first, 3, 3, u"pad down|up BUTTON");
        c.Kind = SameText(first[1], u"down") ? sckPadDown : sckPadUp;
        c.Button = zpPadButtonOfName(first[2]);
        if (c.Button == kNoPadButton) p.Fail(u"unknown pad button \"" + first[2] + u"\"");
      } else {
        p.Fail(u"usage: pad down|up BUTTON, pad axis AXIS VALUE");
      }
    } else if (SameText(verb, u"key")) {
      // The key name may contain blanks, so everything after "down" or "up" is kept as one word.
      const std::vector<TzString> w = Words(text, 3);
      p.Count(w, 3, 3, u"key down|up NAME");
      if (SameText(w[1], u"down"))
        c.Kind = sckKeyDown;
      else if (SameText(w[1], u"up"))
        c.Kind = sckKeyUp;
      else
        p.Fail(u"usage: key down|up NAME");
      c.Value = KeyCode(w[2], p);
    } else if (SameText(verb, u"mouse")) {
      p.Count(first, 2, 5, u"mouse move X Y, mouse down|up BUTTON X Y");
      if (SameText(first[1], u"move")) {
        p.Count(first, 4, 4, u"mouse move X Y");
        c.Kind = sckMouseMove;
        c.X = p.Coordinate(first[2]);
        c.Y = p.Coordinate(first[3]);
      } else if (SameText(first[1], u"down") || SameText(first[1], u"up")) {
        p.Count(first, 5, 5, u"mouse down|up BUTTON X Y");
        c.Kind = SameText(first[1], u"down") ? sckMouseDown : sckMouseUp;
        c.Button = p.Button(first[2]);
        c.X = p.Coordinate(first[3]);
        c.Y = p.Coordinate(first[4]);
      } else {
        p.Fail(u"usage: mouse move X Y, mouse down|up BUTTON X Y");
      }
    } else if (SameText(verb, u"click")) {
      p.Count(first, 3, 4, u"click X Y [BUTTON]");
      c.Kind = sckClick;
      c.X = p.Coordinate(first[1]);
      c.Y = p.Coordinate(first[2]);
      c.Button = first.size() == 4 ? p.Button(first[3]) : static_cast<uint8_t>(mbLeft);
    } else if (SameText(verb, u"wheel")) {
      p.Count(first, 4, 4, u"wheel X Y NOTCHES");
      c.Kind = sckWheel;
      c.X = p.Coordinate(first[1]);
      c.Y = p.Coordinate(first[2]);
      // One notch is 120 units; the bound of 273 keeps 273 * 120 = 32760 within int16.
      c.Wheel = static_cast<int16_t>(p.Integer(first[3], -273, 273, u"the wheel notches") * 120);
    } else if (SameText(verb, u"screenshot")) {
      p.Count(first, 2, 2, u"screenshot NAME.png");
      c.Kind = sckScreenshot;
      c.FileName = first[1];
      // The name must be longer than ".png" itself and end in it, without regard to case.
      const bool png = c.FileName.size() > 4 && SameText(std::u16string_view(c.FileName).substr(c.FileName.size() - 4), u".png");
      if (!zpIsPlainFileName(c.FileName) || c.FileName.find(u"..") != TzString::npos || !png)
        p.Fail(u"a screenshot is a plain file name ending in .png, written beside the script: \"" + c.FileName + u"\"");
    } else if (SameText(verb, u"quit")) {
      p.Count(first, 1, 1, u"quit");
      c.Kind = sckQuit;
    } else {
      p.Fail(u"unknown command \"" + verb + u"\"");
    }
    // Only lines that parse completely are added, because any fault throws before this point.
    script->fCommands.push_back(std::move(c));
  }
  return script;
}

std::unique_ptr<TzScript> TzScript::LoadFromFile(const TzString& aFileName) {
  // The file is checked for existence and size before it is read, so an oversized file is never
  // loaded.
  if (!zpFileExists(aFileName)) throw EzError(u"Cannot read the script \"" + aFileName + u"\"");
  if (zpFileSize(aFileName) > kMaxScriptBytes) throw EzError(u"The script \"" + aFileName + u"\" is too large");
  TzMemoryStream stream;
  if (!stream.LoadFromFile(aFileName)) throw EzError(u"Cannot read the script \"" + aFileName + u"\"");
  return Parse(StreamToString(stream), aFileName, zpExtractFilePath(aFileName));
}

TzScript::~TzScript() {
  // A script that was never installed leaves the global sources untouched.
  if (!fInstalled) return;
  SetLogListener({});
  zpSetPerformanceCounterSource({});
  zpSetTickCountSource({});
  zpSetUnixTimeSource({});
  zpSetKeyStateSource({});
}

void TzScript::Install() {
  fInstalled = true;
  zpSetPerformanceCounterSource([this] { return fClockNs; }, kNsPerSecond);
  // The tick count is the clock in milliseconds; since the clock starts at one second, the first
  // tick is 1000.
  zpSetTickCountSource([this] { return static_cast<uint32_t>(fClockNs / 1000000); });
  // The backpack's clock and the PDA's dates show in screenshots: one fixed day for every run.
  zpSetUnixTimeSource([this] { return kScriptEpoch + fClockNs / kNsPerSecond; });
  zpSetKeyStateSource([this](uint16_t aKey) { return IsKeyDown(aKey); });
  zpSetMessageBoxSink(true);
  // A fixed seed makes the random sequence the same on every run.
  RandSeed(0);
  SetLogListener([this](const TzString& aLine) {
    // Bounded: a long run that never asks for its lines keeps only the recent ones.
    if (fLogLines.size() >= kMaxKeptLogLines) fLogLines.erase(fLogLines.begin(), fLogLines.begin() + kMaxKeptLogLines / 2);
    fLogLines.push_back(aLine);
  });
}

void TzScript::AfterFrame(TzScriptTarget& aTarget) {
  ++fFrame;
  // This frame's CPU time is measured from where the previous AfterFrame stopped.
  MeasureFrame(aTarget);
  // A "wait 3" set during frame F counts down over frames F+1 to F+3 and lets the next command run
  // at the end of F+3.
  if (fWaitLeft > 0) --fWaitLeft;
  if (fAwaitLeft > 0) --fAwaitLeft;
  // An open scene or log wait blocks further commands until it is met or fails.
  bool open = fAwaiting && !AwaitDone(aTarget);
  while (!open && fWaitLeft == 0 && fNext < fCommands.size()) {
    const TzScriptCommand& c = fCommands[fNext++];
    Run(c, aTarget);
    // Quit stops the loop, so commands after it are not run in this frame.
    if (c.Kind == sckQuit) break;
    // A wait that has just been opened is checked at once, so a condition that already holds costs
    // no frame.
    open = fAwaiting && !AwaitDone(aTarget);
  }
  // Integer division makes the step 16666666 ns at 60 frames per second. A step command run in
  // this frame already changes this advance.
  fClockNs += kNsPerSecond / fFramesPerSecond;
  // The script's own work (screenshots) is no part of the next frame's cost.
  fLastCpuNs = zpProcessCpuTimeNs();
}

void TzScript::MeasureFrame(TzScriptTarget& aTarget) {
  const int64_t now = zpProcessCpuTimeNs();
  // The first frame has no starting point (-1) and is not measured.
  if (fLastCpuNs >= 0) fFrameTimes.Add(aTarget.TopSceneName(), static_cast<double>(now - fLastCpuNs) / 1e6);
}

bool TzScript::LogSeen(const TzString& aText) {
  const auto it = std::find_if(fLogLines.begin(), fLogLines.end(),
                               [&](const TzString& aLine) { return aLine.find(aText) != TzString::npos; });
  if (it == fLogLines.end()) return false;
  // A match consumes the lines up to and including the matching one, so a second expect for the
  // same text needs a new line.
  fLogLines.erase(fLogLines.begin(), it + 1);
  return true;
}

bool TzScript::AwaitDone(TzScriptTarget& aTarget) {
  const TzScriptCommand& c = *fAwaiting;
  const bool met = c.Kind == sckWaitScene ? SameText(aTarget.TopSceneName(), c.FileName) : LogSeen(c.FileName);
  if (met) {
    fAwaiting = nullptr;
    return true;
  }
  // The limit counts down in AfterFrame. A limit of 0 fails on the first check that does not
  // succeed.
  if (fAwaitLeft > 0) return false;
  FailAwait(&aTarget);
  // It returns true on failure too; FailAwait has already emptied the command queue, so the
  // caller's loop stops.
  return true;
}

void TzScript::FailAwait(TzScriptTarget* aTarget) {
  const TzScriptCommand& c = *fAwaiting;
  char seconds[32];
  // %g prints the limit as written, so 30 appears as "30" and 2.5 as "2.5".
  std::snprintf(seconds, sizeof(seconds), "%g", c.Seconds);
  const TzString where = fFileName + u":" + IntToStr(c.Line) + u": ";
  const TzString within = u" within " + FromUtf8(seconds) + u" s";
  const TzString message = c.Kind == sckWaitScene ? where + u"scene " + c.FileName + u" did not start" + within
                                                  : where + u"no log line with \"" + c.FileName + u"\"" + within;
  fAwaiting = nullptr;
  // Skips all remaining commands so that Finished becomes true.
  fNext = fCommands.size();
  fExitCode = kWaitFailedExitCode;
  LogAdd(message);
  zpShowMessageBox(message);
  // EndOfRun passes null because the run is already over and has nothing left to quit.
  if (aTarget) aTarget->Quit();
}

void TzScript::EndOfRun() {
  if (fAwaiting) FailAwait(nullptr);
}

void TzScript::ReportFrameTimes() const {
  for (const TzString& line : fFrameTimes.ReportLines()) {
    LogAdd(line);
    // Each line goes to the log and also to standard output, flushed at the end, so a caller
    // reading stdout sees the report at once.
    std::printf("%s\n", ToUtf8(line).c_str());
  }
  std::fflush(stdout);
}

TzShiftState TzScript::KeyShift() const {
  TzShiftState shift = 0;
  // Modifier state comes only from keys the script holds down, never from the real keyboard.
  if (IsKeyDown(VK_SHIFT)) shift |= ssShift;
  if (IsKeyDown(VK_MENU)) shift |= ssAlt;
  if (IsKeyDown(VK_CONTROL)) shift |= ssCtrl;
  return shift;
}

// Mouse events carry only Shift and Ctrl; Alt is left out.
TzShiftState TzScript::MouseShift() const { return KeyShift() & (ssShift | ssCtrl); }

void TzScript::MoveMouse(uint16_t aX, uint16_t aY, TzScriptTarget& aTarget) {
  // fMouse starts at (-1, -1), a position no parsed coordinate can equal, so the first move is
  // always sent.
  if (fMouse.X == aX && fMouse.Y == aY) return;
  fMouse = {aX, aY};
  TzpEvent e = Event(pekMouseMove, MouseShift());
  e.X = aX;
  e.Y = aY;
  aTarget.Deliver(e);
}

void TzScript::Run(const TzScriptCommand& aCommand, TzScriptTarget& aTarget) {
  const TzScriptCommand& c = aCommand;
  switch (c.Kind) {
    case sckStep: fFramesPerSecond = c.Value; break;
    case sckWait: fWaitLeft = c.Value; break;
    case sckKeyDown: {
      const uint16_t key = static_cast<uint16_t>(c.Value);
      fHeldKeys.insert(key);
      TzpEvent e = Event(pekKeyDown, KeyShift());
      e.Key = key;
      aTarget.Deliver(e);
      // A typed character follows its key-down event, in that order; key-up sends no character.
      if (const char16_t typed = KeyChar(key, e.Shift)) {
        TzpEvent ch = Event(pekChar, e.Shift);
        ch.Char = typed;
        aTarget.Deliver(ch);
      }
      break;
    }
    case sckKeyUp: {
      const uint16_t key = static_cast<uint16_t>(c.Value);
      fHeldKeys.erase(key);
      TzpEvent e = Event(pekKeyUp, KeyShift());
      e.Key = key;
      aTarget.Deliver(e);
      break;
    }
    case sckMouseMove: MoveMouse(c.X, c.Y, aTarget); break;
    case sckMouseDown:
    case sckMouseUp:
    case sckClick: {
      // The pointer is moved first, so the target sees the move before the button at the same
      // position.
      MoveMouse(c.X, c.Y, aTarget);
      TzpEvent e = Event(pekMouseDown, MouseShift());
      e.X = c.X;
      e.Y = c.Y;
      e.Button = c.Button;
      // Down sends only the press, up only the release, and click sends both with the same
      // position and button.
      if (c.Kind != sckMouseUp) aTarget.Deliver(e);
      e.Kind = pekMouseUp;
      if (c.Kind != sckMouseDown) aTarget.Deliver(e);
      break;
    }
    case sckWheel: {
      MoveMouse(c.X, c.Y, aTarget);
      TzpEvent e = Event(pekMouseWheel, MouseShift());
      e.X = c.X;
      e.Y = c.Y;
      e.Wheel = c.Wheel;
      aTarget.Deliver(e);
      break;
    }
    case sckScreenshot: {
      const TzString path = fFolder + c.FileName;
      // A failed screenshot is reported but does not stop the script.
      if (!aTarget.SaveScreenshot(path)) zpShowMessageBox(u"Cannot write the screenshot \"" + path + u"\"");
      break;
    }
    case sckQuit: aTarget.Quit(); break;
    case sckPadDown:
    case sckPadUp: aTarget.PadButton(c.Button, c.Kind == sckPadDown); break;
    case sckPadAxis: aTarget.PadAxis(c.Button, static_cast<float>(c.Seconds)); break;
    case sckWaitScene:
    case sckExpectLog:
      fAwaiting = &c;
      // The wait stores a pointer into fCommands, which does not change after parsing, so the
      // pointer stays valid.
      fAwaitLeft = c.Value;
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// The engine as the target

void TzEngineScriptTarget::Deliver(const TzpEvent& aEvent) {
  // Without a renderer or window the event is dropped.
  if (fEngine.Render() && fEngine.Render()->Window()) fEngine.Render()->Window()->Inject(aEvent);
}

bool TzEngineScriptTarget::SaveScreenshot(const TzString& aFileName) {
  TzRender* render = fEngine.Render();
  return render && SaveScreenshotPng(*render, aFileName);
}

void TzEngineScriptTarget::Quit() { fEngine.Close(); }

void TzEngineScriptTarget::PadButton(uint8_t aButton, bool aDown) { zpVirtualPadButton(aButton, aDown); }

void TzEngineScriptTarget::PadAxis(uint8_t aAxis, float aValue) { zpVirtualPadAxis(aAxis, aValue); }

TzString TzEngineScriptTarget::TopSceneName() {
  TzScenes* scenes = fEngine.Scenes();
  // The last item of the scene list is the one on top.
  return scenes && scenes->Count() > 0 ? SceneClassName(*scenes->Items(scenes->Count() - 1)) : TzString();
}

bool SaveScreenshotPng(TzRender& aRender, const TzString& aFileName) {
  const int32_t width = aRender.Width(), height = aRender.Height();
  if (width <= 0 || height <= 0) return false;
  // Four bytes per pixel: 1024 x 768 needs 3145728 bytes.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  aRender.ReadPixels(0, 0, width, height, pixels.data());
  return WritePngFile(aFileName, {pixels.data(), width, height, 4, true});
}
