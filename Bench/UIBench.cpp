// One UI frame of 500 skinned objects (Update: shading reset, animation step, paint walk, skins)
// against the renderer drawing the same 500 rectangles directly, side by side; once with
// rectangle skins, once with picture skins. Needs an X display with OpenGL
// (scripts/with-display.sh).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/zStrings.h"
#include "Render/zGLRender.h"
#include "Resources/zTexData.h"
#include "UI/zUI_Object.h"
#include "UI/zUI_Skins.h"
#include "BenchRender.h"

namespace {

constexpr int kObjects = 500;
// 500 objects in 25 columns make 20 rows.
constexpr int kColumns = 25;
const TzString kPicture = u"Bench:Tile.png";

// A UI object that draws one skin under its children.
class SkinBox : public TzUI_Object {
 public:
  // A null mSkin draws nothing; in every case the event then goes on to the base class.
  bool HandleEvent(TzUI_EventKind aKind, void* aParams) override {
    if (aKind == uePaint && mSkin) mSkin->DrawRect(GetWindowRect(), GetDrawColor());
    return TzUI_Object::HandleEvent(aKind, aParams);
  }
  // Owned by the box; SkinnedApplication fills it.
  std::unique_ptr<TzUI_Skin> mSkin;
};

// One window, a 16 x 16 picture and the rectangles both sides draw: 25 columns of 20 rows.
class Stage {
 public:
  Stage() {
    std::random_device rd;
    // A random suffix keeps separate runs out of each other's folders; the destructor removes the
    // folder.
    fMedia = std::filesystem::temp_directory_path() / ("vorlan_bench_ui_" + std::to_string(rd()));
    std::filesystem::create_directories(fMedia);
    TzRenderContext c = BenchRenderContext(fMedia, 800, 600);
    fRender = std::make_unique<TzGLRender>(c);
    TzGraphic g;
    g.Width = g.Height = 16;
    g.HasAlpha = true;
    // Every byte is 180: a uniform grey with alpha 180.
    g.Pixels.assign(16 * 16 * 4, 180);
    // Created under UIImageName(kPicture); kPicture is also the name the picture skins ask for.
    fTexture = fRender->CreateTexture(UIImageName(kPicture), g, false);
    // Cells step 31 across and 29 down from 8, 8; the last object, i = 499, is at column 24, row
    // 19, which gives 752, 559.
    for (int i = 0; i < kObjects; ++i)
      fRects.push_back(Rect4f(static_cast<float>(8 + 31 * (i % kColumns)), static_cast<float>(8 + 29 * (i / kColumns)), 28, 26));
  }
  ~Stage() {
    // The renderer is destroyed before its media folder is removed.
    fRender.reset();
    std::error_code ec;
    std::filesystem::remove_all(fMedia, ec);
  }
  TzGLRender& Render() { return *fRender; }
  TzTexture* Texture() const { return fTexture; }
  const std::vector<TzRect4f>& Rects() const { return fRects; }
  // The frame reaches the driver and the driver finishes it, on both sides alike.
  void EndFrame() {
    fRender->FinishFrame();
    fRender->Flush();
  }

 private:
  std::filesystem::path fMedia;
  std::unique_ptr<TzGLRender> fRender;
  TzTexture* fTexture = nullptr;
  std::vector<TzRect4f> fRects;
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

// A semi-transparent fill with an opaque border; the skins and the direct draws use the same pair.
const TzColor4f kFill{0.3f, 0.5f, 0.9f, 0.6f}, kBorder{1, 1, 1, 1};

std::unique_ptr<TzUI_Application> SkinnedApplication(bool aPictures) {
  auto app = std::make_unique<TzUI_Application>();
  app->SetSize({800, 600});
  for (const TzRect4f& r : TheStage().Rects()) {
    SkinBox* box = TzUI_Object::Create<SkinBox>(app->MainModality());
    box->SetBounds(r);
    if (aPictures) {
      // Picture skins are made from kPicture, the same name the stage's texture was created under.
      box->mSkin = app->SkinManager()->CreateImage(kPicture, false);
    } else {
      // The casts rely on CreateCustom returning the class it was given.
      auto skin = app->SkinManager()->CreateCustom(SkinClassOf<TzUI_GeometryRectSkin>());
      static_cast<TzUI_GeometryRectSkin&>(*skin).SetColor(kFill);
      static_cast<TzUI_GeometryRectSkin&>(*skin).SetBorderColor(kBorder);
      box->mSkin = std::move(skin);
    }
  }
  return app;
}

// Argument 0: rectangle skins; 1: picture skins.
void BM_UIUpdate(benchmark::State& aState) {
  Stage& stage = TheStage();
  // Argument 0 selects rectangle skins, 1 picture skins.
  auto app = SkinnedApplication(aState.range(0) == 1);
  for (auto _ : aState) {
    // A step of 0.016 s, one frame at 60 Hz.
    app->Update(0.016f);
    stage.EndFrame();
  }
  aState.SetItemsProcessed(aState.iterations() * kObjects);
}
// Registration order puts each UI variant just before its direct counterpart: rectangles, then
// pictures.
BENCHMARK(BM_UIUpdate)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_DirectRects(benchmark::State& aState) {
  Stage& stage = TheStage();
  TzGLRender& r = stage.Render();
  for (auto _ : aState) {
    for (const TzRect4f& rect : stage.Rects()) {
      // Setup runs for every rectangle, so the direct side pays the state call per draw, not once
      // per frame.
      r.Setup(nullptr, nullptr, bmAlpha, stDefault);
      // Dst is reset each time so that no edge is left over from the previous rectangle.
      r.mRenderDrawRect.Dst = {};
      r.mRenderDrawRect.Dst.fLeft = rect.Left;
      r.mRenderDrawRect.Dst.fTop = rect.Top;
      r.mRenderDrawRect.Dst.SetRight(rect.Right);
      r.mRenderDrawRect.Dst.SetBottom(rect.Bottom);
      r.mRenderDrawRect.Color = kFill;
      r.mRenderDrawRect.BorderColor = kBorder;
      r.mRenderDrawRect.BorderWidth = 1;
      r.DrawRect();
    }
    stage.EndFrame();
  }
  aState.SetItemsProcessed(aState.iterations() * kObjects);
}
BENCHMARK(BM_DirectRects)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_UIUpdate)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DirectPictures(benchmark::State& aState) {
  Stage& stage = TheStage();
  TzGLRender& r = stage.Render();
  for (auto _ : aState) {
    for (const TzRect4f& rect : stage.Rects()) {
      r.Setup(stage.Texture(), nullptr, bmAlpha, stDefault);
      auto& d = r.mTextureDrawRect;
      // Cleared before each draw; Src then covers the whole 16 x 16 picture.
      d = {};
      d.Dst.fLeft = rect.Left;
      d.Dst.fTop = rect.Top;
      d.Dst.SetRight(rect.Right);
      d.Dst.SetBottom(rect.Bottom);
      d.Src.SetRight(16);
      d.Src.SetBottom(16);
      d.Color = {1, 1, 1, 1};
      r.DrawTexturedRect();
    }
    stage.EndFrame();
  }
  aState.SetItemsProcessed(aState.iterations() * kObjects);
}
BENCHMARK(BM_DirectPictures)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
