#include "platform/ReportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quarzel {

namespace {

// The temporary file sits in the same directory as the report, so that the
// rename cannot cross file systems.
std::string TemporaryPattern(const std::string& name) {
  const size_t slash = name.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  return directory + "." + base + ".XXXXXX";
}

// A freshly created file gets the permissions a plain create would give it;
// mkstemp's own are private to the user.
mode_t CreationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The permissions of the new report. An earlier report keeps its own; one
// made read-only stays as it is, as it would if it were opened for writing.
// Whatever else sits at the name (a link, nothing) gets a plain file's.
mode_t ReplacementMode(const std::string& name) {
  struct stat existing {};
  if (lstat(name.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return CreationMode();
  if (access(name.c_str(), W_OK) != 0) throw EInOutError(errno);
  return existing.st_mode & 07777;
}

void WriteAll(int fd, const std::string& bytes) {
  const char* next = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw EInOutError(errno);
    }
    next += written;
    left -= static_cast<size_t>(written);
  }
}

// The temporary file until it has been renamed: removed when anything fails.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& pattern) : path_(pattern.begin(), pattern.end()) {
    path_.push_back('\0');
    fd_ = mkstemp(path_.data());
    if (fd_ < 0) throw EInOutError(errno);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (!renamed_) unlink(path_.data());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Descriptor() const { return fd_; }

  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw EInOutError(errno);
  }

  void RenameTo(const std::string& name) {
    if (rename(path_.data(), name.c_str()) != 0) throw EInOutError(errno);
    renamed_ = true;
  }

 private:
  std::vector<char> path_;
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace

EInOutError::EInOutError(int errorCode)
    : std::runtime_error(std::strerror(errorCode)), errorCode_(errorCode) {}

void WriteReportFile(const std::string& name, const std::string& bytes) {
  const mode_t mode = ReplacementMode(name);
  TemporaryFile file(TemporaryPattern(name));
  if (fchmod(file.Descriptor(), mode) != 0) throw EInOutError(errno);
  WriteAll(file.Descriptor(), bytes);
  // On the disk before the rename makes it the report: a crash right after
  // must not leave an empty file where the earlier report was.
  if (fsync(file.Descriptor()) != 0) throw EInOutError(errno);
  file.Close();
  file.RenameTo(name);
}

}  // namespace quarzel
