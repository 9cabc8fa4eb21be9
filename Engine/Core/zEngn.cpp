/*
 * Owns the engine's controllers and drives each frame. The constructor creates the display, input,
 * file system, sound and clock in that order. Run adds the renderer and the scene list, binds the
 * window callbacks, calls the entry point and enters the render loop, then frees the scenes and
 * the renderer when the loop returns. Each frame arrives as DoRender, which advances the clock and
 * passes the scaled step to input and scenes before sound runs. The destructor frees each user
 * before the controllers it uses.
 */
#include "zEngn.h"

#include "zApplication.h"
#include "zCounter.h"
#include "zDisplay.h"
#include "zInput.h"
#include "zLog.h"
#include "zScript.h"
#include "zSysInfo.h"
#include "zSysUtils.h"
#include "zWindow.h"
#include "Platform/zpDisplay.h"
#include "Platform/zpGamepad.h"
#include "Platform/zpKeys.h"
#include "Render/zGLEffects.h"
#include "Render/zGLRender.h"
#include "Render/zGLShader.h"
#include "Render/zRender.h"
#include "Resources/zSFS.h"
#include "Scene/zScenes.h"
#include "Sound/zSound.h"

TzEngine* gEngine = nullptr;

TzEngine::TzEngine() {
  LogAdd(u"Creating Display controller...");
  fDisplay = std::make_unique<TzDisplay>();
  LogAdd(u"Creating Input controller...");
  // A scripted run takes only its own virtual pad: the same frames on every machine.
  zpGamepadsStart(IsParamPresent(u"script"));
  // Input and the clock both ask WindowActive, which is false until the renderer and its window
  // exist.
  fInput = std::make_unique<TzInput>(gApp->Settings(), nullptr, [this] { return WindowActive(); });
  LogAdd(u"Creating FileSystem controller...");
  fSFS = std::make_unique<TzSFSLoader>(gApp->MediaDir());
  LogAdd(u"Creating Sound controller...");
  fSound = std::make_unique<TzSoundManager>(gApp->Settings(), fSFS.get(), fInput.get());
  LogAdd(u"Creating Time controller...");
  fCounter = std::make_unique<TzCounter>([this] { return WindowActive(); });
  gSoundManager = fSound.get();
  // Before each resource load during start-up, a pending close request throws EzCloseRequested,
  // and Run catches it.
  fSFS->SetOnBeforeLoad([this] { CheckStartUpNotInterrupted(); });
}

TzEngine::~TzEngine() {
  // After an exception out of Run the renderer still lives; it uses the controllers. The
  // scenes hold its textures and go first.
  fScenes.reset();
  fRender.reset();
  LogAdd(u"Close Sound controller...");
  gSoundManager = nullptr;
  fSound.reset();
  LogAdd(u"Close Display controller...");
  fDisplay.reset();
  LogAdd(u"Close Input controller...");
  fInput.reset();
  // Gamepads stop only after the input controller that reads them is freed.
  zpGamepadsStop();
  LogAdd(u"Close Time controller...");
  fCounter.reset();
  LogAdd(u"Close FileSystem controller...");
  fSFS.reset();
}

bool TzEngine::WindowActive() const { return fRender && fRender->Window() && fRender->Window()->Active(); }

void TzEngine::CheckStartUpNotInterrupted() const {
  // Once DoRender has set fLoopRunning, this check no longer throws.
  if (!fLoopRunning && zpExitSignalCloseRequested()) throw EzCloseRequested();
}

void TzEngine::Run() {
  if (zpExitSignalCloseRequested()) return;  // asked to exit while the controllers started
  LogAdd(u"Creating Rendering controller...");
  SetGLShaderClass(TzGLShader::Create);
  SetGLEffectsClass(TzGLEffects::Create);
  fRender = std::make_unique<TzGLRender>();
  LogSystemInfo();
  gRender = fRender.get();
  // The "ignr_errs" switch lets the game run even when the renderer's check fails.
  if (fRender->Check() || IsParamPresent(u"ignr_errs")) {
    fScenes = std::make_unique<TzScenes>();
    BindWindowEvents();
    LogAdd(u"Starting Rendering...");
    try {
      if (fEnterPoint) fEnterPoint();
      fRender->Run();
    } catch (const EzCloseRequested&) {
      // Stopped between two resources, before the loop ran.
    }
    // The scenes are cleared and freed before the renderer is reset below, since they hold its
    // textures.
    fScenes->Clear();
    fScenes.reset();
  }
  LogAdd(u"Close Rendering controller...");
  fRender.reset();
  gRender = nullptr;
}

void TzEngine::Close() {
  if (fRender) fRender->Close();
}

void TzEngine::BindWindowEvents() {
  fCounter->SetOnSecondEvent([this] { DoSecond(); });
  TzRenderWindow* window = fRender->Window();
  window->SetCaption(gApp->Title());
  window->SetOnRender([this] { DoRender(); });
  window->SetOnPauseWindow([this] { DoPauseWindow(); });
  window->SetOnResumeWindow([this] { DoResumeWindow(); });
  window->SetOnChar([this](char16_t aChar) { fScenes->DoChar(aChar); });
  window->SetOnKeyDown([this](uint16_t& aKey, TzShiftState aShift) { fScenes->DoKeyDown(aKey, aShift); });
  window->SetOnKeyUp([this](uint16_t& aKey, TzShiftState aShift) { fScenes->DoKeyUp(aKey, aShift); });
  window->SetOnMouseMove([this](uint16_t aX, uint16_t aY, TzShiftState aShift) { fScenes->DoMouseMove(aX, aY, aShift); });
  window->SetOnMouseDown([this](uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift) {
    fScenes->DoMouseDown(aX, aY, aButton, aShift);
  });
  window->SetOnMouseUp([this](uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift) {
    fScenes->DoMouseUp(aX, aY, aButton, aShift);
  });
  window->SetOnMouseWheel([this](uint16_t aX, uint16_t aY, int16_t aWheel) { fScenes->DoMouseWheel(aX, aY, aWheel); });
}

void TzEngine::DoRender() {
  // From the first frame on, start-up can no longer be interrupted through
  // CheckStartUpNotInterrupted.
  fLoopRunning = true;
  fCounter->Update();
  // Only the step handed to input and scenes is scaled; the clock's own time is not.
  const float dt = fUpdateSpeedMultiplier * fCounter->TimeDelta();
  // Pad events go out before the input and scene updates, so scenes see them in this frame.
  DeliverPadKeys();
  fInput->Update(dt);
  fScenes->Update(dt);
  fSound->Update();
  // With no scenes left, the render loop is asked to close.
  if (fScenes->Count() == 0) Close();
  if (fScript) fScript->AfterFrame(*fScriptTarget);
}

void DeliverPadButton(TzScenes& aScenes, uint8_t aButton, bool aDown) {
  // The button's own code first (a pad field takes it), then the key it stands for.
  const auto padKey = static_cast<uint16_t>(kPadKeyBase + aButton);
  const uint16_t key = zpPadUIKey(aButton);
  if (!aDown) {
    aScenes.DoKeyUp(padKey, 0);
    if (key) aScenes.DoKeyUp(key, 0);
    return;
  }
  aScenes.DoKeyDown(padKey, 0);
  if (!key) return;
  aScenes.DoKeyDown(key, 0);
  // A character is sent only when the key maps to a control character.
  if (const char16_t typed = zpControlCharOfKey(key, 0)) aScenes.DoChar(typed);
}

void TzEngine::DeliverPadKeys() {
  // While the window is inactive every button counts as up, so buttons held when it loses focus
  // get one key-up each.
  const bool active = WindowActive();
  for (int b = 0; b < kPadButtonCount; ++b) {
    const auto button = static_cast<uint8_t>(b);
    const bool down = active && zpIsPadButtonDown(button);
    // Only changes are delivered; fPadKeysDown holds each button's state from the previous frame.
    if (down == fPadKeysDown[b]) continue;
    fPadKeysDown[b] = down;
    DeliverPadButton(*fScenes, button, down);
  }
}

void TzEngine::SetScript(TzScript* aScript) {
  fScript = aScript;
  // A script target is created only while a script is set. The window is told only if the renderer
  // and its window exist.
  fScriptTarget = aScript ? std::make_unique<TzEngineScriptTarget>(*this) : nullptr;
  if (fRender && fRender->Window()) fRender->Window()->SetScripted(aScript != nullptr);
}

void TzEngine::DoPauseWindow() { fSound->Pause(); }

void TzEngine::DoResumeWindow() { fSound->Resume(); }
