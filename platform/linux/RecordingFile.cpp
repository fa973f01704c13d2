#include "platform/RecordingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/CpuidRecording.h"
#include "platform/ReportFile.h"

namespace quarzel {

namespace {

std::string Words(int error) { return ": " + FileErrorWords(error); }

// Opens the regular file that `looked` (an O_PATH descriptor) stands for:
// through /proc, which reopens that very file whatever has come to its name
// since; without /proc by its name again, and then only when what opened is
// the file looked at (checked by the caller): a FIFO put at the name in the
// microseconds between would be opened, though never read. -1 with errno set
// when it cannot be opened.
int OpenLookedAt(const std::string& path, int looked) {
  const std::string itself = "/proc/self/fd/" + std::to_string(looked);
  const int fd = open(itself.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

RecordingFile::RecordingFile(const std::string& path) : path_(path) {
  // Looked at before anything is opened: opening a device has effects of its
  // own, and opening a FIFO releases a writer waiting on it, whose data would
  // then be lost. O_PATH opens neither.
  const int looked = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (looked < 0) throw RecordingError(path, Words(errno));
  struct stat seen {};
  const bool lookedAt = fstat(looked, &seen) == 0;
  const int lookError = errno;
  if (!lookedAt || !S_ISREG(seen.st_mode)) {
    close(looked);
    throw RecordingError(path, Words(lookedAt ? kNotARegularFile : lookError));
  }
  const int fd = OpenLookedAt(path, looked);
  const int error = errno;
  close(looked);
  if (fd < 0) throw RecordingError(path, Words(error));
  // What was read is what was looked at: the same file on the same device.
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
    close(fd);
    throw RecordingError(path, ": changed while it was being opened");
  }
  handle_ = fd;
}

RecordingFile::~RecordingFile() { close(static_cast<int>(handle_)); }

size_t RecordingFile::Read(char* into, size_t size) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(handle_), into, size);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) throw RecordingError(path_, Words(errno));
  }
}

}  // namespace quarzel
