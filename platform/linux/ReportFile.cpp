#include "platform/ReportFile.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>

namespace quarzel {

namespace {

BeforeReplaceHook beforeReplace = nullptr;
BeforeReplaceHook afterExchange = nullptr;
bool plainRenameOnly = false;

[[noreturn]] void Fail(const std::string& name, int code) { throw EInOutError(name, code); }

// A freshly created file gets the permissions a plain create would give it:
// 0666 less the umask, read where the kernel shows it. Setting the umask to
// read it would change it for a moment for every thread of the program (the
// window program has the toolkit's), and a file one of them made meanwhile
// would get the wrong permissions. Without /proc, the usual umask, 022.
mode_t CreationMode() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned shown = 0;
    while (std::fgets(line, sizeof line, status)) {
      if (std::sscanf(line, "Umask: %o", &shown) == 1) {
        mask = static_cast<mode_t>(shown);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

// What the name held when it was looked at, and what the new file is given.
struct Earlier {
  bool regularFile = false;  // else a link or nothing
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Looks at the name as `sed -i` does (see WriteReportFile). A regular file is
// refused when it has no write bit at all, for root too, whose access() would
// let it pass, and when the writer may not write it. An earlier report keeps
// its permissions but setuid and setgid, which a file written by someone else
// must not gain; a link or nothing gives way to a plain new file.
Earlier LookAtTheName(const std::string& name) {
  Earlier earlier;
  earlier.mode = CreationMode();
  struct stat at {};
  if (lstat(name.c_str(), &at) != 0) {
    if (errno != ENOENT) Fail(name, errno);
    // "missing/" names a folder, which no file can be made as.
    if (name.ends_with('/')) Fail(name, EISDIR);
    return earlier;
  }
  if (S_ISLNK(at.st_mode)) {
    // The link is what is replaced; what it names only tells a mistake.
    struct stat named {};
    if (stat(name.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) Fail(name, kNotARegularFile);
    return earlier;
  }
  if (!S_ISREG(at.st_mode)) Fail(name, kNotARegularFile);
  if ((at.st_mode & 0222) == 0) Fail(name, EACCES);
  if (access(name.c_str(), W_OK) != 0) Fail(name, errno);
  earlier.regularFile = true;
  earlier.mode = at.st_mode & 07777 & ~(S_ISUID | S_ISGID);
  earlier.owner = at.st_uid;
  earlier.group = at.st_gid;
  return earlier;
}

// ---- the temporary file and the signals that would leave it behind ---------

// An ending signal is handled on whichever thread the system picks: in the
// window program that may be one of the toolkit's while the writer's thread
// is in the middle of a rename. So the writer blocks the signals on its own
// thread while it changes the temporary file or the name, and marks those
// moments here: a handler on another thread waits until the change is over,
// then takes the temporary file (if one is still pending) and removes it. A
// writer that finds its file taken waits for the program to end.
enum PendingState : int {
  kNothingPending,  // no temporary file: a handler just ends the program
  kChanging,        // the writer is making, renaming or removing: a handler waits
  kPending,         // the temporary file is at pendingFolder/pendingName
  kRemoving,        // a handler has taken it and is removing it
  kRemoved,
};
std::atomic<int> pendingState{kNothingPending};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads it");

// The temporary file an ending signal removes: a descriptor of its folder and
// its name there. Both change only in kChanging.
int pendingFolder = -1;
char pendingName[NAME_MAX + 1];

// The actions the handler took over, to give back.
struct sigaction savedActions[NSIG];
bool takenOver[NSIG];

// The signals whose default action ends the program (SIGKILL and SIGSTOP
// cannot be caught); the real-time signals end it too.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP,   SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2,   SIGPIPE,
                                  SIGALRM, SIGTERM, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
                                  SIGIO,   SIGSYS,  SIGSTKFLT, SIGPWR};

bool EndsTheProgram(int signal) {
  return std::ranges::find(kEndingSignals, signal) != std::end(kEndingSignals) ||
         (signal >= SIGRTMIN && signal <= SIGRTMAX);
}

extern "C" void RemoveTemporaryFileAndEnd(int signal) {
  const int savedErrno = errno;
  int state = pendingState.load();
  for (;;) {
    if (state == kChanging || state == kRemoving) {
      // Another thread is at work; it is not held up by this one.
      sched_yield();
      state = pendingState.load();
    } else if (state != kPending || pendingState.compare_exchange_weak(state, kRemoving)) {
      break;
    }
  }
  if (state == kPending) {
    unlinkat(pendingFolder, pendingName, 0);
    pendingState.store(kRemoved);
  }
  // Then the program ends as it would have on this signal: the signal is
  // blocked while this runs, and comes again once it returns.
  sigaction(signal, &savedActions[signal], nullptr);
  raise(signal);
  errno = savedErrno;
}

// The signals the handler takes over, all blocked while the handler runs.
sigset_t TakenOverSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (takenOver[signal]) sigaddset(&set, signal);
  }
  return set;
}

// Takes over every signal that would end the program by default, as long as
// it is left to that default: one the program ignores (nohup's SIGHUP) or
// handles itself is its own business. Gives them back when it goes.
class EndingSignals {
 public:
  EndingSignals() {
    for (int signal = 1; signal < NSIG; ++signal) {
      takenOver[signal] = false;
      if (!EndsTheProgram(signal) || sigaction(signal, nullptr, &savedActions[signal]) != 0) {
        continue;
      }
      takenOver[signal] = savedActions[signal].sa_handler == SIG_DFL;
    }
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryFileAndEnd;
    action.sa_mask = TakenOverSet();
    for (int signal = 1; signal < NSIG; ++signal) {
      if (takenOver[signal]) sigaction(signal, &action, nullptr);
    }
  }
  ~EndingSignals() {
    for (int signal = 1; signal < NSIG; ++signal) {
      if (takenOver[signal]) sigaction(signal, &savedActions[signal], nullptr);
      takenOver[signal] = false;
    }
  }
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;
};

// Blocks the taken-over signals for its lifetime (all that could be, before
// they are taken over).
class BlockedSignals {
 public:
  BlockedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal < NSIG; ++signal) {
      if (EndsTheProgram(signal)) sigaddset(&set, signal);
    }
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t saved_;
};

// While it lives, a write beyond the file-size limit fails with EFBIG instead
// of ending the program with SIGXFSZ, which would leave the temporary file
// half written: that limit is a write error like a full disk.
class FileSizeLimitAsError {
 public:
  FileSizeLimitAsError() : ignored_(takenOver[SIGXFSZ]) {
    if (ignored_) signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimitAsError() {
    if (!ignored_) return;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryFileAndEnd;
    action.sa_mask = TakenOverSet();
    sigaction(SIGXFSZ, &action, nullptr);
  }
  FileSizeLimitAsError(const FileSizeLimitAsError&) = delete;
  FileSizeLimitAsError& operator=(const FileSizeLimitAsError&) = delete;

 private:
  bool ignored_;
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

// The temporary file until it has replaced the name: removed when anything
// fails or a signal ends the program. It is made and renamed relative to its
// folder, so its name fits wherever the report's does, however long the path.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& name) : name_(name) {
    const std::string folder = FolderOf(name);
    folder_ = open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) Fail(name_, errno);
    base_ = name.substr(folder.size());
    {
      // Taken over before the file exists: a signal on any thread finds
      // either no file or its name.
      const BlockedSignals blocked;
      signals_.emplace();
    }
    const Change change(*this);
    for (int attempt = 0; fd_ < 0; ++attempt) {
      temporary_ = TemporaryBase(base_);
      fd_ = openat(folder_, temporary_.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
        const int error = errno;
        Forget();
        Fail(name_, error);
      }
    }
    std::memcpy(pendingName, temporary_.c_str(), temporary_.size() + 1);
    pendingFolder = folder_;
    settled_ = false;
  }

  ~TemporaryFile() {
    Remove();
    Forget();
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  int Descriptor() const { return fd_; }
  std::string Path() const { return FolderOf(name_) + temporary_; }

  void Write(const std::string& bytes) {
    const FileSizeLimitAsError limit;
    const char* next = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
      const ssize_t written = write(fd_, next, left);
      if (written < 0) {
        if (errno == EINTR) continue;
        Fail(name_, errno);
      }
      next += written;
      left -= static_cast<size_t>(written);
    }
  }

  void Close() {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Fail(name_, errno);
  }

  // Removes the temporary file unless it has replaced the name (or been
  // settled otherwise): 0, or the system's reason why it could not be.
  int Remove() {
    if (folder_ < 0) return 0;
    const Change change(*this);
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    int error = 0;
    if (!settled_ && unlinkat(folder_, temporary_.c_str(), 0) != 0 && errno != ENOENT) {
      error = errno;
    }
    settled_ = true;
    return error;
  }

  // Puts the temporary file at the name, checking what the name holds at
  // that very moment: the rename itself refuses to replace anything where
  // nothing was, and exchanges the two files where something is, so what
  // comes out can be looked at and put back. Falls back to a look and a
  // plain rename where the file system cannot do either.
  void ReplaceTheName() {
    // No signal handled between the rename and forgetting the temporary
    // name: its handler would remove a file that another program may have
    // made since, or what the exchange brought out.
    const Change change(*this);
    // Each turn meets a name that has changed since the last; a name that
    // keeps changing is given up on.
    for (int turn = 0; turn < 16 && !plainRenameOnly; ++turn) {
      if (renameat2(folder_, temporary_.c_str(), folder_, base_.c_str(), RENAME_NOREPLACE) == 0) {
        settled_ = true;
        return;
      }
      if (errno == EINVAL || errno == ENOSYS) break;
      if (errno != EEXIST) Fail(name_, errno);
      if (renameat2(folder_, temporary_.c_str(), folder_, base_.c_str(), RENAME_EXCHANGE) == 0) {
        return TakeOutWhatWasThere();
      }
      if (errno == EINVAL || errno == ENOSYS) break;
      if (errno != ENOENT) Fail(name_, errno);
      if (turn == 15) Fail(name_, EBUSY);
    }
    // The window left: something put at the name between this look and the
    // rename is replaced.
    struct stat at {};
    if (fstatat(folder_, base_.c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(at.st_mode) &&
        !S_ISLNK(at.st_mode)) {
      Fail(name_, kNotARegularFile);
    }
    if (renameat(folder_, temporary_.c_str(), folder_, base_.c_str()) != 0) Fail(name_, errno);
    settled_ = true;
  }

 private:
  // A change of the temporary file or the name, for its lifetime: the ending
  // signals blocked on this thread, and the change marked for a handler on
  // another. Once a handler has taken the file, the program is ending: this
  // thread waits for that. (One report is written at a time: the program
  // writes it from the thread that handles the button or the command line.)
  class Change {
   public:
    explicit Change(TemporaryFile& file) : file_(file) {
      int state = file_.settled_ ? kNothingPending : kPending;
      if (!pendingState.compare_exchange_strong(state, kChanging)) {
        for (;;) pause();
      }
    }
    ~Change() { pendingState.store(file_.settled_ ? kNothingPending : kPending); }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

   private:
    TemporaryFile& file_;
    const BlockedSignals blocked_;
  };

  // Gives the signals back and lets go of the folder.
  void Forget() {
    {
      const BlockedSignals blocked;
      signals_.reset();
    }
    close(folder_);
    folder_ = -1;
  }

  // After the exchange the temporary name holds what the name held: a
  // regular file or a link goes, anything else is put back where it was.
  // Either way the report is at the name until then; when that is where it
  // stays, the error says so, and where what it replaced is.
  void TakeOutWhatWasThere() {
    if (afterExchange) afterExchange(Path());
    struct stat out {};
    if (fstatat(folder_, temporary_.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(out.st_mode) && !S_ISLNK(out.st_mode)) {
      if (renameat2(folder_, temporary_.c_str(), folder_, base_.c_str(), RENAME_EXCHANGE) != 0) {
        // Both stay as they are, the report at the name: the temporary name
        // now holds what was put there, which must not be removed.
        const int error = errno;
        settled_ = true;
        throw EInOutError(name_, Aftermath::kNotPutBack, Path(), error);
      }
      Fail(name_, kNotARegularFile);
    }
    // What was there becomes the temporary file to remove: the report has
    // replaced the name.
    settled_ = true;
    if (unlinkat(folder_, temporary_.c_str(), 0) != 0 && errno != ENOENT) {
      throw EInOutError(name_, Aftermath::kReplacedStays, Path(), errno);
    }
  }

  std::string name_;
  std::string base_;
  std::string temporary_;
  int folder_ = -1;
  int fd_ = -1;
  bool settled_ = true;  // no temporary file to remove
  std::optional<EndingSignals> signals_;
};

// Gives the new file the earlier one's owner and group where the writer may:
// root may give any, another user only a group of their own; else it stays
// the writer's, as any file the writer makes.
void KeepOwner(int fd, const Earlier& earlier) {
  if (!earlier.regularFile) return;
  if (fchown(fd, earlier.owner, earlier.group) == 0) return;
  // Where the group cannot be given either, the file stays the writer's.
  const int groupGiven = fchown(fd, -1, earlier.group);
  (void)groupGiven;
}

}  // namespace

std::string SystemErrorWords(int errorCode) { return std::strerror(errorCode); }

void SetBeforeReplaceHook(BeforeReplaceHook hook) { beforeReplace = hook; }

void SetAfterExchangeHook(BeforeReplaceHook hook) { afterExchange = hook; }

void SetPlainRenameOnly(bool plainRename) { plainRenameOnly = plainRename; }

void WriteReportFile(const std::string& name, const std::string& bytes) {
  const Earlier earlier = LookAtTheName(name);
  TemporaryFile file(name);
  try {
    file.Write(bytes);
    KeepOwner(file.Descriptor(), earlier);
    if (fchmod(file.Descriptor(), earlier.mode) != 0) Fail(name, errno);
    // On the disk before the rename makes it the report: a crash right after
    // must not leave an empty file where the earlier report was.
    if (fsync(file.Descriptor()) != 0) Fail(name, errno);
    file.Close();
    if (beforeReplace) beforeReplace(file.Path());
    file.ReplaceTheName();
  } catch (const EInOutError& error) {
    if (!error.LeftBehind().empty()) throw;
    if (const int removalError = file.Remove(); removalError != 0) {
      throw EInOutError(error, file.Path(), removalError);
    }
    throw;
  }
}

}  // namespace quarzel
