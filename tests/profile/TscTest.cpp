// The counter frequency a processor states: which leaf wins, and when none counts.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "profile/Tsc.h"

namespace quarzel::test {
namespace {

// EAX of leaf 0 is the highest leaf the processor answers. With 0x16 there, leaves 15h and 16h
// both count.
constexpr CpuidAnswer kLeaf0 = {0x16, 0x756E6547, 0x6C65746E, 0x49656E69};
constexpr CpuidAnswer kHypervisorLeaves = {0x40000010, 0, 0, 0};
// EAX is the counter's rate in kHz: 2,095,000 / 1000 gives the 2095.0 MHz expected below.
constexpr CpuidAnswer kHypervisorTiming = {2'095'000, 1'000'000, 0, 0};  // kHz
// The crystal's rate in Hz times EBX / EAX: 38.4 MHz * 166 / 2 = 3187.2 MHz.
constexpr CpuidAnswer kRatioWithCrystal = {2, 0xA6, 38'400'000, 0};
// The ratio is stated (334 / 2) but the crystal's rate in ECX is 0, so the product can't be formed
// and leaf 16h's base frequency, 4000 MHz in EAX, must stand in.
constexpr CpuidAnswer kRatioWithoutCrystal = {2, 0x14E, 0, 0};
constexpr CpuidAnswer kBase4000 = {4000, 4200, 100, 0};

struct TscCase {
  const char* what;
  std::map<CpuidQuestion, CpuidAnswer> answers;
  std::optional<double> mhz;
};

TEST(StatedTscMhz, WhichLeafStatesIt) {
  const TscCase cases[] = {
      {"a hypervisor's timing leaf wins",
       {{{0, 0}, kLeaf0},
        {{1, 0}, {0, 0, 1u << 31, 0}},
        {{0x40000000, 0}, kHypervisorLeaves},
        {{0x40000010, 0}, kHypervisorTiming},
        {{0x15, 0}, kRatioWithCrystal}},
       2095.0},
      {"without the hypervisor bit, leaves 40000000h are no hypervisor's",
       {{{0, 0}, kLeaf0},
        {{0x40000000, 0}, kHypervisorLeaves},
        {{0x40000010, 0}, kHypervisorTiming},
        {{0x15, 0}, kRatioWithCrystal}},
       3187.2},
      {"no crystal: the base frequency",
       {{{0, 0}, kLeaf0}, {{0x15, 0}, kRatioWithoutCrystal}, {{0x16, 0}, kBase4000}},
       4000.0},
      {"no ratio: nothing, whatever leaf 16h says",
       {{{0, 0}, kLeaf0}, {{0x15, 0}, {0, 0, 38'400'000, 0}}, {{0x16, 0}, kBase4000}},
       std::nullopt},
      {"leaf 15h above the highest leaf",
       {{{0, 0}, {0x14, 0, 0, 0}}, {{0x15, 0}, kRatioWithCrystal}},
       std::nullopt},
      {"no crystal and no base frequency",
       {{{0, 0}, kLeaf0}, {{0x15, 0}, kRatioWithoutCrystal}},
       std::nullopt},
  };
  for (const TscCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<double> mhz = StatedTscMhz(Answering(c.answers));
    // A mismatch ends the test here, so below, a value in `mhz` means that `c.mhz` holds one too
    // and may be dereferenced.
    ASSERT_EQ(mhz.has_value(), c.mhz.has_value());
    if (mhz) {
      EXPECT_DOUBLE_EQ(*mhz, *c.mhz);
    }
  }
}

}  // namespace
}  // namespace quarzel::test
