// The base of the UI toolkit: the object tree (bounds, anchors, flags, focus, hit testing,
// dragging, event dispatch), modalities, the UI application that owns them and routes input,
// and the abstract theme and mouse cursor.
//
// Objects are built in two phases: the constructor only sets fields; the factory
// (TzUI_Object::Create<T>) links the object to its owner and then runs the virtual steps
// (DoCreate, ApplyTheme, re-stacking, AnimateShowing). Destruction runs its steps while the
// object is whole and only then deletes it. An object is never freed inside its own event or
// callback: Free marks it at once and the application frees it at its next safe point.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Core/zStrings.h"
#include "Core/zTypes.h"
#include "Core/zWindow.h"

class TzUI_Application;
class TzUI_Modality;
class TzUI_Theme;
class TzUI_MouseCursor;
class TzUI_SkinManager;
class TzUI_AnimationManager;
class TzUI_FontManager;
class TzUI_WaitAnimation;

enum TzUI_EventKind : uint8_t {
  uePaint = 1, ueMouseLeave = 2, ueMouseDown = 4, ueMouseUp = 5, ueMouseMove = 6, ueMouseWheel = 7,
  ueKeyDown = 8, ueKeyUp = 9, ueKeyChar = 10
};

// ueMouseDown, ueMouseUp, ueMouseMove (point only). X, Y in window client pixels.
struct TzUI_MouseParams {
  float X = 0, Y = 0;
  TzShiftState Shift = 0;
  TzMouseButton Button = mbLeft;
};
struct TzUI_WheelParams {
  float X = 0, Y = 0;
  int16_t Wheel = 0;
};
struct TzUI_KeyParams {
  uint16_t Key = 0;
  TzShiftState Shift = 0;
};
// ueKeyChar carries a pointer to one char16_t.

// Sets of up to 16 members: bit (1 << member).
template <typename E>
constexpr uint16_t SetOf16(std::initializer_list<E> aItems) {
  uint16_t set = 0;
  for (E item : aItems) set = static_cast<uint16_t>(set | (1u << item));
  return set;
}
template <typename E>
constexpr bool InSet16(uint16_t aSet, E aItem) {
  return (aSet >> aItem) & 1u;
}

enum TzUI_Anchor : uint8_t { akLeft, akTop, akRight, akBottom };
using TzUI_Anchors = uint16_t;
enum TzUI_Align : uint8_t { alNone, alLeft, alRight, alTop, alBottom, alClient, alCustom };

enum TzUI_ObjectFlag : uint8_t {
  ofCanDrag, ofCanTakeFocus, ofTabStop, ofUseTheme, ofFocusOnMouseEnter, ofCloseModalityOnDestroy,
  ofAlwaysOnTop, ofRepeatClicking, ofUseRightClickAsLeft, ofCatchMouseClick, ofIgnoreParentAlpha,
  ofHideOnClose, ofDrawBounds
};
using TzUI_ObjectFlags = uint16_t;

constexpr TzUI_Anchors kUI_DefaultAnchors = SetOf16({akLeft, akTop});
constexpr TzUI_ObjectFlags kUI_DefaultFlags = SetOf16({ofCanTakeFocus, ofTabStop, ofUseTheme, ofCatchMouseClick});

enum TzUI_ThemeEventType : uint8_t { tetState, tetClick, tetOther };

// What a theme's EventNotify can be told about: UI objects and the application.
class TzUI_EventSource {
 public:
  virtual ~TzUI_EventSource() = default;
};

class TzUI_Object;
// A class reference: constructs an object of some class in aOwner (through the factory).
using TzUI_ObjectClass = std::function<TzUI_Object*(TzUI_Object* aOwner)>;

class TzUI_Object : public TzUI_EventSource {
 public:
  TzUI_Object() = default;
  // Only the children and plain fields go here; the destruction steps ran before.
  ~TzUI_Object() override;
  TzUI_Object(const TzUI_Object&) = delete;
  TzUI_Object& operator=(const TzUI_Object&) = delete;

  // Constructs a T, makes it the last child of aOwner and runs the creation steps. The owner
  // keeps it; the pointer stays valid until the object is freed. An owner is required.
  template <class T, class... A>
  static T* Create(TzUI_Object* aOwner, A&&... aArgs) {
    return CreateFlagged<T>(aOwner, 0, std::forward<A>(aArgs)...);
  }
  // The same, adding aFlags after DoCreate and before ApplyTheme and AnimateShowing (a window
  // that closes its modality opens without a fade).
  template <class T, class... A>
  static T* CreateFlagged(TzUI_Object* aOwner, TzUI_ObjectFlags aFlags, A&&... aArgs) {
    static_assert(std::is_base_of_v<TzUI_Object, T> && !std::is_base_of_v<TzUI_Modality, T>,
                  "modalities are opened by the application");
    T* object = new T(std::forward<A>(aArgs)...);
    Construct(aOwner, std::unique_ptr<TzUI_Object>(object), aFlags);
    return object;
  }
  template <class T>
  static TzUI_ObjectClass ClassOf() {
    return [](TzUI_Object* aOwner) -> TzUI_Object* { return Create<T>(aOwner); };
  }

  // Virtual operations.
  virtual bool HandleEvent(TzUI_EventKind aKind, void* aParams);
  virtual void CollectTabStops(std::vector<TzUI_Object*>& aList);
  virtual bool DragBegin(const TzUI_MouseParams& aParams);
  virtual void DragMove(const TzPoint2f& aDelta);
  virtual void DragEnd(const TzUI_MouseParams& aParams);
  virtual void DoCreate() {}
  virtual void DoDestroy() {}
  virtual void DoFocusEnter() {}
  virtual void DoFocusLeave() {}
  virtual void DoResize() {}
  virtual void DoBoundsChanged() {}
  // Every creation step is done (controls take the focus here).
  virtual void DoCreated() {}
  virtual int32_t GetRepeatRate() { return 10; }
  // Moves the object (with its children) to another parent of the same application.
  virtual void SetParent(TzUI_Object* aNewParent);
  // The point (window pixels) lies in the window rectangle, edges included.
  virtual bool PointInControl(const TzPoint2f& aPoint);
  virtual TzUI_Object* ObjectAtXY(const TzPoint2f& aPoint, bool aApplyMouseCatchFlag);
  // Hooks for the controls: whether a focused object may keep the focus (plain objects may
  // not), the hint text shown over the object, the text of a hint object, and the blend
  // position of a skinned control's state change.
  virtual bool CanKeepFocus() const { return false; }
  virtual TzString Hint() const { return TzString(); }
  virtual void SetHintText(const TzString& aText) { (void)aText; }
  virtual void SetStateAnimationPos(float aValue) { (void)aValue; }

  // The destruction request: hidden at once, takes no input, is no tab stop, loses focus,
  // hover, drag and hint; freed by the application at its next safe point. Ignored while the
  // object is being destroyed.
  void Free();
  bool FreePending() const { return fFreePending; }
  bool Destroying() const { return fDestroying; }
  // Neither freed nor waiting to be freed, and no ancestor is either.
  bool Alive() const;

  void ApplyTheme();
  void UpdateBounds() { SetBounds(fBounds); }
  TzRect4f GetWindowRect() const;
  void SetBounds(const TzRect4f& aValue);
  void SetBounds(float aLeft, float aTop, float aWidth, float aHeight);
  void SetRelativeBounds(float aLeft, float aTop, float aWidth, float aHeight);
  void ApplyMargins(float aLeft, float aTop, float aRight, float aBottom);
  void SetFocus();
  void BringToFront();
  void SendToBack();
  TzUI_Object* FindObject(const TzString& aObjectName);
  TzPoint2f LocalToWorld(const TzPoint2f& aPoint) const;
  TzPoint2f WorldToLocal(const TzPoint2f& aPoint) const;
  // fColor with the alpha multiplied by the parent's draw alpha (unless ofIgnoreParentAlpha).
  TzColor4f GetDrawColor() const;
  // This object or one of its ancestors is aAncestor.
  bool IsInside(const TzUI_Object* aAncestor) const;

  TzUI_Object* Parent() const { return fParent; }
  const std::vector<std::unique_ptr<TzUI_Object>>& Objects() const { return fObjects; }
  TzUI_Application* Application() const { return fApplication; }
  TzUI_Modality* Modality() const;
  TzUI_Theme* Theme() const;
  void* Tag() const { return fTag; }
  void SetTag(void* aValue) { fTag = aValue; }
  const TzRect4f& Bounds() const { return fBounds; }
  const TzNotifyEvent& OnDestroy() const { return fOnDestroy; }
  void SetOnDestroy(TzNotifyEvent aValue) { fOnDestroy = std::move(aValue); }
  TzUI_Anchors Anchors() const { return fAnchors; }
  void SetAnchors(TzUI_Anchors aValue);
  float Left() const { return fBounds.Left; }
  float Top() const { return fBounds.Top; }
  float Right() const { return fBounds.Right; }
  float Bottom() const { return fBounds.Bottom; }
  float Width() const { return fBounds.Right - fBounds.Left; }
  float Height() const { return fBounds.Bottom - fBounds.Top; }
  void SetLeft(float aValue);
  void SetTop(float aValue);
  void SetRight(float aValue);
  void SetBottom(float aValue);
  void SetWidth(float aValue);
  void SetHeight(float aValue);
  TzUI_Align Align() const;
  void SetAlign(TzUI_Align aValue);
  TzUI_ObjectFlags Flags() const { return fFlags; }
  void SetFlags(TzUI_ObjectFlags aValue) { fFlags = aValue; }
  bool HasFlag(TzUI_ObjectFlag aFlag) const { return InSet16(fFlags, aFlag); }
  void AddFlags(TzUI_ObjectFlags aFlags) { fFlags = static_cast<TzUI_ObjectFlags>(fFlags | aFlags); }
  void RemoveFlags(TzUI_ObjectFlags aFlags) { fFlags = static_cast<TzUI_ObjectFlags>(fFlags & ~aFlags); }
  const TzString& Name() const { return fName; }
  void SetName(const TzString& aValue) { fName = aValue; }
  // The registered name of the object's cursor; writing a name that is not registered leaves
  // the object without a cursor.
  TzString Cursor() const;
  void SetCursor(const TzString& aCursorName);
  TzUI_MouseCursor* CursorObject() const { return fCursor; }
  const TzColor4f& Color() const { return fColor; }
  void SetColor(const TzColor4f& aValue) { fColor = aValue; }

 protected:
  friend class TzUI_Application;
  friend class TzUI_Modality;

  // Re-stacks this object's always-on-top children to the end of the list.
  void RestackAlwaysOnTop();
  // The base dispatch of HandleEvent to the children (snapshot, skipping those that left).
  bool DispatchToChildren(TzUI_EventKind aKind, void* aParams);
  // The destruction steps; descendants run theirs and then call the base. The object leaves
  // its owner's list on the way and is deleted by the caller afterwards.
  virtual void DestructionSteps();
  // Removes the object from its owner's list without deleting it.
  virtual void LeaveOwner();
  // Runs the destruction steps and deletes the object (used only at safe points).
  static void DestroyNow(TzUI_Object* aObject);

  TzUI_Object* fParent = nullptr;
  TzUI_Application* fApplication = nullptr;
  std::vector<std::unique_ptr<TzUI_Object>> fObjects;
  TzRect4f fBounds;
  TzUI_Anchors fAnchors = kUI_DefaultAnchors;
  TzUI_ObjectFlags fFlags = kUI_DefaultFlags;
  void* fTag = nullptr;
  TzString fName;
  TzNotifyEvent fOnDestroy;
  TzUI_MouseCursor* fCursor = nullptr;
  TzColor4f fColor{1, 1, 1, 1};

 private:
  static void Construct(TzUI_Object* aOwner, std::unique_ptr<TzUI_Object> aObject, TzUI_ObjectFlags aFlags);
  // The creation steps after linking: DoCreate, the extra flags, ApplyTheme, re-stacking,
  // AnimateShowing.
  void AfterConstruction(TzUI_ObjectFlags aFlags);
  void RecentreUnanchored(TzRect4f& aBounds) const;
  void ApplyAnchors(const TzPoint2f& aOldParentSize, const TzPoint2f& aNewParentSize);
  std::unique_ptr<TzUI_Object> TakeChild(TzUI_Object* aChild);
  void DropFocusIfFocused();

  bool fFreePending = false;
  bool fDestroying = false;
};

class TzUI_Modality : public TzUI_Object {
 public:
  TzUI_Modality(bool aCloseOnClickNowhere, bool aDrawModalityEffect)
      : mCloseOnClickNowhere(aCloseOnClickNowhere), mDrawModalityEffect(aDrawModalityEffect) {}

  bool HandleEvent(TzUI_EventKind aKind, void* aParams) override;
  // A modality has no parent.
  void SetParent(TzUI_Object* aNewParent) override { (void)aNewParent; }

  // Stops taking input at once (the modality below becomes current), hides with the theme's
  // animation and is freed when it ends; a second call is ignored.
  void Close();
  bool Closing() const { return fClosing; }
  void FocusNextObject();
  void FocusPrewObject();
  TzUI_Object* FocusedObject() const { return fFocusedObject; }
  void SetFocusedObject(TzUI_Object* aValue);

  bool mCloseOnEscape = true;
  bool mCloseOnAnyKey = false;
  bool mCloseOnClickNowhere;
  bool mDrawModalityEffect;
  TzColor4f mModalityEffectColor{1, 1, 1, 1};

 protected:
  void DestructionSteps() override;
  void LeaveOwner() override;

 private:
  std::vector<TzUI_Object*> TabStops();
  void FocusStep(int aDirection);

  TzUI_Object* fFocusedObject = nullptr;
  bool fClosing = false;
};

// Base of the themes: the look of the controls, their show and hide animations, the modality
// delimiter and hints.
class TzUI_Theme {
 public:
  explicit TzUI_Theme(TzUI_Application* aApplication) : fApplication(aApplication) {}
  virtual ~TzUI_Theme() = default;
  TzUI_Theme(const TzUI_Theme&) = delete;
  TzUI_Theme& operator=(const TzUI_Theme&) = delete;

  virtual void ApplyToControl(TzUI_Object* aControl) = 0;
  // True when an animation started that will call aFinishCallback.
  virtual bool AnimateControlShowing(TzUI_Object* aControl, const TzCallbackObj& aFinishCallback) = 0;
  virtual bool AnimateControlHiding(TzUI_Object* aControl, const TzCallbackObj& aFinishCallback) = 0;
  virtual void DrawBackground() = 0;
  virtual void DrawForeground() {}
  virtual void EventNotify(TzUI_EventSource* aSender, TzUI_ThemeEventType aEventType, const TzString& aEventName) {
    (void)aSender, (void)aEventType, (void)aEventName;
  }
  virtual void DrawModalityDelimiter(TzUI_Modality* aModality) = 0;
  // (mouse + 5) with width max(text width + 40, 80) and height max(text height + 30, 30).
  virtual TzRect4f GetHintBounds(const TzPoint2f& aTextSize, const TzPoint2f& aMousePos);
  virtual float GetHindDelay() = 0;
  virtual void ParseCustomHint(TzUI_Object* aHintObject, const TzString& aHintText) {
    (void)aHintObject, (void)aHintText;
  }

  TzUI_Application* Application() const { return fApplication; }

 protected:
  // The application's whole area in one colour, blended by its alpha (a modality delimiter).
  void FillClientArea(const TzColor4f& aColor) const;

  TzUI_Application* fApplication;
};
using TzUI_ThemeClass = std::function<std::unique_ptr<TzUI_Theme>(TzUI_Application* aApplication)>;
template <class T>
TzUI_ThemeClass ThemeClassOf() {
  return [](TzUI_Application* aApplication) -> std::unique_ptr<TzUI_Theme> { return std::make_unique<T>(aApplication); };
}

class TzUI_MouseCursor {
 public:
  explicit TzUI_MouseCursor(TzUI_Application* aApplication) : fApplication(aApplication) {}
  virtual ~TzUI_MouseCursor() = default;
  TzUI_MouseCursor(const TzUI_MouseCursor&) = delete;
  TzUI_MouseCursor& operator=(const TzUI_MouseCursor&) = delete;

  virtual void Draw(const TzPoint2f& aPos, float aTimeDelta) = 0;
  // Called when the cursor becomes the current one.
  virtual void Reset() = 0;

 protected:
  TzUI_Application* fApplication;
};

// Creates the hint object for a text in a modality (the controls supply the hint classes);
// aCustom: the text started with "#", which is already removed.
using TzUI_HintFactory = std::function<TzUI_Object*(TzUI_Modality* aModality, const TzString& aText, bool aCustom)>;

class TzUI_Application : public TzUI_EventSource {
 public:
  TzUI_Application();
  // Frees everything at once: modalities from the top down, cursors, theme, managers.
  ~TzUI_Application() override;
  TzUI_Application(const TzUI_Application&) = delete;
  TzUI_Application& operator=(const TzUI_Application&) = delete;

  // Advances the animations and draws the UI; one of the safe points where freed objects go.
  void Update(float aTimeDelta);
  // An empty class removes the theme.
  void SetTheme(const TzUI_ThemeClass& aThemeClass);
  TzUI_Modality* OpenModality(bool aCloseOnClickNowhere, bool aDrawModalityEffect);
  // A window with the text in a modality of its own; "OK" closes it. An empty class gives the
  // standard window. Destroying the window closes the modality.
  TzUI_Object* ShowMessage(const TzString& aMessageText, const TzUI_ObjectClass& aWindowClass = {});
  // The same with "OK" (aYes) and "Cancel" (aNo); a button without a handler closes the window.
  TzUI_Object* ShowQuery(const TzString& aMessageText, TzNotifyEvent aYes, TzNotifyEvent aNo,
                         const TzUI_ObjectClass& aWindowClass = {});
  void ShowHint();
  void HideHint();
  void SetHintTest(const TzString& aText);
  // Searches the modalities from the top down.
  TzUI_Object* FindObject(const TzString& aObjectName);
  // Registers (and owns) a cursor under a name; a name registered again gets the new cursor.
  void AddCursor(const TzString& aCursorName, std::unique_ptr<TzUI_MouseCursor> aCursor);
  TzUI_MouseCursor* GetCursorByName(const TzString& aCursorName) const;
  TzString GetCursorName(const TzUI_MouseCursor* aCursor) const;
  void HideCursor();
  void ForceMouseLeave();

  // Input; each answers whether the UI took the event. After the outermost one returns, the
  // objects freed meanwhile are destroyed.
  bool HandleMouseMove(TzShiftState aShift, int32_t aX, int32_t aY);
  bool HandleMouseDown(TzMouseButton aButton, TzShiftState aShift, int32_t aX, int32_t aY);
  bool HandleMouseUp(TzMouseButton aButton, TzShiftState aShift, int32_t aX, int32_t aY);
  bool HandleMouseWheel(int16_t aWheel, int32_t aX, int32_t aY);
  bool HandleKeyDown(uint16_t aKey, TzShiftState aShift);
  bool HandleKeyUp(uint16_t aKey, TzShiftState aShift);
  bool HandleKeyChar(char16_t aInputChar);

  // Starts dragging aObject (a control that took a left mouse-down); cancelled at once when
  // its DragBegin answers False.
  void BeginDrag(TzUI_Object* aObject, const TzUI_MouseParams& aParams);
  TzUI_Object* DragObject() const { return fDragObject; }
  // The deepest object that took the last mouse event (controls set it).
  void SetObjectUnderMouse(TzUI_Object* aObject) { fObjectUnderMouse = aObject; }
  // aObject and its children lose focus, hover, drag and hint (a closing object takes no input).
  void ReleaseInput(TzUI_Object* aObject);
  // Destroys the objects freed so far (done by itself at the safe points).
  void FreePendingObjects();
  size_t PendingFreeCount() const { return fPendingFree.size(); }

  TzUI_Object* FocusedObject() const;
  TzUI_MouseCursor* Cursor() const { return fCursor; }
  TzUI_MouseCursor* DefCursor() const { return fDefCursor; }
  TzUI_MouseCursor* DragCursor() const { return fDragCursor; }
  TzUI_Theme* Theme() const { return fTheme.get(); }
  TzUI_SkinManager* SkinManager() const { return fSkinManager.get(); }
  TzUI_AnimationManager* AnimationManager() const { return fAnimationManager.get(); }
  TzUI_FontManager* FontManager() const { return fFontManager.get(); }
  const TzPoint2f& Size() const { return fSize; }
  // Resizes every modality. An empty size (no client area yet) takes the render settings'.
  void SetSize(const TzPoint2f& aValue);
  const TzPoint2f& LastMouseCoords() const { return fLastMouseCoords; }
  TzUI_Object* ObjectUnderMouse() const { return fObjectUnderMouse; }
  TzUI_Object* HintObject() const { return fHintObject; }
  // The top modality that is neither closing nor freed: the one that takes the input.
  TzUI_Modality* CurrentModality() const;
  TzUI_Modality* MainModality() const;
  const std::vector<std::unique_ptr<TzUI_Modality>>& Modalities() const { return fModalities; }
  float CursorHideInterval() const { return fCursorHideInterval; }
  void SetCursorHideInterval(float aValue) { fCursorHideInterval = aValue; }
  bool DrawCursor() const { return fDrawCursor; }
  void SetDrawCursor(bool aValue) { fDrawCursor = aValue; }
  bool LockInput() const { return fLockInput; }
  void SetLockInput(bool aValue) { fLockInput = aValue; }
  bool WaitingForWindowResult() const { return fWaitingForWindowResult; }
  TzUI_WaitAnimation* HintWaitAnimation() const { return fHintWaitAnimation; }

  TzUI_HintFactory mHintFactory;
  // A key that closed a close-on-any-key modality: spent on the interface, so the owner keeps it
  // from the game until it is released.
  std::function<void(uint16_t aKey)> mOnKeySpent;

 private:
  friend class TzUI_Object;
  friend class TzUI_Modality;

  // Runs one input handler; the outermost one frees what was freed meanwhile.
  template <class F>
  bool Route(F&& aHandler);
  void UpdateCursor();
  void ResetShadingForUI();
  // The window of ShowMessage and ShowQuery in a modality of its own.
  TzUI_Object* OpenMessageWindow(const TzUI_ObjectClass& aWindowClass);
  // The object's destruction request (see TzUI_Object::Free).
  void MarkFreed(TzUI_Object* aObject);
  // The object is being destroyed: no reference to it stays.
  void ForgetObject(TzUI_Object* aObject);
  void FocusDrop(TzUI_Object* aObject);

  std::unique_ptr<TzUI_SkinManager> fSkinManager;
  std::unique_ptr<TzUI_AnimationManager> fAnimationManager;
  std::unique_ptr<TzUI_FontManager> fFontManager;
  TzPoint2f fSize;
  TzUI_Object* fDragObject = nullptr;
  TzPoint2f fMousePositionDelta;
  TzPoint2f fLastMouseCoords;
  std::unique_ptr<TzUI_Theme> fTheme;
  TzUI_Object* fObjectUnderMouse = nullptr;
  TzUI_Object* fHintObject = nullptr;
  TzUI_WaitAnimation* fHintWaitAnimation = nullptr;  // owned by the animation manager
  float fCursorHideInterval = 3.4e38f;
  float fMouseNotUsedTime = 0;
  std::map<TzString, std::unique_ptr<TzUI_MouseCursor>, TzCaseInsensitiveLess> fCursors;
  // Cursors replaced under their name; objects may still point at them.
  std::vector<std::unique_ptr<TzUI_MouseCursor>> fReplacedCursors;
  TzUI_MouseCursor* fCursor = nullptr;
  TzUI_MouseCursor* fDefCursor = nullptr;
  TzUI_MouseCursor* fDragCursor = nullptr;
  std::vector<std::unique_ptr<TzUI_Modality>> fModalities;
  bool fDrawCursor = true;
  bool fLockInput = false;
  bool fWaitingForWindowResult = false;

  std::vector<TzUI_Object*> fPendingFree;
  int fHandlerDepth = 0;
  bool fFreeing = false;
};
