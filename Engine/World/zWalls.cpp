/*
 * One static body at the origin is begun in the constructor and registered as the world's walls.
 * Every fixture call points the shared physics builder at that body first, then builds a box or
 * circle. Angles are converted from degrees to radians, and builder errors are rethrown prefixed
 * with the object's class name.
 */
#include "World/zWalls.h"

#include <numbers>

TzWalls::TzWalls(TzObject* aParent) : TzEntity(aParent) {
  TzPhysics& physics = fWorld->Physics();
  physics.BeginBody(0, 0, b2_staticBody);
  EndMainBody();
  fWorld->SetWalls(this);
}

// Health changes are ignored entirely.
void TzWalls::SetHealth(long double) {}

b2Fixture* TzWalls::FixtureBox(TzFixtureMaterial aMaterial, float aX, float aY, float aWidth, float aHeight,
                               float aAngle) {
  TzPhysics& physics = fWorld->Physics();
  // The builder is shared, so its current body must be reset here or the fixture would land on
  // whatever body was built last.
  physics.mBody = fMainBody;
  try {
    // For example, 90 degrees becomes pi/2 radians.
    physics.BeginFixture_Box(aX, aY, aWidth, aHeight, aAngle * std::numbers::pi_v<float> / 180.0f);
  } catch (const EzError& e) {
    throw EzError(ObjectClassName(this) + ": " + e.what());
  }
  b2Fixture* f = physics.EndFixture(1, 0, 0);
  SetFixtureMaterial(f, aMaterial);
  return f;
}

b2Fixture* TzWalls::FixtureBall(TzFixtureMaterial aMaterial, float aX, float aY, float aRadius) {
  TzPhysics& physics = fWorld->Physics();
  physics.mBody = fMainBody;
  try {
    physics.BeginFixture_Circle(aX, aY, aRadius);
  } catch (const EzError& e) {
    throw EzError(ObjectClassName(this) + ": " + e.what());
  }
  b2Fixture* f = physics.EndFixture(1, 0, 0);
  SetFixtureMaterial(f, aMaterial);
  return f;
}

b2Fixture* TzWalls::AddWall(TzFixtureMaterial aMaterial, bool aAcceptShadows, float aX, float aY, float aWidth,
                            float aHeight, float aAngle, TzFixtureMembrane aMembrane) {
  b2Fixture* f = FixtureBox(aMaterial, aX, aY, aWidth, aHeight, aAngle);
  SetFixtureMembrane(f, aMembrane);
  SetFixtureMaterial(f, aMaterial);
  // Adds the shadow bit while keeping the fixture's other settings.
  if (aAcceptShadows) SetFixtureSettings(f, FixtureSettings(f) | FixtureSettingBit(fsAcceptShadows));
  return f;
}

void TzWalls::AddDefaultFloorAndWalls(float aWallsDist, float aFloorDist) {
  if (aFloorDist != kNoFloor) AddWall(fmGround, true, 0, aFloorDist == 0 ? 4.7f : aFloorDist, 40, 1, 0, fmmNone);
  // With aWallsDist 10, the 1-wide walls centre at x 10.5 and -10.5, so their inner faces are at
  // 10 and -10.
  AddWall(fmUnknown, false, aWallsDist + 0.5f, 0, 1, 30, 0, fmmLeft);
  AddWall(fmUnknown, false, -(aWallsDist + 0.5f), 0, 1, 30, 0, fmmRight);
}
