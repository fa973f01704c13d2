// The decoders of today's processors on arbitrary machines: feature names,
// x86-64 level, core design, caches, topology and the stated counter
// frequency, for any number of logical processors
// (none too) answering anything (absurd geometries, leaves without end,
// levels in any order). Never a crash, a hang or an overflow, and the counts
// agree with each other. The input is described in fuzz/FuzzedMachine.h.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "fuzz/FuzzedMachine.h"
#include "profile/Caches.h"
#include "profile/Design.h"
#include "profile/Features.h"
#include "profile/Level.h"
#include "profile/Topology.h"
#include "profile/Tsc.h"

namespace {

using namespace quarzel;

// Aborting is what makes the fuzzer report the input as a failure.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "profile decoders: %s\n", what);
  std::abort();
}

// Checks each cache by itself against a limit on processors. With 8 processors, 4 instances shared
// by 2 pass (8), but 5 instances shared by 2 fail (10).
void CheckCaches(const std::vector<CacheLevel>& caches, uint64_t logicalProcessors) {
  for (const CacheLevel& cache : caches) {
    if (cache.level < 1 || cache.level > 7) Fail("a cache of no level");
    if (cache.sizeKb == 0 || cache.lineBytes == 0 || cache.sets == 0 || cache.ways == 0u)
      Fail("a cache of no size");
    if (cache.sharedBy == 0 || cache.instances == 0) Fail("a cache nobody has");
    // Widened before multiplying, since a product cut to fewer bits could look small enough to
    // pass.
    if (uint64_t{cache.sharedBy} * cache.instances > logicalProcessors)
      Fail("a cache shared by more processors than there are");
  }
}

void CheckTopology(const MachineAnswers& machine, const Topology& topology) {
  if (topology.logicalProcessors != machine.size()) Fail("logical processors miscounted");
  // Every package needs a core and every core a logical processor, so the counts may only grow in
  // this order. No packages are allowed exactly when the machine is empty.
  if (topology.packages > topology.cores || topology.cores > topology.logicalProcessors ||
      (topology.packages == 0) != machine.empty()) {
    Fail("packages, cores and logical processors disagree");
  }
  CheckCaches(topology.caches, machine.size());
  uint64_t logical = 0;
  std::set<CoreKind> kinds;
  for (const CoreType& type : topology.coreTypes) {
    if (!kinds.insert(type.kind).second) Fail("a kind of core listed twice");
    if (type.cores == 0 || type.cores > type.logicalProcessors) Fail("a core type miscounted");
    if (type.representative >= machine.size()) Fail("a representative out of range");
    // The limit is the whole machine, not the processors of this core type.
    CheckCaches(type.caches, machine.size());
    logical += type.logicalProcessors;
  }
  // Each processor must be counted under one core type: types of 4 and 8 need a machine of 12. As
  // every type has at least one processor, an empty machine must have no types.
  if (logical != machine.size()) Fail("core types do not add up to the logical processors");
  if (topology.coreTypes.size() == 1 && topology.coreTypes[0].kind != CoreKind::General)
    Fail("one kind of core, not called general");
}

}  // namespace

// Checks what each processor's answers say alone, then the topology drawn from all of them
// together. An absent level, design name or frequency is accepted; only a value that is given must
// make sense.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const MachineAnswers machine = fuzz::DecodeMachine(data, size);
  for (const ProcessorAnswers& processor : machine) {
    std::vector<CacheLevel> caches = ProcessorCaches(processor);
    if (caches.size() > kMaxCacheSubleaves + 4) Fail("more caches than the leaves may give");
    // Sharing is not judged for a lone processor, so both counts are set to 1. CheckCaches with a
    // limit of 1 then tests just levels and sizes.
    for (CacheLevel& cache : caches) cache.sharedBy = cache.instances = 1;
    CheckCaches(caches, 1);
    const std::vector<std::string> names = FeatureNames(processor);
    // In sorted order equal names are neighbours, so comparing adjacent ones finds every
    // duplicate.
    if (!std::is_sorted(names.begin(), names.end()) ||
        std::adjacent_find(names.begin(), names.end()) != names.end()) {
      Fail("feature names not sorted, or one named twice");
    }
    const std::optional<int> level = X86_64Level(processor);
    if (level && (*level < 1 || *level > 4)) Fail("an x86-64 level beyond 1 to 4");
    const CoreDesign design = IdentifyDesign(processor);
    if ((design.microarchitecture && design.microarchitecture->empty()) ||
        (design.codename && design.codename->empty())) {
      Fail("a design named by an empty name");
    }
    const std::optional<double> mhz = StatedTscMhz(processor);
    // Infinity is above 0 and would pass without the isfinite test.
    if (mhz && !(std::isfinite(*mhz) && *mhz > 0)) Fail("a counter frequency of no value");
  }
  // Runs for an empty machine too, for which the loop above checks nothing.
  CheckTopology(machine, DescribeTopology(machine));
  return 0;
}
