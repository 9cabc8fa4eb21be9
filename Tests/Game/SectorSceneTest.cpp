// The sector scene in a real window: its bounds and walls, the camera that follows the hero, the
// status panel's indicators, the Escape query, pause, the death effect and the sector registry.
#include <box2d/box2d.h>

#include <cmath>
#include <limits>
#include <set>

#include "Levels/zgTraining.h"
#include "Platform/zpKeys.h"
#include "Render/zRender.h"
#include "Scene/SceneTestUtil.h"
#include "Sector/zSectorScene.h"
#include "Theme/zgTheme.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_SkinControls.h"
#include "UI/zUI_Skins.h"
#include "World/zWalls.h"
#include "zgScenes.h"

namespace {

// Default frame step for Frames: ten frames make one second of scene time, so Frames(30) is three
// seconds.
constexpr float kStep = 0.1f;
// Width given to the life bar texture in SetUp; a full bar is this wide, so the expected bar width
// is its ratio times 280.
constexpr int kLifeBarTexWidth = 280;

// Stands still where it is put: no gravity, so camera and pause cases see only what they move.
class ProbeHero : public TzCharacterEntity {
 public:
  // Health 60 makes the tests' 30 of 60 a half bar; state 1 is the living state (the dialogue test
  // sets 0 to silence the hero), and gravity is turned off only when a main body exists.
  explicit ProbeHero(TzObject* aParent) : TzCharacterEntity(aParent) {
    InitHealth(60, -1);
    SetState(1);
    if (fMainBody) fMainBody->SetGravityScale(0);
  }
  // Whenever a state ends, its timeout is set back to 1 instead of whatever the base class does.
  void StateEnded() override { fStateTimeOut = 1; }
  // The hero never reports anything ahead of it.
  bool HaveObjectAhead() override { return false; }
};

// Read by ProbeSector::Initializate; SetUp sets both back to 20 and 0, and a test changes them
// before calling Begin.
float gWallsDist = 20;
float gFloorDist = 0;

class ProbeSector : public TzSectorScene {
 public:
  // The digits after the prefix are what the log shows as "Sector started: 9999".
  ProbeSector() : TzSectorScene(u"TzsS_9999") {}
  // The distances must be in place before the base Initializate runs, because the walls and camera
  // bounds the tests check come from them.
  void Initializate() override {
    mWallsDist = gWallsDist;
    mFloorDist = gFloorDist;
    TzSectorScene::Initializate();
  }
  // The probe hero starts at the origin; tests move it with SetPosition.
  TzEntity* CreateHero() override { return fWorld->NewEntity<ProbeHero>(0, 0); }
};

class SectorSceneTest : public scenetest::SpriteTest {
 protected:
  void SetUp() override {
    // The fake effects are installed before the base SetUp runs; Fx() later reads their settings.
    SetGLEffectsClass([](TzRender* aRender) { return std::make_unique<rtest::FakeEffects>(aRender); });
    SpriteTest::SetUp();
    TzStdScene::SetThemeClass(ThemeClassOf<TzgTheme>());
    // 280 by 16: the bar's height of 16 and full width of 280 in the panel test come from this
    // texture.
    AddTexture(UIImageName(u"UI:Inventory\\LifeBar.png"), kLifeBarTexWidth, 16);
    // Key polling reads fKeys, so a test holds a key by inserting it and releases it by erasing it
    // before the next frame.
    zpSetKeyStateSource([this](uint16_t aKey) { return fKeys.count(aKey) > 0; });
    // Needed so the game menu and the numbered sectors can be found by name.
    RegisterGameScenes();
    // A previous test may have left other distances.
    gWallsDist = 20;
    gFloorDist = 0;
  }
  void TearDown() override {
    // The scenes go first, while the key source, theme and render they may still use are alive.
    fScenes.reset();
    zpSetKeyStateSource({});
    TzStdScene::SetThemeClass({});
    SpriteTest::TearDown();
  }
  ProbeSector* Begin() {
    // Any earlier scene is removed, so each Begin leaves exactly one sector on the stack.
    fScenes->Clear();
    return fScenes->New<ProbeSector>();
  }
  void Frames(int aCount, float aStep = kStep) {
    for (int i = 0; i < aCount; ++i) fScenes->Update(aStep);
  }
  // Settings of the fake post effects: accumulation, bloom and chromatic aberration.
  TzPostEffectsSettings& Fx() { return gRender->Effects()->mSettings; }
  static size_t Modalities(TzSectorScene* aScene) {
    size_t open = 0;
    // Counts modalities that are neither closing nor waiting to be freed; the sector's own
    // interface already counts as one, so an open query makes two.
    for (const auto& m : aScene->UI()->Modalities()) open += !m->Closing() && !m->FreePending();
    return open;
  }
  // The query's answer button with that caption.
  static TzUI_CustomButton* Answer(TzSectorScene* aScene, const TzString& aCaption) {
    // Searches two levels only: the windows of the top modality and their direct children. Returns
    // null when no button has the caption, which the Escape test relies on.
    TzUI_Modality* top = aScene->UI()->CurrentModality();
    for (const auto& window : top->Objects())
      for (const auto& child : window->Objects())
        if (auto* button = dynamic_cast<TzUI_Button*>(child.get()); button && button->CaptionText() == aCaption)
          return button;
    return nullptr;
  }

  // Keys the test currently holds down.
  std::set<uint16_t> fKeys;
  std::unique_ptr<TzScenes> fScenes = std::make_unique<TzScenes>();
};

// One wall fixture reduced to what the bounds test checks.
struct WallFixture {
  float X, Y;
  TzFixtureMaterial Material;
  TzFixtureMembrane Membrane;
  bool AcceptsShadows;
};

std::vector<WallFixture> WallFixtures(const TzWalls* aWalls) {
  std::vector<WallFixture> list;
  // Walks every fixture on the walls' single main body: the floor, if any, and both sides.
  for (const b2Fixture* f = aWalls->MainBody()->GetFixtureList(); f; f = f->GetNext()) {
    // Every wall fixture is taken to be a polygon box; its centroid is the box centre.
    const auto* box = static_cast<const b2PolygonShape*>(f->GetShape());
    // The shadow flag is read from the fixture's settings bits.
    list.push_back({box->m_centroid.x, box->m_centroid.y, FixtureMaterial(f), FixtureMembrane(f),
                    (FixtureSettings(f) & FixtureSettingBit(fsAcceptShadows)) != 0});
  }
  return list;
}

}  // namespace

// WallsDist 7 gives camera bounds of ±7 across; the vertical bounds stay ±5 whatever the floor.
TEST_F(SectorSceneTest, BoundsGiveTheFloorAtItsHeightOrNoneAndOneWaySideWalls) {
  struct Case {
    float FloorDist;
    bool Floor;
    float FloorY;
  } cases[] = {{0, true, 4.7f}, {3.5f, true, 3.5f}, {kNoFloor, false, 0}};
  for (const Case& c : cases) {
    gFloorDist = c.FloorDist;
    gWallsDist = 7;
    ProbeSector* scene = Begin();
    EXPECT_EQ(scene->CameraMinX(), -7);
    EXPECT_EQ(scene->CameraMaxX(), 7);
    EXPECT_EQ(scene->CameraMinY(), -5);
    EXPECT_EQ(scene->CameraMaxY(), 5);
    int floors = 0, left = 0, right = 0;
    for (const WallFixture& w : WallFixtures(scene->Walls())) {
      // Ground material marks the floor; every other fixture is a side wall, told apart by the
      // sign of its x.
      if (w.Material == fmGround) {
        ++floors;
        EXPECT_NEAR(w.Y, c.FloorY, 1e-5f) << c.FloorDist;
        EXPECT_EQ(w.Membrane, fmmNone);
        EXPECT_TRUE(w.AcceptsShadows);
      } else if (w.X > 0) {
        ++right;
        // Side walls are centred half a unit past the ±7 bound.
        EXPECT_NEAR(w.X, 7.5f, 1e-5f);
        EXPECT_EQ(w.Membrane, fmmLeft) << "the right wall stops what comes from the left only";
        EXPECT_FALSE(w.AcceptsShadows);
      } else {
        ++left;
        EXPECT_NEAR(w.X, -7.5f, 1e-5f);
        EXPECT_EQ(w.Membrane, fmmRight);
      }
    }
    EXPECT_EQ(floors, c.Floor ? 1 : 0) << c.FloorDist;
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
  }
}

// Traced from the cases: the camera closes 0.9 × step of its gap to the hero, and only once the
// hero is at least 2 units away, measured diagonally. A hero at (1.2, 1.5) is √3.69 ≈ 1.92 away
// and leaves the camera still. At step 1, a hero at 10 draws it to 9; at 0.1, to 0.9; at 0.5, a
// hero at −10 draws it to −4.5.
TEST_F(SectorSceneTest, CameraStaysNearTheHeroClosesNinetyPercentPerSecondAndKeepsInsideTheBounds) {
  // The view is 10 units high and as wide (a square window): half sizes 5.
  struct Case {
    float WallsDist;
    float HeroX, HeroY;
    float Step;
    float CameraX;
  } cases[] = {
      {20, 1.9f, 0, 1, 0},        // within 2.0: still
      {20, 1.2f, 1.5f, 1, 0},     // 1.92 away: still
      {20, 10, 0, 1, 9},          // 90 % in one second
      {20, 10, 0, 0.1f, 0.9f},    // 9 % in a tenth
      {20, -10, 0, 0.5f, -4.5f},  // either way
      {20, 100, 0, 1, 15},        // not past the right bound less the half view
      {3, 10, 0, 1, 2},           // narrower than the view: pinned at the left bound plus the half view
      {3, -10, 0, 1, 2},
  };
  for (const Case& c : cases) {
    gWallsDist = c.WallsDist;
    ProbeSector* scene = Begin();
    // Each case starts from the origin, so the expected position is one step's move from 0.
    scene->SetCameraPos({0, 0});
    scene->HeroEntity()->SetPosition({c.HeroX, c.HeroY});
    // Called directly with the case's step, not through Frames, so only one camera step runs.
    scene->UpdateCamera(c.Step);
    const TzPoint2f camera = scene->Sprites_Main()->Camera().Position();
    EXPECT_NEAR(camera.X, c.CameraX, 1e-4f) << c.WallsDist << " " << c.HeroX << " " << c.Step;
    // Vertical bounds of ±5 equal the half view height, leaving the camera no vertical travel.
    EXPECT_NEAR(camera.Y, 0, 1e-4f) << "the vertical bounds leave no room at this view";
  }
}

TEST_F(SectorSceneTest, TheFirstFrameAlreadyShowsTheHeroSurroundings) {
  ProbeSector* scene = Begin();
  scene->SetCameraPos({0, 0});
  scene->HeroEntity()->SetPosition({10, 0});
  // AfterInitializate moves the camera as UpdateCamera(1) would: 90 % of the way to a hero at 10,
  // so 9.
  scene->AfterInitializate();
  EXPECT_NEAR(scene->Sprites_Main()->Camera().Position().X, 9, 1e-4f);
}

// The percent is health over maximum, rounded: 29.5 of 100 reads 30 %, 19.9 reads 20 %. Colours go
// from cyan at 60 % and above, to yellow at 50 %, orange at 30 % and 20 %, and red at 19.9 %.
// Blinking starts somewhere below 50 %. A zero or NaN on either side gives 0 %, red and blinking,
// and 90 of 60 is held at 100 %.
TEST_F(SectorSceneTest, LifeBarHintColourBlinkWidthAndShift) {
  struct Case {
    long double Health, Max;
    const char16_t* Hint;
    TzColor4f Color;
    bool Blinks;
    float Ratio;
  } cases[] = {
      {60, 60, u"Жизненные силы 100%", {0.5f, 1, 1, 1}, false, 1},
      {30, 60, u"Жизненные силы 50%", {1, 1, 0.5f, 1}, false, 0.5f},
      {29.5L, 100, u"Жизненные силы 30%", {1, 0.75f, 0.5f, 1}, true, 0.295f},
      {36, 60, u"Жизненные силы 60%", {0.5f, 1, 1, 1}, false, 0.6f},
      {19.9L, 100, u"Жизненные силы 20%", {1, 0.5f, 0.5f, 1}, true, 0.199f},
      {20, 100, u"Жизненные силы 20%", {1, 0.75f, 0.5f, 1}, true, 0.2f},
      {0, 0, u"Жизненные силы 0%", {1, 0.5f, 0.5f, 1}, true, 0},
      {50, std::numeric_limits<long double>::quiet_NaN(), u"Жизненные силы 0%", {1, 0.5f, 0.5f, 1}, true, 0},
      {std::numeric_limits<long double>::quiet_NaN(), 60, u"Жизненные силы 0%", {1, 0.5f, 0.5f, 1}, true, 0},
      {90, 60, u"Жизненные силы 100%", {0.5f, 1, 1, 1}, false, 1},
  };
  ProbeSector* scene = Begin();
  TzUI_Image* bar = scene->HealthBar();
  for (const Case& c : cases) {
    // Names the case in failure messages; long double is shown as double.
    const std::string name = std::to_string(static_cast<double>(c.Health)) + " of " + std::to_string(static_cast<double>(c.Max));
    scene->SetHealthIndicator(c.Health, c.Max);
    EXPECT_EQ(ToUtf8(bar->Hint()), ToUtf8(c.Hint)) << name;
    EXPECT_EQ(bar->Color().R, c.Color.R) << name;
    EXPECT_EQ(bar->Color().G, c.Color.G) << name;
    EXPECT_EQ(bar->Color().B, c.Color.B) << name;
    EXPECT_EQ(scene->HealthBlinks(), c.Blinks) << name;
    EXPECT_NEAR(bar->Width(), c.Ratio * kLifeBarTexWidth, 1e-3f) << name;
    // A full bar starts at 57 and an empty one at 64, with 7 × (1 − ratio) in between: half a bar
    // starts at 60.5.
    EXPECT_NEAR(bar->Left(), 57 + (1 - c.Ratio) * 7, 1e-4f) << name;
    EXPECT_EQ(bar->Top(), 123) << name;
  }
  // The same ratio as a float first reads 29: the reason the bar takes health and maximum.
  EXPECT_EQ(IndicatorPercent(0.295f * 100), 29);
}

// Wide enough for the whole status panel (403 x 152 at the top right).
class WideSectorSceneTest : public SectorSceneTest {
 protected:
  // 512 × 192 holds the 403 × 152 panel with room on its left.
  TzRenderSettings WindowSettings() const override {
    TzRenderSettings s = Settings();
    s.Width = 512;
    s.Height = 192;
    return s;
  }
};

TEST_F(WideSectorSceneTest, PanelAtTheTopRightDrawsHalfALifeBarShiftedRightAtThirtyOfSixty) {
  // The bar colour is yellow (1, 1, 0.5) at 50 % drawn over a white texture: 255, 255, 128.
  const rtest::Rgba panel{0, 0, 96}, bar{255, 255, 128};
  AddTexture(UIImageName(u"UI:Inventory\\StatusPanel.png"), 403, 152, {0, 0, 96, 255});
  ProbeSector* scene = Begin();
  scene->SetHealthIndicator(30, 60);
  // Three seconds at the default step.
  Frames(30);  // past the fade-in
  // Clear the target, draw exactly one frame, then flush and finish GL so the pixel reads see that
  // frame.
  Clear();
  Frames(1);
  fRender->Flush();
  glFinish();
  // The panel's left edge is 512 - 403 = 109, 10 below the top; the bar is 16 high from 133,
  // 140 wide (half of 280) from 109 + 57 + 3.5 (half of the 7 a full bar is shifted left).
  EXPECT_TRUE(rtest::Near(At(108, 40), {0, 0, 0})) << At(108, 40);
  EXPECT_TRUE(rtest::Near(At(109, 40), panel)) << At(109, 40);
  EXPECT_TRUE(rtest::Near(At(511, 40), panel)) << At(511, 40);
  EXPECT_TRUE(rtest::Near(At(300, 9), {0, 0, 0})) << At(300, 9);
  EXPECT_TRUE(rtest::Near(At(300, 10), panel)) << At(300, 10);
  // The bar spans x from 169.5 to 309.5, so 170 and 308 fall inside and 168 and 311 outside.
  for (int x : {170, 240, 308}) EXPECT_TRUE(rtest::Near(At(x, 140), bar)) << x << ": " << At(x, 140);
  for (int x : {168, 311}) EXPECT_TRUE(rtest::Near(At(x, 140), panel)) << x << ": " << At(x, 140);
  // Rows 133 to 148 are the bar's 16 rows: the bar's top of 123 plus the panel's 10.
  EXPECT_TRUE(rtest::Near(At(240, 132), panel)) << At(240, 132);
  EXPECT_TRUE(rtest::Near(At(240, 133), bar)) << At(240, 133);
  EXPECT_TRUE(rtest::Near(At(240, 148), bar)) << At(240, 148);
  EXPECT_TRUE(rtest::Near(At(240, 149), panel)) << At(240, 149);
}

TEST_F(SectorSceneTest, DamageIconsSitInARowAndShowTheirValue) {
  // Mostly 32 apart, though the step from the fifth icon to the sixth is 31.
  const float lefts[] = {38, 70, 102, 134, 166, 197, 229, 261, 293, 325};
  ProbeSector* scene = Begin();
  // Every damage type gets a 25 × 25 icon at top 4, and its hint starts at 0 %.
  for (int n = 0; n < kDamageTypeCount; ++n) {
    TzUI_Image* icon = scene->DamageIcon(static_cast<TzDamageType>(n));
    EXPECT_EQ(icon->Left(), lefts[n]) << n;
    EXPECT_EQ(icon->Top(), 4) << n;
    EXPECT_EQ(icon->Width(), 25) << n;
    EXPECT_EQ(icon->Height(), 25) << n;
    EXPECT_EQ(icon->Hint(), TzString(kDamageNames[n]) + u" 0%") << n;
  }
  struct Case {
    long double Value;
    const char16_t* Percent;
    TzColor4f Color;
    bool Blinks;
  } cases[] = {
      {0, u" 0%", {1, 1, 1, 1}, false},
      {0.2L, u" 20%", {0.5f, 1, 0.5f, 1}, false},
      {0.5L, u" 50%", {1, 1, 0.5f, 1}, false},
      {0.6L, u" 60%", {1, 0.75f, 0.5f, 1}, false},
      {0.61L, u" 61%", {1, 0.75f, 0.5f, 1}, true},
      {0.8L, u" 80%", {1, 0.5f, 0.5f, 1}, true},
      {0.995L, u" 100%", {1, 0.5f, 0.5f, 1}, true},
      {1.5L, u" 100%", {1, 0.5f, 0.5f, 1}, true},
      {-1, u" 0%", {1, 1, 1, 1}, false},
      {std::numeric_limits<long double>::quiet_NaN(), u" 0%", {1, 1, 1, 1}, false},
  };
  // Burns stands for every type: the same icon is set over and over.
  TzUI_Image* icon = scene->DamageIcon(dtBurns);
  for (const Case& c : cases) {
    const std::string name = std::to_string(static_cast<double>(c.Value));
    scene->SetDamageIndicator(dtBurns, c.Value);
    EXPECT_EQ(icon->Hint(), TzString(u"Ожоги") + c.Percent) << name;
    EXPECT_EQ(icon->Color().G, c.Color.G) << name;
    EXPECT_EQ(icon->Color().B, c.Color.B) << name;
    EXPECT_EQ(icon->Color().R, c.Color.R) << name;
    EXPECT_EQ(scene->DamageBlinks(dtBurns), c.Blinks) << name;
  }
}

TEST_F(SectorSceneTest, ABlinkStopsAboveItsThresholdAndStartsAgainBelowIt) {
  ProbeSector* scene = Begin();
  scene->SetHealthIndicator(10, 60);
  ASSERT_TRUE(scene->HealthBlinks());
  // Lets the blink run a few frames, so its alpha may be part way when it stops.
  Frames(3);
  scene->SetHealthIndicator(50, 60);
  // Rising to 50 of 60 stops the blink at once.
  EXPECT_FALSE(scene->HealthBlinks());
  Frames(3);
  // Stopping restores full alpha rather than freezing the blink part way.
  EXPECT_EQ(scene->HealthBar()->Color().A, 1) << "a finished blink leaves the bar whole";
  scene->SetHealthIndicator(5, 60);
  EXPECT_TRUE(scene->HealthBlinks()) << "falling anew starts a new blink";
  scene->SetDamageIndicator(dtHunger, 0.9L);
  // Setting another high value while already blinking keeps the blink going.
  scene->SetDamageIndicator(dtHunger, 0.95L);
  EXPECT_TRUE(scene->DamageBlinks(dtHunger));
  scene->SetDamageIndicator(dtHunger, 0.1L);
  EXPECT_FALSE(scene->DamageBlinks(dtHunger));
  scene->SetDamageIndicator(dtHunger, 0.7L);
  EXPECT_TRUE(scene->DamageBlinks(dtHunger));
}

// The query opens on the frame Escape is first seen held, not once per frame it stays held, and
// not while a query is already waiting.
TEST_F(SectorSceneTest, EscapeOpensOneQueryPerPressAndTheEscapeThatClosesItOpensNone) {
  ProbeSector* scene = Begin();
  // Two frames let the sector settle with only its own interface open.
  Frames(2);
  EXPECT_EQ(Modalities(scene), 1u);
  fKeys.insert(VK_ESCAPE);
  Frames(5);
  EXPECT_EQ(Modalities(scene), 2u) << "held Escape asks once";
  EXPECT_TRUE(scene->UI()->WaitingForWindowResult());
  fKeys.clear();
  // A frame with the key up, so the next insert is a fresh press.
  Frames(1);
  fKeys.insert(VK_ESCAPE);
  Frames(3);
  EXPECT_EQ(Modalities(scene), 2u) << "no second query while one waits";
  fKeys.clear();
  Frames(1);
  // The Escape key going down closes the query (the UI's own way, or its Cancel answer for a
  // window that does not): the same press must not ask again.
  fKeys.insert(VK_ESCAPE);
  fScenes->DoKeyDown(VK_ESCAPE, 0);
  // Clicked only when the event left a Cancel button on top; a query the UI already closed offers
  // none.
  if (TzUI_CustomButton* cancel = Answer(scene, u"Cancel")) cancel->Click();
  // Five frames with Escape still held must not count as a new press.
  Frames(5);
  EXPECT_FALSE(scene->UI()->WaitingForWindowResult());
  EXPECT_EQ(Modalities(scene), 1u);
  fKeys.clear();
  Frames(1);
  fKeys.insert(VK_ESCAPE);
  Frames(1);
  // A single frame after a release is enough to ask again.
  EXPECT_EQ(Modalities(scene), 2u) << "the next press asks again";
}

TEST_F(SectorSceneTest, YesClosesTheQueryAndLeavesForTheMenuOnce) {
  ProbeSector* scene = Begin();
  // One frame with Escape held opens the query.
  fKeys.insert(VK_ESCAPE);
  Frames(1);
  fKeys.clear();
  TzUI_CustomButton* yes = Answer(scene, u"OK");
  ASSERT_NE(yes, nullptr);
  // The second click must not start a second departure; the next scene is still the menu.
  yes->Click();
  yes->Click();
  EXPECT_TRUE(scene->mLocked);
  EXPECT_EQ(scene->NextScene(), FindSceneClass(kGameMenuScene));
  // 0.2 s: long enough for the query to close, shorter than the half-second fade before the scene
  // dies.
  Frames(2, 0.1f);
  EXPECT_FALSE(scene->UI()->WaitingForWindowResult()) << "the query closed";
  EXPECT_FALSE(scene->IsDead()) << "the half-second fade is still running";
}

// Pause stops the hero's body, the camera chase and the death effect's smear and zoom, and Escape
// opens no query while paused.
TEST_F(SectorSceneTest, PauseGivesWorldCameraAndDeathEffectStepZeroAndNoQuery) {
  ProbeSector* scene = Begin();
  Frames(1);
  // With the hero 10 away and the death effect on, anything that kept running would change the
  // values recorded below.
  scene->HeroEntity()->SetPosition({10, 0});
  scene->mShowDeathEffect = true;
  fKeys.insert(VK_PAUSE);
  Frames(1);
  fKeys.clear();
  ASSERT_TRUE(scene->Paused());
  auto* hero = static_cast<TzCharacterEntity*>(scene->HeroEntity());
  // A velocity set while paused must not move the hero either.
  hero->MainBody()->SetLinearVelocity({3, 0});
  const float heroX = hero->Position().X, cameraX = scene->Sprites_Main()->Camera().Position().X;
  const float accumulation = Fx().Accumulation, zoom = scene->Sprites_Main()->Camera().Zoom().X;
  fKeys.insert(VK_ESCAPE);
  Frames(5);
  EXPECT_EQ(hero->Position().X, heroX);
  EXPECT_EQ(scene->Sprites_Main()->Camera().Position().X, cameraX);
  EXPECT_EQ(Fx().Accumulation, accumulation);
  EXPECT_EQ(scene->Sprites_Main()->Camera().Zoom().X, zoom);
  EXPECT_FALSE(scene->UI()->WaitingForWindowResult()) << "no query while paused";
}

TEST_F(SectorSceneTest, DeathEffectSmearsUpToItsLimitAndClosesIn) {
  ProbeSector* scene = Begin();
  // Starting values: no smear, bloom 3, chromatic aberration 0.7.
  EXPECT_EQ(Fx().Accumulation, 0);
  EXPECT_EQ(Fx().Bloom, 3.0f);
  EXPECT_EQ(Fx().ChromaticAberration, 0.7f);
  scene->mShowDeathEffect = true;
  float zoom = scene->Sprites_Main()->Camera().Zoom().X;
  scene->UpdateDeathEffect(0.5f);
  // Half a second adds 0.15, a smear rate of 0.3 per second.
  EXPECT_NEAR(Fx().Accumulation, 0.15f, 1e-6f);
  // Each step multiplies the zoom by 1 + zoom⁴ × 0.047 × step, so the growth speeds up as the zoom
  // rises.
  const float expected = zoom * (1 + zoom * zoom * zoom * zoom * 0.047f * 0.5f);
  EXPECT_NEAR(scene->Sprites_Main()->Camera().Zoom().X, expected, 1e-6f);
  zoom = scene->Sprites_Main()->Camera().Zoom().X;
  Frames(40);  // four seconds more
  // 0.15 plus four more seconds at 0.3 would pass 1.2; it is held at 0.95.
  EXPECT_NEAR(Fx().Accumulation, 0.95f, 1e-6f) << "the smear stops at 0.95";
  EXPECT_GT(scene->Sprites_Main()->Camera().Zoom().X, zoom * 1.15f);
}

TEST_F(SectorSceneTest, DialogueLinesAreLoggedWhileTheHeroLivesAndTheDeathLinesPassAlways) {
  ProbeSector* scene = Begin();
  // The sector's four digits come from its scene name.
  EXPECT_TRUE(Logged(u"Sector started: 9999"));
  scene->ShowDialog(u"Brann", u"Раз", 2);
  EXPECT_TRUE(Logged(u"Dialog Brann: Раз"));
  // State 0 is treated as dead: ShowDialog logs nothing from then on, while ShowDeathDialog still
  // logs.
  scene->HeroEntity()->SetState(0);
  scene->ShowDialog(u"Tilde", u"Два", 2);
  EXPECT_FALSE(Logged(u"Dialog Tilde: Два")) << "the dead hear nothing";
  scene->ShowDeathDialog(u"Tilde", u"Три", 2);
  EXPECT_TRUE(Logged(u"Dialog Tilde: Три"));
}

TEST_F(SectorSceneTest, SectorsRegisterOnceByNameAndAreFoundByTheirFourDigits) {
  // A sector is found by its digits under the TzsS_ prefix, and repeated lookups return the same
  // class.
  EXPECT_EQ(FindSectorClass(u"0001"), FindSceneClass(u"TzsS_0001"));
  EXPECT_NE(FindSectorClass(u"0001"), nullptr);
  EXPECT_EQ(FindSectorClass(u"0001"), FindSectorClass(u"0001"));
  EXPECT_EQ(FindSectorClass(u"9998"), nullptr);
  // Only sectors registered through TzSectorScene::Reg are found, so the training ground is not.
  EXPECT_EQ(FindSectorClass(u"Training"), nullptr) << "the training ground is no sector of the story";
  const TzSceneClass first = SceneClassOf<ProbeSector>();
  TzSectorScene::Reg(u"TzsS_9997", first);
  // A second registration for the same digits, spelt in lower case with another class, leaves the
  // first class in place.
  TzSectorScene::Reg(u"tzss_9997", SceneClassOf<TzsTraining>());
  EXPECT_EQ(FindSectorClass(u"9997"), first) << "the first registration stays";
  EXPECT_EQ(FindSceneClass(u"TzsS_9997"), first);
  // SectorNameOf maps the class back to its four digits.
  EXPECT_EQ(SectorNameOf(first), u"9997");
}

TEST_F(SectorSceneTest, TheWorldGoesBeforeTheInterface) {
  // An entity that reports to the panel while it is destroyed finds the panel alive.
  static bool sawPanel = false;
  // The flag is static so the local class can set it and the test can read it after the scene is
  // gone.
  class Reporter : public TzEntity {
   public:
    explicit Reporter(TzObject* aParent) : TzEntity(aParent) {}
    ~Reporter() override {
      // fScene is the sector that owns the world.
      auto* sector = static_cast<TzSectorScene*>(fScene);
      sawPanel = sector->HealthBar() != nullptr && sector->UI() != nullptr;
      if (sawPanel) sector->SetHealthIndicator(1, 2);
    }
  };
  ProbeSector* scene = Begin();
  scene->World()->NewEntity<Reporter>(0, 0);
  // Clearing destroys the sector; the flag shows the entity's destructor ran while the panel and
  // UI still existed.
  fScenes->Clear();
  EXPECT_TRUE(sawPanel);
}
