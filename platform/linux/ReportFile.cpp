#include "platform/ReportFile.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <random>

namespace quarzel {

namespace {

BeforeReplaceHook beforeReplace = nullptr;

[[noreturn]] void Fail(const std::string& name, int code) { throw EInOutError(name, code); }

// A freshly created file gets the permissions a plain create would give it.
mode_t CreationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Looks at the name as `sed -i` does, through any links to what it finally
// names, and gives the permissions of the new report. Only a regular file, or
// nothing (a dangling link too), may be replaced; a read-only one is not, as
// it would not be opened for writing. An earlier report keeps its permissions
// but setuid and setgid, which a file written by someone else must not gain;
// whatever else sits at the name (a link, nothing) gets a plain file's.
mode_t ReplacementMode(const std::string& name) {
  struct stat named {};
  if (stat(name.c_str(), &named) != 0) {
    if (errno != ENOENT) Fail(name, errno);
    // "missing/" names a folder, which no file can be made as.
    if (name.ends_with('/')) Fail(name, EISDIR);
    return CreationMode();
  }
  if (!S_ISREG(named.st_mode)) Fail(name, kNotARegularFile);
  if (access(name.c_str(), W_OK) != 0) Fail(name, errno);
  struct stat at {};
  if (lstat(name.c_str(), &at) != 0 || !S_ISREG(at.st_mode)) return CreationMode();
  return at.st_mode & 07777 & ~(S_ISUID | S_ISGID);
}

void WriteAll(const std::string& name, int fd, const std::string& bytes) {
  const char* next = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail(name, errno);
    }
    next += written;
    left -= static_cast<size_t>(written);
  }
}

// ---- the temporary file and the signals that would leave it behind ---------

// The temporary file an interrupting signal removes: a descriptor of its
// folder and its name there. Both change only while the signals are blocked.
volatile sig_atomic_t pendingFolder = -1;
char pendingName[NAME_MAX + 1];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction savedActions[std::size(kSignals)];
bool handled[std::size(kSignals)];

extern "C" void RemoveTemporaryFileAndEnd(int signal) {
  if (pendingFolder >= 0) unlinkat(pendingFolder, pendingName, 0);
  // Then the program ends (or goes on) as it would have on this signal: the
  // signal is blocked while this runs, and comes again once it returns.
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] == signal) sigaction(signal, &savedActions[i], nullptr);
  }
  raise(signal);
}

// Blocks the signals for its lifetime.
class BlockedSignals {
 public:
  BlockedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals) sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t saved_;
};

// The folder part of `name` with its slash ("" for the current folder) and
// the rest.
std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

// A new name beside `base` in its folder: ".base.XXXXXX", or a short fixed
// one when that would be longer than any name the folder takes.
std::string TemporaryBase(const std::string& base) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
  std::string temporary = "." + base + "." + suffix;
  if (temporary.size() > NAME_MAX) temporary = ".quarzel." + suffix;
  return temporary;
}

// The temporary file until it has been renamed: removed when anything fails
// or a signal ends the program. It is made and renamed relative to its
// folder, so its name fits wherever the report's does, however long the path.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& name) : name_(name) {
    const std::string folder = FolderOf(name);
    folder_ = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) Fail(name_, errno);
    base_ = name.substr(folder.size());
    const BlockedSignals blocked;
    for (int attempt = 0; fd_ < 0; ++attempt) {
      temporary_ = TemporaryBase(base_);
      fd_ = openat(folder_, temporary_.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
        const int error = errno;
        close(folder_);
        Fail(name_, error);
      }
    }
    for (size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], nullptr, &savedActions[i]);
      // A signal the program ignores (nohup's SIGHUP) stays ignored.
      handled[i] = savedActions[i].sa_handler != SIG_IGN;
      if (!handled[i]) continue;
      struct sigaction action {};
      action.sa_handler = RemoveTemporaryFileAndEnd;
      sigemptyset(&action.sa_mask);
      for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
      sigaction(kSignals[i], &action, nullptr);
    }
    std::memcpy(pendingName, temporary_.c_str(), temporary_.size() + 1);
    pendingFolder = folder_;
  }

  ~TemporaryFile() {
    const BlockedSignals blocked;
    if (fd_ >= 0) close(fd_);
    if (!renamed_) unlinkat(folder_, temporary_.c_str(), 0);
    pendingFolder = -1;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
      if (handled[i]) sigaction(kSignals[i], &savedActions[i], nullptr);
    }
    close(folder_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Descriptor() const { return fd_; }
  std::string Path() const { return FolderOf(name_) + temporary_; }

  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Fail(name_, errno);
  }

  void RenameOverTheName() {
    // No signal between the rename and forgetting the temporary name: its
    // handler would remove a file that another program may have made since.
    const BlockedSignals blocked;
    if (renameat(folder_, temporary_.c_str(), folder_, base_.c_str()) != 0) Fail(name_, errno);
    renamed_ = true;
    pendingFolder = -1;
  }

 private:
  std::string name_;
  std::string base_;
  std::string temporary_;
  int folder_ = -1;
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace

std::string SystemErrorWords(int errorCode) { return std::strerror(errorCode); }

void SetBeforeReplaceHook(BeforeReplaceHook hook) { beforeReplace = hook; }

void WriteReportFile(const std::string& name, const std::string& bytes) {
  const mode_t mode = ReplacementMode(name);
  TemporaryFile file(name);
  if (fchmod(file.Descriptor(), mode) != 0) Fail(name, errno);
  WriteAll(name, file.Descriptor(), bytes);
  // On the disk before the rename makes it the report: a crash right after
  // must not leave an empty file where the earlier report was.
  if (fsync(file.Descriptor()) != 0) Fail(name, errno);
  file.Close();
  if (beforeReplace) beforeReplace(file.Path());
  file.RenameOverTheName();
}

}  // namespace quarzel
