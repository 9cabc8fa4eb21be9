/*
 * Implements a skinned one-line text edit and a combo edit built on it. The edit keeps a caret
 * index, fCaretPos, into its label's text. Keys, the mouse wheel and clicks move it through
 * SetCaretPos, which places the caret child and refreshes its visibility. Text changes go through
 * SetText, which fires mOnChange; typed characters are first offered to CanChangeText. The combo
 * edit adds a drop-down button that opens a popup menu of fItems in a new modality, and ItemPicked
 * copies the chosen caption into the text.
 */
#include "UI/zUI_SkinEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Virtual-key codes compared against aParams.Key in the key handlers.
constexpr uint16_t kKeyBackspace = 8, kKeyEnter = 13, kKeyEscape = 27, kKeyEnd = 35, kKeyHome = 36, kKeyLeft = 37,
                   kKeyRight = 39, kKeyDown = 40, kKeyDelete = 46;

}  // namespace

// ---- Edit -----------------------------------------------------------------------------------

void TzUI_Edit::DoCreate() {
  TzUI_CustomPanel::DoCreate();
  fActiveState = AddState(u"Active");
  fCaret = TzUI_Object::Create<TzUI_Caret>(this);
  fCaret->Hide();
  fCaret->SetAnchors(SetOf16({akLeft}));
  fEditText = TzUI_Object::Create<TzUI_Label>(this);
  fEditText->SetAlign(alClient);
  fEditText->ApplyMargins(3, 3, 3, 3);
  // SetCaretPos dereferences both fCaret and fEditText, so it can only run after both are created.
  SetCaretPos(0);
}

void TzUI_Edit::DoResize() {
  TzUI_CustomPanel::DoResize();
  // The guard skips caret placement while the label does not exist yet.
  if (fEditText) SetCaretPos(fCaretPos);
}

bool TzUI_Edit::Focused() const {
  const TzUI_Modality* modality = Modality();
  return modality && modality->FocusedObject() == this;
}

void TzUI_Edit::SetCaretPos(int32_t aValue) {
  fCaretPos = aValue;
  // The caret is centred on the glyph position and keeps its vertical extent, e.g. label left 3,
  // p.X 40, caret width 2 gives a caret from 42 to 44.
  const TzPoint2f p = fEditText->GetPosByIndex(aValue);
  const float w = fCaret->Width();
  const float centre = fEditText->Left() + p.X;
  fCaret->SetBounds(TzRect4f{centre - w / 2, fCaret->Top(), centre + w / 2, fCaret->Bottom()});
  UpdateCaretVisibility();
}

void TzUI_Edit::UpdateCaretVisibility() {
  if (!fCaret || !fEditText) return;
  const float centre = (fCaret->Left() + fCaret->Right()) / 2;
  // The caret is hidden once its centre passes the label's right edge, and whenever the edit is
  // unfocused or not editable.
  fCaret->SetVisible(Focused() && centre < fEditText->Right() && fEditMode == emEditable);
}

void TzUI_Edit::SetText(const TzString& aValue) {
  if (aValue == Text()) return;
  const bool wasEmpty = Text().empty();
  fEditText->SetText(aValue);
  // Only text that was empty puts the caret at the end; otherwise the index stays and may lie past
  // the new end.
  if (wasEmpty) SetCaretPos(TextLength());
  if (mOnChange) mOnChange(this);
}

void TzUI_Edit::SetEditMode(TzUI_EditMode aValue) {
  fEditMode = aValue;
  UpdateCaretVisibility();
}

void TzUI_Edit::SetCentrateIfUnactive(bool aValue) {
  fbCentrateIfUnactive = aValue;
  UpdateState();
}

void TzUI_Edit::DoFocusEnter() {
  TzUI_CustomPanel::DoFocusEnter();
  SetCaretPos(TextLength());
  if (mOnFocusReceived) mOnFocusReceived(this);
}

void TzUI_Edit::DoFocusLeave() {
  TzUI_CustomPanel::DoFocusLeave();
  if (mOnFocusLost) mOnFocusLost(this);
}

void TzUI_Edit::DoClick(const TzPoint2f& aPoint) {
  const TzPoint2f local{aPoint.X - fEditText->Left(), aPoint.Y - fEditText->Top()};
  const int32_t index = fEditText->GetIndexByPos(local);
  if (index >= 0) SetCaretPos(index);
}

void TzUI_Edit::DoMouseWheel(int16_t aWheel) {
  // Zero and negative wheel steps move the caret left, positive ones move it right, one character
  // per event and never outside [0, length].
  if (aWheel <= 0) {
    if (fCaretPos > 0) SetCaretPos(fCaretPos - 1);
  } else if (fCaretPos < TextLength()) {
    SetCaretPos(fCaretPos + 1);
  }
}

void TzUI_Edit::UpdateState() {
  // Until DoCreate has added the Active state, the panel's own Normal/Disable choice applies.
  if (!fActiveState) return TzUI_CustomPanel::UpdateState();
  const bool focused = Focused();
  if (!Usable())
    SetCurrentState(fDisableState);
  else if (HasState(csMouseOver) || focused)
    SetCurrentState(fActiveState);
  else
    SetCurrentState(fNormalState);
  if (fbCentrateIfUnactive) fEditText->SetAlignment(focused ? taLeftJustify : taCenter);
  UpdateCaretVisibility();
}

void TzUI_Edit::ApplyFontSettings(const TzColor4f& aFontColor, TFontStyles aFontStyles, float aFontSize) {
  ApplyStateFont(*fEditText, aFontColor, aFontStyles, aFontSize);
}

bool TzUI_Edit::DoKeyChar(char16_t aChar) {
  if (fEditMode != emEditable) return false;
  // Ctrl+C, backspace, tab, enter and escape are not inserted; backspace, enter and escape are
  // handled in DoKeyDown.
  if (aChar == 3 || aChar == 8 || aChar == 9 || aChar == 13 || aChar == 27) return false;
  TzString text = Text();
  // A caret left past the end by SetText appends.
  const size_t at = std::min(static_cast<size_t>(std::max(fCaretPos, 0)), text.size());
  const bool wasEmpty = text.empty();
  text.insert(at, 1, aChar);
  if (!CanChangeText(text)) return false;
  SetText(text);
  // Inserting into empty text lets SetText place the caret at the end, so advancing again would
  // overshoot: after typing "a" into "", the caret is 1, not 2.
  if (!wasEmpty) SetCaretPos(fCaretPos + 1);
  return true;
}

bool TzUI_Edit::DoKeyDown(const TzUI_KeyParams& aParams) {
  switch (aParams.Key) {
    case kKeyBackspace:
      // The caret steps back first, then the character now at its index is erased; the length test
      // skips erasing when the caret was past the end.
      if (fCaretPos >= 1 && fEditMode == emEditable) {
        SetCaretPos(fCaretPos - 1);
        if (fCaretPos < TextLength()) {
          TzString text = Text();
          text.erase(static_cast<size_t>(fCaretPos), 1);
          SetText(text);
        }
      }
      return true;
    case kKeyEnter:
      if (mOnConfirm) mOnConfirm(this);
      return true;
    case kKeyEscape:
      if (mOnCancel) mOnCancel(this);
      return true;
    case kKeyEnd:
      SetCaretPos(TextLength());
      return true;
    case kKeyHome:
      SetCaretPos(0);
      return true;
    case kKeyLeft:
      if (fCaretPos > 0) SetCaretPos(fCaretPos - 1);
      return true;
    case kKeyRight:
      if (fCaretPos < TextLength()) SetCaretPos(fCaretPos + 1);
      return true;
    case kKeyDelete:
      if (fCaretPos >= 0 && fCaretPos < TextLength() && fEditMode == emEditable) {
        TzString text = Text();
        text.erase(static_cast<size_t>(fCaretPos), 1);
        SetText(text);
      }
      return true;
    default:
      return false;
  }
}

void TzUI_Edit::ItemPicked(void* aSender) {
  // The sender is the picked menu item passed as an untyped pointer.
  auto* item = dynamic_cast<TzUI_PopupMenuItem*>(static_cast<TzUI_Object*>(aSender));
  if (!item) return;
  SetText(item->CaptionText());
  if (TzUI_PopupMenu* menu = item->Menu()) menu->Close();
}

// ---- Combo edit -----------------------------------------------------------------------------

void TzUI_ComboEdit::DoCreate() {
  TzUI_Edit::DoCreate();
  fButtonCombo = TzUI_Object::Create<TzUI_SpeedButton>(this);
  fButtonCombo->SetOnClick([this](void*) { DropDown(); });
  fButtonCombo->SetWidth(20);
  fButtonCombo->UseImageSize();
  DoResize();
}

void TzUI_ComboEdit::SetButtonsOffset(float aValue) {
  fButtonsOffset = aValue;
  DoResize();
}

void TzUI_ComboEdit::DoResize() {
  TzUI_Edit::DoResize();
  if (!fButtonCombo) return;
  const float b = fButtonCombo->Width();
  // The button hugs the right edge, inset by fButtonsOffset on the top, right and bottom: width
  // 200, button 20, offset 2 gives left 178, top 2, height Height()-4.
  fButtonCombo->SetBounds(Width() - b - fButtonsOffset, fButtonsOffset, b, Height() - 2 * fButtonsOffset);
}

bool TzUI_ComboEdit::DoKeyDown(const TzUI_KeyParams& aParams) {
  if (aParams.Key != kKeyDown) return TzUI_Edit::DoKeyDown(aParams);
  DropDown();
  return true;
}

void TzUI_ComboEdit::DropDown() {
  // Nothing drops down without items, in read-only mode, or without an application.
  if (fItems.empty() || fEditMode == emReadOnly || !Application()) return;
  TzUI_Modality* modality = Application()->OpenModality(true, false);
  auto* menu = TzUI_Object::Create<TzUI_PopupMenu>(modality);
  // The menu is anchored at the edit's bottom-right corner and opens down and to the left.
  menu->SetupPopup(this, cpBottomRight, pdDownLeft);
  for (size_t i = 0; i < fItems.size(); ++i) {
    TzUI_PopupMenuItem* item = menu->AddItem(fItems[i], TzString(), [this](void* aSender) { ItemPicked(aSender); }, {});
    // Each item's tag holds its index in fItems.
    item->SetTag(reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
  }
  menu->Popup();
}
