/*
 * Runs a standard scene. Initializate builds the UI (an FPS label and a subtitle box) and the
 * sprite layers, and Finalizate tears them down. Each Update then works in a fixed order: fade and
 * brightness timers write the post-effect colours, the subtitle timeout and timed callbacks run,
 * the world layers are drawn inside the effects capture, the screen layer and UI are drawn inside
 * or outside it as their flags say, and the pause key is polled. Input goes to the UI unless the
 * scene is locked. The world layers' cameras follow one position, each scaled by its parallax
 * factor.
 */
#include "Scene/zStdScene.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/zApplication.h"
#include "Core/zLangUtils.h"
#include "Core/zCounter.h"
#include "Core/zEngn.h"
#include "Core/zInput.h"
#include "Platform/zpKeys.h"
#include "Platform/zpTime.h"
#include "Render/zRender.h"
#include "Sound/zSound.h"
#include "Core/zStrings.h"
#include "UI/zUI_Animation.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_Fonts.h"
#include "UI/zUI_Skins.h"

namespace {

// A function-local static, so one theme is shared by every scene: SetThemeClass replaces it and
// Initializate hands it to the new UI.
TzUI_ThemeClass& ThemeClass() {
  static TzUI_ThemeClass themeClass;
  return themeClass;
}

// The subtitle box: room around the text, and the least gap to the view's sides.
constexpr float kSubTitlePaddingX = 50, kSubTitlePaddingY = 20, kSubTitleSideMargin = 10;

// Pause toggles at most once in this many milliseconds while the key is held.
constexpr uint32_t kPauseDebounceMs = 400;

// Without an engine nothing happens; pausing passes 0 and leaving the pause passes 1.
void SetUpdateSpeed(float aValue) {
  if (gEngine) gEngine->SetUpdateSpeedMultiplier(aValue);
}

// The post-effect settings as the effects start out, kept from the first look at them.
void ResetPostEffects(TzEffects& aEffects) {
  // The defaults are taken again only when a different effects object shows up. Their colours are
  // forced neutral, so a fade or brightening still in the settings is never kept as a default.
  static const TzEffects* known = nullptr;
  static TzPostEffectsSettings defaults;
  if (known != &aEffects) {
    known = &aEffects;
    defaults = aEffects.mSettings;
    defaults.MulColor = {1, 1, 1};
    defaults.AddColor = {0, 0, 0};
  }
  aEffects.mSettings = defaults;
}

// Reads a flag from the "Game" section, true when it is absent or when there is no application.
bool GameSetting(const char16_t* aKey) {
  return gApp ? gApp->Settings().ReadBool(u"Game", aKey, true) : true;
}

}  // namespace

void TzStdScene::SetThemeClass(TzUI_ThemeClass aThemeClass) { ThemeClass() = std::move(aThemeClass); }

// The UI is made before the labels that live in its main modality. fSpeeds holds one parallax
// factor per world layer, by index.
void TzStdScene::Initializate() {
  SetUpdateSpeed(1);
  if (gRender && gRender->Effects()) ResetPostEffects(*gRender->Effects());
  if (gSoundManager) gSoundManager->SetListenerPos({0, 0, 0});
  fTimeEventList.clear();
  mUseEffectsForUILayer = true;
  mUseEffectsForScreenLayer = true;
  fSpeeds = {0.82f, 0.92f, 0.96f, 1.0f, 1.0f, 1.0f, 1.1f};
  mNormalFadeValue = 1;
  mNormalBrightValue = 0;
  mNormalMulColor = {1, 1, 1};
  mNormalAddColor = {0, 0, 0};
  fUI = std::make_unique<TzUI_Application>();
  if (ThemeClass()) fUI->SetTheme(ThemeClass());
  // A key the UI consumed is held back in the engine's input until it is released.
  fUI->mOnKeySpent = [](uint16_t aKey) {
    if (gEngine) gEngine->Input().HoldBackUntilReleased(aKey);
  };
  const TzPoint2i client = SceneClientSize();
  fUI->SetSize({static_cast<float>(client.X), static_cast<float>(client.Y)});
  TzUI_Modality* main = fUI->MainModality();
  fFPSLabel = TzUI_Object::Create<TzUI_Label>(main);
  fFPSLabel->SetBounds(10, 0, 300, 100);
  fFPSLabel->SetVisible(GameSetting(u"ShowFPS"));
  fCanShowSubtitles = GameSetting(u"ShowSubtitles");
  for (auto& layer : fLayers) layer = std::make_unique<TzSpriteLayer>();
  fSubTitleTimeOut = 0;
  fSubTitleBackground = TzUI_Object::Create<TzUI_Shape>(main);
  fSubTitleBackground->SetShapeKind(skRect);
  fSubTitleBackground->Shape()->SetColor({0, 0, 0, 0.4f});
  fSubTitleBackground->Shape()->SetBorderWidth(1);
  fSubTitleBackground->Shape()->SetBorderColor({0, 0, 0, 0.4f});
  fSubTitleLabel = TzUI_Object::Create<TzUI_Label>(main);
  fSubTitleLabel->SetAnchors(SetOf16({akTop}));
  fSubTitleLabel->SetAlignment(taCenter);
  fSubTitleLabel->SetVerticalAlignment(taVerticalCenter);
  fSubTitleLabel->Font().SetHeight(16);
  fSubTitleLabel->Font().SetName(u"Tahoma");
  fSubTitleLabel->SetColor({1, 1, 1, 1});
  fSubTitleLabel->SetWordBreak(true);
  // Nothing to show yet: an empty box would darken the screen's corner.
  fSubTitleLabel->Hide();
  fSubTitleBackground->Hide();
  if (gSoundManager) gSoundManager->SetEnvironment(etGeneric);
}

// The label and shape pointers are only cleared here; the UI itself is reset last.
void TzStdScene::Finalizate() {
  fTimeEventList.clear();
  for (auto& layer : fLayers) layer.reset();
  fFPSLabel = nullptr;
  fSubTitleLabel = nullptr;
  fSubTitleBackground = nullptr;
  fUI.reset();
}

// fFadeIn counts down the time left and fFadeInTime keeps the total for the ratio. A running
// fade-in wins over a fade-out, because FadeStep checks it first.
void TzStdScene::FadeIn(float aTime) {
  fFadeIn = aTime;
  fFadeInTime = aTime;
}

// A locked scene ignores new fade-outs. A dying fade locks the scene, which also drops all input.
void TzStdScene::FadeOut(float aTime, bool aDoDie) {
  if (mLocked) return;
  if (aDoDie) mLocked = true;
  fFadeOut = aTime;
  fFadeOutTime = aTime;
  fDieAfterFadeOut = aDoDie;
}

void TzStdScene::BrightIn(float aTime) {
  fBrightIn = aTime;
  fBrightInTime = aTime;
}

void TzStdScene::BrightOut(float aTime, bool aDoDie) {
  if (mLocked) return;
  if (aDoDie) mLocked = true;
  fBrightOut = aTime;
  fBrightOutTime = aTime;
  fDieAfterBrightOut = aDoDie;
}

// With no fade running, the multiplier is mNormalFadeValue. For FadeIn(2) after 0.5 s, fFadeIn is
// 1.5 and a = 1 - 0.75 = 0.25. For FadeOut(2) after 1.5 s, a = 0.5 / 2 = 0.25.
void TzStdScene::FadeStep(float aTimeDelta) {
  float a = mNormalFadeValue;
  if (fFadeIn > 0) {
    fFadeIn -= aTimeDelta;
    if (fFadeIn < 0) fFadeIn = 0;
    a = 1 - fFadeIn / fFadeInTime;
  } else if (fFadeOut > 0) {
    fFadeOut -= aTimeDelta;
    // A fade that lands exactly on 0 has ended too: next frame it would count as none.
    if (fFadeOut <= 0) {
      fFadeOut = 0;
      if (fDieAfterFadeOut) Die();
    }
    a = fFadeOut / fFadeOutTime;
  }
  if (gRender && gRender->Effects())
    gRender->Effects()->mSettings.MulColor = {mNormalMulColor.R * a, mNormalMulColor.G * a, mNormalMulColor.B * a};
}

// extra -1 marks "no transition": the added colour is then mNormalAddColor scaled by
// mNormalBrightValue. During a transition, extra is added unscaled. BrightIn(2) after 1 s gives b
// = 0.5 and extra 0.25, falling to 0. BrightOut(2) after 1 s gives extra 0.75, rising to 1.
void TzStdScene::BrightStep(float aTimeDelta) {
  TzColor3f add{mNormalAddColor.R * mNormalBrightValue, mNormalAddColor.G * mNormalBrightValue,
                mNormalAddColor.B * mNormalBrightValue};
  float extra = -1;
  if (fBrightIn > 0) {
    fBrightIn -= aTimeDelta;
    if (fBrightIn < 0) fBrightIn = 0;
    const float b = fBrightIn / fBrightInTime;
    extra = b * b;
  } else if (fBrightOut > 0) {
    fBrightOut -= aTimeDelta;
    if (fBrightOut <= 0) {
      fBrightOut = 0;
      if (fDieAfterBrightOut) Die();
    }
    const float b = fBrightOut / fBrightOutTime;
    extra = 1 - b * b;
  }
  if (extra >= 0) add = {mNormalAddColor.R + extra, mNormalAddColor.G + extra, mNormalAddColor.B + extra};
  if (gRender && gRender->Effects()) gRender->Effects()->mSettings.AddColor = add;
}

// Clearing the text lets SetSubTitle show the same text again later.
void TzStdScene::HideSubTitle() {
  fSubTitleLabel->Hide();
  fSubTitleBackground->Hide();
  fSubTitleLabel->SetText(TzString());
}

// A timeout of 0 or less means no timer, so a subtitle shown with -1 stays until it is hidden.
void TzStdScene::SubTitleStep(float aTimeDelta) {
  if (fSubTitleTimeOut <= 0) return;
  fSubTitleTimeOut -= aTimeDelta;
  if (fSubTitleTimeOut <= 0) HideSubTitle();
}

// The label's left edge is kept, and its bottom is set on the UI's bottom. For a UI 800 wide,
// widest = 800 - 20 - 50 = 730, and any wider text is measured wrapped to 730.
void TzStdScene::ShowSubTitle(const TzString& aText, float aTimeOut) {
  if (!fCanShowSubtitles) return;
  fSubTitleTimeOut = aTimeOut;
  TzUI_Label* label = fSubTitleLabel;
  label->SetText(aText);
  // A line wider than the view wraps: the box keeps a margin to both edges.
  const float widest = fUI->Size().X - 2 * kSubTitleSideMargin - kSubTitlePaddingX;
  TzPoint2f text = label->GetTextSize();
  if (text.X > widest) {
    // The height of 1e10 leaves the wrapped height unlimited for DT_CALCRECT. max keeps the width
    // positive on a very narrow UI.
    TzRect4f box{0, 0, std::max(widest, 1.0f), 1e10f};
    label->Font().DrawText(aText, nullptr, box, nullptr, DT_WORDBREAK | DT_CALCRECT);
    text = {box.Right, box.Bottom};
  }
  label->SetRight(label->Left() + text.X + kSubTitlePaddingX);
  label->SetBottom(label->Top() + text.Y + kSubTitlePaddingY);
  const float height = label->Height(), uiHeight = fUI->Size().Y;
  label->SetBounds(label->Left(), uiHeight - height, label->Width(), height);
  fSubTitleBackground->SetBounds(label->Left(), label->Top(), label->Width(), label->Height());
  fSubTitleBackground->ApplyMargins(7, 7, 7, 7);
  label->Show(false);
  fSubTitleBackground->Show(false);
}

// Text already shown is left alone, with no new layout. New text has no timeout (-1).
void TzStdScene::SetSubTitle(const TzString& aText) {
  if (aText.empty())
    HideSubTitle();
  else if (aText != fSubTitleLabel->Text())
    ShowSubTitle(aText, -1);
}

// The event fires once its time, counted down by Update's deltas, drops below 0.
void TzStdScene::AddTimeEvent(float aStartTime, TzCallbackObj aCallback) {
  auto event = std::make_unique<TzStdSceneTimeEvent>();
  event->mTime = aStartTime;
  event->mCallback = std::move(aCallback);
  fTimeEventList.push_back(std::move(event));
}

// An event added with time 0 fires on the first step with a positive delta.
void TzStdScene::TimeEventsStep(float aTimeDelta) {
  // Newest first, by index: a callback may add events, which are appended and wait.
  for (size_t i = fTimeEventList.size(); i-- > 0;) {
    TzStdSceneTimeEvent* event = fTimeEventList[i].get();
    event->mTime -= aTimeDelta;
    if (event->mTime >= 0) continue;
    // A copy, because the callback may clear the list and destroy the event it came from.
    const TzCallbackObj callback = event->mCallback;
    if (callback) callback();
    // The callback may have cleared the list (the scene's end); the event is looked up again.
    if (i < fTimeEventList.size() && fTimeEventList[i].get() == event)
      fTimeEventList.erase(fTimeEventList.begin() + static_cast<std::ptrdiff_t>(i));
    // The walk goes on below whatever is left.
    i = std::min(i, fTimeEventList.size());
  }
}

// Called twice per frame, so each part is drawn exactly once: inside the capture when its flag is
// true, after EndCapture when it is false.
void TzStdScene::DrawScreenLayerAndUI(float aTimeDelta, bool aInsideCapture) {
  if (mUseEffectsForScreenLayer == aInsideCapture) fLayers[slScreen]->Draw(aTimeDelta);
  if (mUseEffectsForUILayer == aInsideCapture) fUI->Update(aTimeDelta);
}

// The world layers are drawn first, in index order, so the screen layer and UI end up above them.
void TzStdScene::Update(float aTimeDelta) {
  FadeStep(aTimeDelta);
  BrightStep(aTimeDelta);
  SubTitleStep(aTimeDelta);
  TimeEventsStep(aTimeDelta);
  if (gEngine) fFPSLabel->SetText(u"FPS: " + UIntToStr(gEngine->Counter().FPS()));
  TzEffects* effects = gRender ? gRender->Effects() : nullptr;
  if (effects) {
    effects->Update(aTimeDelta);
    effects->BeginCapture();
  }
  for (int i = 0; i < kStdSceneWorldLayerCount; ++i) fLayers[i]->Draw(aTimeDelta);
  DrawScreenLayerAndUI(aTimeDelta, true);
  if (effects) effects->EndCapture();
  DrawScreenLayerAndUI(aTimeDelta, false);
  PauseKeyStep();
  // While paused, the UI animations advance by a fixed 0.05 each frame.
  if (fPaused && fUI->AnimationManager()) fUI->AnimationManager()->Update(0.05f);
}

// The unsigned subtraction stays correct across a wrap of the tick count. Holding the key toggles
// the pause again every 400 ms or so.
void TzStdScene::PauseKeyStep() {
  const uint32_t now = zpTickCount();
  if (now - fPausedTime <= kPauseDebounceMs || !zpIsKeyDown(VK_PAUSE)) return;
  fPausedTime = now;
  fPaused ? LeavePause() : EnterPause();
}

// The shape is a fixed 800 x 600 with no anchors. The label goes into the modality that is current
// after the one just opened.
void TzStdScene::EnterPause() {
  fPaused = true;
  TzUI_Modality* modality = fUI->OpenModality(true, true);
  auto* box = TzUI_Object::Create<TzUI_Shape>(modality);
  box->SetBounds(0, 0, 800, 600);
  box->SetAnchors(0);
  box->Shape()->SetColor({0, 0, 0, 0.5f});
  box->Shape()->SetBorderColor({1, 1, 1, 0.5f});
  auto* label = TzUI_Object::Create<TzUI_Label>(fUI->CurrentModality());
  label->SetBounds(0, 0, 300, 100);
  label->SetAnchors(0);
  label->SetText(ResStr(u"... Пауза ..."));
  label->Font().SetHeight(24);
  label->SetAlignment(taCenter);
  // A click outside the pause box closes it, and the game goes on. A box closed by the key
  // fades out and goes only later, maybe after a new box opened: that one keeps the pause.
  fPauseModality = modality;
  // The handler acts only for the modality still recorded as the pause box.
  modality->SetOnDestroy([this](void* aSender) {
    if (aSender != fPauseModality) return;
    fPauseModality = nullptr;
    SetUpdateSpeed(1);
    fPaused = false;
  });
  SetUpdateSpeed(0);
}

// The record is cleared before Close, so the OnDestroy handler sees a different sender and leaves
// the pause state to this method.
void TzStdScene::LeavePause() {
  TzUI_Modality* modality = fPauseModality;
  fPauseModality = nullptr;
  if (modality) modality->Close();
  SetUpdateSpeed(1);
  fPaused = false;
}

float TzStdScene::Speed(TzStdSceneLayer aLayer) const { return fSpeeds[WorldLayerIndex(aLayer)]; }

void TzStdScene::SetSpeed(TzStdSceneLayer aLayer, float aValue) { fSpeeds[WorldLayerIndex(aLayer)] = aValue; }

// Only world layers, which come before the screen layer in the enum and in fLayers, have a factor;
// any other value throws EzError.
size_t TzStdScene::WorldLayerIndex(TzStdSceneLayer aLayer) {
  // The screen layer has no camera to move, hence no parallax factor.
  if (aLayer >= kStdSceneWorldLayerCount)
    throw EzError("Standard scene: layer " + std::to_string(static_cast<int>(aLayer)) + " has no parallax speed");
  return aLayer;
}

// Each world layer's camera goes to aPos times that layer's factor: with factor 0.82, (100, 0)
// becomes (82, 0). The screen layer's camera is left alone.
void TzStdScene::SetCameraPos(const TzPoint2f& aPos) {
  for (int i = 0; i < kStdSceneWorldLayerCount; ++i)
    fLayers[i]->Camera().SetPosition({aPos.X * fSpeeds[i], aPos.Y * fSpeeds[i]});
}

// DoZoom multiplies by 1 + aZoom, so 0.1 zooms every world layer in by 10%. An axis whose result
// falls outside (0.01, 100) stays unchanged.
void TzStdScene::ZoomCameras(float aZoom) {
  for (int i = 0; i < kStdSceneWorldLayerCount; ++i) fLayers[i]->Camera().DoZoom(aZoom);
}

// The pattern is tiled in screen pixels, at z-order 40 on the main layer.
TzPatternTextureSprite* TzStdScene::NewHelperBox(float aX, float aY, float aWidth, float aHeight) {
  return fLayers[slMain]->NewPattern(u"Misc:helper.png", u"", aX, aY, aWidth, aHeight, 40);
}

// The image is sized to the diameter, 2 * aRadius on both axes.
TzTextureSprite* TzStdScene::NewHelperCircle(float aX, float aY, float aRadius) {
  return fLayers[slMain]->NewImage(u"Misc:circle.png", u"", aX, aY, 2 * aRadius, 2 * aRadius, 40);
}

// Box2D keeps the rotation as a sine and a cosine; atan2 gives radians, turned into degrees. With
// s = 1 and c = 0 the angle is 90.
void TzStdScene::UpdateSpriteFromBody(TzBoxedSprite* aSprite, const b2Body* aBody) {
  const b2Vec2 position = aBody->GetPosition();
  const b2Rot& rotation = aBody->GetTransform().q;
  aSprite->mBounds.SetX(position.x);
  aSprite->mBounds.SetY(position.y);
  aSprite->mAngle = std::atan2(rotation.s, rotation.c) * 180.0f / std::numbers::pi_v<float>;
}

// Every input handler drops its event while the scene is locked, as it is after a fade-out or
// bright-out that ends it.
void TzStdScene::MouseMove(uint16_t aX, uint16_t aY, TzShiftState aShift) {
  if (!mLocked) fUI->HandleMouseMove(aShift, aX, aY);
}

void TzStdScene::MouseDown(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift) {
  if (!mLocked) fUI->HandleMouseDown(aButton, aShift, aX, aY);
}

void TzStdScene::MouseUp(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift) {
  if (!mLocked) fUI->HandleMouseUp(aButton, aShift, aX, aY);
}

void TzStdScene::MouseWheel(uint16_t aX, uint16_t aY, int16_t aWheel) {
  if (!mLocked) fUI->HandleMouseWheel(aWheel, aX, aY);
}

void TzStdScene::KeyDown(uint16_t aKey, TzShiftState aShift) {
  if (!mLocked) fUI->HandleKeyDown(aKey, aShift);
}

void TzStdScene::KeyUp(uint16_t aKey, TzShiftState aShift) {
  if (!mLocked) fUI->HandleKeyUp(aKey, aShift);
}

void TzStdScene::KeyChar(char16_t aChar) {
  if (!mLocked) fUI->HandleKeyChar(aChar);
}
