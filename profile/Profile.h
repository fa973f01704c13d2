// Today's facts of a machine's processor, all in one: what each decoder of
// this room says of the first logical processor, the topology of them all,
// and each kind of core's design.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/CpuidAnswers.h"
#include "profile/Design.h"
#include "profile/Topology.h"

namespace quarzel {

struct ProcessorProfile {
  // Leaf 1's stepping; nullopt without leaf 1.
  std::optional<uint32_t> stepping;
  // Linux's names of every feature bit the first processor sets, sorted.
  std::vector<std::string> features;
  std::optional<int> x86_64Level;  // 1 to 4
  CoreDesign design;               // of the first processor
  Topology topology;
  // One a topology.coreTypes entry: the design of its representative's core.
  std::vector<std::optional<std::string>> coreTypeMicroarchitectures;
  std::optional<double> tscMhz;
};

// Every fact nullopt or empty for a machine without processors (no CPUID).
ProcessorProfile DescribeProcessor(const MachineAnswers& machine);

}  // namespace quarzel
