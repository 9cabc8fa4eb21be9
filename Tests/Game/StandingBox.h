// A static box standing on its origin (its bottom there) that keeps its health: something for
// blows, shots and look-aheads to meet.
#pragma once

#include "World/zEntity.h"

class StandingBox : public TzShadowEntity {
 public:
  StandingBox(TzObject* aParent, float aWidth, float aHeight) : TzShadowEntity(aParent) {
    TzPhysics& p = fWorld->Physics();
    p.BeginBody(0, 0, b2_staticBody);
    EndMainBody();
    p.BeginFixture_Box(0, -aHeight / 2, aWidth, aHeight, 0);
    p.EndFixture(1, 0, 20);
    p.SetupFixture(fgPrimary, 0, fmWood, fmmNone, fdsNormal);
    mSettings = 0;  // no esAutoDie
    InitHealth(1000, -1);
  }
};
