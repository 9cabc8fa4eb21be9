/*
 * Runs one character encounter on sector 0001's street. Initializate builds the base level, its
 * lighting and sky, moves the hero to the subclass's x on the street line, then calls the
 * subclass's Populate. Every Update calls Report, which compares the world with the last frame and
 * logs each change as a "Characters:" line.
 */
#include "Levels/zgTestCharacters.h"

#include <algorithm>
#include <cmath>

#include "Actors/zgDoggy.h"
#include "Actors/zgPiligrim.h"
#include "Actors/zgPostman.h"
#include "Actors/zgRobot.h"
#include "Core/zLog.h"
#include "Items/zgItems_Equipment.h"
#include "Levels/zgS_0001.h"

namespace {
constexpr float kStreetY = 3.5f;
}  // namespace

TzsTestCharacter::TzsTestCharacter(const TzString& aClassName, float aHeroX)
    : TzLevelScene(aClassName, Sector0001Layout()), fHeroX(aHeroX) {}

void TzsTestCharacter::Initializate() {
  TzLevelScene::Initializate();
  SetUpSector0001Lighting(*this);
  CreateSky();
  if (fHero) fHero->SetPosition({fHeroX, kStreetY});
  Populate();
}

void TzsTestCharacter::Update(float aTimeDelta) {
  TzLevelScene::Update(aTimeDelta);
  if (fWorld) Report();
}

void TzsTestCharacter::Report() {
  const auto say = [](const std::string& aText) { LogAdd(FromUtf8("Characters: " + aText)); };
  // Entries whose character has died or whose weak reference is empty are logged as gone and
  // erased; the rest log a line only when their state number differs from the stored one.
  for (auto it = fWatched.begin(); it != fWatched.end();) {
    const TzAICharacterEntity* who = it->Who.Get();
    if (!who || who->Dead()) {
      say(it->Class + " gone");
      it = fWatched.erase(it);
      continue;
    }
    if (who->State() != it->State) {
      it->State = who->State();
      say(it->Class + " state " + std::to_string(it->State));
    }
    ++it;
  }
  size_t acid = 0;
  // Living AI characters not yet in fWatched are added with their class name and state; the same
  // pass counts live postman bullets.
  for (const auto& child : fWorld->Items()) {
    acid += dynamic_cast<const TzPostmanBullet*>(child.get()) != nullptr;
    auto* who = dynamic_cast<TzAICharacterEntity*>(child.get());
    if (!who || who->Dead() ||
        std::any_of(fWatched.begin(), fWatched.end(), [who](const Watched& w) { return w.Who == who; }))
      continue;
    fWatched.push_back({TzWeakRef<TzAICharacterEntity>(who), ObjectClassName(who), who->State()});
    say(fWatched.back().Class + " here, state " + std::to_string(who->State()));
  }
  // Only the net change per frame is told: one bullet thrown and one splashed in the same frame
  // leave the count equal and log nothing.
  if (acid > fAcid) say("acid thrown");
  if (acid < fAcid) say("acid splashed");
  fAcid = acid;
  // Health is rounded to whole points, or -1 with no hero; fHeroHealth starts at -1, so the first
  // frame with a hero logs his health.
  const int health = fHero ? static_cast<int>(std::lround(static_cast<double>(fHero->Health()))) : -1;
  if (health != fHeroHealth) say("hero health " + std::to_string(health));
  fHeroHealth = health;
}

void TzsTestRobot::Populate() {
  fWorld->NewEntity<TzRobot>(-4, kStreetY);
  TzRobotHiddenItem::Build(fWorld.get(), 3, 4, InventoryItemClass<TzII_Gasoline_01>());
}

void TzsTestPostman::Populate() {
  auto* postman = fWorld->NewEntity<TzPostman>(4.5f, kStreetY);
  postman->TurnLeft();
  postman->mCharged = 2;
}

void TzsTestDoggy::Populate() {
  fWorld->NewEntity<TzDoggy>(3, kStreetY)->Sleep();
  DropInventoryItem(u"TzII_Bone_01", 0, kStreetY, 1, -1);
}

void TzsTestPiligrim::Populate() { fWorld->NewEntity<TzPiligrim>(4, kStreetY)->TurnLeft(); }
