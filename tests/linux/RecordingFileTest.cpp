// Reading a recording on the Linux host: what the system says when a file
// cannot be opened.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/CpuidRecording.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

namespace fs = std::filesystem;

// A file that can be looked up but not opened gets the system's reason too.
// The reading runs in a child process as a user without rights to the file:
// the superuser may open any file, and the test must not change its own user.
TEST(LinuxRecordingFile, AFileThatCannotBeOpenedGivesTheSystemsReason) {
  const fs::path dir = test::NewTemporaryDirectory("quarzel-recording-");
  ASSERT_FALSE(dir.empty());
  const std::string locked = (dir / "locked.txt").string();
  std::ofstream(locked) << "CPUID 00000000: 00000001-0-0-0\n";
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0711), 0);  // others may look the file up
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    std::string message = "read without an error";
    try {
      ReadCpuidRecording(locked);
    } catch (const RecordingError& error) {
      message = error.what();
    }
    const bool written =
        write(pipeEnds[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
    _exit(written ? 0 : 3);
  }
  close(pipeEnds[1]);
  std::string message;
  char buffer[256];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(message, locked + ": Permission denied");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quarzel
