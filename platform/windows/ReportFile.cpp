// The report file on Windows, with the guarantees it has on Linux: written to
// a new file beside the report, flushed to the disk, then moved over the
// report in one step.
#include "platform/windows/Windows.h"

#include <string>

#include "platform/ReportFile.h"

namespace quarzel {

namespace {

std::string FolderOf(const std::string& name) {
  const size_t separator = name.find_last_of("\\/:");
  return separator == std::string::npos ? "" : name.substr(0, separator + 1);
}

std::string BaseOf(const std::string& name) { return name.substr(FolderOf(name).size()); }

[[noreturn]] void Fail() { throw EInOutError(static_cast<int>(::GetLastError())); }

// What sits at the report's name now. A read-only report is not replaced, as
// it would not be opened for writing; a link or junction is replaced itself,
// never what it points to.
enum class Existing { Nothing, File, Link };

Existing ExistingAt(const std::string& name) {
  const DWORD attributes = ::GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Existing::Nothing;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Existing::Link;
  if (attributes & FILE_ATTRIBUTE_READONLY) throw EInOutError(ERROR_ACCESS_DENIED);
  return Existing::File;
}

// The temporary file until it has been moved: removed when anything fails.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& name) {
    // Created new, never through a name that exists: another name is tried
    // when one is taken.
    for (unsigned attempt = 0;; ++attempt) {
      path_ = FolderOf(name) + "~" + BaseOf(name) + "." + std::to_string(::GetCurrentProcessId()) +
              "-" + std::to_string(::GetTickCount() + attempt) + ".tmp";
      file_ = ::CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file_ != INVALID_HANDLE_VALUE) return;
      const DWORD error = ::GetLastError();
      if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100) {
        throw EInOutError(static_cast<int>(error));
      }
    }
  }
  ~TemporaryFile() {
    if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
    if (!moved_) ::DeleteFileA(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
      DWORD written = 0;
      if (!::WriteFile(file_, bytes.data() + done, chunk, &written, nullptr)) Fail();
      done += written;
    }
    // On the disk before the move makes it the report: a crash right after
    // must not leave an empty file where the earlier report was.
    if (!::FlushFileBuffers(file_)) Fail();
  }

  void Close() {
    const HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(file)) Fail();
  }

  void MoveTo(const std::string& name, Existing existing) {
    // A junction or a link to a folder is a folder, which no file replaces:
    // it is removed (never what it points to) just before the move.
    if (existing == Existing::Link &&
        (::GetFileAttributesA(name.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) {
      if (!::RemoveDirectoryA(name.c_str())) Fail();
    }
    if (!::MoveFileExA(path_.c_str(), name.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      Fail();
    }
    moved_ = true;
  }

 private:
  std::string path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool moved_ = false;
};

}  // namespace

EInOutError::EInOutError(int errorCode)
    : std::runtime_error(windows::SystemWords(static_cast<unsigned long>(errorCode))),
      errorCode_(errorCode) {}

void WriteReportFile(const std::string& name, const std::string& bytes) {
  const Existing existing = ExistingAt(name);
  TemporaryFile file(name);
  file.Write(bytes);
  file.Close();
  file.MoveTo(name, existing);
}

}  // namespace quarzel
