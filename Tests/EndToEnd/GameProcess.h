// Runs our real programs (the game from a private copy of its folder, pcinfo, the tools) and
// reads what they leave.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include "VorlanPaths.h"

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

// A temporary game folder holding a copy of the program (the game keeps its files beside it).
class GameFolder {
 public:
  GameFolder() {
    std::random_device rd;
    fDir = fs::temp_directory_path() / ("vorlan-e2e-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(fDir);
    fs::copy_file(fs::path(VORLAN_BIN_DIR) / "game", fDir / "game");
    const fs::path media = fs::path(VORLAN_BIN_DIR) / "Media";
    if (fs::exists(media)) fs::create_directory_symlink(media, fDir / "Media");
  }
  ~GameFolder() {
    std::error_code ec;
    fs::remove_all(fDir, ec);
  }
  const fs::path& Dir() const { return fDir; }

  // Turns the shared Media link into a folder of links to the build's files but those aLeaveOut
  // names, so a run may write or replace them (the texture cache, an archive) for itself alone.
  template <class F>
  fs::path UnshareMedia(F aLeaveOut) const {
    const fs::path media = fDir / "Media";
    const fs::path real = fs::read_symlink(media);
    fs::remove(media);
    fs::create_directory(media);
    for (const auto& e : fs::directory_iterator(real)) {
      const std::string name = e.path().filename().string();
      if (!aLeaveOut(name)) fs::create_symlink(e.path(), media / name);
    }
    return media;
  }
  fs::path Game() const { return fDir / "game"; }

  void WriteFile(const std::string& aName, const std::string& aText) const {
    std::ofstream f(fDir / aName, std::ios::binary);
    f << aText;
  }
  std::string ReadFile(const std::string& aName) const {
    std::ifstream f(fDir / aName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // zLog.txt is UTF-16LE with CR LF; returned as UTF-8 lines (ASCII and Cyrillic are enough).
  std::vector<std::string> LogLines() const {
    const std::string raw = ReadFile("zLog.txt");
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
      const unsigned c = static_cast<unsigned char>(raw[i]) | (static_cast<unsigned char>(raw[i + 1]) << 8);
      if (c == '\r') continue;
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else if (c < 0x80) {
        line += static_cast<char>(c);
      } else if (c < 0x800) {
        line += static_cast<char>(0xC0 | (c >> 6));
        line += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        line += static_cast<char>(0xE0 | (c >> 12));
        line += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        line += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }
  bool LogHas(const std::string& aLine) const {
    for (const auto& l : LogLines())
      if (l == aLine) return true;
    return false;
  }
  // Copies the run's screenshots under the build's "screenshots/aUnder", kept for people to look
  // at; returns how many there were.
  int KeepScreenshots(const std::string& aUnder) const {
    const fs::path out = fs::path(VORLAN_BIN_DIR).parent_path() / "screenshots" / aUnder;
    fs::create_directories(out);
    int shots = 0;
    for (const auto& entry : fs::directory_iterator(fDir))
      if (entry.path().extension() == ".png") {
        fs::copy_file(entry.path(), out / entry.path().filename(), fs::copy_options::overwrite_existing);
        ++shots;
      }
    return shots;
  }

 private:
  fs::path fDir;
};

// How to start a program: its environment is the test's, changed by Env and Unset.
struct ProcessLaunch {
  std::string Program;
  std::vector<std::string> Args;
  std::map<std::string, std::string> Env;  // added or replaced
  std::vector<std::string> Unset;          // removed
  std::string WorkDir;                     // empty: the test's own
  std::string StdoutFile, StderrFile;      // empty: the test's own streams
};

// One running program (the game, or another of ours).
class GameProcess {
 public:
  GameProcess(const GameFolder& aFolder, const std::vector<std::string>& aArgs,
              const std::map<std::string, std::string>& aEnv = {})
      : GameProcess(GameLaunch(aFolder, aArgs, aEnv)) {}

  explicit GameProcess(const ProcessLaunch& aLaunch) {
    std::vector<std::string> args{aLaunch.Program};
    args.insert(args.end(), aLaunch.Args.begin(), aLaunch.Args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string kv = *e;
      const size_t eq = kv.find('=');
      if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : aLaunch.Env) env[k] = v;
    for (const auto& k : aLaunch.Unset) env.erase(k);
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!aLaunch.WorkDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, aLaunch.WorkDir.c_str());
    if (!aLaunch.StdoutFile.empty())
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, aLaunch.StdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!aLaunch.StderrFile.empty())
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, aLaunch.StderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) fPid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~GameProcess() {
    if (fPid > 0 && !fExitCode) {
      kill(fPid, SIGKILL);
      int status;
      waitpid(fPid, &status, 0);
    }
  }
  bool Started() const { return fPid > 0; }
  pid_t Pid() const { return fPid; }

  // Waits for the exit; the exit code, or nothing on a timeout (or death by a signal: -signal).
  std::optional<int> Wait(std::chrono::seconds aTimeout = std::chrono::seconds(60)) {
    if (fExitCode) return fExitCode;
    const auto deadline = std::chrono::steady_clock::now() + aTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const pid_t r = waitpid(fPid, &status, WNOHANG);
      if (r == fPid) {
        fExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return fExitCode;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }
  void Signal(int aSignal) { kill(fPid, aSignal); }

  // The game of aFolder with the test environment (null audio, message boxes to stderr).
  static ProcessLaunch GameLaunch(const GameFolder& aFolder, const std::vector<std::string>& aArgs,
                              const std::map<std::string, std::string>& aEnv) {
    ProcessLaunch launch;
    launch.Program = aFolder.Game().string();
    launch.Args = aArgs;
    launch.Env = {{"VORLAN_MESSAGEBOX", "stderr"},
                {"ALSOFT_DRIVERS", "null"},
                {"SDL_AUDIODRIVER", "dummy"},
                {"VORLAN_INSTANCE", aFolder.Dir().filename().string()}};  // a private single-instance name
    for (const auto& [k, v] : aEnv) launch.Env[k] = v;
    return launch;
  }

 private:
  pid_t fPid = -1;
  std::optional<int> fExitCode;
};

// How a run ended: the exit code (-1000 when it did not end) and what it wrote to standard error.
struct RunResult {
  int ExitCode = -1000;
  std::string Stderr;
  std::string Stdout;
};

// Runs aLaunch until it ends, its standard error going to aFolder's "stderr.txt" (and its
// standard output to "stdout.txt" unless the launch names a file for it).
inline RunResult RunToEnd(const GameFolder& aFolder, ProcessLaunch aLaunch, std::chrono::seconds aTimeout) {
  aLaunch.StderrFile = (aFolder.Dir() / "stderr.txt").string();
  if (aLaunch.StdoutFile.empty()) aLaunch.StdoutFile = (aFolder.Dir() / "stdout.txt").string();
  GameProcess game(aLaunch);
  EXPECT_TRUE(game.Started());
  const auto code = game.Wait(aTimeout);
  EXPECT_TRUE(code.has_value()) << "the game did not end";
  std::ifstream out(aLaunch.StdoutFile, std::ios::binary);
  return {code.value_or(-1000), aFolder.ReadFile("stderr.txt"), std::string(std::istreambuf_iterator<char>(out), {})};
}

// Waits until aFolder's log holds aLine (or the timeout passes).
inline bool WaitForLogLine(const GameFolder& aFolder, const std::string& aLine,
                           std::chrono::seconds aTimeout = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + aTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (aFolder.LogHas(aLine)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace e2e
