#include "platform/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quarzel {

namespace {

constexpr char kBootIdFile[] = "/proc/sys/kernel/random/boot_id";

}  // namespace

std::optional<std::string> BootIdentity() {
  const int fd = open(kBootIdFile, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[64];
  const ssize_t got = read(fd, text, sizeof text);
  close(fd);
  if (got <= 0) return std::nullopt;
  std::string id(text, static_cast<size_t>(got));
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  if (id.empty()) return std::nullopt;
  return id;
}

std::optional<std::string> RuntimeFolder() {
  if (geteuid() == 0) return "/run/quarzel";
  // Only an absolute path: a relative one would name a folder below the
  // current one, which is no runtime folder.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return std::nullopt;
  return std::string(runtime) + "/quarzel";
}

bool PrepareOwnFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat at {};
  return lstat(folder.c_str(), &at) == 0 && S_ISDIR(at.st_mode) && at.st_uid == geteuid() &&
         (at.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<std::string> ReadOwnFile(const std::string& path, size_t limit) {
  // Looked at before it is opened, without following a link: a FIFO's open
  // would release a writer waiting on it, a device's has effects of its own.
  const int looked = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (looked < 0) return std::nullopt;
  struct stat seen {};
  const bool own = fstat(looked, &seen) == 0 && S_ISREG(seen.st_mode) && seen.st_uid == geteuid() &&
                   static_cast<size_t>(seen.st_size) <= limit;
  // The very file looked at, whatever has come to its name since.
  const int fd = own ? open(("/proc/self/fd/" + std::to_string(looked)).c_str(),
                            O_RDONLY | O_NOCTTY | O_CLOEXEC)
                     : -1;
  close(looked);
  if (fd < 0) return std::nullopt;
  std::string text(limit + 1, '\0');
  size_t size = 0;
  ssize_t got = 0;
  while (size < text.size() && ((got = read(fd, text.data() + size, text.size() - size)) > 0 ||
                                (got < 0 && errno == EINTR))) {
    if (got > 0) size += static_cast<size_t>(got);
  }
  close(fd);
  // A file that grew past the limit while it was read is not the one looked
  // at; a failed read gives nothing.
  if (got < 0 || size > limit) return std::nullopt;
  return text.substr(0, size);
}

void RemoveOthersFile(const std::string& path) {
  struct stat at {};
  if (lstat(path.c_str(), &at) != 0 || at.st_uid == geteuid()) return;
  if (S_ISREG(at.st_mode) || S_ISLNK(at.st_mode)) unlink(path.c_str());
}

}  // namespace quarzel
