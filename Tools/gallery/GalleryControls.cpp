/*
 * Builds the gallery's controls screen in a UI application and renders it through WriteUIScreen.
 * RegisterIcon runs first so that every control naming kIcon finds an in-memory texture.
 * ControlsScreen::Build lays the controls out at fixed pixel positions on the main modality and
 * records in fForced each control whose state must be forced, with the state's name. The callback
 * updates once for the theme's fade-in, then forces those states, then updates again for the
 * cross-fade. Forcing states before the first update would leave them to the fade-in. Last, it
 * clears the buffer and updates once more.
 */
#include "GalleryControls.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>

#include "Core/zStrings.h"
#include "GalleryUIScreen.h"
#include "Platform/zpSystem.h"
#include "Render/zGLRender.h"
#include "Resources/zTexData.h"
#include "UI/zUI_DefTheme.h"
#include "UI/zUI_SkinControls.h"

namespace {

// The application's size, in pixels; kStates supplies both the column headings and the forced
// state names, indexed by column 0 to 3.
constexpr int kWidth = 800, kHeight = 600;
const TzString kStates[] = {u"Normal", u"Active", u"Pressed", u"Disable"};
const TzString kIcon = u"Gallery:icon.png";

// A small warm lamp on blue for the icon and picture buttons, made in memory.
void RegisterIcon(TzRender& aRender) {
  TzGraphic g;
  g.Width = g.Height = 32;
  g.HasAlpha = true;
  g.Pixels.resize(32 * 32 * 4);
  // Each pixel is lamp, post or clear: a disc of radius 8 about (15.5, 12), then a post 4 pixels
  // wide from row 18 down. The lamp test comes first, so rows 18 and 19 inside the disc stay lamp.
  // Pixel (15, 12) has d = 0.5, giving (250, 200, 110, 255); (15, 25) has d = 13.0 and lies on the
  // post, giving (90, 90, 100, 255); (0, 0) gets alpha 0.
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      uint8_t* p = &g.Pixels[(y * 32 + x) * 4];
      const float d = std::hypot(x - 15.5f, y - 12.0f);
      const bool lamp = d < 8, post = x >= 14 && x <= 17 && y >= 18;
      p[0] = lamp ? 250 : post ? 90 : 60;
      p[1] = lamp ? 200 : post ? 90 : 90;
      p[2] = lamp ? 110 : post ? 100 : 160;
      p[3] = lamp || post ? 255 : 0;
    }
  // Registered under the name the UI asks for (no compression, full size, linear filter).
  aRender.CreateTexture(kIcon + u"#CSL", g, false);
}

// Holds the application and its main modality; fForced fills during Build and is read only by
// ApplyStates.
class ControlsScreen {
 public:
  explicit ControlsScreen(TzUI_Application& aApp) : fApp(aApp), fMain(aApp.MainModality()) {}

  void Build() {
    Buttons();
    PanelsHintGaugesShapes();
    Alignments();
    Faces();
    // Clears any focus that adding the controls may have set, so no control is left focused.
    fMain->SetFocusedObject(nullptr);
  }
  // Forces the state of each control of the button grid (after the theme's fade-in).
  void ApplyStates() {
    ForceStates(fForced);
  }

 private:
  TzUI_Label* Label(TzUI_Object* aOwner, const TzString& aText, float aLeft, float aTop, float aWidth,
                    float aHeight, int aPoints = 8, TFontStyles aStyle = 0) {
    auto* l = GalleryControl<TzUI_Label>(aOwner, aLeft, aTop, aWidth, aHeight);
    l->SetText(aText);
    l->Font().SetHeight(aPoints);
    l->Font().SetStyle(aStyle);
    return l;
  }

  // Rows of button classes, columns of states; the last column shows Down.
  void Buttons() {
    // Columns sit at x = 130 + 150 * c: the state headings at 130, 280, 430 and 580, and "Down" at
    // 730, the x of the fifth, 60-wide column.
    for (int i = 0; i < 4; i++) Label(fMain, kStates[i], 130 + 150.0f * i, 4, 130, 20, 8, SetOf(fsBold));
    Label(fMain, u"Down", 730, 4, 60, 20, 8, SetOf(fsBold));
    const TzString rows[] = {u"Button", u"FlatButton", u"IconButton", u"SpeedButton", u"ToolButton", u"CheckBox"};
    // Row r starts at y = 26 + 42 * r, so the sixth row (r = 5) spans 236 to 270.
    for (int r = 0; r < 6; r++) {
      const float y = 26 + 42.0f * r;
      Label(fMain, rows[r], 8, y, 120, 34);
      for (int c = 0; c < 5; c++) {
        const float x = 130 + 150.0f * c, w = c < 4 ? 130.0f : 60.0f;
        TzUI_CustomButton* b = Button(r, x, y, w);
        // Only the four state columns are recorded for forcing; the fifth keeps its own state and
        // is just held down.
        if (c < 4)
          fForced.push_back({b, kStates[c]});
        else
          b->SetDown(true);
      }
    }
  }
  // Only rows 0 to 2 use aWidth; the speed, tool and check box controls have fixed sizes. The
  // default case serves row 5 and any other row, and adds its own label 30 pixels to the right.
  TzUI_CustomButton* Button(int aRow, float aX, float aY, float aWidth) {
    switch (aRow) {
      case 0:
        return Captioned(GalleryControl<TzUI_Button>(fMain, aX, aY, aWidth, 34), u"Вход");
      case 1:
        return Captioned(GalleryControl<TzUI_FlatButton>(fMain, aX, aY, aWidth, 34), u"Flat");
      case 2: {
        auto* b = Captioned(GalleryControl<TzUI_IconButton>(fMain, aX, aY, aWidth, 34), u"   Icon");
        b->SetImage(kIcon, 28, 4);
        return b;
      }
      case 3: {
        auto* b = GalleryControl<TzUI_SpeedButton>(fMain, aX, aY, 34, 34);
        b->Image()->SetFileName(kIcon);
        return b;
      }
      case 4: {
        auto* b = GalleryControl<TzUI_ToolButton>(fMain, aX + 4, aY + 4, 26, 26);
        b->LoadFromFile(kIcon);
        return b;
      }
      default: {
        auto* b = GalleryControl<TzUI_CheckBox>(fMain, aX, aY + 5, 24, 24);
        Label(fMain, u"Опция", aX + 30, aY, 90, 34);
        return b;
      }
    }
  }

  void PanelsHintGaugesShapes() {
    // This band starts at 284, below the button grid's last row, which ends at 270.
    const float y = 284;
    auto* normal = GalleryControl<TzUI_CustomPanel>(fMain, 8, y, 120, 56);
    Label(normal, u"Panel", 0, 0, 120, 56)->SetAlignment(taCenter);
    auto* disabled = GalleryControl<TzUI_CustomPanel>(fMain, 136, y, 120, 56);
    Label(disabled, u"Disabled panel", 0, 0, 120, 56)->SetAlignment(taCenter);
    fForced.push_back({disabled, u"Disable"});
    auto* hidden = GalleryControl<TzUI_HiddenPanel>(fMain, 264, y, 120, 56);
    Label(hidden, u"Hidden panel: no look", 0, 0, 120, 56)->SetWordBreak(true);
    // Built with zero size and placed only after its text is set, so SetBounds keeps the width and
    // height the hint has at that point.
    auto* hint = GalleryControl<TzUI_HintStd>(fMain, 0, 0, 0, 0);
    hint->SetHintText(u"Подсказка: a hint");
    hint->SetBounds(392, y, hint->Width(), hint->Height());
    // Three gauges stacked 20 apart show empty, partly filled and full.
    const float progress[] = {0, 37.5f, 100};
    for (int i = 0; i < 3; i++) {
      auto* gauge = GalleryControl<TzUI_Gauge>(fMain, 560, y + 20.0f * i, 140, 16);
      gauge->SetProgress(progress[i]);
    }
    auto* rect = GalleryControl<TzUI_Shape>(fMain, 710, y, 36, 56);
    rect->Shape()->SetColor({0.3f, 0.5f, 0.8f, 0.8f});
    rect->Shape()->SetBorderWidth(2);
    auto* ellipse = GalleryControl<TzUI_Shape>(fMain, 752, y, 40, 56);
    ellipse->SetShapeKind(skEllipse);
    ellipse->Shape()->SetColor({0.9f, 0.6f, 0.25f, 0.9f});
  }

  // A 3 x 3 grid of horizontal and vertical alignments with word breaking, and a clipped line.
  void Alignments() {
    const TzUI_Alignment h[] = {taLeftJustify, taCenter, taRightJustify};
    const TzUI_VerticalAlignment v[] = {taAlignTop, taVerticalCenter, taAlignBottom};
    for (int row = 0; row < 3; row++)
      for (int col = 0; col < 3; col++) {
        // The frames sit at x = 8, 136, 264 and y = 350, 414, 478, each 124 by 60; each label is
        // inset by 2 on every side, so it fits exactly inside.
        const float x = 8 + 128.0f * col, y = 350 + 64.0f * row;
        auto* frame = GalleryControl<TzUI_Shape>(fMain, x, y, 124, 60);
        frame->Shape()->SetColor({0.15f, 0.18f, 0.24f, 1});
        frame->Shape()->SetBorderColor({0.4f, 0.45f, 0.55f, 1});
        auto* l = Label(fMain, u"Rain on the dark street, дождь", x + 2, y + 2, 120, 56);
        l->SetAlignment(h[col]);
        l->SetVerticalAlignment(v[row]);
        l->SetWordBreak(true);
      }
    // Below the grid, whose last frame ends at 538.
    auto* frame = GalleryControl<TzUI_Shape>(fMain, 8, 546, 380, 44);
    frame->Shape()->SetColor({0.15f, 0.18f, 0.24f, 1});
    frame->Shape()->SetBorderColor({0.9f, 0.6f, 0.25f, 1});
    Label(fMain, u"Clipped: this line is far longer than its box and stops at the edge", 10, 548, 376, 40, 16);
  }

  // Latin and Cyrillic at 8, 16 and 24 points, regular and bold.
  void Faces() {
    float y = 348;
    for (TFontStyles style : {TFontStyles(0), SetOf(fsBold)})
      for (int points : {8, 16, 24}) {
        // Box height from point size: points * 96 / 72 * 1.3, so 8, 16 and 24 points give about
        // 13.9, 27.7 and 41.6. One style's three lines take 83.2, so both styles together end at
        // 348 + 166.4 = 514.4.
        const float h = points * 96.0f / 72.0f * 1.3f;
        Label(fMain, u"Vesperland " + IntToStr(points) + u" — Дождь, Пауза", 400, y, 396, h, points, style)
            ->SetVerticalAlignment(taAlignTop);
        y += h;
      }
  }

  TzUI_Application& fApp;
  TzUI_Modality* fMain;
  TzGalleryStates fForced;
};

}  // namespace

bool WriteControlsGallery(const std::string& aPngFile, const std::string& aMediaDir) {
  return WriteUIScreen(aPngFile, aMediaDir, [](TzGLRender& aRender) {
    RegisterIcon(aRender);
    TzUI_Application app;
    app.SetSize({float(kWidth), float(kHeight)});
    app.SetTheme(ThemeClassOf<TzUI_DefTheme>());
    app.SetDrawCursor(false);
    ControlsScreen screen(app);
    screen.Build();
    app.Update(1);  // the theme's fade-in
    screen.ApplyStates();
    app.Update(1);  // the state changes' cross-fade
    // Pending drawing is flushed and the buffer cleared to the dark backdrop before a last update
    // that advances no time.
    aRender.Flush();
    glClearColor(0.07f, 0.09f, 0.13f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    app.Update(0);
  });
}
