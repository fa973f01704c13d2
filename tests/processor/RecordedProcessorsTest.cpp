// What the library reports for processors whose CPUID answers were recorded
// (tests/fixtures/cpuid). The expected values are worked out by hand from the
// hex dumps.
#include <gtest/gtest.h>

#include "processor/Facade.h"
#include "processor/Features.h"
#include "processor/Vendor.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

struct Recorded {
  const char* file;
  TCpuVendorKind vendor;
  int32_t family, model, stepping;
  int32_t l1Data, l1Code, l2;
  bool mmx, mmxExt, sse, threeDNow, threeDNowExt;
  bool serialFlag, acpi, sse2;  // standard feature bits 18, 22, 26
  const char* serialNumber;
};

constexpr bool T = true;
constexpr bool F = false;

// clang-format off
const Recorded kRecorded[] = {
// file                           vendor  fam mod step  L1D L1C    L2  MMX MMXx SSE 3DN 3DNx  b18 b22 b26  serial number
  // AMD, extended cache leaves as numbers
  {"athlon-pluto.txt",            vkAMD,   6,  2,  2,    64, 64,   512,  T,  T,   F,  T,  T,    F,  F,  F,  ""},
  // family 6 model 3: the L2 of 64 KB stands in for the 1 KB the leaf reports
  {"duron-spitfire.txt",          vkAMD,   6,  3,  0,    64, 64,    64,  T,  T,   F,  T,  T,    F,  F,  F,  ""},
  // highest extended leaf 0x80000005: leaf 2 decides, and it answers zeros
  {"k6-2-chomper.txt",            vkAMD,   5,  8,  0,     0,  0,     0,  T,  F,   F,  T,  F,    F,  F,  F,  ""},
  {"k6-iii-sharptooth.txt",       vkAMD,   5,  9,  1,    32, 32,   256,  T,  F,   F,  T,  F,    F,  F,  F,  ""},
  // family 15 as it stands; descriptor 0x40 ends the L2 scan before 0x7B
  {"pentium-4-1600.txt",          vkIntel, 15, 2,  4,     0,  0,     0,  T,  F,   T,  F,  F,    F,  T,  T,  ""},
  // leaf 0x80000000 answers unrelated data: no extended leaves at all
  {"pentium-ii-dixon.txt",        vkIntel, 6,  6, 10,    16, 16,   256,  T,  F,   F,  F,  F,    F,  F,  F,  ""},
  {"pentium-iii-coppermine.txt",  vkIntel, 6,  8, 10,    16, 16,   256,  T,  F,   T,  F,  F,    F,  F,  F,  ""},
  {"pentium-iii-katmai.txt",      vkIntel, 6,  7,  3,    16, 16,   512,  T,  F,   T,  F,  F,    T,  F,  F,
   "0000-0673-0000-D043-8EF1-8AEE"},
  // this core puts its L2 size (64) into bits 24-31 of leaf 0x80000006; the
  // size field, bits 16-31, reads 0x4004
  {"via-samuel-2.txt",            vkIDT,   6,  7,  3,    64, 64, 16388,  T,  F,   F,  T,  F,    F,  F,  F,  ""},
};
// clang-format on

TEST(RecordedProcessors, ReportWhatTheirAnswersSay) {
  for (const Recorded& r : kRecorded) {
    SCOPED_TRACE(r.file);
    SimulatedMachine machine = test::RecordedProcessor(r.file);
    ASSERT_EQ(machine.flagsModel, FlagsModel::CpuidCapable);
    ScopedMachine installed(machine);

    EXPECT_EQ(CpuVendor(), r.vendor);
    EXPECT_EQ(CpuFamily(), r.family);
    EXPECT_EQ(CpuModel(), r.model);
    EXPECT_EQ(GetStepping(), r.stepping);
    EXPECT_EQ(CpuL1DataCache(), r.l1Data);
    EXPECT_EQ(CpuL1CodeCache(), r.l1Code);
    EXPECT_EQ(CpuL2Cache(), r.l2);
    EXPECT_EQ(CpuMMX(), r.mmx);
    EXPECT_EQ(CpuMMXExt(), r.mmxExt);
    EXPECT_EQ(CpuSSE(), r.sse);
    EXPECT_EQ(Cpu3DNow(), r.threeDNow);
    EXPECT_EQ(Cpu3DNowExt(), r.threeDNowExt);
    EXPECT_EQ(CpuStdFeature(18), r.serialFlag);
    EXPECT_EQ(CpuStdFeature(22), r.acpi);
    EXPECT_EQ(CpuStdFeature(26), r.sse2);
    EXPECT_EQ(CpuSerialNumber(), r.serialNumber);
  }
}

}  // namespace
}  // namespace quarzel
