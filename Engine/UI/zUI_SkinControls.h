// Skinned controls: named visual states, each with its own skin and font settings, cross-faded
// on change; panels, hints, the button family, the check box and the gauge built on them.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "Core/zStrings.h"
#include "UI/zUI_Controls.h"

class TzUI_SkinControl;

// One visual state of a skinned control.
class TzUI_SkinControlState {
 public:
  TzUI_SkinControlState(TzUI_SkinControl* aSkinControl, const TzString& aStateName)
      : fSkinControl(aSkinControl), fStateName(aStateName) {}
  TzUI_SkinControlState(const TzUI_SkinControlState&) = delete;
  TzUI_SkinControlState& operator=(const TzUI_SkinControlState&) = delete;

  // Replace the state's skin with one from the application's skin manager.
  void CreateImage(const TzString& aFileName, bool aRepeat);
  void CreateSkin(const TzString& aFileName, int32_t aOffsetLeft, int32_t aOffsetTop, int32_t aOffsetRight,
                  int32_t aOffsetBottom);
  TzUI_Skin* CreateCustom(const TzUI_SkinClass& aSkinClass);
  // A bordered rectangle skin.
  void CreateRect(const TzColor4f& aColor, const TzColor4f& aBorderColor, float aBorderWidth);
  // Insets of the drawn rectangle.
  void OffsetDrawRect(float aOffsetLeft, float aOffsetTop, float aOffsetRight, float aOffsetBottom);
  // Draws the state into the control rectangle with the owner's colour.
  void Draw(const TzRect4f& aRect, const TzColor4f& aColor) const;

  TzUI_Skin* Skin() const { return fSkin.get(); }
  void SetSkin(std::unique_ptr<TzUI_Skin> aValue) { fSkin = std::move(aValue); }
  const TzColor4f& Color() const { return fColor; }
  void SetColor(const TzColor4f& aValue) { fColor = aValue; }
  const TzColor4f& FontColor() const { return fFontColor; }
  void SetFontColor(const TzColor4f& aValue) { fFontColor = aValue; }
  float FontSize() const { return fFontSize; }
  void SetFontSize(float aValue) { fFontSize = aValue; }
  int32_t FrameIndex() const { return fFrameIndex; }
  void SetFrameIndex(int32_t aValue) { fFrameIndex = aValue; }
  TFontStyles FontStyles() const { return fFontStyles; }
  void SetFontStyles(TFontStyles aValue) { fFontStyles = aValue; }
  bool SpecialShapeForMouse() const { return fSpecialShapeForMouse; }
  void SetSpecialShapeForMouse(bool aValue) { fSpecialShapeForMouse = aValue; }
  bool Desaturate() const { return fDesaturate; }
  void SetDesaturate(bool aValue) { fDesaturate = aValue; }
  TzUI_SkinControl* SkinControl() const { return fSkinControl; }
  const TzString& StateName() const { return fStateName; }

 private:
  TzColor4f fColor{1, 1, 1, 1};
  std::unique_ptr<TzUI_Skin> fSkin;
  TzColor4f fFontColor{0, 0, 0, 1};
  float fFontSize = 0;
  int32_t fFrameIndex = 0;
  TFontStyles fFontStyles = 0;
  bool fSpecialShapeForMouse = false;
  bool fDesaturate = false;  // kept for the themes; drawing does not use it
  TzUI_SkinControl* fSkinControl;
  TzString fStateName;
  float fOffsetLeft = 0, fOffsetTop = 0, fOffsetRight = 0, fOffsetBottom = 0;
};

enum TzUI_SkinControlFlag : uint8_t { scfDrawStateAnimation, scfSolidStatesTransitions, scfUseFontSettings };
using TzUI_SkinControlFlags = uint8_t;

class TzUI_SkinControl : public TzUI_Control {
 public:
  void DrawSelf(const TzRect4f& aRect) override;
  void SetStateAnimationPos(float aValue) override { fStateAnimationPos = aValue; }
  // The state follows focus, hover, press and enabling.
  void DoFocusEnter() override { UpdateState(); }
  void DoFocusLeave() override { UpdateState(); }
  void DoMouseEnter() override { UpdateState(); }
  void DoMouseLeave() override { UpdateState(); }
  void DoPress() override { UpdateState(); }
  void DoRelease() override { UpdateState(); }
  void SetEnabled(bool aValue) override;

  // Virtual operations of the skinned controls.
  virtual void ApplyFontSettings(const TzColor4f& aFontColor, TFontStyles aFontStyles, float aFontSize) {
    (void)aFontColor, (void)aFontStyles, (void)aFontSize;
  }
  // Chooses the state from the control's condition.
  virtual void UpdateState() = 0;

  TzUI_SkinControlState* CurrentState() const { return fCurrentState; }
  TzUI_SkinControlState* OldState() const { return fOldState; }
  void SetCurrentState(TzUI_SkinControlState* aValue);
  float StateAnimationPos() const { return fStateAnimationPos; }
  TzUI_SkinControlFlags SkinFlags() const { return fSkinFlags; }
  void SetSkinFlags(TzUI_SkinControlFlags aValue) { fSkinFlags = aValue; }
  bool HasSkinFlag(TzUI_SkinControlFlag aFlag) const { return (fSkinFlags >> aFlag) & 1u; }
  // Every state of the control, in the order they were added.
  std::vector<TzUI_SkinControlState*> States() const;
  // The state of that name (letter case ignored), or null.
  TzUI_SkinControlState* FindState(const TzString& aName) const;

 protected:
  TzUI_SkinControlState* AddState(const TzString& aName);
  // Draws the old and the current state blended by the animation position.
  void DrawStates(const TzRect4f& aRect);

 private:
  std::vector<std::unique_ptr<TzUI_SkinControlState>> fStates;
  TzUI_SkinControlState* fOldState = nullptr;
  TzUI_SkinControlState* fCurrentState = nullptr;
  float fStateAnimationPos = 1.0f;
  TzUI_SkinControlFlags fSkinFlags = (1u << scfDrawStateAnimation) | (1u << scfSolidStatesTransitions);
};

// A state's font on a text label (a window's caption, an edit's text): sizes round to whole
// points, 0 and below keep the label's height.
void ApplyStateFont(TzUI_Label& aLabel, const TzColor4f& aFontColor, TFontStyles aFontStyles, float aFontSize);

// A skinned rectangle: "Normal" while enabled, else "Disable".
class TzUI_CustomPanel : public TzUI_SkinControl {
 public:
  void UpdateState() override;
  TzUI_SkinControlState* NormalState() const { return fNormalState; }
  TzUI_SkinControlState* DisableState() const { return fDisableState; }

 protected:
  void DoCreate() override;

  TzUI_SkinControlState* fNormalState = nullptr;
  TzUI_SkinControlState* fDisableState = nullptr;
};

// A container without a look of its own: no focus, no tab stop, no clicks, no theme.
class TzUI_HiddenPanel : public TzUI_CustomPanel {
 protected:
  void DoCreate() override;
};

// The hint window: a panel with a label, always on top, never hit by the mouse.
class TzUI_Hint : public TzUI_CustomPanel {
 public:
  bool PointInControl(const TzPoint2f& aPoint) override {
    (void)aPoint;
    return false;
  }
  void SetHintText(const TzString& aText) override;
  TzUI_Label* TextLabel() const { return fText; }

 protected:
  void DoCreate() override;
  // After the text and the bounds are set (the custom hint builds its content here).
  virtual void DoHintLayout() {}

  TzUI_Label* fText = nullptr;
};

class TzUI_HintStd : public TzUI_Hint {
 protected:
  void DoCreate() override;
};

// The theme builds the content from the text (ParseCustomHint).
class TzUI_HintCustom : public TzUI_Hint {
 protected:
  void DoHintLayout() override;
};

// The hint objects of the application's hint hook: a custom hint for a text that began with
// "#", a standard one otherwise.
TzUI_HintFactory ControlHintFactory();

// Keeps a control inside its parent: moved left (up) by its own width (height) when its right
// (bottom) edge lies beyond the parent's.
void KeepInsideParent(TzUI_Object* aControl);

class TzUI_CustomButton : public TzUI_CustomPanel {
 public:
  void UpdateState() override;
  void DoClick(const TzPoint2f& aPoint) override;
  bool DoKeyDown(const TzUI_KeyParams& aParams) override;

  // Virtual operations of the buttons.
  virtual void Click();
  virtual void SetDown(bool aValue);

  bool Down() const { return fDown; }
  const TzNotifyEvent& OnClick() const { return fOnClick; }
  void SetOnClick(TzNotifyEvent aValue) { fOnClick = std::move(aValue); }
  TzUI_SkinControlState* ActiveState() const { return fActiveState; }
  TzUI_SkinControlState* PressedState() const { return fPressedState; }

 protected:
  void DoCreate() override;

  TzUI_SkinControlState* fActiveState = nullptr;
  TzUI_SkinControlState* fPressedState = nullptr;
  TzNotifyEvent fOnClick;
  bool fDown = false;
};

// A button with a caption filling it, centred.
class TzUI_Button : public TzUI_CustomButton {
 public:
  void ApplyFontSettings(const TzColor4f& aFontColor, TFontStyles aFontStyles, float aFontSize) override;
  TzUI_Label* Caption() const { return fCaption; }
  const TzString& CaptionText() const { return fCaption->Text(); }
  void SetCaption(const TzString& aValue) { fCaption->SetText(aValue); }

 protected:
  void DoCreate() override;

  TzUI_Label* fCaption = nullptr;
};

// A button that takes the focus when the mouse enters it.
class TzUI_FlatButton : public TzUI_Button {
 protected:
  void DoCreate() override;
};

// A button with an icon beside its caption.
class TzUI_IconButton : public TzUI_Button {
 public:
  // The icon: aFileName at (aImageOffset, 0), aImageSize square, anchored left.
  void SetImage(const TzString& aFileName, float aImageSize, float aImageOffset);
  TzUI_Image* Image() const { return fImage; }

 protected:
  void DoCreate() override;

  TzUI_Image* fImage = nullptr;
};

// A picture button: the image fills it minus 3 pixels on each side; no focus, no tab stop.
class TzUI_SpeedButton : public TzUI_CustomButton {
 public:
  TzUI_Image* Image() const { return fImage; }
  // The picture keeps its own size, placed by the owner, instead of filling the button (the arrows
  // of scroll bars and combos).
  void UseImageSize();

 protected:
  void DoCreate() override;

  TzUI_Image* fImage = nullptr;
};

// A picture button without state animation; while Down a "DownFrame" state lies beneath.
class TzUI_ToolButton : public TzUI_CustomButton {
 public:
  void DrawSelf(const TzRect4f& aRect) override;
  // Normal, Active, Pressed and Disable all show the picture (empty removes their skins).
  void LoadFromFile(const TzString& aFileName);
  TzUI_SkinControlState* DownFrameState() const { return fDownFrame; }

 protected:
  void DoCreate() override;

  TzUI_SkinControlState* fDownFrame = nullptr;
};

// Down is the check mark: a click toggles it before OnClick runs; setting it from code runs no
// OnClick.
class TzUI_CheckBox : public TzUI_CustomButton {
 public:
  void DrawSelf(const TzRect4f& aRect) override;
  void Click() override;
  TzUI_SkinControlState* CheckedState() const { return fCheckedState; }

 protected:
  void DoCreate() override;

  TzUI_SkinControlState* fCheckedState = nullptr;
};

// A progress bar over a range with its percentage as text.
class TzUI_Gauge : public TzUI_Image {
 public:
  float MinValue() const { return fMinValue; }
  float MaxValue() const { return fMaxValue; }
  float Progress() const { return fProgress; }
  void SetMinValue(float aValue);
  void SetMaxValue(float aValue);
  // Clamped into [min, max]; the bar takes that fraction of the width, the text its whole
  // percent ("37%"). An empty or broken range shows an empty bar and "0%".
  void SetProgress(float aValue);
  TzUI_Image* ProgressBar() const { return fProgressBar; }
  TzUI_Label* ProgressText() const { return fProgressText; }

 protected:
  void DoCreate() override;
  void DoResize() override { SetProgress(fProgress); }

 private:
  float fMinValue = 0, fMaxValue = 100, fProgress = 0;
  TzUI_Image* fProgressBar = nullptr;
  TzUI_Label* fProgressText = nullptr;
};

// A draggable panel with a caption; it comes to the front when anything in it takes the focus.
class TzUI_CustomWindow : public TzUI_CustomPanel {
 public:
  void DoFocusEnter() override;
  void UpdateState() override;
  // Caption sizes round to the nearest whole height, halves to even.
  void ApplyFontSettings(const TzColor4f& aFontColor, TFontStyles aFontStyles, float aFontSize) override;
  // The handler a window's close button is given.
  void OnCloseClick(void* aSender);
  TzUI_SkinControlState* ActiveState() const { return fActiveState; }
  TzUI_Label* Caption() const { return fCaption; }

 protected:
  void DoCreate() override;

  TzUI_SkinControlState* fActiveState = nullptr;
  TzUI_Label* fCaption = nullptr;
};

class TzUI_ScrollBarTracker;

// A value picked by a tracker between two step buttons. The value is not stored: it is read
// back from where the tracker lies.
class TzUI_CustomScrollBar : public TzUI_CustomPanel {
 public:
  void DoClick(const TzPoint2f& aPoint) override;

  virtual float GetPosition() = 0;
  virtual void SetPosition(float aValue) = 0;
  // The rectangle (local) inside which the tracker may move; reports OnChange.
  virtual void GetTrackArea(TzRect4f& aArea) = 0;

  int32_t IntPosition() { return ClampRoundInt(std::trunc(GetPosition())); }
  void SetIntPosition(int32_t aValue) { SetPosition(static_cast<float>(aValue)); }
  void HideButtons();
  // The fraction of a value in [min, max], clamped into [0, 1] (0 for an empty range or NaN).
  float FractionOf(float aValue) const;
  float ValueOf(float aFraction) const { return mPosMin + (mPosMax - mPosMin) * aFraction; }
  // The nearest multiple of the grid step, halves away from zero; a step <= 0 or NaN keeps v.
  float Snap(float aValue) const;

  TzUI_SpeedButton* ButtonUp() const { return fButtonUp; }
  TzUI_SpeedButton* ButtonDown() const { return fButtonDown; }
  TzUI_ScrollBarTracker* Tracker() const { return fTracker; }
  const TzNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(TzNotifyEvent aValue) { fOnChange = std::move(aValue); }

  float mSmallChange = 5;
  float mLargeChange = 10;
  float mPosMin = 0;
  float mPosMax = 100;
  float mSnapPositionGridStep = 1;

 protected:
  friend class TzUI_ScrollBarTracker;

  void DoCreate() override;
  void ReportChange() {
    if (fOnChange) fOnChange(this);
  }

  TzUI_SpeedButton* fButtonUp = nullptr;
  TzUI_SpeedButton* fButtonDown = nullptr;
  TzUI_ScrollBarTracker* fTracker = nullptr;
  TzNotifyEvent fOnChange;
};

class TzUI_HScrollBar : public TzUI_CustomScrollBar {
 public:
  float GetPosition() override;
  void SetPosition(float aValue) override;
  void GetTrackArea(TzRect4f& aArea) override;

 protected:
  void DoCreate() override;

 private:
  // The free travel of the tracker.
  float Travel() const;
};

// The thumb: dragged by a left press, kept inside the bar's track.
class TzUI_ScrollBarTracker : public TzUI_CustomButton {
 public:
  void DragMove(const TzPoint2f& aDelta) override;
  // The bar reports each step before the tracker moves; once more here, so that the last
  // report reads where the tracker came to rest.
  void DragEnd(const TzUI_MouseParams& aParams) override;

 protected:
  void DoCreate() override;
};

// A slider without buttons along a centre line.
class TzUI_HTrackBar : public TzUI_HScrollBar {
 public:
  TzUI_Image* CenterLine() const { return fCenterLine; }

 protected:
  void DoCreate() override;

  TzUI_Image* fCenterLine = nullptr;
};

enum TzUI_PopupDirection : uint8_t { pdDownRight, pdDownLeft, pdUpLeft, pdUpRight };
enum TzUI_ControlPopupPoint : uint8_t { cpTopLeft, cpTopRight, cpBottomLeft, cpBottomRight };

class TzUI_PopupMenuItem;

// The submenu arrow and the separator: classes of their own for the theme.
class TzUI_PopupMenuItemMark : public TzUI_Image {};
class TzUI_PopupMenuDelimiter : public TzUI_Image {};

// Items and delimiters stacked from the top; the menu grows as they are added.
class TzUI_PopupMenu : public TzUI_CustomPanel {
 public:
  TzUI_PopupMenuItem* AddItem(const TzString& aItemCaption, const TzString& aImageFileName, TzNotifyEvent aOnClick,
                              TzNotifyEvent aOnSubItems);
  TzUI_PopupMenuDelimiter* AddDelimiter();
  void SetupPopup(TzUI_Object* aMainObject, TzUI_ControlPopupPoint aControlPopupPoint, TzUI_PopupDirection aDirection);
  void Popup();
  void PopupAtPoint(const TzPoint2f& aPoint);
  void PopupAtMouse();
  // Closes the open submenu and its own submenus.
  void CloseSubMenus();
  // Closes the root of this menu's chain.
  void CloseChain();

  TzUI_PopupMenu* SubMenu() const { return fSubMenu; }
  TzUI_PopupMenu* ParentMenu() const { return fParentMenu; }
  TzUI_PopupMenuItem* SelectedItem() const { return fSelectedItem; }
  void SetSelectedItem(TzUI_PopupMenuItem* aValue) { fSelectedItem = aValue; }
  TzUI_PopupDirection PopupDirection() const { return fPopupDirection; }
  const TzPoint2f& PopupPoint() const { return fPopupPoint; }

  float mItemSize = 20;
  float mDelimiterSize = 10;
  float mItemLeftOffset = 0;
  float mItemImageSize = 16;
  float mItemImageLeftOffset = 4;
  float mFadeInTime = 0, mFadeOutTime = 0;

 protected:
  void DoCreate() override;
  void DoDestroy() override;

 private:
  TzUI_PopupDirection fPopupDirection = pdDownRight;
  TzPoint2f fPopupPoint{0, 0};
  TzUI_PopupMenu* fSubMenu = nullptr;
  TzUI_PopupMenu* fParentMenu = nullptr;
  TzUI_PopupMenuItem* fSelectedItem = nullptr;
  // Every live menu that names this one as its parent, the fading ones included.
  std::vector<TzUI_PopupMenu*> fChildMenus;
};

class TzUI_PopupMenuItem : public TzUI_IconButton {
 public:
  void Click() override;
  void DoMouseEnter() override;
  bool DoKeyDown(const TzUI_KeyParams& aParams) override;
  void UpdateState() override;

  void CheckItem(bool aChecked);
  void RadioItem(bool aChecked, uint8_t aGroupIndex);
  const TzNotifyEvent& OnSubItems() const { return fOnSubItems; }
  void SetOnSubItems(TzNotifyEvent aValue);
  bool IsCheckItem() const { return fbCheckItem; }
  void SetIsCheckItem(bool aValue) { fbCheckItem = aValue; }
  uint8_t RadioGroupIndex() const { return fiRadioGroupIndex; }
  TzUI_PopupMenuItemMark* SubItemsMark() const { return fSubItemsMark; }
  // The menu the item lies in, or null.
  TzUI_PopupMenu* Menu() const;

 protected:
  void DoCreate() override;

 private:
  TzNotifyEvent fOnSubItems;
  bool fbCheckItem = false;
  uint8_t fiRadioGroupIndex = 0;
  TzUI_PopupMenuItemMark* fSubItemsMark = nullptr;
};
