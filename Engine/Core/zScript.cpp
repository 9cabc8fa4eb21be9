#include "zScript.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zEngn.h"
#include "zStreams.h"
#include "zStrings.h"
#include "zUtils.h"
#include "zWindow.h"
#include "Platform/zpFiles.h"
#include "Platform/zpKeyNames.h"
#include "Platform/zpKeys.h"
#include "Platform/zpSystem.h"
#include "Platform/zpTime.h"
#include "Platform/zpWindow.h"
#include "Render/zRender.h"
#include "Resources/zPngFile.h"

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kMaxScriptBytes = 4 * 1024 * 1024;

// Splits a line at blanks; the key command keeps the rest of its line as one name ("Num 3").
std::vector<TzString> Words(std::u16string_view aLine, size_t aMaxWords) {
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
  TzScriptParser(const TzString& aFileName, int32_t aLine) : fFileName(aFileName), fLine(aLine) {}

  [[noreturn]] void Fail(const TzString& aWhat) const {
    throw EzError(fFileName + u":" + IntToStr(fLine) + u": " + aWhat);
  }
  int64_t Integer(const TzString& aText, int64_t aMin, int64_t aMax, const char16_t* aWhat) const {
    const auto value = TryStrToInt(aText);
    if (!value || *value < aMin || *value > aMax)
      Fail(TzString(aWhat) + u" must be a whole number from " + IntToStr(aMin) + u" to " + IntToStr(aMax) +
           u", not \"" + aText + u"\"");
    return *value;
  }
  uint16_t Coordinate(const TzString& aText) const {
    return static_cast<uint16_t>(Integer(aText, 0, 65535, u"a coordinate"));
  }
  uint8_t Button(const TzString& aText) const {
    if (SameText(aText, u"left")) return mbLeft;
    if (SameText(aText, u"right")) return mbRight;
    if (SameText(aText, u"middle")) return mbMiddle;
    Fail(u"unknown mouse button \"" + aText + u"\" (left, right or middle)");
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
  if (!aName.empty() && std::all_of(aName.begin(), aName.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    return static_cast<uint16_t>(aParser.Integer(aName, 1, 65535, u"a key code"));
  const uint16_t code = zpKeyCodeOfName(aName);
  if (code == 0) aParser.Fail(u"unknown key \"" + aName + u"\"");
  return code;
}

// The character a key press types, as a Windows program receives it; 0 for none.
char16_t KeyChar(uint16_t aKey, TzShiftState aShift) {
  if (const char16_t control = zpControlCharOfKey(aKey, aShift)) return control;
  if (aShift & (ssCtrl | ssAlt)) return 0;
  if (aKey >= 'A' && aKey <= 'Z') return static_cast<char16_t>((aShift & ssShift) ? aKey : aKey + 32);
  if (aKey >= '0' && aKey <= '9' && !(aShift & ssShift)) return static_cast<char16_t>(aKey);
  if (aKey == VK_SPACE) return u' ';
  return 0;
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
  uint32_t framesPerSecond = kDefaultFramesPerSecond;
  int32_t lineNumber = 0;
  size_t start = 0;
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
    const TzString& verb = first[0];
    TzScriptCommand c;
    c.Line = lineNumber;
    if (SameText(verb, u"step")) {
      p.Count(first, 2, 2, u"step FRAMES_PER_SECOND");
      c.Kind = sckStep;
      c.Value = static_cast<uint32_t>(p.Integer(first[1], 1, 1000, u"the step"));
      framesPerSecond = c.Value;
    } else if (SameText(verb, u"wait")) {
      p.Count(first, 2, 2, u"wait FRAMES or wait SECONDSs");
      c.Kind = sckWait;
      const TzString& amount = first[1];
      if (!amount.empty() && (amount.back() == u's' || amount.back() == u'S')) {
        const auto seconds = TryStrToFloat(std::u16string_view(amount).substr(0, amount.size() - 1));
        if (!seconds || !(*seconds >= 0) || *seconds > 86400) p.Fail(u"bad time \"" + amount + u"\"");
        c.Value = static_cast<uint32_t>(ClampRound(*seconds * framesPerSecond, 0, 0xFFFFFFFF));
      } else {
        c.Value = static_cast<uint32_t>(p.Integer(amount, 0, 100000000, u"the frame count"));
      }
    } else if (SameText(verb, u"key")) {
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
      c.Wheel = static_cast<int16_t>(p.Integer(first[3], -273, 273, u"the wheel notches") * 120);
    } else if (SameText(verb, u"screenshot")) {
      p.Count(first, 2, 2, u"screenshot NAME.png");
      c.Kind = sckScreenshot;
      c.FileName = first[1];
      const bool png = c.FileName.size() > 4 && SameText(std::u16string_view(c.FileName).substr(c.FileName.size() - 4), u".png");
      if (!zpIsPlainFileName(c.FileName) || c.FileName.find(u"..") != TzString::npos || !png)
        p.Fail(u"a screenshot is a plain file name ending in .png, written beside the script: \"" + c.FileName + u"\"");
    } else if (SameText(verb, u"quit")) {
      p.Count(first, 1, 1, u"quit");
      c.Kind = sckQuit;
    } else {
      p.Fail(u"unknown command \"" + verb + u"\"");
    }
    script->fCommands.push_back(std::move(c));
  }
  return script;
}

std::unique_ptr<TzScript> TzScript::LoadFromFile(const TzString& aFileName) {
  if (!zpFileExists(aFileName)) throw EzError(u"Cannot read the script \"" + aFileName + u"\"");
  if (zpFileSize(aFileName) > kMaxScriptBytes) throw EzError(u"The script \"" + aFileName + u"\" is too large");
  TzMemoryStream stream;
  if (!stream.LoadFromFile(aFileName)) throw EzError(u"Cannot read the script \"" + aFileName + u"\"");
  return Parse(StreamToString(stream), aFileName, zpExtractFilePath(aFileName));
}

TzScript::~TzScript() {
  if (!fInstalled) return;
  zpSetPerformanceCounterSource({});
  zpSetTickCountSource({});
  zpSetKeyStateSource({});
}

void TzScript::Install() {
  fInstalled = true;
  zpSetPerformanceCounterSource([this] { return fClockNs; }, kNsPerSecond);
  zpSetTickCountSource([this] { return static_cast<uint32_t>(fClockNs / 1000000); });
  zpSetKeyStateSource([this](uint16_t aKey) { return IsKeyDown(aKey); });
  zpSetMessageBoxSink(true);
  RandSeed(0);
}

void TzScript::AfterFrame(TzScriptTarget& aTarget) {
  ++fFrame;
  if (fWaitLeft > 0) --fWaitLeft;
  while (fWaitLeft == 0 && fNext < fCommands.size()) {
    const TzScriptCommand& c = fCommands[fNext++];
    Run(c, aTarget);
    if (c.Kind == sckQuit) break;
  }
  fClockNs += kNsPerSecond / fFramesPerSecond;
}

TzShiftState TzScript::KeyShift() const {
  TzShiftState shift = 0;
  if (IsKeyDown(VK_SHIFT)) shift |= ssShift;
  if (IsKeyDown(VK_MENU)) shift |= ssAlt;
  if (IsKeyDown(VK_CONTROL)) shift |= ssCtrl;
  return shift;
}

TzShiftState TzScript::MouseShift() const { return KeyShift() & (ssShift | ssCtrl); }

void TzScript::MoveMouse(uint16_t aX, uint16_t aY, TzScriptTarget& aTarget) {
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
      MoveMouse(c.X, c.Y, aTarget);
      TzpEvent e = Event(pekMouseDown, MouseShift());
      e.X = c.X;
      e.Y = c.Y;
      e.Button = c.Button;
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
      if (!aTarget.SaveScreenshot(path)) zpShowMessageBox(u"Cannot write the screenshot \"" + path + u"\"");
      break;
    }
    case sckQuit: aTarget.Quit(); break;
  }
}

// ---------------------------------------------------------------------------------------------
// The engine as the target

void TzEngineScriptTarget::Deliver(const TzpEvent& aEvent) {
  if (fEngine.Render() && fEngine.Render()->Window()) fEngine.Render()->Window()->Inject(aEvent);
}

bool TzEngineScriptTarget::SaveScreenshot(const TzString& aFileName) {
  TzRender* render = fEngine.Render();
  return render && SaveScreenshotPng(*render, aFileName);
}

void TzEngineScriptTarget::Quit() { fEngine.Close(); }

bool SaveScreenshotPng(TzRender& aRender, const TzString& aFileName) {
  const int32_t width = aRender.Width(), height = aRender.Height();
  if (width <= 0 || height <= 0) return false;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  aRender.ReadPixels(0, 0, width, height, pixels.data());
  return WritePngFile(aFileName, {pixels.data(), width, height, 4, true});
}
