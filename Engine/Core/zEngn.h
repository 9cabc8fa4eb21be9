// The engine: owns the controllers of the running game and binds the render window's
// per-frame callback and input events to them.
#pragma once

#include <memory>

#include "zTypes.h"

class TzCounter;
class TzDisplay;
class TzInput;
class TzSFSLoader;
class TzSoundManager;
class TzRender;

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
  // Exists only while Run executes.
  TzRender* Render() { return fRender.get(); }
  const TzCallback& EnterPoint() const { return fEnterPoint; }
  void SetEnterPoint(TzCallback aEnterPoint) { fEnterPoint = std::move(aEnterPoint); }
  float UpdateSpeedMultiplier() const { return fUpdateSpeedMultiplier; }
  void SetUpdateSpeedMultiplier(float aValue) { fUpdateSpeedMultiplier = aValue; }

 private:
  void BindWindowEvents();
  bool WindowActive() const;
  void DoRender();
  void DoPauseWindow();
  void DoResumeWindow();
  void DoSecond() {}

  std::unique_ptr<TzCounter> fCounter;
  std::unique_ptr<TzRender> fRender;
  TzCallback fEnterPoint;
  std::unique_ptr<TzDisplay> fDisplay;
  std::unique_ptr<TzInput> fInput;
  std::unique_ptr<TzSFSLoader> fSFS;
  std::unique_ptr<TzSoundManager> fSound;
  float fUpdateSpeedMultiplier = 1.0f;
};

extern TzEngine* gEngine;
