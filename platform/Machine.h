// The machine seam: every contact with the processor and the operating system
// goes through one Machine. The program installs the host machine at start; a
// test installs a SimulatedMachine for its own duration with ScopedMachine.
//
// The operations are kept primitive on purpose: what a flags reading means,
// whether a leaf is in range, how a measurement is computed is decided by the
// library code above, where it can be tested on a simulated machine.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarzel {

// The four registers of one CPUID execution, in this order.
struct CpuidAnswer {
  uint32_t EAX = 0;
  uint32_t EBX = 0;
  uint32_t ECX = 0;
  uint32_t EDX = 0;
  bool operator==(const CpuidAnswer&) const = default;
};

// The logical processors a program may run on, by the operating system's
// numbers in ascending order, and how many others the machine has that it may
// not run on (outside its affinity mask or cpuset, or offline).
struct LogicalProcessors {
  std::vector<uint32_t> usable;
  uint32_t skipped = 0;
};

// Two readings of the flags register around one write.
struct FlagsReadings {
  uint32_t before = 0;  // as read before the write
  uint32_t after = 0;   // as read back after the write
};

// The seam's own names for Windows values. The Windows names themselves
// (MB_OK, IDYES, REG_SZ, the priority constants) are macros beside the
// Windows headers; platform/WinApi.h gives them to the code above the seam.

// Process priority classes and thread priorities, with the Windows values.
constexpr uint32_t kIdlePriorityClass = 0x40;
constexpr uint32_t kNormalPriorityClass = 0x20;
constexpr uint32_t kHighPriorityClass = 0x80;
constexpr uint32_t kRealtimePriorityClass = 0x100;
constexpr int32_t kThreadPriorityIdle = -15;
constexpr int32_t kThreadPriorityLowest = -2;
constexpr int32_t kThreadPriorityNormal = 0;
constexpr int32_t kThreadPriorityHighest = 2;
constexpr int32_t kThreadPriorityTimeCritical = 15;

// Message box styles and answers, with the Windows values.
constexpr uint32_t kMessageBoxOk = 0x00;
constexpr uint32_t kMessageBoxYesNo = 0x04;
constexpr uint32_t kMessageBoxIconError = 0x10;
constexpr uint32_t kMessageBoxIconQuestion = 0x20;
constexpr uint32_t kMessageBoxIconInformation = 0x40;
constexpr int kAnswerOk = 1;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

// The EFLAGS bits the flags experiments toggle: AC (alignment check, from the
// 80486 on) and ID (writable on processors that have CPUID).
constexpr uint32_t kAlignmentCheckFlag = 0x40000;
constexpr uint32_t kIdFlag = 0x200000;

// System information, as GetSystemInfo reports it.
struct SystemFacts {
  uint16_t processorArchitecture = 0;
  uint32_t pageSize = 0;
  uint64_t minimumApplicationAddress = 0;
  uint64_t maximumApplicationAddress = 0;
  uint32_t activeProcessorMask = 0;
  uint32_t numberOfProcessors = 0;
  uint32_t processorType = 0;  // 386, 486, 586, ...
  uint32_t allocationGranularity = 0;
  uint16_t processorLevel = 0;
  uint16_t processorRevision = 0;
};

// Memory status. Byte counts are 64-bit: machines have more than 4 GB.
struct MemoryFacts {
  uint32_t memoryLoad = 0;  // percent
  uint64_t totalPhys = 0;
  uint64_t availPhys = 0;
  uint64_t totalPageFile = 0;
  uint64_t availPageFile = 0;
  uint64_t totalVirtual = 0;
  uint64_t availVirtual = 0;
};

// The version query's answer.
struct VersionFacts {
  uint32_t majorVersion = 0;
  uint32_t minorVersion = 0;
  uint32_t buildNumber = 0;
  uint32_t platformId = 0;  // 0 Win32s, 1 Windows 9x, 2 NT
  std::string csdVersion;   // service-pack text
};

// The registry, read only. Root keys carry their Windows handle values.
enum class RegistryRoot : uint32_t {
  CurrentUser = 0x80000001,
  LocalMachine = 0x80000002,
  CurrentConfig = 0x80000005,
};

// Registry value types, with the Windows values.
constexpr uint32_t kRegistryText = 1;
constexpr uint32_t kRegistryExpandableText = 2;
constexpr uint32_t kRegistryBinary = 3;
constexpr uint32_t kRegistryNumber = 4;

// The keys the program reads, below HKEY_LOCAL_MACHINE.
inline constexpr char kProcessorRegistryKey[] =
    "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
inline constexpr char kWindowsNtRegistryKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
inline constexpr char kWindows9xRegistryKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// Below HKEY_CURRENT_CONFIG.
inline constexpr char kDisplaySettingsRegistryKey[] = "Display\\Settings";

struct RegistryValue {
  uint32_t type = kRegistryText;
  std::string text;     // text, expandable text, binary bytes
  uint32_t number = 0;  // number
};

// Registry names compare without regard to letter case, as on Windows.
struct CaseInsensitiveLess {
  bool operator()(std::string_view a, std::string_view b) const;
  using is_transparent = void;
};
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

using RegistryKeyValues = std::map<std::string, RegistryValue, CaseInsensitiveLess>;

class Machine {
 public:
  virtual ~Machine() = default;

  // --- processor ---------------------------------------------------------
  // Read EFLAGS, write it back with `mask` inverted, read it again. The flags
  // are not put back (the ID-flag test leaves them so).
  virtual FlagsReadings ToggleEflags(uint32_t mask) = 0;
  // With the stack aligned, read EFLAGS, write it back with the AC flag
  // (bit 18) inverted, read it again, restore the saved EFLAGS.
  virtual FlagsReadings ToggleAlignmentCheck() = 0;
  // Read the 16-bit FLAGS, write them back with bits 12-15 replaced by
  // `highBits` (0 or 0xF000), read them again, restore the saved FLAGS.
  // Returns the value read back.
  virtual uint16_t ProbeFlags16(uint16_t highBits) = 0;
  // Execute CPUID for `leaf` with `subleaf` in ECX, on the logical processor
  // the calling thread runs on; only called once the CPUID test said yes.
  virtual CpuidAnswer Cpuid(uint32_t leaf, uint32_t subleaf = 0) = 0;
  // The logical processors the calling thread may be moved to.
  virtual LogicalProcessors ListLogicalProcessors() = 0;
  // Runs `work` with the calling thread on logical processor `number` alone,
  // then gives the thread back the affinity it had, however `work` ends (an
  // exception too). False, and `work` not run, when the thread cannot be
  // moved there (the processor went offline, the affinity is not ours to set).
  virtual bool RunOnProcessor(uint32_t number, const std::function<void()>& work) = 0;
  // RDTSC: both halves of the time-stamp counter in one execution.
  virtual uint64_t ReadTimeStampCounter() = 0;

  // --- operating system --------------------------------------------------
  virtual uint32_t TickCount() = 0;            // milliseconds, 32-bit, wrapping
  virtual int64_t PerformanceFrequency() = 0;  // 0: no high-resolution counter
  virtual int64_t PerformanceCounter() = 0;
  virtual uint32_t GetPriorityClass() = 0;
  virtual bool SetPriorityClass(uint32_t priorityClass) = 0;
  virtual int32_t GetThreadPriority() = 0;
  virtual bool SetThreadPriority(int32_t priority) = 0;
  virtual SystemFacts SystemInfo() = 0;
  virtual MemoryFacts MemoryStatus() = 0;
  virtual std::optional<VersionFacts> Version() = 0;
  virtual std::optional<std::string> ComputerName() = 0;
  virtual std::optional<std::string> UserName() = 0;
  virtual std::optional<std::string> SystemDirectory() = 0;
  virtual std::optional<std::string> WindowsDirectory() = 0;
  // The values of one key; `path` is relative to `root`, its parts joined by
  // single backslashes, no backslash at either end; letter case does not
  // matter. nullopt when the key does not exist.
  virtual std::optional<RegistryKeyValues> RegistryKey(RegistryRoot root,
                                                       const std::string& path) = 0;
  // The decimal separator of the user's regional settings.
  virtual char DecimalSeparator() = 0;
  // A modal message box; returns the button pressed, 0 when none could be shown.
  virtual int ShowMessageBox(const std::string& text, const std::string& caption,
                             uint32_t type) = 0;
};

// The machine everything runs on: the host unless a test installed another.
Machine& CurrentMachine();

// Installs a machine for the lifetime of the guard, then puts back the one
// that was installed before.
class ScopedMachine {
 public:
  explicit ScopedMachine(Machine& machine);
  ~ScopedMachine();
  ScopedMachine(const ScopedMachine&) = delete;
  ScopedMachine& operator=(const ScopedMachine&) = delete;

 private:
  Machine* previous_;
};

}  // namespace quarzel
