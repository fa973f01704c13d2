// The facts of today's processors for processors whose CPUID answers were
// recorded: every expected value worked out by hand from the dump and the
// manuals. Feature bits: Intel SDM vol. 2A, CPUID (tables "Feature Information
// Returned in the ECX/EDX Register", "Structured Extended Feature Flags
// Enumeration Leaf", leaves 06H, 0DH, 1AH); AMD APM vol. 3, appendix E (CPUID
// Fn8000_0001, Fn8000_0007, Fn8000_0026); VIA's PadLock guide (C0000001).
// Levels: the x86-64 psABI's table of microarchitecture levels. Designs: the
// SDM vol. 4's table 2-1 for Intel, the PPR or Revision Guide of each AMD and
// Hygon family, and the vendors' data sheets for the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ProfileTestSupport.h"
#include "profile/Design.h"
#include "profile/Features.h"
#include "profile/Level.h"

namespace quarzel {
namespace {

struct Chip {
  const char* dump;
  int section;  // the logical processor asked (its section in the dump)
  std::vector<std::string> present, absent;
  std::optional<int> level;
  std::optional<std::string> microarchitecture, codename;
};

// clang-format off
const Chip kChips[] = {
    // 06_97H, leaf 1A EAX 40000001: a performance core. 7.0 EDX bit 15 (hybrid)
    // and leaf 1 ECX bit 27 (OSXSAVE) are set but have no name; no AVX-512.
    {"cpuid-modern/intel-core-i9-12900k.txt", 0,
     {"avx2", "avx_vnni", "fma", "sha_ni", "gfni", "vaes", "serialize", "pconfig", "arch_lbr",
      "ibt", "hfi", "hwp_epp", "aperfmperf", "epb", "xsaves", "pcid", "movdir64b", "waitpkg",
      "tme", "constant_tsc", "nonstop_tsc", "lahf_lm", "abm", "lm", "nx", "pdpe1gb", "cat_l2"},
     {"avx512f", "amx_tile", "hle", "rtm", "sgx", "dca", "hypervisor", "syscall", "osxsave",
      "hybrid_cpu", "ospke"},
     3, "Golden Cove", "Alder Lake"},
    // The same part's 17th logical processor: leaf 1A EAX 20000001, an Atom core.
    {"cpuid-modern/intel-core-i9-12900k.txt", 16, {"avx2", "avx_vnni"}, {"avx512f"},
     3, "Gracemont", "Alder Lake"},
    // 06_BEH: Alder Lake-N, efficiency cores only; no SMX, no PCONFIG, no TME.
    {"cpuid-modern/intel-core-i3-n305.txt", 0,
     {"avx2", "avx_vnni", "gfni", "vaes", "serialize", "ibt", "md_clear", "sha_ni"},
     {"smx", "pconfig", "tme", "avx512f"},
     3, "Gracemont", "Alder Lake-N"},
    // 06_5EH stepping 3: TSX (HLE, RTM), SGX and MPX, no SHA.
    {"cpuid-modern/intel-core-i7-6700k.txt", 0,
     {"hle", "rtm", "sgx", "mpx", "intel_pt", "adx", "md_clear", "flush_l1d", "avx2"},
     {"sha_ni", "avx512f", "gfni", "fsrm"},
     3, "Skylake", "Skylake"},
    // Family 19h model 61h: AVX-512 with BF16, no VP2INTERSECT; leaf F EDX 2 and
    // F.1 EDX 7 (L3 monitoring), 10 EBX 2 and 10.1 ECX 4 (L3 allocation, CDP).
    {"cpuid-modern/amd-ryzen-5-7600x.txt", 0,
     {"avx512f", "avx512bw", "avx512vl", "avx512ifma", "avx512_bf16", "avx512_vpopcntdq",
      "avx512_vbmi2", "svm", "sse4a", "topoext", "perfctr_core", "mwaitx", "mmxext", "fxsr_opt",
      "rdtscp", "syscall", "cqm", "rdt_a", "cqm_llc", "cqm_mbm_local", "cat_l3", "cdp_l3", "mba",
      "perfmon_v2", "amd_lbr_v2", "cpb", "hw_pstate", "rapl", "smca", "clzero", "rdpru", "cppc",
      "npt", "avic", "x2avic", "vnmi", "v_spec_ctrl", "sme"},
     {"avx512_vp2intersect", "avx_vnni", "3dnow", "fma4", "xop", "hypervisor", "amd_ppin",
      "virt_ssbd", "amd_lbr_pmc_freeze", "sev", "cat_l2"},
     4, "Zen 4", "Raphael"},
    // Family 17h model 71h: no ERMS, no AVX-512.
    {"cpuid-modern/amd-ryzen-9-3900x.txt", 0,
     {"avx2", "sha_ni", "clwb", "umip", "rdpid", "cqm", "svm", "topoext"},
     {"erms", "avx512f", "vaes", "invpcid"},
     3, "Zen 2", "Matisse"},
    // Family 1Ah model 24h: 80000026 subleaf 0 EBX bits 31-28 say 0 here ...
    {"cpuid-modern/amd-ryzen-ai-9-hx-370.txt", 0,
     {"avx512_vp2intersect", "avx_vnni", "avx512_bf16", "movdiri", "movdir64b",
      "bus_lock_detect", "tsc_adjust", "avx512f", "amd_lbr_pmc_freeze"},
     {"amx_tile", "serialize"},
     4, "Zen 5", "Strix Point"},
    // ... and 1 on the compact cores.
    {"cpuid-modern/amd-ryzen-ai-9-hx-370.txt", 16, {"avx512f"}, {}, 4, "Zen 5c", "Strix Point"},
    // Family 7 model 3BH under "CentaurHauls": PadLock in C0000001 EDX, ACE2
    // present but not enabled; no AVX2 or FMA, so level 2.
    {"cpuid-modern/zhaoxin-kx-6640ma.txt", 0,
     {"rng", "rng_en", "ace", "ace_en", "ace2", "phe", "phe_en", "pmm", "pmm_en", "sha_ni",
      "avx", "sse4_2", "vmx", "smx", "syscall"},
     {"ace2_en", "avx2", "fma", "x2apic"},
     2, "LuJiaZui", "LuJiaZui"},
    // Older processors. None has long mode.
    // 06_06H stepping A; leaf 80000000 and every leaf past 2 repeat leaf 2's
    // answer, which must not read as SYSCALL, PDPE1GB or RDTSCP. APIC off.
    {"cpuid/pentium-ii-dixon.txt", 0,
     {"fpu", "pse36", "mmx", "fxsr", "sep", "pat", "cmov"},
     {"apic", "sse", "syscall", "pdpe1gb", "rdtscp", "lm"},
     std::nullopt, "P6", "Dixon"},
    {"cpuid/pentium-iii-katmai.txt", 0, {"pn", "sse", "mmx"}, {"sse2", "apic"},
     std::nullopt, "P6", "Katmai"},
    {"cpuid/pentium-iii-coppermine.txt", 0, {"sse", "apic"}, {"sse2", "pn", "syscall"},
     std::nullopt, "P6", "Coppermine"},
    // 0F_02H: Northwood, brand "Intel(R) Pentium(R) 4 CPU 1.60GHz".
    {"cpuid/pentium-4-1600.txt", 0,
     {"sse2", "ss", "ht", "tm", "dts", "acpi", "clflush"},
     {"pni", "pbe", "nx", "lm"},
     std::nullopt, "NetBurst", "Northwood"},
    // K6: SYSCALL in 80000001 EDX bit 11, 3DNow!.
    {"cpuid/k6-2-chomper.txt", 0, {"3dnow", "syscall", "mmx"}, {"3dnowext", "mmxext", "pge"},
     std::nullopt, "K6", "Chomper"},
    {"cpuid/k6-iii-sharptooth.txt", 0, {"3dnow", "syscall", "pge"}, {"3dnowext"},
     std::nullopt, "K6", "Sharptooth"},
    {"cpuid/athlon-pluto.txt", 0, {"3dnow", "3dnowext", "mmxext", "syscall"}, {"sse", "apic"},
     std::nullopt, "K7", "Pluto"},
    {"cpuid/duron-spitfire.txt", 0, {"3dnow", "3dnowext", "mmxext"}, {"sse"},
     std::nullopt, "K7", "Spitfire"},
    // 06_07H stepping 3: no C0000000 range recorded, so no PadLock names.
    {"cpuid/via-samuel-2.txt", 0, {"3dnow", "mmx", "mtrr", "pge"}, {"mmxext", "syscall", "rng"},
     std::nullopt, "C3", "Samuel 2"},
    // Family 18h model 0 as QEMU emulates it: long mode and SSE4.2, no AVX2.
    {"cpuid/qemu-dhyana.txt", 0,
     {"hypervisor", "lm", "lahf_lm", "sse4a", "svm", "movbe", "avx", "nx", "mmxext"},
     {"aes", "pclmulqdq", "avx2", "vme"},
     2, "Zen", "Dhyana"},
};
// clang-format on

void PrintTo(const Chip& chip, std::ostream* out) { *out << chip.dump << " #" << chip.section; }

class RecordedProcessor : public ::testing::TestWithParam<Chip> {};

TEST_P(RecordedProcessor, ReportsItsFacts) {
  const Chip& chip = GetParam();
  const std::string dump = chip.dump;
  const std::string modern = "cpuid-modern/";
  const MachineAnswers machine = dump.rfind(modern, 0) == 0
                                     ? test::ModernRecording(dump.substr(modern.size()))
                                     : test::OlderRecording(dump.substr(dump.find('/') + 1));
  ASSERT_GT(machine.size(), static_cast<size_t>(chip.section));
  const ProcessorAnswers& answers = machine[chip.section];
  const std::vector<std::string> names = FeatureNames(answers);
  for (const std::string& name : chip.present) {
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), name)) << name;
  }
  for (const std::string& name : chip.absent) {
    EXPECT_FALSE(std::binary_search(names.begin(), names.end(), name)) << name;
  }
  EXPECT_EQ(X86_64Level(answers), chip.level);
  const CoreDesign design = IdentifyDesign(answers);
  EXPECT_EQ(design.microarchitecture, chip.microarchitecture);
  EXPECT_EQ(design.codename, chip.codename);
}

std::string DumpName(const ::testing::TestParamInfo<Chip>& info) {
  std::string name = info.param.dump;
  name = name.substr(name.find('/') + 1);
  name = name.substr(0, name.find('.'));
  std::replace(name.begin(), name.end(), '-', '_');
  if (info.param.section != 0) name += "_processor_" + std::to_string(info.param.section);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Dumps, RecordedProcessor, ::testing::ValuesIn(kChips), DumpName);

}  // namespace
}  // namespace quarzel
