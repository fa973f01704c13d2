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

}  // namespace

RecordingFile::RecordingFile(const std::string& path) : path_(path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A socket cannot be opened at all; it is not a file either.
    struct stat info {};
    if (error == ENXIO && stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
      throw RecordingError(path, Words(kNotARegularFile));
    }
    throw RecordingError(path, Words(error));
  }
  struct stat info {};
  const bool read = fstat(fd, &info) == 0;
  const int error = errno;
  if (!read || !S_ISREG(info.st_mode)) {
    close(fd);
    throw RecordingError(path, Words(read ? kNotARegularFile : error));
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
