/*
 * Gives the game's look to the UI framework. ApplyToControl picks a skin, fonts, colours, cursor
 * and skin flags by the control's runtime type, and loads each picture through Picture, which
 * keeps every texture until the theme is destroyed. Show and hide calls get fades whose lengths
 * depend on the control type, state and click events play sounds, and modality and multi-line
 * hints get their own drawing and layout. The key-binding fields beside it record which UI key a
 * pad press will also produce, and ignore that echo once.
 */
#include "Theme/zgTheme.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/zpGamepad.h"
#include "Platform/zpKeyNames.h"
#include "Platform/zpKeys.h"
#include "Render/zRender.h"
#include "Sound/zSound.h"
#include "UI/zUI_DefTheme.h"
#include "UI/zUI_ObjAnim.h"
#include "UI/zUI_SkinEdit.h"

namespace {

// The Escape key code, which neither binding field ever binds.
constexpr uint16_t kKeyEscape = 27;

constexpr TzColor4f kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1}, kGrey{0.5f, 0.5f, 0.5f, 1}, kLightGrey{0.7f, 0.7f, 0.7f, 1},
    kWarm{1, 0.8f, 0.7f, 1};
constexpr TFontStyles kRegular = 0, kBold = SetOf(fsBold);
// All three flags together, given to the edit and binding-field skins.
constexpr TzUI_SkinControlFlags kAllSkinFlags =
    SetOf(scfDrawStateAnimation) | SetOf(scfSolidStatesTransitions) | SetOf(scfUseFontSettings);

// These names are shared by several branches below; the edit picture also skins the track bar's
// line.
const TzString kEditPicture = u"UI:Edit.png";
const TzString kHintPicture = u"UI:Hint.png";
const TzString kHintSound = u"Sounds:UI\\Hint.wav";
const TzString kClickSound = u"Sounds:UI\\Click1.wav";

// One animated cursor: the name it is registered under, its picture, the speed and looping passed
// to SetImage, and the offset of its hot spot.
struct CursorLook {
  const char16_t* Name;
  const char16_t* Picture;
  float Speed;
  bool Looped;
  TzPoint2f HotSpot;
};
// The constructor registers each entry under its name. Controls pick these by the names Button,
// Edit and Drag; only the Edit cursor's hot spot is moved, 8 down.
constexpr CursorLook kCursors[] = {
    {u"Default", u"UI:Cursor\\Starting.png", 10, true, {0, 0}},
    {u"Drag", u"UI:Cursor\\Size.png", 20, false, {0, 0}},
    {u"Button", u"UI:Cursor\\SizeAll.png", 10, true, {0, 0}},
    {u"Edit", u"UI:Cursor\\Edit.png", 20, false, {0, 8}},
};
// Passed to every cursor's SetImage as its width and height.
constexpr int32_t kCursorWidth = 32, kCursorHeight = 38;

// The look of a skinned state: tint, font colour, styles and size.
void Dress(TzUI_SkinControlState* aState, const TzColor4f& aTint, const TzColor4f& aFontColor, TFontStyles aStyles,
           float aFontSize = 0) {
  // The font size is always set as well, so a caller that gives none passes 0.
  aState->SetColor(aTint);
  aState->SetFontColor(aFontColor);
  aState->SetFontStyles(aStyles);
  aState->SetFontSize(aFontSize);
}

// The four offsets go to OffsetDrawRect as given; the one-value form below uses the same value on
// every side.
void Offsets(TzUI_SkinControlState* aState, float aLeft, float aTop, float aRight, float aBottom) {
  aState->OffsetDrawRect(aLeft, aTop, aRight, aBottom);
}
void Offsets(TzUI_SkinControlState* aState, float aAll) { aState->OffsetDrawRect(aAll, aAll, aAll, aAll); }

// The window pictures, their fixed sizes and caption placements.
struct WindowLook {
  const char16_t* Picture;
  // Only X is tested before the size is applied, so a look with X at 0 leaves the window's bounds
  // alone.
  TzPoint2f Size;         // 0 x 0: the window keeps its size
  bool NoAnchors;
  // Added to the caption's current left and top, keeping its width and height.
  TzPoint2f CaptionMove;  // pixels right and down
  bool CaptionColored;
  TzColor4f CaptionColor;
  int32_t CaptionHeight;  // 0: unchanged
};

// The casts are tried in order and the first match wins. Any other window gets nullptr, which
// leaves it with only the bold caption and cleared skin flags from ApplyToWindow.
const WindowLook* WindowLookOf(const TzUI_CustomWindow* aWindow) {
  static constexpr WindowLook kMenu{u"UI:Windows\\Menu.png", {0, 0}, false, {0, 22}, true, kWarm, 14};
  static constexpr WindowLook kSettings{u"UI:Windows\\Settings.png", {0, 0}, false, {100, 70}, true, kBlack, 20};
  static constexpr WindowLook kDialog{u"UI:Windows\\Dialog2.png", {545, 431}, true, {0, 0}, false, kWhite, 0};
  static constexpr WindowLook kBackPack{u"UI:Inventory\\BackPack.png", {500, 623}, false, {0, 10}, false, kWhite, 14};
  static constexpr WindowLook kStatus{u"UI:Inventory\\StatusPanel.png", {403, 152}, false, {0, 0}, false, kWhite, 0};
  static constexpr WindowLook kPDA{u"UI:PDA\\window.png", {725, 788}, false, {0, 0}, false, kWhite, 0};
  if (dynamic_cast<const TzUI_Window_Menu*>(aWindow)) return &kMenu;
  if (dynamic_cast<const TzUI_Window_Settings*>(aWindow)) return &kSettings;
  if (dynamic_cast<const TzUI_Window_DialogSmall*>(aWindow)) return &kDialog;
  if (dynamic_cast<const TzUI_Window_BackPack*>(aWindow)) return &kBackPack;
  if (dynamic_cast<const TzUI_Window_StatusPanel*>(aWindow)) return &kStatus;
  if (dynamic_cast<const TzUI_Window_PDA*>(aWindow)) return &kPDA;
  return nullptr;
}

// The lines of a text split at CR LF, LF or a lone CR.
std::vector<TzString> Lines(const TzString& aText) {
  std::vector<TzString> lines(1);
  for (size_t i = 0; i < aText.size(); ++i) {
    const char16_t c = aText[i];
    if (c == u'\r' || c == u'\n') {
      // A CR directly followed by LF counts as one break, not two.
      if (c == u'\r' && i + 1 < aText.size() && aText[i + 1] == u'\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// One text line of a custom hint: font, colour, top alignment and place; widths reach to 12
// pixels before the hint's right edge.
void LayoutHintLabel(TzUI_Label* aLabel, const TzUI_Object* aHint, const TzString& aText, TFontStyles aStyle,
                     int32_t aFontHeight, const TzColor4f* aColor, float aTop, float aHeight) {
  // For example, a hint 200 wide gives a label at x 12 that is 176 wide; widths and heights below
  // zero are clamped to 0.
  constexpr float kMargin = 12;
  aLabel->SetText(aText);
  aLabel->Font().SetName(u"Tahoma");
  aLabel->Font().SetStyle(aStyle);
  aLabel->Font().SetHeight(aFontHeight);
  if (aColor) aLabel->SetColor(*aColor);
  aLabel->SetVerticalAlignment(taAlignTop);
  // Anchoring to left and top only keeps the label where it is placed when the hint is resized.
  aLabel->SetAnchors(SetOf16({akLeft, akTop}));
  aLabel->SetBounds(kMargin, aTop, std::max(aHint->Width() - 2 * kMargin, 0.0f), std::max(aHeight, 0.0f));
}

// The second and third labels of a custom hint, made on its first layout and reused after.
TzUI_Label* HintLabel(TzUI_Object* aHint, const TzString& aName) {
  // A child matches only when it is a label, has the name and is alive, so a dying label is not
  // reused. A new label is made as a child of the hint, so the next layout finds it.
  for (const auto& child : aHint->Objects())
    if (auto* label = dynamic_cast<TzUI_Label*>(child.get()); label && label->Name() == aName && label->Alive())
      return label;
  auto* label = TzUI_Object::Create<TzUI_Label>(aHint);
  label->SetName(aName);
  return label;
}

// How long a control fades in and out; 0: it shows and hides at once.
float FadeTimeOf(TzUI_Object* aControl) {
  // The checks run in this order, so a control of more than one of these types takes the first
  // length that matches.
  if (dynamic_cast<TzUI_FadeAnimationImage*>(aControl)) return 1.5f;
  if (dynamic_cast<TzUI_Modality*>(aControl)) return 0.5f;
  if (dynamic_cast<TzUI_PopupMenu*>(aControl) || dynamic_cast<TzUI_CustomWindow*>(aControl) ||
      dynamic_cast<TzUI_Hint*>(aControl))
    return 0.3f;
  return 0;
}

}  // namespace

// ---- Key-binding field ----------------------------------------------------------------------

void TzUI_BindingInput::ExpectPadEcho(uint16_t aPadKey) {
  // For a pad key this stores the UI key the same press will also send; any other key clears the
  // stored echo to 0. For example, kPadKeyBase + 3 stores zpPadUIKey(3).
  fPadEcho = aPadKey >= kPadKeyBase ? zpPadUIKey(static_cast<uint8_t>(aPadKey - kPadKeyBase)) : 0;
}

bool TzUI_BindingInput::IsPadEcho(uint16_t aKey) {
  // The stored echo is cleared on every call, matched or not, so it can swallow at most the very
  // next key.
  const bool echo = fPadEcho != 0 && aKey == fPadEcho;
  fPadEcho = 0;
  return echo;
}

bool TzUI_HotKeyInput::DoKeyDown(const TzUI_KeyParams& aParams) {
  // Pad keys are never bound here. The key is not handled, but its echo is noted so the UI key
  // that follows goes to the button logic rather than being bound.
  if (aParams.Key >= kPadKeyBase) {
    ExpectPadEcho(aParams.Key);
    return false;
  }
  // The pad's D-pad and A move on and press as on any button; they bind no arrow or Enter.
  if (IsPadEcho(aParams.Key)) return TzUI_FlatButton::DoKeyDown(aParams);
  // Escape is left unhandled for others to use; every other key is bound and reported as handled.
  if (aParams.Key == kKeyEscape) return false;
  SetKey(aParams.Key);
  return true;
}

// The caption is the only store of the key, so the value read back is whatever zpKeyCodeOfName
// makes of the name zpKeyName gave.
uint16_t TzUI_HotKeyInput::Key() const { return zpKeyCodeOfName(CaptionText()); }

void TzUI_HotKeyInput::SetKey(uint16_t aValue) {
  // mOnChange fires on every SetKey, even when the key is the same as before.
  SetCaption(zpKeyName(aValue));
  if (mOnChange) mOnChange(this);
}

bool TzUI_PadButtonInput::DoKeyDown(const TzUI_KeyParams& aParams) {
  const uint16_t key = aParams.Key;
  // Only the first kPadButtonCount pad keys count as buttons; other pad codes fall through to the
  // checks below.
  if (key >= kPadKeyBase && key < kPadKeyBase + kPadButtonCount) {
    if (!fWaiting) return false;  // its menu key follows and acts as usual
    SetButton(static_cast<uint8_t>(key - kPadKeyBase));
    // The menu key of the same press must not move on, press again or close the window.
    ExpectPadEcho(key);
    return true;
  }
  // This echo is swallowed whether or not the field is waiting.
  if (IsPadEcho(key)) return true;
  if (fWaiting && key == kKeyEscape) {
    // Escape while waiting cancels by setting the button it already had.
    SetButton(fButton);
    return true;
  }
  // Delete or Backspace clears the binding at any time, waiting or not.
  if (key == VK_DELETE || key == VK_BACK) {
    SetButton(kNoPadButton);
    return true;
  }
  return TzUI_FlatButton::DoKeyDown(aParams);
}

void TzUI_PadButtonInput::Click() {
  TzUI_FlatButton::Click();
  // The base click runs first; after it the field waits for a pad press and shows "..." until a
  // button is set or the wait is cancelled.
  fWaiting = true;
  SetCaption(u"...");
}

void TzUI_PadButtonInput::DoFocusLeave() {
  TzUI_FlatButton::DoFocusLeave();
  // Leaving the field while it waits cancels and keeps the old button.
  if (fWaiting) SetButton(fButton);
}

void TzUI_PadButtonInput::SetButton(uint8_t aValue) {
  fWaiting = false;
  // A value of kPadButtonCount or more is stored as kNoPadButton. Every call ends the wait and
  // fires mOnChange, including cancels that keep the same button.
  fButton = aValue < kPadButtonCount ? aValue : kNoPadButton;
  SetCaption(zpPadButtonCaption(fButton));
  if (mOnChange) mOnChange(this);
}

// ---- Theme ----------------------------------------------------------------------------------

TzgTheme::TzgTheme(TzUI_Application* aApplication) : TzUI_Theme(aApplication) {
  // The unique_ptr is moved into the application, which takes each cursor from here on.
  for (const CursorLook& look : kCursors) {
    auto cursor = std::make_unique<TzUI_AnimImageMouseCursor>(aApplication);
    cursor->SetImage(look.Picture, kCursorWidth, kCursorHeight, look.Speed, look.Looped);
    cursor->mOffset = look.HotSpot;
    aApplication->AddCursor(look.Name, std::move(cursor));
  }
}

TzgTheme::~TzgTheme() {
  // Releases every texture that Picture loaded; entries whose load gave nullptr are skipped.
  for (auto& [name, texture] : fPictures)
    if (texture) texture->Release();
}

// The first request for a UI image name loads it once, and later requests reuse the cached entry.
// Nothing is loaded when there is no renderer. The returned reference is to the argument itself,
// so the skin calls here use it within the same expression.
const TzString& TzgTheme::Picture(const TzString& aFileName) {
  const TzString name = UIImageName(aFileName);
  if (gRender && !fPictures.count(name)) fPictures[name] = gRender->LoadTexture(name);
  return aFileName;
}

void TzgTheme::PlaySample(const TzString& aFileName) {
  // A sample once found without a handle is remembered and never tried again.
  if (!gSoundManager || fSilentSounds.count(aFileName)) return;
  TzSample* sample = gSoundManager->Sample(aFileName);
  if (sample->Handle() == 0) {
    fSilentSounds.insert(aFileName);
    return;
  }
  sample->NewSound(false, 1, 0.5f);
}

void TzgTheme::ApplyToControl(TzUI_Object* aControl) {
  // The combo case does not return, so a combo edit may also take one of the branches below.
  if (auto* combo = dynamic_cast<TzUI_ComboEdit*>(aControl))
    combo->ButtonCombo()->Image()->SetFileName(Picture(u"UI:Arrow\\Down.png"));
  // A gauge gets only its two skins and none of the looks that follow.
  if (auto* gauge = dynamic_cast<TzUI_Gauge*>(aControl)) {
    gauge->LoadAsSkin(Picture(u"UI:GaugeBK.png"), 9, 0, 9, 0);
    gauge->ProgressBar()->LoadAsSkin(Picture(u"UI:GaugeFK.png"), 9, 0, 9, 0);
    return;
  }

  // Shared by edits and binding fields: a skin with 10-pixel borders on each side and the draw
  // rect offset by -2 all round.
  auto editSkin = [this](TzUI_SkinControlState* aState) {
    aState->CreateSkin(Picture(kEditPicture), 10, 10, 10, 10);
    Offsets(aState, -2);
  };

  // From here on a control takes only the first branch that matches. Where one class derives from
  // another, the derived one must come first or it gets the wrong look.
  if (auto* hotKey = dynamic_cast<TzUI_BindingInput*>(aControl)) {
    for (TzUI_SkinControlState* s : {hotKey->NormalState(), hotKey->ActiveState(), hotKey->PressedState(),
                                     hotKey->DisableState()})
      editSkin(s);
    Dress(hotKey->NormalState(), {0.4f, 0.4f, 0.4f, 1}, kGrey, kRegular);
    Dress(hotKey->ActiveState(), kLightGrey, kWhite, kBold);
    Dress(hotKey->PressedState(), {0.6f, 0.6f, 0.6f, 1}, kWhite, kBold);
    hotKey->DisableState()->SetFontColor(kGrey);
    hotKey->SetSkinFlags(kAllSkinFlags);
    hotKey->SetCursor(u"Edit");
  } else if (auto* trackBar = dynamic_cast<TzUI_HTrackBar*>(aControl)) {
    ApplyToTrackBar(trackBar);
  } else if (auto* modality = dynamic_cast<TzUI_Modality*>(aControl)) {
    // This colour is later multiplied by the modality's own colour in DrawModalityDelimiter.
    modality->mModalityEffectColor = kModalityEffectColor;
  } else if (auto* hint = dynamic_cast<TzUI_Hint*>(aControl)) {
    hint->NormalState()->CreateSkin(Picture(kHintPicture), 10, 10, 10, 10);
    Offsets(hint->NormalState(), 0, 0, 0, -2);
    hint->NormalState()->SetColor({1, 1, 1, 0.85f});
    hint->TextLabel()->Font().SetHeight(12);
  } else if (auto* menu = dynamic_cast<TzUI_PopupMenu*>(aControl)) {
    menu->NormalState()->CreateSkin(Picture(kHintPicture), 10, 10, 10, 10);
    Offsets(menu->NormalState(), -10, -10, -10, -11);
    menu->NormalState()->SetColor({1, 1, 1, 0.85f});
  } else if (auto* window = dynamic_cast<TzUI_CustomWindow*>(aControl)) {
    ApplyToWindow(window);
  } else if (auto* edit = dynamic_cast<TzUI_Edit*>(aControl)) {
    for (TzUI_SkinControlState* s : {edit->NormalState(), edit->ActiveState(), edit->DisableState()}) editSkin(s);
    Dress(edit->NormalState(), kGrey, kGrey, kRegular);
    Dress(edit->ActiveState(), kLightGrey, kWhite, kRegular);
    Dress(edit->DisableState(), kGrey, kGrey, kRegular);
    edit->SetSkinFlags(kAllSkinFlags);
    edit->SetCursor(u"Edit");
  } else if (auto* caret = dynamic_cast<TzUI_Caret*>(aControl)) {
    // The look is set only when LoadAsCustom gives a rect skin; the 2 by 20 bounds are set either
    // way.
    if (auto* rect = dynamic_cast<TzUI_GeometryRectSkin*>(caret->LoadAsCustom(SkinClassOf<TzUI_GeometryRectSkin>())))
      rect->SetLook({1, 1, 1, 0.5f}, {}, 0);
    caret->SetBounds(TzRect4f{0, 0, 2, 20});
  } else if (auto* checkBox = dynamic_cast<TzUI_CheckBox*>(aControl)) {
    for (TzUI_SkinControlState* s : {checkBox->NormalState(), checkBox->ActiveState(), checkBox->PressedState(),
                                     checkBox->DisableState()})
      s->CreateImage(Picture(u"UI:CheckBox.png"), false);
    checkBox->CheckedState()->CreateImage(Picture(u"UI:CheckBoxX.png"), false);
    checkBox->SetCursor(u"Button");
    checkBox->SetSkinFlags(SetOf(scfDrawStateAnimation));
  } else if (auto* tab = dynamic_cast<TzUI_FlatButtonTab*>(aControl)) {
    Dress(tab->NormalState(), kWhite, kGrey, kRegular);
    Dress(tab->ActiveState(), kWhite, kWarm, kBold);
    Dress(tab->PressedState(), kWhite, kWarm, kBold);
    tab->SetCursor(u"Button");
    tab->SetSkinFlags(SetOf(scfUseFontSettings));
    tab->RemoveFlags(SetOf16({ofFocusOnMouseEnter}));
  } else if (auto* flatEx = dynamic_cast<TzUI_FlatButtonEx*>(aControl)) {
    Dress(flatEx->NormalState(), kWhite, kGrey, kRegular);
    Dress(flatEx->ActiveState(), kWhite, kWarm, kBold);
    Dress(flatEx->PressedState(), kWhite, {1, 1, 0.7f, 1}, kRegular);
    flatEx->SetCursor(u"Button");
    flatEx->SetSkinFlags(SetOf(scfUseFontSettings));
  } else if (auto* flat = dynamic_cast<TzUI_FlatButton*>(aControl)) {
    Dress(flat->NormalState(), kWhite, {0.9f, 0.9f, 0.9f, 1}, kRegular);
    for (TzUI_SkinControlState* s : {flat->ActiveState(), flat->PressedState()}) {
      s->CreateImage(Picture(u"UI:Selection.png"), false);
      Offsets(s, 15, -5, 15, -5);
    }
    Dress(flat->ActiveState(), kWhite, kWhite, kBold);
    Dress(flat->PressedState(), kWhite, kWhite, kRegular);
    flat->SetCursor(u"Button");
    flat->SetSkinFlags(SetOf(scfUseFontSettings));
  } else if (auto* pda = dynamic_cast<TzUI_PDAButton*>(aControl)) {
    pda->Caption()->Font().SetName(u"Tahoma");
    for (TzUI_SkinControlState* s : {pda->NormalState(), pda->ActiveState(), pda->PressedState(), pda->DisableState()})
      s->CreateSkin(Picture(u"UI:PDA\\Button.png"), 30, 0, 30, 0);
    Dress(pda->NormalState(), kWhite, {1, 0.9f, 0.8f, 1}, kRegular);
    Dress(pda->ActiveState(), kWhite, kWhite, kBold);
    Dress(pda->PressedState(), {1, 0.7f, 0.5f, 1}, kWhite, kBold);
    Dress(pda->DisableState(), kGrey, kGrey, kRegular);
    pda->SetCursor(u"Button");
    pda->SetSkinFlags(SetOf(scfUseFontSettings));
  } else if (auto* button = dynamic_cast<TzUI_Button*>(aControl)) {
    // Buttons inside a popup menu get a highlight rectangle in the active state only and keep
    // their other states unskinned.
    if (dynamic_cast<TzUI_PopupMenu*>(button->Parent())) {
      const TzColor4f highlight{1, 0.8f, 0.7f, 0.75f};
      button->ActiveState()->CreateRect(highlight, highlight, 1);
      button->NormalState()->SetFontColor(kWhite);
      button->ActiveState()->SetFontColor(kBlack);
      button->PressedState()->SetFontColor(kWarm);
    } else {
      for (TzUI_SkinControlState* s : {button->NormalState(), button->ActiveState(), button->PressedState(),
                                       button->DisableState()}) {
        s->CreateImage(Picture(u"UI:Button_01.png"), false);
        Offsets(s, -5);
      }
      // This replaces the -5 offset given to the pressed state just above.
      Offsets(button->PressedState(), -4);
      // The active state grows the font from 14 to 16.
      Dress(button->NormalState(), kWhite, kWhite, kRegular, 14);
      Dress(button->ActiveState(), kWarm, kWhite, kRegular, 16);
      Dress(button->PressedState(), kWarm, kWarm, kRegular, 14);
    }
    button->SetCursor(u"Button");
    button->SetSkinFlags(SetOf(scfUseFontSettings));
  } else if (auto* custom = dynamic_cast<TzUI_CustomButton*>(aControl)) {
    // The three arrays are paired by index, normal, active and pressed, and the loop reads them
    // for exactly three states.
    const float offsets[] = {-9, -8, -7};
    const TzColor4f tints[] = {kLightGrey, kWhite, kWhite};
    TzUI_SkinControlState* states[] = {custom->NormalState(), custom->ActiveState(), custom->PressedState()};
    for (int i = 0; i < 3; ++i) {
      states[i]->CreateImage(Picture(u"UI:SmalButton.png"), false);
      Offsets(states[i], offsets[i]);
      states[i]->SetColor(tints[i]);
    }
    custom->SetCursor(u"Button");
    custom->SetSkinFlags(SetOf(scfDrawStateAnimation));
  } else if (auto* label = dynamic_cast<TzUI_Label*>(aControl)) {
    label->Font().SetName(u"Cranberry Cyr");
    label->Font().SetHeight(13);
    label->SetColor(kWhite);
  } else if (auto* panel = dynamic_cast<TzUI_CustomPanel*>(aControl)) {
    // Panels are left with no skin flags at all.
    panel->SetSkinFlags(0);
  }
}

void TzgTheme::ApplyToTrackBar(TzUI_HTrackBar* aTrackBar) {
  TzUI_Image* line = aTrackBar->CenterLine();
  line->LoadAsSkin(Picture(kEditPicture), 6, 6, 6, 6);
  // The line is made 10 high, measured from its current top.
  line->SetBottom(line->Top() + 10);
  line->SetColor(kGrey);
  aTrackBar->SetCursor(u"Button");
  // The tracker was dressed as a small round button when it was made: every state is set anew.
  TzUI_ScrollBarTracker* tracker = aTrackBar->Tracker();
  // The tracker keeps its left edge and is made 12 wide.
  tracker->SetRight(tracker->Left() + 12);
  tracker->SetColor(kWhite);
  for (TzUI_SkinControlState* s : {tracker->NormalState(), tracker->ActiveState(), tracker->PressedState(),
                                   tracker->DisableState()}) {
    s->CreateImage(Picture(u"UI:Slider.png"), false);
    Offsets(s, 0);
    s->SetColor(kWhite);
  }
  // Set after the loop, so the pressed state alone takes a blue tint over the white.
  tracker->PressedState()->SetColor({0.8f, 0.8f, 1, 1});
  tracker->SetSkinFlags(SetOf(scfDrawStateAnimation) | SetOf(scfSolidStatesTransitions));
  tracker->SetCursor(u"Drag");
}

void TzgTheme::ApplyToWindow(TzUI_CustomWindow* aWindow) {
  TzUI_Label* caption = aWindow->Caption();
  // Every window gets the bold caption and cleared skin flags, whether or not it has a look.
  caption->Font().SetStyle(kBold);
  aWindow->SetSkinFlags(0);
  const WindowLook* look = WindowLookOf(aWindow);
  if (!look) return;
  for (TzUI_SkinControlState* s : {aWindow->NormalState(), aWindow->ActiveState(), aWindow->DisableState()})
    s->CreateImage(Picture(look->Picture), false);
  // For example, the small dialog is set to 545 by 431 at 0,0 and loses its anchors, while the
  // menu window keeps its size and its caption moves 22 pixels down, in the warm colour at height
  // 14.
  if (look->Size.X > 0) aWindow->SetBounds(0, 0, look->Size.X, look->Size.Y);
  if (look->NoAnchors) aWindow->SetAnchors(0);
  if (look->CaptionMove.X != 0 || look->CaptionMove.Y != 0)
    caption->SetBounds(caption->Left() + look->CaptionMove.X, caption->Top() + look->CaptionMove.Y, caption->Width(),
                       caption->Height());
  if (look->CaptionColored) caption->SetColor(look->CaptionColor);
  if (look->CaptionHeight > 0) caption->Font().SetHeight(look->CaptionHeight);
}

bool TzgTheme::AnimateControlShowing(TzUI_Object* aControl, const TzCallbackObj& aFinishCallback) {
  // Controls flagged ofCloseModalityOnDestroy are never animated. A false result means no
  // animation was started for the control.
  if (aControl->HasFlag(ofCloseModalityOnDestroy)) return false;
  // Showing first ends every animation of the control, so the endless blinking of the caret
  // starts here, after that, and not when the look is applied.
  if (dynamic_cast<TzUI_Caret*>(aControl)) {
    AnimateBlinking(aControl, kCaretBlinksPerSecond);
    return false;
  }
  const float time = FadeTimeOf(aControl);
  // The fade image waits 1 second and then fades in over 1.5. Types with a length of 0 are not
  // animated, and the result is true only when AnimateFadeIn started an animation.
  const float delay = dynamic_cast<TzUI_FadeAnimationImage*>(aControl) ? 1.0f : 0.0f;
  return time > 0 && AnimateFadeIn(aControl, time, delay, aFinishCallback) != nullptr;
}

bool TzgTheme::AnimateControlHiding(TzUI_Object* aControl, const TzCallbackObj& aFinishCallback) {
  if (aControl->HasFlag(ofCloseModalityOnDestroy)) return false;
  const float time = FadeTimeOf(aControl);
  // Hiding uses the same lengths as showing, with no delay for any control.
  return time > 0 && AnimateFadeOut(aControl, time, 0, aFinishCallback) != nullptr;
}

void TzgTheme::EventNotify(TzUI_EventSource* aSender, TzUI_ThemeEventType aEventType, const TzString& aEventName) {
  // The hint sound plays when a custom button goes from normal to active; the click sound plays
  // only for clicks the application itself reports.
  if (aEventType == tetState && aEventName == u"Normal->Active" && dynamic_cast<TzUI_CustomButton*>(aSender))
    PlaySample(kHintSound);
  else if (aEventType == tetClick && aSender == fApplication)
    PlaySample(kClickSound);
}

void TzgTheme::DrawModalityDelimiter(TzUI_Modality* aModality) {
  const TzColor4f c = aModality->mModalityEffectColor * aModality->Color();
  // Nothing is drawn without a renderer or when the combined alpha is under 0.01; the negated test
  // also skips a NaN alpha.
  if (!gRender || !(c.A >= 0.01f)) return;
  TzRenderShadingSettings& s = gRender->mShadingSettings;
  s.BlurValue = 1;
  s.LockDisp = true;
  s.PostEffectsColorAlpha = aModality->Color().A;
  FillClientArea(c);
  // Both settings go back to false and 0 afterwards, not to the values they held before the fill.
  s.LockDisp = false;
  s.BlurValue = 0;
}

void TzgTheme::ParseCustomHint(TzUI_Object* aHintObject, const TzString& aHintText) {
  auto* hint = dynamic_cast<TzUI_Hint*>(aHintObject);
  if (!hint) return;
  // The first line becomes the bold title and the second the grey line, and all further lines go
  // to the third label. For example, "Sword\nDamage 5\nHeavy\nRare" puts "Heavy\r\nRare" in the
  // third.
  const std::vector<TzString> lines = Lines(aHintText);
  TzString rest;
  // Lines from the third on are joined again with CR LF; with three lines or fewer the rest is one
  // line or empty.
  for (size_t i = 2; i < lines.size(); ++i) rest += (i > 2 ? u"\r\n" : u"") + lines[i];
  constexpr TzColor4f kSecond{0.5f, 0.5f, 0.5f, 1}, kThird{0.7f, 0.7f, 0.7f, 1};
  LayoutHintLabel(hint->TextLabel(), hint, lines[0], kBold, 12, nullptr, 15, 16);
  // The second and third labels are found by name, so laying out the same hint again reuses them
  // rather than adding more.
  LayoutHintLabel(HintLabel(hint, u"HintLine2"), hint, lines.size() > 1 ? lines[1] : TzString(), kRegular, 10,
                  &kSecond, 30, 16);
  // The third label starts 45 from the top and reaches the hint's bottom, its height clamped at 0
  // when the hint is shorter than 45.
  LayoutHintLabel(HintLabel(hint, u"HintLine3"), hint, rest, kRegular, 10, &kThird, 45, hint->Height() - 45);
}
