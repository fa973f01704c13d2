// The report file on Windows, with the guarantees it has on Linux: written to
// a new file beside the report, flushed to the disk, then moved over the
// report in one step.
#include "platform/windows/Windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ReportFile.h"

namespace quarzel {

namespace {

BeforeReplaceHook beforeReplace = nullptr;

std::string FolderOf(const std::string& name) {
  const size_t separator = name.find_last_of("\\/:");
  return separator == std::string::npos ? "" : name.substr(0, separator + 1);
}

std::string BaseOf(const std::string& name) { return name.substr(FolderOf(name).size()); }

[[noreturn]] void Fail(const std::string& name, DWORD error) {
  throw EInOutError(name, static_cast<int>(error));
}

[[noreturn]] void Fail(const std::string& name) { Fail(name, ::GetLastError()); }

// Of a reparse point: whether it is a link (a symbolic link or a junction),
// which is looked through; any other kind is not a file to replace.
bool IsLink(const std::string& name) {
  WIN32_FIND_DATAA found;
  const HANDLE search = ::FindFirstFileA(name.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) Fail(name);
  ::FindClose(search);
  return found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
         found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT;
}

// Looks at the name itself, as on Linux: only a regular file, a link, or
// nothing may be replaced. A read-only file is refused, as it would not be
// opened for writing, for administrators too. Only "not found" means nothing
// is there; any other failure to look is an error. Nothing is opened: another
// writer's move would meet it open, and fail.
void LookAtTheName(const std::string& name, bool& link) {
  link = false;
  if (windows::IsDeviceName(name)) Fail(name, kNotARegularFile);
  // A link is not followed.
  const DWORD attributes = ::GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    Fail(name, error);
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (!IsLink(name)) Fail(name, kNotARegularFile);
    link = true;
    return;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) Fail(name, kNotARegularFile);
  if (attributes & FILE_ATTRIBUTE_READONLY) Fail(name, ERROR_ACCESS_DENIED);
}

// Looks at the name as on Linux (see LookAtTheName). A link is judged as the
// link it is, whatever it names, unless that is a folder or a device, which
// is plainly a mistake.
void CheckReplaceable(const std::string& name) {
  bool link = false;
  LookAtTheName(name, link);
  if (!link) return;
  // Opened without access to its contents, through the link; a folder too.
  const HANDLE file = ::CreateFileA(name.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // Dangling, or out of reach: the link is what is replaced.
  if (file == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = ::GetFileInformationByHandle(file, &information);
  const DWORD type = ::GetFileType(file);
  ::CloseHandle(file);
  if (type != FILE_TYPE_DISK ||
      (known && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))) {
    Fail(name, kNotARegularFile);
  }
}

// ---- the temporary file and the console events that would leave it behind

// The temporary file that Ctrl+C, Ctrl+Break or a closed console removes,
// from the thread Windows runs the handler on; the lock keeps the handler
// from removing it while it is being moved.
CRITICAL_SECTION pendingLock;
char pendingPath[MAX_PATH];
bool pending = false;

BOOL WINAPI RemoveTemporaryFile(DWORD) {
  ::EnterCriticalSection(&pendingLock);
  if (pending) ::DeleteFileA(pendingPath);
  pending = false;
  ::LeaveCriticalSection(&pendingLock);
  return FALSE;  // then the program ends as it would have
}

struct PendingLock {
  PendingLock() { ::InitializeCriticalSection(&pendingLock); }
} pendingLockMade;

// A new name beside `base` in its folder: "~base.PID-N.tmp", or a short fixed
// one when that would not fit where the report's name fits.
std::string TemporaryPath(const std::string& name, unsigned attempt) {
  char suffix[40];
  std::snprintf(suffix, sizeof suffix, "%lx-%lx.tmp", ::GetCurrentProcessId(),
                ::GetTickCount() + attempt);
  const std::string folder = FolderOf(name);
  const std::string base = BaseOf(name);
  std::string path = folder + "~" + base + "." + suffix;
  if (base.size() + 2 + std::strlen(suffix) > 255 || path.size() >= MAX_PATH) {
    path = folder + "~q" + suffix;
  }
  return path;
}

// The temporary file until it has been moved: removed when anything fails or
// the console ends the program.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& name) : name_(name) {
    // The handler comes first and waits on the lock while the file is made,
    // so a Ctrl+C at any moment finds either no file or its name.
    ::SetConsoleCtrlHandler(RemoveTemporaryFile, TRUE);
    ::EnterCriticalSection(&pendingLock);
    // Created new, never through a name that exists: another name is tried
    // when one is taken. Others may delete it, so that the console handler
    // can while it is open.
    for (unsigned attempt = 0;; ++attempt) {
      path_ = TemporaryPath(name, attempt);
      file_ = ::CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ != INVALID_HANDLE_VALUE) break;
      const DWORD error = ::GetLastError();
      if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100) {
        ::LeaveCriticalSection(&pendingLock);
        ::SetConsoleCtrlHandler(RemoveTemporaryFile, FALSE);
        Fail(name, error);
      }
    }
    std::snprintf(pendingPath, sizeof pendingPath, "%s", path_.c_str());
    pending = true;
    ::LeaveCriticalSection(&pendingLock);
  }
  ~TemporaryFile() {
    Remove();
    ::SetConsoleCtrlHandler(RemoveTemporaryFile, FALSE);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& Path() const { return path_; }

  void Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
      DWORD written = 0;
      if (!::WriteFile(file_, bytes.data() + done, chunk, &written, nullptr)) Fail(name_);
      done += written;
    }
    // On the disk before the move makes it the report: a crash right after
    // must not leave an empty file where the earlier report was.
    if (!::FlushFileBuffers(file_)) Fail(name_);
  }

  void Close() {
    const HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(file)) Fail(name_);
  }

  // What another writer holding the name for a moment makes a look or a
  // move fail with (and a read-only file too, which is found again in time).
  static bool Busy(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
  }

  // One move: 0, or Windows' reason why it failed.
  DWORD Move() {
    ::EnterCriticalSection(&pendingLock);
    const bool moved = pending && ::MoveFileExA(path_.c_str(), name_.c_str(),
                                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const DWORD error = moved ? 0 : pending ? ::GetLastError() : ERROR_OPERATION_ABORTED;
    if (moved) pending = false;
    ::LeaveCriticalSection(&pendingLock);
    return error;
  }

  // Removes the temporary file unless it has been moved: 0, or Windows'
  // reason why it could not be.
  DWORD Remove() {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    ::EnterCriticalSection(&pendingLock);
    DWORD error = 0;
    if (pending && !::DeleteFileA(path_.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
      error = ::GetLastError();
    }
    pending = false;
    ::LeaveCriticalSection(&pendingLock);
    return error;
  }

  // A link at the name is replaced itself, never what it points to. Windows
  // has no rename that checks what it replaces: the name is looked at once
  // more just before the move, which never replaces a folder (it fails), but
  // would replace a reparse point other than a link put there in between.
  // Another writer of the same name may hold it for a moment (a move over an
  // open file fails): the move is tried again for up to two seconds, and
  // every writer's file replaces the name whole, the last one staying.
  void MoveOverTheName() {
    constexpr DWORD kPatience = 2000;  // ms
    DWORD waited = 0;
    for (DWORD pause = 1;; pause = std::min<DWORD>(pause * 2, 100)) {
      DWORD error = 0;
      try {
        bool link = false;
        LookAtTheName(name_, link);
        error = Move();
      } catch (const EInOutError& refusal) {
        if (!Busy(static_cast<DWORD>(refusal.ErrorCode())) || waited >= kPatience) throw;
        error = static_cast<DWORD>(refusal.ErrorCode());
      }
      if (error == 0) return;
      if (!Busy(error) || waited >= kPatience) Fail(name_, error);
      ::Sleep(pause);
      waited += pause;
    }
  }

 private:
  std::string name_;
  std::string path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

}  // namespace

bool windows::IsDeviceName(const std::string& name) {
  char full[MAX_PATH];
  const DWORD length = ::GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full && std::strncmp(full, "\\\\.\\", 4) == 0;
}

std::string SystemErrorWords(int errorCode) {
  return windows::SystemWords(static_cast<unsigned long>(errorCode));
}

void SetBeforeReplaceHook(BeforeReplaceHook hook) { beforeReplace = hook; }

void SetPlainRenameOnly(bool) {}

void WriteReportFile(const std::string& name, const std::string& bytes) {
  CheckReplaceable(name);
  TemporaryFile file(name);
  try {
    file.Write(bytes);
    file.Close();
    if (beforeReplace) beforeReplace(file.Path());
    file.MoveOverTheName();
  } catch (const EInOutError& error) {
    if (const DWORD removalError = file.Remove(); removalError != 0) {
      throw EInOutError(error, file.Path(), static_cast<int>(removalError));
    }
    throw;
  }
}

}  // namespace quarzel
