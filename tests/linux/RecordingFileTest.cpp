// Reading a recording on the Linux host: what the system says when a file
// cannot be opened, and what is not a file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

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

// What is not a regular file is refused without ever being opened: a FIFO
// with no writer would block a plain open for ever, one with a writer waiting
// would release it (and lose what it writes), and a device's open has effects
// of its own. The system tells every open of a file watched with inotify.
TEST(LinuxRecordingFile, WhatIsNotARegularFileIsRefusedWithoutBeingOpened) {
  const fs::path dir = test::NewTemporaryDirectory("quarzel-recording-");
  ASSERT_FALSE(dir.empty());
  const fs::path fifo = dir / "fifo.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const fs::path waited = dir / "waited.txt";  // a FIFO a writer waits on
  ASSERT_EQ(mkfifo(waited.c_str(), 0644), 0);
  const fs::path socketPath = dir / "socket.txt";
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(dir / "folder.txt");
  fs::create_directory_symlink("folder.txt", dir / "link.txt");
  std::vector<fs::path> paths = {fifo, waited, socketPath, dir / "folder.txt", dir / "link.txt"};
  // The null device's numbers, on a node of our own: the system's own nodes
  // are never tried.
  const fs::path device = dir / "device.txt";
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    paths.push_back(device);
  } else {
    std::cout << "[ SKIPPED  ] a device: " << std::strerror(errno) << "\n";
  }
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  for (const fs::path& path : paths) {
    if (path != socketPath) {
      ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN), 0) << path;
    }
  }
  test::ChildProcess writer([&](int) {
    const int end = open(waited.c_str(), O_WRONLY | O_CLOEXEC);
    const std::string data = "CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n";
    return end >= 0 && write(end, data.data(), data.size()) == static_cast<ssize_t>(data.size())
               ? 0
               : 1;
  });
  ASSERT_TRUE(writer.Started());

  for (const fs::path& path : paths) {
    try {
      ReadCpuidRecording(path.string());
      ADD_FAILURE() << path << ": read";
    } catch (const RecordingError& error) {
      EXPECT_EQ(error.what(), path.string() + ": not a regular file");
    }
  }
  char events[4096];
  EXPECT_EQ(read(watch, events, sizeof events), -1) << "something was opened";
  close(watch);
  // The writer still waits, and what it writes reaches the reader it waited
  // for, whole.
  std::ifstream reader(waited);
  const CpuidRecording leaves = ParseCpuidRecording(reader, waited.string());
  EXPECT_EQ(leaves, CpuidRecording(test::OneProcessor({{0, test::VendorLeaf(1, "GenuineIntel")}})));
  const int status = writer.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(fd);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quarzel
