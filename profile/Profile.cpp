/*
 * Gathers the decoders' results into one profile: most facts come from the first processor's
 * answers, while the topology reads every processor's.
 */
#include "profile/Profile.h"

#include "profile/Features.h"
#include "profile/Identity.h"
#include "profile/Leaves.h"
#include "profile/Level.h"
#include "profile/Tsc.h"

namespace quarzel {

ProcessorProfile DescribeProcessor(const MachineAnswers& machine) {
  ProcessorProfile profile;
  if (machine.empty()) return profile;
  const ProcessorAnswers& first = machine.front();
  // SignatureOf does not check for leaf 1 itself.
  if (HasLeaf(first, 1)) profile.stepping = SignatureOf(first).stepping;
  profile.features = FeatureNames(first);
  profile.x86_64Level = X86_64Level(first);
  profile.design = IdentifyDesign(first);
  profile.topology = DescribeTopology(machine);
  // Needs the topology set above; pushing nullopt instead of skipping keeps entry i matched to
  // coreTypes[i].
  for (const CoreType& type : profile.topology.coreTypes) {
    profile.coreTypeMicroarchitectures.push_back(
        type.representative < machine.size()
            ? IdentifyDesign(machine[type.representative]).microarchitecture
            : std::nullopt);
  }
  profile.tscMhz = StatedTscMhz(first);
  return profile;
}

}  // namespace quarzel
