// A playable sector: the standard scene that owns the world with the hero and the walls, the
// status panel (life bar, ten damage icons, four pocket places), the camera that follows the
// hero inside the sector's bounds, the death effect and the Escape query back to the menu.
// Level scenes derive from it, set mWallsDist before the inherited Initializate and add their
// content after it.
//
// Several operations are hooks that the items, status, weather and dialogue modules fill; each
// says in one line what it does until then.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "Items/zgInventory.h"
#include "Physics/zPhysics.h"
#include "Scene/zStdScene.h"
#include "Sector/zgGameStatus.h"
#include "World/zEntity.h"
#include "World/zWorldScene.h"

class TzBackPack;
class TzDialogs;
class TzPDA;
class TzSectorParticles;
class TzUI_Window_PDA;
class TzHero;
class TzWalls;
class TzUI_Image;
class TzUI_Window_StatusPanel;
class TzUI_BlinkingControlAnimation;

// Names of the ten damage types, in TzDamageType order (the icons' hints).
extern const std::array<const char16_t*, kDamageTypeCount> kDamageNames;
// The life bar's hint title.
extern const char16_t kLifeBarHintTitle[];

// Colour and blinking of one indicator.
struct TzIndicatorLook {
  TzColor4f Color;
  bool Blink = false;
};

// The whole percent shown in a hint: halves round up; NaN and negatives read 0.
int32_t IndicatorPercent(long double aPercent);
// The life bar's look at a health ratio (red below 0.2 ... cyan from 0.6; blinking below 0.3).
TzIndicatorLook HealthIndicatorLook(long double aRatio);
// A damage icon's look at a damage value (white below 0.2 ... red from 0.8; blinking above 0.6).
TzIndicatorLook DamageIndicatorLook(long double aValue);

class TzSectorScene : public TzStdScene, public TzWorldScene, public TzItemScene {
 public:
  // aClassName is the name the level registers under; the sector's name is it without "TzsS_".
  explicit TzSectorScene(const TzString& aClassName);
  ~TzSectorScene() override;

  void Initializate() override;
  void AfterInitializate() override;
  void BeforeDie() override {}
  void Finalizate() override;
  void Update(float aTimeDelta) override;
  void KeyDown(uint16_t aKey, TzShiftState aShift) override;

  // Camera bounds, the default floor and the side walls; levels call it and add wall boxes.
  virtual void CreateBounds();
  // One frame of the death effect: the picture smears and closes in on the hero.
  virtual void UpdateDeathEffect(float aTimeDelta);
  // A level's reaction to the hero using an item (by class name); nothing in the base.
  virtual void OnHeroInteractWithInventoryItem(int32_t aMode, const TzString& aItemClassName, float aCount,
                                               float aState);

  // A character says a line; dropped while the hero is dead. Until the dialogue module comes:
  // the line goes to the log as "Dialog NAME: TEXT".
  virtual void ShowDialog(const TzString& aAvatarName, const TzString& aText, float aDuration);
  // The hero's death sequence speaks through this one: its lines pass although the hero is dead.
  virtual void ShowDeathDialog(const TzString& aAvatarName, const TzString& aText, float aDuration);
  // Toggles the backpack window; until the backpack comes only the release at (-1000, -1000).
  virtual void ShowBackPack();
  // Toggles the PDA; until the PDA comes only the release at (-1000, -1000).
  virtual void ShowPDA();
  // Whether the backpack window is visible; false until the backpack comes.
  virtual bool BackPackVisible() const;
  // Refreshes the pocket places and the backpack; until the items come, the places stay empty.
  virtual void UpdateUI_Slots();
  // An item lying in the world; until the items come nothing is made and null is returned.
  virtual TzEntity* DropInventoryItem(const TzString& aItemClassName, float aX, float aY, float aCount,
                                      float aStatus);
  // Restores the hero from this sector's save (a new game's values without one): damages,
  // health, attributes, and the items, pocket items first and refilling the pockets from the
  // first one.
  virtual void LoadGameStatus();
  // Files the hero's status under the next sector's name (this one's without a next sector).
  virtual void SaveGameStatus(TzSceneClass aNextSector);
  // The PDA window and its logic; nothing until the PDA comes.
  virtual void CreatePDA();
  // The backpack window; nothing until the backpack comes.
  virtual void CreateBackPack();
  // The companion robot laid out at (aX, aY), facing as asked.
  virtual void LayOutRobot(float aX, float aY, TzEntityDirection aDirection);

  // The status panel's indicators; the hero calls them with health and maximum, and with each
  // damage value after clamping it. The ratio is taken here so that its percent rounds exactly.
  // A saved item made anew in aInventory; an unknown class is reported and skipped (null).
  static TzInventoryItem* RestoreInventoryItem(const TzgStatusInvItem& aSaved, TzInventory* aInventory);
  static TzgStatusInvItem StoreInventoryItem(const TzInventoryItem* aItem);
  void SetHealthIndicator(long double aHealth, long double aMaxHealth);
  void SetDamageIndicator(TzDamageType aDamageType, long double aValue);

  // The successor (when given) starts after a half-second fade.
  void EndScene(TzSceneClass aNextScene);
  void UpdateCamera(float aTimeDelta);
  // A box of the walls entity with material, membrane and shadow acceptance; angle in degrees.
  b2Fixture* AddWall(TzFixtureMaterial aMaterial, bool aAcceptShadows, float aX, float aY, float aWidth,
                     float aHeight, float aAngle, TzFixtureMembrane aMembrane);

  // The world's one-shot effects, shown by the sector's particles.
  void EmitWaterSplash(float aX, float aY, uint8_t aZOrder, float aWidth) override;
  void EmitAttackDust(float aX, float aY) override;
  void EmitAttackBlood(float aX, float aY, int32_t aColor) override;
  void EmitAcid(float aX, float aY) override;

  // What items ask of the sector: the level hears of every use, lines go to ShowDialog.
  void ItemUsed(TzInventoryItemUsageMode aMode, const TzInventoryItemClass& aItemClass, float aCount,
                float aState) override;
  void ItemDialog(const TzString& aAvatarName, const TzString& aText, float aDuration) override;
  TzShadowEntity* ItemHero() const override;
  // The pocket slots, the backpack window and their slots.
  TzBackPack* BackPack() const { return fBackPack.get(); }
  TzDialogs* Dialogs() const { return fDialogs.get(); }
  TzPDA* PDA() const { return fPDAObj.get(); }
  TzUI_Window_PDA* PDAWindow() const { return fUIPDA; }
  // The sector's one-shot effects; null before Initializate and after Finalizate.
  TzSectorParticles* Particles() const { return fParticles.get(); }

  // Registers a level class under its class name; a name registered twice keeps the first.
  static void Reg(const TzString& aClassName, TzSceneClass aClass);

  TzWorld* World() const { return fWorld.get(); }
  // The hero; null before Initializate and after Finalizate.
  TzHero* Hero() const;
  TzEntity* HeroEntity() const { return fHero; }
  TzWalls* Walls() const { return fWalls; }
  TzUI_Window_StatusPanel* StatusPanel() const { return fUIStatusPanel; }
  TzUI_Image* HealthBar() const { return fUIHealth; }
  TzUI_Image* DamageIcon(TzDamageType aDamageType) const { return fUIDamages[aDamageType]; }
  bool HealthBlinks() const { return fHealthBlink != nullptr; }
  bool DamageBlinks(TzDamageType aDamageType) const { return fDamageBlinks[aDamageType] != nullptr; }
  bool CanShowDialogs() const { return fCanShowDialogs; }
  float CameraMinX() const { return fCameraMinX; }
  float CameraMaxX() const { return fCameraMaxX; }
  float CameraMinY() const { return fCameraMinY; }
  float CameraMaxY() const { return fCameraMaxY; }
  // The sector's name: the registered class name without "TzsS_".
  const TzString& SectorName() const { return fSectorName; }

  float mWallsDist = 10;
  // 0 means 4.7; kNoFloor means the sector has no default floor.
  float mFloorDist = 0;
  bool mShowDeathEffect = false;

 protected:
  void CreateStatusPanel();
  // The hero in the world (tests put a stand-in of their own here).
  virtual TzEntity* CreateHero();
  void AskReturnToMenu();
  void ConfirmReturnToMenu(void* aSender);

  std::unique_ptr<TzWorld> fWorld;
  // The hero entity, owned by the world.
  TzEntity* fHero = nullptr;
  TzWalls* fWalls = nullptr;
  float fCameraMaxX = 0, fCameraMinX = 0, fCameraMaxY = 0, fCameraMinY = 0;
  float fMaxDist = 2.0f;
  float fMoveSpeed = 0.9f;
  TzUI_Window_StatusPanel* fUIStatusPanel = nullptr;
  std::array<TzUI_Image*, kDamageTypeCount> fUIDamages{};
  TzUI_Image* fUIHealth = nullptr;
  bool fCanShowDialogs = true;
  TzString fSectorName;
  std::unique_ptr<TzBackPack> fBackPack;
  std::unique_ptr<TzDialogs> fDialogs;
  std::unique_ptr<TzPDA> fPDAObj;
  TzUI_Window_PDA* fUIPDA = nullptr;  // owned by the UI, which outlives the PDA
  std::unique_ptr<TzSectorParticles> fParticles;

 private:
  // Starts or finishes the control's remembered blink.
  void SetBlinking(TzUI_Image* aControl, TzUI_BlinkingControlAnimation*& aBlink, bool aOn);

  std::array<TzUI_BlinkingControlAnimation*, kDamageTypeCount> fDamageBlinks{};
  TzUI_BlinkingControlAnimation* fHealthBlink = nullptr;
  // Escape was down at the last look: a query opens on a press, not while it is held.
  bool fEscapeWasDown = false;
};

// The level class registered for a sector name ("0001" finds TzsS_0001), or null.
TzSceneClass FindSectorClass(const TzString& aSectorName);
// The sector name of a registered class ("0001"), empty when it is not registered.
TzString SectorNameOf(TzSceneClass aClass);
