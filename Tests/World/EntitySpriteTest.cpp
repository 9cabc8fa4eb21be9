// Entities with sprites in a real layer: placement, shadows, highlight, foreground masking,
// animations and their frame callbacks, missing sheets.
#include "Render/RenderTestUtil.h"
#include "Resources/PictureFixtures.h"
#include "Scene/zSprites.h"
#include "WorldFixtures.h"

namespace {

class EntitySpriteTest : public rtest::GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    Start();
    fLayer = std::make_unique<TzSpriteLayer>();
    fScene = std::make_unique<TzWorldScene>(fLayer.get());
    fWorld = std::make_unique<TzWorld>(fScene.get());
    fWalls = new TzWalls(fWorld.get());
    fWalls->AddDefaultFloorAndWalls(10, 0);  // floor top 4.2, accepting shadows
  }
  void TearDown() override {
    fWorld.reset();
    fLayer.reset();
    GLRenderTest::TearDown();
  }
  template <class T, class... Args>
  T* Add(float aX, float aY, Args&&... aArgs) {
    T* e = new T(fWorld.get(), std::forward<Args>(aArgs)...);
    e->SetPosition({aX, aY});
    e->Update(0);
    return e;
  }
  int Messages(std::u16string_view aPart) const {
    int n = 0;
    for (const TzString& m : fMessages) n += m.find(aPart) != TzString::npos;
    return n;
  }

  std::unique_ptr<TzSpriteLayer> fLayer;
  std::unique_ptr<TzWorldScene> fScene;
  std::unique_ptr<TzWorld> fWorld;
  TzWalls* fWalls = nullptr;
};

// A crate with a plain rectangle as its main sprite.
class SpriteCrate : public Crate {
 public:
  explicit SpriteCrate(TzObject* aParent) : Crate(aParent, 1, 1, b2_staticBody) {
    fMainSprite = fScene->MainLayer()->NewRect({1, 1, 1, 1}, 0, 0, 1, 1, 10);
    mSettings |= EntitySettingBit(esDropShadows);
    SetupShadow(2, 0.3f, 0.5f, 0.6f);
  }
  using Crate::fMainSpriteBodyOffset;
};

}  // namespace

TEST_F(EntitySpriteTest, SpriteFollowsWithMirroredOffset) {
  auto* e = Add<SpriteCrate>(3, 4);
  e->fMainSpriteBodyOffset = {0.2f, -0.5f};
  e->UpdateSpriteFromPosition();
  EXPECT_FLOAT_EQ(e->MainSprite()->mBounds.fX, 3.2f);
  e->TurnLeft();
  e->UpdateSpriteFromPosition();
  EXPECT_FLOAT_EQ(e->MainSprite()->mBounds.fX, 2.8f);
  EXPECT_FLOAT_EQ(e->MainSprite()->mBounds.fY, 3.5f);
  e->SetAngle(30);
  EXPECT_FLOAT_EQ(e->MainSprite()->mAngle, 30);
}

TEST_F(EntitySpriteTest, ShadowOnTheFloorAndTheDropShadowLine) {
  auto* e = Add<SpriteCrate>(1, 2.2f);  // 2 above the floor top 4.2
  TzTextureSprite* blob = e->Shadow();
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(Messages(u"Misc:Particle.png"), 1);  // not in this test's archive: reported once
  EXPECT_TRUE(blob->mActive);
  EXPECT_FLOAT_EQ(blob->mBounds.fX, 1);
  EXPECT_FLOAT_EQ(blob->mBounds.fY, 4.2f);
  EXPECT_FLOAT_EQ(blob->mBounds.fWidth, 2);
  EXPECT_NEAR(blob->mColor.A, 0.15f, 1e-5f);
  EXPECT_EQ(blob->mBlendMode, bmShadow);
  EXPECT_TRUE(e->MainSprite()->mShadingSettings.DropShadows);
  EXPECT_NEAR(e->MainSprite()->mShadingSettings.ShadowGround, 4.25f, 1e-5f);
  // Over a floor without shadows: hidden, and no drop shadow at 3.4e38.
  auto* far = Add<SpriteCrate>(30, 0);
  EXPECT_FALSE(far->Shadow()->mActive);
  EXPECT_FALSE(far->MainSprite()->mShadingSettings.DropShadows);
  // Destruction kills both sprites.
  TzBoxedSprite* main = e->MainSprite();
  e->Destroy();
  EXPECT_TRUE(main->IsDead());
  EXPECT_TRUE(blob->IsDead());
}

TEST_F(EntitySpriteTest, HighlightDecays) {
  struct Case {
    float Electro, Selection, Dt;
    float Highlight;
    TzColor4f Color;
    float Glow;
  };
  const Case cases[] = {
      {0, 0, 0.05f, 0.3f, {1, 1, 1, 1}, 1},
      {0.5f, 0, 0.05f, 0.3f, {0.85f, 0.85f, 1, 1}, 1},
      {0, 1, 0.05f, 0.3f, {0.7f, 1, 1, 1}, 4},
      {0.5f, 0, 1, 0, {1, 1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    auto* e = Add<SpriteCrate>(0, 0);
    e->mHighlightElectroDamage = c.Electro;
    e->mHighlightSelection = c.Selection;
    e->DoHighlight();
    e->Update(c.Dt);
    EXPECT_NEAR(e->Highlight(), c.Highlight, 1e-5f);
    const TzColor4f& col = e->MainSprite()->mColor;
    EXPECT_NEAR(col.R, c.Color.R, 1e-5f) << c.Electro << " " << c.Selection;
    EXPECT_NEAR(col.G, c.Color.G, 1e-5f);
    EXPECT_NEAR(e->MainSprite()->mShadingSettings.GlobalObjectHightlight, c.Glow, 1e-5f);
    if (c.Highlight == 0) {
      e->Update(0.01f);  // spent: the strengths are cleared
      EXPECT_EQ(e->mHighlightElectroDamage, 0);
    }
  }
}

TEST_F(EntitySpriteTest, ForegroundMasking) {
  struct Case {
    bool Have;
    float Ground;
    float IgnoreMembranes;
    bool Masked;
  };
  const Case cases[] = {
      {false, kNoFloor, 0, false}, {true, kNoFloor, 0, true}, {true, 5, 0, true},
      {true, 3, 0, false},         {true, 5, 1, false},
  };
  for (const Case& c : cases) {
    fScene->mHaveForegroundObjects = c.Have;
    fScene->mForegroundObjectsTestGround = c.Ground;
    auto* e = Add<SpriteCrate>(0, 4);
    e->SetIgnoreMembranesTimeOut(c.IgnoreMembranes);
    e->MainSprite()->mStencilSettings = {};
    e->Update(0.01f);
    const TzRenderStencilTestSettings& s = e->MainSprite()->mStencilSettings;
    EXPECT_EQ(s.TestFunction == stf_NotEqual, c.Masked) << c.Have << " " << c.Ground << " " << c.IgnoreMembranes;
    if (c.Masked) {
      EXPECT_EQ(s.Value, 2);
      EXPECT_EQ(s.TestMask, 2u);
      EXPECT_EQ(s.WriteMask, 0u);
    }
  }
}

TEST_F(EntitySpriteTest, MainLayerColourOnlyWithPostEffects) {
  fScene->mMainLayerSpriteColor = {0.5f, 0.6f, 0.7f, 1};
  auto* e = Add<SpriteCrate>(0, 0);
  e->ApplyMainLayerColor();
  EXPECT_EQ(e->MainSprite()->mColor.R, 1);
  gRender->mSettings.PostEffects = true;
  e->ApplyMainLayerColor();
  gRender->mSettings.PostEffects = false;
  EXPECT_EQ(e->MainSprite()->mColor.G, 0.6f);
}

namespace {

class AnimCharacter : public TestCharacter {
 public:
  using TestCharacter::TestCharacter;
  void OnAnimFrame() override { ++mFrames; }
  int mFrames = 0;
};

// A 4 x 1 sheet of 8 x 8 cells.
std::vector<uint8_t> Sheet() {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 32; ++x) rgba.insert(rgba.end(), {static_cast<uint8_t>(60 * (x / 8)), 100, 50, 255});
  return restest::EncodePng(32, 8, true, rgba);
}

}  // namespace

TEST_F(EntitySpriteTest, AnimationSheetsFlagsAndCallbacks) {
  AddFile(u"Test:walk_Color.png", Sheet());
  AddFile(u"Test:walk_Normals.png", Sheet());
  auto* ch = Add<AnimCharacter>(0, 3.95f);
  ch->SetAnimation(u"Test:walk", 8, 8, 1, 3, 10, afLoop | afPingPong);
  auto* s = ch->MainAnimSprite();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->FramesCount(), 4u);
  EXPECT_EQ(s->AnimStart(), 1);
  EXPECT_EQ(s->AnimStop(), 3);
  EXPECT_TRUE(s->mAnimLoop);
  EXPECT_TRUE(s->mPingPong);
  EXPECT_FALSE(s->mBackPlay);
  EXPECT_EQ(s->mFlipping, 0);
  EXPECT_EQ(s->mBlendMode, bmAlphaForeground);
  EXPECT_EQ(s->mShaderType, stEntityLight);
  EXPECT_FLOAT_EQ(s->mBounds.fWidth, 8 * 0.0075f);
  EXPECT_FLOAT_EQ(ch->StateTimeOut(), 0.2f);
  EXPECT_NEAR(s->mShadingSettings.ShadowGround, 4.2f, 1e-5f);
  // The keep flag with the same sheet changes nothing, not even the time-out.
  ch->Update(0.05f);
  ch->SetAnimation(u"Test:walk", 8, 8, -1, -1, 10, afKeep);
  EXPECT_EQ(ch->MainAnimSprite(), s);
  EXPECT_NEAR(ch->StateTimeOut(), 0.15f, 1e-5f);
  // Facing left flips; the mirror flag flips the other way round.
  ch->TurnLeft();
  ch->SetAnimation(u"Test:walk", 8, 8, -1, -1, 10, afBackwards);
  EXPECT_NE(ch->MainAnimSprite(), s);
  EXPECT_TRUE(s->IsDead());
  EXPECT_EQ(ch->MainAnimSprite()->mFlipping, SetOf(fHorizontal));
  EXPECT_TRUE(ch->MainAnimSprite()->mBackPlay);
  EXPECT_FLOAT_EQ(ch->StateTimeOut(), 0.3f);
  ch->SetAnimation(u"Test:walk", 8, 8, -1, -1, 10, afMirror);
  EXPECT_EQ(ch->MainAnimSprite()->mFlipping, 0);
  // Frames reach the character through the sprite's draw.
  fLayer->Draw(0.05f);
  fLayer->Draw(0.15f);
  EXPECT_GE(ch->mFrames, 2);
  // Once the character is gone its sprite calls nothing.
  TzAnimTextureSprite* last = ch->MainAnimSprite();
  const int frames = ch->mFrames;
  ch->Destroy();
  EXPECT_TRUE(last->IsDead());
  EXPECT_FALSE(last->mOnFrame);
  fLayer->Draw(0.2f);
  EXPECT_EQ(ch->mFrames, frames);
  EXPECT_TRUE(fMessages.empty() || Messages(u"Test:") == 0);
}

// A first frame after the last: the range starts at the first frame (the last is raised to it).
TEST_F(EntitySpriteTest, AnimationRangeWithTheFirstFrameAfterTheLast) {
  AddFile(u"Test:walk_Color.png", Sheet());
  auto* ch = Add<AnimCharacter>(0, 3.95f);
  struct Case {
    int32_t First, Last;
    uint16_t Start, Stop;
  } cases[] = {{1, 3, 1, 3}, {3, 1, 3, 3}, {2, -1, 2, 3}, {-1, 2, 0, 2}, {9, 9, 3, 3}};
  for (const Case& c : cases) {
    ch->SetAnimation(u"Test:walk", 8, 8, c.First, c.Last, 10, afLoop);
    EXPECT_EQ(ch->MainAnimSprite()->AnimStart(), c.Start) << c.First << ".." << c.Last;
    EXPECT_EQ(ch->MainAnimSprite()->AnimStop(), c.Stop) << c.First << ".." << c.Last;
  }
}

namespace {

// Changes its animation (its state) from the frame callback, as every character does.
class SwitchingCharacter : public TestCharacter {
 public:
  using TestCharacter::TestCharacter;
  void OnAnimFrame() override {
    ++mFrames;
    if (mFrames == 1) SetAnimation(u"Test:walk", 8, 8, 2, 3, 10, afLoop);
  }
  int mFrames = 0;
};

}  // namespace

TEST_F(EntitySpriteTest, StateChangeFromAFrameCallback) {
  AddFile(u"Test:walk_Color.png", Sheet());
  auto* ch = Add<SwitchingCharacter>(0, 3.95f);
  ch->SetAnimation(u"Test:walk", 8, 8, -1, -1, 10, afLoop);
  TzAnimTextureSprite* first = ch->MainAnimSprite();
  fLayer->Draw(0.05f);  // the first sprite's start calls back and is replaced
  EXPECT_EQ(ch->mFrames, 1);
  EXPECT_TRUE(first->IsDead());
  TzAnimTextureSprite* second = ch->MainAnimSprite();
  ASSERT_NE(second, first);
  EXPECT_EQ(second->AnimStart(), 2);
  fLayer->Draw(0.05f);  // the first one is freed; the second starts on its first frame
  EXPECT_EQ(ch->mFrames, 3);
  fLayer->Draw(0.1f);
  EXPECT_EQ(ch->mFrames, 4);
  EXPECT_EQ(second->Frame(), 3);
  EXPECT_EQ(ch->MainAnimSprite(), second);
}

// A missing sheet: reported once per name, an empty sprite; the character still falls,
// lands and runs its state timer.
TEST_F(EntitySpriteTest, MissingSheet) {
  auto* ch = Add<AnimCharacter>(0, 1);
  for (int i = 0; i < 3; ++i) ch->SetAnimation(u"Nowhere:run", 64, 64, -1, -1, 20, afLoop);
  EXPECT_EQ(Messages(u"Nowhere:run_Color.png"), 1);
  EXPECT_EQ(Messages(u"Nowhere:run_Normals.png"), 1);
  ASSERT_NE(ch->MainAnimSprite(), nullptr);
  EXPECT_EQ(ch->MainAnimSprite()->FramesCount(), 0u);
  const int ended = ch->mStateEnded;
  ch->fState = 3;
  for (int i = 0; i < 100; ++i) {
    fWorld->Update(0.02f);
    fLayer->Draw(0.02f);
  }
  EXPECT_NEAR(ch->Position().Y, 3.95f, 0.03f);
  EXPECT_GT(ch->mStateEnded, ended);
}
