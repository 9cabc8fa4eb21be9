// Controls: UI objects that draw themselves and react to the mouse and the keyboard (visibility,
// enabling, hover and press tracking, clicks, double clicks, repeat clicking, popups, hints,
// closing with an animation), and the three plain ones: label, image and shape.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "UI/zUI_Fonts.h"
#include "UI/zUI_Object.h"
#include "UI/zUI_Skins.h"

class TzUI_RepeatableCallMethodAnimation;

enum TzUI_ControlStateBit : uint8_t {
  csCreating, csDestroying, csMouseOver, csMousePressed, csMouseIn, csClosed, csMarked, csTrimArea, csVisible,
  csEnabled
};
using TzUI_ControlState = uint16_t;

class TzUI_Control;
using TzUI_OnPopupEvent = std::function<void(TzUI_Control* aSender, const TzPoint2f& aPoint)>;

// Two clicks at most this many milliseconds apart make a double click.
constexpr uint32_t kUI_DoubleClickTime = 500;

class TzUI_Control : public TzUI_Object {
 public:
  TzUI_Control() = default;

  bool HandleEvent(TzUI_EventKind aKind, void* aParams) override;
  // Hidden or closing controls and their descendants are no tab stops.
  void CollectTabStops(std::vector<TzUI_Object*>& aList) override;
  // A hidden control is never hit.
  TzUI_Object* ObjectAtXY(const TzPoint2f& aPoint, bool aApplyMouseCatchFlag) override;
  // Visible, enabled, and no ancestor hidden or closing.
  bool CanKeepFocus() const override;
  TzString Hint() const override { return fHint; }

  // Virtual operations of the controls.
  virtual void DrawSelf(const TzRect4f& aRect) = 0;
  virtual void SetVisible(bool aValue);
  virtual void SetEnabled(bool aValue);
  // The end of Close: hidden for reuse with ofHideOnClose, otherwise freed.
  virtual void DoClose();
  virtual void DoMouseEnter() {}  // the mouse is now directly over the control
  virtual void DoMouseLeave() {}
  virtual void DoPress() {}  // the left button went down on the control
  virtual void DoRelease() {}
  virtual void DoMouseWheel(int16_t aWheel) { (void)aWheel; }
  virtual void DoClick(const TzPoint2f& aPoint) { (void)aPoint; }  // point local to the control
  virtual void DoDblClick(const TzPoint2f& aPoint) { (void)aPoint; }
  virtual void DoPopup(const TzPoint2f& aPoint);
  virtual void DoMouseIn() {}  // the mouse entered the control or a descendant
  virtual void DoMouseOut() {}
  virtual bool DoKeyDown(const TzUI_KeyParams& aParams) { (void)aParams; return false; }
  virtual bool DoKeyChar(char16_t aChar) { (void)aChar; return false; }

  // Also cancels a running Close: the control stays.
  void Show(bool aDoAnimation);
  // Hiding (and closing) drops focus, hover and press within the control.
  void Hide() { SetVisible(false); }
  // Hides the hint and runs the theme's hide animation, then DoClose; ignored while closing.
  void Close();
  // Close ran and its hide animation has not ended: Visible() is still true meanwhile.
  bool Closing() const { return HasState(csClosed); }

  TzUI_ControlState State() const { return fState; }
  bool HasState(TzUI_ControlStateBit aBit) const { return InSet16(fState, aBit); }
  bool Visible() const { return HasState(csVisible); }
  bool Enabled() const { return HasState(csEnabled); }
  // Enabled, not closing, its parent control (if any) enabled, and no ancestor hidden or
  // closing.
  bool Usable() const;
  void SetHint(const TzString& aValue);
  bool TrimArea() const { return HasState(csTrimArea); }
  void SetTrimArea(bool aValue) { SetStateBit(csTrimArea, aValue); }
  const TzUI_OnPopupEvent& OnPopup() const { return fOnPopup; }
  void SetOnPopup(TzUI_OnPopupEvent aValue) { fOnPopup = std::move(aValue); }
  uint32_t LastClickTime() const { return fLastClickTime; }

 protected:
  void DoCreated() override;
  void DestructionSteps() override;
  void SetStateBit(TzUI_ControlStateBit aBit, bool aValue);
  // The control (or one of its descendants) has its modality's focus.
  bool HasFocusWithin() const;
  // Press and release of the left button (see DoPress, DoRelease and repeat clicking).
  void Press();
  void Release();
  // A click at aPoint (local): a double click first when the previous one was recent enough.
  void ClickAt(const TzPoint2f& aPoint);

 private:
  bool HandleMouse(TzUI_EventKind aKind, void* aParams);
  void HoverEnter();
  void LeaveStep();
  // Visible, and so is its parent control (if any).
  bool Shown() const;
  void Paint();
  void StopRepeating();
  // Focus, hover, press, drag and hint leave the control and its descendants.
  void ReleaseInputWithin();
  bool AncestorClosingOrHidden() const;
  void RestoreAlpha();

  TzString fHint;
  TzUI_ControlState fState = SetOf16({csCreating, csVisible, csEnabled});
  TzUI_OnPopupEvent fOnPopup;
  uint32_t fLastClickTime = 0;
  bool fClickedBefore = false;
  TzUI_RepeatableCallMethodAnimation* fRepeat = nullptr;
};

enum TzUI_Alignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TzUI_VerticalAlignment : uint8_t { taAlignTop, taAlignBottom, taVerticalCenter };

// Text in the control's rectangle, clipped to it. Takes no focus and no clicks.
class TzUI_Label : public TzUI_Control {
 public:
  void DrawSelf(const TzRect4f& aRect) override;

  // The font's inked size of the text.
  TzPoint2f GetTextSize();
  // Caret point and caret index in the label's own coordinates.
  TzPoint2f GetPosByIndex(int32_t aIndex);
  int32_t GetIndexByPos(const TzPoint2f& aPos);

  const TzString& Text() const { return fText; }
  void SetText(const TzString& aValue) { fText = aValue; }
  // The label's font, attached to the application's font manager.
  TzUI_Font& Font();
  TzUI_Alignment Alignment() const { return fAlignment; }
  void SetAlignment(TzUI_Alignment aValue) { fAlignment = aValue; }
  TzUI_VerticalAlignment VerticalAlignment() const { return fVerticalAlignment; }
  void SetVerticalAlignment(TzUI_VerticalAlignment aValue) { fVerticalAlignment = aValue; }
  bool WordBreak() const { return fWordBreak; }
  void SetWordBreak(bool aValue) { fWordBreak = aValue; }
  // The text flags of the alignment and word breaking.
  uint32_t TextFlags() const;

 protected:
  void DoCreate() override;

 private:
  TzString fText;
  std::unique_ptr<TzUI_Font> fFont;
  TzUI_Alignment fAlignment = taLeftJustify;
  TzUI_VerticalAlignment fVerticalAlignment = taVerticalCenter;
  bool fWordBreak = false;
};

// A skin drawn into the control's rectangle. Takes no focus and no clicks unless its owner
// adds ofCatchMouseClick.
class TzUI_Image : public TzUI_Control {
 public:
  void DrawSelf(const TzRect4f& aRect) override;
  void DoClick(const TzPoint2f& aPoint) override;

  const TzString& FileName() const { return fFileName; }
  // A picture stretched over the control (its size with AutoSize); empty clears.
  void SetFileName(const TzString& aValue);
  // A nine-slice skin of the picture with the four border widths.
  void LoadAsSkin(const TzString& aFileName, int32_t aOffsetLeft, int32_t aOffsetTop, int32_t aOffsetRight,
                  int32_t aOffsetBottom);
  TzUI_Skin* LoadAsCustom(const TzUI_SkinClass& aSkinClass);
  void Clear();
  TzUI_Skin* Skin() const { return fSkin.get(); }
  bool AutoSize() const { return fAutoSize; }
  void SetAutoSize(bool aValue) { fAutoSize = aValue; }

  TzNotifyEvent mOnClick;

 protected:
  void DoCreate() override;

 private:
  TzString fFileName;
  std::unique_ptr<TzUI_Skin> fSkin;
  bool fAutoSize = false;
};

enum TzUI_ShapeKind : uint8_t { skRect, skEllipse };

// A rectangle or an ellipse drawn by a geometric skin.
class TzUI_Shape : public TzUI_Image {
 public:
  TzUI_ShapeKind ShapeKind() const { return fShapeKind; }
  void SetShapeKind(TzUI_ShapeKind aValue);
  // The skin, for its colours and border.
  TzUI_GeometryShapeSkin* Shape() const;

 protected:
  void DoCreate() override;

 private:
  TzUI_ShapeKind fShapeKind = skRect;
};
