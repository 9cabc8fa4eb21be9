/*
 * Drives the companion robot and the trigger that hides items for it. The robot has only walk,
 * search and idle sheets; it flips its sprite rather than turning, and it maps a special
 * instruction of kind 0 to the search state 30. Used by the hero, it returns urPickup and leaves
 * CollectRobot to the hero's animation. CollectRobot moves the robot item and its finds into the
 * hero's main inventory and pockets, then the robot dies. TzRobotHiddenItem is set up for the
 * robot class over a 1 x 1 area; when the robot reaches it, it inserts one item, shows the found
 * line in a sector scene and then runs the base trigger.
 */
#include "Actors/zgRobot.h"

#include "Actors/zgHero.h"
#include "Core/zLangUtils.h"
#include "Items/zgHeroItems.h"
#include "Items/zgItems_Equipment.h"
#include "Sector/zSectorScene.h"
#include "World/zAI_Actions.h"
#include "World/zAI_Instruct.h"
#include "World/zAI_States.h"

namespace {

constexpr float kLoopTimeOut = 0.1f;
const TzAISheet kWalk{u"Robot:walk", 163, 91, 0, 14, afLoop, kLoopTimeOut};
const TzAISheet kSearch{u"Robot:search", 141, 134, 0, 57, 0};
const TzAISheet kIdle{u"Robot:idle", 142, 91, 0, 12, afLoop, kLoopTimeOut};
constexpr TzPoint2f kDefaultOffset{0, 0.1f};

}  // namespace

TzRobot::TzRobot(TzObject* aParent) : TzAICharacterEntity(aParent) {
  fSpriteScale = 0.006f;
  fReduceSaturation = 0.1f;
  fZIndex = 61;
  fPhysicsGroup = fgSecondary;
  SetCharSize(0.5f, 0.1f);
  RebuildFixtures();
  InitHealth(60, -1);
  SetupShadow(2, 0.2f, 0.3f, 0.6f);
  mName = ResStr(u"Р.А.Ш.");
  mSettings |= EntitySettingBit(esUsable);
  // The sprite gets the same Z index once the constructor has set it.
  if (fMainSprite) fMainSprite->SetZOrder(fZIndex);
  fAIUnit->mPassiveSleepTimeOut = 3;
}

void TzRobot::InitAI() {
  AddStates({AIClass<TzAI_State_Normal>(), AIClass<TzAI_State_Passive>()});
  AddActions({AIClass<TzAI_Action_Patrol>(), AIClass<TzAI_Action_IDLE>(), AIClass<TzAI_Action_MoveToTarget>()});
}

int32_t TzRobot::InstructionState(TzAI_Instruction* aInstruction) {
  if (auto* special = dynamic_cast<TzAI_Instruct_Special*>(aInstruction))
    return special->mSpecialKind == 0 ? 30 : kKeepState;
  // Every other instruction maps to 110, which plays idle through the default case.
  return 110;
}

bool TzRobot::ChangeState(int32_t aState, TzEntityDirection aDirection) {
  // A repeat of the present state and direction returns true without restarting the sheet or
  // resetting the state age.
  if (aState == fState && aDirection == fDirection) return true;
  fStateAge = 0;
  fMainSpriteBodyOffset = kDefaultOffset;
  fDirection = aDirection;  // no turn animation: it just faces the other way
  switch (aState) {
    case 0:
    case 100:
      // States 0 and 100 keep whatever sheet is already playing.
      break;  // the present sprite stays
    case 3:
      ApplySheet(kWalk);
      break;
    case 30:
      ApplySheet(kSearch);
      fMainSpriteBodyOffset = {-0.1f, -0.05f};
      break;
    default:
      ApplySheet(kIdle);
      break;
  }
  if (Destroyed()) return false;
  // Flipping is set after the sheet is applied: left facing flips horizontally, and right clears
  // all flipping.
  if (fMainSprite) fMainSprite->mFlipping = fDirection == edLeft ? SetOf(fHorizontal) : TzFlipping{};
  SetState(aState);
  return true;
}

void TzRobot::OnAnimFrame() {
  const int32_t f = AnimFrame();
  if (fState == 0 && f == 19) DeactivateBody();
  // Frames where f % 4 is 0 or 1 (0, 1, 4, 5 and so on) move at 1, and the others move at 1.5.
  if (fState == 3) Move(f % 4 == 0 || f % 4 == 1 ? 1 : 1.5f);
}

void TzRobot::DoDeath() { ChangeState(0, fDirection); }

TzUsedByResult TzRobot::DoUsedBy(TzEntity* aEntity) {
  auto* hero = dynamic_cast<TzHero*>(aEntity);
  if (!hero) return urNone;
  // Through the weak reference, the deferred action does nothing if the hero is gone by the time
  // it runs.
  const TzWeakRef<TzHero> heroRef(hero);
  hero->SetDoInAnimation(this, [this, heroRef] {
    if (TzHero* h = heroRef.Get()) CollectRobot(h);
  });
  return urPickup;
}

void TzRobot::CollectRobot(TzHero* aHero) {
  TzInventory* heroMain = MainInventory(aHero);
  // This is checked at call time because CollectRobot runs later, at the hero's pick-up frame.
  if (!heroMain || Destroyed()) return;
  aHero->PutIntoPockets(heroMain->Add(InventoryItemClass<TzII_Robot_01>(), 1, 0));
  if (TzInventory* mine = MainInventory(this))
    for (size_t i = 0; i < mine->ItemCount(); ++i)
      if (TzInventoryItem* item = mine->Item(i); item && !item->Dead())
        aHero->PutIntoPockets(heroMain->Add(item->ItemClass(), item->Count(), item->Status()));
  Die();
}

// ---- TzRobotHiddenItem ----

TzRobotHiddenItem* TzRobotHiddenItem::Build(TzWorld* aWorld, float aAreaX, float aAreaY,
                                            const TzInventoryItemClass& aItemClass) {
  auto* t = new TzRobotHiddenItem(aWorld);
  t->mSpecialInstructionKind = 0;
  t->mItemClass = aItemClass;
  t->Setup(nullptr, EntityClass<TzRobot>(), aAreaX, aAreaY, 1, 1);
  return t;
}

void TzRobotHiddenItem::OnAIEntity(TzEntity* aEntity) {
  auto* robot = dynamic_cast<TzRobot*>(aEntity);
  if (!robot) return;
  TzInventory* main = MainInventory(robot);
  // Nothing is inserted without a main inventory or with a false mItemClass. In that case no line
  // is shown, but the base trigger still runs.
  TzInventoryItem* item = main && mItemClass ? main->Insert(mItemClass, 1, -1) : nullptr;
  if (item)
    if (auto* sector = dynamic_cast<TzSectorScene*>(fScene))
      sector->ShowDialog(u"Robot", FoundItemLine(item->mName), 3);
  TzAITrigger::OnAIEntity(aEntity);
}

TzString FoundItemLine(const TzString& aItemName) {
  TzString text = ResStr(u"Найден предмет \"%s\"!");
  // Only the first "%s" is replaced; a text without one is returned as translated.
  const size_t at = text.find(u"%s");
  if (at != TzString::npos) text.replace(at, 2, aItemName);
  return text;
}
