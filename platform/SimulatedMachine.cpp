/*
 * Plays the machine from plain fields that a test sets beforehand and reads afterwards. The clocks
 * share one virtual time, nowNs: a reading is worked out first and time advances after it, while a
 * scripted reading leaves time alone. CPUID questions go to the processor that runningOn points
 * at, which RunOnProcessor changes only while its work runs. Requests such as priority changes and
 * message boxes are recorded before their outcome is decided, so refused ones can be checked too.
 */
#include "platform/SimulatedMachine.h"

#include <cctype>

namespace quarzel {

namespace {

// The reading of a clock running at `hz` after `ns` nanoseconds. The product
// is split so that long virtual runs at GHz rates cannot overflow; the rate
// too, as the nanoseconds of a second times a rate above 18 GHz would.
uint64_t TicksAt(uint64_t ns, uint64_t hz) {
  // For 2.5 s at 3.2 GHz, seconds is 2, restNs 500,000,000, hzPerNs 3 and restHz 200,000,000. The
  // sum below is then 6,400,000,000 + 1,500,000,000 + 100,000,000 = 8,000,000,000 ticks.
  const uint64_t seconds = ns / 1'000'000'000;
  const uint64_t restNs = ns % 1'000'000'000;
  const uint64_t hzPerNs = hz / 1'000'000'000;
  const uint64_t restHz = hz % 1'000'000'000;
  // Both factors of the last product are below 1,000,000,000, so it stays below 10^18 and fits 64
  // bits. Only this term is divided, so the split loses nothing: the result is the exact quotient,
  // rounded down.
  return seconds * hz + restNs * hzPerNs + restNs * restHz / 1'000'000'000;
}

std::string LowerCase(std::string text) {
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can be,
  // hence the step through unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

SimulatedMachine::SimulatedMachine(const std::map<uint32_t, CpuidAnswer>& leaves)
    : flagsModel(FlagsModel::CpuidCapable), processors(1) {
  for (const auto& [leaf, answer] : leaves)
    processors[0].answers.emplace(CpuidQuestion{leaf}, answer);
}

SimulatedMachine::SimulatedMachine(MachineAnswers processors)
    : flagsModel(FlagsModel::CpuidCapable), processors(std::move(processors)) {}

// `processors` stays empty here, so no processor is listed and RunOnProcessor finds none.
SimulatedMachine::SimulatedMachine(FlagsModel model) : flagsModel(model) {}

int SimulatedMachine::CpuidExecutions() const {
  int total = 0;
  for (const auto& [leaf, count] : cpuidCount) total += count;
  return total;
}

// Flips only those bits of `mask` that the generation lets a program change, and keeps the flip
// for later calls. A caller learns that a flag exists by seeing it differ between the two
// readings; up to the 80386 they are equal.
FlagsReadings SimulatedMachine::ToggleEflags(uint32_t mask) {
  uint32_t writable = 0;
  switch (flagsModel) {
    case FlagsModel::i8086:
    case FlagsModel::i80286:
    case FlagsModel::i80386:
      break;
    case FlagsModel::i80486:
      writable = kAlignmentCheckFlag;
      break;
    case FlagsModel::CpuidCapable:
      writable = kAlignmentCheckFlag | kIdFlag;
      break;
  }
  FlagsReadings readings;
  readings.before = eflags_;
  eflags_ ^= mask & writable;
  readings.after = eflags_;
  return readings;
}

// Puts the flags back after the toggle, so that the readings show whether the bit can change but
// the simulated register does not keep it.
FlagsReadings SimulatedMachine::ToggleAlignmentCheck() {
  const uint32_t saved = eflags_;
  FlagsReadings readings = ToggleEflags(kAlignmentCheckFlag);
  eflags_ = saved;
  return readings;
}

// Returns what a program would read back after writing `highBits` to bits 12-15; eflags_ itself is
// not changed. With the starting flags 0x0202 and 0xF000 written, the 8086 gives 0xF202, the 80286
// 0x0202 and later models 0x7202.
uint16_t SimulatedMachine::ProbeFlags16(uint16_t highBits) {
  const uint16_t low = static_cast<uint16_t>(eflags_ & 0x0FFF);
  switch (flagsModel) {
    case FlagsModel::i8086:
      return static_cast<uint16_t>(low | 0xF000);
    case FlagsModel::i80286:
      return low;
    default:
      // Bit 15 is reserved and reads as zero from the 80386 on; IOPL and NT
      // take what is written.
      return static_cast<uint16_t>(low | (highBits & 0x7000));
  }
}

CpuidAnswer& SimulatedMachine::Leaf(uint32_t leaf, uint32_t subleaf) {
  // A machine built without processors gets its first one here, as the index below needs it to
  // exist.
  if (processors.empty()) processors.emplace_back();
  return processors[0].answers[{leaf, subleaf}];
}

CpuidAnswer SimulatedMachine::Cpuid(uint32_t leaf, uint32_t subleaf) {
  // Counted before the check below, so a question put to a model without CPUID shows up in the
  // counts as well.
  ++cpuidCount[leaf];
  // The index check also covers an empty table, where even runningOn 0 is out of range.
  if (flagsModel != FlagsModel::CpuidCapable || runningOn >= processors.size()) return {};
  return processors[runningOn].Ask(leaf, subleaf);
}

LogicalProcessors SimulatedMachine::ListLogicalProcessors() {
  LogicalProcessors list{{}, skippedProcessors};
  for (const ProcessorAnswers& processor : processors) list.usable.push_back(processor.number);
  return list;
}

// Looks the processor up by its number, which need not be its index. When no processor has that
// number, `work` is not run.
bool SimulatedMachine::RunOnProcessor(uint32_t number, const std::function<void()>& work) {
  size_t index = 0;
  while (index < processors.size() && processors[index].number != number) ++index;
  if (index == processors.size()) return false;
  // Back where it ran before, however the work ends.
  struct Restore {
    // A reference to the machine's own field, so that the destructor writes the saved index back
    // there, also when `work` throws. Nested calls unwind one by one, each to the processor of the
    // call around it.
    size_t& runningOn;
    size_t saved;
    ~Restore() { runningOn = saved; }
  } restore{runningOn, runningOn};
  // Must follow the construction of `restore`, which copies the old index.
  runningOn = index;
  work();
  return true;
}

uint64_t SimulatedMachine::ReadTimeStampCounter() {
  ++timeStampReads;
  if (!timeStampScript.empty()) {
    const uint64_t value = timeStampScript.front();
    timeStampScript.pop_front();
    return value;
  }
  // Taken before time advances, so the first reading at time 0 is timeStampBase itself. With the
  // default rate and read cost the next one is 20,000 higher.
  const uint64_t value = timeStampBase + TicksAt(nowNs, timeStampHz);
  Advance();
  return value;
}

uint32_t SimulatedMachine::TickCount() {
  ++tickReads;
  if (!tickScript.empty()) {
    const uint32_t value = tickScript.front();
    tickScript.pop_front();
    return value;
  }
  const uint64_t ms = nowNs / 1'000'000;
  // Rounds down to whole periods: at 37 ms with a period of 10 the count is 30 above tickBase. The
  // sum is cut to 32 bits, so a tickBase of 0xFFFFFFF0 reads 0x10 after 32 ms. tickPeriodMs must
  // not be 0.
  const uint32_t value = static_cast<uint32_t>(tickBase + ms / tickPeriodMs * tickPeriodMs);
  Advance();
  return value;
}

int64_t SimulatedMachine::PerformanceFrequency() { return performanceFrequency; }

int64_t SimulatedMachine::PerformanceCounter() {
  ++performanceCounterReads;
  // Without a counter the read is still counted, but virtual time does not advance.
  if (performanceFrequency == 0) return 0;
  const auto value =
      static_cast<int64_t>(TicksAt(nowNs, static_cast<uint64_t>(performanceFrequency)));
  Advance();
  return value;
}

uint32_t SimulatedMachine::GetPriorityClass() { return priorityClass; }

bool SimulatedMachine::SetPriorityClass(uint32_t value) {
  priorityClassesSet.push_back(value);
  if (refusePriorityChanges) return false;
  priorityClass = value;
  return true;
}

int32_t SimulatedMachine::GetThreadPriority() { return threadPriority; }

bool SimulatedMachine::SetThreadPriority(int32_t value) {
  threadPrioritiesSet.push_back(value);
  if (refusePriorityChanges) return false;
  threadPriority = value;
  return true;
}

SystemFacts SimulatedMachine::SystemInfo() { return systemFacts; }
MemoryFacts SimulatedMachine::MemoryStatus() { return memoryFacts; }
std::optional<VersionFacts> SimulatedMachine::Version() { return versionFacts; }
std::optional<std::string> SimulatedMachine::ComputerName() { return computerName; }
std::optional<std::string> SimulatedMachine::UserName() { return userName; }
std::optional<std::string> SimulatedMachine::SystemDirectory() { return systemDirectory; }
std::optional<std::string> SimulatedMachine::WindowsDirectory() { return windowsDirectory; }

void SimulatedMachine::AddRegistryKey(RegistryRoot root, const std::string& path) {
  // Indexing creates the key without values when it is new and leaves the values of an existing
  // one alone.
  registry_[{root, LowerCase(path)}];
}

void SimulatedMachine::SetRegistryValue(RegistryRoot root, const std::string& path,
                                        const std::string& name, RegistryValue value) {
  registry_[{root, LowerCase(path)}][name] = std::move(value);
}

// Gives a copy of the key's values, so later changes to the table do not reach the caller. A key
// without values yields an empty table, unlike a missing key, which yields nothing. Paths are
// compared whole apart from letter case, so a doubled or leading backslash names another key.
std::optional<RegistryKeyValues> SimulatedMachine::RegistryKey(RegistryRoot root,
                                                               const std::string& path) {
  ++registryKeysRead;
  const auto found = registry_.find({root, LowerCase(path)});
  if (found == registry_.end()) return std::nullopt;
  return found->second;
}

char SimulatedMachine::DecimalSeparator() { return decimalSeparator; }

int SimulatedMachine::ShowMessageBox(const std::string& text, const std::string& caption,
                                     uint32_t type) {
  messageBoxes.push_back({text, caption, type});
  if (messageBoxAnswers.empty()) return 0;
  const int answer = messageBoxAnswers.front();
  messageBoxAnswers.pop_front();
  return answer;
}

}  // namespace quarzel
