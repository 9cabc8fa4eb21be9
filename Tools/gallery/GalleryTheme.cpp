/*
 * Builds the theme screen inside WriteUIScreen: a generated night backdrop, a grid of themed
 * controls in forced states, an edit, an open combo, a menu with a submenu, a hint, cursor labels,
 * and finally a query window. ThemeScreen owns the layout and keeps what must be touched later:
 * the controls whose states are forced and the combo to drop down. WriteThemeGallery sets the
 * order. It calls Build, runs one second of updates for the fades, then ApplyStates, DropDown and
 * OpenQuery. After another second and a short step that leaves the caret fully lit, it clears the
 * frame, redraws it with no time passing and draws the cursors by hand.
 */
#include "GalleryTheme.h"

#include <epoxy/gl.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Core/zStrings.h"
#include "Theme/zgTheme.h"
#include "GalleryPicture.h"
#include "GalleryUIScreen.h"
#include "Platform/zpKeys.h"
#include "Render/zGLRender.h"
#include "UI/zUI_ObjAnim.h"
#include "UI/zUI_SkinEdit.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
// The order is shared by the header row, the columns and ForceStates, where "Disable" disables the
// control instead of naming a state.
const TzString kStates[] = {u"Normal", u"Active", u"Pressed", u"Disable"};
const TzString kBackdrop = u"Gallery:Night.png";
// Column c starts at x = 100 + 122 c, so the fifth (Down) column spans 588 to 698. Row r starts at
// y = 26 + 36 r, so the ninth row (r = 8) is at 314.
constexpr float kColumn0 = 100, kColumnStep = 122, kRow0 = 26, kRowStep = 36;

// A rainy street at night: cold blue above, warm lamp light pooling below, with streaks of rain.
void MakeBackdrop() {
  // The picture is registered under the name the backdrop image loads kBackdrop by, before any
  // control exists.
  gRender->CreateTexture(UIImageName(kBackdrop), GalleryPicture(200, 150, [](int x, int y) -> TzColor4f {
                           const float v = static_cast<float>(y) / 150;
                           // x % 100 repeats the lamp every 100 pixels, giving two pools of light
                           // centred at (50, 110) and (150, 110).
                           const float lampX = static_cast<float>(x % 100) - 50, lampY = static_cast<float>(y) - 110;
                           // Gaussian falloff: 24.5 pixels from a centre (squared distance 600),
                           // glow is exp(-1), about 0.37.
                           const float glow = std::exp(-(lampX * lampX + lampY * lampY) / 600.0f);
                           // A diagonal lattice of single lit pixels, e.g. x = 2, y = 3 gives 14 +
                           // 9 = 23.
                           const float rain = ((x * 7 + y * 3) % 23 == 0) ? 0.12f : 0;
                           // Blue falls from 0.25 at the top to about 0.15 at the bottom, and
                           // GalleryPicture clamps any sum above 1.
                           return {0.08f + 0.5f * glow + rain, 0.12f + 0.35f * glow + rain, 0.25f - 0.1f * v + rain, 1};
                         }),
                         false);
}

// Holds references to the application and its main modality, so it must not outlive the
// application it was built on.
class ThemeScreen {
 public:
  explicit ThemeScreen(TzUI_Application& aApp) : fApp(aApp), fMain(aApp.MainModality()) {}

  void Build() {
    auto* backdrop = TzUI_Object::Create<TzUI_Image>(fMain);
    backdrop->SetFileName(kBackdrop);
    backdrop->SetBounds(0, 0, kWidth, kHeight);
    StateGrid();
    Fields();
    Menus();
    RichHint();
    CursorLabels();
  }
  // After the fades: the grid's forced states (the cross-fades end with the next second).
  void ApplyStates() {
    // fForced is filled only by StateGrid, so this does nothing before Build.
    ForceStates(fForced);
  }
  // Over everything: the query with its darkened backdrop.
  void OpenQuery() {
    TzUI_Object* window = fApp.ShowQuery(u"Выйти из игры?", {}, {});
    // At 400 x 200 from (400, 400), the window's right and bottom edges meet the 800 x 600
    // window's edges.
    window->SetBounds(400, 400, 400, 200);
    // The modality is read after ShowQuery, so the query's own controls are the ones whose
    // animations are finished.
    FinishControlAnimations(fApp.CurrentModality());
  }
  void DrawCursors() {
    const TzString names[] = {u"Default", u"Drag", u"Button", u"Edit"};
    // These names must match CursorLabels. Cursor i is drawn at y = 30 + 44 i, just left of the
    // 800-pixel edge, and a cursor the theme lacks is skipped.
    for (int i = 0; i < 4; ++i)
      if (TzUI_MouseCursor* cursor = fApp.GetCursorByName(names[i])) cursor->Draw({770, 30 + 44.0f * i}, 0);
  }

 private:
  TzUI_Label* Label(const TzString& aText, float aLeft, float aTop, float aWidth, float aHeight, bool aBold = false) {
    auto* l = GalleryControl<TzUI_Label>(fMain, aLeft, aTop, aWidth, aHeight);
    l->SetText(aText);
    if (aBold) l->Font().SetStyle(SetOf(fsBold));
    return l;
  }

  // Rows of control classes, columns of states; the last column shows Down (checked).
  void StateGrid() {
    // Header labels sit at y = 2, above the first row at 26.
    for (int i = 0; i < 4; ++i) Label(kStates[i], kColumn0 + kColumnStep * i, 2, 110, 20, true)->SetAlignment(taCenter);
    Label(u"Down", kColumn0 + kColumnStep * 4, 2, 110, 20, true)->SetAlignment(taCenter);
    const TzString rows[] = {u"Button", u"Flat", u"Flat, last", u"Tab", u"PDA tab", u"Speed", u"Check box", u"Key", u"Edit"};
    for (int r = 0; r < 9; ++r) {
      const float y = kRow0 + kRowStep * static_cast<float>(r);
      Label(rows[r], 8, y, 90, 28);
      for (int c = 0; c < 5; ++c) {
        const float x = kColumn0 + kColumnStep * static_cast<float>(c);
        // An edit has no Pressed state.
        if (r == 8 && kStates[c % 4] == u"Pressed") continue;
        TzUI_SkinControl* control = Cell(r, x, y, c == 4);
        if (!control) continue;
        // The Down column is not forced; its look comes only from SetDown in Cell.
        if (c < 4) fForced.push_back({control, kStates[c]});
      }
    }
  }
  TzUI_SkinControl* Cell(int aRow, float aX, float aY, bool aDown) {
    // Calls SetDown only for the Down column and hands the same button back, so it can wrap each
    // creation.
    auto down = [aDown](TzUI_CustomButton* aButton) {
      if (aDown) aButton->SetDown(true);
      return aButton;
    };
    switch (aRow) {
      case 0: return down(Captioned(GalleryControl<TzUI_Button>(fMain, aX, aY, 110, 28), u"Вход"));
      case 1: return down(Captioned(GalleryControl<TzUI_FlatButton>(fMain, aX, aY, 110, 28), u"Меню"));
      case 2: return down(Captioned(GalleryControl<TzUI_FlatButtonEx>(fMain, aX, aY, 110, 28), u"Выход"));
      case 3: return down(Captioned(GalleryControl<TzUI_FlatButtonTab>(fMain, aX, aY, 110, 28), u"Графика"));
      case 4: return down(Captioned(GalleryControl<TzUI_PDAButton>(fMain, aX, aY, 110, 28), u"Карта"));
      // Narrow controls are shifted by 40 so that a 30-wide control is centred in the 110-wide
      // column (40 + 15 = 55).
      case 5: return down(GalleryControl<TzUI_SpeedButton>(fMain, aX + 40, aY, 30, 30));
      case 6: return down(GalleryControl<TzUI_CheckBox>(fMain, aX + 40, aY, 31, 29));
      case 7: {
        // Key and edit rows have no Down cell; the null tells StateGrid to skip it.
        if (aDown) return nullptr;
        auto* key = GalleryControl<TzUI_HotKeyInput>(fMain, aX, aY, 110, 26);
        key->SetKey(VK_SPACE);
        return key;
      }
      default: {
        if (aDown) return nullptr;
        auto* edit = GalleryControl<TzUI_Edit>(fMain, aX, aY, 110, 26);
        edit->SetText(u"Текст");
        return edit;
      }
    }
  }

  // Bottom left: an edit with Cyrillic text and its caret, an open combo, a track bar, a gauge.
  void Fields() {
    Label(u"Имя героя", 8, 352, 180, 20, true);
    fEdit = GalleryControl<TzUI_Edit>(fMain, 10, 374, 180, 28);
    fEdit->SetText(u"Бранн Привет");
    auto* combo = GalleryControl<TzUI_ComboEdit>(fMain, 10, 414, 180, 28);
    // In fixed mode the combo's text is taken from its items, here the second one.
    combo->SetEditMode(emFixed);
    combo->Items() = {u"1024 x 768", u"1280 x 1024", u"1920 x 1080"};
    combo->SetText(combo->Items()[1]);
    auto* bar = GalleryControl<TzUI_HTrackBar>(fMain, 10, 536, 180, 25);
    bar->SetPosition(60);
    auto* gauge = GalleryControl<TzUI_Gauge>(fMain, 10, 574, 180, 16);
    gauge->SetProgress(65);
    // Focus goes to this edit, so its caret is the one WriteThemeGallery times.
    fEdit->SetFocus();
    // Kept so that DropDown can open the list after the query exists.
    fCombo = combo;
  }

  // A menu with check and radio items, a delimiter, and an open submenu.
  void Menus() {
    auto* menu = GalleryControl<TzUI_PopupMenu>(fMain, 0, 0, 120, 0);
    TzUI_PopupMenuItem* load = menu->AddItem(u"Загрузить", TzString(), {}, [](void*) {});
    menu->AddItem(u"Сохранить", TzString(), [](void*) {}, {});
    menu->AddDelimiter();
    // One check item, then two radio items in group 1 with only the second selected.
    menu->AddItem(u"Субтитры", TzString(), {}, {})->CheckItem(true);
    menu->AddItem(u"Тихо", TzString(), {}, {})->RadioItem(false, 1);
    menu->AddItem(u"Громко", TzString(), {}, {})->RadioItem(true, 1);
    // Opens just right of the fields column, which ends at x = 190.
    menu->PopupAtPoint({220, 366});
    menu->SetSelectedItem(load);
    // Marks Load as selected and refreshes it so it draws highlighted, with the submenu attached
    // to it below.
    load->UpdateState();
    auto* sub = TzUI_Object::Create<TzUI_PopupMenu>(fMain);
    sub->SetWidth(100);
    sub->AddItem(u"Слот 1", TzString(), [](void*) {}, {});
    sub->AddItem(u"Слот 2", TzString(), [](void*) {}, {});
    // The submenu hangs from Load's top right corner and opens down and to the right.
    sub->SetupPopup(load, cpTopRight, pdDownRight);
    sub->Popup();
  }

  void RichHint() {
    auto* hint = TzUI_Object::Create<TzUI_HintCustom>(fMain);
    hint->SetHintText(u"Нож\r\nХолодное оружие\r\nУрон 10, вес 1.\r\nБесшумен.");
    // The hint keeps its own size and is only moved.
    hint->SetBounds(592, 280, hint->Width(), hint->Height());
  }

  void CursorLabels() {
    const TzString names[] = {u"Default", u"Drag", u"Button", u"Edit"};
    for (int i = 0; i < 4; ++i) Label(names[i], 712, 40 + 44.0f * i, 56, 20);
  }

 public:
  // The combo's list opens in its own layer once everything else stands.
  void DropDown() { fCombo->DropDown(); }

 private:
  TzUI_Application& fApp;
  TzUI_Modality* fMain;
  TzUI_Edit* fEdit = nullptr;
  TzUI_ComboEdit* fCombo = nullptr;
  TzGalleryStates fForced;
};

}  // namespace

bool WriteThemeGallery(const std::string& aPngFile, const std::string& aMediaDir) {
  return WriteUIScreen(aPngFile, aMediaDir, [](TzGLRender& aRender) {
    // The backdrop texture is registered before the application and the image that loads it exist.
    MakeBackdrop();
    TzUI_Application app;
    // The size is set before the theme and the layout, so everything is placed in 800 x 600.
    app.SetSize({float(kWidth), float(kHeight)});
    app.SetTheme(ThemeClassOf<TzgTheme>());
    // The application does not draw its own cursor; DrawCursors draws all four at the end.
    app.SetDrawCursor(false);
    ThemeScreen screen(app);
    screen.Build();
    app.Update(1);  // the fades
    screen.ApplyStates();
    screen.DropDown();
    screen.OpenQuery();
    app.Update(1);  // the cross-fades and the list's fade
    // The caret blinks as |sin(5 t)|: stop where it is fully lit (5 t = 3.5 pi).
    app.Update(3.5f * std::numbers::pi_v<float> / 5 - 2);
    aRender.Flush();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A zero-length update redraws the whole UI onto the cleared black frame without moving any
    // animation or the caret.
    app.Update(0);
    // The cursors are drawn last, over the UI and the query.
    screen.DrawCursors();
  });
}
