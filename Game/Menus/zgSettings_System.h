// The system page: the program's version and date and the OpenGL driver's strings. It stores
// nothing.
#pragma once

#include "Menus/zgSettingsPage.h"

class TzsSystemSettingsWindow : public TzgSettingsPage {
 protected:
  void DoCreate() override;
};
