// The application: folders, settings, log, language, and the start-up and shut-down of
// the whole program around the engine.
#pragma once

#include <cstdio>
#include <memory>

#include "zIniFile.h"
#include "zTypes.h"

class TzEngine;

// Start-up could not complete (the log could not be created); the message was shown.
class EzStartupFailed : public EzError {
 public:
  using EzError::EzError;
};

class TzApp {
 public:
  // Start-up: folders, settings, log, "safe" switch, language. Throws EzStartupFailed when
  // the log cannot be created (after showing the reason).
  TzApp();
  // Shut-down: saves the language table, logs "Correctly finished", closes log and settings.
  ~TzApp();
  TzApp(const TzApp&) = delete;
  TzApp& operator=(const TzApp&) = delete;

  // Runs the whole game; returns when the main loop has ended and the engine is freed.
  void Run(const TzCallback& aEnterPoint);
  void LogAdd(const TzString& aText);
  void LogAddDelimiter();

  const TzString& WorkDir() const { return fWorkDir; }
  const TzString& MediaDir() const { return fMediaDir; }
  const TzString& SaveDir() const { return fSaveDir; }
  const TzString& LangDir() const { return fLangDir; }
  const TzString& Title() const { return fTitle; }
  TzIniFile& Settings() { return *fSettings; }
  bool ShowCursor() const { return fShowCursor; }
  void SetShowCursor(bool aValue);
  const TzString& Language() const { return fLanguage; }
  // Loads the table of that language; a name that is not a plain file name is replaced by
  // the user's default language.
  void SetLanguage(const TzString& aValue);
  // Starts the updater beside the program, without waiting for it.
  void UpdateGameFiles();
  // The run ended by an error: shut-down does not log "Correctly finished".
  void SetFailed() { fFailed = true; }

 private:
  void InstallFonts();
  void DeleteOldUpdater();
  void RemoveStaleTemporaries();
  void CheckVersion();
  void UpdateVersion() {}
  void SetSafeSettings();
  TzString LanguageFile() const;

  TzString fTitle;
  TzString fWorkDir;
  TzString fMediaDir;
  TzString fSaveDir;
  bool fShowCursor = true;
  std::unique_ptr<TzIniFile> fSettings;
  std::FILE* fLog = nullptr;
  TzString fLanguage;
  TzString fLangDir;
  bool fFailed = false;
};

extern TzApp* gApp;
