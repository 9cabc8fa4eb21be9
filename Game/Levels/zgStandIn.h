// Stand-ins for scenes that are not built yet: a black screen with the scene's name in the
// middle and one log line; any key ends it.
#pragma once

#include "Scene/zStdScene.h"

class TzgStandInScene : public TzStdScene {
 public:
  explicit TzgStandInScene(const char16_t* aName) : fName(aName) {}
  void Initializate() override;
  void KeyUp(uint16_t aKey, TzShiftState aShift) override;

  const char16_t* Name() const { return fName; }

 private:
  const char16_t* fName;
};

// The stand-in registered under aName (a literal that lives as long as the program).
template <const char16_t* aName>
class TzgStandInOf : public TzgStandInScene {
 public:
  TzgStandInOf() : TzgStandInScene(aName) {}
};

inline constexpr char16_t kFirstSectorScene[] = u"TzsS_0001";
inline constexpr char16_t kGameMenuScene[] = u"TzsGameMenu";

// Registers a stand-in under each name of a scene still to come; the real scene replaces it
// when it registers later.
void RegisterStandInScenes();
