/*
 * Shows read-only rows of name and value: the program's version with the executable's date, then
 * the OpenGL driver's vendor, renderer and versions.
 */
#include "Menus/zgSettings_System.h"

#include "Core/zSysInfo.h"
#include "Core/zUtils.h"
#include "Platform/zpSystem.h"
#include "UI/zUI_Controls.h"

void TzsSystemSettingsWindow::DoCreate() {
  TzgSettingsPage::DoCreate();
  const TzDriverInfo driver = ReadDriverInfo();
  const std::pair<const char16_t*, TzString> pairs[] = {
      {u"Vorlan version:", GetFileVersionString() + u" - " + zpDateString(GetExeFileDate())},
      {u"Vendor:", driver.Vendor},
      {u"Renderer:", driver.Renderer},
      {u"OpenGL version:", driver.Version},
      {u"GLSL version:", driver.GLSLVersion},
  };
  // Rows start at 50 and step by 30, so the five rows sit at 50, 80, 110, 140 and 170.
  float top = 50;
  for (const auto& [name, value] : pairs) {
    NewRowLabel(this, name, 20, top, 150);
    auto* label = TzUI_Object::Create<TzUI_Label>(this);
    label->SetBounds(180, top, 300, 25);
    label->SetText(value);
    top += 30;
  }
}
