#include "GalleryUI.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "Core/zStrings.h"
#include "Platform/zpSystem.h"
#include "Render/zRender.h"
#include "UI/zUI_DefTheme.h"
#include "UI/zUI_ObjAnim.h"
#include "UI/zUI_Object.h"
#include "UI/zUI_Skins.h"
#include "GalleryPicture.h"

namespace {

// A UI object that draws one skin under its children.
class SkinBox : public TzUI_Object {
 public:
  bool HandleEvent(TzUI_EventKind aKind, void* aParams) override {
    if (aKind == uePaint && mSkin) mSkin->DrawRect(GetWindowRect(), GetDrawColor());
    return TzUI_Object::HandleEvent(aKind, aParams);
  }
  std::unique_ptr<TzUI_Skin> mSkin;
};

// Registers a generated picture under the name a UI skin loads aName by.
template <typename F>
void UIPicture(const TzString& aName, int aWidth, int aHeight, F aPixel) {
  gRender->CreateTexture(UIImageName(aName), GalleryPicture(aWidth, aHeight, aPixel), false);
}

void MakePictures() {
  // Wet cobbles: tiles with a cold sheen and dark joints.
  UIPicture(u"Gallery:Cobbles.png", 32, 32, [](int x, int y) -> TzColor4f {
    const int bx = (x + (y / 16) * 8) % 16, by = y % 16;
    if (bx == 0 || by == 0) return {0.03f, 0.03f, 0.05f, 1};
    const float sheen = 0.05f * static_cast<float>((bx * 7 + by * 3) % 5);
    return {0.09f + sheen, 0.11f + sheen, 0.17f + sheen * 1.5f, 1};
  });
  // A frame: dark glass with a warm lamp-lit rim and rounded corners (12-pixel borders).
  UIPicture(u"Gallery:Frame.png", 48, 48, [](int x, int y) -> TzColor4f {
    const float dx = std::fmax(std::fmax(12.0f - static_cast<float>(x), static_cast<float>(x) - 35.0f), 0.0f);
    const float dy = std::fmax(std::fmax(12.0f - static_cast<float>(y), static_cast<float>(y) - 35.0f), 0.0f);
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > 11.5f) return {0, 0, 0, 0};
    if (d > 8.5f) return {0.95f, 0.68f, 0.3f, 1};
    if (d > 7.0f) return {0.35f, 0.22f, 0.1f, 1};
    return {0.06f, 0.08f, 0.15f, 0.88f};
  });
  // A street lamp's glow, stretched.
  UIPicture(u"Gallery:Glow.png", 64, 32, [](int x, int y) -> TzColor4f {
    const float dx = (static_cast<float>(x) - 31.5f) / 32, dy = (static_cast<float>(y) - 15.5f) / 16;
    const float g = std::fmax(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
    return {1, 0.75f, 0.4f, g};
  });
}

SkinBox* Box(TzUI_Object* aOwner, float aLeft, float aTop, float aWidth, float aHeight, std::unique_ptr<TzUI_Skin> aSkin,
             TzUI_Anchors aAnchors = SetOf16({akLeft, akTop})) {
  SkinBox* box = TzUI_Object::Create<SkinBox>(aOwner);
  box->SetBounds(aLeft, aTop, aWidth, aHeight);
  box->SetAnchors(aAnchors);
  box->mSkin = std::move(aSkin);
  return box;
}

std::unique_ptr<TzUI_Skin> Rect(TzUI_SkinManager& aSkins, TzColor4f aFill, TzColor4f aBorder, float aBorderWidth) {
  auto skin = aSkins.CreateCustom(SkinClassOf<TzUI_GeometryRectSkin>());
  auto& rect = static_cast<TzUI_GeometryRectSkin&>(*skin);
  rect.SetColor(aFill);
  rect.SetBorderColor(aBorder);
  rect.SetBorderWidth(aBorderWidth);
  return skin;
}

std::unique_ptr<TzUI_Skin> Ellipse(TzUI_SkinManager& aSkins, TzColor4f aFill) {
  auto skin = aSkins.CreateCustom(SkinClassOf<TzUI_GeometryEllipseSkin>());
  static_cast<TzUI_GeometryEllipseSkin&>(*skin).SetColor(aFill);
  return skin;
}

}  // namespace

void DrawUIGallery(int aWidth, int aHeight) {
  if (!gRender) return;
  // The missing picture below is reported, never waited for.
  zpSetMessageBoxHandler([](const TzString& aText, const TzString&) {
    std::fprintf(stderr, "gallery: %s\n", ToUtf8(aText).c_str());
  });
  MakePictures();
  {
    TzUI_Application app;
    app.SetTheme(ThemeClassOf<TzUI_DefTheme>());
    TzUI_SkinManager& skins = *app.SkinManager();
    TzUI_Modality* main = app.MainModality();
    // Laid out for 640 x 480; the window size below re-anchors everything.
    app.SetSize({640, 480});
    const TzUI_Anchors all = SetOf16({akLeft, akTop, akRight, akBottom});
    Box(main, 0, 0, 640, 480, skins.CreateImage(u"Gallery:Cobbles.png", true), all);
    Box(main, 8, 8, 624, 56, skins.CreateSkin(u"Gallery:Frame.png", 12, 12, 12, 12), SetOf16({akLeft, akTop, akRight}));
    Box(main, 8, 72, 140, 400, skins.CreateSkin(u"Gallery:Frame.png", 12, 12, 12, 12), SetOf16({akLeft, akTop, akBottom}));
    SkinBox* content = Box(main, 156, 72, 476, 300, Rect(skins, {0.1f, 0.13f, 0.24f, 0.7f}, {0.5f, 0.6f, 0.9f, 1}, 2), all);
    Box(main, 412, 380, 220, 92, skins.CreateSkin(u"Gallery:Frame.png", 12, 12, 12, 12), SetOf16({akRight, akBottom}));

    // One of every skin kind, in a row inside the content panel.
    Box(content, 12, 12, 120, 60, skins.CreateImage(u"Gallery:Glow.png", false));                  // stretched
    Box(content, 144, 12, 120, 60, skins.CreateImage(u"Gallery:Frame.png", true));                 // tiled
    Box(content, 276, 12, 120, 60, skins.CreateSkin(u"Gallery:Frame.png", 12, 12, 12, 12));        // nine-slice
    Box(content, 12, 84, 120, 60, Rect(skins, {0.25f, 0.55f, 0.85f, 0.6f}, {1, 1, 1, 1}, 2));      // rectangle
    Box(content, 144, 84, 120, 60, Ellipse(skins, {0.95f, 0.7f, 0.35f, 0.9f}));                    // ellipse
    Box(content, 276, 84, 120, 60, skins.CreateImage(u"Gallery:Missing.png", false));              // no picture
    // Half-way through a two-second fade in.
    SkinBox* fading = Box(content, 12, 156, 384, 40, Rect(skins, {0.9f, 0.3f, 0.3f, 1}, {1, 0.8f, 0.8f, 1}, 2));
    AnimateFadeIn(fading, 2.0f, 0, nullptr);

    app.SetSize({static_cast<float>(aWidth), static_cast<float>(aHeight)});

    // A dialog in its own modality: everything below sits behind the delimiter.
    TzUI_Modality* dialog = app.OpenModality(false, true);
    SkinBox* window = Box(dialog, 0, 0, 320, 180, skins.CreateSkin(u"Gallery:Frame.png", 12, 12, 12, 12), 0);
    Box(window, 110, 100, 100, 44, Ellipse(skins, {0.3f, 0.75f, 0.5f, 1}));
    Box(window, 24, 28, 272, 56, Rect(skins, {1, 1, 1, 0.08f}, {0.95f, 0.68f, 0.3f, 1}, 1));

    app.HandleMouseMove(0, aWidth / 2 + 40, aHeight / 2 + 20);
    for (int i = 0; i < 10; ++i) app.Update(0.1f);  // theme fades done, the slow fade half-way
  }
  zpSetMessageBoxHandler({});
}
