// The game's look and feel: every control's pictures, borders, tints and fonts by class, the
// animated cursors, the fades of windows, menus, hints and dialogue frames, the dark blurred
// backdrop behind modal windows, three-part hints and the interface sounds. Also the game's own
// window and button classes, which add nothing but let the theme dress them apart, and the
// key-binding field.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "UI/zUI_SkinControls.h"

class TzTexture;

class TzUI_Window_Menu : public TzUI_CustomWindow {};
class TzUI_Window_Settings : public TzUI_CustomWindow {};
class TzUI_Window_DialogSmall : public TzUI_CustomWindow {};
class TzUI_Window_BackPack : public TzUI_CustomWindow {};
class TzUI_Window_StatusPanel : public TzUI_CustomWindow {};
class TzUI_Window_PDA : public TzUI_CustomWindow {};
class TzUI_FlatButtonEx : public TzUI_FlatButton {};
class TzUI_FlatButtonTab : public TzUI_FlatButton {};
class TzUI_PDAButton : public TzUI_Button {};
class TzUI_FadeAnimationImage : public TzUI_Image {};

// The common part of the key and pad binding fields: a pad press reaches them first as the
// button's own code, then as the menu key it stands for (the D-pad an arrow, A Enter, B Escape).
class TzUI_BindingInput : public TzUI_FlatButton {
 protected:
  // The menu key that follows the pad code aPadKey is that same press.
  void ExpectPadEcho(uint16_t aPadKey);
  // Whether aKey is that expected follower; any key ends the expectation.
  bool IsPadEcho(uint16_t aKey);

 private:
  uint16_t fPadEcho = 0;
};

// A field that shows a key by its name and takes the next key pressed while it has the focus
// (Escape excepted). Being a flat button, pointing at it gives it the focus. A pad only moves
// between the fields and presses them: the keys its buttons stand for are not bound.
class TzUI_HotKeyInput : public TzUI_BindingInput {
 public:
  bool DoKeyDown(const TzUI_KeyParams& aParams) override;

  // The code of the key named by the caption (0 for a name no key bears).
  uint16_t Key() const;
  // The caption becomes the key's name; then mOnChange.
  void SetKey(uint16_t aValue);

  TzNotifyEvent mOnChange;
};

// A field that shows a pad button by its short name ("LB", "D-Down"). Pressed (a click, Enter, the pad's A) it waits,
// showing "...", and takes the next pad button; Escape or leaving the field ends the wait
// unchanged. Until then the pad moves between the fields as in any window, so a pad alone can
// rebind every command. Delete or Backspace leaves it empty (no button).
class TzUI_PadButtonInput : public TzUI_BindingInput {
 public:
  bool DoKeyDown(const TzUI_KeyParams& aParams) override;
  void Click() override;
  void DoFocusLeave() override;

  // TzpPadButton, or kNoPadButton.
  uint8_t Button() const { return fButton; }
  // The caption becomes the button's short name and the wait ends; then mOnChange.
  void SetButton(uint8_t aValue);
  // Waiting for a pad button.
  bool Waiting() const { return fWaiting; }

  TzNotifyEvent mOnChange;

 private:
  uint8_t fButton = 0xFF;
  bool fWaiting = false;
};

class TzgTheme : public TzUI_Theme {
 public:
  // Registers the "Default", "Drag", "Button" and "Edit" cursors with the application.
  explicit TzgTheme(TzUI_Application* aApplication);
  // Lets go of the pictures it keeps.
  ~TzgTheme() override;

  // Dresses the control by the first rule its class matches.
  void ApplyToControl(TzUI_Object* aControl) override;
  // Fades by class; nothing for a window that closes its modality (it opens and closes at once).
  bool AnimateControlShowing(TzUI_Object* aControl, const TzCallbackObj& aFinishCallback) override;
  bool AnimateControlHiding(TzUI_Object* aControl, const TzCallbackObj& aFinishCallback) override;
  void DrawBackground() override {}
  // A sound when the mouse comes over a button and on every click.
  void EventNotify(TzUI_EventSource* aSender, TzUI_ThemeEventType aEventType, const TzString& aEventName) override;
  // The whole client area darkened (and blurred when the post effects run) behind a modal layer.
  void DrawModalityDelimiter(TzUI_Modality* aModality) override;
  float GetHindDelay() override { return kHintDelay; }
  // A bold title line, a grey second line and the rest below it in lighter grey.
  void ParseCustomHint(TzUI_Object* aHintObject, const TzString& aHintText) override;

  static constexpr float kHintDelay = 0.3f;
  static constexpr float kCaretBlinksPerSecond = 5;
  static constexpr TzColor4f kModalityEffectColor{0, 0, 0, 0.3f};

 private:
  // Loads a picture once and keeps it while the theme lives: a missing one is reported once,
  // and the controls wearing it share the texture.
  const TzString& Picture(const TzString& aFileName);
  void PlaySample(const TzString& aFileName);
  void ApplyToWindow(TzUI_CustomWindow* aWindow);
  void ApplyToTrackBar(TzUI_HTrackBar* aTrackBar);

  std::map<TzString, TzTexture*> fPictures;
  // Sounds whose resource is missing: reported once, then silent.
  std::set<TzString> fSilentSounds;
};
