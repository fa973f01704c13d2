/*
 * Turns each Windows-shaped call into a question to CurrentMachine() and its answer into the form
 * Windows callers expect: a filled record, a copied text or a zero for failure. It keeps no state
 * of its own, so results follow whichever machine is current at the call. Records that carry their
 * own size must have it set by the caller beforehand, or they are refused untouched.
 */
#include "platform/WinApi.h"

#include <cstring>
#include <optional>

namespace quarzel {

namespace {

// The two handles are mere markers, compared by value in the priority calls below; nothing is
// opened for them, so nothing needs closing.
constexpr HANDLE kCurrentProcess = -1;
constexpr HANDLE kCurrentThread = -2;

// Copies `text` and its NUL into a buffer of `size` bytes if it fits.
bool CopyName(const std::optional<std::string>& text, char* buffer, DWORD* size) {
  // The extra 1 is for the NUL: a name of 7 characters needs *size to be at least 8, and *size
  // becomes 7 on success. On failure neither the buffer nor *size is changed.
  if (!text || buffer == nullptr || size == nullptr || text->size() + 1 > *size) return false;
  std::memcpy(buffer, text->c_str(), text->size() + 1);
  *size = static_cast<DWORD>(text->size());
  return true;
}

// A result of `size` or more means that nothing was copied. A path of 19 characters gives 19 with
// a buffer of 20 bytes, but 20, the size needed, with one of 19.
unsigned CopyPath(const std::optional<std::string>& path, char* buffer, unsigned size) {
  if (!path) return 0;
  // A null buffer asks for the size needed, whatever `size` says.
  if (buffer == nullptr || path->size() + 1 > size) return static_cast<unsigned>(path->size() + 1);
  std::memcpy(buffer, path->c_str(), path->size() + 1);
  return static_cast<unsigned>(path->size());
}

}  // namespace

DWORD GetTickCount() { return CurrentMachine().TickCount(); }

BOOL QueryPerformanceFrequency(TLargeInteger* frequency) {
  frequency->QuadPart = CurrentMachine().PerformanceFrequency();
  return frequency->QuadPart != 0;
}

BOOL QueryPerformanceCounter(TLargeInteger* counter) {
  counter->QuadPart = CurrentMachine().PerformanceCounter();
  // Success depends on the frequency, not on the reading, as 0 is a valid reading at time 0. The
  // counter is filled in either way.
  return CurrentMachine().PerformanceFrequency() != 0;
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }
HANDLE GetCurrentThread() { return kCurrentThread; }

DWORD GetPriorityClass(HANDLE process) {
  return process == kCurrentProcess ? CurrentMachine().GetPriorityClass() : 0;
}

BOOL SetPriorityClass(HANDLE process, DWORD priorityClass) {
  // For any other handle the machine is not asked at all, so it sees no request.
  return process == kCurrentProcess && CurrentMachine().SetPriorityClass(priorityClass);
}

int GetThreadPriority(HANDLE thread) {
  // Zero cannot stand for failure here, as it does for the priority class, because it is the
  // normal thread priority on Windows.
  constexpr int kThreadPriorityErrorReturn = 0x7FFFFFFF;
  return thread == kCurrentThread ? CurrentMachine().GetThreadPriority()
                                  : kThreadPriorityErrorReturn;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  return thread == kCurrentThread && CurrentMachine().SetThreadPriority(priority);
}

void GetSystemInfo(SYSTEM_INFO* info) {
  const SystemFacts facts = CurrentMachine().SystemInfo();
  *info = SYSTEM_INFO{};
  info->wProcessorArchitecture = facts.processorArchitecture;
  info->dwPageSize = facts.pageSize;
  info->lpMinimumApplicationAddress = static_cast<uintptr_t>(facts.minimumApplicationAddress);
  info->lpMaximumApplicationAddress = static_cast<uintptr_t>(facts.maximumApplicationAddress);
  info->dwActiveProcessorMask = facts.activeProcessorMask;
  info->dwNumberOfProcessors = facts.numberOfProcessors;
  info->dwProcessorType = facts.processorType;
  info->dwAllocationGranularity = facts.allocationGranularity;
  info->wProcessorLevel = facts.processorLevel;
  info->wProcessorRevision = facts.processorRevision;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
  // Checked before anything is written, so a record of the wrong size stays as it was.
  if (status->dwLength != sizeof(MEMORYSTATUSEX)) return 0;
  const MemoryFacts facts = CurrentMachine().MemoryStatus();
  status->dwMemoryLoad = facts.memoryLoad;
  status->ullTotalPhys = facts.totalPhys;
  status->ullAvailPhys = facts.availPhys;
  status->ullTotalPageFile = facts.totalPageFile;
  status->ullAvailPageFile = facts.availPageFile;
  status->ullTotalVirtual = facts.totalVirtual;
  status->ullAvailVirtual = facts.availVirtual;
  // Set outright rather than from the machine's facts, so that the caller does not find an old
  // value in it.
  status->ullAvailExtendedVirtual = 0;
  return 1;
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return 0;
  const std::optional<VersionFacts> facts = CurrentMachine().Version();
  // A machine without version facts fails the call just as a wrong size does, and the record stays
  // as it was.
  if (!facts) return 0;
  info->dwMajorVersion = facts->majorVersion;
  info->dwMinorVersion = facts->minorVersion;
  info->dwBuildNumber = facts->buildNumber;
  info->dwPlatformId = facts->platformId;
  // strncpy adds no NUL when it cuts a text short. Clearing all 128 bytes and copying at most 127
  // keeps the last one zero, so the text always ends.
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  std::strncpy(info->szCSDVersion, facts->csdVersion.c_str(), sizeof info->szCSDVersion - 1);
  return 1;
}

BOOL GetComputerNameA(char* buffer, DWORD* size) {
  return CopyName(CurrentMachine().ComputerName(), buffer, size);
}

BOOL GetUserNameA(char* buffer, DWORD* size) {
  return CopyName(CurrentMachine().UserName(), buffer, size);
}

unsigned GetSystemDirectoryA(char* buffer, unsigned size) {
  return CopyPath(CurrentMachine().SystemDirectory(), buffer, size);
}

unsigned GetWindowsDirectoryA(char* buffer, unsigned size) {
  return CopyPath(CurrentMachine().WindowsDirectory(), buffer, size);
}

int MessageBoxA(HANDLE, const char* text, const char* caption, unsigned type) {
  // A null text or caption becomes an empty one, since a std::string must not be built from a null
  // pointer. The owner handle is ignored.
  return CurrentMachine().ShowMessageBox(text ? text : "", caption ? caption : "", type);
}

}  // namespace quarzel
