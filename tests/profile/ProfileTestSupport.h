// What the tests of the profile room share: the recorded machines, caches
// written briefly and printed readably.
#pragma once

#include <map>
#include <ostream>
#include <utility>

#include "platform/CpuidRecording.h"
#include "profile/Caches.h"
#include "profile/Topology.h"
#include "support/Fixtures.h"

namespace quarzel {

inline void PrintTo(const CacheLevel& cache, std::ostream* out) {
  static const char* const kTypes[] = {"D", "I", "U"};
  *out << "L" << cache.level << kTypes[static_cast<int>(cache.type)] << " " << cache.sizeKb
       << " KB, " << (cache.ways ? std::to_string(*cache.ways) + "-way" : "fully associative")
       << ", " << cache.lineBytes << " B lines, " << cache.sets << " sets, shared by "
       << cache.sharedBy << " x " << cache.instances;
}

namespace test {

constexpr auto kData = CacheType::Data;
constexpr auto kInstruction = CacheType::Instruction;
constexpr auto kUnified = CacheType::Unified;

// level, type, size KB, ways (0: fully associative), line bytes, sets, shared by, instances
inline CacheLevel Cache(int level, CacheType type, uint32_t sizeKb, uint32_t ways,
                        uint32_t lineBytes, uint32_t sets, uint32_t sharedBy, uint32_t instances) {
  return {level,     type, sizeKb,   ways ? std::optional(ways) : std::nullopt,
          lineBytes, sets, sharedBy, instances};
}

// tests/fixtures/<relative>: every logical processor it records (none for a
// processor without CPUID).
inline MachineAnswers RecordedMachine(const std::string& relative) {
  MachineAnswers machine = ReadCpuidRecording(FixturePath(relative)).value_or(MachineAnswers{});
  if (machine.empty()) ADD_FAILURE() << "no processor in " << relative;
  return machine;
}

// tests/fixtures/cpuid-modern/<name>: every logical processor.
inline MachineAnswers ModernRecording(const std::string& name) {
  return RecordedMachine("cpuid-modern/" + name);
}

// tests/fixtures/cpuid/<name>: its one processor.
inline MachineAnswers OlderRecording(const std::string& name) {
  return RecordedMachine("cpuid/" + name);
}

// A processor answering `answers` (by leaf and subleaf) and zeros elsewhere.
inline ProcessorAnswers Answering(std::map<CpuidQuestion, CpuidAnswer> answers) {
  return {0, std::move(answers)};
}

}  // namespace test
}  // namespace quarzel
