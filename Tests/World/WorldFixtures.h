// Small entities and a world on a recording scene for the world tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/zLog.h"
#include "World/zEnt_Char.h"
#include "World/zEntity.h"
#include "World/zWalls.h"

// A shadow entity with one box or circle fixture (circle when aHeight is 0).
class Crate : public TzShadowEntity {
 public:
  Crate(TzObject* aParent, float aWidth, float aHeight, b2BodyType aType = b2_dynamicBody,
           TzFixtureGroup aGroup = fgPrimary, TzFixtureMaterial aMaterial = fmWood)
      : TzShadowEntity(aParent) {
    TzPhysics& p = fWorld->Physics();
    p.BeginBody(0, 0, aType);
    p.mBodyDef.fixedRotation = true;
    EndMainBody();
    if (aHeight > 0)
      p.BeginFixture_Box(0, 0, aWidth, aHeight, 0);
    else
      p.BeginFixture_Circle(0, 0, aWidth * 0.5f);
    p.EndFixture(1, 0, 20);
    p.SetupFixture(aGroup, 0, aMaterial, fmmNone, fdsNormal);
  }
  // A default-constructible class for NewEntity: a 1 x 1 crate.
  explicit Crate(TzObject* aParent) : Crate(aParent, 1, 1) {}
};

class TestCharacter : public TzCharacterEntity {
 public:
  explicit TestCharacter(TzObject* aParent) : TzCharacterEntity(aParent) { InitHealth(100, -1); }
  void StateEnded() override { ++mStateEnded; }
  bool HaveObjectAhead() override { return false; }
  using TzCharacterEntity::fFloorRayCastNormal;
  using TzCharacterEntity::fState;
  int mStateEnded = 0;
};

// A world with walls on a scene that records its effects. The floor's top is at 4.2.
struct WorldFixture {
  TzWorldScene Scene;
  std::unique_ptr<TzWorld> World = std::make_unique<TzWorld>(&Scene);
  TzWalls* Walls = new TzWalls(World.get());

  WorldFixture(bool aFloor = true) {
    if (aFloor) Walls->AddDefaultFloorAndWalls(10, 0);
  }
  template <class T, class... Args>
  T* Add(float aX, float aY, Args&&... aArgs) {
    T* e = new T(World.get(), std::forward<Args>(aArgs)...);
    e->SetPosition({aX, aY});
    e->Update(0);
    return e;
  }
  void Run(int aFrames, float aDelta = 0.01f) {
    for (int i = 0; i < aFrames; ++i) World->Update(aDelta);
  }
};

struct LogCapture {
  std::vector<TzString> Lines;
  LogCapture() {
    SetLogSink([this](const TzString& aLine) { Lines.push_back(aLine); });
  }
  ~LogCapture() { SetLogSink(nullptr); }
  int Count(std::u16string_view aPart) const {
    int n = 0;
    for (const TzString& l : Lines) n += l.find(aPart) != TzString::npos;
    return n;
  }
};
