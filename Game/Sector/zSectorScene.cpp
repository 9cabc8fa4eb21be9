/*
 * Runs a playable sector: Initializate builds the status panel, the backpack, the PDA, the
 * dialogue lines, the particles, the world with the hero and the walls, and then the saved status,
 * in an order where each step finds what it needs. After that, Update moves the dialogue lines on
 * real time, and moves the world, the camera and the death effect on time that stops while paused.
 * The hero feeds the life bar and damage icons through SetHealthIndicator and SetDamageIndicator,
 * which map values to width, colour, hint and blinking. LoadGameStatus and SaveGameStatus move the
 * hero's items, pockets and health between the scene and gGameStatus. A case-insensitive registry
 * maps level class names to scene classes.
 */
#include "Sector/zSectorScene.h"

#include <cmath>
#include <map>

#include "Actors/zgHero.h"
#include "Actors/zgRobot.h"
#include "Core/zApplication.h"
#include "Core/zLangUtils.h"
#include "Actors/zgHero.h"
#include "Items/zgInventory.h"
#include "Platform/zpSystem.h"
#include "Core/zLog.h"
#include "Core/zStrings.h"
#include "Items/zgBackPack.h"
#include "Items/zgHeroItems.h"
#include "Objects/zgWorldObjects.h"
#include "Platform/zpKeys.h"
#include "Render/zRender.h"
#include "Sector/zgDialog.h"
#include "Sector/zgPDA.h"
#include "Sector/zgS_Part_Utils.h"
#include "Theme/zgTheme.h"
#include "UI/zUI_Animation.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_ObjAnim.h"
#include "UI/zUI_Skins.h"
#include "World/zWalls.h"

const std::array<const char16_t*, kDamageTypeCount> kDamageNames = {
    u"Усталость",           u"Механические повреждения", u"Кровотечение",  u"Ожоги",
    u"Химическое отравление", u"Ментальное расстройство",  u"Радиационное поражение",
    u"Мутация",             u"Биологическое заражение",  u"Голод и жажда"};
const char16_t kLifeBarHintTitle[] = u"Жизненные силы";

namespace {

// Level classes register as this prefix plus the sector name, so "TzsS_0001" is sector "0001".
constexpr char16_t kSectorPrefix[] = u"TzsS_";
constexpr char16_t kGameMenuSceneName[] = u"TzsGameMenu";
// Rate passed to AnimateBlinking for both the life bar and the damage icons.
constexpr float kBlinksPerSecond = 5;
// Life bar's left edge when full, its top, and how far its left edge moves right when it is empty.
constexpr float kLifeBarLeft = 57, kLifeBarTop = 123, kLifeBarShift = 7;
constexpr float kPanelTop = 10;

// The map is a function-local static, so it is built on first call and registrations made by other
// files' static initialisers find it ready. Its keys compare case-insensitively, so "tzss_0001"
// and "TzsS_0001" are one entry.
std::map<TzString, TzSceneClass, TzCaseInsensitiveLess>& SectorClasses() {
  static std::map<TzString, TzSceneClass, TzCaseInsensitiveLess> classes;
  return classes;
}

// A ratio that NaN, infinities and values outside [0, 1] cannot leave.
long double ClampRatio(long double aValue) {
  if (!(aValue > 0)) return 0;
  return aValue < 1 ? aValue : 1;
}

}  // namespace

// Rounds halves up by adding trunc of twice the fraction: 42.5 gives 42 + 1 = 43, 42.4 gives 42 +
// 0 = 42, and 99.7 gives 99 + 1 = 100. NaN and values of 0 or less read 0, and anything above 100
// reads 100.
int32_t IndicatorPercent(long double aPercent) {
  if (!(aPercent > 0)) return 0;
  if (aPercent > 100) aPercent = 100;
  const long double whole = std::trunc(aPercent);
  return static_cast<int32_t>(whole) + static_cast<int32_t>(std::trunc((aPercent - whole) * 2));
}

// At a ratio of 0.25 the second band applies, orange {1, 0.75, 0.5}, and the bar blinks because
// 0.25 < 0.3.
TzIndicatorLook HealthIndicatorLook(long double aRatio) {
  TzIndicatorLook look;
  if (aRatio < 0.2L)
    look.Color = {1, 0.5f, 0.5f, 1};
  else if (aRatio < 0.4L)
    look.Color = {1, 0.75f, 0.5f, 1};
  else if (aRatio < 0.6L)
    look.Color = {1, 1, 0.5f, 1};
  else
    look.Color = {0.5f, 1, 1, 1};
  look.Blink = aRatio < 0.3L;
  return look;
}

// At a value of 0.65 the fourth band applies, orange {1, 0.75, 0.5}, and the icon blinks because
// 0.65 > 0.6.
TzIndicatorLook DamageIndicatorLook(long double aValue) {
  TzIndicatorLook look;
  if (aValue < 0.2L)
    look.Color = {1, 1, 1, 1};
  else if (aValue < 0.4L)
    look.Color = {0.5f, 1, 0.5f, 1};
  else if (aValue < 0.6L)
    look.Color = {1, 1, 0.5f, 1};
  else if (aValue < 0.8L)
    look.Color = {1, 0.75f, 0.5f, 1};
  else
    look.Color = {1, 0.5f, 0.5f, 1};
  look.Blink = aValue > 0.6L;
  return look;
}

TzSectorScene::TzSectorScene(const TzString& aClassName)
    : fBackPack(std::make_unique<TzBackPack>(*this, [this] { return UI(); })) {
  // Only a leading prefix is cut: "TzsS_0001" becomes "0001", and a name without the prefix stays
  // as it is.
  fSectorName = StartsText(kSectorPrefix, aClassName) ? aClassName.substr(TzString(kSectorPrefix).size()) : aClassName;
}

TzSectorScene::~TzSectorScene() = default;

// Null when the hero entity is not a TzHero, for example when a CreateHero override makes another
// entity.
TzHero* TzSectorScene::Hero() const { return dynamic_cast<TzHero*>(fHero); }

void TzSectorScene::Initializate() {
  TzStdScene::Initializate();
  // Without gApp the lines are shown.
  fCanShowDialogs = gApp ? gApp->Settings().ReadBool(u"Game", u"ShowDialogs", true) : true;
  mUseEffectsForUILayer = false;
  mMainLayerSpriteColor = {1, 1, 1, 1};
  mForegroundObjectsTestGround = kNoFloor;
  FadeIn(1.0f);
  fMaxDist = 2.0f;
  fMoveSpeed = 0.9f;
  if (gRender && gRender->Effects()) {
    TzPostEffectsSettings& fx = gRender->Effects()->mSettings;
    fx.Accumulation = 0;
    fx.Bloom = 3.0f;
    fx.BloomSceneGamma = 1.0f;
    fx.BloomGlowGamma = 0.5f;
    fx.BloomBackgroundReducing = 2.0f;
    fx.GeneralBlur = 0;
    fx.Noise = 0.05f;
    fx.ChromaticAberration = 0.7f;
  }
  UI()->SetCursorHideInterval(5.0f);
  // The status panel comes before the backpack because it asks fBackPack for the pocket slots. The
  // backpack comes before the PDA because CreatePDA copies the backpack window's flags.
  CreateStatusPanel();
  CreateBackPack();
  CreatePDA();
  fDialogs = std::make_unique<TzDialogs>(UI());
  fParticles = std::make_unique<TzSectorParticles>(this);
  SetMainLayer(Sprites_Main());
  // The world must exist before CreateHero and the walls, which are created inside it.
  fWorld = std::make_unique<TzWorld>(this);
  fHero = CreateHero();
  if (auto* hero = dynamic_cast<TzHero*>(fHero)) InstallHeroItems(*hero);
  fWalls = fWorld->NewEntity<TzWalls>(0, 0);
  if (fHero) fHero->SetPosition({0, 0});
  // CreateBounds needs fWalls, which is set just above.
  CreateBounds();
  // Loading comes after the panel and the hero because it sets the hero's health and refreshes the
  // indicators.
  LoadGameStatus();
  UpdateUI_Slots();
  LogAdd(u"Sector started: " + fSectorName);
}

TzEntity* TzSectorScene::CreateHero() { return fWorld->NewEntity<TzHero>(0, 0); }

void TzSectorScene::AfterInitializate() { UpdateCamera(1.0f); }

void TzSectorScene::Finalizate() {
  // The lines and the PDA go before the world, the world before the UI: entities that still
  // talk to the panel find it alive.
  fDialogs.reset();
  // The PDA window belongs to the UI, so here the pointer is only forgotten.
  fPDAObj.reset();
  fUIPDA = nullptr;
  fHero = nullptr;
  fWalls = nullptr;
  fWorld.reset();
  fParticles.reset();
  fUIStatusPanel = nullptr;
  fUIHealth = nullptr;
  fUIDamages.fill(nullptr);
  fHealthBlink = nullptr;
  fDamageBlinks.fill(nullptr);
  TzStdScene::Finalizate();
}

void TzSectorScene::Update(float aTimeDelta) {
  // Dialogue lines get the real delta, so they keep timing out while the game is paused.
  fDialogs->Update(aTimeDelta);
  // The world, the camera and the death effect get zero time while paused.
  const float step = Paused() ? 0 : aTimeDelta;
  fWorld->Update(step);
  UpdateCamera(step);
  TzStdScene::Update(aTimeDelta);
  AskReturnToMenu();
  if (mShowDeathEffect) UpdateDeathEffect(step);
}

// Opens the query only on the frame Escape goes from up to down, and only when the scene is not
// paused, not locked and not already waiting for a window's answer.
void TzSectorScene::AskReturnToMenu() {
  const bool down = zpIsKeyDown(VK_ESCAPE);
  const bool pressed = down && !fEscapeWasDown;
  fEscapeWasDown = down;
  if (!pressed || Paused() || mLocked || UI()->WaitingForWindowResult()) return;
  UI()->ShowQuery(ResStr(u"Вы хотите вернуться в главное меню?\r\nВесь прогресс в этой локации будет потерян!"),
                  [this](void* aSender) { ConfirmReturnToMenu(aSender); }, {},
                  TzUI_Object::ClassOf<TzUI_Window_DialogSmall>());
}

void TzSectorScene::KeyDown(uint16_t aKey, TzShiftState aShift) {
  // The Escape that answers a query is spent: it must not open the next one.
  if (aKey == VK_ESCAPE && UI()->WaitingForWindowResult()) fEscapeWasDown = true;
  TzStdScene::KeyDown(aKey, aShift);
}

void TzSectorScene::ConfirmReturnToMenu(void* aSender) {
  // The answer closes its window first; a second click on a closing window does nothing.
  auto* button = static_cast<TzUI_Object*>(aSender);
  auto* window = button ? dynamic_cast<TzUI_Control*>(button->Parent()) : nullptr;
  if (window) window->Close();
  if (mLocked) return;
  // A locked scene closes the window but stays. Otherwise the menu scene follows after EndScene's
  // fade.
  EndScene(FindSceneClass(kGameMenuSceneName));
}

// The camera stays still while the hero is closer than fMaxDist. Beyond that it closes fMoveSpeed
// of the gap per second. With the camera at (0, 0), the hero at (5, 0) and a delta of 0.1, dx is
// -5 and x becomes 0.45. The result is then clamped so the view stays inside the camera bounds.
// When the view is wider than the bounds, the max line runs last and the lower limit wins.
void TzSectorScene::UpdateCamera(float aTimeDelta) {
  if (!fHero || !fHero->MainSprite()) return;
  TzSpriteLayerCamera& camera = Sprites_Main()->Camera();
  const TzPoint2f c = camera.Position();
  const TzRect4f_& hero = fHero->MainSprite()->mBounds;
  const float dx = c.X - hero.fX, dy = c.Y - hero.fY;
  if (dx * dx + dy * dy < fMaxDist * fMaxDist) return;
  float x = c.X - dx * fMoveSpeed * aTimeDelta;
  float y = c.Y - dy * fMoveSpeed * aTimeDelta;
  camera.UpdateViewPort();
  const float w = camera.ViewPort().fHalfWidth, h = camera.ViewPort().fHalfHeight;
  x = std::min(x, fCameraMaxX - w);
  x = std::max(x, fCameraMinX + w);
  y = std::min(y, fCameraMaxY - h);
  y = std::max(y, fCameraMinY + h);
  SetCameraPos({x, y});
}

// The vertical bounds are fixed at ±5. The horizontal bounds follow mWallsDist, so a level must
// set it before this runs.
void TzSectorScene::CreateBounds() {
  fCameraMaxY = 5;
  fCameraMinY = -5;
  fCameraMaxX = mWallsDist;
  fCameraMinX = -mWallsDist;
  fWalls->AddDefaultFloorAndWalls(mWallsDist, mFloorDist);
}

b2Fixture* TzSectorScene::AddWall(TzFixtureMaterial aMaterial, bool aAcceptShadows, float aX, float aY, float aWidth,
                                  float aHeight, float aAngle, TzFixtureMembrane aMembrane) {
  return fWalls->AddWall(aMaterial, aAcceptShadows, aX, aY, aWidth, aHeight, aAngle, aMembrane);
}

// Accumulation rises by 0.3 per second up to 0.95, smearing the picture. The zoom step grows with
// the fourth power of the zoom: at zoom 1 and a delta of 0.1 it is 0.0047.
void TzSectorScene::UpdateDeathEffect(float aTimeDelta) {
  if (gRender && gRender->Effects()) {
    float& accumulation = gRender->Effects()->mSettings.Accumulation;
    accumulation = std::min(accumulation + 0.3f * aTimeDelta, 0.95f);
  }
  const float z = Sprites_Main()->Camera().Zoom().X;
  ZoomCameras(z * z * z * z * 0.047f * aTimeDelta);
}

void TzSectorScene::OnHeroInteractWithInventoryItem(int32_t, const TzString&, float, float) {}

void TzSectorScene::ShowDialog(const TzString& aAvatarName, const TzString& aText, float aDuration) {
  // A hero whose State() is 0 hears no line. The death sequence goes straight to ShowDeathDialog
  // to bypass this check.
  if (fHero && fHero->State() == 0) return;
  ShowDeathDialog(aAvatarName, aText, aDuration);
}

// Each line is logged and added to the PDA's record. It appears on screen only when the setting
// allows it.
void TzSectorScene::ShowDeathDialog(const TzString& aAvatarName, const TzString& aText, float aDuration) {
  LogAdd(u"Dialog " + aAvatarName + u": " + aText);
  if (fPDAObj) fPDAObj->AddDialog(aAvatarName, aText);
  if (fCanShowDialogs && fDialogs) fDialogs->Add(aAvatarName, aText, aDuration);
}

void TzSectorScene::ShowBackPack() {
  fBackPack->Toggle();
  UI()->HandleMouseUp(mbLeft, 0, -1000, -1000);
}

void TzSectorScene::ShowPDA() {
  if (fPDAObj) fPDAObj->ToggleVisibility();
  UI()->HandleMouseUp(mbLeft, 0, -1000, -1000);
}

bool TzSectorScene::BackPackVisible() const { return fBackPack->Visible(); }

void TzSectorScene::UpdateUI_Slots() { fBackPack->UpdateUI_Slots(); }

TzEntity* TzSectorScene::DropInventoryItem(const TzString& aItemClassName, float aX, float aY, float aCount,
                                           float aStatus) {
  const TzInventoryItemClass itemClass = FindInventoryItemClass(aItemClassName);
  if (!itemClass) {
    LogAdd(u"No item class to drop: " + aItemClassName);
    return nullptr;
  }
  // Non-finite count, status or position is logged and nothing is created.
  if (!fWorld || !std::isfinite(aCount) || !std::isfinite(aStatus) || !std::isfinite(aX) || !std::isfinite(aY)) {
    LogAdd(u"Item " + aItemClassName + u" not dropped: count " + FloatToStr(aCount) + u", status " +
           FloatToStr(aStatus));
    return nullptr;
  }
  TzInventoryItem* item = itemClass.Create(fWorld.get());
  item->SetCount(aCount);
  // A negative status keeps the status the new item starts with.
  if (aStatus >= 0) item->SetStatus(aStatus);
  TzEntity* entity = item->CreateEntity(false);
  if (entity) entity->SetPosition({aX, aY});
  // The entity may be null, and that is what the caller then gets.
  return entity;
}

void TzSectorScene::ItemUsed(TzInventoryItemUsageMode aMode, const TzInventoryItemClass& aItemClass, float aCount,
                             float aState) {
  OnHeroInteractWithInventoryItem(aMode, aItemClass.Name(), aCount, aState);
}

void TzSectorScene::ItemDialog(const TzString& aAvatarName, const TzString& aText, float aDuration) {
  ShowDialog(aAvatarName, aText, aDuration);
}

TzShadowEntity* TzSectorScene::ItemHero() const { return dynamic_cast<TzShadowEntity*>(fHero); }

// The save is loaded under this sector's name. Without a status store or a TzHero, the hero gets
// 60 of 60 health and zeroed damage icons instead.
void TzSectorScene::LoadGameStatus() {
  if (gGameStatus) gGameStatus->Load(fSectorName);
  if (!fHero) return;
  TzHero* hero = Hero();
  if (!gGameStatus || !hero) {
    fHero->InitHealth(60, 60);
    for (int t = 0; t < kDamageTypeCount; ++t) SetDamageIndicator(static_cast<TzDamageType>(t), 0);
    SetHealthIndicator(fHero->Health(), fHero->MaxHealth());
    return;
  }
  const TzgGameStatus& status = *gGameStatus;
  for (int t = 0; t < kDamageTypeCount; ++t) hero->SetDamage(static_cast<TzDamageType>(t), status.mHeroDamages[t]);
  hero->InitHealth(status.mHeroMaxHealth, status.mHeroHealth);
  hero->Attributes().SetText(status.mHeroAttributes);
  auto* main = dynamic_cast<TzInventory*>(hero->Inventory_Main());
  auto* influence = dynamic_cast<TzInventory*>(hero->Inventory_Influence());
  // All three inventories and all four pockets are emptied before restoring, so items are not
  // doubled on top of a previous state.
  for (TzInventoryBase* inventory : {hero->Inventory_Influence(), hero->Inventory_Main(), hero->Inventory_Extended()})
    if (auto* items = dynamic_cast<TzInventory*>(inventory)) items->Clear();
  for (int k = 0; k < 4; ++k) hero->SetPocket(k, nullptr);
  if (main) {
    // The k-th saved pocket item goes to pocket k; an item that cannot be made leaves its pocket empty.
    for (size_t k = 0; k < status.mItems_Slots.size(); ++k)
      if (TzInventoryItem* item = RestoreInventoryItem(status.mItems_Slots[k], main); item && k < 4)
        hero->SetPocket(static_cast<int>(k), item);
    // Pocket items were saved apart from the main items, so both lists go into the main inventory.
    // Slot items beyond the fourth are inserted but stay outside the pockets.
    for (const TzgStatusInvItem& saved : status.mItems_Main) RestoreInventoryItem(saved, main);
  }
  if (influence)
    for (const TzgStatusInvItem& saved : status.mItems_Influence) RestoreInventoryItem(saved, influence);
  SetHealthIndicator(hero->Health(), hero->MaxHealth());
}

// Inserts by class, count and status. An unknown class shows a message box and yields null, which
// leaves the caller's pocket empty.
TzInventoryItem* TzSectorScene::RestoreInventoryItem(const TzgStatusInvItem& aSaved, TzInventory* aInventory) {
  const TzInventoryItemClass itemClass = FindInventoryItemClass(aSaved.mInventoryClassName);
  if (!itemClass) {
    zpShowMessageBox(u"Inventory item class \"" + aSaved.mInventoryClassName + u"\" not found!");
    return nullptr;
  }
  return aInventory->Insert(itemClass, aSaved.mCount, aSaved.mStatus);
}

TzgStatusInvItem TzSectorScene::StoreInventoryItem(const TzInventoryItem* aItem) {
  // Fields go in the aggregate order of TzgStatusInvItem: class name, status, count.
  return {aItem->ItemClass().Name(), aItem->Status(), aItem->Count()};
}

// Dead items are never stored. Without a status store or a TzHero nothing is saved.
void TzSectorScene::SaveGameStatus(TzSceneClass aNextSector) {
  TzHero* hero = Hero();
  if (!gGameStatus || !hero) return;
  TzgGameStatus& status = *gGameStatus;
  const auto stored = [](TzInventoryBase* aInventory, auto aTake) {
    TzgStatusInvItems items;
    if (auto* inventory = dynamic_cast<TzInventory*>(aInventory))
      for (size_t i = 0; i < inventory->ItemCount(); ++i)
        if (TzInventoryItem* item = inventory->Item(i); item && !item->Dead() && aTake(item))
          items.push_back(StoreInventoryItem(item));
    return items;
  };
  status.mItems_Influence = stored(hero->Inventory_Influence(), [](TzInventoryItem*) { return true; });
  status.mItems_Slots.clear();
  // Empty or dead pockets are skipped, so the saved slot list is packed: with pocket 1 empty,
  // pocket 2's item is saved at index 1 and loads into pocket 1.
  for (int k = 0; k < 4; ++k)
    if (auto* item = dynamic_cast<TzInventoryItem*>(hero->Pocket(k)); item && !item->Dead())
      status.mItems_Slots.push_back(StoreInventoryItem(item));
  // Items sitting in a pocket are left out of the main list, since the slot list already holds
  // them. Each item is therefore restored once.
  status.mItems_Main = stored(hero->Inventory_Main(), [hero](TzInventoryItem* aItem) {
    for (int k = 0; k < 4; ++k)
      if (hero->Pocket(k) == aItem) return false;
    return true;
  });
  status.mHeroDamages = hero->Damages();
  status.mHeroHealth = static_cast<float>(hero->Health());
  status.mHeroMaxHealth = static_cast<float>(hero->MaxHealth());
  status.mHeroAttributes = hero->Attributes().Text();
  // An unregistered or null next sector gives an empty name, and the status is then filed under
  // this sector.
  const TzString next = aNextSector ? SectorNameOf(aNextSector) : TzString();
  status.Save(next.empty() ? fSectorName : next);
}

void TzSectorScene::CreatePDA() {
  fUIPDA = TzUI_Object::Create<TzUI_Window_PDA>(UI()->CurrentModality());
  fUIPDA->SetAnchors(SetOf16({akTop, akRight}));
  // Centred horizontally on the UI and rounded down to a whole pixel.
  fUIPDA->SetLeft(std::floor((UI()->Size().X - fUIPDA->Width()) / 2));
  fUIPDA->SetTop(10);
  if (fBackPack && fBackPack->Window()) fUIPDA->SetFlags(fBackPack->Window()->Flags());
  // With ofHideOnClose, closing the PDA window hides it, so ToggleVisibility can show it again.
  fUIPDA->AddFlags(SetOf16({ofHideOnClose}));
  fUIPDA->SetVisible(false);
  fPDAObj = std::make_unique<TzPDA>(fUIPDA, this, PDAMapClassOf<TzPDAMap_00>(), fSectorName,
                                    gApp ? gApp->SaveDir() : TzString());
}

void TzSectorScene::CreateBackPack() { fBackPack->CreateBackPack(); }

void TzSectorScene::LayOutRobot(float aX, float aY, TzEntityDirection aDirection) {
  if (!fWorld) return;
  TzRobot* robot = fWorld->NewEntity<TzRobot>(aX, aY);
  // The robot is turned only for edLeft; any other direction keeps the facing it was created with.
  if (aDirection == edLeft) robot->TurnLeft();
}

void TzSectorScene::CreateStatusPanel() {
  auto* panel = TzUI_Object::Create<TzUI_Window_StatusPanel>(UI()->CurrentModality());
  panel->SetAnchors(SetOf16({akTop, akRight}));
  // The panel sits flush with the UI's right edge, and its anchors keep it there when the UI
  // resizes.
  panel->SetLeft(UI()->Size().X - panel->Width());
  panel->SetTop(kPanelTop);
  fUIStatusPanel = panel;
  fUIHealth = TzUI_Object::Create<TzUI_Image>(panel);
  fUIHealth->SetAutoSize(true);
  fUIHealth->SetFileName(u"UI:Inventory\\LifeBar.png");
  fUIHealth->SetLeft(kLifeBarLeft);
  fUIHealth->SetTop(kLifeBarTop);
  // Catching mouse clicks lets the bar show its hint. Each damage icon copies these flags below.
  fUIHealth->AddFlags(SetOf16({ofCatchMouseClick}));
  for (int n = 0; n < kDamageTypeCount; ++n) {
    auto* icon = TzUI_Object::Create<TzUI_Image>(panel);
    icon->SetAutoSize(true);
    icon->SetFileName(u"UI:Inventory\\Dmg_" + IntToStr(n) + u".png");
    // Icons are 32 px apart, with one pixel less from the sixth on through integer division: n = 0
    // is at 38, n = 4 at 166, n = 5 at 197, n = 9 at 325.
    icon->SetBounds(38.0f + 32 * n - n / 5, 4, 25, 25);
    icon->SetFlags(fUIHealth->Flags());
    icon->SetHint(ResStr(kDamageNames[n]));
    fUIDamages[n] = icon;
    // Each icon starts white with a 0% hint and no blinking.
    SetDamageIndicator(static_cast<TzDamageType>(n), 0);
  }
  fBackPack->CreatePocketSlots(panel);
}

void TzSectorScene::SetBlinking(TzUI_Image* aControl, TzUI_BlinkingControlAnimation*& aBlink, bool aOn) {
  if (aOn && !aBlink) {
    aBlink = AnimateBlinking(aControl, kBlinksPerSecond);
    // aBlink refers to a member of this scene. When the animation finishes by itself the member is
    // cleared, so the next request starts a new blink instead of reusing a finished one.
    if (aBlink) aBlink->SetOnFinish([&aBlink] { aBlink = nullptr; });
  } else if (!aOn && aBlink) {
    aBlink->Finish();
    aBlink = nullptr;
  }
}

// Health 30 of 60 gives a ratio of 0.5: the bar sits at 57 + 0.5 × 7 = 60.5, is half the texture
// wide, reads "50%" and is yellow without blinking. A maximum of 0 or a non-finite maximum shows
// an empty bar at 0%.
void TzSectorScene::SetHealthIndicator(long double aHealth, long double aMaxHealth) {
  if (!fUIHealth) return;
  const bool known = aMaxHealth > 0 && std::isfinite(aMaxHealth);
  const long double ratio = known ? ClampRatio(aHealth / aMaxHealth) : 0;
  // The percent is not clamped here; IndicatorPercent limits it to 0–100.
  const long double percent = known ? aHealth * 100 / aMaxHealth : 0;
  const auto* skin = dynamic_cast<const TzUI_TextureSkin*>(fUIHealth->Skin());
  const float textureWidth = skin ? static_cast<float>(skin->GetSize(0).X) : 0;
  fUIHealth->SetLeft(kLifeBarLeft + (1 - static_cast<float>(ratio)) * kLifeBarShift);
  fUIHealth->SetWidth(static_cast<float>(ratio) * textureWidth);
  fUIHealth->SetHint(ResStr(kLifeBarHintTitle) + u" " + IntToStr(IndicatorPercent(percent)) + u"%");
  const TzIndicatorLook look = HealthIndicatorLook(ratio);
  fUIHealth->SetColor(look.Color);
  SetBlinking(fUIHealth, fHealthBlink, look.Blink);
}

void TzSectorScene::SetDamageIndicator(TzDamageType aDamageType, long double aValue) {
  // A type beyond the table, or an icon not yet created, is ignored.
  if (aDamageType >= kDamageTypeCount || !fUIDamages[aDamageType]) return;
  TzUI_Image* icon = fUIDamages[aDamageType];
  // The value is clamped to [0, 1] first, so 0.65 reads "65%" and anything over 1 reads "100%".
  const long double value = ClampRatio(aValue);
  icon->SetHint(ResStr(kDamageNames[aDamageType]) + u" " + IntToStr(IndicatorPercent(value * 100)) + u"%");
  const TzIndicatorLook look = DamageIndicatorLook(value);
  icon->SetColor(look.Color);
  SetBlinking(icon, fDamageBlinks[aDamageType], look.Blink);
}

void TzSectorScene::EndScene(TzSceneClass aNextScene) {
  if (aNextScene) SetNextScene(aNextScene);
  FadeOut(0.5f, true);
}

void TzSectorScene::EmitWaterSplash(float aX, float aY, uint8_t aZOrder, float aWidth) {
  if (fParticles) fParticles->EmitWaterContact({aX, aY}, aWidth, aZOrder);
}

void TzSectorScene::EmitAttackDust(float aX, float aY) {
  if (fParticles) fParticles->EmitAttackDust({aX, aY});
}

void TzSectorScene::EmitAttackBlood(float aX, float aY, int32_t aColor) {
  // Colour codes outside bcRed..bcBlue fall back to red.
  if (fParticles) fParticles->EmitAttackBlood({aX, aY}, aColor >= bcRed && aColor <= bcBlue ? static_cast<TzBloodColor>(aColor) : bcRed);
}

void TzSectorScene::EmitAcid(float aX, float aY) {
  if (fParticles) fParticles->EmitAcid({aX, aY});
}

void TzSectorScene::Reg(const TzString& aClassName, TzSceneClass aClass) {
  // The scene registry answers "-scene" and successors by name; the first registration stays.
  if (SectorClasses().emplace(aClassName, aClass).second) RegisterSceneClass(aClassName, aClass);
}

TzSceneClass FindSectorClass(const TzString& aSectorName) {
  // The prefix is added before the lookup, so callers pass only the sector part, such as "0001".
  const auto it = SectorClasses().find(TzString(kSectorPrefix) + aSectorName);
  return it == SectorClasses().end() ? nullptr : it->second;
}

TzString SectorNameOf(TzSceneClass aClass) {
  const TzString prefix = kSectorPrefix;
  for (const auto& [name, sceneClass] : SectorClasses())
    if (sceneClass == aClass) return name.size() > prefix.size() ? name.substr(prefix.size()) : name;
  return TzString();
}
