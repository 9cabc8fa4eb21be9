// The computer characters at a fixed step with the real sheets: a world on a recording scene
// with a drawn main layer (frames reach the characters from their sprites, as in the game), the
// AI clock in the test's hand, and targets that record the blows they take.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "Core/zStrings.h"
#include "Core/zUtils.h"
#include "ItemsFixtures.h"
#include "MediaWorld.h"
#include "Platform/zpSystem.h"
#include "Platform/zpTime.h"
#include "Scene/zSprites.h"
#include "StandingBox.h"
#include "World/zAI_Instruct.h"
#include "World/zAI_States.h"
#include "World/zEnt_AIChar.h"
#include "World/zWalls.h"

constexpr float kNpcDt = 0.02f;
// The top of the default floor.
constexpr float kNpcFloor = 4.2f;

// A static post standing on the floor that keeps its health and records each blow: the damage,
// the world's breakdown at that moment and the attacker's frame.
class Post : public StandingBox {
 public:
  explicit Post(TzObject* aParent, float aHeight = 2.4f) : StandingBox(aParent, 0.4f, aHeight) {}
  void HealthDamage(long double aHealthDamage) override {
    mDamages.push_back(aHealthDamage);
    mBreakdowns.push_back(fWorld->mAttackDamages);
    const TzAnimTextureSprite* s = mAttacker ? mAttacker->MainAnimSprite() : nullptr;
    mFrames.push_back(s ? s->Frame() : -1);
    TzShadowEntity::HealthDamage(aHealthDamage);
  }
  std::vector<long double> mDamages;
  std::vector<TzDamages> mBreakdowns;
  std::vector<int> mFrames;
  TzEntity* mAttacker = nullptr;
};

// A row per blow: the state, the frames that hit a post at the sector, the damage and breakdown.
struct BlowRow {
  int32_t State;
  std::vector<int> Frames;
  float Mechanical, Bleeding, Damage;
  float SectorX;
};

class NPCTest : public MediaWorldTest {
 protected:
  // Plays a blow state facing right with a post at the sector and one just beside it; only the
  // sprites run, so nothing moves or decides meanwhile.
  template <class T>
  void CheckBlow(const BlowRow& aRow) {
    SCOPED_TRACE(testing::Message() << "state " << aRow.State);
    T* c = Make<T>(0);
    Run(0.2f);
    Post* at = MakePost(c->Position().X + aRow.SectorX, c);
    Post* beside = MakePost(c->Position().X + aRow.SectorX + 0.8f, c);
    ASSERT_TRUE(c->ChangeState(aRow.State, edRight));
    ASSERT_EQ(c->State(), aRow.State);
    Animate(c->StateTimeOut() + 0.1f);
    EXPECT_EQ(at->mFrames, aRow.Frames);
    EXPECT_TRUE(beside->mDamages.empty());
    for (size_t i = 0; i < at->mDamages.size(); ++i) {
      EXPECT_NEAR(static_cast<double>(at->mDamages[i]), aRow.Damage, 1e-6);
      EXPECT_NEAR(static_cast<double>(at->mBreakdowns[i][dtMechanical]), aRow.Mechanical, 1e-6);
      EXPECT_NEAR(static_cast<double>(at->mBreakdowns[i][dtBleeding]), aRow.Bleeding, 1e-6);
    }
    c->Destroy();
    at->Destroy();
    beside->Destroy();
    fWorld->Update(0);
  }

  void SetUp() override {
    InstallGameItems();
    zpSetPerformanceCounterSource([this] { return fNowMs * 1000; }, 1000000);
    RandSeed(4242);
    MediaWorldTest::SetUp();
    if (HasFatalFailure()) return;
    fWalls->AddDefaultFloorAndWalls(12, 0);
  }
  void TearDown() override {
    MediaWorldTest::TearDown();
    zpSetPerformanceCounterSource({});
  }

  template <class T>
  T* Make(float aX, bool aLeft = false) {
    T* c = fWorld->NewEntity<T>(aX, kNpcFloor - 0.1f);
    if (aLeft) c->TurnLeft();
    return c;
  }
  Post* MakePost(float aX, TzEntity* aAttacker, float aHeight = 2.4f) {
    auto* p = new Post(fWorld.get(), aHeight);
    p->SetPosition({aX, kNpcFloor});
    p->Update(0);
    p->mAttacker = aAttacker;
    return p;
  }
  // One frame of the game: the world, then the layer's drawing with its frame callbacks; the AI
  // clock moves with it.
  void Step() {
    fNowMs += static_cast<int64_t>(kNpcDt * 1000);
    fWorld->Update(kNpcDt);
    fLayer->Draw(kNpcDt);
  }
  void Run(float aSeconds) {
    for (int i = 0, n = static_cast<int>(std::lround(aSeconds / kNpcDt)); i < n; ++i) Step();
  }
  // Only the sprites advance: the state runs its frames and nothing decides meanwhile.
  void Animate(float aSeconds) {
    for (int i = 0, n = static_cast<int>(std::lround(aSeconds / kNpcDt)); i < n; ++i) fLayer->Draw(kNpcDt);
  }
  static TzString Sheet(const TzEntity* aEntity) {
    const TzAnimTextureSprite* s = aEntity->MainAnimSprite();
    return s && s->Texture0() ? s->Texture0()->FileName() : TzString();
  }
  static int Frame(const TzEntity* aEntity) {
    const TzAnimTextureSprite* s = aEntity->MainAnimSprite();
    return s ? s->Frame() : -1;
  }
  // Puts an instruction at the head of an empty queue; it stays there while the clock stands.
  template <class T>
  static T* Order(TzAICharacterEntity* aCharacter) {
    aCharacter->AIUnit().ClearInstructionsQueue();
    return aCharacter->AIUnit().AddInstruction<T>();
  }

  int64_t fNowMs = 5000000;
};
