// Scripted-event harness for UI tests: a recording renderer without a window, a UI
// application sized 800 x 600, helpers that send mouse, wheel, key and character events with a
// shift state and step Update, and probes that report focus, hover, paint order and which
// objects are alive.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/TempDir.h"
#include "Core/zLog.h"
#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Platform/zpSystem.h"
#include "Render/zRender.h"
#include "Resources/zTexData.h"
#include "UI/zUI_Object.h"
#include "UI/zUI_Skins.h"

namespace uitest {

// One draw the renderer was asked for.
struct DrawCall {
  enum What { kTexturedRect, kRect, kEllipse, kLine, kFont } Kind = kRect;
  TzString Texture;  // name of texture unit 0, empty when none
  TzRect4f_ Dst, Src;
  TzColor4f Color, BorderColor;
  float BorderWidth = 0;
  bool Repeat = false;
  TzBlendMode Blend = bmNone;
  TzPoint2f Center, Radius;  // ellipses
  std::vector<TzQuad> Quads, TexQuads;  // text: screen and atlas corners of each glyph
  // The shading settings at the draw (blur and displacement lock of the post effects).
  float BlurValue = 0, PostEffectsColorAlpha = 0;
  bool LockDisp = false;
};

// Texture whose size comes from the decoded picture; nothing reaches a graphics card.
class SizeOnlyTexture : public TzTexture {
 public:
  using TzTexture::TzTexture;
  void Upload(TzTextureData& aData) override {
    fWidth = fRealWidth = aData.Width();
    fHeight = fRealHeight = aData.Height();
    fToTexCoordsX = fWidth > 0 ? 1.0f / static_cast<float>(fWidth) : 0;
    fToTexCoordsY = fHeight > 0 ? 1.0f / static_cast<float>(fHeight) : 0;
  }
  bool LoadFromCache(TzStream&) override { return false; }
  void SaveToCache(TzMemoryStream&) override {}
};

// A renderer without a window that records its draws.
class RecordingRender : public TzRender {
 public:
  explicit RecordingRender(const TzRenderContext& aContext) : TzRender(aContext) {
    fTextureClass = [](TzRender* aRender, const TzString& aName) -> TzTexture* {
      return new SizeOnlyTexture(aRender, aName);
    };
  }
  ~RecordingRender() override { ClearTextures(); }

  bool Check() override { return true; }
  void DrawTexturedFont() override {
    DrawCall& c = Record(DrawCall::kFont);
    const auto& f = mTextureDrawFont;
    c.Color = f.Color;
    c.Quads.assign(f.Dst.begin(), f.Dst.begin() + std::min<size_t>(f.Index, f.Dst.size()));
    c.TexQuads.assign(f.Src.begin(), f.Src.begin() + std::min<size_t>(f.Index, f.Src.size()));
  }
  void DrawTexturedRect() override {
    DrawCall& c = Record(DrawCall::kTexturedRect);
    c.Dst = mTextureDrawRect.Dst;
    c.Src = mTextureDrawRect.Src;
    c.Color = mTextureDrawRect.Color;
    c.Repeat = mTextureDrawRect.TextureRepeat;
  }
  void DrawTexturedParticles() override {}
  void DrawTexturedParticlesAnim() override {}
  void DrawRect() override {
    DrawCall& c = Record(DrawCall::kRect);
    c.Dst = mRenderDrawRect.Dst;
    c.Color = mRenderDrawRect.Color;
    c.BorderColor = mRenderDrawRect.BorderColor;
    c.BorderWidth = mRenderDrawRect.BorderWidth;
  }
  void DrawLine() override { Record(DrawCall::kLine); }
  void DrawArcSegment() override {}
  void DrawEllipse() override {
    DrawCall& c = Record(DrawCall::kEllipse);
    c.Color = mRenderDrawEllipse.Color;
    c.Center = mRenderDrawEllipse.CenterPoint;
    c.Radius = mRenderDrawEllipse.Radius;
  }
  void DrawPoint(float, float, float) override {}
  void LockScreenRegion(int32_t aX, int32_t aY, int32_t aW, int32_t aH) override { mLocks.push_back({aX, aY, aW, aH}); }
  void UnLockScreenRegion() override { mLocks.push_back({}); }
  void SetShaderType(TzShaderType aShaderType) override { fShaderType = aShaderType; }
  void SetTexture0(TzTexture* aTexture) override { fTexture0 = aTexture; }
  void SetTexture1(TzTexture* aTexture) override { fTexture1 = aTexture; }
  void SetBlending(TzBlendMode aValue) override { fBlendMode = aValue; }
  // Nothing is drawn: the frame reads back black.
  void ReadPixels(int32_t, int32_t, int32_t aW, int32_t aH, uint8_t* aRgba) override {
    std::fill_n(aRgba, static_cast<size_t>(aW) * static_cast<size_t>(aH) * 4, uint8_t{0});
  }

  std::vector<DrawCall> mCalls;
  // Each clipping box locked, and an all-zero entry for each unlock.
  std::vector<std::array<int32_t, 4>> mLocks;

 private:
  DrawCall& Record(DrawCall::What aKind) {
    DrawCall c;
    c.Kind = aKind;
    c.Texture = fTexture0 ? fTexture0->FileName() : TzString();
    c.Blend = fBlendMode;
    c.BlurValue = mShadingSettings.BlurValue;
    c.PostEffectsColorAlpha = mShadingSettings.PostEffectsColorAlpha;
    c.LockDisp = mShadingSettings.LockDisp;
    mCalls.push_back(c);
    return mCalls.back();
  }
};

// A plain object that takes mouse events the way a control does (its children first, then
// itself when the point is inside and it catches clicks), logs what reaches it, may keep the
// focus, shows a hint text, draws an optional skin and runs a test's handler.
class ProbeObject : public TzUI_Object {
 public:
  using Handler = std::function<void(ProbeObject& aSelf, TzUI_EventKind aKind, void* aParams)>;

  bool HandleEvent(TzUI_EventKind aKind, void* aParams) override {
    switch (aKind) {
      case uePaint:
        if (sPaintLog) sPaintLog->push_back(Name());
        if (mSkin) mSkin->DrawRect(GetWindowRect(), GetDrawColor());
        return DispatchToChildren(aKind, aParams);
      case ueMouseDown:
      case ueMouseUp:
      case ueMouseMove:
      case ueMouseWheel: {
        const auto* p = static_cast<const TzUI_MouseParams*>(aParams);
        const TzPoint2f point = aKind == ueMouseWheel
                                    ? TzPoint2f{static_cast<const TzUI_WheelParams*>(aParams)->X,
                                                static_cast<const TzUI_WheelParams*>(aParams)->Y}
                                    : TzPoint2f{p->X, p->Y};
        if (!PointInControl(point)) return false;
        if (DispatchToChildren(aKind, aParams)) return true;
        if (!HasFlag(ofCatchMouseClick)) return false;
        Application()->SetObjectUnderMouse(this);
        if (aKind == ueMouseDown) {
          SetFocus();
          if (HasFlag(ofCanDrag) && p->Button == mbLeft) Application()->BeginDrag(this, *p);
        }
        Log(aKind, aParams);
        return true;
      }
      case ueKeyDown:
      case ueKeyUp:
      case ueKeyChar:
        Log(aKind, aParams);
        return mTakeKeys;
      default:
        Log(aKind, aParams);
        return DispatchToChildren(aKind, aParams);
    }
  }
  bool CanKeepFocus() const override { return mCanKeepFocus; }
  TzString Hint() const override { return mHint; }
  void SetHintText(const TzString& aText) override { mHintText = aText; }
  void DoFocusEnter() override { ++mFocusEnters; }
  void DoFocusLeave() override { ++mFocusLeaves; }
  void DoResize() override { ++mResizes; }
  void DoBoundsChanged() override { ++mBoundsChanges; }

  // Events that reached the object itself, in order.
  std::vector<TzUI_EventKind> mEvents;
  Handler mOnEvent;
  std::unique_ptr<TzUI_Skin> mSkin;
  TzString mHint, mHintText;
  bool mTakeKeys = false;
  bool mCanKeepFocus = true;
  int mFocusEnters = 0, mFocusLeaves = 0, mResizes = 0, mBoundsChanges = 0;

  // Names of the probes in the order they painted (set by the harness).
  static inline std::vector<TzString>* sPaintLog = nullptr;

 private:
  void Log(TzUI_EventKind aKind, void* aParams) {
    mEvents.push_back(aKind);
    if (mOnEvent) mOnEvent(*this, aKind, aParams);
  }
};

class UIHarness : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800, kHeight = 600;

  void SetUp() override {
    zpSetMessageBoxHandler([this](const TzString& aText, const TzString&) { mMessages.push_back(aText); });
    SetLogSink([this](const TzString& aText) { mLog.push_back(aText); });
    TzRenderContext c;
    c.Settings.Width = kWidth;
    c.Settings.Height = kHeight;
    c.Settings.AllowTextureCache = false;
    c.MediaDir = fMedia.Dir();
    c.LoadFile = [this](const TzString& aName) -> TzStream* {
      auto it = mFiles.find(aName);
      if (it == mFiles.end()) return nullptr;
      it->second->SetPosition(0);
      return it->second.get();
    };
    mRender = std::make_unique<RecordingRender>(c);
    ProbeObject::sPaintLog = &mPaintLog;
    mApp = std::make_unique<TzUI_Application>();
    mApp->SetSize({static_cast<float>(kWidth), static_cast<float>(kHeight)});
  }
  void TearDown() override {
    mApp.reset();
    ProbeObject::sPaintLog = nullptr;
    mRender.reset();
    zpSetMessageBoxHandler({});
    SetLogSink({});
  }

  // Input, as the scene forwards it.
  bool Move(int aX, int aY, TzShiftState aShift = 0) { return mApp->HandleMouseMove(aShift, aX, aY); }
  bool Down(int aX, int aY, TzMouseButton aButton = mbLeft, TzShiftState aShift = 0) {
    return mApp->HandleMouseDown(aButton, aShift, aX, aY);
  }
  bool Up(int aX, int aY, TzMouseButton aButton = mbLeft, TzShiftState aShift = 0) {
    return mApp->HandleMouseUp(aButton, aShift, aX, aY);
  }
  // Move, down and up at one point; answers whether the down was taken.
  bool Click(int aX, int aY, TzMouseButton aButton = mbLeft, TzShiftState aShift = 0) {
    Move(aX, aY, aShift);
    const bool taken = Down(aX, aY, aButton, aShift);
    Up(aX, aY, aButton, aShift);
    return taken;
  }
  bool Wheel(int16_t aWheel, int aX, int aY) { return mApp->HandleMouseWheel(aWheel, aX, aY); }
  bool KeyDown(uint16_t aKey, TzShiftState aShift = 0) { return mApp->HandleKeyDown(aKey, aShift); }
  bool KeyUp(uint16_t aKey, TzShiftState aShift = 0) { return mApp->HandleKeyUp(aKey, aShift); }
  // Key down and up; answers whether the down was taken.
  bool Key(uint16_t aKey, TzShiftState aShift = 0) {
    const bool taken = KeyDown(aKey, aShift);
    KeyUp(aKey, aShift);
    return taken;
  }
  bool Char(char16_t aChar) { return mApp->HandleKeyChar(aChar); }
  void Step(float aTimeDelta) { mApp->Update(aTimeDelta); }
  // Steps of aTimeDelta until aTotal seconds have passed.
  void Run(float aTotal, float aTimeDelta = 0.02f) {
    for (float t = 0; t + aTimeDelta / 2 < aTotal; t += aTimeDelta) Step(aTimeDelta);
  }

  // A probe named aName in aOwner at (left, top, width, height); aFlags are added at creation.
  ProbeObject* Probe(TzUI_Object* aOwner, const TzString& aName, float aLeft, float aTop, float aWidth, float aHeight,
                     TzUI_ObjectFlags aFlags = 0) {
    ProbeObject* p = TzUI_Object::CreateFlagged<ProbeObject>(aOwner, aFlags);
    p->SetName(aName);
    p->SetBounds(aLeft, aTop, aWidth, aHeight);
    Track(p);
    return p;
  }
  // Counts the object's destructions under its name and marks it dead.
  void Track(TzUI_Object* aObject) {
    const TzString name = aObject->Name();
    mAlive[name] = true;
    TzNotifyEvent previous = aObject->OnDestroy();
    aObject->SetOnDestroy([this, name, previous](void* aSender) {
      ++mDestroyed[name];
      mAlive[name] = false;
      if (previous) previous(aSender);
    });
  }
  bool IsAlive(const TzString& aName) const {
    auto it = mAlive.find(aName);
    return it != mAlive.end() && it->second;
  }
  int Destroyed(const TzString& aName) const {
    auto it = mDestroyed.find(aName);
    return it == mDestroyed.end() ? 0 : it->second;
  }

  TzUI_Modality* Main() const { return mApp->MainModality(); }
  TzUI_Modality* Current() const { return mApp->CurrentModality(); }
  TzUI_Object* Focused() const { return mApp->FocusedObject(); }
  TzUI_Object* UnderMouse() const { return mApp->ObjectUnderMouse(); }
  static TzString NameOf(const TzUI_Object* aObject) { return aObject ? aObject->Name() : TzString(u"(none)"); }
  // Draws one frame without advancing time and answers the probes' paint order.
  std::vector<TzString> PaintOrder() {
    mPaintLog.clear();
    Step(0);
    return mPaintLog;
  }

  void AddFile(const TzString& aName, const std::vector<uint8_t>& aBytes) {
    mFiles[aName] = std::make_unique<TzMemoryStream>(aBytes);
  }

  TempDir fMedia;
  std::map<TzString, std::unique_ptr<TzMemoryStream>, TzCaseInsensitiveLess> mFiles;
  std::vector<TzString> mMessages, mLog, mPaintLog;
  std::map<TzString, bool> mAlive;
  std::map<TzString, int> mDestroyed;
  std::unique_ptr<RecordingRender> mRender;
  std::unique_ptr<TzUI_Application> mApp;
};

inline std::string Utf8(const TzString& aText) { return ToUtf8(aText); }

}  // namespace uitest
