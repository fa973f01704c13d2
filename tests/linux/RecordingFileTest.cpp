// Reading a recording on the Linux host: what the system says when a file
// cannot be opened, and what is not a file.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/CpuidRecording.h"
#include "support/ChildProcess.h"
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
  test::ChildProcess child([&](int toParent) {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 2;
    std::string message = "read without an error";
    try {
      ReadCpuidRecording(locked);
    } catch (const RecordingError& error) {
      message = error.what();
    }
    const bool written =
        write(toParent, message.data(), message.size()) == static_cast<ssize_t>(message.size());
    return written ? 0 : 3;
  });
  ASSERT_TRUE(child.Started());
  const std::string message = child.ReadAll();
  const int status = child.Wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(message, locked + ": Permission denied");
  fs::remove_all(dir);
}

// What is not a regular file is refused once opened, without waiting: a FIFO
// with no writer would block a plain open for ever.
TEST(LinuxRecordingFile, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  const fs::path dir = test::NewTemporaryDirectory("quarzel-recording-");
  ASSERT_FALSE(dir.empty());
  const fs::path fifo = dir / "fifo.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const fs::path socketPath = dir / "socket.txt";
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(dir / "folder.txt");
  fs::create_directory_symlink("folder.txt", dir / "link.txt");
  for (const fs::path& path : {fifo, socketPath, dir / "folder.txt", dir / "link.txt"}) {
    try {
      ReadCpuidRecording(path.string());
      ADD_FAILURE() << path << ": read";
    } catch (const RecordingError& error) {
      EXPECT_EQ(error.what(), path.string() + ": not a regular file");
    }
  }
  close(fd);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quarzel
