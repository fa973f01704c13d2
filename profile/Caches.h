// The caches a processor reports: from the deterministic cache leaves (4 on
// Intel and Zhaoxin, 8000001Dh on AMD and Hygon), and where a processor has
// neither, from leaf 2's descriptor bytes (older Intel) or the extended
// leaves 80000005h/80000006h (older AMD, VIA and others).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/CpuidAnswers.h"

namespace quarzel {

enum class CacheType { Data, Instruction, Unified };

struct CacheLevel {
  int level = 0;
  CacheType type = CacheType::Unified;
  uint32_t sizeKb = 0;
  std::optional<uint32_t> ways;  // nullopt: fully associative
  uint32_t lineBytes = 0;
  uint32_t sets = 0;
  uint32_t sharedBy = 0;  // logical processors per instance
  uint32_t instances = 0;
  bool operator==(const CacheLevel&) const = default;
};

// Leaf 4 or 8000001Dh is asked for at most this many subleaves: processors
// list four or five caches, so a leaf that never ends is cut off here.
constexpr uint32_t kMaxCacheSubleaves = 32;

// The caches of one logical processor, in the order its leaves list them,
// each with `instances` 1 and `sharedBy` what the processor says of that
// cache alone: the most logical processors that may share it (the
// deterministic leaves), or 0 where its leaves say nothing about sharing
// (leaf 2, 80000005h/80000006h). DescribeTopology counts the sharers.
// A cache whose size would not fit in 32 bits of kilobytes is left out.
std::vector<CacheLevel> ProcessorCaches(const ProcessorAnswers& processor);

}  // namespace quarzel
