// Developer sectors for the computer characters, one encounter each on the training ground's
// street (without its dummy): the robot with a hidden find, a charged postman, a sleeping dog
// near a bone, a pilgrim. What the characters do is written to the log, one line per change
// ("Characters: TzDoggy state 23", "Characters: hero health 52"), so a scripted run can wait on
// it and a test read it.
#pragma once

#include <string>
#include <vector>

#include "Levels/zgLevel.h"
#include "World/zEnt_AIChar.h"

// The street with the hero; each sector adds its character in Populate.
class TzsTestCharacter : public TzLevelScene {
 public:
  TzsTestCharacter(const TzString& aClassName, float aHeroX);
  void Initializate() override;
  void Update(float aTimeDelta) override;

 protected:
  virtual void Populate() = 0;

 private:
  struct Watched {
    TzWeakRef<TzAICharacterEntity> Who;
    std::string Class;
    int32_t State;
  };
  void Report();

  float fHeroX;
  std::vector<Watched> fWatched;
  int fHeroHealth = -1;
  size_t fAcid = 0;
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
