// Fire at a fixed step: burning liquid that hurts the flammable standing in it and burns out,
// fast on water; the flame that follows its parent; the explosion's ripple; the cocktail's
// flight and burst.
#include <cmath>

#include "Core/zUtils.h"
#include "Items/zgItems_Equipment.h"
#include "Items/zgItems_Misc.h"
#include "Items/zgItems_Weapons.h"
#include "ObjectsFixtures.h"
#include "Objects/zgFire.h"
#include "Objects/zgWorldObjects.h"

namespace {

// A character that notes the burn damage the world reported while it was hurt.
class BurnProbe : public TestCharacter {
 public:
  using TestCharacter::TestCharacter;
  void HealthDamage(long double aHealthDamage) override {
    mBurns.push_back(fWorld->mAttackDamages[dtBurns]);
    TestCharacter::HealthDamage(aHealthDamage);
  }
  std::vector<long double> mBurns;
};

// A flammable block with two fixtures side by side.
class TwoPartBlock : public Crate {
 public:
  explicit TwoPartBlock(TzObject* aParent) : Crate(aParent, 0.3f, 0.3f, b2_staticBody) {
    TzPhysics& p = fWorld->Physics();
    p.mBody = fMainBody;
    p.BeginFixture_Box(0.1f, 0, 0.3f, 0.3f, 0);
    p.EndFixture(1, 0, 20);
    p.SetupFixture(fgPrimary, 0, fmWood, fmmNone, fdsNormal);
    mSettings = EntitySettingBit(esFlammable) | EntitySettingBit(esUseMainBodyPos);
    InitHealth(100, -1);
  }
};

// A plain block that does not burn.
class Stone : public Crate {
 public:
  explicit Stone(TzObject* aParent) : Crate(aParent, 0.3f, 0.3f, b2_staticBody) {
    mSettings = EntitySettingBit(esUseMainBodyPos);
    InitHealth(100, -1);
  }
};

TzSpriteLayer* gWaveLayer = nullptr;
class TestWave : public TzExplodeWave {
 public:
  using TzExplodeWave::TzExplodeWave;
  TzSpriteLayer* WaveLayer() const override { return gWaveLayer; }
};

template <class T>
int Count(const std::vector<T*>& aList) {
  return static_cast<int>(aList.size());
}

}  // namespace

class FireTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    fNear = std::make_unique<TzSpriteLayer>();
    gWaveLayer = fNear.get();
  }
  void TearDown() override {
    mWorld.reset();
    gWaveLayer = nullptr;
    fNear.reset();
    ObjectsTest::TearDown();
  }
  // A flame lying at x on the floor, at a fraction of its health.
  TzLiquidFlame* FlameAt(float aX, long double aRatio = 1) {
    auto* flame = New<TzLiquidFlame>(aX, kFloorTop - 0.3f);
    flame->SetHealth(flame->MaxHealth() * aRatio);
    return flame;
  }
  // How often the flame's last search listed the entity (once per fixture in its box).
  static int Listed(const TzLiquidFlame& aFlame, const TzEntity* aEntity) {
    int n = 0;
    for (const auto& e : aFlame.GetLastEnumedEntities()) n += e.Get() == aEntity;
    return n;
  }
  std::unique_ptr<TzSpriteLayer> fNear;
};

TEST_F(FireTest, BurningLiquidHurtsTheHeroAtHalfTheRateOfOthers) {
  mHero->MainBody()->SetTransform({0, mHero->Position().Y}, 0);
  auto* other = mWorld->NewEntity<BurnProbe>(3, kFloorTop - 1);
  Run(0.5f);
  TzLiquidFlame* flameAtHero = FlameAt(0, 0.75L);
  TzLiquidFlame* flameAtOther = FlameAt(other->Position().X, 0.75L);
  const long double hero0 = mHero->Health(), other0 = other->Health();
  flameAtHero->Update(0.1f);
  const int heroListed = Listed(*flameAtHero, mHero);
  flameAtOther->Update(0.1f);
  const int otherListed = Listed(*flameAtOther, other);
  ASSERT_GE(heroListed, 1);
  ASSERT_GE(otherListed, 1);
  // 0.866 and 1.732 per second for each time it is listed: the square root of three quarters,
  // once and twice.
  EXPECT_NEAR(static_cast<double>(hero0 - mHero->Health()), heroListed * 0.0866, 0.0005);
  EXPECT_NEAR(static_cast<double>(other0 - other->Health()), otherListed * 0.1732, 0.0005);
  ASSERT_FALSE(other->mBurns.empty());
  EXPECT_NEAR(static_cast<double>(other->mBurns.back()), 0.003, 1e-6);
  EXPECT_EQ(mWorld->mAttackDamages[dtBurns], 0);
}

TEST_F(FireTest, OnlyTheFlammableBurnAndABodyListedTwiceBurnsTwice) {
  auto* block = New<TwoPartBlock>(2, kFloorTop - 0.2f);
  auto* stone = New<Stone>(5, kFloorTop - 0.2f);
  TzLiquidFlame* atBlock = FlameAt(2.05f);
  TzLiquidFlame* atStone = FlameAt(5);
  atBlock->Update(0.1f);
  atStone->Update(0.1f);
  EXPECT_NEAR(static_cast<double>(100 - block->Health()), 2 * 0.2, 1e-4);
  EXPECT_EQ(stone->Health(), 100);
}

TEST_F(FireTest, LiquidBurnsOutInAboutFifteenSecondsAndFastOnWater) {
  mWalls->AddWall(fmWater, true, 6, kFloorTop - 0.05f, 2, 0.1f, 0, fmmNone);
  TzLiquidFlame* onGround = FlameAt(-3);
  auto* onWater = New<TzLiquidFlame>(6, kFloorTop - 0.5f);
  const TzWeakRef<TzLiquidFlame> ground(onGround), water(onWater);
  EXPECT_GE(onGround->MaxHealth(), 270);
  EXPECT_LE(onGround->MaxHealth(), 330);
  Run(0.5f);
  ASSERT_TRUE(water);
  // Its picture fades with its health, its glow with the square root.
  const float e = FlameRatio(onWater->Health(), onWater->MaxHealth());
  EXPECT_LT(e, 0.8f);
  EXPECT_NEAR(onWater->MainSprite()->mColor.A, e, 0.05f);
  EXPECT_NEAR(onWater->Shadow()->mColor.A, 0.1f * std::sqrt(e), 0.01f);
  EXPECT_EQ(onWater->Shadow()->mBlendMode, bmAdd);
  // About 1.5 s: its full health (270 to 330, drawn at random) at 200 a second, and the fall.
  Run(1.25f);
  EXPECT_FALSE(water);
  ASSERT_TRUE(ground);
  EXPECT_NEAR(static_cast<double>(onGround->MaxHealth() - onGround->Health()), 20 * 1.75, 0.5);
  Run(11.65f);
  EXPECT_TRUE(ground);
  Run(3.2f);
  EXPECT_FALSE(ground);
}

TEST_F(FireTest, FlameRatioIsClamped) {
  EXPECT_EQ(FlameRatio(150, 100), 1);
  EXPECT_EQ(FlameRatio(-5, 100), 0);
  EXPECT_EQ(FlameRatio(std::nanl(""), 100), 0);
  EXPECT_EQ(FlameRatio(5, 0), 0);
  EXPECT_FLOAT_EQ(FlameRatio(75, 100), 0.75f);
}

TEST_F(FireTest, WaveGrowsFadesAndIsGoneInASecond) {
  auto* wave = New<TestWave>(1, 2);
  wave->mScale = 0.3f;
  wave->mIntensivity = 1;
  const TzWeakRef<TzExplodeWave> ref(wave);
  ASSERT_TRUE(wave->MainSprite());
  EXPECT_EQ(wave->MainSprite()->SpriteLayer(), fNear.get());
  const auto* sprite = dynamic_cast<const TzTextureSprite*>(wave->MainSprite());
  ASSERT_TRUE(sprite);
  // Only the ripple's normal map, no colour picture.
  EXPECT_NE(sprite->Image0().find(u"Boom.png"), TzString::npos);
  EXPECT_TRUE(sprite->Image1().empty());
  Run(0.5f);
  EXPECT_NEAR(wave->MainSprite()->mBounds.fWidth, 15, 0.4f);
  EXPECT_NEAR(wave->MainSprite()->mBounds.fHeight, 15, 0.4f);
  EXPECT_NEAR(wave->MainSprite()->mBounds.fX, 1, 1e-4f);
  EXPECT_NEAR(wave->MainSprite()->mColor.A, 0.025f, 0.0015f);
  Run(0.52f);
  EXPECT_FALSE(ref);
}

TEST_F(FireTest, AnAttachedFlameFollowsItsEntityAndStaysOnAnyOtherParent) {
  auto* carrier = New<Crate>(-2, 2);
  auto* follows = new TzAttachedFlame(carrier);
  follows->EnableLight();
  auto* stays = new TzAttachedFlame(mWorld.get());
  stays->SetPosition({4, 1});
  const TzWeakRef<TzEntity> followsRef(follows), staysRef(stays);
  const long double staysHealth = stays->Health();
  EXPECT_GE(staysHealth, 170);
  EXPECT_LE(staysHealth, 230);
  const auto puffs = [&] {
    int n = 0;
    for (const auto& s : mLayer->Items()) n += dynamic_cast<TzAnimParticlesSprite*>(s.get()) && !s->IsDead();
    return n;
  };
  Run(1.0f);
  EXPECT_EQ(follows->Position().X, carrier->Position().X);
  EXPECT_EQ(follows->Position().Y, carrier->Position().Y);
  ASSERT_TRUE(follows->Light());
  EXPECT_EQ(follows->Light()->LightPosition.Y, carrier->Position().Y);
  EXPECT_EQ(stays->Position().X, 4);
  EXPECT_EQ(stays->Position().Y, 1);
  EXPECT_EQ(stays->Health(), staysHealth);
  // Thirty puffs a second from each, living about a second, owned by none of them.
  EXPECT_NEAR(puffs(), 60, 6);
  EXPECT_EQ(follows->MainSprite(), nullptr);
  // It dies with its carrier, its light with it; the loose puffs burn out.
  carrier->Destroy();
  EXPECT_FALSE(followsRef);
  EXPECT_TRUE(staysRef);
  EXPECT_TRUE(mLayer->LightSources().empty());
  stays->Destroy();
  Run(1.5f);
  EXPECT_EQ(puffs(), 0);
}

class CocktailTest : public ObjectsTest {
 protected:
  // Throws a lit cocktail from the hero's hands to the right; the thrown entity.
  TzInventoryEntity* Throw(float aSpeedX, float aSpeedY) {
    mHero->Main().Insert(InventoryItemClass<TzII_Lighter_01>(), 1, -1);
    TzInventoryItem* cocktail = mHero->Main().Insert(InventoryItemClass<TzII_Molotov_01>(), 1, -1);
    auto* entity = static_cast<TzInventoryEntity*>(cocktail->DoThrowEntity());
    if (!entity) return nullptr;
    entity->SetPosition({mHero->Position().X + 0.6f, mHero->Position().Y - 1});
    entity->MainBody()->SetLinearVelocity({aSpeedX, aSpeedY});
    return entity;
  }
  // Where the liquid flames are, in order.
  std::vector<TzPoint2f> FlamePlaces() const {
    std::vector<TzPoint2f> list;
    for (const TzLiquidFlame* f : All<TzLiquidFlame>()) list.push_back(f->Position());
    return list;
  }
};

TEST_F(CocktailTest, ALitCocktailFliesBurningAndBurstsIntoAWaveAndThirtyOneFlames) {
  TzInventoryEntity* bottle = Throw(6, -4);
  ASSERT_TRUE(bottle);
  const TzWeakRef<TzInventoryEntity> bottleRef(bottle);
  ASSERT_EQ(bottle->Items().size() > 0, true);
  TzAttachedFlame* flame = nullptr;
  for (const auto& child : bottle->Items())
    if (auto* f = dynamic_cast<TzAttachedFlame*>(child.get())) flame = f;
  ASSERT_TRUE(flame);
  ASSERT_TRUE(flame->Light());
  for (int i = 0; i < 300 && bottleRef; ++i) {
    Step();
    if (bottleRef && !bottle->Thrown()) break;
    EXPECT_EQ(flame->Position().X, bottle->Position().X);
  }
  Step();
  EXPECT_FALSE(bottleRef);
  EXPECT_EQ(Count(All<TzExplodeWave>()), 1);
  EXPECT_EQ(Count(All<TzLiquidFlame>()), 31);
  EXPECT_EQ(SoundsNamed(*All<TzExplodeWave>().front(), u"Sounds:Items\\molotov.wav"), 1);
  EXPECT_TRUE(mLayer->LightSources().empty());
  // The liquid splashes sideways and up, then lies burning.
  Run(1.0f);
  EXPECT_EQ(Count(All<TzExplodeWave>()), 0);
  float left = 1e9f, right = -1e9f;
  for (const TzPoint2f& p : FlamePlaces()) {
    left = std::min(left, p.X);
    right = std::max(right, p.X);
  }
  EXPECT_GT(right - left, 1.0f);
  Run(16.0f);
  EXPECT_EQ(Count(All<TzLiquidFlame>()), 0);
}

TEST_F(CocktailTest, SeededThrowsSplashAlike) {
  std::vector<TzPoint2f> runs[2];
  for (auto& places : runs) {
    for (TzLiquidFlame* f : All<TzLiquidFlame>()) f->Destroy();
    mHero->MainBody()->SetTransform({-6, kFloorTop - 0.3f}, 0);
    mHero->MainBody()->SetLinearVelocity({0, 0});
    Run(0.5f);
    RandSeed(1234);
    ASSERT_TRUE(Throw(5, -3));
    Run(2.0f);
    places = FlamePlaces();
  }
  ASSERT_EQ(runs[0].size(), 31u);
  ASSERT_EQ(runs[1].size(), 31u);
  for (size_t i = 0; i < 31; ++i) {
    EXPECT_NEAR(runs[0][i].X, runs[1][i].X, 1e-3f) << i;
    EXPECT_NEAR(runs[0][i].Y, runs[1][i].Y, 1e-3f) << i;
  }
}

TEST_F(CocktailTest, ABottleFlyingIntoACrateAndACharacterStrikesTheCharacter) {
  // The character stands on the crate, their left edges in line: the blow's box reaches both
  // in the same step.
  auto* crate = New<TzWoodenCrate>(-2, kFloorTop - 0.55f);
  Run(0.5f);
  const float crateTop = crate->MainBody()->GetPosition().y - 1.045f / 2;
  auto* character = mWorld->NewEntity<TestCharacter>(-2 - 1.045f / 2 + 0.25f, crateTop - 0.1f);
  Run(0.5f);
  ASSERT_LT(character->Position().Y, crateTop + 0.01f);
  TzInventoryEntity* bottle = Throw(10, 0);
  ASSERT_TRUE(bottle);
  bottle->SetPosition({-3.2f, crateTop});
  const TzWeakRef<TzInventoryEntity> bottleRef(bottle);
  const long double before = character->Health();
  for (int i = 0; i < 100 && bottleRef && bottle->Thrown(); ++i) Step();
  EXPECT_LT(character->Health(), before);
  EXPECT_EQ(crate->Health(), 20);
  EXPECT_EQ(Count(All<TzLiquidFlame>()), 31);
}
