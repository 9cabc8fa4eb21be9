/*
 * Runs a stack of scenes: TzScenes owns them bottom first, builds new ones on top and updates them
 * once per frame. A top-down sweep frees the dead and decides which scenes stay active under modal
 * ones. Input runs from the top down until a shielding scene. Die marks a scene, fires its events
 * and builds its successor, but freeing waits for the sweep. A case-insensitive registry maps
 * names to scene classes.
 */
#include "Scene/zScenes.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "Core/zStrings.h"
#include "Render/zRender.h"

// ---------------------------------------------------------------------------------------------
// TzScene

void TzScene::MouseMove(uint16_t, uint16_t, TzShiftState) {}
// Input handlers ignore events unless a scene class overrides them.
void TzScene::MouseDown(uint16_t, uint16_t, TzMouseButton, TzShiftState) {}
void TzScene::MouseUp(uint16_t, uint16_t, TzMouseButton, TzShiftState) {}
void TzScene::MouseWheel(uint16_t, uint16_t, int16_t) {}
void TzScene::KeyDown(uint16_t, TzShiftState) {}
void TzScene::KeyUp(uint16_t, TzShiftState) {}
void TzScene::KeyChar(char16_t) {}

void TzScene::SetState(TzScenesStateMember aMember, bool aValue) {
  if (aValue)
    fState = static_cast<TzScenesState>(fState | (1u << aMember));
  else
    fState = static_cast<TzScenesState>(fState & ~(1u << aMember));
}

void TzScene::Die() {
  // A scene dies once: DieAll over a scene that died this frame builds no second successor.
  if (IsDead()) return;
  // Marked dead first, so a Die reached again from BeforeDie or the die events returns at once.
  SetState(ssIsDead, true);
  BeforeDie();
  if (Active()) Deactivate();
  // Clears every flag but dead, so updates and input skip the scene until the sweep frees it.
  fState = static_cast<TzScenesState>(1u << ssIsDead);
  if (fOnDie) fOnDie();
  if (fOnDieEx) fOnDieEx();
  // The successor is pushed on top while the dead scene still sits below it.
  if (fNextScene && fScenes) fScenes->New(fNextScene);
}

void TzScene::CacheImage(const TzString& aImageName) {
  if (fCachedImages.contains(aImageName)) return;
  // A texture that fails to load is stored as null too, so it is not retried; ClearImagesCache
  // skips null entries.
  fCachedImages.emplace(aImageName, gRender->LoadTexture(aImageName));
}

void TzScene::ClearImagesCache() {
  while (!fCachedImages.empty()) {
    auto last = std::prev(fCachedImages.end());
    TzTexture* texture = last->second;
    fCachedImages.erase(last);
    if (texture) texture->Release();
  }
}

// ---------------------------------------------------------------------------------------------
// TzScenes

TzScenes::~TzScenes() { Clear(); }

void TzScenes::Free(std::unique_ptr<TzScene> aScene) {
  // The scene's own Finalizate runs after its cached textures are already released.
  aScene->ClearImagesCache();
  aScene->Finalizate();
  aScene.reset();
}

TzScene* TzScenes::New(TzSceneClass aClass) {
  std::unique_ptr<TzScene> scene = aClass();
  TzScene* result = scene.get();
  result->fScenes = this;
  // The scene starts updating, taking input, active and shielding everything below; it is in the
  // stack before Initializate runs.
  result->fState = static_cast<TzScenesState>((1u << ssAllowUpdate) | (1u << ssAllowInput) | (1u << ssActive));
  result->fModalEffect = meLockUpdate;
  result->fDeepness = 0;
  fItems.push_back(std::move(scene));
  result->Initializate();
  result->AfterInitializate();
  result->Activate();
  return result;
}

void TzScenes::Update(float aTimeDelta) {
  // Scenes built during this pass are appended beyond n and wait for the next frame.
  const size_t n = fItems.size();
  for (size_t i = 0; i < n; ++i) {
    // Indexing, not iterators: a scene's Update may call New, which can move the vector's storage.
    TzScene* scene = fItems[i].get();
    if (!scene->Active()) continue;
    // A scene's first update gets a 0.001 step instead of the frame's, however long that frame
    // was.
    const float step = scene->fAge == 0 ? 0.001f : aTimeDelta;
    scene->fAge += step;
    scene->Update(step);
  }

  bool open = true;
  uint8_t depth = 0;
  // Top-down sweep: depth counts living scenes from the top (top scene 0), and once a scene with
  // meLockUpdate is passed every scene below is made inactive.
  for (size_t i = fItems.size(); i-- > 0;) {
    TzScene* scene = fItems[i].get();
    if (scene->IsDead()) {
      std::unique_ptr<TzScene> dead = std::move(fItems[i]);
      fItems.erase(fItems.begin() + static_cast<std::ptrdiff_t>(i));
      Free(std::move(dead));
      continue;
    }
    scene->fDeepness = depth;
    const bool active = open && scene->AllowUpdate();
    // Activate and Deactivate run only when activity changes.
    if (active != scene->Active()) {
      scene->SetState(ssActive, active);
      active ? scene->Activate() : scene->Deactivate();
    }
    if (scene->fModalEffect == meLockUpdate) open = false;
    ++depth;
  }
}

void TzScenes::Clear() {
  while (!fItems.empty()) {
    // Each scene leaves the stack before it is freed.
    std::unique_ptr<TzScene> top = std::move(fItems.back());
    fItems.pop_back();
    Free(std::move(top));
  }
}

void TzScenes::DieAll(bool aLockOnDieEvent) {
  // Successors are pushed above the walk and live on.
  for (size_t i = fItems.size(); i-- > 0;) {
    TzScene* scene = fItems[i].get();
    // Only OnDie is emptied; OnDieEx still fires.
    if (aLockOnDieEvent) scene->fOnDie = nullptr;
    scene->Die();
  }
}

template <class TCall>
void TzScenes::Dispatch(TCall aCall) {
  for (size_t i = fItems.size(); i-- > 0;) {
    TzScene* scene = fItems[i].get();
    if (scene->AllowInput() && scene->Active()) aCall(*scene);
    // A shielding scene stops the walk even when it took no input itself, and a dead scene keeps
    // its modal effect until swept.
    if (scene->fModalEffect != meNone) return;
  }
}

void TzScenes::DoMouseMove(uint16_t aX, uint16_t aY, TzShiftState aShift) {
  Dispatch([&](TzScene& s) { s.MouseMove(aX, aY, aShift); });
}

void TzScenes::DoMouseDown(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift) {
  Dispatch([&](TzScene& s) { s.MouseDown(aX, aY, aButton, aShift); });
}

void TzScenes::DoMouseUp(uint16_t aX, uint16_t aY, TzMouseButton aButton, TzShiftState aShift) {
  Dispatch([&](TzScene& s) { s.MouseUp(aX, aY, aButton, aShift); });
}

void TzScenes::DoMouseWheel(uint16_t aX, uint16_t aY, int16_t aWheel) {
  Dispatch([&](TzScene& s) { s.MouseWheel(aX, aY, aWheel); });
}

void TzScenes::DoKeyDown(uint16_t aKey, TzShiftState aShift) {
  Dispatch([&](TzScene& s) { s.KeyDown(aKey, aShift); });
}

void TzScenes::DoKeyUp(uint16_t aKey, TzShiftState aShift) {
  Dispatch([&](TzScene& s) { s.KeyUp(aKey, aShift); });
}

void TzScenes::DoChar(char16_t aChar) {
  Dispatch([&](TzScene& s) { s.KeyChar(aChar); });
}

// ---------------------------------------------------------------------------------------------
// Registry

namespace {

std::map<TzString, TzSceneClass, TzCaseInsensitiveLess>& Registry() {
  // A function-local static is built on first use, so registrations from other files' static
  // initialisers do not depend on their order.
  static std::map<TzString, TzSceneClass, TzCaseInsensitiveLess> registry;
  return registry;
}

}  // namespace

// Names differing only in letter case share one entry; a later registration replaces the earlier
// one.
void RegisterSceneClass(const TzString& aName, TzSceneClass aClass) { Registry()[aName] = aClass; }

TzSceneClass FindSceneClass(const TzString& aName) {
  const auto it = Registry().find(aName);
  return it == Registry().end() ? nullptr : it->second;
}

std::vector<TzString> SceneClassNames() {
  std::vector<TzString> names;
  for (const auto& entry : Registry()) names.push_back(entry.first);
  return names;
}

TzString SceneClassName(const TzScene& aScene) {
  const char* mangled = typeid(aScene).name();
  int status = 0;
  // Itanium ABI demangling; on failure the mangled name is used, and free accepts the null left in
  // that case.
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  const TzString name = FromUtf8(status == 0 && plain ? plain : mangled);
  std::free(plain);
  return name;
}
