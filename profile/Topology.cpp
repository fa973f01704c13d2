#include "profile/Topology.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "profile/Identity.h"
#include "profile/Leaves.h"

namespace quarzel {

namespace {

// Where one logical processor sits: its APIC id, and the number of the id's
// low bits that tell apart the threads of a core (smtShift) and the logical
// processors of a package (packageShift).
struct Placement {
  uint32_t apicId = 0;
  unsigned smtShift = 0;
  unsigned packageShift = 0;
};

// Leaf 1Fh or 0Bh (Intel SDM vol. 2A, "V2 Extended Topology Enumeration
// Leaf"; AMD APM vol. 3, Fn0000_000B): a level a subleaf, until a level of
// type 0. Level type 1 is SMT; the widest shift is the package's. Levels are
// taken in whatever order they come.
std::optional<Placement> ExtendedTopology(const ProcessorAnswers& processor, uint32_t leaf) {
  const CpuidAnswer first = SupportedAnswer(processor, leaf);
  if (Bits(first.EBX, 0, 16) == 0) return std::nullopt;  // the leaf is not there
  Placement placement{first.EDX};
  bool smtSeen = false;
  for (uint32_t subleaf = 0; subleaf < kMaxTopologyLevels; ++subleaf) {
    const CpuidAnswer level = SupportedAnswer(processor, leaf, subleaf);
    const uint32_t type = Bits(level.ECX, 8, 8);
    if (type == 0) break;
    const unsigned shift = Bits(level.EAX, 0, 5);
    if (type == 1 && !smtSeen) {
      placement.smtShift = shift;
      smtSeen = true;
    }
    placement.packageShift = std::max(placement.packageShift, shift);
  }
  placement.smtShift = std::min(placement.smtShift, placement.packageShift);
  return placement;
}

// Before those leaves. Leaf 1: the initial APIC id (EBX bits 31-24) and, with
// HTT (EDX bit 28), the ids a package reserves (EBX bits 23-16). AMD and
// Hygon: the package's id bits from 80000008h ECX (ApicIdSize, else the
// number of cores NC), the threads of a core and the extended APIC id from
// 8000001Eh with the topology extensions. Others: the cores of a package from
// leaf 4 (EAX bits 31-26, plus one), the rest of the package's ids being
// threads (the SDM's "legacy" method).
Placement LegacyTopology(const ProcessorAnswers& processor) {
  const CpuidAnswer leaf1 = processor.Ask(1);
  const uint32_t logical = Bits(leaf1.EDX, 28, 1) ? std::max(Bits(leaf1.EBX, 16, 8), 1u) : 1;
  Placement placement{Bits(leaf1.EBX, 24, 8), 0, CeilLog2(logical)};
  if (HasVendor(processor, "AuthenticAMD") || HasVendor(processor, "HygonGenuine")) {
    const uint32_t sizes = SupportedAnswer(processor, 0x80000008).ECX;
    const unsigned idSize = Bits(sizes, 12, 4);
    placement.packageShift =
        std::max(placement.packageShift, idSize ? idSize : CeilLog2(Bits(sizes, 0, 8) + 1));
    if (Bits(SupportedAnswer(processor, 0x80000001).ECX, 22, 1)) {
      const CpuidAnswer ids = SupportedAnswer(processor, 0x8000001E);
      placement.apicId = ids.EAX;
      placement.smtShift = CeilLog2(Bits(ids.EBX, 8, 8) + 1);
    }
  } else {
    const uint32_t cores = Bits(SupportedAnswer(processor, 4).EAX, 26, 6) + 1;
    placement.smtShift = CeilLog2((uint64_t{1} << placement.packageShift) / cores);
  }
  placement.smtShift = std::min(placement.smtShift, placement.packageShift);
  return placement;
}

Placement PlacementOf(const ProcessorAnswers& processor) {
  for (const uint32_t leaf : {0x1Fu, 0x0Bu}) {
    if (const auto placement = ExtendedTopology(processor, leaf)) return *placement;
  }
  return LegacyTopology(processor);
}

// The kind of a core, first match wins: a field of a leaf with a value.
struct KindRow {
  uint32_t leaf;
  uint32_t CpuidAnswer::*reg;
  unsigned first;
  unsigned width;
  uint32_t value;
  CoreKind kind;
};

// clang-format off
constexpr KindRow kKinds[] = {
    // Intel SDM vol. 2A, leaf 1AH EAX bits 31-24, the core type: 40H Intel Core, 20H Intel Atom
    {0x1A,       &CpuidAnswer::EAX, 24, 8, 0x40, CoreKind::Performance},
    {0x1A,       &CpuidAnswer::EAX, 24, 8, 0x20, CoreKind::Efficiency},
    // AMD APM vol. 3, Fn8000_0026 subleaf 0 (the core level) EBX bits 31-28,
    // CoreType: 0 performance, 1 efficiency
    {0x80000026, &CpuidAnswer::EBX, 28, 4, 0,    CoreKind::Performance},
    {0x80000026, &CpuidAnswer::EBX, 28, 4, 1,    CoreKind::Efficiency},
};
// clang-format on

}  // namespace

CoreKind KindOf(const ProcessorAnswers& processor) {
  for (const KindRow& row : kKinds) {
    if (HasLeaf(processor, row.leaf) &&
        Bits(processor.Ask(row.leaf).*row.reg, row.first, row.width) == row.value) {
      return row.kind;
    }
  }
  return CoreKind::General;
}

namespace {

struct Processor {
  Placement placement;
  CoreKind kind;
  std::vector<CacheLevel> caches;
};

// A cache's geometry (fully associative as 0 ways) and one instance of it:
// the package and the id its sharers have in common.
using Geometry = std::tuple<int, CacheType, uint32_t, uint32_t, uint32_t, uint32_t>;
using Instance = std::tuple<Geometry, uint32_t, unsigned, uint32_t>;

Geometry GeometryOf(const CacheLevel& cache) {
  return {cache.level,     cache.type, cache.sizeKb, cache.ways.value_or(0),
          cache.lineBytes, cache.sets};
}

// The instance a processor's cache is: its sharers' APIC ids differ only in
// the low bits the processor says may be shared (the nearest power of two of
// its count); where it says nothing, L1 and L2 belong to a core and L3 to a
// package. The package's id in the instance keeps caches of different
// packages apart, whatever they say of their sharers.
Instance InstanceOf(const Placement& placement, const CacheLevel& cache) {
  const unsigned shift = cache.sharedBy     ? CeilLog2(cache.sharedBy)
                         : cache.level <= 2 ? placement.smtShift
                                            : placement.packageShift;
  return {GeometryOf(cache), placement.apicId >> placement.packageShift, shift,
          placement.apicId >> shift};
}

// The caches the processors `chosen` use, each instance counted once, with
// its sharers counted among all processors.
std::vector<CacheLevel> CountCaches(const std::vector<Processor>& processors,
                                    const std::map<Instance, uint32_t>& sharers,
                                    const std::vector<size_t>& chosen) {
  std::vector<CacheLevel> caches;
  std::map<std::pair<Geometry, uint32_t>, size_t> entry;
  std::set<Instance> counted;
  for (const size_t index : chosen) {
    const Processor& processor = processors[index];
    for (const CacheLevel& cache : processor.caches) {
      const Instance instance = InstanceOf(processor.placement, cache);
      if (!counted.insert(instance).second) continue;
      const uint32_t sharedBy = sharers.at(instance);
      const auto [at, added] = entry.try_emplace({GeometryOf(cache), sharedBy}, caches.size());
      if (added) {
        caches.push_back(cache);
        caches.back().sharedBy = sharedBy;
        caches.back().instances = 0;
      }
      ++caches[at->second].instances;
    }
  }
  std::stable_sort(caches.begin(), caches.end(), [](const CacheLevel& a, const CacheLevel& b) {
    return std::tie(a.level, a.type) < std::tie(b.level, b.type);
  });
  return caches;
}

// The distinct packages and cores of the processors `chosen`.
std::pair<uint32_t, uint32_t> CountPackagesAndCores(const std::vector<Processor>& processors,
                                                    const std::vector<size_t>& chosen) {
  std::set<uint32_t> packages;
  std::set<std::pair<uint32_t, uint32_t>> cores;
  for (const size_t index : chosen) {
    const Placement& at = processors[index].placement;
    packages.insert(at.apicId >> at.packageShift);
    cores.insert({at.apicId >> at.packageShift, at.apicId >> at.smtShift});
  }
  return {static_cast<uint32_t>(packages.size()), static_cast<uint32_t>(cores.size())};
}

}  // namespace

Topology DescribeTopology(const MachineAnswers& machine) {
  std::vector<Processor> processors;
  std::map<Instance, uint32_t> sharers;
  for (const ProcessorAnswers& answers : machine) {
    Processor processor{PlacementOf(answers), KindOf(answers), ProcessorCaches(answers)};
    std::set<Instance> own;  // a cache a processor lists twice is shared by it once
    for (const CacheLevel& cache : processor.caches) {
      const Instance instance = InstanceOf(processor.placement, cache);
      if (own.insert(instance).second) ++sharers[instance];
    }
    processors.push_back(std::move(processor));
  }

  // The processors of each kind, kinds in the order their first processor comes.
  std::vector<std::pair<CoreKind, std::vector<size_t>>> kinds;
  for (size_t index = 0; index < processors.size(); ++index) {
    const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) {
      return k.first == processors[index].kind;
    });
    if (kind == kinds.end()) {
      kinds.push_back({processors[index].kind, {index}});
    } else {
      kind->second.push_back(index);
    }
  }
  if (kinds.size() == 1) kinds.front().first = CoreKind::General;

  std::vector<size_t> everyone(processors.size());
  for (size_t index = 0; index < everyone.size(); ++index) everyone[index] = index;

  Topology topology;
  std::tie(topology.packages, topology.cores) = CountPackagesAndCores(processors, everyone);
  topology.logicalProcessors = static_cast<uint32_t>(processors.size());
  topology.caches = CountCaches(processors, sharers, everyone);
  for (const auto& [kind, chosen] : kinds) {
    topology.coreTypes.push_back({kind, CountPackagesAndCores(processors, chosen).second,
                                  static_cast<uint32_t>(chosen.size()),
                                  CountCaches(processors, sharers, chosen), chosen.front()});
  }
  return topology;
}

}  // namespace quarzel
