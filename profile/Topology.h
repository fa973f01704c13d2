// How a machine's logical processors sit in cores and packages, the kinds of
// core it has, and its caches counted per instance: from the answers of every
// logical processor (leaves 0Bh/1Fh or, before them, 1, 4, 80000008h and
// 8000001Eh for the APIC ids; 1Ah and 80000026h for the kinds of core).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/CpuidAnswers.h"
#include "profile/Caches.h"

namespace quarzel {

enum class CoreKind { General, Performance, Efficiency };

// The kind of core a logical processor is, as its leaf 1Ah (Intel) or
// 80000026h (AMD) says; General where it says nothing.
CoreKind KindOf(const ProcessorAnswers& processor);

struct CoreType {
  CoreKind kind = CoreKind::General;
  uint32_t cores = 0;
  uint32_t logicalProcessors = 0;
  std::vector<CacheLevel> caches;  // those its processors use, counted as in Topology
  size_t representative = 0;       // index into MachineAnswers of one of its processors
};

struct Topology {
  uint32_t packages = 0;
  uint32_t cores = 0;
  uint32_t logicalProcessors = 0;
  // One entry per kind of core, the first processor's kind first; a single
  // General entry where every core is of one kind.
  std::vector<CoreType> coreTypes;
  // Every cache, one entry per size (and sharing), with its instances
  // counted from the APIC ids of the logical processors that share it;
  // ordered by level, then data, instruction, unified.
  std::vector<CacheLevel> caches;
};

// Leaves 0Bh and 1Fh are read for at most this many levels.
constexpr uint32_t kMaxTopologyLevels = 16;

Topology DescribeTopology(const MachineAnswers& machine);

}  // namespace quarzel
