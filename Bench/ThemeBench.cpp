// The game's theme, side by side:
//  - typing one character at the end of an edit holding N = 100, 1 000 and 10 000 characters
//    (insert, change report, caret placed from the text's measure) against one bare SizeOfText
//    of that text: what the field adds to the measure it cannot avoid;
//  - building and first painting a window of 60 controls under the game's theme (pictures of the
//    UI archive) against the same window under the engine's plain theme.
// Needs an X display with OpenGL (scripts/with-display.sh) and the built UI archive.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "Core/zStrings.h"
#include "Theme/zgTheme.h"
#include "Render/zGLRender.h"
#include "Resources/zSFS.h"
#include "Tests/Common/ShippedFonts.h"
#include "UI/zUI_DefTheme.h"
#include "UI/zUI_SkinEdit.h"
#include "BenchRender.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr int kControls = 60;

// One window, the shipped faces and the UI archive for every benchmark of the run.
class Stage {
 public:
  Stage() : fArchives(shipped::MediaDir()) {
    shipped::RegisterFonts();
    std::random_device rd;
    fMedia = std::filesystem::temp_directory_path() / ("vorlan_bench_theme_" + std::to_string(rd()));
    std::filesystem::create_directories(fMedia);
    TzRenderContext c = BenchRenderContext(fMedia, kW, kH);
    c.LoadFile = [this](const TzString& aName) -> TzStream* { return fArchives.LoadFile(aName); };
    fRender = std::make_unique<TzGLRender>(c);
  }
  ~Stage() {
    fRender.reset();
    zpClearAppFonts();
    std::error_code ec;
    std::filesystem::remove_all(fMedia, ec);
  }
  void EndFrame() {
    fRender->FinishFrame();
    fRender->Flush();
    glFinish();
  }

 private:
  TzSFSLoader fArchives;
  std::filesystem::path fMedia;
  std::unique_ptr<TzGLRender> fRender;
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

std::unique_ptr<TzUI_Application> Application(const TzUI_ThemeClass& aTheme) {
  TheStage();
  auto app = std::make_unique<TzUI_Application>();
  app->SetSize({float(kW), float(kH)});
  app->SetTheme(aTheme);
  app->SetDrawCursor(false);
  return app;
}

TzString TextOf(int64_t aLength) {
  const TzString sentence = u"Дождь над городом, rain on the street. ";
  TzString text;
  while (static_cast<int64_t>(text.size()) < aLength) text += sentence;
  text.resize(static_cast<size_t>(aLength));
  return text;
}

// A focused edit as wide as the screen with N characters, the caret at the end.
struct Field {
  std::unique_ptr<TzUI_Application> App = Application(ThemeClassOf<TzgTheme>());
  TzUI_Edit* Edit = nullptr;
  TzString Text;

  explicit Field(int64_t aLength) : Text(TextOf(aLength)) {
    Edit = TzUI_Object::Create<TzUI_Edit>(App->MainModality());
    Edit->SetBounds(0, 100, kW, 30);
    Edit->SetText(Text);
    Edit->SetFocus();
    Edit->SetCaretPos(static_cast<int32_t>(Text.size()));
    Edit->EditText()->GetTextSize();  // glyphs rasterised before timing
  }
};

void BM_TypeAtEnd(benchmark::State& aState) {
  Field field(aState.range(0));
  const auto end = static_cast<int32_t>(field.Text.size());
  for (auto _ : aState) {
    field.App->HandleKeyChar(u'ы');
    aState.PauseTiming();
    field.Edit->SetText(field.Text);
    field.Edit->SetCaretPos(end);
    aState.ResumeTiming();
  }
  aState.SetItemsProcessed(aState.iterations());
}

void BM_SizeOfText(benchmark::State& aState) {
  Field field(aState.range(0));
  TzUI_Font& font = field.Edit->EditText()->Font();
  for (auto _ : aState) benchmark::DoNotOptimize(font.SizeOfText(field.Text));
  aState.SetItemsProcessed(aState.iterations());
}

BENCHMARK(BM_TypeAtEnd)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SizeOfText)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeAtEnd)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SizeOfText)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeAtEnd)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SizeOfText)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A settings-like window: 60 controls of ten kinds in a 6 x 10 grid.
TzUI_CustomWindow* BuildWindow(TzUI_Application& aApp) {
  auto* window = TzUI_Object::Create<TzUI_Window_Settings>(aApp.MainModality());
  window->SetBounds(0, 0, kW, kH);
  window->Caption()->SetText(u"Настройки");
  for (int i = 0; i < kControls; ++i) {
    const float x = 20 + 130.0f * static_cast<float>(i % 6), y = 60 + 52.0f * static_cast<float>(i / 6);
    TzUI_Object* c = nullptr;
    switch (i % 10) {
      case 0: c = TzUI_Object::Create<TzUI_Button>(window); static_cast<TzUI_Button*>(c)->SetCaption(u"Вход"); break;
      case 1: c = TzUI_Object::Create<TzUI_FlatButton>(window); static_cast<TzUI_Button*>(c)->SetCaption(u"Меню"); break;
      case 2: c = TzUI_Object::Create<TzUI_FlatButtonTab>(window); static_cast<TzUI_Button*>(c)->SetCaption(u"Звук"); break;
      case 3: c = TzUI_Object::Create<TzUI_CheckBox>(window); break;
      case 4: c = TzUI_Object::Create<TzUI_Edit>(window); static_cast<TzUI_Edit*>(c)->SetText(u"Текст"); break;
      case 5: c = TzUI_Object::Create<TzUI_ComboEdit>(window); static_cast<TzUI_Edit*>(c)->SetText(u"1024 x 768"); break;
      case 6: c = TzUI_Object::Create<TzUI_HTrackBar>(window); break;
      case 7: c = TzUI_Object::Create<TzUI_HotKeyInput>(window); static_cast<TzUI_HotKeyInput*>(c)->SetKey(32); break;
      case 8: c = TzUI_Object::Create<TzUI_Label>(window); static_cast<TzUI_Label*>(c)->SetText(u"Громкость"); break;
      default: c = TzUI_Object::Create<TzUI_SpeedButton>(window); break;
    }
    c->SetBounds(x, y, 120, 28);
  }
  return window;
}

void BuildAndPaint(benchmark::State& aState, const TzUI_ThemeClass& aTheme) {
  Stage& stage = TheStage();
  auto app = Application(aTheme);
  // Pictures and glyphs load once, as they do in a running game.
  BuildWindow(*app)->Free();
  app->Update(0);
  stage.EndFrame();
  for (auto _ : aState) {
    TzUI_CustomWindow* window = BuildWindow(*app);
    app->Update(0);
    stage.EndFrame();
    aState.PauseTiming();
    window->Free();
    app->FreePendingObjects();
    aState.ResumeTiming();
  }
  aState.SetItemsProcessed(aState.iterations() * kControls);
}

void BM_WindowGameTheme(benchmark::State& aState) { BuildAndPaint(aState, ThemeClassOf<TzgTheme>()); }
void BM_WindowPlainTheme(benchmark::State& aState) { BuildAndPaint(aState, ThemeClassOf<TzUI_DefTheme>()); }
BENCHMARK(BM_WindowGameTheme)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowPlainTheme)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
