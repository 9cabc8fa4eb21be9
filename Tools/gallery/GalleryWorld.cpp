/*
 * Simulates a small physics scene and writes five PNG frames of it, each with a debug overlay,
 * printing one line of the runner's state per frame. GalleryBody makes crates and a barrel, and
 * GalleryRunner follows a time-based input script through Drive. Overlay draws fixtures, floor and
 * look-ahead rays, and shadow lines in pixels through the layer's camera. WriteWorldGallery sets
 * up the shader renderer, a lit sprite layer and the walls. It steps the world in fixed steps up
 * to each frame time, then draws the layer, draws the overlay over it, and saves the frame. It
 * removes its temporary media folder on every path.
 */
#include "GalleryWorld.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "Core/zStreams.h"
#include "Core/zStrings.h"
#include "Core/zWindow.h"
#include "Platform/zpSystem.h"
#include "Render/zGLEffects.h"
#include "Render/zGLRender.h"
#include "Render/zGLShader.h"
#include "Resources/zSFS.h"
#include "Scene/zSprites.h"
#include "World/zEnt_Char.h"
#include "World/zWalls.h"
#include "GalleryEffects.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
// Fixed simulation step in seconds; frames are taken only on step boundaries.
constexpr float kStep = 0.02f;
constexpr float kWallsDist = 8;
constexpr float kFloorTop = 4.2f;
constexpr float kLedgeTop = 2.6f;
// One frame in each phase of Drive: walking (below 0.9), jumping (below 1.9), ducking (below 2.7),
// walking or falling (below 4.2), then idle.
constexpr float kFrameTimes[] = {0.5f, 1.2f, 2.3f, 3.2f, 4.4f};

// A wooden crate or a barrel: a shadow entity with one fixture and a flat sprite.
class GalleryBody : public TzShadowEntity {
 public:
  GalleryBody(TzObject* aParent, bool aBarrel) : TzShadowEntity(aParent) {
    // The OR of the bits is an integer, hence the cast back to the enum.
    mSettings = static_cast<TzEntitySettings>(EntitySettingBit(esUseMainBodyPos) | EntitySettingBit(esDropShadows));
    // The barrel's 1.14 sprite matches its 0.57-radius circle fixture; the crate's box fixture
    // uses the same size as its sprite.
    const float size = aBarrel ? 1.14f : 1.045f;
    const TzColor4f color = aBarrel ? TzColor4f{0.35f, 0.38f, 0.42f, 1} : TzColor4f{0.55f, 0.38f, 0.2f, 1};
    TzSpriteLayer* layer = fScene->MainLayer();
    fMainSprite = aBarrel ? static_cast<TzBoxedSprite*>(layer->NewImage(u"Misc:circle.png", u"", 0, 0, size, size, 10))
                          : layer->NewRect(color, 0, 0, size, size, 10);
    fMainSprite->mColor = color;
    TzPhysics& p = fWorld->Physics();
    p.BeginBody(0, 0, b2_dynamicBody);
    // Crates cannot turn; the barrel can, and the overlay's radius line shows its rotation.
    p.mBodyDef.fixedRotation = !aBarrel;
    EndMainBody();
    if (aBarrel)
      p.BeginFixture_Circle(0, 0, 0.57f);
    else
      p.BeginFixture_Box(0, 0, size, size, 0);
    p.EndFixture(aBarrel ? 1.0f : 1.2f, 0, aBarrel ? 20.0f : 40.0f);
    p.SetupFixture(fgPrimary, 0, aBarrel ? fmMetal : fmWood, fmmNone, fdsNormal);
    InitHealth(20, -1);
    SetupShadow(2.5f, 0.3f, aBarrel ? 0.3f : 0.55f, 0.6f);
  }
};

// The test character: walks, jumps, ducks and falls on command. With the "Brann" archive it
// plays his sheets; without it only the overlay shows its body.
class GalleryRunner : public TzCharacterEntity {
 public:
  enum : int32_t { kIdle = 1, kWalk = 3, kFall = 6, kDuck = 7, kJump = 11 };

  GalleryRunner(TzObject* aParent, bool aSheets) : TzCharacterEntity(aParent), fSheets(aSheets) {
    fSpriteScale = 0.007f;
    fZIndex = 50;
    SetCharSize(0.5f, 1.9f);
    InitHealth(100, -1);
    SetupShadow(2.0f, 0.3f, 0.5f, 0.6f);
    ChangeState(kIdle, edRight);
  }

  void StateEnded() override { fStateTimeOut = 1; }
  // Anything closer than 0.5 ahead counts as an obstacle.
  bool HaveObjectAhead() override { return fObjectAheadClosest.Distance < 0.5f; }

  bool ChangeState(int32_t aState, TzEntityDirection aDirection) override {
    // Repeating the current state returns early, so Drive can call this every step without
    // restarting the animation or fStateAge.
    if (aState == fState) return false;
    TzCharacterEntity::ChangeState(aState, aDirection);
    // Drive reads fStateAge to wait 0.2 s into a jump before it may land.
    fStateAge = 0;
    struct Sheet {
      const char16_t* Name;
      uint16_t W, H;
      int32_t First, Last;
      uint8_t Flags;
      TzPoint2f Offset;
    };
    static const Sheet kIdleSheet{u"Brann:idle", 147, 374, 0, 28, afLoop | afKeep, {0, -0.95f}};
    static const Sheet kRunSheet{u"Brann:run", 209, 381, -1, -1, afLoop | afKeep, {-0.15f, -0.95f}};
    static const Sheet kJumpSheet{u"Brann:jump", 196, 425, 0, 26, 0, {0.15f, -1.13f}};
    static const Sheet kDuckSheet{u"Brann:duck", 175, 379, 8, 8, 0, {0.04f, -0.93f}};
    // kFall and kIdle both fall through to the idle sheet.
    const Sheet& s = aState == kWalk ? kRunSheet : aState == kJump ? kJumpSheet : aState == kDuck ? kDuckSheet : kIdleSheet;
    // Without the archive an empty sheet name is passed, while the sizes, frames and flags are
    // still set.
    SetAnimation(fSheets ? s.Name : u"", s.W, s.H, s.First, s.Last, 20, s.Flags);
    fMainSpriteBodyOffset = s.Offset;
    fStateTimeOut = 1;
    UpdateSpriteFromPosition();
    return true;
  }

  // One frame of the input script at time aTime.
  void Drive(float aTime) {
    // More than 0.3 above the floor counts as airborne for the landing and falling checks.
    const bool airborne = fDistToFloor > 0.3f;
    if (aTime < 0.9f) {
      ChangeState(kWalk, edRight);
      Move(3);
    } else if (aTime < 1.9f) {
      // fJumped limits the script to one jump in the 0.9 to 1.9 window.
      if (!fJumped) {
        fJumped = true;
        ChangeState(kJump, edRight);
        BodyJump(2, -9);
      } else if (fState == kJump && fStateAge > 0.2f && !airborne && fMainBody->GetLinearVelocity().y >= 0) {
        ChangeState(kIdle, edRight);
      }
    } else if (aTime < 2.7f) {
      ChangeState(kDuck, edRight);
      SetCompression(0.4f, 0);
    } else if (aTime < 4.2f) {
      // The duck's 0.4 compression is released as soon as the duck phase ends.
      SetCompression(0, 0);
      if (airborne) {
        ChangeState(kFall, edRight);
      } else {
        ChangeState(kWalk, edRight);
        Move(2.5f);
      }
    } else {
      ChangeState(kIdle, edRight);
    }
  }

 private:
  bool fSheets;
  bool fJumped = false;
};

// ---- the debug overlay, in pixels through the main layer's camera ----

class Overlay {
 public:
  Overlay(TzRender& aRender, TzSpriteLayerCamera& aCamera) : r(aRender), fCamera(aCamera) {}

  // Converts world coordinates to pixels with the main layer's camera.
  TzPoint2f Px(b2Vec2 aWorld) const { return fCamera.GlobalToPixels(aWorld.x, aWorld.y); }

  void Line(b2Vec2 aA, b2Vec2 aB, TzColor4f aColor, float aWidth = 1.5f) {
    // The line settings are shared on the renderer; resetting them first drops anything a previous
    // draw left.
    r.mRenderDrawLine = {};
    r.mRenderDrawLine.PointA = Px(aA);
    r.mRenderDrawLine.PointB = Px(aB);
    r.mRenderDrawLine.ColorA = r.mRenderDrawLine.ColorB = aColor;
    r.mRenderDrawLine.LineWidth = aWidth;
    r.DrawLine();
  }

  // fgNothing, and any other group, falls through to violet.
  static TzColor4f GroupColor(TzFixtureGroup aGroup) {
    switch (aGroup) {
      case fgSolid:
        return {0.85f, 0.85f, 0.85f, 1};
      case fgPrimary:
        return {0.3f, 1, 0.4f, 1};
      case fgSecondary:
        return {1, 0.6f, 0.2f, 1};
      case fgNothing:
        break;
    }
    return {0.7f, 0.4f, 1, 1};
  }

  // Every fixture outlined in its group's colour; the solid side of a membrane in yellow.
  void Fixtures(b2World& aWorld) {
    for (b2Body* b = aWorld.GetBodyList(); b; b = b->GetNext())
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        const TzFixtureAttributes a = TzFixtureAttributes::Of(f);
        const TzColor4f c = GroupColor(a.Group);
        const b2Transform& t = b->GetTransform();
        if (f->GetType() == b2Shape::e_circle) {
          const auto* s = static_cast<const b2CircleShape*>(f->GetShape());
          const b2Vec2 centre = b2Mul(t, s->m_p);
          constexpr int kSegments = 20;
          for (int i = 0; i < kSegments; ++i) {
            // Twenty chords of 18 degrees each approximate the circle.
            const float a0 = 2 * std::numbers::pi_v<float> * i / kSegments;
            const float a1 = 2 * std::numbers::pi_v<float> * (i + 1) / kSegments;
            Line(centre + s->m_radius * b2Vec2(std::cos(a0), std::sin(a0)),
                 centre + s->m_radius * b2Vec2(std::cos(a1), std::sin(a1)), c);
          }
          Line(centre, centre + s->m_radius * t.q.GetXAxis(), c);  // shows the rotation
        } else if (f->GetType() == b2Shape::e_polygon) {
          const auto* s = static_cast<const b2PolygonShape*>(f->GetShape());
          for (int i = 0; i < s->m_count; ++i) {
            // The modulo joins the last vertex back to the first.
            const b2Vec2 p0 = b2Mul(t, s->m_vertices[i]), p1 = b2Mul(t, s->m_vertices[(i + 1) % s->m_count]);
            Line(p0, p1, c);
            // The edge whose outward normal points to the membrane's solid side.
            const b2Vec2 n = b2Mul(t.q, s->m_normals[i]);
            // With y downward, a top membrane's solid face has an outward normal of y < -0.5; the
            // 0.5 threshold admits normals within 60 degrees of the axis.
            const bool solid = (a.Membrane == fmmTop && n.y < -0.5f) || (a.Membrane == fmmBottom && n.y > 0.5f) ||
                               (a.Membrane == fmmLeft && n.x < -0.5f) || (a.Membrane == fmmRight && n.x > 0.5f);
            if (solid) Line(p0, p1, {1, 0.9f, 0.1f, 1}, 5);
          }
        }
      }
  }

  // The floor probe's five rays to what each found, the look-ahead rays and the shadow line.
  void Probes(GalleryRunner& aCharacter) {
    const b2Vec2 o = aCharacter.MainBody()->GetPosition();
    const float w = aCharacter.CharWidth();
    // Five floor rays across the body, e.g. for a width w of 0.5 at x offsets -0.5, -0.25, 0, 0.25
    // and 0.5.
    for (float x : {-w, -w * 0.5f, 0.0f, w * 0.5f, w}) {
      aCharacter.CastFloorRay(x);
      const TzBodyRayCast2Floor& f = aCharacter.FloorRayCast();
      const b2Vec2 start(o.x + x, o.y + aCharacter.FloorYOffset());
      // A ray that found nothing is drawn 3 long in darker red.
      const float end = f.Found() ? f.mNearesContact : start.y + 3;
      Line(start, b2Vec2(start.x, end), f.Found() ? TzColor4f{1, 0.2f, 0.2f, 1} : TzColor4f{0.5f, 0.2f, 0.2f, 1});
    }
    aCharacter.CastFloorRay(0);  // leaves the centre ray's result, as the update did
    const float top = aCharacter.BodyRect().Top;
    const float dir = aCharacter.Direction() == edRight ? 1.0f : -1.0f;
    const auto& ahead = aCharacter.ObjectAheadResults();
    for (int k = 0; k < 5; ++k) {
      // Five look-ahead heights, from the body position (k = 0) to its rect's Top (k = 4) in
      // quarters.
      const float y = o.y + top * 0.25f * k;
      // Capped at 20, so a ray that found nothing does not draw across the whole world.
      const float d = std::min(ahead[k].Distance, 20.0f);
      Line(b2Vec2(o.x, y), b2Vec2(o.x + dir * d, y), {0.2f, 0.9f, 1, 1}, 1);
    }
  }

  void ShadowLine(TzShadowEntity& aEntity) {
    const TzBodyRayCast2Floor& f = aEntity.FloorRayCast();
    // Without a shadow contact below kNoFloor there is no line; the negated comparison also
    // rejects NaN.
    if (!(f.mShadowContact < kNoFloor)) return;
    const float y = f.mShadowContact + aEntity.ShadowYOffset();
    const float x = aEntity.Position().X;
    Line(b2Vec2(x - 0.8f, y), b2Vec2(x + 0.8f, y), {1, 0.3f, 1, 1}, 2);
  }

 private:
  TzRender& r;
  TzSpriteLayerCamera& fCamera;
};

}  // namespace

bool WriteWorldGallery(const std::string& aDir, const std::string& aMediaDir) {
  std::random_device rd;
  // A private texture-list folder with a random suffix, removed at the end.
  const auto media = std::filesystem::temp_directory_path() / ("vorlan_gallery_world_" + std::to_string(rd()));
  std::filesystem::create_directories(media);
  std::filesystem::create_directories(aDir);
  bool ok = true;
  try {
    // Shader and effect classes are set before the renderer is built and LoadShadersAndEffects
    // runs.
    SetGLShaderClass(TzGLShader::Create);
    SetGLEffectsClass(TzGLEffects::Create);
    TzSFSLoader archives(FromUtf8(aMediaDir));
    TzRenderContext context = GalleryRenderContext(media, false);
    // Pictures, sheets and shader programs all come from the built archives.
    context.LoadFile = [&](const TzString& aName) -> TzStream* { return archives.LoadFile(aName); };
    // Message boxes are printed to stderr instead of waiting for a reply.
    zpSetMessageBoxHandler([&](const TzString& aText, const TzString& aCaption) {
      std::fprintf(stderr, "gallery: %s %s\n", ToUtf8(aCaption).c_str(), ToUtf8(aText).c_str());
    });
    TzGLRender render(context);
    render.Window()->Show();
    // A failed hardware check only warns; frames are still drawn and saved.
    if (!render.Check()) std::fprintf(stderr, "gallery: the hardware check failed; drawing anyway\n");
    render.LoadShadersAndEffects();
    // Sheets are used only when the "Brann" archive loads; otherwise the runner has an empty
    // animation name.
    const bool sheets = archives.LoadSFS(u"Brann") != nullptr;

    TzSpriteLayer layer;
    layer.Camera().SetZoom({0.8f, 0.8f});
    layer.Camera().SetPosition({0, -0.8f});
    layer.mEnableLightning = true;
    layer.mGlobalLightning.MinimumLevel = 0.35f;
    layer.mGlobalLightning.Highlight = 1;
    layer.mGlobalLightning.LightDirection = {0.2f, 0.4f, -0.5f};
    layer.mGlobalLightning.LightColor = {0.75f, 0.8f, 1};
    // A warm street light over the ledge.
    TzLightSource* lamp = layer.NewLightSource();
    lamp->LightPosition = {2, -2, 2};
    lamp->LightColor = {1, 0.85f, 0.6f, 1};
    lamp->FalloffDistance = 9;
    lamp->Highlight = 3;
    // And a cold one over the crates.
    TzLightSource* neon = layer.NewLightSource();
    neon->LightPosition = {6, -1, 2};
    neon->LightColor = {0.6f, 0.75f, 1, 1};
    neon->FalloffDistance = 8;
    neon->Highlight = 2;

    // The scenery the invisible walls stand for: night sky, street, ledge and slope.
    layer.NewRect({0.09f, 0.11f, 0.2f, 1}, 0, -2, 40, 20, 0);
    // Each sprite repeats the numbers of the wall it stands for: the street rectangle's top edge
    // is at kFloorTop + 3 - 6 / 2 = 4.2. The ledge's 2.75 +/- 0.15 and the slope's -20 degree
    // angle are the same in AddWall below.
    layer.NewRect({0.6f, 0.6f, 0.64f, 1}, 0, kFloorTop + 3, 40, 6, 1);
    layer.NewRect({0.45f, 0.33f, 0.22f, 1}, 2.5f, kLedgeTop + 0.15f, 3, 0.3f, 1);
    TzRect4fSprite* slope = layer.NewRect({0.6f, 0.6f, 0.64f, 1}, -6, 4.2f, 4.5f, 1, 1);
    slope->mAngle = -20;

    TzWorldScene scene(&layer);
    auto world = std::make_unique<TzWorld>(&scene);
    auto* walls = new TzWalls(world.get());
    walls->AddDefaultFloorAndWalls(kWallsDist, 0);
    walls->AddWall(fmWood, true, 2.5f, kLedgeTop + 0.15f, 3, 0.3f, 0, fmmTop);
    walls->AddWall(fmGround, true, -6, 4.2f, 4.5f, 1, -20, fmmNone);
    auto* runner = new GalleryRunner(world.get(), sheets);
    // The body centre starts 0.25 above the floor line; the printed foot adds the 0.25 back.
    runner->SetPosition({-2, kFloorTop - 0.25f});
    std::vector<TzShadowEntity*> bodies;
    for (int i = 0; i < 2; ++i) bodies.push_back(new GalleryBody(world.get(), false));
    // The second crate sits on the first: 3.65 - 2.55 = 1.1, just over the 1.045 crate size.
    bodies[0]->SetPosition({6.2f, 3.65f});
    bodies[1]->SetPosition({6.4f, 2.55f});
    bodies.push_back(new GalleryBody(world.get(), true));
    bodies.back()->SetPosition({-4.2f, 3.6f});
    world->Update(0);

    int frame = 0;
    float time = 0;
    for (float at : kFrameTimes) {
      // The half-step tolerance absorbs float drift in time, e.g. at 0.5 it stops after 25 steps
      // instead of taking a 26th when time reads just under 0.5.
      while (time + kStep * 0.5f < at) {
        // Input for the step is given before the world advances.
        runner->Drive(time);
        world->Update(kStep);
        time += kStep;
      }
      ++frame;
      glClearColor(0, 0, 0, 1);
      glClearStencil(0);
      glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      layer.Draw(kStep);
      // The layer's drawing changes the shading and stencil settings; they are reset so the
      // overlay's lines draw plain and unmasked.
      render.mShadingSettings = TzRenderShadingSettings();
      render.mShadingSettings.GlobalObjectHightlight = 1;
      render.mStencilSettings = TzRenderStencilTestSettings();
      render.Setup(nullptr, nullptr, bmAlpha, stNone);  // plain coloured lines
      Overlay overlay(render, layer.Camera());
      overlay.Fixtures(*world->Physics().mWorld);
      overlay.Probes(*runner);
      overlay.ShadowLine(*runner);
      for (TzShadowEntity* b : bodies) overlay.ShadowLine(*b);
      render.Flush();
      // Frames are named world_1.png to world_5.png in aDir.
      const std::string png = (std::filesystem::path(aDir) / ("world_" + std::to_string(frame) + ".png")).string();
      // The first failed save stops the loop, and the function returns false.
      if (!SaveGalleryFrame(render, png)) {
        ok = false;
        break;
      }
      // The foot is 0.25 below the body centre in world units, converted to pixels so it can be
      // compared with the image.
      const TzPoint2f foot = overlay.Px(b2Vec2(runner->Position().X, runner->Position().Y + 0.25f));
      std::printf("frame %d t=%.2f x=%.3f y=%.3f state=%d dist=%.3f standing=%d foot=%d,%d png=%s\n", frame, time,
                  runner->Position().X, runner->Position().Y, runner->State(), runner->DistToFloor(),
                  static_cast<int>(runner->StandingOnMaterial()), static_cast<int>(std::lround(foot.X)),
                  static_cast<int>(std::lround(foot.Y)), png.c_str());
    }
    world.reset();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gallery: %s\n", e.what());
    ok = false;
  }
  // The handler is cleared after an exception as well, since this runs outside the try.
  zpSetMessageBoxHandler(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(media, ec);
  return ok;
}
