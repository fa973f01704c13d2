// A machine made of tables, for tests and for replaying recorded processors.
//
// CPUID answers come from a table of leaves and subleaves per logical
// processor (a question not in the table answers zeros) or there is no CPUID
// at all. The flags register behaves like one of
// five processor generations. The clocks are virtual: every read of the tick
// count, the performance counter or the time-stamp counter advances virtual
// time by `readCostNs`, so a three-second measurement takes microseconds. A
// script of readings can replace a clock for wrap-around cases.
#pragma once

#include <deque>
#include <map>
#include <tuple>
#include <vector>

#include "platform/CpuidAnswers.h"
// Tests and the replay drive it from above the seam, by the Windows names.
#include "platform/WinApi.h"

namespace quarzel {

// How the flags register of the simulated processor behaves.
enum class FlagsModel {
  i8086,         // FLAGS bits 12-15 always read as one
  i80286,        // FLAGS bits 12-15 always read as zero (real mode)
  i80386,        // no AC flag, no ID flag
  i80486,        // AC flag, but no ID flag: no CPUID
  CpuidCapable,  // AC and ID flags
};

struct ShownMessageBox {
  std::string text;
  std::string caption;
  uint32_t type = 0;
};

class SimulatedMachine : public Machine {
 public:
  // One logical processor (number 0) with CPUID answering from `leaves`, as
  // their subleaf 0.
  explicit SimulatedMachine(const std::map<uint32_t, CpuidAnswer>& leaves);
  // Logical processors with CPUID, each answering from its own table; the
  // calling thread runs on the first.
  explicit SimulatedMachine(MachineAnswers processors);
  // A processor without CPUID, of the given generation (not CpuidCapable).
  explicit SimulatedMachine(FlagsModel model = FlagsModel::i80486);

  // --- the processor -----------------------------------------------------
  FlagsModel flagsModel;
  MachineAnswers processors;           // used only with CpuidCapable
  size_t runningOn = 0;                // index into `processors` of the calling thread's
  uint32_t skippedProcessors = 0;      // processors the program may not run on
  std::map<uint32_t, int> cpuidCount;  // executions per leaf, every subleaf together
  int CpuidExecutions() const;         // all leaves together
  // The answer of the first processor to `leaf` and `subleaf`, to set it.
  CpuidAnswer& Leaf(uint32_t leaf, uint32_t subleaf = 0);

  // --- virtual clocks ----------------------------------------------------
  uint64_t nowNs = 0;                         // virtual time since start
  uint64_t readCostNs = 20'000;               // every clock read advances time so much
  uint32_t tickBase = 0;                      // tick count at time 0
  uint32_t tickPeriodMs = 1;                  // granularity of the tick count
  int64_t performanceFrequency = 10'000'000;  // 0: no high-resolution counter
  uint64_t timeStampBase = 0;                 // time-stamp counter at time 0
  uint64_t timeStampHz = 1'000'000'000;
  std::deque<uint32_t> tickScript;       // readings used before the clock
  std::deque<uint64_t> timeStampScript;  // readings used before the clock
  int tickReads = 0;
  int timeStampReads = 0;
  int performanceCounterReads = 0;

  // --- priorities --------------------------------------------------------
  uint32_t priorityClass = kNormalPriorityClass;
  int32_t threadPriority = kThreadPriorityNormal;
  bool refusePriorityChanges = false;
  std::vector<uint32_t> priorityClassesSet;  // every successful or refused request
  std::vector<int32_t> threadPrioritiesSet;

  // --- operating-system facts -------------------------------------------
  SystemFacts systemFacts;
  MemoryFacts memoryFacts;
  std::optional<VersionFacts> versionFacts;
  std::optional<std::string> computerName;
  std::optional<std::string> userName;
  std::optional<std::string> systemDirectory;
  std::optional<std::string> windowsDirectory;
  // Registry keys by root and path (letter case does not matter).
  void SetRegistryValue(RegistryRoot root, const std::string& path, const std::string& name,
                        RegistryValue value);
  void AddRegistryKey(RegistryRoot root, const std::string& path);
  int registryKeysRead = 0;

  char decimalSeparator = '.';

  // --- message boxes -----------------------------------------------------
  std::vector<ShownMessageBox> messageBoxes;
  std::deque<int> messageBoxAnswers;  // answered in order; 0 once empty

  // Machine
  FlagsReadings ToggleEflags(uint32_t mask) override;
  FlagsReadings ToggleAlignmentCheck() override;
  uint16_t ProbeFlags16(uint16_t highBits) override;
  CpuidAnswer Cpuid(uint32_t leaf, uint32_t subleaf = 0) override;
  LogicalProcessors ListLogicalProcessors() override;
  bool RunOnProcessor(uint32_t number, const std::function<void()>& work) override;
  uint64_t ReadTimeStampCounter() override;
  uint32_t TickCount() override;
  int64_t PerformanceFrequency() override;
  int64_t PerformanceCounter() override;
  uint32_t GetPriorityClass() override;
  bool SetPriorityClass(uint32_t priorityClass) override;
  int32_t GetThreadPriority() override;
  bool SetThreadPriority(int32_t priority) override;
  SystemFacts SystemInfo() override;
  MemoryFacts MemoryStatus() override;
  std::optional<VersionFacts> Version() override;
  std::optional<std::string> ComputerName() override;
  std::optional<std::string> UserName() override;
  std::optional<std::string> SystemDirectory() override;
  std::optional<std::string> WindowsDirectory() override;
  std::optional<RegistryKeyValues> RegistryKey(RegistryRoot root, const std::string& path) override;
  char DecimalSeparator() override;
  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) override;

 private:
  uint32_t eflags_ = 0x00000202;
  std::map<std::tuple<RegistryRoot, std::string>, RegistryKeyValues> registry_;
  void Advance() { nowNs += readCostNs; }
};

}  // namespace quarzel
