// Developer sectors for the computer characters, one encounter each on the training ground's
// street (without its dummy): the robot with a hidden find, a charged postman, a sleeping dog
// near a bone, a pilgrim.
#pragma once

#include "Levels/zgLevel.h"

// The street with the hero; each sector adds its character in Populate.
class TzsTestCharacter : public TzLevelScene {
 public:
  TzsTestCharacter(const TzString& aClassName, float aHeroX);
  void Initializate() override;

 protected:
  virtual void Populate() = 0;

 private:
  float fHeroX;
};

class TzsTestRobot : public TzsTestCharacter {
 public:
  TzsTestRobot() : TzsTestCharacter(u"TzsTestRobot", -7) {}

 protected:
  void Populate() override;
};

class TzsTestPostman : public TzsTestCharacter {
 public:
  TzsTestPostman() : TzsTestCharacter(u"TzsTestPostman", -4) {}

 protected:
  void Populate() override;
};

class TzsTestDoggy : public TzsTestCharacter {
 public:
  TzsTestDoggy() : TzsTestCharacter(u"TzsTestDoggy", -4) {}

 protected:
  void Populate() override;
};

class TzsTestPiligrim : public TzsTestCharacter {
 public:
  TzsTestPiligrim() : TzsTestCharacter(u"TzsTestPiligrim", -4) {}

 protected:
  void Populate() override;
};
