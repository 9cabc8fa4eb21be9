// Sprites, layers and the camera: mapping, zoom limits, factories, animation, sorting, lifetime,
// light gathering.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SceneTestUtil.h"

using namespace scenetest;

namespace {

// Tolerance for values computed in float.
constexpr float kEps = 1e-4f;

// The layer view port of this width (10 high); the 128-pixel window then has 128 / width
// pixels per unit across.
void SetViewWidth(TzSpriteLayer& aLayer, float aWidth) { aLayer.SetViewPort(RectOfCentre(0, 0, aWidth, 10)); }

}  // namespace

// Pixel x = 64 + 12.8 × (zoom × world x − position); for zoom 2 at position 2 the point at world 1
// gives 64 + 12.8 × (2 − 2) = 64.
TEST_F(SpriteTest, CameraMapsWorldToPixelsThroughPositionAndZoom) {
  TzSpriteLayer layer;  // 128 x 128 pixels: 10 x 10 units, 12.8 pixels per unit
  struct Case {
    float Zoom, PosX, WorldX, PixelX;
  } cases[] = {
      {1, 0, 0, 64},    {1, 0, 1, 76.8f},  // one unit right of the centre
      {2, 0, 1, 89.6f},                    // twice as far at zoom 2
      {2, 2, 1, 64},                       // position in zoomed units: back at the centre
      {1, 1, 1, 64},    {0.5f, 0, -5, 32},
  };
  for (const auto& c : cases) {
    auto& camera = layer.Camera();
    camera.SetZoom({c.Zoom, c.Zoom});
    camera.SetPosition({c.PosX, 0});
    // World y 3 goes along so the round trip is checked on both axes.
    const TzPoint2f p = camera.GlobalToPixels(c.WorldX, 3);
    EXPECT_NEAR(p.X, c.PixelX, kEps) << "zoom " << c.Zoom << " position " << c.PosX << " x " << c.WorldX;
    const TzPoint2f back = camera.PixelsToGlobal(p);
    EXPECT_NEAR(back.X, c.WorldX, kEps);
    EXPECT_NEAR(back.Y, 3, kEps);
    // The underscored form maps a size with no centre offset: one unit is 12.8 pixels times the
    // zoom.
    EXPECT_NEAR(camera.GlobalToPixels_(1, 1).X, 12.8f * c.Zoom, kEps);
    // A box 2 wide maps to 25.6 × zoom pixels, and its left is half that width left of the mapped
    // centre.
    const TzRect4f_ box = camera.GlobalToPixels(RectOfCentre(c.WorldX, 0, 2, 1));
    EXPECT_NEAR(box.fX, c.PixelX, kEps);
    EXPECT_NEAR(box.fWidth, 25.6f * c.Zoom, kEps);
    EXPECT_NEAR(box.fLeft, c.PixelX - 12.8f * c.Zoom, 1e-3f);
  }
}

// DoZoom multiplies by one plus the step: 1 × 1.1 × 1.1 = 1.21.
TEST_F(SpriteTest, ZoomStaysInsideItsOpenRangePerAxis) {
  TzSpriteLayer layer;
  auto& camera = layer.Camera();
  camera.DoZoom(0.1f);
  camera.DoZoom(0.1f);
  EXPECT_NEAR(camera.Zoom().X, 1.21f, kEps);
  EXPECT_NEAR(camera.Zoom().Y, 1.21f, kEps);
  // A step of −1 gives a factor of 0, which is refused, so the zoom stays at 1.21.
  camera.DoZoom(-1);  // would be 0
  EXPECT_NEAR(camera.Zoom().X, 1.21f, kEps);
  // InvZoom is kept as the reciprocal of the zoom.
  EXPECT_NEAR(camera.InvZoom().X, 1 / 1.21f, kEps);

  // Each axis is checked alone: 0.01, 100, −3 and NaN are refused while 0.02, 99 and 50 are kept;
  // the reset to 1 before each case makes a refused axis read 1.
  struct Case {
    TzPoint2f Value, Expected;
  } cases[] = {
      {{0.01f, 0.02f}, {1, 0.02f}}, {{100, 99}, {1, 99}}, {{50, -3}, {50, 1}}, {{NAN, 2}, {1, 2}},
  };
  for (const auto& c : cases) {
    camera.SetZoom({1, 1});
    camera.SetZoom(c.Value);
    EXPECT_FLOAT_EQ(camera.Zoom().X, c.Expected.X) << c.Value.X;
    EXPECT_FLOAT_EQ(camera.Zoom().Y, c.Expected.Y) << c.Value.Y;
  }
  // The visible world shrinks with the zoom.
  camera.SetZoom({2, 2});
  // The 10-unit view port seen at zoom 2 is 10 / 2 = 5 units each way.
  EXPECT_NEAR(camera.ViewPort().fWidth, 5, kEps);
  EXPECT_NEAR(camera.ViewPort().fHeight, 5, kEps);
}

TEST(SpotLight, ClipNormalsBoundTheConeAroundItsDirection) {
  // Exact cosine of 30°, and sine 30° = 0.5, for the expected normals.
  const float c30 = std::cos(30 * 3.14159265f / 180), s30 = 0.5f;
  struct Case {
    TzPoint3f Direction;
    float OuterAngle;
    TzPoint2f A, B;
  } cases[] = {
      {{0, 1, 0}, 30, {c30, s30}, {-c30, s30}},   // pointing down: edges at +-30 degrees
      {{0, 2, 0}, 30, {c30, s30}, {-c30, s30}},   // the direction is normalised first
      {{1, 0, 0}, 0, {1, 0}, {1, 0}},             // no outer angle: both the direction
      {{1, 0, 0}, 90, {-1, 0}, {-1, 0}},          // x = 1, y = 0: A = (-sin, cos), B = (-sin, -cos)
      {{0, 0, 0}, 45, {0, 0}, {0, 0}},            // a zero direction stays zero
  };
  for (const auto& c : cases) {
    // A fresh light per case, so no normals carry over from the previous case.
    TzLightSource light;
    light.SpotDirection = c.Direction;
    light.fSpotOuterAngle = c.OuterAngle;
    UpdateSpotClipNormals(light);
    EXPECT_NEAR(light.fClipNormal_A.X, c.A.X, kEps) << c.Direction.X << "," << c.Direction.Y << " " << c.OuterAngle;
    EXPECT_NEAR(light.fClipNormal_A.Y, c.A.Y, kEps) << c.Direction.X << "," << c.Direction.Y << " " << c.OuterAngle;
    EXPECT_NEAR(light.fClipNormal_B.X, c.B.X, kEps) << c.Direction.X << "," << c.Direction.Y << " " << c.OuterAngle;
    EXPECT_NEAR(light.fClipNormal_B.Y, c.B.Y, kEps) << c.Direction.X << "," << c.Direction.Y << " " << c.OuterAngle;
  }
  TzLightSource light;
  // SetSpotDirection takes degrees: 90 gives direction (0, 1); A.Y of 1 shows it also recomputed
  // the normals, with the default outer angle leaving A equal to the direction.
  SetSpotDirection(light, 90);
  EXPECT_NEAR(light.SpotDirection.X, 0, kEps);
  EXPECT_NEAR(light.SpotDirection.Y, 1, kEps);
  EXPECT_NEAR(light.fClipNormal_A.Y, 1, kEps);
}

TEST_F(SpriteTest, SetupImagesLoadsTheSecondNameAsANormalMap) {
  // The second name is loaded with an N flag after its last '#', or with "#N" when it has none; an
  // empty first name moves the second into Image0 and leaves Image1 empty.
  struct Case {
    TzString First, Second, Image0, Image1;
  } cases[] = {
      {u"A:a.png", u"A:b.png#LC", u"A:a.png", u"A:b.png#LCN"},
      {u"A:a.png", u"A:b.png", u"A:a.png", u"A:b.png#N"},
      {u"A:a.png", u"A:b#x.png#nLN", u"A:a.png", u"A:b#x.png#LN"},  // one N, at the end; the last '#' counts
      {u"A:a.png", u"", u"A:a.png", u""},
      {u"", u"A:b.png", u"A:b.png#N", u""},
      {u"", u"", u"", u""},
  };
  for (const auto& c : cases) {
    // Textures are registered under the expected final names, so each load finds one.
    for (const auto& name : {c.Image0, c.Image1})
      if (!name.empty()) AddTexture(name, 4, 4);
    TzSpriteLayer layer;
    auto* sprite = layer.NewSprite<TzTextureSprite>();
    sprite->SetupImages(c.First, c.Second);
    EXPECT_EQ(ToUtf8(sprite->Image0()), ToUtf8(c.Image0)) << ToUtf8(c.First) << " / " << ToUtf8(c.Second);
    EXPECT_EQ(ToUtf8(sprite->Image1()), ToUtf8(c.Image1)) << ToUtf8(c.First) << " / " << ToUtf8(c.Second);
  }
}

TEST_F(SpriteTest, SpriteHoldsOneReferencePerTextureAndReleasesItOnReplaceAndDeath) {
  // A count of 2: the renderer's own reference plus the sprite's.
  TzTexture* a = AddTexture(u"T:a", 4, 4);
  AddTexture(u"T:b", 4, 4);
  TzSpriteLayer layer;
  auto* sprite = layer.NewSprite<TzTextureSprite>();
  sprite->SetImage0(u"T:a");
  EXPECT_EQ(a->RefCount(), 2);
  // Names are matched ignoring case, so no second reference is taken.
  sprite->SetImage0(u"t:A");  // the same name in other letters changes nothing
  EXPECT_EQ(a->RefCount(), 2);
  sprite->SetImage0(u"T:b");
  EXPECT_EQ(a->RefCount(), 1);
  EXPECT_EQ(fRender->FindTexture(u"T:b")->RefCount(), 2);
  sprite->Die();
  // The draw frees the dead sprite, and that releases its reference to T:b.
  layer.Draw(0.01f);
  EXPECT_TRUE(layer.Items().empty());
  EXPECT_EQ(fRender->FindTexture(u"T:b")->RefCount(), 1);
}

TEST_F(SpriteTest, FramesCountDividesTheSheetByTheCell) {
  // Frames are the sheet area over the cell area, truncated: 512 × 256 / (100 × 100) = 13.1, so
  // 13; the stop is frames − 1, and 0xFFFF when there are none.
  struct Case {
    int TexW, TexH;
    uint16_t CellW, CellH;
    uint32_t Frames;
    uint16_t Stop;
  } cases[] = {
      {512, 256, 100, 100, 13, 12},  // 5.12 x 2.56 = 13.1 (the renderer's grid has 10)
      {512, 256, 512, 256, 1, 0},   {512, 256, 64, 64, 32, 31},
      {512, 256, 0, 100, 0, 0xFFFF},  // a frame size of 0 has no frames
      {512, 256, 600, 256, 0, 0xFFFF},
  };
  for (const auto& c : cases) {
    // A distinct name per case, so each case loads its own texture.
    const TzString name = u"T:sheet" + IntToStr(c.TexW) + u"x" + IntToStr(c.CellW) + u"x" + IntToStr(c.CellH);
    AddTexture(name, c.TexW, c.TexH);
    TzSpriteLayer layer;
    auto* sprite = layer.NewSprite<TzAnimTextureSprite>();
    sprite->SetImage0(name);
    sprite->SetFrameWidth(c.CellW);
    sprite->SetFrameHeight(c.CellH);
    EXPECT_EQ(sprite->FramesCount(), c.Frames) << c.CellW << "x" << c.CellH;
    EXPECT_EQ(sprite->AnimStop(), c.Stop) << c.CellW << "x" << c.CellH;
  }
  TzSpriteLayer layer;
  auto* bare = layer.NewSprite<TzAnimTextureSprite>();
  // With no texture there are no frames, and the stop wraps to 0xFFFF.
  EXPECT_EQ(bare->FramesCount(), 0u);
  bare->SetFrameWidth(10);
  EXPECT_EQ(bare->AnimStop(), 0xFFFF);  // no texture
}

class AnimationTest : public SpriteTest {
 protected:
  // The layer goes before the renderer its sprites hold textures of.
  void SetUp() override {
    SpriteTest::SetUp();
    // The layer is made after the base set-up, so it exists only while the renderer does.
    fLayerOwner = std::make_unique<TzSpriteLayer>();
  }
  void TearDown() override {
    fLayerOwner.reset();
    SpriteTest::TearDown();
  }
  // Eight frames of 10 x 10 in a row, at 10 frames per second.
  TzAnimTextureSprite* EightFrames() {
    // Added once per test; later calls in the same test reuse it.
    if (!fRender->FindTexture(u"T:eight")) AddTexture(u"T:eight", 80, 10);
    auto* sprite = Layer().NewSprite<TzAnimTextureSprite>();
    sprite->SetImage0(u"T:eight");
    sprite->SetFrameWidth(10);
    sprite->SetFrameHeight(10);
    return sprite;
  }
  // The frames shown by aDraws draws of 0.1 s.
  std::vector<int> Frames(TzAnimTextureSprite* aSprite, int aDraws) {
    std::vector<int> shown;
    for (int i = 0; i < aDraws; ++i) {
      Layer().Draw(0.1f);
      shown.push_back(aSprite->Frame());
    }
    return shown;
  }
  std::unique_ptr<TzSpriteLayer> fLayerOwner;
  TzSpriteLayer& Layer() { return *fLayerOwner; }
};

TEST_F(AnimationTest, LoopingBackAndPingPongOrders) {
  // Looping wraps 7 to 0; back play steps down and wraps 0 to 7; ping-pong shows each end frame
  // twice (7, 7 and 0, 0); a single run stays on 7.
  struct Case {
    const char* Name;
    bool Loop, Back, PingPong;
    std::vector<int> Expected;
  } cases[] = {
      {"loop", true, false, false, {1, 2, 3, 4, 5, 6, 7, 0, 1, 2}},
      {"back", true, true, false, {6, 5, 4, 3, 2, 1, 0, 7, 6, 5}},
      {"ping-pong", true, false, true, {1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0, 0, 1}},
      {"once", false, false, false, {1, 2, 3, 4, 5, 6, 7, 7, 7, 7}},
  };
  for (const auto& c : cases) {
    auto* sprite = EightFrames();
    sprite->mAnimLoop = c.Loop;
    sprite->mBackPlay = c.Back;
    sprite->mPingPong = c.PingPong;
    EXPECT_EQ(Frames(sprite, static_cast<int>(c.Expected.size())), c.Expected) << c.Name;
    // Killed after each case; the next case's draws free it, so only the new sprite animates.
    sprite->Die();
  }
}

TEST_F(AnimationTest, NonLoopingStopsOnceDiesWhenAskedAndPlayRestarts) {
  auto* sprite = EightFrames();
  sprite->mAnimLoop = false;
  int stops = 0, frameEvents = 0;
  sprite->mOnStop = [&] { ++stops; };
  sprite->mOnFrame = [&] { ++frameEvents; };
  // Twelve draws on eight frames reach 7 on the seventh and stay there, so the stop event fires
  // once.
  Frames(sprite, 12);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(sprite->mAnimActive);
  EXPECT_EQ(sprite->AnimFrame(), 7);
  EXPECT_EQ(frameEvents, 8);  // the start, then frames 1 to 7
  // Seven frame steps of 0.1 s.
  EXPECT_NEAR(sprite->GetAnimationTime(), 0.7f, kEps);

  // Play rewinds to frame 0 and reactivates the run.
  sprite->Play();
  EXPECT_TRUE(sprite->mAnimActive);
  EXPECT_EQ(sprite->AnimPos(), 0);
  EXPECT_EQ(Frames(sprite, 2), (std::vector<int>{1, 2}));

  auto* dying = EightFrames();
  dying->mAnimLoop = false;
  // With auto-die the sprite dies when the run ends on frame 7, after eight draws.
  dying->mAutoDie = true;
  int deaths = 0;
  dying->mOnDie = [&](void*) { ++deaths; };
  Frames(dying, 8);
  EXPECT_TRUE(dying->IsDead());
  Layer().Draw(0.1f);  // freed here
  EXPECT_EQ(deaths, 1);
  // Only the first sprite is left once the dead one is freed.
  EXPECT_EQ(Layer().Items().size(), 1u);
}

// A callback that replaces the sprite's callbacks and kills it (a character changing its
// animation from a frame callback): it runs whole, and the dead sprite calls nothing more.
TEST_F(AnimationTest, CallbackMayReplaceTheCallbacksAndKillItsSprite) {
  // A capture that dies with the last copy of the callback.
  struct Capture {
    // Its destructor flags the case where the callback holding it is destroyed while it is still
    // running.
    bool* Running;
    bool* DiedWhileRunning;
    ~Capture() {
      if (*Running) *DiedWhileRunning = true;
    }
  };
  struct Case {
    const char* Name;
    bool OnStop;  // else the frame callback
  } cases[] = {{"frame", false}, {"stop", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* sprite = EightFrames();
    sprite->mAnimLoop = false;
    bool running = false, diedWhileRunning = false;
    int calls = 0, afterDeath = 0;
    // The shared_ptr is reset after the copy into the callback, so the Capture dies only with the
    // last copy of that callback.
    auto capture = std::make_shared<Capture>(Capture{&running, &diedWhileRunning});
    // Replacing the running callback from inside itself would destroy it mid-call unless the
    // sprite keeps it alive until it returns.
    TzCallbackObj replace = [&, capture, sprite] {
      running = true;
      ++calls;
      sprite->mOnFrame = [&] { ++afterDeath; };
      sprite->mOnStop = [&] { ++afterDeath; };
      sprite->Die();
      running = false;
    };
    capture.reset();
    (c.OnStop ? sprite->mOnStop : sprite->mOnFrame) = std::move(replace);
    // The stop case starts on the last frame so the 0.25 s draw ends the run; the frame case
    // starts at 0 so the draw changes frames.
    sprite->SetAnimPos(c.OnStop ? 7 : 0);
    Layer().Draw(0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(diedWhileRunning);
    EXPECT_EQ(afterDeath, 0) << "a dead sprite's callbacks stay silent";
    EXPECT_TRUE(sprite->IsDead());
    Layer().Draw(0.1f);  // freed
  }
}

// A pause frame stops the run on that frame, the Ex form as well; with both 0 the run goes on.
TEST_F(AnimationTest, AutoPauseStopsOnItsFrameButNeverOnFrameZero) {
  struct Case {
    int32_t Pause, PauseEx;
    std::vector<int> Expected;
  } cases[] = {
      {3, 0, {1, 2, 3, 3, 3}},
      {0, 2, {1, 2, 2, 2, 2}},
      {0, 0, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    auto* sprite = EightFrames();
    sprite->mAutoPauseFrame = c.Pause;
    sprite->mAutoPauseFrameEx = c.PauseEx;
    EXPECT_EQ(Frames(sprite, 5), c.Expected) << c.Pause << "/" << c.PauseEx;
    sprite->Die();
  }
  // Frame 0 is never a pause frame, even with a pause frame of 0 set on a looping run.
  auto* sprite = EightFrames();
  // The looping run wraps from 7 to 0 on the eighth draw and shows 1 on the ninth, so a pause
  // frame of 0 never stops it.
  EXPECT_EQ(Frames(sprite, 9).back(), 1);
}

TEST_F(AnimationTest, RangeIsCappedToTheSheetAndPositionFollows) {
  auto* sprite = EightFrames();
  // 20 is capped at the last of eight frames.
  sprite->SetAnimStop(20);
  EXPECT_EQ(sprite->AnimStop(), 7);
  sprite->SetAnimStart(9);  // capped at the last frame, then at the stop
  EXPECT_EQ(sprite->AnimStart(), 7);
  EXPECT_EQ(sprite->AnimPos(), 7);  // raised to the start
  sprite->SetAnimStart(2);
  sprite->SetAnimStop(1);  // raised to the start
  EXPECT_EQ(sprite->AnimStop(), 2);
  sprite->SetAnimStop(5);
  sprite->SetAnimPos(9);
  EXPECT_EQ(sprite->AnimPos(), 5);
  sprite->SetAnimPos(0);
  EXPECT_EQ(sprite->AnimPos(), 2);
  sprite->SetAnimPos(4);
  sprite->SetAnimStop(3);  // lowered to the new stop
  EXPECT_EQ(sprite->AnimPos(), 3);
  // With start 2, stop 3 and the position on 3, draws go 3 → 2 → 3 → 2, wrapping inside the range.
  EXPECT_EQ(Frames(sprite, 3), (std::vector<int>{2, 3, 2}));  // loops inside 2..3
  // Stop rewinds to the start and deactivates.
  sprite->Stop();
  EXPECT_EQ(sprite->AnimPos(), 2);
  EXPECT_FALSE(sprite->mAnimActive);
}

TEST_F(SpriteTest, FactoriesSizeSpritesByTheirCodes) {
  AddTexture(u"T:pic", 256, 128);
  // Negative codes size from the texture: −1 is its pixels at the view's density (256 / 64 = 4),
  // other small negatives divide that (−2 gives 2, −0.5 gives 20); −1024 and −768 are fractions of
  // that screen size; −99997 is the view port; −99999 and −99998 follow the other side through the
  // texture's aspect.
  struct Case {
    float ViewWidth, Width, Height, ExpectedW, ExpectedH;
  } cases[] = {
      {2, -1, -1, 4, 10},             // 256 px at 64 px/unit; 128 px at 12.8 px/unit
      {2, -2, -0.5f, 2, 20},
      {16, -1024, -99998, 4, 2},      // a quarter of a 1024-pixel screen; the texture's aspect
      {16, -99997, -99997, 16, 10},   // the view port
      {16, -99999, 3, 6, 3},          // width from the height
      {16, 2, -99999, 2, 1},          // height from the width
      {16, 1, -768, 1, 128.0f / 768 * 10},
      {16, 3, 2, 3, 2},
  };
  for (const auto& c : cases) {
    TzSpriteLayer layer;
    SetViewWidth(layer, c.ViewWidth);
    // Position and z-order pass through unchanged whatever the size codes.
    auto* sprite = layer.NewImage(u"T:pic", u"", 1.5f, -2, c.Width, c.Height, 7);
    EXPECT_NEAR(sprite->mBounds.fWidth, c.ExpectedW, kEps) << c.Width << " x " << c.Height;
    EXPECT_NEAR(sprite->mBounds.fHeight, c.ExpectedH, kEps) << c.Width << " x " << c.Height;
    EXPECT_FLOAT_EQ(sprite->mBounds.fX, 1.5f);
    EXPECT_FLOAT_EQ(sprite->mBounds.fY, -2);
    EXPECT_EQ(sprite->ZOrder(), 7);
  }

  TzSpriteLayer layer;
  SetViewWidth(layer, 16);
  // With no picture the box is the default one, at x 0.5 and 1 wide, yet the z-order is kept.
  auto* none = layer.NewImage(u"", u"", 3, 3, 2, 2, 9);  // no texture: default box
  EXPECT_EQ(none->ZOrder(), 9);
  EXPECT_FLOAT_EQ(none->mBounds.fX, 0.5f);
  EXPECT_FLOAT_EQ(none->mBounds.fWidth, 1);

  // The underscored factory takes pixel values, at 120 to a unit here: 240, 120, 360, 60 give 2,
  // 1, 3, 0.5.
  auto* small = layer.NewImage_(u"T:pic", u"", 240, 120, 360, 60, 1);
  EXPECT_FLOAT_EQ(small->mBounds.fX, 2);
  EXPECT_FLOAT_EQ(small->mBounds.fY, 1);
  EXPECT_FLOAT_EQ(small->mBounds.fWidth, 3);
  EXPECT_FLOAT_EQ(small->mBounds.fHeight, 0.5f);

  // −99999 on both sides fills the 16 × 10 view, and the box is centred on x 1, so its left is 1 −
  // 8 = −7.
  auto* pattern = layer.NewPattern(u"T:pic", u"", 1, 0, -99999, -99999, 1);
  EXPECT_FLOAT_EQ(pattern->mBounds.fWidth, 16);
  EXPECT_FLOAT_EQ(pattern->mBounds.fHeight, 10);
  EXPECT_FLOAT_EQ(pattern->mBounds.fLeft, -7);

  // NewRect takes only −99997 as a code; −99999 is kept as a raw width.
  auto* rect = layer.NewRect({1, 0, 0, 1}, 0, 1, -99997, 2, 3);
  EXPECT_FLOAT_EQ(rect->mBounds.fWidth, 16);
  EXPECT_FLOAT_EQ(rect->mBounds.fHeight, 2);
  EXPECT_FLOAT_EQ(rect->mColor.R, 1);
  auto* rect2 = layer.NewRect({1, 0, 0, 1}, 0, 1, -99999, 2, 3);  // not the rectangle's sentinel
  EXPECT_FLOAT_EQ(rect2->mBounds.fWidth, -99999);

  // Cells of 64 × 64 on 256 × 128 give 8 frames, stop 7, at speed 5.
  auto* anim = layer.NewAnim(u"T:pic", u"", 0, 0, 1, 1, 2, 64, 64, 5);
  EXPECT_EQ(anim->FrameWidth(), 64);
  EXPECT_EQ(anim->FramesCount(), 8u);
  EXPECT_EQ(anim->AnimStop(), 7);
  EXPECT_FLOAT_EQ(anim->mAnimSpeed, 5);
  auto* anim_ = layer.NewAnim_(u"T:pic", u"", 120, 240, 60, 60, 2, 64, 64, 5);
  EXPECT_FLOAT_EQ(anim_->mBounds.fY, 2);
  EXPECT_FLOAT_EQ(anim_->mBounds.fWidth, 0.5f);

  // NewAnimF takes counts of frames across and down: 256 / 4 = 64 and 128 / 2 = 64.
  auto* animF = layer.NewAnimF(u"T:pic", u"", 0, 0, 1, 1, 2, 4, 2, 5);
  EXPECT_EQ(animF->FrameWidth(), 64);
  EXPECT_EQ(animF->FrameHeight(), 64);
  EXPECT_EQ(animF->AnimStop(), 7);
  for (auto frames : {std::pair<uint16_t, uint16_t>{0, 2}, {4, 0}}) {
    // A count of zero leaves the default 1 × 1 cell instead of dividing by zero.
    auto* zero = layer.NewAnimF(u"T:pic", u"", 0, 0, 1, 1, 2, frames.first, frames.second, 5);
    EXPECT_EQ(zero->FrameWidth(), 1);  // no division by zero: the default cell
    EXPECT_EQ(zero->FrameHeight(), 1);
  }
  auto* noTexture = layer.NewAnimF(u"", u"", 0, 0, 1, 1, 2, 4, 2, 5);
  EXPECT_EQ(noTexture->FrameWidth(), 1);
}

TEST_F(SpriteTest, ZOrderThenCreationOrderDecideTheDrawOrder) {
  TzSpriteLayer layer;
  std::vector<std::string> log;
  layer.NewSprite<ProbeSprite>(&log, "ten")->SetZOrder(10);
  layer.NewSprite<ProbeSprite>(&log, "five")->SetZOrder(5);
  auto* tieA = layer.NewSprite<ProbeSprite>(&log, "tieA");
  auto* tieB = layer.NewSprite<ProbeSprite>(&log, "tieB");
  tieA->SetZOrder(5);
  tieB->SetZOrder(5);
  layer.Draw(0.01f);
  // Lower z first; equal z keeps creation order.
  EXPECT_EQ(log, (std::vector<std::string>{"five", "tieA", "tieB", "ten"}));

  log.clear();
  tieA->SetZOrder(11);  // above everything lower, whatever its age
  layer.Draw(0.01f);
  EXPECT_EQ(log, (std::vector<std::string>{"five", "tieB", "ten", "tieA"}));
  // The low 24 bits keep the creation number, 2 for the third sprite made.
  EXPECT_EQ(tieA->SortKey() & 0xFFFFFFu, 2u);  // the creation number is kept
}

TEST_F(SpriteTest, LayerWalkFreesTheDeadAgesTheLiveAndDefersNewcomers) {
  TzSpriteLayer layer;
  std::vector<std::string> log;
  auto* maker = layer.NewSprite<ProbeSprite>(&log, "maker");
  auto* hidden = layer.NewSprite<ProbeSprite>(&log, "hidden");
  hidden->mActive = false;
  int made = 0;
  maker->mOnDraw = [&] {
    // A sprite made during a draw is not drawn until the next draw.
    if (made++ == 0) layer.NewSprite<ProbeSprite>(&log, "newcomer");
  };
  layer.Draw(0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"maker"}));
  EXPECT_FLOAT_EQ(hidden->Age(), 0.25f);  // not drawn, still aged
  // 1 while no life time is set.
  EXPECT_FLOAT_EQ(maker->LifeTimeEffect(), 1);
  log.clear();
  layer.Draw(0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"maker", "newcomer"}));

  // An inactive layer neither frees nor ages.
  int deaths = 0;
  maker->mOnDie = [&](void*) { ++deaths; };
  maker->Die();
  layer.mActive = false;
  // The dead sprite stays listed and hidden keeps the 0.5 s it had.
  layer.Draw(0.25f);
  EXPECT_EQ(layer.Items().size(), 3u);
  EXPECT_FLOAT_EQ(hidden->Age(), 0.5f);
  layer.mActive = true;
  layer.Draw(0.25f);
  EXPECT_EQ(layer.Items().size(), 2u);
  EXPECT_EQ(deaths, 1);
}

TEST_F(SpriteTest, LifetimeEndsTheSpriteAndDrivesItsEffect) {
  TzSpriteLayer layer;
  std::vector<std::string> log;
  auto* timed = layer.NewSprite<ProbeSprite>(&log, "timed");
  timed->mLifeTime = 1;
  int deaths = 0;
  timed->mOnDie = [&](void* aSender) {
    EXPECT_EQ(aSender, timed);
    ++deaths;
  };
  layer.Draw(0.25f);
  // Remaining life over life time: 0.75 / 1 after 0.25 s, and 0.25 after 0.75 s.
  EXPECT_FLOAT_EQ(timed->LifeTimeEffect(), 0.75f);
  layer.Draw(0.5f);
  EXPECT_FLOAT_EQ(timed->LifeTimeEffect(), 0.25f);
  EXPECT_FALSE(timed->IsDead());
  // The life reaches zero at 1 s; the die event gets the sprite itself as sender.
  layer.Draw(0.25f);
  EXPECT_TRUE(timed->IsDead());
  EXPECT_EQ(deaths, 1);

  auto* once = layer.NewSprite<ProbeSprite>(&log, "once");
  // The sprite draws one more time and dies after that draw.
  once->DieOnRender();
  log.clear();
  layer.Draw(0.01f);  // frees "timed", draws "once" a last time, which then dies
  EXPECT_EQ(log, (std::vector<std::string>{"once"}));
  EXPECT_TRUE(once->IsDead());
  layer.Draw(0.01f);
  EXPECT_TRUE(layer.Items().empty());
}

TEST_F(SpriteTest, VisibilityUsesTheExactBoxBelowOneDegreeAndARadiusFromOneOn) {
  TzSpriteLayer layer;  // view port -5..5 both ways
  auto* sprite = layer.NewSprite<TzRect4fSprite>();
  struct Case {
    float X, Y, Angle;
    bool Visible;
  } cases[] = {
      {0, 0, 0, true},      {5.5f, 0, 0, true},    // touches the right edge
      {5.51f, 0, 0, false}, {5.51f, 0, 0.9f, false},
      {5.51f, 0, 1, true},  // loose radius 1 from one degree on
      {6.01f, 0, 45, false}, {0, -5.9f, 1, true},  {0, -6.2f, 0, false},
  };
  // A 1 × 1 box at x 5.5 spans 5..6 and touches the edge at 5; under 1° the exact box is tested,
  // from 1° on a radius of 1, so x 5.51 reaches 4.51 and shows while x 6.01 reaches only 5.01.
  for (const auto& c : cases) {
    sprite->mBounds = RectOfCentre(c.X, c.Y, 1, 1);
    sprite->mAngle = c.Angle;
    EXPECT_EQ(sprite->IsVisible(), c.Visible) << c.X << ", " << c.Y << " at " << c.Angle;
  }
  // Visibility follows the camera: with the camera at 10, a box at 10 is in view.
  layer.Camera().SetPosition({10, 0});
  sprite->mBounds = RectOfCentre(10, 0, 1, 1);
  sprite->mAngle = 0;
  EXPECT_TRUE(sprite->IsVisible());
}

TEST_F(SpriteTest, LightGatheringTakesReachableLightsInListOrderUpToSixteen) {
  TzSpriteLayer layer;  // 12.8 pixels per unit, origin at pixel 64
  auto* sprite = layer.NewSprite<TzRect4fSprite>();
  sprite->mBounds = RectOfCentre(0, 0, 2, 1);  // reach radius 1
  auto light = [&](float aX, float aY, float aAlpha = 1) {
    PzLightSource l = layer.NewLightSource();
    l->LightPosition = {aX, aY, 0.5f};
    l->LightColor = {1, 1, 1, aAlpha};
    return l;
  };
  // Reach is the sprite's radius 1 plus the default falloff 1: 1.9 is in, 2.1 is out.
  light(1.9f, 0);            // within 1 + falloff 1
  light(0, 0, 0);            // switched off
  light(2.1f, 0);            // out of reach
  // Spots reaching 3 units, 2.5 below and above the sprite, shining down.
  for (float y : {2.5f, -2.5f}) {
    PzLightSource spot = light(0, y);
    spot->FalloffDistance = 3;
    spot->UseSpot = true;
    spot->fSpotOuterAngle = 30;
    // Direction 90 points to +y, so only the spot at y −2.5 shines toward the sprite.
    SetSpotDirection(*spot, 90);
  }
  auto& slots = fRender->mLightningSettings.LightSources;
  // Slots are prefilled with alpha 0.5 so the test can tell which ones SetupLights wrote.
  for (auto& s : slots) s.LightColor.A = 0.5f;
  sprite->SetupLights();
  // Slot values are in pixels: 1.9 × 12.8 + 64; falloff 1 unit gives 12.8, and the shadow falloff
  // and z offset of 1.5 units give 19.2, while z stays 0.5.
  EXPECT_NEAR(slots[0].LightPosition.X, 1.9f * 12.8f + 64, 1e-3f);
  EXPECT_NEAR(slots[0].LightPosition.Z, 0.5f, kEps);
  EXPECT_NEAR(slots[0].FalloffDistance, 12.8f, 1e-3f);
  EXPECT_NEAR(slots[0].ShadowLinearFalloff, 1.5f * 12.8f, 1e-3f);
  EXPECT_NEAR(slots[0].ShadowLightZOffset, 1.5f * 12.8f, 1e-3f);
  EXPECT_NEAR(slots[1].LightPosition.Y, -2.5f * 12.8f + 64, 1e-3f);  // only the spot above
  EXPECT_TRUE(slots[1].UseSpot);
  // Alpha 0 after the last light marks the end, and slots past it keep 0.5.
  EXPECT_EQ(slots[2].LightColor.A, 0);  // end marker after two lights
  EXPECT_EQ(slots[3].LightColor.A, 0.5f);
  // The pixel conversion goes into the renderer's slots, leaving the layer's light in units.
  EXPECT_EQ(layer.LightSources()[0]->FalloffDistance, 1);  // the layer's record is untouched

  // Twenty lights in reach: the first sixteen, no end marker written past them.
  TzSpriteLayer crowded;
  auto* lit = crowded.NewSprite<TzRect4fSprite>();
  lit->mBounds = RectOfCentre(0, 0, 1, 1);
  // Twenty lights at x 0 to 0.19, all in reach; the first sixteen fill the slots in list order.
  for (int i = 0; i < 20; ++i) {
    PzLightSource l = crowded.NewLightSource();
    l->LightColor = {1, 1, 1, 1};
    l->LightPosition = {0.01f * i, 0, 0};
  }
  for (auto& s : slots) s.LightColor.A = 0.5f;
  lit->SetupLights();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(slots[i].LightColor.A, 1) << i;
    EXPECT_NEAR(slots[i].LightPosition.X, 0.01f * i * 12.8f + 64, 1e-3f) << i;
  }
}

TEST_F(SpriteTest, SpriteOwnLightLeavesTheLayerWithTheSprite) {
  TzSpriteLayer layer;
  auto* sprite = layer.NewSprite<TzRect4fSprite>();
  PzLightSource kept = layer.NewLightSource();
  sprite->mLightSource = layer.NewLightSource();
  EXPECT_EQ(layer.LightSources().size(), 2u);
  // A new light starts with shadow falloff 1.5 and alpha 0.
  EXPECT_EQ(sprite->mLightSource->ShadowLinearFalloff, 1.5f);
  EXPECT_EQ(sprite->mLightSource->LightColor.A, 0);
  sprite->Die();
  // Freeing the sprite also removes its light from the layer's list.
  layer.Draw(0.01f);
  ASSERT_EQ(layer.LightSources().size(), 1u);
  EXPECT_EQ(layer.LightSources()[0].get(), kept);

  // The light follows the sprite's life time.
  auto* fading = layer.NewSprite<TzRect4fSprite>();
  fading->mLightSource = layer.NewLightSource();
  fading->mLifeTime = 2;
  // The life effect drives the light's alpha: after two 0.5 s draws the sprite is 1 s into 2, yet
  // alpha reads 0.75, the value from 0.5 s.
  fading->mLifeTimeEffect = SetOf(lteLightIntensivity);
  layer.Draw(0.5f);
  layer.Draw(0.5f);
  EXPECT_FLOAT_EQ(fading->mLightSource->LightColor.A, 0.75f);  // set before the draw from the last step
}

TEST_F(SpriteTest, ShaderAndBlendingLockDisplacementWhereTheyMust) {
  TzSpriteLayer layer;
  auto* s = layer.NewSprite<TzRect4fSprite>();
  // stReflecTex locks both displacement and blur.
  s->SetShader(stReflecTex);
  EXPECT_TRUE(s->mShadingSettings.LockDisp);
  EXPECT_TRUE(s->mShadingSettings.LockBlur);
  // stDisp clears the displacement lock, and the blur lock still reads true afterwards.
  s->SetShader(stDisp);
  EXPECT_FALSE(s->mShadingSettings.LockDisp);
  EXPECT_TRUE(s->mShadingSettings.LockBlur);
  // Blur is unlocked first so the additive step proves SetBlending sets it.
  s->mShadingSettings.LockBlur = false;
  for (auto mode : {bmNone, bmAlpha, bmAlphaForeground}) {
    s->SetBlending(mode);
    EXPECT_FALSE(s->mShadingSettings.LockDisp) << static_cast<int>(mode);
  }
  // Additive blending locks both displacement and blur.
  s->SetBlending(bmAdd);
  EXPECT_TRUE(s->mShadingSettings.LockDisp);
  EXPECT_TRUE(s->mShadingSettings.LockBlur);
  // The defaults a sprite starts with.
  auto* fresh = layer.NewSprite<TzRect4fSprite>();
  EXPECT_FLOAT_EQ(fresh->mShadingSettings.NoiseValue, 0.02f);
  EXPECT_FLOAT_EQ(fresh->mShadingSettings.ShadowMaxIntensivity, 0.4f);
  EXPECT_EQ(fresh->mStencilSettings.TestMask, 0xFFFFFFFFu);
  EXPECT_EQ(fresh->mBlendMode, bmAlpha);
  EXPECT_FLOAT_EQ(fresh->mBounds.fX, 0.5f);
}
