/*
 * Sets up the program's surroundings before the engine exists and takes them down after it ends.
 * The constructor fixes the folders under the program directory, opens the settings and the log,
 * sends the shared log sink into the log, removes leftovers and loads the language. Run then
 * creates the engine, gives it the entry point and stays in the engine's loop until it returns.
 * The destructor saves the language table, unhooks the sink and closes the log last.
 */
#include "zApplication.h"

#include <cerrno>
#include <cstring>

#include "zEngn.h"
#include "zLangUtils.h"
#include "zLog.h"
#include "zRenderSettings.h"
#include "zStrings.h"
#include "zSysUtils.h"
#include "zUtils.h"
#include "Platform/zpDisplay.h"
#include "Platform/zpFiles.h"
#include "Platform/zpSystem.h"

TzApp* gApp = nullptr;

namespace {
const TzString kUpdater = u"zUpdate.exe";
const TzString kOldUpdater = u"zUpdate_old.exe";
}  // namespace

TzApp::TzApp() {
  // The log is not open yet, so nothing about this deletion is logged.
  DeleteOldUpdater();
  fShowCursor = true;
  fTitle = u"Vesperland";
  fWorkDir = zpProgramDir();
  // The settings must exist before SetLanguage at the end of the constructor reads the
  // System/Language key from them.
  fSettings = std::make_unique<TzIniFile>(fWorkDir + u"zSettings.ini");
  fMediaDir = fWorkDir + u"Media" + kPathDelim;
  fSaveDir = fWorkDir + u"Save" + kPathDelim;
  fLangDir = fWorkDir + u"Lang" + kPathDelim;
  zpForceDirectories(fMediaDir);
  zpForceDirectories(fSaveDir);
  zpForceDirectories(fLangDir);

  const TzString logName = fWorkDir + u"zLog.txt";
  // "wb" truncates the previous run's log on each start; binary mode lets LogAdd's own CR LF bytes
  // through unchanged.
  fLog = std::fopen(ToUtf8(logName).c_str(), "wb");
  if (!fLog) {
    const TzString message = u"Cannot create file \"" + logName + u"\". " + FromUtf8(std::strerror(errno));
    ShowMessageBox(message);
    // A throwing constructor runs no destructor, and fLog is null here, so there is no file to
    // close.
    throw EzStartupFailed(message);
  }
  std::setvbuf(fLog, nullptr, _IONBF, 0);  // every line reaches the file at once
  // From here on, log calls reach this file. The destructor clears the sink before closing the
  // file, so no later call writes to a closed stream.
  SetLogSink([this](const TzString& aText) { LogAdd(aText); });

  LogAdd(u"Vorlan started: " + zpNowDateTimeString());
  LogAddDelimiter();
  RemoveStaleTemporaries();
  // The "safe" switch overwrites the render settings before the engine reads them.
  if (IsParamPresent(u"safe")) SetSafeSettings();
  SetLanguage(fSettings->ReadString(u"System", u"Language", TzLanguage::SysteLanguage()));
}

TzApp::~TzApp() {
  try {
    // A failure to save is logged rather than left to escape the destructor.
    if (!fLanguage.empty()) gLanguage->SaveToFile(LanguageFile());
  } catch (const EzError& e) {
    LogAdd(e.Message());
  }
  LogAddDelimiter();
  LogAdd(fFailed ? u"Finished with an error" : u"Correctly finished");
  SetLogSink({});
  if (fLog) std::fclose(fLog);
}

void TzApp::Run(const TzCallback& aEnterPoint) {
  CheckVersion();
  InstallFonts();
  LogAdd(u"Creating engine...");
  auto engine = std::make_unique<TzEngine>();
  // gEngine is set before the entry point and the loop run, so code they reach finds the engine.
  // The local owner frees it when Run returns.
  gEngine = engine.get();
  engine->SetEnterPoint(aEnterPoint);
  SetShowCursor(false);
  LogAdd(u"Running engine...");
  engine->Run();
}

// Writes UTF-16 little-endian, low byte first: u'A' (0x0041) becomes 0x41 0x00. CR LF follows in
// the same encoding, so the reserve of (size + 2) * 2 bytes covers the line. The stream is
// unbuffered, and there is one fwrite per line.
void TzApp::LogAdd(const TzString& aText) {
  if (!fLog) return;
  std::string bytes;
  bytes.reserve((aText.size() + 2) * 2);
  auto put = [&bytes](char16_t c) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  };
  for (char16_t c : aText) put(c);
  put(u'\r');
  put(u'\n');
  std::fwrite(bytes.data(), 1, bytes.size(), fLog);
}

void TzApp::LogAddDelimiter() { LogAdd(TzString(64, u'-')); }

void TzApp::SetShowCursor(bool aValue) {
  if (aValue == fShowCursor) return;
  fShowCursor = aValue;
  zpShowSystemCursor(aValue);
}

void TzApp::SetLanguage(const TzString& aValue) {
  // The name comes from the settings and becomes a path: it must stay in the Lang folder.
  fLanguage = zpIsPlainFileName(aValue) ? aValue : TzLanguage::SysteLanguage();
  gLanguage->LoadFromFile(LanguageFile());
}

TzString TzApp::LanguageFile() const { return zpResolveCaseInsensitive(fLangDir, fLanguage + u".lng"); }

void TzApp::UpdateGameFiles() {
  if (!zpStartProgram(fWorkDir + kUpdater)) LogAdd(u"Updater not started: " + fWorkDir + kUpdater);
}

void TzApp::InstallFonts() {
  LogAdd(u"Installing fonts...");
  for (const TzString& name : zpFindFiles(fMediaDir, u"*.ttf")) {
    // Checked between fonts.
    if (zpExitSignalCloseRequested()) return;  // between files: the run is ending anyway
    InstallFont(fMediaDir + name);
  }
}

void TzApp::RemoveStaleTemporaries() {
  // What a run killed while it rewrote settings, tables, saves or archives left behind.
  for (const TzString& dir : {fWorkDir, fMediaDir, fSaveDir, fLangDir})
    if (const int removed = zpRemoveStaleTemporaries(dir))
      LogAdd(u"Removed " + IntToStr(removed) + u" unfinished temporary file(s) in " + dir);
}

void TzApp::DeleteOldUpdater() { zpDeleteFile(zpProgramDir() + kOldUpdater); }

void TzApp::CheckVersion() {
  const TzString version = GetFileVersionString();
  // An unmatched stored version, including the empty default on a first run, leads to
  // UpdateVersion and the new version being written.
  if (fSettings->ReadString(u"System", u"Version", TzString()) == version) return;
  LogAdd(u"Updating engine version...");
  UpdateVersion();
  fSettings->WriteString(u"System", u"Version", version);
}

void TzApp::SetSafeSettings() { WriteSafeRenderSettings(*fSettings); }
