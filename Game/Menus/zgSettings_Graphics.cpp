/*
 * Builds the graphics page from section "Render", taking the running renderer's settings, or
 * defaults, where the file has no key. The resolution, depth and refresh combos form a chain: a
 * new resolution refills the depths, and a new depth refills the refresh rates. Every control's
 * change handler goes through Touch, which marks the page changed and, for some controls, also
 * sets the restart flag. SavePage writes the section only when something was touched, turning
 * combo texts back into the stored numbers.
 */
#include "Menus/zgSettings_Graphics.h"

#include "Core/zDisplay.h"
#include "Core/zIniFile.h"
#include "Core/zLangUtils.h"
#include "Core/zStrings.h"
#include "Render/zRender.h"
#include "UI/zUI_Fonts.h"
#include "UI/zUI_SkinEdit.h"

namespace {

constexpr char16_t kSection[] = u"Render";
// Every left edge of the page's layout is moved by this.
constexpr float kX = -50;

const char16_t* const kFilters[] = {u"Точечная", u"Линейная", u"Карты деталей"};
const char16_t* const kQualities[] = {u"Низко", u"Средне", u"Высоко"};
const char16_t* const kSizes[] = {u"100", u"50", u"25"};

constexpr char16_t kCompressionHint[] =
    u"Сжатие текстур позволяет увеличить\r\nскорость отрисовки и экономит видео память,\r\nно требует больше "
    u"времени при загрузке текстур.";

// The entries joined by CR, as the combos take them.
TzString Joined(const char16_t* const* aItems, size_t aCount, const TzString& aSuffix = TzString()) {
  // Each entry goes through ResStr and gets aSuffix appended, with CR between entries and none
  // after the last.
  TzString text;
  for (size_t i = 0; i < aCount; ++i) text += (i ? u"\r" : u"") + ResStr(aItems[i]) + aSuffix;
  return text;
}

// The index of aText among the entries, or -1.
int IndexOf(const char16_t* const* aItems, size_t aCount, const TzString& aText) {
  // Compares against the same ResStr texts the combos were filled with, so a text that matches no
  // entry gives -1.
  for (size_t i = 0; i < aCount; ++i)
    if (ResStr(aItems[i]) == aText) return static_cast<int>(i);
  return -1;
}

// 0 and 1 name the first two entries; any other value the third.
TzString ChoiceText(const char16_t* const* aItems, int32_t aValue) { return ResStr(aItems[aValue == 0 || aValue == 1 ? aValue : 2]); }

// A column heading above the mode row, shifted by kX like the rest of the page, in a small font.
TzUI_Label* NewHeading(TzUI_Object* aPage, const TzString& aText, float aLeft) {
  auto* label = TzUI_Object::Create<TzUI_Label>(aPage);
  label->SetBounds(aLeft + kX, 40, 110, 20);
  label->SetText(ResStr(aText));
  label->Font().SetHeight(8);
  return label;
}

}  // namespace

void TzsGraphicsSettingsWindow::DoCreate() {
  TzgSettingsPage::DoCreate();
  const TzgSettingsTargets targets = SettingsTargets();
  TzIniFile& ini = *targets.Settings;
  // The renderer's current values are the fallback for every key missing from the file. Without a
  // renderer, a default-constructed TzRenderSettings gives them.
  const TzRenderSettings current = targets.Render ? targets.Render->mSettings : TzRenderSettings();
  // Builds a change handler that only calls Touch. aNeedReboot chooses whether that change also
  // asks for a restart.
  const auto touch = [this](bool aNeedReboot) { return [this, aNeedReboot](void*) { Touch(aNeedReboot); }; };

  NewHeading(this, u"Разрешение", 250);
  NewHeading(this, u"Цвет", 390);
  fFreeqLbl = NewHeading(this, u"Частота", 470);

  NewRowLabel(this, u"Графический режим:", -30 + kX, 60);
  // Wider than the classic layout: the page's italic face needs the room for "1024x768" and "32"
  // beside the combos' buttons.
  fResolution = NewCombo(this, 250 + kX, 60, 130, 25,
                         targets.Display ? targets.Display->ResolutionsList(1024, 768) : TzString(),
                         u"Разрешение экрана [pixels]\r\nВысота х Ширина");
  fDepth = NewCombo(this, 390 + kX, 60, 70, 25, TzString(), u"Количество бит цвета \r\nна одну точку экрана [bit]");
  fFreeq = NewCombo(this, 470 + kX, 60, 70, 25, TzString(),
                    u"Частота обновления монитора [Hz]\r\nколичество раз в секунду");
  // The handlers are set before the texts below, so setting the resolution refills the depth list
  // and then the refresh list, in that order. This leaves fChanged and fNeedReboot set, which the
  // end of DoCreate clears.
  fResolution->mOnChange = [this](void*) { ResolutionChanged(); };
  fDepth->mOnChange = [this](void*) { DepthChanged(); };
  fFreeq->mOnChange = touch(false);
  // Width and height are read as text and joined as "WxH", the form SavePage splits at the 'x'.
  // For example, 1024 and 768 give "1024x768".
  fResolution->SetText(ini.ReadString(kSection, u"Width", IntToStr(current.Width)) + u"x" +
                       ini.ReadString(kSection, u"Height", IntToStr(current.Height)));
  fDepth->SetText(ini.ReadString(kSection, u"Depth", IntToStr(current.Depth)));
  fFreeq->SetText(ini.ReadString(kSection, u"Freeq", IntToStr(current.Freeq)));

  NewRowLabel(this, u"Во весь экран:", -30 + kX, 100);
  fFullScreen = NewCheckBox(this, 250 + kX, 100, ini.ReadBool(kSection, u"FullScreen", current.FullScreen),
                            u"Работать в оконном/полноэкранном режиме", [this](void*) { FullScreenClicked(); });
  NewRowLabel(this, u"Верт.синхронизация:", 310 + kX, 100, 300, true);
  // Past the end of its label in the page's face.
  fVSync = NewCheckBox(this, 510 + kX, 100, ini.ReadBool(kSection, u"VSync", current.VSync),
                       u"Ограничить количество кадров в секунду\r\nчастотой обновления монитора", touch(true));
  // Called once by hand so the refresh combo and its heading start hidden when the page opens in
  // windowed mode.
  FullScreenClicked();

  NewRowLabel(this, u"Сжатие текстур:", -30 + kX, 160);
  fTexCompression = NewCheckBox(this, 250 + kX, 160,
                                ini.ReadBool(kSection, u"AllowTextureCompression", current.AllowTextureCompression),
                                kCompressionHint, touch(false));
  NewRowLabel(this, u"Кеш текстур:", -30 + kX, 200);
  fTexCache = NewCheckBox(this, 250 + kX, 200, ini.ReadBool(kSection, u"AllowTextureCache", current.AllowTextureCache),
                          u"При повторной загрузке текстуры\r\nгрузятся значительно быстрее, для этого\r\nтребуется "
                          u"много места на жеском диске",
                          touch(false));
  NewRowLabel(this, u"Размер текстур:", -30 + kX, 240);
  fTexSize = NewCombo(this, 250 + kX, 240, 100, 25, Joined(kSizes, 3, u"%"),
                      u"Уменьшая качество текстур можно\r\nсэкономить на использовании памяти\r\nи повысить скорость работы");
  fTexSize->mOnChange = touch(false);
  // The file holds the size as a number without "%". With no key, the renderer's TextureSize picks
  // the kSizes entry, and the first entry is used when the value is past ts25.
  fTexSize->SetText(ini.ReadString(kSection, u"TextureSize", kSizes[current.TextureSize <= ts25 ? current.TextureSize : 0]) +
                    u"%");
  NewRowLabel(this, u"Фильтр текстур:", -30 + kX, 280);
  fTexFilter = NewCombo(this, 250 + kX, 280, 180, 25, Joined(kFilters, 3),
                        u"Точечная - без интерполяции\r\n* наихудшее качество изображения\r\n* выше скорость работы\r\n\r\n"
                        u"Линейная - линейная интерполяция\r\n* среднее качество изображения\r\n* ниже скорость\r\n\r\n"
                        u"Карты деталей - кубическая интерполяция\r\n* в 2 раза больше расход памяти\r\n* наилучшее "
                        u"качество изображения\r\n* еще ниже скорость");
  fTexFilter->mOnChange = touch(false);
  // The stored index becomes the combo text. For example, 1 gives the second filter and 7 gives
  // the third.
  fTexFilter->SetText(ChoiceText(kFilters, ini.ReadInteger(kSection, u"TextureFilter", current.TextureFilter)));
  NewRowLabel(this, u"Постэффекты", -30 + kX, 320);
  fPostEffects = NewCheckBox(this, 250 + kX, 320, ini.ReadBool(kSection, u"PostEffects", current.PostEffects),
                             u"Шейдерные постэффекты\r\nсвечение, отражения, преломление и т.п.", touch(false));
  NewRowLabel(this, u"Качество эффектов", -30 + kX, 360);
  fEffectsQuality = NewCombo(this, 250 + kX, 360, 180, 25, Joined(kQualities, 3),
                             u"Качество эффектов\r\nвлияет на скорость отриосвки, увеличивает качество изображения.");
  fEffectsQuality->mOnChange = touch(false);
  fEffectsQuality->SetText(ChoiceText(kQualities, ini.ReadInteger(kSection, u"EffectsQuality", current.EffectsQuality)));
  NewRowLabel(this, u"Тени", -30 + kX, 400);
  fShadows = NewCheckBox(this, 250 + kX, 400, ini.ReadBool(kSection, u"Shadows", current.Shadows), kCompressionHint,
                         touch(false));
  NewRowLabel(this, u"Попиксельный свет", -30 + kX, 440);
  fPerpixelLightning = NewCheckBox(this, 250 + kX, 440,
                                   ini.ReadBool(kSection, u"PerPixelLightning", current.PerpixelLightning),
                                   kCompressionHint, touch(false));
  // Building fired the change handlers: nothing is changed yet.
  fChanged = false;
  fNeedReboot = false;
}

// Only sets flags. Once fNeedReboot is set, later changes that need no restart leave it set.
void TzsGraphicsSettingsWindow::Touch(bool aNeedReboot) {
  fChanged = true;
  if (aNeedReboot) fNeedReboot = true;
}

void TzsGraphicsSettingsWindow::ResolutionChanged() {
  // Refills the depths for the chosen resolution, then runs DepthChanged so the refresh rates
  // follow too. Without a display neither list changes, yet the page is still marked as needing a
  // restart.
  if (const TzDisplay* display = SettingsTargets().Display) SetComboItems(fDepth, display->ResolutionDepthList(fResolution->Text()));
  DepthChanged();
}

void TzsGraphicsSettingsWindow::DepthChanged() {
  if (const TzDisplay* display = SettingsTargets().Display)
    SetComboItems(fFreeq, display->ResolutionFreeqList(fResolution->Text(), fDepth->Text()));
  Touch(true);
}

void TzsGraphicsSettingsWindow::FullScreenClicked() {
  // The refresh rate is only offered in full screen. The combo keeps its text while hidden, and
  // SavePage still writes it.
  fFreeq->SetVisible(fFullScreen->Down());
  fFreeqLbl->SetVisible(fFullScreen->Down());
  Touch(true);
}

void TzsGraphicsSettingsWindow::SavePage() {
  // Nothing is written if no control was touched since DoCreate or the last save, so keys missing
  // from the file stay missing.
  if (!fChanged) return;
  TzIniFile& ini = *SettingsTargets().Settings;
  const TzString& resolution = fResolution->Text();
  // For example, "1024x768" gives Width "1024" and Height "768". A text without 'x' is written
  // whole as the width, with an empty height.
  const size_t x = resolution.find(u'x');
  ini.WriteString(kSection, u"Width", x == TzString::npos ? resolution : resolution.substr(0, x));
  ini.WriteString(kSection, u"Height", x == TzString::npos ? TzString() : resolution.substr(x + 1));
  ini.WriteString(kSection, u"Depth", fDepth->Text());
  ini.WriteString(kSection, u"Freeq", fFreeq->Text());
  ini.WriteBool(kSection, u"FullScreen", fFullScreen->Down());
  ini.WriteBool(kSection, u"PostEffects", fPostEffects->Down());
  ini.WriteBool(kSection, u"VSync", fVSync->Down());
  ini.WriteBool(kSection, u"AllowTextureCache", fTexCache->Down());
  ini.WriteBool(kSection, u"AllowTextureCompression", fTexCompression->Down());
  const TzString& size = fTexSize->Text();
  // Stores the text before the last '%', so "50%" becomes "50". With no '%' the whole text is
  // written.
  ini.WriteString(kSection, u"TextureSize", size.substr(0, size.rfind(u'%')));
  // An unknown filter or quality text leaves the stored index as it was.
  if (const int filter = IndexOf(kFilters, 3, fTexFilter->Text()); filter >= 0)
    ini.WriteInteger(kSection, u"TextureFilter", filter);
  if (const int quality = IndexOf(kQualities, 3, fEffectsQuality->Text()); quality >= 0)
    ini.WriteInteger(kSection, u"EffectsQuality", quality);
  ini.WriteBool(kSection, u"Shadows", fShadows->Down());
  ini.WriteBool(kSection, u"PerPixelLightning", fPerpixelLightning->Down());
  // Cleared so that a second SavePage without new changes writes nothing.
  fChanged = false;
}
