// A test's own child process, with a pipe from the child to the test: for
// what must run as another user, or be ended by a signal mid-way.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

namespace quarzel::test {

class ChildProcess {
 public:
  // Forks; the child runs `body` with the pipe's write end and exits with
  // what it returns. Started() is false when either could not be made.
  explicit ChildProcess(const std::function<int(int toParent)>& body) {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ < 0) {
      close(ends[0]);
      close(ends[1]);
      return;
    }
    if (pid_ == 0) {
      close(ends[0]);
      _exit(body(ends[1]));
    }
    close(ends[1]);
    fromChild_ = ends[0];
  }
  // A child not waited for (a test that stopped early) is ended, so that no
  // test waits for ever on it.
  ~ChildProcess() {
    if (fromChild_ >= 0) close(fromChild_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // `size` bytes from the pipe, waiting for them; fewer only when the child
  // closed its end first.
  std::string Read(size_t size) {
    std::string bytes;
    char buffer[256];
    while (bytes.size() < size) {
      const ssize_t n = read(fromChild_, buffer, std::min(sizeof buffer, size - bytes.size()));
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }
  // Everything the child writes until it ends.
  std::string ReadAll() { return Read(std::string::npos); }

  // The child's wait status, once it has ended; -1 when it cannot be had.
  int Wait() {
    int status = -1;
    if (pid_ > 0 && waitpid(pid_, &status, 0) != pid_) status = -1;
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int fromChild_ = -1;
};

}  // namespace quarzel::test
