// The aggregate: each decoder's answer for the machine, each kind of core
// with its own core's design.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "profile/Profile.h"

namespace quarzel {
namespace {

using test::ModernRecording;
using test::OlderRecording;

TEST(ProcessorProfile, HybridCoresEachWithTheirOwnDesign) {
  // Intel SDM vol. 4's model table: family 6 model 97H is Alder Lake, its
  // performance cores Golden Cove, its efficiency cores Gracemont (leaf 1AH).
  const ProcessorProfile profile = DescribeProcessor(ModernRecording("intel-core-i9-12900k.txt"));
  EXPECT_EQ(profile.stepping, 2u);
  EXPECT_EQ(profile.x86_64Level, 3);  // AVX2, no AVX-512 on a hybrid part
  EXPECT_EQ(profile.design.microarchitecture, "Golden Cove");
  EXPECT_EQ(profile.design.codename, "Alder Lake");
  ASSERT_EQ(profile.topology.coreTypes.size(), 2u);
  ASSERT_EQ(profile.coreTypeMicroarchitectures.size(), 2u);
  EXPECT_EQ(profile.topology.coreTypes[0].kind, CoreKind::Performance);
  EXPECT_EQ(profile.coreTypeMicroarchitectures[0], "Golden Cove");
  EXPECT_EQ(profile.topology.coreTypes[1].kind, CoreKind::Efficiency);
  EXPECT_EQ(profile.coreTypeMicroarchitectures[1], "Gracemont");
  EXPECT_EQ(profile.topology.logicalProcessors, 24u);
  EXPECT_TRUE(std::binary_search(profile.features.begin(), profile.features.end(), "avx_vnni"));
  EXPECT_FALSE(std::binary_search(profile.features.begin(), profile.features.end(), "avx512f"));
  EXPECT_DOUBLE_EQ(profile.tscMhz.value(), 3187.2);
}

TEST(ProcessorProfile, OneKindOfCoreIsOneGeneralEntry) {
  // AMD family 17H model 71H: Zen 2, Matisse; 12 cores, 24 threads.
  const ProcessorProfile profile = DescribeProcessor(ModernRecording("amd-ryzen-9-3900x.txt"));
  EXPECT_EQ(profile.x86_64Level, 3);
  EXPECT_EQ(profile.design.microarchitecture, "Zen 2");
  EXPECT_EQ(profile.design.codename, "Matisse");
  ASSERT_EQ(profile.topology.coreTypes.size(), 1u);
  EXPECT_EQ(profile.topology.coreTypes[0].kind, CoreKind::General);
  EXPECT_EQ(profile.coreTypeMicroarchitectures, std::vector<std::optional<std::string>>{"Zen 2"});
  EXPECT_EQ(profile.topology.cores, 12u);
}

TEST(ProcessorProfile, AnOlderRecordingAndNoProcessorAtAll) {
  // The Pentium III (Katmai): P6, family 6 model 7 stepping 3, no long mode.
  const ProcessorProfile katmai = DescribeProcessor(OlderRecording("pentium-iii-katmai.txt"));
  EXPECT_EQ(katmai.stepping, 3u);
  EXPECT_EQ(katmai.x86_64Level, std::nullopt);
  EXPECT_EQ(katmai.design.microarchitecture, "P6");
  EXPECT_TRUE(std::binary_search(katmai.features.begin(), katmai.features.end(), "sse"));

  const ProcessorProfile none = DescribeProcessor({});
  EXPECT_EQ(none.stepping, std::nullopt);
  EXPECT_TRUE(none.features.empty());
  EXPECT_TRUE(none.topology.coreTypes.empty());
  EXPECT_TRUE(none.coreTypeMicroarchitectures.empty());
}

}  // namespace
}  // namespace quarzel
