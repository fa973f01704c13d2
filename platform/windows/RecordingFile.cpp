#include "platform/windows/Windows.h"

#include "platform/CpuidRecording.h"
#include "platform/RecordingFile.h"
#include "platform/ReportFile.h"

namespace quarzel {

namespace {

std::string Words(int error) { return ": " + FileErrorWords(error); }

std::string LastErrorWords() { return Words(static_cast<int>(::GetLastError())); }

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

RecordingFile::RecordingFile(const std::string& path) : path_(path) {
  // A device name ("NUL", "CON", in any folder) would open a device.
  if (windows::IsDeviceName(path)) throw RecordingError(path, Words(kNotARegularFile));
  // A folder opens too, to be refused below with the words for it.
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw RecordingError(path, LastErrorWords());
  // A pipe's or a device's other names open no file either.
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(file);
    throw RecordingError(path, Words(kNotARegularFile));
  }
  handle_ = reinterpret_cast<intptr_t>(file);
}

RecordingFile::~RecordingFile() { ::CloseHandle(Handle(handle_)); }

size_t RecordingFile::Read(char* into, size_t size) {
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
  if (!::ReadFile(Handle(handle_), into, wanted, &got, nullptr)) {
    throw RecordingError(path_, LastErrorWords());
  }
  return got;
}

}  // namespace quarzel
