// The program's own files on Windows: the boot told by its time, the folder
// in the user's local application data, which Windows makes the user's
// alone (other users' programs may not write there), so a file there is the
// user's own; links and other reparse points are refused all the same.
#include "platform/PrivateFile.h"

#include <cstdio>

#include "platform/windows/Windows.h"

namespace quarzel {

namespace {

// NtQuerySystemInformation's answer to SystemTimeOfDayInformation (3): the
// boot time first, in 100 ns units since 1601. Looked up at run time, so that
// the program imports nothing of ntdll.
struct TimeOfDay {
  LARGE_INTEGER bootTime;
  LARGE_INTEGER currentTime;
  LARGE_INTEGER timeZoneBias;
  ULONG timeZoneId;
  ULONG reserved;
  ULONGLONG bootTimeBias;
  ULONGLONG sleepTimeBias;
};
using QuerySystemInformation = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
constexpr int kSystemTimeOfDayInformation = 3;

}  // namespace

std::optional<std::string> BootIdentity() {
  const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  if (!ntdll) return std::nullopt;
  const auto query = reinterpret_cast<QuerySystemInformation>(
      reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQuerySystemInformation")));
  TimeOfDay timeOfDay{};
  ULONG length = 0;
  if (!query || query(kSystemTimeOfDayInformation, &timeOfDay, sizeof timeOfDay, &length) < 0 ||
      length < sizeof timeOfDay.bootTime || timeOfDay.bootTime.QuadPart <= 0) {
    return std::nullopt;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(timeOfDay.bootTime.QuadPart));
  return std::string(text);
}

std::optional<std::string> RuntimeFolder() {
  char folder[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableA("LOCALAPPDATA", folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return std::nullopt;
  return std::string(folder) + "\\Quarzel";
}

bool PrepareOwnFolder(const std::string& folder) {
  if (!::CreateDirectoryA(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    return false;
  }
  const DWORD attributes = ::GetFileAttributesA(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::optional<std::string> ReadOwnFile(const std::string& path, size_t limit) {
  if (windows::IsDeviceName(path)) return std::nullopt;
  // The reparse point itself is opened, never what it names; another run's
  // move over the name may go on while it is read.
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> bytes;
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &information) &&
      !(information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
      information.nFileSizeHigh == 0 && information.nFileSizeLow <= limit) {
    std::string text(limit + 1, '\0');
    DWORD got = 0;
    if (::ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr) &&
        got <= limit) {
      bytes = text.substr(0, got);
    }
  }
  ::CloseHandle(file);
  return bytes;
}

void RemoveOthersFile(const std::string&) {}

}  // namespace quarzel
