// The Windows-API-shaped calls the program makes, answered by the installed
// machine. Records and functions keep their Windows names and meanings, so
// that the code above reads as it would on Windows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Machine.h"

namespace quarzel {

using BOOL = int;
using DWORD = uint32_t;
using WORD = uint16_t;
using HANDLE = intptr_t;

// The 64-bit integer record: LowPart bits 0-31, HighPart bits 32-63.
union TLargeInteger {
  struct {
    uint32_t LowPart;
    int32_t HighPart;
  };
  int64_t QuadPart;
};
static_assert(sizeof(TLargeInteger) == 8);

// The Windows names of the seam's constants, for the code above the seam.
constexpr DWORD IDLE_PRIORITY_CLASS = kIdlePriorityClass;
constexpr DWORD NORMAL_PRIORITY_CLASS = kNormalPriorityClass;
constexpr DWORD HIGH_PRIORITY_CLASS = kHighPriorityClass;
constexpr DWORD REALTIME_PRIORITY_CLASS = kRealtimePriorityClass;
constexpr int THREAD_PRIORITY_IDLE = kThreadPriorityIdle;
constexpr int THREAD_PRIORITY_LOWEST = kThreadPriorityLowest;
constexpr int THREAD_PRIORITY_NORMAL = kThreadPriorityNormal;
constexpr int THREAD_PRIORITY_HIGHEST = kThreadPriorityHighest;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = kThreadPriorityTimeCritical;

constexpr unsigned MB_OK = kMessageBoxOk;
constexpr unsigned MB_YESNO = kMessageBoxYesNo;
constexpr unsigned MB_ICONERROR = kMessageBoxIconError;
constexpr unsigned MB_ICONQUESTION = kMessageBoxIconQuestion;
constexpr unsigned MB_ICONINFORMATION = kMessageBoxIconInformation;
constexpr int IDOK = kAnswerOk;
constexpr int IDYES = kAnswerYes;
constexpr int IDNO = kAnswerNo;

constexpr DWORD REG_SZ = kRegistryText;
constexpr DWORD REG_EXPAND_SZ = kRegistryExpandableText;
constexpr DWORD REG_BINARY = kRegistryBinary;
constexpr DWORD REG_DWORD = kRegistryNumber;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

// The memory status with 64-bit byte counts, as machines with more than 4 GB
// need; dwLength must hold sizeof(MEMORYSTATUSEX).
struct MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  uint64_t ullTotalPhys;
  uint64_t ullAvailPhys;
  uint64_t ullTotalPageFile;
  uint64_t ullAvailPageFile;
  uint64_t ullTotalVirtual;
  uint64_t ullAvailVirtual;
  uint64_t ullAvailExtendedVirtual;
};

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  uintptr_t lpMinimumApplicationAddress;
  uintptr_t lpMaximumApplicationAddress;
  uintptr_t dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};

constexpr DWORD PROCESSOR_INTEL_386 = 386;
constexpr DWORD PROCESSOR_INTEL_486 = 486;
constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;

DWORD GetTickCount();
BOOL QueryPerformanceFrequency(TLargeInteger* frequency);
BOOL QueryPerformanceCounter(TLargeInteger* counter);

HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
DWORD GetPriorityClass(HANDLE process);
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
int GetThreadPriority(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);

void GetSystemInfo(SYSTEM_INFO* info);
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);
// Fails (0) unless dwOSVersionInfoSize holds sizeof(OSVERSIONINFOA).
BOOL GetVersionExA(OSVERSIONINFOA* info);
// Both fail (0) when the name and its NUL do not fit *size bytes; on success
// *size is the length without the NUL.
BOOL GetComputerNameA(char* buffer, DWORD* size);
BOOL GetUserNameA(char* buffer, DWORD* size);
// The length copied without the NUL; 0 on failure; the size needed, NUL
// included, when the path does not fit.
unsigned GetSystemDirectoryA(char* buffer, unsigned size);
unsigned GetWindowsDirectoryA(char* buffer, unsigned size);

// `owner` is always 0 here: the boxes have no owner window.
int MessageBoxA(HANDLE owner, const char* text, const char* caption, unsigned type);

}  // namespace quarzel
