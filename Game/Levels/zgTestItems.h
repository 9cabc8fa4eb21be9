// A developer sector for the items: the training ground with the hero hurt and bleeding,
// carrying a pistol (pocket 1), a magazine, a medkit and lighter fluid, and a brick, a bottle,
// a rag, a knife and the paper lying at his feet.
#pragma once

#include "Levels/zgTraining.h"

class TzsTestItems : public TzsTraining {
 public:
  void Initializate() override;
};
