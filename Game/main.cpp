// The game's entry: one instance, the application, the engine's run, and a clean exit code.
#include <exception>

#include "Core/zApplication.h"
#include "Core/zStrings.h"
#include "Core/zSysUtils.h"
#include "Platform/zpDisplay.h"
#include "Platform/zpFonts.h"
#include "Platform/zpSystem.h"

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  if (!zpAcquireSingleInstance("Vorlan")) return 0;  // another instance runs: leave silently
  zpCloseOnExitSignals(true);                         // SIGTERM/SIGINT shut down like the close box

  std::unique_ptr<TzApp> app;
  try {
    app = std::make_unique<TzApp>();
  } catch (const EzStartupFailed&) {
    return 1;
  }
  gApp = app.get();
  zpAliasShippedFaces(app->MediaDir());
  try {
    app->Run(nullptr);
  } catch (const std::exception& e) {
    // The engine and its display controller are gone by now: the desktop mode is back.
    const TzString message = FromUtf8(e.what());
    app->LogAdd(u"Error: " + message);
    app->SetFailed();
    ShowMessageBox(message);
    app.reset();
    gApp = nullptr;
    return 1;
  }
  app.reset();
  gApp = nullptr;
  return 0;
}
