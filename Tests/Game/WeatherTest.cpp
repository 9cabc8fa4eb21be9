// Weather on a plain standard scene: what a rain builds per quality, post effects and mask, its
// emission rates, lightning rolls and brightness, the thunder after it, the bloom, the wind's
// warm-up and items, the sector's one-shot effects, and pixels: a lightning brightens the sky,
// splashes fall only on the mask. The pictures come from small archives the test writes.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/zIniFile.h"
#include "Core/zUtils.h"
#include "Render/RenderTestUtil.h"
#include "Resources/PictureFixtures.h"
#include "Resources/zSFS.h"
#include "Scene/zPartMask.h"
#include "Scene/zScenes.h"
#include "Scene/zStdScene.h"
#include "Sector/zgS_Part_Utils.h"
#include "Sector/zgS_Rain_Utils.h"
#include "Sector/zgS_Wind_Utils.h"
#include "Sound/FakeAudioDevice.h"
#include "Sound/WavMaker.h"
#include "Sound/zSound.h"
#include "World/WorldFixtures.h"
#include "World/zWorldScene.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Png(int aW, int aH, const std::function<TzColor4b(int, int)>& aPixel) {
  std::vector<uint8_t> px;
  for (int y = 0; y < aH; ++y)
    for (int x = 0; x < aW; ++x) {
      const TzColor4b c = aPixel(x, y);
      px.insert(px.end(), {c.R, c.G, c.B, c.A});
    }
  return restest::EncodePng(aW, aH, true, px);
}
std::vector<uint8_t> SolidPng(int aW, int aH, TzColor4b aColor) {
  return Png(aW, aH, [&](int, int) { return aColor; });
}

// The mask: 40 x 20 pixels, opaque only in its left half.
constexpr int kMaskW = 40, kMaskH = 20;

class WeatherTest : public rtest::GLRenderTest {
 protected:
  void SetUp() override {
    GLRenderTest::SetUp();
    fDir = fMedia.Path();
    const TzColor4b white{255, 255, 255, 255};
    WriteArchive(fDir, "0001",
                 {{"Sky00.jpg", SolidPng(16, 16, {40, 40, 90, 255})},
                  {"Sky01.png", SolidPng(16, 16, {80, 80, 120, 128})},
                  {"F01.png", SolidPng(8, 32, white)},
                  {"F02.png", SolidPng(8, 32, white)},
                  {"F03.png", SolidPng(8, 32, white)},
                  {"RM.png", Png(kMaskW, kMaskH, [](int x, int) { return TzColor4b{255, 255, 255, x < kMaskW / 2 ? uint8_t(255) : uint8_t(0)}; })},
                  {"Faint.png", SolidPng(8, 8, {255, 255, 255, 1})}});
    WriteArchive(fDir, "Misc",
                 {{"Rain\\Rain_01.png", SolidPng(8, 8, {128, 128, 255, 255})},
                  {"Rain\\Rain_01+.png", SolidPng(8, 8, {128, 128, 255, 255})},
                  {"Rain\\Rain_02.png", SolidPng(8, 8, {200, 200, 200, 255})},
                  {"Rain\\splash.png", SolidPng(4, 4, white)},
                  {"SmokeParticle.png", SolidPng(4, 4, white)},
                  {"spark.png", SolidPng(4, 4, white)},
                  {"fire_a.png", SolidPng(256, 128, white)}});
    WriteArchive(fDir, "Obj",
                 {{"Garbage\\Leaf_A.png", SolidPng(52, 54, white)}, {"Garbage\\Leaf_B.png", SolidPng(46, 48, white)}});
    WriteArchive(fDir, "Particles", {{"_lpe__quick_thunder_by_morvek-d342s09.jpg", SolidPng(40, 8, white)}});
    fSFS = std::make_unique<TzSFSLoader>(FromUtf8(fDir.string()));
    RandSeed(1234);
  }
  void TearDown() override {
    gSoundManager = nullptr;
    fScenes.reset();
    gRender = nullptr;
    SetGLEffectsClass({});
    GLRenderTest::TearDown();
    fSFS.reset();
  }
  // A renderer at a quality, with or without post effects (their effects object records only),
  // and a standard scene on it.
  TzStdScene& Start(TzEffectsQuality aQuality, bool aPostEffects) {
    fScenes.reset();
    gRender = nullptr;
    SetGLEffectsClass([](TzRender* aRender) { return std::make_unique<rtest::FakeEffects>(aRender); });
    TzRenderSettings s = Settings();
    s.EffectsQuality = aQuality;
    s.PostEffects = aPostEffects;
    TzRenderContext c = Context(s);
    c.LoadFile = [this](const TzString& aName) -> TzStream* { return fSFS->LoadFile(aName); };
    fRender = std::make_unique<TzGLRender>(c);
    gRender = fRender.get();
    fScenes = std::make_unique<TzScenes>();
    fScene = fScenes->New<TzStdScene>();
    return *fScene;
  }
  float Bloom() const { return fRender->Effects()->mSettings.BloomSceneGamma; }

  fs::path fDir;
  std::unique_ptr<TzSFSLoader> fSFS;
  std::unique_ptr<TzScenes> fScenes;
  TzStdScene* fScene = nullptr;
};

// The lightning's brightness at an age, as the flicker is defined.
float Flicker(float aAge) {
  const float v = (std::sin(8 * aAge) * 0.5f + std::cos(61 * aAge) * 0.3f + std::cos(91 * aAge) * 0.2f) * 2 - 1;
  return std::clamp(v, 0.0f, 1.0f);
}

// Rolls until a lightning comes (the sequence is seeded); it is then 0.0001 s old.
void RollALightning(TzSectorRain& aRain) {
  while (aRain.Lightnings().empty()) {
    aRain.Update(5);
    aRain.Update(1e-4f);
  }
}
// From a fresh lightning to its brightest moment (age 0.2066).
constexpr float kToPeak = 0.2065f;

size_t LiveSprites(const TzSpriteLayer& aLayer) {
  return static_cast<size_t>(std::count_if(aLayer.Items().begin(), aLayer.Items().end(),
                                           [](const auto& s) { return !s->IsDead(); }));
}

}  // namespace

TEST_F(WeatherTest, WhatARainBuildsPerQualityPostEffectsAndMask) {
  struct Case {
    TzEffectsQuality Quality;
    bool Post;
    bool Mask;
    bool Drops, Streaks, Splashes, Sheet1, Sheet2;
  } cases[] = {
      {eqLow, false, true, false, false, false, false, false},   {eqLow, true, true, false, false, false, false, false},
      {eqMedium, false, true, false, false, true, false, true},  {eqMedium, true, true, true, false, true, false, true},
      {eqMedium, true, false, true, false, false, false, true},  {eqHigh, false, true, false, false, true, true, true},
      {eqHigh, true, true, true, true, true, true, true},        {eqHigh, true, false, true, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "quality " << int(c.Quality) << " post " << c.Post << " mask " << c.Mask);
    TzStdScene& scene = Start(c.Quality, c.Post);
    const size_t nearBefore = scene.Sprites_Background_Near()->Items().size();
    TzSectorRain rain(&scene, 8, nullptr, riHight, c.Mask ? u"0001:RM.png" : u"");
    EXPECT_EQ(rain.DropsParticles() != nullptr, c.Drops);
    EXPECT_EQ(rain.LinesParticles() != nullptr, c.Streaks);
    EXPECT_EQ(rain.SplashParticles() != nullptr, c.Splashes);
    EXPECT_EQ(rain.Mask() != nullptr, c.Splashes);
    EXPECT_EQ(scene.Sprites_Background_Near()->Items().size() - nearBefore, c.Splashes ? 1u : 0u);
    EXPECT_EQ(rain.Rain(0) != nullptr, c.Sheet1);
    EXPECT_EQ(rain.Rain(1) != nullptr, c.Sheet2);
    ASSERT_NE(rain.Rain(2), nullptr);  // the screen sheet always
    ASSERT_NE(rain.LightningSky(), nullptr);
    // Sheets: their layers, alpha a x m (a = 0.25 for riHight), added, repeat scale by the walls.
    EXPECT_EQ(rain.Rain(2)->SpriteLayer(), scene.Sprites_Screen());
    EXPECT_NEAR(rain.Rain(2)->mColor.A, 0.25f * 0.7f, 1e-6f);
    EXPECT_EQ(rain.Rain(2)->mBlendMode, bmAdd);
    EXPECT_NEAR(rain.Rain(2)->mRepeatScale.X, 1.0f, 1e-6f);  // 0.125 x 8
    EXPECT_NEAR(rain.Rain(2)->mBounds.fWidth, 16.8f, 1e-4f);
    if (c.Sheet1) {
      EXPECT_EQ(rain.Rain(0)->SpriteLayer(), scene.Sprites_Foreground_Far());
      EXPECT_NEAR(rain.Rain(0)->mColor.A, 0.25f * 0.9f, 1e-6f);
    }
    if (c.Sheet2) {
      EXPECT_EQ(rain.Rain(1)->SpriteLayer(), scene.Sprites_Foreground_Near());
    }
    // Drops and streaks have only a normal map: seen through the displacement.
    for (TzParticlesSprite* s : {rain.DropsParticles(), rain.LinesParticles()})
      if (s) {
        ASSERT_NE(s->Texture0(), nullptr);
        EXPECT_EQ(s->Texture0()->Kind(), tkNormalMap);
        EXPECT_EQ(s->Texture1(), nullptr);
        EXPECT_EQ(s->SpriteLayer(), scene.Sprites_Screen());
        EXPECT_FALSE(s->mAutoDie);
      }
    if (c.Splashes) {
      const auto& st = rain.SplashParticles()->mStencilSettings;
      EXPECT_EQ(st.Value, 0);
      EXPECT_EQ(st.TestMask, 0u);
      EXPECT_EQ(st.WriteMask, 0u);
      EXPECT_EQ(st.TestFunction, 0);
      EXPECT_NEAR(rain.Mask()->mMaskScale.Y, 0.5f, 1e-6f);  // 20 pixels over 10 units
      EXPECT_NEAR(rain.Mask()->mMaskScale.X, 0.5f, 1e-6f);
    }
    // Updating scrolls what was built and leaves the rest alone; the scene draws it all.
    rain.Update(0.5f);
    EXPECT_NEAR(rain.Rain(2)->mRepeatOffset.X, 0.05f, 1e-6f);
    EXPECT_NEAR(rain.Rain(2)->mRepeatOffset.Y, -0.5f, 1e-6f);
    for (int i = 0; i < 3; ++i) scene.Update(0.05f);
  }
}

TEST_F(WeatherTest, EmittersAskForTheirRateAtTheCurrentQuality) {
  // Particles per second: drops, streaks, splashes by quality (rows) and intensity (columns).
  const float drops[3][4] = {{3, 6, 9, 18}, {4, 8, 12, 24}, {5, 10, 15, 30}};
  const float streaks[3][4] = {{0, 0.1f, 0.2f, 0.6f}, {0, 0.15f, 0.3f, 0.8f}, {0, 0.2f, 0.4f, 1}};
  const float splashes[3][4] = {{0, 0, 0, 0}, {250, 500, 1000, 2000}, {500, 1000, 2000, 4000}};
  constexpr float kSeconds = 5;
  // Built at the best quality; the renderer's quality is switched under it, as the emitters read
  // it every frame.
  TzStdScene& scene = Start(eqHigh, true);
  auto probe = std::make_unique<TzSpriteLayer>();
  for (int intensity = riLow; intensity <= riVeryHight; ++intensity) {
    TzSectorRain rain(&scene, 8, nullptr, static_cast<TzRainIntensivity>(intensity), u"0001:RM.png");
    for (int q = eqLow; q <= eqHigh; ++q) {
      fRender->mSettings.EffectsQuality = static_cast<TzEffectsQuality>(q);
      struct Emitter {
        const char* Name;
        TzParticlesSprite* Sprite;
        float Rate;
        bool Delay;
      } emitters[] = {{"drops", rain.DropsParticles(), drops[q][intensity], false},
                      {"streaks", rain.LinesParticles(), streaks[q][intensity], true},
                      {"splashes", rain.SplashParticles(), splashes[q][intensity], false}};
      for (const Emitter& e : emitters) {
        SCOPED_TRACE(testing::Message() << e.Name << " quality " << q << " intensity " << intensity);
        // A probe sprite that has run kSeconds without emitting, then the rain's emitter on it.
        auto* s = probe->NewSprite<TzParticlesSprite>();
        s->SetImage0(u"Misc:Rain\\splash.png");
        s->InitParticles(100000);
        s->AddParticlesState(0, 1, 1, 1, 1, 1);
        s->Particles()->mEmitter.LifeTime = 100;
        s->Particles()->EmitSimple(1);
        s->Draw(kSeconds);
        e.Sprite->mOnUpdate(*s);
        const int emitted = s->Particles()->ActiveCount() - 1;
        const int whole = static_cast<int>(std::floor(e.Rate * kSeconds + 1e-3f));
        if (!e.Delay || whole == 0) {
          EXPECT_EQ(emitted, whole);
        } else {  // up to all but one withheld
          EXPECT_TRUE(emitted >= 1 && emitted <= whole) << emitted << " of " << whole;
        }
        s->Die();
      }
    }
    probe->Draw(0);
  }
}

TEST_F(WeatherTest, LightningRollsEveryFiveSecondsByIntensity) {
  const float chance[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  constexpr int kRolls = 1000;
  for (int intensity = riLow; intensity <= riVeryHight; ++intensity) {
    SCOPED_TRACE(intensity);
    TzStdScene& scene = Start(eqLow, false);
    TzSectorRain rain(&scene, 8, nullptr, static_cast<TzRainIntensivity>(intensity), u"");
    EXPECT_EQ(rain.mLightningIntensivity, intensity);
    const size_t skyBefore = scene.Sprites_Background_Sky()->Items().size();
    // Five seconds do not roll yet; the next step does and starts over.
    for (int i = 0; i < 5; ++i) rain.Update(1);
    EXPECT_EQ(scene.Sprites_Background_Sky()->Items().size(), skyBefore);
    EXPECT_FLOAT_EQ(rain.LightningAccum(), 5);
    int created = 0;
    for (int i = 0; i < kRolls; ++i) {
      const size_t before = scene.Sprites_Background_Sky()->Items().size();
      rain.Update(i == 0 ? 0.01f : 5.01f);  // each of these rolls; a 5 s step outlives its lightning
      EXPECT_FLOAT_EQ(rain.LightningAccum(), 0);
      created += static_cast<int>(scene.Sprites_Background_Sky()->Items().size() - before);
    }
    EXPECT_NEAR(static_cast<float>(created) / kRolls, chance[intensity], 0.05f);
  }
}

TEST_F(WeatherTest, ALightningFlickersWithinOneAndEndsAfterOneAndAHalfSeconds) {
  TzStdScene& scene = Start(eqHigh, true);
  TzSectorRain rain(&scene, 8, nullptr, riVeryHight, u"");
  rain.Update(0);
  EXPECT_FLOAT_EQ(Bloom(), 1) << "no lightning: the bloom gamma is reset to 1";
  {
    TzLightning fresh(&rain);  // not in the rain's list: the test owns it
    EXPECT_FLOAT_EQ(fresh.Update(0), 0) << "dark at age 0";
  }
  RollALightning(rain);
  ASSERT_EQ(rain.Lightnings().size(), 1u);
  TzLightning* l = rain.Lightnings().front().get();
  TzTextureSprite* picture = l->Picture();
  EXPECT_EQ(picture->SpriteLayer(), scene.Sprites_Background_Sky());
  EXPECT_EQ(picture->mBlendMode, bmAdd);
  EXPECT_LE(std::fabs(picture->mBounds.fX), 6.0f);  // within (walls - 2) of the centre
  EXPECT_NEAR(picture->mBounds.fHeight, 7, 1e-5f);
  EXPECT_NEAR(picture->mBounds.fWidth, 7.0f * 8 / 32, 1e-4f);  // the bolt's aspect
  float peak = 0;
  for (int i = 1; i <= 149; ++i) {
    const float v = l->Update(0.01f);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 1);
    EXPECT_NEAR(v, Flicker(l->Age()), 1e-4f);
    EXPECT_FLOAT_EQ(picture->mColor.A, v);
    peak = std::max(peak, v);
  }
  EXPECT_GT(peak, 0.5f);
  ASSERT_EQ(rain.Lightnings().size(), 1u);
  // The step past 1.5 s returns its brightness and the lightning is gone, its picture dead.
  const float age = l->Age() + 0.02f;
  EXPECT_NEAR(l->Update(0.02f), Flicker(age), 1e-4f);
  EXPECT_TRUE(rain.Lightnings().empty());
  EXPECT_TRUE(picture->IsDead());
}

TEST_F(WeatherTest, SkyAndBloomFlareWithTheSumOfTheLightnings) {
  TzStdScene& scene = Start(eqHigh, true);
  TzSectorRain rain(&scene, 8, nullptr, riVeryHight, u"");
  RollALightning(rain);
  rain.Update(kToPeak);
  ASSERT_EQ(rain.Lightnings().size(), 1u);
  const float v = Flicker(rain.Lightnings().front()->Age());
  ASSERT_GT(v, 0.9f);
  EXPECT_NEAR(rain.LightningSky()->mColor.A, 0.2f * v, 1e-5f);
  EXPECT_NEAR(Bloom(), 1 + 1.5f * v, 1e-5f);
  rain.Update(2);
  EXPECT_TRUE(rain.Lightnings().empty());
  EXPECT_FLOAT_EQ(rain.LightningSky()->mColor.A, 0);
  EXPECT_FLOAT_EQ(Bloom(), 1);
}

TEST_F(WeatherTest, TheRainsEndLeavesNoEmitterCallingBackAndKillsItsLightnings) {
  TzStdScene& scene = Start(eqHigh, true);
  auto rain = std::make_unique<TzSectorRain>(&scene, 8, nullptr, riVeryHight, u"0001:RM.png");
  RollALightning(*rain);
  TzTextureSprite* bolt = rain->Lightnings().front()->Picture();
  TzParticlesSprite* sprites[] = {rain->DropsParticles(), rain->LinesParticles(), rain->SplashParticles()};
  rain.reset();
  EXPECT_TRUE(bolt->IsDead());
  for (TzParticlesSprite* s : sprites) {
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->mOnUpdate);
    EXPECT_FALSE(s->IsDead());  // stays with its layer
  }
  for (int i = 0; i < 5; ++i) scene.Update(0.05f);  // draws them, the thunder event fires: no weather left
}

// The thunder is a scene event 0.3 to 0.7 s after its lightning, played at the hero; a hero
// gone by then is not reached, and nothing plays.
TEST_F(WeatherTest, ThunderFollowsItsLightningAtTheHeroUnlessHeIsGone) {
  std::map<std::string, std::vector<uint8_t>> thunders;
  for (int n = 1; n <= 4; ++n) thunders["Surround\\T" + std::to_string(n) + ".wav"] = MakeWav(1, 22050, 100);
  WriteArchive(fDir, "Sounds", thunders);
  fSFS = std::make_unique<TzSFSLoader>(FromUtf8(fDir.string()));
  TzIniFile ini(FromUtf8((fDir / "zSettings.ini").string()));
  // The rain's own hiss plays at the hero too: only the thunders count.
  auto thundersAt = [](const TzEntity* aHero) {
    std::vector<const TzSound*> found;
    for (const TzSound* s : aHero->Sounds())
      if (ToUtf8(s->Sample()->FileName()).rfind("Sounds:Surround\\T", 0) == 0) found.push_back(s);
    return found;
  };
  for (bool heroLeaves : {false, true}) {
    SCOPED_TRACE(heroLeaves ? "the hero is gone" : "the hero stays");
    // A manager of its own each time: a thunder's sample is loaded when it first plays.
    auto device = std::make_unique<TzFakeAudioDevice>();
    TzFakeAudioDevice* played = device.get();
    TzSoundManager sounds(ini, fSFS.get(), nullptr, std::move(device));
    gSoundManager = &sounds;
    auto thunderLoaded = [played] {
      return std::any_of(played->mLog.begin(), played->mLog.end(), [](const std::string& l) {
        return l.rfind("SampleLoad", 0) == 0 && l.find("Surround") != std::string::npos;
      });
    };
    TzStdScene& scene = Start(eqLow, false);
    TzWorldScene worldScene(scene.Sprites_Main());
    auto world = std::make_unique<TzWorld>(&worldScene);
    TzEntity* hero = world->NewEntity<Crate>(2, 1);
    TzSectorRain rain(&scene, 8, hero, riVeryHight, u"");
    RollALightning(rain);
    scene.Update(0.29f);
    EXPECT_TRUE(thundersAt(hero).empty()) << "thunder before 0.3 s";
    if (heroLeaves) world.reset();
    scene.Update(0.42f);
    EXPECT_EQ(thunderLoaded(), !heroLeaves);
    if (!heroLeaves) {
      const auto thunders = thundersAt(hero);
      ASSERT_EQ(thunders.size(), 1u) << "no thunder by 0.71 s";
      const std::string name = ToUtf8(thunders.front()->Sample()->FileName());
      EXPECT_TRUE(name.size() == 22 && name[17] >= '1' && name[17] <= '4' && name.ends_with(".wav")) << name;
      EXPECT_FALSE(thunders.front()->Looping());
      EXPECT_EQ(thunders.front()->Position().X, 2);
      EXPECT_EQ(thunders.front()->Position().Y, 1);
    }
    world.reset();
    gSoundManager = nullptr;
  }
}

TEST_F(WeatherTest, SkyDriftsItsFourPictures) {
  TzStdScene& scene = Start(eqLow, false);
  TzSectorSky sky(&scene, 30);
  const struct {
    float Y, H;
    int Z;
    float Alpha, ScaleX;
    TzFlipping Flip;
    float Drift;
  } expected[4] = {{-1.5f, 7, 0, 1, 1.5f, 0, 0.007f},
                   {-0.5f, 3.8f, 102, 0.9f, 1, 0, 0.01f},
                   {-2, 3.8f, 101, 0.2f, 1, SetOf(fHorizontal), -0.015f},
                   {-5.5f, 3.8f, 103, 0.4f, 1, static_cast<TzFlipping>(SetOf(fHorizontal) | SetOf(fVertical)), -0.02f}};
  sky.Update(2);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const TzTextureSprite* s = sky.SkySprite(i);
    EXPECT_EQ(s->SpriteLayer(), scene.Sprites_Background_Sky());
    EXPECT_NEAR(s->mBounds.fX, 0, 1e-6f);
    EXPECT_NEAR(s->mBounds.fY, expected[i].Y, 1e-5f);
    EXPECT_NEAR(s->mBounds.fWidth, 30, 1e-4f);
    EXPECT_NEAR(s->mBounds.fHeight, expected[i].H, 1e-5f);
    EXPECT_EQ(s->ZOrder(), expected[i].Z);
    EXPECT_FLOAT_EQ(s->mColor.A, expected[i].Alpha);
    EXPECT_TRUE(s->mTextureRepeat);
    EXPECT_FLOAT_EQ(s->mRepeatScale.X, expected[i].ScaleX);
    EXPECT_EQ(s->mFlipping, expected[i].Flip);
    EXPECT_NEAR(s->mRepeatOffset.X, 2 * expected[i].Drift, 1e-6f);
  }
}

TEST_F(WeatherTest, WindWarmsUpTenSecondsAndBlowsItemsAcross) {
  struct Result {
    size_t Spawned = 0, Alive = 0;
  } results[2];
  const TzWindIntensivity kinds[2] = {wiLow, wiVeryHight};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    TzStdScene& scene = Start(eqLow, false);
    RandSeed(77);
    auto wind = std::make_unique<TzSectorWind>(&scene, 6, kinds[k]);
    // Nothing is drawn yet, so every sprite ever made is still in the two layers.
    for (auto* layer : {scene.Sprites_Foreground_Far(), scene.Sprites_Background_Far()})
      results[k].Spawned += layer->Items().size();
    results[k].Alive = wind->FlyingGarbageItems().size();
    ASSERT_GT(results[k].Alive, 0u);
    for (const auto& item : wind->FlyingGarbageItems()) {
      // The first item comes 1 s into the 10 s warm-up.
      EXPECT_LE(item->Age(), 9.0f + 1e-3f);
      EXPECT_EQ(item->Image()->SpriteLayer(), GarbageLayer(scene, item->Scale()));
      EXPECT_GE(item->Scale(), 0.1f);
      const TzColor4f& c = item->Image()->mColor;
      EXPECT_TRUE(c.R == 0.3f && c.G == 0.3f && c.B == 0.3f && c.A == 1) << "a dark silhouette";
    }
    // Items die past the left wall or above and below the band.
    for (int i = 0; i < 300; ++i) {
      wind->Update(0.1f);
      for (const auto& item : wind->FlyingGarbageItems()) {
        const TzRect4f_& b = item->Image()->mBounds;
        EXPECT_GE(b.fX, -1.1f * 6);
        EXPECT_LE(std::fabs(b.fY), 5);
        EXPECT_FALSE(item->Image()->IsDead());
      }
    }
    std::vector<TzAnimTextureSprite*> left;
    for (const auto& item : wind->FlyingGarbageItems()) left.push_back(item->Image());
    wind.reset();
    for (auto* s : left) EXPECT_TRUE(s->IsDead());
  }
  EXPECT_GT(results[1].Spawned, results[0].Spawned);
  EXPECT_GT(results[1].Alive, results[0].Alive);
  // Low: one item at 1 s, then one each 0.6 to 3.4 s; very high: each 0.1 to 0.9 s.
  EXPECT_GE(results[0].Spawned, 3u);
  EXPECT_LE(results[0].Spawned, 16u);
  EXPECT_GE(results[1].Spawned, 11u);
  // Scale 0.5 flies in front, just below it behind.
  TzStdScene& scene = Start(eqLow, false);
  EXPECT_EQ(GarbageLayer(scene, 0.5f), scene.Sprites_Foreground_Far());
  EXPECT_EQ(GarbageLayer(scene, 0.4999f), scene.Sprites_Background_Far());
}

TEST_F(WeatherTest, EachEffectBuildsItsSpriteKeysAndLights) {
  TzStdScene& scene = Start(eqHigh, true);
  TzSectorParticles fx(&scene);
  TzSpriteLayer* main = scene.Sprites_Main();
  struct Case {
    const char* Name;
    TzParticlesSprite* Sprite;
    TzSpriteLayer* Layer;
    int Pool, Active;
    float Size;
    uint8_t Z;
    TzBlendMode Blend;
    TzColor4b FirstKey;
    size_t Keys;
  } cases[] = {
      {"acid", fx.EmitAcid({1, 2}), main, 100, 40, 1, 80, bmAlpha, {127, 255, 153, 0}, 3},
      {"red blood", fx.EmitAttackBlood({1, 2}, bcRed), main, 100, 30, 0.2f, 80, bmAlpha, {76, 0, 0, 204}, 2},
      {"green blood", fx.EmitAttackBlood({1, 2}, bcGreen), main, 100, 30, 0.2f, 80, bmAlpha, {0, 76, 0, 204}, 2},
      {"blue blood", fx.EmitAttackBlood({1, 2}, bcBlue), main, 100, 30, 0.2f, 80, bmAlpha, {0, 0, 76, 204}, 2},
      {"dust", fx.EmitAttackDust({1, 2}), main, 100, 10, 0.3f, 80, bmAlpha, {76, 76, 76, 76}, 2},
      {"sparks", fx.EmitSparks({1, 2}, nullptr, 25), main, 25, 25, 0.2f, 80, bmAdd, {204, 204, 255, 255}, 3},
      {"sparks near", fx.EmitSparks({1, 2}, scene.Sprites_Foreground_Near(), 7), scene.Sprites_Foreground_Near(), 7,
       7, 0.2f, 80, bmAdd, {204, 204, 255, 255}, 3},
      {"water", fx.EmitWaterContact({1, 2}, 3, 12), main, 150, 150, 0.15f, 12, bmAdd, {255, 255, 255, 255}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TzParticlesSprite* s = c.Sprite;
    EXPECT_EQ(s->SpriteLayer(), c.Layer);
    EXPECT_TRUE(s->mAutoDie);
    EXPECT_EQ(s->Particles()->MaxCount(), c.Pool);
    EXPECT_EQ(s->Particles()->ActiveCount(), c.Active);
    EXPECT_NEAR(s->mBounds.fX, 1, 1e-6f);
    EXPECT_NEAR(s->mBounds.fY, 2, 1e-6f);
    EXPECT_NEAR(s->mBounds.fWidth, c.Size, 1e-6f);
    EXPECT_EQ(s->ZOrder(), c.Z);
    EXPECT_EQ(s->mBlendMode, c.Blend);
    ASSERT_EQ(s->Particles()->States().size(), c.Keys);
    const TzColor4b k = s->Particles()->States().front().Color;
    EXPECT_TRUE(k.R == c.FirstKey.R && k.G == c.FirstKey.G && k.B == c.FirstKey.B && k.A == c.FirstKey.A)
        << int(k.R) << " " << int(k.G) << " " << int(k.B) << " " << int(k.A);
  }
  // The water's drops vanish 0.1 below the surface and are seen through displacement.
  TzParticlesSprite* water = cases[7].Sprite;
  EXPECT_TRUE(water->Particles()->mAllowClippingRect);
  EXPECT_FLOAT_EQ(water->Particles()->mClippingRect.Bottom, 0.1f);
  EXPECT_EQ(water->mShaderType, stDispA);
  // Acid: an animated sheet of 128 x 128 cells from a random frame, a green light fading with it.
  auto* acid = dynamic_cast<TzAnimParticlesSprite*>(cases[0].Sprite);
  ASSERT_NE(acid, nullptr);
  EXPECT_EQ(acid->FrameWidth(), 128);
  EXPECT_TRUE(acid->mRandomFirstFrame);
  ASSERT_NE(acid->mLightSource, nullptr);
  EXPECT_EQ(acid->mLightSource->LightColor.G, 1);
  EXPECT_EQ(acid->mLightSource->FalloffDistance, 4);
  EXPECT_EQ(acid->mLightSource->Highlight, 3);
  EXPECT_TRUE(InSet(acid->mLifeTimeEffect, lteLightIntensivity));
  EXPECT_EQ(main->LightSources().size(), 1u);
  // Sparks FX: a one-shot animation whose light goes when it dies.
  TzAnimTextureSprite* flash = fx.EmitSparksFX({3, 1}, scene.Sprites_Foreground_Far());
  EXPECT_EQ(flash->SpriteLayer(), scene.Sprites_Foreground_Far());
  EXPECT_FALSE(flash->mAnimLoop);
  EXPECT_TRUE(flash->mAutoDie);
  EXPECT_EQ(main->LightSources().size(), 2u);
  EXPECT_EQ(static_cast<PzLightSource>(flash->mUserData)->LightPosition.Z, 50);
  // A second of play: every effect has ended, its sprite freed, its light gone with it.
  for (int i = 0; i < 60; ++i) scene.Update(1.0f / 60);
  for (TzSpriteLayer* layer : {main, scene.Sprites_Foreground_Near(), scene.Sprites_Foreground_Far()})
    EXPECT_EQ(LiveSprites(*layer), 0u);
  EXPECT_TRUE(main->LightSources().empty());
}

TEST_F(WeatherTest, SplashesFallOnlyOnTheMasksOpaquePixels) {
  TzStdScene& scene = Start(eqHigh, false);
  TzSectorRain rain(&scene, 5, nullptr, riVeryHight, u"0001:RM.png");
  TzParticlesSprite* splashes = rain.SplashParticles();
  ASSERT_NE(splashes, nullptr);
  // Only the near layer: its splashes are white on black.
  for (int i = 0; i < kStdSceneLayerCount; ++i) scene.Layer(static_cast<TzStdSceneLayer>(i))->mActive = i == slBackground_Near;
  Clear();
  scene.Update(0.05f);
  ASSERT_GT(splashes->Particles()->ActiveCount(), 100);
  // The mask's opaque half is x < 0 in the world (the layer's view spans -5 to 5).
  for (PzParticle p = splashes->Particles()->ActiveParticles(); p; p = p->Next) ASSERT_LT(p->Position.X, 0.3f);
  fRender->Flush();
  int litLeft = 0, litRight = 0;
  for (int y = 4; y < kH - 4; y += 2)
    for (int x = 2; x < kW - 2; x += 2) {
      const rtest::Rgba c = At(x, y);
      if (c.R + c.G + c.B > 60) (x < kW / 2 ? litLeft : litRight)++;
    }
  EXPECT_GT(litLeft, 20);
  EXPECT_LE(litRight, 2);
}

TEST_F(WeatherTest, AMissingOrTransparentMaskGivesNoSplashesAndOneLine) {
  for (const char16_t* name : {u"0001:Nothing.png", u"0001:Faint.png"}) {
    SCOPED_TRACE(ToUtf8(name));
    TzStdScene& scene = Start(eqHigh, true);
    fLog.clear();
    TzSectorRain rain(&scene, 5, nullptr, riVeryHight, name);
    for (int i = 0; i < 5; ++i) scene.Update(0.05f);
    ASSERT_NE(rain.SplashParticles(), nullptr);
    EXPECT_EQ(rain.SplashParticles()->Particles()->ActiveCount(), 0);
    int lines = 0;
    for (const TzString& l : fLog) lines += l.find(name) != TzString::npos;
    EXPECT_EQ(lines, 1);
  }
}

TEST_F(WeatherTest, APeakLightningBrightensTheSky) {
  TzStdScene& scene = Start(eqLow, false);
  TzSectorRain rain(&scene, 8, nullptr, riVeryHight, u"");
  for (int i = 0; i < kStdSceneLayerCount; ++i) scene.Layer(static_cast<TzStdSceneLayer>(i))->mActive = i == slBackground_Sky;
  auto centre = [&] {
    Clear();
    scene.Update(0);
    fRender->Flush();
    const rtest::Rgba c = At(kW / 2, kH / 2 - 20);
    return c.R + c.G + c.B;
  };
  rain.Update(0);
  const int dark = centre();
  RollALightning(rain);
  rain.Update(kToPeak);
  ASSERT_GT(rain.LightningSky()->mColor.A, 0.19f);
  const int lit = centre();
  EXPECT_GT(lit, dark + 60) << dark << " -> " << lit;
}

TEST_F(WeatherTest, AFlashWithoutItsPictureStillEndsAndTakesItsLight) {
  fs::remove(fDir / "Particles.sfs");
  TzStdScene& scene = Start(eqHigh, true);
  TzSectorParticles fx(&scene);
  TzAnimTextureSprite* flash = fx.EmitSparksFX({0, 0}, nullptr);
  EXPECT_EQ(flash->SpriteLayer(), scene.Sprites_Main()) << "no layer: the main one";
  EXPECT_EQ(scene.Sprites_Main()->LightSources().size(), 1u);
  for (int i = 0; i < 30; ++i) scene.Update(1.0f / 60);
  EXPECT_EQ(LiveSprites(*scene.Sprites_Main()), 0u);
  EXPECT_TRUE(scene.Sprites_Main()->LightSources().empty());
}
