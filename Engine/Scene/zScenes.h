// Scenes and the scene manager: a stack of screens that update and draw themselves once per
// frame, take input from the top down, and end by dying into their successor.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Core/zStrings.h"
#include "Core/zTypes.h"
#include "Core/zWindow.h"

class TzScene;
class TzScenes;
class TzTexture;

// A scene class: builds a scene object of that class (the manager then starts it).
using TzSceneClass = std::unique_ptr<TzScene> (*)();
template <class TScene>
TzSceneClass SceneClassOf() {
  return []() -> std::unique_ptr<TzScene> { return std::make_unique<TScene>(); };
}

enum TzScenesStateMember : uint8_t { ssAllowUpdate, ssAllowInput, ssIsDead, ssActive };
// A set of TzScenesStateMember (SetOf / InSet).
using TzScenesState = uint8_t;

// How a scene shields the scenes below it: anything but meNone stops input there, meLockUpdate
// also keeps them inactive.
enum TzSceneModalEffect : uint8_t { meNone, meLockFocus, meLockUpdate };

// One screen of the game. Scene classes are built without arguments and do their set-up in
// Initializate; the manager runs Finalizate before it frees them.
class TzScene {
 public:
  TzScene() = default;
  virtual ~TzScene() = default;
  TzScene(const TzScene&) = delete;
  TzScene& operator=(const TzScene&) = delete;

  virtual void Activate() {}
  virtual void Deactivate() {}
  virtual void Initializate() {}
  virtual void AfterInitializate() {}
  virtual void BeforeDie() {}
  virtual void Finalizate() {}
  // Advances and draws the scene.
  virtual void Update(float aTimeDelta) = 0;
  virtual void MouseMove(uint16_t aX, uint16_t aY, TzShiftState aShift);
  virtual void MouseDown(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift);
  virtual void MouseUp(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift);
  virtual void MouseWheel(uint16_t aX, uint16_t aY, int16_t aWheel);
  virtual void KeyDown(uint16_t aKey, TzShiftState aShift);
  virtual void KeyUp(uint16_t aKey, TzShiftState aShift);
  virtual void KeyChar(char16_t aChar);

  // Ends the scene: no more updates or input, the die events, then the successor is built on
  // top. The manager frees the scene in its next sweep. A second call does nothing.
  void Die();
  // Loads the texture once and keeps one reference on it while the scene lives.
  void CacheImage(const TzString& aImageName);
  void ClearImagesCache();

  TzScenes* Scenes() const { return fScenes; }
  bool AllowUpdate() const { return InState(ssAllowUpdate); }
  void SetAllowUpdate(bool aValue) { SetState(ssAllowUpdate, aValue); }
  bool AllowInput() const { return InState(ssAllowInput); }
  void SetAllowInput(bool aValue) { SetState(ssAllowInput, aValue); }
  bool IsDead() const { return InState(ssIsDead); }
  bool Active() const { return InState(ssActive); }
  TzScenesState State() const { return fState; }
  const TzCallback& OnDie() const { return fOnDie; }
  void SetOnDie(TzCallback aValue) { fOnDie = std::move(aValue); }
  const TzCallbackObj& OnDieEx() const { return fOnDieEx; }
  void SetOnDieEx(TzCallbackObj aValue) { fOnDieEx = std::move(aValue); }
  TzSceneClass NextScene() const { return fNextScene; }
  void SetNextScene(TzSceneClass aValue) { fNextScene = aValue; }
  uint8_t Deepness() const { return fDeepness; }
  TzSceneModalEffect ModalEffect() const { return fModalEffect; }
  float Age() const { return fAge; }
  size_t CachedImageCount() const { return fCachedImages.size(); }

 private:
  friend class TzScenes;
  bool InState(TzScenesStateMember aMember) const { return (fState >> aMember) & 1u; }
  void SetState(TzScenesStateMember aMember, bool aValue);

  TzScenes* fScenes = nullptr;
  TzCallback fOnDie;
  TzCallbackObj fOnDieEx;
  TzSceneClass fNextScene = nullptr;
  float fAge = 0;
  TzScenesState fState = 0;
  TzSceneModalEffect fModalEffect = meLockUpdate;
  uint8_t fDeepness = 0;
  std::map<TzString, TzTexture*, TzCaseInsensitiveLess> fCachedImages;
};

// The stack of scenes, bottom first. Owned by the engine while it runs.
class TzScenes {
 public:
  TzScenes() = default;
  // Frees every scene without letting it die (no successors).
  ~TzScenes();
  TzScenes(const TzScenes&) = delete;
  TzScenes& operator=(const TzScenes&) = delete;

  // Builds a scene of aClass on top and starts it: Initializate, AfterInitializate, Activate.
  TzScene* New(TzSceneClass aClass);
  template <class TScene>
  TScene* New() {
    return static_cast<TScene*>(New(SceneClassOf<TScene>()));
  }

  // Updates the active scenes that were there when the pass began, bottom up, then frees the
  // dead and recomputes depth and activity from the top down.
  void Update(float aTimeDelta);
  // Frees every scene from the top down without Die and without successors.
  void Clear();
  // Lets every scene die from the top down; aLockOnDieEvent first empties each one's OnDie.
  void DieAll(bool aLockOnDieEvent);

  void DoMouseMove(uint16_t aX, uint16_t aY, TzShiftState aShift);
  void DoMouseDown(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift);
  void DoMouseUp(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift);
  void DoMouseWheel(uint16_t aX, uint16_t aY, int16_t aWheel);
  void DoKeyDown(uint16_t aKey, TzShiftState aShift);
  void DoKeyUp(uint16_t aKey, TzShiftState aShift);
  void DoChar(char16_t aChar);

  size_t Count() const { return fItems.size(); }
  TzScene* Items(size_t aIndex) const { return fItems[aIndex].get(); }

 private:
  // Hands an input event to the scenes from the top until one shields those below.
  template <class TCall>
  void Dispatch(TCall aCall);
  static void Free(std::unique_ptr<TzScene> aScene);

  std::vector<std::unique_ptr<TzScene>> fItems;
};

// The scene classes by name (letter case ignored), filled by the game at start.
void RegisterSceneClass(const TzString& aName, TzSceneClass aClass);
// The class registered under aName, or null.
TzSceneClass FindSceneClass(const TzString& aName);
// The registered names in order.
std::vector<TzString> SceneClassNames();
// The name of a scene's class ("TzsS_0001"), as the registry names it.
TzString SceneClassName(const TzScene& aScene);
