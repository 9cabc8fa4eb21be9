/*
 * Builds the game menu scene and animates it each frame. Initializate sets the post effects and
 * the main layer's lighting, puts two pictures on the far layer, and opens the menu window and the
 * version label. It also adds smoke when effects quality is above low, and builds a looping
 * flicker animation. Update advances that animation and uses its first value for the second
 * picture's alpha and for the main layer's highlight through HighlightOf. fAnim exists only from
 * Initializate until Finalizate, and Update uses it unchecked, so frames must fall between those
 * two calls.
 */
#include "Menus/zgGameMenu.h"

#include "Core/zLangUtils.h"
#include "Core/zUtils.h"
#include "Menus/zgMainMenu.h"
#include "Render/zRender.h"
#include "Scene/zAnimation.h"
#include "Scene/zParticles.h"
#include "Scene/zSprites.h"
#include "UI/zUI_Controls.h"

namespace {

// The flicker of the lit picture: (value, seconds, random extra seconds). Two slow rises, quick
// double flashes and one long bright one, like lightning over the street.
struct TzFlickerState {
  float Value, Duration, Random;
};
// CreateFlicker turns each entry into one state of the looping animation, in this order, so the
// order here is the playback order.
constexpr TzFlickerState kFlicker[] = {
    {0, 0, 0},      {0, 1.0f, 0},    {0.5f, 0.15f, 0}, {0.5f, 0.2f, 0.1f},  {0, 0.05f, 0},    {0, 0.2f, 0},
    {0.5f, 0.15f, 0}, {0.5f, 0.15f, 0.1f}, {0, 0.05f, 0}, {0, 0.6f, 0.3f}, {0.5f, 0.07f, 0}, {0.5f, 0.1f, 0.05f},
    {0, 0.02f, 0},  {0.5f, 0.07f, 0}, {0.5f, 0.1f, 0.05f}, {0, 0.02f, 0},   {0.9f, 0.01f, 0}, {0.9f, 0.4f, 0.5f},
    {0, 0.1f, 0},   {0, 0.3f, 0},    {0.5f, 0.1f, 0},  {0.5f, 0.15f, 0.05f}, {0, 0.03f, 0},   {0, 0.4f, 0.4f},
};

constexpr char16_t kBackground1[] = u"Misc:Logo\\Menu_1.jpg#PC";
constexpr char16_t kBackground2[] = u"Misc:Logo\\Menu_2.jpg#PC";

}  // namespace

TzsGameMenu::TzsGameMenu() = default;
TzsGameMenu::~TzsGameMenu() = default;

void TzsGameMenu::Initializate() {
  TzStdScene::Initializate();
  if (gRender && gRender->Effects()) {
    TzPostEffectsSettings& effects = gRender->Effects()->mSettings;
    effects.Noise = 0.02f;
    effects.Accumulation = 0;
    effects.Bloom = 0.6f;
    effects.BloomSceneGamma = 0.8f;
  }
  TzSpriteLayer* main = Sprites_Main();
  main->mEnableLightning = true;
  main->mGlobalLightning.MinimumLevel = 0.05f;
  main->mGlobalLightning.Highlight = 3.0f;
  main->mGlobalLightning.LightDirection = {-0.2f, 0.2f, 0.1f};
  main->mGlobalLightning.LightColor = {1, 1, 1};

  TzSpriteLayer* far = Sprites_Background_Far();
  // Both pictures get the same size and fit, so they line up; BK2's alpha is overwritten every
  // frame in Update from the flicker value.
  fBK1 = far->NewImage(kBackground1, TzString(), 0, 0, kSizeViewPort, kSizeKeepAspect, 0);
  fBK2 = far->NewImage(kBackground2, TzString(), 0, 0, kSizeViewPort, kSizeKeepAspect, 0);
  fBK1->FitToTop();
  fBK2->FitToTop();

  fMenu = TzUI_Object::Create<TzsMainMenuWindow>(UI()->MainModality(), this);
  FadeIn(1.0f);
  // When the smoke is skipped, fSmoke_Particles stays null, so Smoke() can return null.
  if (gRender && gRender->mSettings.EffectsQuality > eqLow) CreateSmoke();

  fVersionLabel = TzUI_Object::Create<TzUI_Label>(UI()->MainModality());
  fVersionLabel->SetHeight(20);
  fVersionLabel->SetAlign(alBottom);
  fVersionLabel->ApplyMargins(0, 0, 5, 0);
  fVersionLabel->SetAlignment(taRightJustify);
  fVersionLabel->SetText(u"v" + GetFileVersionString());
  CreateFlicker();
}

void TzsGameMenu::CreateSmoke() {
  const TzRect4f_& view = Sprites_Main()->ViewPort();
  fSmoke_Particles = Sprites_Main()->NewSprite<TzParticlesSprite>();
  TzParticlesSprite* smoke = fSmoke_Particles;
  smoke->mAutoDie = false;
  smoke->SetBlending(bmAlpha);
  smoke->InitParticles(1000);
  smoke->SetupImages(u"Misc:smoke_part.png", u"Misc:smoke_part_n.png");
  // This depends on FitToTop having already placed fBK1. The emitter area is 3 by 3, centred at
  // 34.5% of the view width and 1% of the view height less than BK1's top.
  smoke->mBounds = RectOfCentre(0.345f * view.fWidth, fBK1->mBounds.fTop - 0.01f * view.fHeight, 3, 3);
  smoke->AddParticlesState(0, 0, 0.1f, 0.35f, 0.2f, 0);
  smoke->AddParticlesState(0.5f, 1.3f, 0.1f, 0.35f, 0.2f, 0.2f);
  smoke->AddParticlesState(5.5f, 1.5f, 0.1f, 0.35f, 0.2f, 0.2f);
  smoke->AddParticlesState(6.0f, 1.0f, 0.5f, 0.35f, 0.2f, 0);
  TzParticlesEmitter& emitter = smoke->Particles()->mEmitter;
  emitter.Force = {-0.2f, -0.5f};
  emitter.Torque = 5.0f;
  emitter.TorqueVariation = 1.0f;
  emitter.TorqueRandomDirection = true;
  emitter.TorqueVibration = 0.5f;
  emitter.Speed = {0, -0.5f};
  emitter.LifeTime = 6.0f;
  smoke->mShadingSettings.BlurValue = 1.0f;
  smoke->mShadingSettings.ReduceSaturation = 0;
  smoke->SetShader(stEntityLightA);
  // Emission happens inside the sprite's own update callback, so it runs each time the sprite
  // updates and needs no call from the scene's Update.
  smoke->mOnUpdate = [](TzParticlesSprite& aSmoke) {
    aSmoke.Particles()->EmitAreaPoint(aSmoke.TimeEmit(7, 0), 0, 0, 1.5f, 0, -90, 30, 1.0f, true);
  };
}

void TzsGameMenu::CreateFlicker() {
  fAnim = std::make_unique<TzAnimation>();
  // mLoop makes the sequence restart after its last state, so the flicker never settles.
  for (const TzFlickerState& s : kFlicker) fAnim->AddState({s.Value}, s.Duration, s.Random, false);
  fAnim->mLoop = true;
}

void TzsGameMenu::Update(float aTimeDelta) {
  fAnim->Update(aTimeDelta);
  // With no animated value yet, flash counts as 0: BK2 is fully transparent and the highlight is
  // at its strongest.
  const float flash = fAnim->mValues.empty() ? 0 : fAnim->mValues[0];
  fBK2->mColor.A = flash;
  // Brighter picture, lower highlight: flash 0 gives 4, 0.5 gives 3 and 1 gives 2. The 3.0 set in
  // Initializate lasts only until the first Update.
  Sprites_Main()->mGlobalLightning.Highlight = HighlightOf(flash);
  TzStdScene::Update(aTimeDelta);
}

void TzsGameMenu::Finalizate() {
  // The animation is released before the base class finishes; Update dereferences fAnim without a
  // check, so it must not run after this.
  fAnim.reset();
  TzStdScene::Finalizate();
}
