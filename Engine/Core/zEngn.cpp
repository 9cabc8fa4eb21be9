#include "zEngn.h"

#include "zApplication.h"
#include "zCounter.h"
#include "zDisplay.h"
#include "zInput.h"
#include "zLog.h"
#include "zSysInfo.h"
#include "zSysUtils.h"
#include "zWindow.h"
#include "Platform/zpDisplay.h"
#include "Render/zGLEffects.h"
#include "Render/zGLRender.h"
#include "Render/zGLShader.h"
#include "Render/zRender.h"
#include "Resources/zSFS.h"
#include "Sound/zSound.h"

TzEngine* gEngine = nullptr;

TzEngine::TzEngine() {
  LogAdd(u"Creating Display controller...");
  fDisplay = std::make_unique<TzDisplay>();
  LogAdd(u"Creating Input controller...");
  fInput = std::make_unique<TzInput>(gApp->Settings(), nullptr, [this] { return WindowActive(); });
  LogAdd(u"Creating FileSystem controller...");
  fSFS = std::make_unique<TzSFSLoader>(gApp->MediaDir());
  LogAdd(u"Creating Sound controller...");
  fSound = std::make_unique<TzSoundManager>(gApp->Settings(), fSFS.get(), fInput.get());
  LogAdd(u"Creating Time controller...");
  fCounter = std::make_unique<TzCounter>([this] { return WindowActive(); });
  gSoundManager = fSound.get();
  fSFS->SetOnBeforeLoad([this] { CheckStartUpNotInterrupted(); });
}

TzEngine::~TzEngine() {
  // After an exception out of Run the renderer still lives; it uses the controllers.
  fRender.reset();
  LogAdd(u"Close Sound controller...");
  gSoundManager = nullptr;
  fSound.reset();
  LogAdd(u"Close Display controller...");
  fDisplay.reset();
  LogAdd(u"Close Input controller...");
  fInput.reset();
  LogAdd(u"Close Time controller...");
  fCounter.reset();
  LogAdd(u"Close FileSystem controller...");
  fSFS.reset();
}

bool TzEngine::WindowActive() const { return fRender && fRender->Window() && fRender->Window()->Active(); }

void TzEngine::CheckStartUpNotInterrupted() const {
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
  if (fRender->Check() || IsParamPresent(u"ignr_errs")) {
    BindWindowEvents();
    LogAdd(u"Starting Rendering...");
    try {
      if (fEnterPoint) fEnterPoint();
      fRender->Run();
    } catch (const EzCloseRequested&) {
      // Stopped between two resources, before the loop ran.
    }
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
}

void TzEngine::DoRender() {
  fLoopRunning = true;
  fCounter->Update();
  const float dt = fUpdateSpeedMultiplier * fCounter->TimeDelta();
  fInput->Update(dt);
  fSound->Update();
}

void TzEngine::DoPauseWindow() { fSound->Pause(); }

void TzEngine::DoResumeWindow() { fSound->Resume(); }
