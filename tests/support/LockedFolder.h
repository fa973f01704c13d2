// A folder in which nothing can be removed or renamed any more, as an
// append-only folder holds a temporary file made in it. Linux only.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quarzel::test {

class LockedFolder {
 public:
  LockedFolder() = default;
  ~LockedFolder() { Unlock(); }
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;

  // Root's folder is made append-only (chattr +a), which root too must obey;
  // another user's loses its write permission. False, with the reason in
  // WhyNot(), when it cannot be.
  bool Lock(const std::string& folder) {
    Unlock();
    folder_ = folder;
    if (geteuid() != 0) {
      locked_ = chmod(folder.c_str(), 0555) == 0;
      if (!locked_) why_ = std::strerror(errno);
      return locked_;
    }
    locked_ = SetAppendOnly(true);
    if (!locked_) why_ = std::string("no append-only folders here: ") + std::strerror(errno);
    return locked_;
  }

  const std::string& WhyNot() const { return why_; }

  // The error that removing or renaming a file in it meets.
  static int Code() { return geteuid() == 0 ? EPERM : EACCES; }

  void Unlock() {
    if (!locked_) return;
    locked_ = false;
    if (geteuid() == 0) {
      SetAppendOnly(false);
    } else {
      chmod(folder_.c_str(), 0755);
    }
  }

 private:
  bool SetAppendOnly(bool on) {
    const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    set = set && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    const int error = errno;
    close(fd);
    errno = error;
    return set;
  }

  std::string folder_;
  bool locked_ = false;
  std::string why_;
};

}  // namespace quarzel::test
