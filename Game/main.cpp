// The game's entry: one instance, the application, the engine's run, and a clean exit code.
#include <exception>

#include "Core/zApplication.h"
#include "Core/zEngn.h"
#include "Core/zScript.h"
#include "Core/zStrings.h"
#include "Core/zSysUtils.h"
#include "zgItems.h"
#include "zgScenes.h"
#include "Sector/zgGameStatus.h"
#include "Theme/zgTheme.h"
#include "Scene/zScenes.h"
#include "Scene/zStdScene.h"
#include "Platform/zpDisplay.h"
#include "Platform/zpFonts.h"
#include "Platform/zpSystem.h"

namespace {

// The scripted run of "-script FILE", read whole before anything starts; null without one.
// A bad script is reported (file and line) and ends the program with a failure.
bool LoadScript(std::unique_ptr<TzScript>& aScript) {
  if (!IsParamPresent(u"script")) return true;
  zpSetMessageBoxSink(true);  // a scripted run never waits for a person
  const auto fileName = ParamValue(u"script");
  try {
    if (!fileName) throw EzError(std::string("-script needs a file name"));
    aScript = TzScript::LoadFromFile(*fileName);
  } catch (const EzError& e) {
    ShowMessageBox(e.Message());
    return false;
  }
  aScript->Install();
  return true;
}

// The scene "-scene NAME" names, or the one the game starts with.
TzSceneClass StartSceneClass() {
  if (!IsParamPresent(u"scene")) return FindSceneClass(u"TzsInit");
  const auto name = ParamValue(u"scene");
  return name ? FindSceneClass(*name) : nullptr;
}

TzString RegisteredSceneNames() {
  TzString names;
  for (const auto& name : SceneClassNames()) names += (names.empty() ? u"" : u", ") + name;
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  if (!zpAcquireSingleInstance("Vorlan")) return 0;  // another instance runs: leave silently
  zpCloseOnExitSignals(true);                         // SIGTERM/SIGINT shut down like the close box
  RegisterGameScenes();
  RegisterGameItems();
  TzStdScene::SetThemeClass(ThemeClassOf<TzgTheme>());  // every scene's UI wears the game's look
  std::unique_ptr<TzScript> script;
  if (!LoadScript(script)) return 1;

  std::unique_ptr<TzApp> app;
  try {
    app = std::make_unique<TzApp>();
  } catch (const EzStartupFailed&) {
    return 1;
  }
  gApp = app.get();
  // Keeps "LastSector" in the application's settings: it goes before the application does.
  TzgGameStatus status(app->SaveDir(), app->Settings());
  gGameStatus = &status;
  zpAliasShippedFaces(app->MediaDir());
  const TzSceneClass startScene = StartSceneClass();
  if (!startScene) {
    const TzString message = u"Unknown scene \"" + ParamValue(u"scene").value_or(TzString()) +
                             u"\"; registered scenes: " + RegisteredSceneNames();
    app->LogAdd(message);
    app->SetFailed();
    ShowMessageBox(message);
    gGameStatus = nullptr;
    app.reset();
    gApp = nullptr;
    return 1;
  }
  try {
    app->Run([&] {
      if (script) gEngine->SetScript(script.get());
      gEngine->Scenes()->New(startScene);
    });
  } catch (const std::exception& e) {
    // The engine and its display controller are gone by now: the desktop mode is back.
    const TzString message = FromUtf8(e.what());
    app->LogAdd(u"Error: " + message);
    app->SetFailed();
    ShowMessageBox(message);
    gGameStatus = nullptr;
    app.reset();
    gApp = nullptr;
    return 1;
  }
  // A scripted run tells how its frames went and whether every wait was met.
  int exitCode = 0;
  if (script) {
    script->EndOfRun();
    script->ReportFrameTimes();
    exitCode = script->ExitCode();
    if (exitCode != 0) app->SetFailed();
  }
  gGameStatus = nullptr;
  app.reset();
  gApp = nullptr;
  return exitCode;
}
