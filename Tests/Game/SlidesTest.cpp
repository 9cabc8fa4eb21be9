// The comic slides, the credits and the help page at a fixed step: lengths, transitions and
// successors, skipping, the skip target, subtitles, the picture's motion, the scrolling credits,
// a missing picture, and the pictures on the screen.
#include <algorithm>
#include <cmath>
#include <string>
#include <typeindex>
#include <vector>

#include "Slides/zgAuthors.h"
#include "Slides/zgHelp.h"
#include "Slides/zgI_001.h"
#include "Slides/zgI_002.h"
#include "Slides/zgI_003.h"
#include "Slides/zgI_004.h"
#include "Slides/zgI_005.h"
#include "Slides/zgI_006.h"
#include "Slides/zgI_007.h"
#include "Slides/zgI_008.h"
#include "Slides/zgI_009.h"
#include "Slides/zgI_010.h"
#include "Slides/zgI_011.h"
#include "Slides/zgI_013.h"
#include "Slides/zgI_014.h"
#include "Slides/zgI_015.h"
#include "Slides/zgI_016.h"
#include "Slides/zgI_017.h"
#include "Slides/zgI_018.h"
#include "zgScenes.h"
#include "Levels/zgS_0001.h"
#include "Menus/zgGameMenu.h"
#include "Platform/zpKeys.h"
#include "Scene/SceneTestUtil.h"
#include "UI/zUI_Controls.h"
#include "UI/zUI_SkinControls.h"

using namespace scenetest;
using rtest::Near;

namespace {

// Twenty frames a second.
constexpr float kStep = 0.05f;
using FirstSector = TzsS_0001;
using GameMenu = TzsGameMenu;

// Counts how many times ProbeScene is built; SetUp resets it.
int gProbeBuilt = 0;

// Stands in for a later slide to count whether it is ever built.
class ProbeScene : public TzScene {
 public:
  void Initializate() override { ++gProbeBuilt; }
  // It does nothing and so never ends by itself.
  void Update(float) override {}
};

class SlidesTest : public SpriteTest {
 protected:
  void SetUp() override {
    // Fake effects, so the accumulation and bloom a slide sets can be read back.
    SetGLEffectsClass([](TzRender* aRender) { return std::make_unique<rtest::FakeEffects>(aRender); });
    SpriteTest::SetUp();
    RegisterGameScenes();
    // Slides set the skip target themselves (credits and help set it to the menu), so each test
    // starts with none.
    gSkipTarget = nullptr;
    gProbeBuilt = 0;
  }
  void TearDown() override {
    fScenes.reset();
    RegisterGameScenes();  // a test may have put a probe under a slide's name
    gSkipTarget = nullptr;
    SpriteTest::TearDown();
  }
  template <class TScene>
  TScene* Begin() {
    fScenes->Clear();
    // Built by type, so the class registered under its name is not consulted.
    auto* scene = fScenes->New<TScene>();
    fScenes->Update(kStep);  // its first step is 0.001 s
    return scene;
  }
  // Dead, or already freed by the frame's sweep (then it is no longer on the stack).
  bool Ended(const TzScene* aScene) const {
    // A freed scene must not be read: IsDead is asked only of a scene still on the stack, and one
    // that is gone counts as ended.
    for (size_t i = 0; i < fScenes->Count(); ++i)
      if (fScenes->Items(i) == aScene) return aScene->IsDead();
    return true;
  }
  // Runs until aScene's age reaches aAge or it ends; its last age seen.
  float RunTo(const TzScene* aScene, float aAge) {
    float age = aScene->Age();
    // Half a step of slack keeps accumulated float error from adding one more step past aAge.
    while (!Ended(aScene) && aScene->Age() + kStep / 2 < aAge) {
      age = aScene->Age();
      fScenes->Update(kStep);
    }
    // Once the scene has ended, its pointer may be freed, so the age recorded before the last
    // update is returned.
    return Ended(aScene) ? age : aScene->Age();
  }
  // The class of the scene on top of the stack.
  std::type_index TopType() const {
    // Assumes the stack is not empty.
    const TzScene& top = *fScenes->Items(fScenes->Count() - 1);
    return typeid(top);
  }
  // The picture of a slide (none: null).
  static const TzCustomTextureSprite* Picture(const TzSlideScene* aSlide) {
    // Null when the main sprite is missing or is not a texture sprite.
    return dynamic_cast<const TzCustomTextureSprite*>(aSlide->MainSprite());
  }

  std::unique_ptr<TzScenes> fScenes = std::make_unique<TzScenes>();
};

}  // namespace

TEST_F(SlidesTest, EachSceneEndsAfterItsLengthAndOutTransitionIntoItsSuccessor) {
  struct Case {
    const char16_t* Name;
    // The case lists each slide's length and successor, whether it can be skipped, and which
    // picture it shows.
    float Ends;                      // seconds: length plus out-transition
    std::type_index Next;
    bool Skips;
    const char16_t* Picture;         // null: the black screen alone
  } cases[] = {
      {u"TzsI_001", 17, typeid(TzsI_002), true, nullptr},
      {u"TzsI_002", 35, typeid(TzsI_003), true, u"Slide:I_002.jpg#L"},
      {u"TzsI_003", 8, typeid(TzsI_004), true, nullptr},
      {u"TzsI_004", 11, typeid(TzsI_005), true, u"Slide:I_004.jpg#L"},
      {u"TzsI_005", 6, typeid(TzsI_006), true, u"Slide:I_005.jpg#L"},
      {u"TzsI_006", 9, typeid(TzsI_007), true, u"Slide:I_006.jpg#L"},
      {u"TzsI_007", 10, typeid(TzsI_008), true, u"Slide:I_007.jpg#L"},
      {u"TzsI_008", 8, typeid(TzsI_009), true, u"Slide:I_008.jpg#L"},
      {u"TzsI_009", 8, typeid(TzsI_010), true, u"Slide:I_009.jpg#L"},
      {u"TzsI_010", 10, typeid(TzsI_011), true, u"Slide:I_010.jpg#L"},
      {u"TzsI_011", 12, typeid(FirstSector), true, nullptr},
      {u"TzsI_013", 14, typeid(TzsI_014), false, nullptr},
      {u"TzsI_014", 14, typeid(TzsI_015), false, u"Slide:I_014.jpg#L"},
      {u"TzsI_015", 14, typeid(TzsI_016), false, u"Slide:I_015.jpg#L"},
      {u"TzsI_016", 12, typeid(TzsI_017), false, u"Slide:I_016.jpg#L"},
      {u"TzsI_017", 12, typeid(TzsI_018), false, nullptr},
      {u"TzsI_018", 13, typeid(TzsAuthors), false, u"Slide:I_017.jpg#L"},
      {u"TzsAuthors", 75, typeid(GameMenu), true, u"Slide:I_004.jpg#L"},
      {u"TzsHelp", 61, typeid(GameMenu), true, u"Materials:Help\\keyboard_layout.jpg#LC"},
  };
  for (const Case& c : cases) {
    const std::string name = ToUtf8(c.Name);
    // Reset for every case, because the credits and help change it to the menu.
    gSkipTarget = FindSceneClass(kFirstSectorScene);
    fScenes->Clear();
    // Built by registered name, so the registry's class for that name is what runs.
    auto* slide = dynamic_cast<TzSlideScene*>(fScenes->New(FindSceneClass(c.Name)));
    ASSERT_NE(slide, nullptr) << name;
    const TzCustomTextureSprite* picture = Picture(slide);
    // A slide without a picture compares as the empty string.
    EXPECT_EQ(picture ? picture->Image0() : TzString(), c.Picture ? TzString(c.Picture) : TzString()) << name;
    EXPECT_EQ(slide->AllowSkip(), c.Skips) << name;
    // Runs to 0.2 s before the expected end, then to 0.2 s after it.
    const float early = RunTo(slide, c.Ends - 0.2f);
    EXPECT_FALSE(Ended(slide)) << name << " ended early, at " << early;
    const float late = RunTo(slide, c.Ends + 0.2f);
    EXPECT_TRUE(Ended(slide)) << name << " still runs at " << late;
    // One more frame lets the successor replace the dead slide.
    fScenes->Update(kStep);
    ASSERT_EQ(fScenes->Count(), 1u) << name;
    EXPECT_EQ(TopType(), c.Next) << name << " led to " << TopType().name();
  }
}

TEST(HelpPicture, TheKeyboardIsNamedInTheLanguageWhenItHasAPicture) {
  const TzString russian = u"Materials:Help\\keyboard_layout.jpg#LC";
  const TzString english = u"Materials:Help\\keyboard_layout_English.jpg#LC";
  const struct {
    const char16_t* Language;
    const TzString& Picture;
  } cases[] = {{u"English", english}, {u"english", english}, {u"Russian", russian}, {u"", russian}, {u"German", russian}};
  // Both spellings of English pick the English picture; any other language, empty included, gets
  // the default one.
  for (const auto& c : cases) EXPECT_EQ(HelpPicture(c.Language), c.Picture) << ToUtf8(c.Language);
}

TEST_F(SlidesTest, ASkipInTheThirdSlideBuildsNoLaterSlide) {
  // The slide after it is a probe: Page Down builds it, a skip never does.
  RegisterSceneClass(u"TzsI_004", SceneClassOf<ProbeScene>());
  gSkipTarget = FindSceneClass(kFirstSectorScene);
  auto* slide = Begin<TzsI_003>();
  RunTo(slide, 3);
  // The skip happens on key release and kills the slide at once.
  fScenes->DoKeyUp(VK_SPACE, 0);
  EXPECT_TRUE(slide->IsDead());
  // Twenty seconds, long enough for any transition to the skip target.
  for (int i = 0; i < 400; ++i) fScenes->Update(kStep);
  ASSERT_EQ(fScenes->Count(), 1u);
  EXPECT_EQ(TopType(), std::type_index(typeid(FirstSector)));
  EXPECT_EQ(gProbeBuilt, 0);

  slide = Begin<TzsI_003>();
  // The next-slide key does build the successor, exactly once.
  fScenes->DoKeyUp(TzSlideScene::kNextSlideKey, 0);
  EXPECT_EQ(gProbeBuilt, 1);
}

TEST_F(SlidesTest, TheComicSetsTheSkipTargetAfterCreditsOrHelpAndItsLastSlideFollowsIt) {
  Begin<TzsAuthors>();
  // Each of these sets the target as soon as it is built and has taken its first step.
  EXPECT_EQ(gSkipTarget, FindSceneClass(kGameMenuScene));
  Begin<TzsHelp>();
  EXPECT_EQ(gSkipTarget, FindSceneClass(kGameMenuScene));
  Begin<TzsI_001>();
  EXPECT_EQ(gSkipTarget, FindSceneClass(kFirstSectorScene)) << "a new game skips to the first sector again";
  // The closing slides cannot be skipped, whatever the target.
  auto* closing = Begin<TzsI_013>();
  // Neither a key nor a mouse release ends a slide that does not allow skipping.
  fScenes->DoKeyUp(VK_ESCAPE, 0);
  fScenes->DoMouseUp(10, 10, mbLeft, 0);
  EXPECT_FALSE(closing->IsDead());

  auto* last = Begin<TzsI_011>();
  EXPECT_EQ(last->NextScene(), FindSceneClass(kFirstSectorScene));
  // Just past its 12 s end; the next frame puts the first sector on top.
  RunTo(last, 12.2f);
  fScenes->Update(kStep);
  EXPECT_EQ(TopType(), std::type_index(typeid(FirstSector)));
}

TEST_F(SlidesTest, SubtitlesShowAtTheirTimesForTheirDurations) {
  auto* slide = Begin<TzsI_002>();
  TzUI_Label* label = slide->SubTitleLabel();
  // Probes must be in rising age order, since RunTo only moves forward.
  struct Probe {
    float Age;
    const char16_t* Text;  // null: hidden
  } probes[] = {
      {7.5f, nullptr},
      {8.5f, u"Мой путь закончился тут, среди песков, в лучах неистово\r\nпылающего солнца, но даже это теперь уже не так важно."},
      {14.9f, u"Мой путь закончился тут, среди песков, в лучах неистово\r\nпылающего солнца, но даже это теперь уже не так важно."},
      {15.5f, nullptr},
      {16.5f, u"Ведь я сделал невероятное - то, что никто другой не смог бы."},
      {22.5f, u"Той ночью я все понял, той ночью ... я слышал эти голоса."},
      {27.5f, nullptr},
  };
  for (const Probe& p : probes) {
    RunTo(slide, p.Age);
    EXPECT_EQ(label->Visible(), p.Text != nullptr) << p.Age;
    if (p.Text) {
      EXPECT_EQ(label->Text(), TzString(p.Text)) << p.Age;
    }
  }
  // The slide draws its UI and screen layers without the post effects; its screen layer holds one
  // glare sprite blended in screen mode.
  EXPECT_FALSE(slide->mUseEffectsForUILayer);
  EXPECT_FALSE(slide->mUseEffectsForScreenLayer);
  ASSERT_EQ(slide->Sprites_Screen()->Items().size(), 1u);
  const auto* glare = dynamic_cast<const TzTextureSprite*>(slide->Sprites_Screen()->Items()[0].get());
  ASSERT_NE(glare, nullptr);
  EXPECT_EQ(glare->mBlendMode, bmScreen);
  EXPECT_EQ(glare->Image0(), u"Slide:I_002+.png#L");

  // The poem fills the screen from the first frame on.
  auto* poem = Begin<TzsI_001>();
  // Shown from the first frame, filling the client area, four lines long.
  EXPECT_TRUE(poem->SubTitleLabel()->Visible());
  EXPECT_EQ(poem->SubTitleLabel()->Align(), alClient);
  EXPECT_EQ(std::count(poem->SubTitleLabel()->Text().begin(), poem->SubTitleLabel()->Text().end(), u'\n'), 3);
  // The poem slide sets these effect values when it starts.
  EXPECT_FLOAT_EQ(fRender->Effects()->mSettings.Accumulation, 0.4f);
  EXPECT_FLOAT_EQ(fRender->Effects()->mSettings.Bloom, 2.0f);
}

TEST_F(SlidesTest, HazeRisesFromTheDesertAtTwentyASecond) {
  // Solid textures give the particles an image and a flat normal map.
  Solid(u"Misc:SmokeParticle.png", {255, 255, 255, 255});
  Solid(u"Misc:SmokeParticle_n.png#N", {128, 128, 255, 255});
  auto* slide = Begin<TzsI_002>();
  TzParticlesSprite* haze = slide->SmokeParticles();
  ASSERT_NE(haze, nullptr);
  EXPECT_FALSE(haze->mAutoDie);
  EXPECT_EQ(haze->mShaderType, stDispA);
  // By ten seconds the emitter has run long enough for births and deaths to balance.
  RunTo(slide, 10);
  // Three seconds of life at twenty a second: about sixty live at a time.
  int live = 0;
  // The active particles form a linked list through Next.
  for (PzParticle p = haze->Particles()->ActiveParticles(); p; p = p->Next) {
    ++live;
    EXPECT_LE(std::fabs(p->Position.X), 10.0f);
    EXPECT_LT(p->Position.Y, 0.5f) << "haze rises";
  }
  EXPECT_GE(live, 55);
  EXPECT_LE(live, 65);
}

TEST_F(SlidesTest, PictureMotionFollowsTheAgeAndThePansRecomputeFromTheirEdges) {
  // Every case starts from a 10 × 7.5 box centred on the origin.
  const TzRect4f_ first = RectOfCentre(0, 0, 10, 7.5f);
  struct Case {
    TzSlideMotionKind Motion;
    float Rate, Age;
    float Left, Top, Right, Bottom;
  } cases[] = {
      {mkZoomIn, 0.01f, 5, -5.25f, -3.9375f, 5.25f, 3.9375f},
      {mkZoomOut, 0.01f, 5, -5.25f, -3.9375f, 5.25f, 3.9375f},
      {mkZoomOut, 0.006f, 12, -5.14f, -3.855f, 5.14f, 3.855f},
      // From the centre: 10.45 wide, right edge at 5.225; the left edge moves from its place.
      {mkPanHorizontal, 0, 3, -5.5f, -3.75f, 5.225f, 3.75f},
      {mkPanVertical, 0, 4, -5, -4.05f, 5, 3.9375f},
  };
  for (const Case& c : cases) {
    const TzRect4f_ box = SlidePictureBox(c.Motion, c.Rate, c.Age, first, first);
    EXPECT_NEAR(box.fLeft, c.Left, 1e-4f) << int(c.Motion);
    EXPECT_NEAR(box.fTop, c.Top, 1e-4f) << int(c.Motion);
    EXPECT_NEAR(box.fRight, c.Right, 1e-4f) << int(c.Motion);
    EXPECT_NEAR(box.fBottom, c.Bottom, 1e-4f) << int(c.Motion);
    // The centre, width and half height must agree with the edges after every motion.
    EXPECT_NEAR(box.fWidth, box.fRight - box.fLeft, 1e-4f) << int(c.Motion);
    EXPECT_NEAR(box.fX, (box.fLeft + box.fRight) / 2, 1e-4f) << int(c.Motion);
    EXPECT_NEAR(box.fHalfHeight, (box.fBottom - box.fTop) / 2, 1e-4f) << int(c.Motion);
    EXPECT_NEAR(box.fY, (box.fTop + box.fBottom) / 2, 1e-4f) << int(c.Motion);
  }
  // A zoom keeps the centre where the picture is now.
  const TzRect4f_ moved = RectOfCentre(1, 2, 3, 4);
  // The size comes from the first box, 10 × 1.2 = 12 wide, and the centre from the current one,
  // (1, 2).
  const TzRect4f_ zoomed = SlidePictureBox(mkZoomIn, 0.1f, 2, first, moved);
  EXPECT_FLOAT_EQ(zoomed.fX, 1);
  EXPECT_FLOAT_EQ(zoomed.fY, 2);
  EXPECT_FLOAT_EQ(zoomed.fWidth, 12);

  // In the horizontal pan the left edge reaches its first place at 8 s.
  Solid(u"Slide:I_006.jpg#L", {255, 255, 255, 255});
  auto* pan = Begin<TzsI_006>();
  const float left0 = pan->InitialMainSpriteBounds().fLeft;
  RunTo(pan, 8);
  EXPECT_NEAR(pan->MainSprite()->mBounds.fLeft, left0, 0.01f);
}

TEST_F(SlidesTest, CreditsScrollUpFiftyPixelsASecondFromTheBottomEdge) {
  auto* credits = Begin<TzsAuthors>();
  // Height of the UI, the bottom edge the credits start from.
  const float h = credits->UI()->Size().Y;
  TzUI_HiddenPanel* panel = credits->TextHolder();
  ASSERT_NE(panel, nullptr);
  ASSERT_GT(panel->Objects().size(), 0u);
  const TzUI_Object* first = panel->Objects().front().get();
  EXPECT_FLOAT_EQ(first->Top(), 100);
  EXPECT_FLOAT_EQ(panel->Width(), 800);
  EXPECT_FLOAT_EQ(panel->Height(), 1000);
  const auto* heading = dynamic_cast<const TzUI_Label*>(first);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->Text(), u"Руководитель проекта");
  EXPECT_EQ(heading->Color().B, 0.5f);
  for (const float t : {2.0f, 6.0f, 10.0f}) {
    RunTo(credits, t);
    // The first line's screen top starts at the UI's bottom edge plus 100 and rises 50 per second:
    // at 2 s it sits exactly on that edge.
    EXPECT_NEAR(panel->Top() + first->Top(), h + 100 - 50 * credits->Age(), 0.1f) << t;
  }
  // The last heading stands over fourteen lines and no gap follows them.
  int lastHeading = -1;
  for (size_t i = 0; i < panel->Objects().size(); ++i)
    if (static_cast<const TzUI_Label*>(panel->Objects()[i].get())->Text() == u"Особая благодарность") lastHeading = static_cast<int>(i);
  EXPECT_EQ(static_cast<int>(panel->Objects().size()) - lastHeading - 1, 14);
  // The text ends one line height below the last name, with no extra gap.
  EXPECT_FLOAT_EQ(credits->TextTop(), panel->Objects().back().get()->Top() + TzsAuthors::kLineHeight);
}

TEST_F(SlidesTest, AMissingPictureIsReportedOnceAndTheSlideRunsOnBlack) {
  auto* slide = Begin<TzsI_004>();
  int reports = 0;
  // Counts messages naming the missing file.
  for (const TzString& m : fMessages) reports += ToUtf8(m).find("I_004.jpg") != std::string::npos;
  EXPECT_EQ(reports, 1);
  RunTo(slide, 4.5f);
  EXPECT_EQ(slide->SubTitleLabel()->Text(), u"ВЕСПЕРЛЕНД");
  // Cleared to magenta, so black at the centre shows the slide drew its black screen over it.
  Clear({255, 0, 255, 255});
  fScenes->Update(kStep);
  EXPECT_TRUE(Near(At(64, 64), {0, 0, 0})) << At(64, 64);
  // The slide still ends at its usual 11 s, between 10.9 and 11.2.
  RunTo(slide, 10.9f);
  EXPECT_FALSE(Ended(slide));
  RunTo(slide, 11.2f);
  EXPECT_TRUE(Ended(slide));
  reports = 0;
  for (const TzString& m : fMessages) reports += ToUtf8(m).find("I_004.jpg") != std::string::npos;
  EXPECT_EQ(reports, 1) << "reported again";
}

TEST_F(SlidesTest, PictureFillsTheViewWidthBetweenBlackBandsAndGrowsWithItsZoom) {
  // 4:3 pictures in a square window: 96 of 128 rows at view width.
  Texture(u"Materials:Help\\keyboard_layout.jpg#LC", rtest::MakeGraphic(64, 48, false, [](int, int) {
            return rtest::Byte4(255, 255, 255);
          }));
  Begin<TzsHelp>();
  Clear({255, 0, 255, 255});
  fScenes->Update(kStep);
  // The column at x 3 is checked as well, so the picture fills the full width.
  for (const auto& [y, white] : {std::pair{2, false}, {14, false}, {18, true}, {64, true}, {109, true}, {114, false}, {126, false}}) {
    EXPECT_TRUE(Near(At(64, y), white ? rtest::Rgba{255, 255, 255} : rtest::Rgba{0, 0, 0}, 2)) << y << ": " << At(64, y);
    EXPECT_TRUE(Near(At(3, y), white ? rtest::Rgba{255, 255, 255} : rtest::Rgba{0, 0, 0}, 2)) << y << ": " << At(3, y);
  }

  // Red, so the picture's rows stand apart from the black bands.
  Texture(u"Slide:I_004.jpg#L", rtest::MakeGraphic(64, 48, false, [](int, int) { return rtest::Byte4(255, 0, 0); }));
  auto* zoom = Begin<TzsI_004>();
  RunTo(zoom, 3.5f);  // before its subtitle covers the bottom
  const float drawnAge = zoom->Age();  // the box drawn next was computed at this age
  Clear({255, 0, 255, 255});
  fScenes->Update(kStep);
  // The rows whose centres the picture covers, half its height above and below the middle.
  const float half = 48 * (1 + 0.01f * drawnAge);
  // A row is covered when its centre at y + 0.5 lies inside: at half 49.7, top = ceil(13.8) = 14
  // and bottom = floor(113.2) = 113.
  const int top = static_cast<int>(std::ceil(64 - half - 0.5f)), bottom = static_cast<int>(std::floor(64 + half - 0.5f));
  EXPECT_LT(top, 16) << "the picture has not grown";
  EXPECT_GT(bottom, 111) << "the picture has not grown";
  EXPECT_TRUE(Near(At(64, top - 2), {0, 0, 0}, 2)) << top << ": " << At(64, top - 2);
  EXPECT_TRUE(Near(At(64, top), {255, 0, 0}, 2)) << top << ": " << At(64, top);
  EXPECT_TRUE(Near(At(64, bottom), {255, 0, 0}, 2)) << bottom << ": " << At(64, bottom);
  EXPECT_TRUE(Near(At(64, bottom + 2), {0, 0, 0}, 2)) << bottom << ": " << At(64, bottom + 2);
}
