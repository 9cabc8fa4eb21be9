// The level's invisible walls and floors: one static body that cannot be hurt, carrying box
// fixtures. The world knows it, so that blows and entity searches pass it by.
#pragma once

#include "World/zEntity.h"

class TzWalls : public TzEntity {
 public:
  // Registers itself as the world's walls.
  explicit TzWalls(TzObject* aParent);

  // The walls cannot be damaged or destroyed by damage.
  void SetHealth(long double aValue) override;

  // Add a fixture to the walls body; it is the physics builder's current fixture afterwards.
  // aAngle in degrees.
  b2Fixture* FixtureBox(TzFixtureMaterial aMaterial, float aX, float aY, float aWidth, float aHeight, float aAngle);
  b2Fixture* FixtureBall(TzFixtureMaterial aMaterial, float aX, float aY, float aRadius);

  // A box with its material, membrane and shadow acceptance, as a level adds its walls.
  b2Fixture* AddWall(TzFixtureMaterial aMaterial, bool aAcceptShadows, float aX, float aY, float aWidth, float aHeight,
                     float aAngle, TzFixtureMembrane aMembrane);
  // The default floor (centre height aFloorDist, 0 meaning 4.7, kNoFloor meaning none), 40 wide,
  // and the side walls at +-(aWallsDist + 0.5), solid from the inside only.
  void AddDefaultFloorAndWalls(float aWallsDist, float aFloorDist);
};
