// An X server of a test's own. Xvfb picks a free display number itself and
// writes it to a pipe (-displayfd), so tests started side by side never ask
// for the same number; the scripts do the same (scripts/xvfb.bash).
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quarzel::test {

class PrivateDisplay {
 public:
  // Starts the server and sets DISPLAY to it; Up() tells whether it came.
  explicit PrivateDisplay(const char* screen = "800x600x24") {
    int told[2];
    if (pipe(told) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(told[0]);
      const std::string fd = std::to_string(told[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(told[1]);
    if (pid_ > 0) {
      const std::string number = ReadLine(told[0]);
      if (number.empty()) {
        Stop();
      } else {
        setenv("DISPLAY", (":" + number).c_str(), 1);
      }
    }
    close(told[0]);
  }
  ~PrivateDisplay() { Stop(); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  bool Up() const { return pid_ > 0; }

 private:
  // The display number, written once the server listens; empty if the
  // server ended or said nothing within 30 seconds.
  static std::string ReadLine(int fd) {
    std::string line;
    pollfd wait{fd, POLLIN, 0};
    char c;
    while (poll(&wait, 1, 30000) == 1 && read(fd, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
    return "";
  }

  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
  }

  pid_t pid_ = 0;
};

}  // namespace quarzel::test
