// One-line text fields: the caret, the edit and the drop-down combo edit. Typing comes from
// character events; the editing keys from key events.
#pragma once

#include <vector>

#include "UI/zUI_SkinControls.h"

enum TzUI_EditMode : uint8_t { emEditable, emFixed, emReadOnly };

// The caret's picture; no behaviour of its own.
class TzUI_Caret : public TzUI_Image {};

class TzUI_Edit : public TzUI_CustomPanel {
 public:
  void DoFocusEnter() override;
  void DoFocusLeave() override;
  void DoClick(const TzPoint2f& aPoint) override;
  void DoMouseWheel(int16_t aWheel) override;
  bool DoKeyDown(const TzUI_KeyParams& aParams) override;
  bool DoKeyChar(char16_t aChar) override;
  void UpdateState() override;
  void ApplyFontSettings(const TzColor4f& aFontColor, TFontStyles aFontStyles, float aFontSize) override;

  // A descendant may refuse a typed change.
  virtual bool CanChangeText(const TzString& aNewText) {
    (void)aNewText;
    return true;
  }
  virtual void SetText(const TzString& aValue);

  const TzString& Text() const { return fEditText->Text(); }
  TzUI_Label* EditText() const { return fEditText; }
  TzUI_Caret* Caret() const { return fCaret; }
  int32_t CaretPos() const { return fCaretPos; }
  void SetCaretPos(int32_t aValue);
  TzUI_SkinControlState* ActiveState() const { return fActiveState; }
  TzUI_EditMode EditMode() const { return fEditMode; }
  void SetEditMode(TzUI_EditMode aValue);
  bool CentrateIfUnactive() const { return fbCentrateIfUnactive; }
  void SetCentrateIfUnactive(bool aValue);
  // The handler a combo edit gives its menu items: takes the item's caption, closes the menu.
  void ItemPicked(void* aSender);

  TzNotifyEvent mOnFocusLost, mOnFocusReceived, mOnChange, mOnConfirm, mOnCancel;

 protected:
  void DoCreate() override;
  void DoResize() override;
  // Shows the caret exactly when the field is focused, editable and the caret lies inside.
  void UpdateCaretVisibility();
  bool Focused() const;
  int32_t TextLength() const { return static_cast<int32_t>(Text().size()); }

  TzUI_Label* fEditText = nullptr;
  TzUI_SkinControlState* fActiveState = nullptr;
  TzUI_Caret* fCaret = nullptr;
  int32_t fCaretPos = 0;
  bool fbCentrateIfUnactive = false;
  TzUI_EditMode fEditMode = emEditable;
};

// An edit that offers its items in a popup menu below it.
class TzUI_ComboEdit : public TzUI_Edit {
 public:
  bool DoKeyDown(const TzUI_KeyParams& aParams) override;
  void DropDown();

  TzUI_SpeedButton* ButtonCombo() const { return fButtonCombo; }
  std::vector<TzString>& Items() { return fItems; }
  float ButtonsOffset() const { return fButtonsOffset; }
  void SetButtonsOffset(float aValue);

 protected:
  void DoCreate() override;
  void DoResize() override;

  TzUI_SpeedButton* fButtonCombo = nullptr;
  float fButtonsOffset = 2;
  std::vector<TzString> fItems;
};
