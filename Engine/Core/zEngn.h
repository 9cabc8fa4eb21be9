// The engine: owns the controllers of the running game and binds the render window's
// per-frame callback and input events to them.
#pragma once

#include <array>
#include <exception>
#include <memory>

#include "zTypes.h"

class TzCounter;
class TzDisplay;
class TzInput;
class TzSFSLoader;
class TzSoundManager;
class TzRender;
class TzScenes;
class TzScript;
class TzScriptTarget;

// Thrown at a safe point of the start-up (between two resources) once an exit signal asked
// the program to close: the start-up stops there and the run ends with the usual shut-down.
class EzCloseRequested : public std::exception {
 public:
  const char* what() const noexcept override { return "close requested during start-up"; }
};

class TzEngine {
 public:
  // Creates the controllers in their logged order.
  TzEngine();
  // Frees them in their logged order.
  ~TzEngine();
  TzEngine(const TzEngine&) = delete;
  TzEngine& operator=(const TzEngine&) = delete;

  // Creates the renderer, runs the main loop until the window closes, frees the renderer.
  void Run();
  // Asks the window to close; the loop ends after the current pass.
  void Close();

  TzDisplay& Display() { return *fDisplay; }
  TzInput& Input() { return *fInput; }
  TzSFSLoader& SFS() { return *fSFS; }
  TzSoundManager& Sound() { return *fSound; }
  TzCounter& Counter() { return *fCounter; }
  // Exists only while Run executes (after the hardware check).
  TzScenes* Scenes() { return fScenes.get(); }
  // Exists only while Run executes.
  TzRender* Render() { return fRender.get(); }
  const TzCallback& EnterPoint() const { return fEnterPoint; }
  void SetEnterPoint(TzCallback aEnterPoint) { fEnterPoint = std::move(aEnterPoint); }
  // A scripted run drives the frames from now on (the script stays the caller's); real input is
  // ignored and the window counts as active. Call it once the renderer exists (the enter point).
  void SetScript(TzScript* aScript);
  float UpdateSpeedMultiplier() const { return fUpdateSpeedMultiplier; }
  void SetUpdateSpeedMultiplier(float aValue) { fUpdateSpeedMultiplier = aValue; }

 private:
  void BindWindowEvents();
  bool WindowActive() const;
  void DoRender();
  void DoPauseWindow();
  void DoResumeWindow();
  void DoSecond() {}
  // The pad's menu buttons reach the scenes as the keys they stand for, on press and release.
  void DeliverPadKeys();
  // Throws EzCloseRequested when an exit signal came before the main loop ran.
  void CheckStartUpNotInterrupted() const;

  std::unique_ptr<TzCounter> fCounter;
  std::unique_ptr<TzRender> fRender;
  std::unique_ptr<TzScenes> fScenes;
  TzScript* fScript = nullptr;
  std::unique_ptr<TzScriptTarget> fScriptTarget;
  TzCallback fEnterPoint;
  std::unique_ptr<TzDisplay> fDisplay;
  std::unique_ptr<TzInput> fInput;
  std::unique_ptr<TzSFSLoader> fSFS;
  std::unique_ptr<TzSoundManager> fSound;
  float fUpdateSpeedMultiplier = 1.0f;
  std::array<bool, 32> fPadKeysDown{};
  bool fLoopRunning = false;  // from the first frame on: a signal is the window's close then
};

extern TzEngine* gEngine;

// A pad button pressed or released, as the scenes get it: the button's own code
// (kPadKeyBase + button), then the key it stands for in menus with its character, if any.
void DeliverPadButton(TzScenes& aScenes, uint8_t aButton, bool aDown);
