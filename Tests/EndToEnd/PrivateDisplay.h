// A virtual X server of the test's own: no other test program's windows, focus or clipboard
// owner on it.
#pragma once

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

class PrivateDisplay {
 public:
  // Starts Xvfb and waits until it takes connections; Name() is empty when it did not start.
  // A sanitized start is slow, so the waits end on the server's answer, not on a fixed time.
  explicit PrivateDisplay(std::chrono::seconds aTimeout = std::chrono::seconds(120)) {
    int fds[2];
    if (pipe(fds) != 0) return;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                     "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The sanitizer build preloads its runtime into our programs; the server and its keymap
    // compiler are not ours, and under that preload the compiler's leak report makes Xvfb quit.
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) envp.push_back(*e);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&fPid, "Xvfb", &actions, nullptr, argv.data(), envp.data()) != 0) fPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + aTimeout;
    std::string number = fPid > 0 ? ReadLine(fds[0], deadline) : "";
    close(fds[0]);
    if (number.empty()) return;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Display* display = XOpenDisplay((":" + number).c_str())) {
        XCloseDisplay(display);
        fName = ":" + number;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~PrivateDisplay() { Stop(SIGTERM); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& Name() const { return fName; }
  // Ends the server at once, as a lost connection does to its clients.
  void Kill() { Stop(SIGKILL); }

 private:
  // The display number Xvfb writes once it listens; empty when it quits first or the time runs out.
  static std::string ReadLine(int aFd, std::chrono::steady_clock::time_point aDeadline) {
    std::string line;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(aDeadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd p{aFd, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return {};
      char c;
      if (read(aFd, &c, 1) != 1) return {};
      if (c == '\n') return line;
      line += c;
    }
  }
  void Stop(int aSignal) {
    if (fPid <= 0) return;
    kill(fPid, aSignal);
    waitpid(fPid, nullptr, 0);
    fPid = -1;
  }

  pid_t fPid = -1;
  std::string fName;
};

}  // namespace e2e
