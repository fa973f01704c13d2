#include "profile/Features.h"

#include <algorithm>

#include "profile/Identity.h"

namespace quarzel {

namespace {

constexpr CpuidRegister EAX = CpuidRegister::EAX;
constexpr CpuidRegister EBX = CpuidRegister::EBX;
constexpr CpuidRegister ECX = CpuidRegister::ECX;
constexpr CpuidRegister EDX = CpuidRegister::EDX;

// The bits by the vendors' manuals (Intel SDM vol. 2A, CPUID; AMD APM vol. 3,
// appendix E; VIA's PadLock programming guide for C0000001), each named as
// Linux's arch/x86 cpufeatures names it for /proc/cpuinfo.
// clang-format off
constexpr FeatureRow kFeatures[] = {
    // Leaf 1 EDX (SDM table 1-20 "Feature Information Returned in the EDX Register")
    {"fpu", 1, 0, EDX, 0},            {"vme", 1, 0, EDX, 1},        {"de", 1, 0, EDX, 2},
    {"pse", 1, 0, EDX, 3},            {"tsc", 1, 0, EDX, 4},        {"msr", 1, 0, EDX, 5},
    {"pae", 1, 0, EDX, 6},            {"mce", 1, 0, EDX, 7},        {"cx8", 1, 0, EDX, 8},
    {"apic", 1, 0, EDX, 9},           {"sep", 1, 0, EDX, 11},       {"mtrr", 1, 0, EDX, 12},
    {"pge", 1, 0, EDX, 13},           {"mca", 1, 0, EDX, 14},       {"cmov", 1, 0, EDX, 15},
    {"pat", 1, 0, EDX, 16},           {"pse36", 1, 0, EDX, 17},     {"pn", 1, 0, EDX, 18},
    {"clflush", 1, 0, EDX, 19},       {"dts", 1, 0, EDX, 21},       {"acpi", 1, 0, EDX, 22},
    {"mmx", 1, 0, EDX, 23},           {"fxsr", 1, 0, EDX, 24},      {"sse", 1, 0, EDX, 25},
    {"sse2", 1, 0, EDX, 26},          {"ss", 1, 0, EDX, 27},        {"ht", 1, 0, EDX, 28},
    {"tm", 1, 0, EDX, 29},            {"ia64", 1, 0, EDX, 30},      {"pbe", 1, 0, EDX, 31},
    // Leaf 1 ECX (SDM table 1-19); bit 27, OSXSAVE, has no name in Linux
    {"pni", 1, 0, ECX, 0},            {"pclmulqdq", 1, 0, ECX, 1},  {"dtes64", 1, 0, ECX, 2},
    {"monitor", 1, 0, ECX, 3},        {"ds_cpl", 1, 0, ECX, 4},     {"vmx", 1, 0, ECX, 5},
    {"smx", 1, 0, ECX, 6},            {"est", 1, 0, ECX, 7},        {"tm2", 1, 0, ECX, 8},
    {"ssse3", 1, 0, ECX, 9},          {"cid", 1, 0, ECX, 10},       {"sdbg", 1, 0, ECX, 11},
    {"fma", 1, 0, ECX, 12},           {"cx16", 1, 0, ECX, 13},      {"xtpr", 1, 0, ECX, 14},
    {"pdcm", 1, 0, ECX, 15},          {"pcid", 1, 0, ECX, 17},      {"dca", 1, 0, ECX, 18},
    {"sse4_1", 1, 0, ECX, 19},        {"sse4_2", 1, 0, ECX, 20},    {"x2apic", 1, 0, ECX, 21},
    {"movbe", 1, 0, ECX, 22},         {"popcnt", 1, 0, ECX, 23},
    {"tsc_deadline_timer", 1, 0, ECX, 24},
    {"aes", 1, 0, ECX, 25},           {"xsave", 1, 0, ECX, 26},     {"avx", 1, 0, ECX, 28},
    {"f16c", 1, 0, ECX, 29},          {"rdrand", 1, 0, ECX, 30},    {"hypervisor", 1, 0, ECX, 31},
    // Leaf 6 (SDM table 1-21 "Thermal and Power Management Leaf")
    {"dtherm", 6, 0, EAX, 0},         {"ida", 6, 0, EAX, 1},        {"arat", 6, 0, EAX, 2},
    {"pln", 6, 0, EAX, 4},            {"pts", 6, 0, EAX, 6},        {"hwp", 6, 0, EAX, 7},
    {"hwp_notify", 6, 0, EAX, 8},     {"hwp_act_window", 6, 0, EAX, 9},
    {"hwp_epp", 6, 0, EAX, 10},       {"hwp_pkg_req", 6, 0, EAX, 11},
    {"hfi", 6, 0, EAX, 19},
    {"aperfmperf", 6, 0, ECX, 0},     {"epb", 6, 0, ECX, 3},
    // Leaf 7 subleaf 0 EBX (SDM "Structured Extended Feature Flags"); bits 6
    // and 13 have no name in Linux
    {"fsgsbase", 7, 0, EBX, 0},       {"tsc_adjust", 7, 0, EBX, 1}, {"sgx", 7, 0, EBX, 2},
    {"bmi1", 7, 0, EBX, 3},           {"hle", 7, 0, EBX, 4},        {"avx2", 7, 0, EBX, 5},
    {"smep", 7, 0, EBX, 7},           {"bmi2", 7, 0, EBX, 8},       {"erms", 7, 0, EBX, 9},
    {"invpcid", 7, 0, EBX, 10},       {"rtm", 7, 0, EBX, 11},       {"cqm", 7, 0, EBX, 12},
    {"mpx", 7, 0, EBX, 14},           {"rdt_a", 7, 0, EBX, 15},     {"avx512f", 7, 0, EBX, 16},
    {"avx512dq", 7, 0, EBX, 17},      {"rdseed", 7, 0, EBX, 18},    {"adx", 7, 0, EBX, 19},
    {"smap", 7, 0, EBX, 20},          {"avx512ifma", 7, 0, EBX, 21},
    {"clflushopt", 7, 0, EBX, 23},    {"clwb", 7, 0, EBX, 24},      {"intel_pt", 7, 0, EBX, 25},
    {"avx512pf", 7, 0, EBX, 26},      {"avx512er", 7, 0, EBX, 27},  {"avx512cd", 7, 0, EBX, 28},
    {"sha_ni", 7, 0, EBX, 29},        {"avx512bw", 7, 0, EBX, 30},  {"avx512vl", 7, 0, EBX, 31},
    // Leaf 7 subleaf 0 ECX; bit 7, CET shadow stacks, has no name in Linux
    {"avx512vbmi", 7, 0, ECX, 1},     {"umip", 7, 0, ECX, 2},       {"pku", 7, 0, ECX, 3},
    {"ospke", 7, 0, ECX, 4},          {"waitpkg", 7, 0, ECX, 5},    {"avx512_vbmi2", 7, 0, ECX, 6},
    {"gfni", 7, 0, ECX, 8},           {"vaes", 7, 0, ECX, 9},       {"vpclmulqdq", 7, 0, ECX, 10},
    {"avx512_vnni", 7, 0, ECX, 11},   {"avx512_bitalg", 7, 0, ECX, 12},
    {"tme", 7, 0, ECX, 13},           {"avx512_vpopcntdq", 7, 0, ECX, 14},
    {"la57", 7, 0, ECX, 16},          {"rdpid", 7, 0, ECX, 22},
    {"bus_lock_detect", 7, 0, ECX, 24},
    {"cldemote", 7, 0, ECX, 25},      {"movdiri", 7, 0, ECX, 27},   {"movdir64b", 7, 0, ECX, 28},
    {"enqcmd", 7, 0, ECX, 29},        {"sgx_lc", 7, 0, ECX, 30},
    // Leaf 7 subleaf 0 EDX; the speculation-control bits (9, 11, 13, 26, 27,
    // 30, 31) and hybrid (15) have no name in Linux
    {"avx512_4vnniw", 7, 0, EDX, 2},  {"avx512_4fmaps", 7, 0, EDX, 3},
    {"fsrm", 7, 0, EDX, 4},           {"avx512_vp2intersect", 7, 0, EDX, 8},
    {"md_clear", 7, 0, EDX, 10},      {"serialize", 7, 0, EDX, 14}, {"tsxldtrk", 7, 0, EDX, 16},
    {"pconfig", 7, 0, EDX, 18},       {"arch_lbr", 7, 0, EDX, 19},  {"ibt", 7, 0, EDX, 20},
    {"amx_bf16", 7, 0, EDX, 22},      {"avx512_fp16", 7, 0, EDX, 23},
    {"amx_tile", 7, 0, EDX, 24},      {"amx_int8", 7, 0, EDX, 25},
    {"flush_l1d", 7, 0, EDX, 28},     {"arch_capabilities", 7, 0, EDX, 29},
    // Leaf 7 subleaf 1 EAX; CMPccXADD (7), FZRM (10), FSRS (11), FSRC (12),
    // LKGS (18), WRMSRNS (19), AMX-FP16 (21) and AVX-IFMA (23) have no name in Linux
    {"sha512", 7, 1, EAX, 0},         {"sm3", 7, 1, EAX, 1},        {"sm4", 7, 1, EAX, 2},
    {"avx_vnni", 7, 1, EAX, 4},       {"avx512_bf16", 7, 1, EAX, 5},
    {"fred", 7, 1, EAX, 17},          {"lam", 7, 1, EAX, 26},
    {"intel_ppin", 7, 1, EBX, 0},
    // Leaves F and 10 (SDM "Intel Resource Director Technology Monitoring /
    // Allocation Enumeration"; AMD implements both alike)
    {"cqm_llc", 0xF, 0, EDX, 1},      {"cqm_occup_llc", 0xF, 1, EDX, 0},
    {"cqm_mbm_total", 0xF, 1, EDX, 1}, {"cqm_mbm_local", 0xF, 1, EDX, 2},
    {"cat_l3", 0x10, 0, EBX, 1},      {"cat_l2", 0x10, 0, EBX, 2},  {"mba", 0x10, 0, EBX, 3},
    {"cdp_l3", 0x10, 1, ECX, 2},      {"cdp_l2", 0x10, 2, ECX, 2},
    // Leaf D subleaf 1 EAX (SDM "Processor Extended State Enumeration"); XFD
    // (4) has no name in Linux
    {"xsaveopt", 0xD, 1, EAX, 0},     {"xsavec", 0xD, 1, EAX, 1},   {"xgetbv1", 0xD, 1, EAX, 2},
    {"xsaves", 0xD, 1, EAX, 3},
    // 80000001 EDX (APM vol. 3 E.4.2): Linux names only the bits that do not
    // repeat leaf 1's
    {"syscall", 0x80000001, 0, EDX, 11}, {"mp", 0x80000001, 0, EDX, 19},
    {"nx", 0x80000001, 0, EDX, 20},   {"mmxext", 0x80000001, 0, EDX, 22},
    {"fxsr_opt", 0x80000001, 0, EDX, 25}, {"pdpe1gb", 0x80000001, 0, EDX, 26},
    {"rdtscp", 0x80000001, 0, EDX, 27}, {"lm", 0x80000001, 0, EDX, 29},
    {"3dnowext", 0x80000001, 0, EDX, 30}, {"3dnow", 0x80000001, 0, EDX, 31},
    // 80000001 ECX
    {"lahf_lm", 0x80000001, 0, ECX, 0}, {"cmp_legacy", 0x80000001, 0, ECX, 1},
    {"svm", 0x80000001, 0, ECX, 2},   {"extapic", 0x80000001, 0, ECX, 3},
    {"cr8_legacy", 0x80000001, 0, ECX, 4}, {"abm", 0x80000001, 0, ECX, 5},
    {"sse4a", 0x80000001, 0, ECX, 6}, {"misalignsse", 0x80000001, 0, ECX, 7},
    {"3dnowprefetch", 0x80000001, 0, ECX, 8}, {"osvw", 0x80000001, 0, ECX, 9},
    {"ibs", 0x80000001, 0, ECX, 10},  {"xop", 0x80000001, 0, ECX, 11},
    {"skinit", 0x80000001, 0, ECX, 12}, {"wdt", 0x80000001, 0, ECX, 13},
    {"lwp", 0x80000001, 0, ECX, 15},  {"fma4", 0x80000001, 0, ECX, 16},
    {"tce", 0x80000001, 0, ECX, 17},  {"nodeid_msr", 0x80000001, 0, ECX, 19},
    {"tbm", 0x80000001, 0, ECX, 21},  {"topoext", 0x80000001, 0, ECX, 22},
    {"perfctr_core", 0x80000001, 0, ECX, 23}, {"perfctr_nb", 0x80000001, 0, ECX, 24},
    {"bpext", 0x80000001, 0, ECX, 26}, {"ptsc", 0x80000001, 0, ECX, 27},
    {"perfctr_llc", 0x80000001, 0, ECX, 28}, {"mwaitx", 0x80000001, 0, ECX, 29},
    // 80000007 (APM E.4.6 "Processor Power Management and RAS Capabilities")
    {"overflow_recov", 0x80000007, 0, EBX, 0}, {"succor", 0x80000007, 0, EBX, 1},
    {"smca", 0x80000007, 0, EBX, 3},
    {"hw_pstate", 0x80000007, 0, EDX, 7},
    {"constant_tsc", 0x80000007, 0, EDX, 8}, {"nonstop_tsc", 0x80000007, 0, EDX, 8},
    {"cpb", 0x80000007, 0, EDX, 9},   {"proc_feedback", 0x80000007, 0, EDX, 11},
    {"rapl", 0x80000007, 0, EDX, 14},
    // 80000008 EBX (APM E.4.7); the speculation-control bits have no name in Linux
    {"clzero", 0x80000008, 0, EBX, 0}, {"irperf", 0x80000008, 0, EBX, 1},
    {"xsaveerptr", 0x80000008, 0, EBX, 2}, {"rdpru", 0x80000008, 0, EBX, 4},
    {"mba", 0x80000008, 0, EBX, 6},   {"wbnoinvd", 0x80000008, 0, EBX, 9},
    {"amd_ppin", 0x80000008, 0, EBX, 23}, {"virt_ssbd", 0x80000008, 0, EBX, 25},
    {"cppc", 0x80000008, 0, EBX, 27}, {"brs", 0x80000008, 0, EBX, 31},
    // 80000022 EAX (APM E.4.20 "Extended Performance Monitoring and Debug")
    {"perfmon_v2", 0x80000022, 0, EAX, 0}, {"amd_lbr_v2", 0x80000022, 0, EAX, 1},
    {"amd_lbr_pmc_freeze", 0x80000022, 0, EAX, 2},
    // 8000000A EDX (APM E.4.9 "SVM Revision and Feature Identification")
    {"npt", 0x8000000A, 0, EDX, 0},   {"lbrv", 0x8000000A, 0, EDX, 1},
    {"svm_lock", 0x8000000A, 0, EDX, 2}, {"nrip_save", 0x8000000A, 0, EDX, 3},
    {"tsc_scale", 0x8000000A, 0, EDX, 4}, {"vmcb_clean", 0x8000000A, 0, EDX, 5},
    {"flushbyasid", 0x8000000A, 0, EDX, 6}, {"decodeassists", 0x8000000A, 0, EDX, 7},
    {"pausefilter", 0x8000000A, 0, EDX, 10}, {"pfthreshold", 0x8000000A, 0, EDX, 12},
    {"avic", 0x8000000A, 0, EDX, 13}, {"v_vmsave_vmload", 0x8000000A, 0, EDX, 15},
    {"vgif", 0x8000000A, 0, EDX, 16}, {"x2avic", 0x8000000A, 0, EDX, 18},
    {"v_spec_ctrl", 0x8000000A, 0, EDX, 20}, {"vnmi", 0x8000000A, 0, EDX, 25},
    {"svme_addr_chk", 0x8000000A, 0, EDX, 28},
    // 8000001F EAX (APM E.4.17 "Encrypted Memory Capabilities")
    {"sme", 0x8000001F, 0, EAX, 0},   {"sev", 0x8000001F, 0, EAX, 1},
    {"sev_es", 0x8000001F, 0, EAX, 3}, {"sev_snp", 0x8000001F, 0, EAX, 4},
    {"debug_swap", 0x8000001F, 0, EAX, 14},
    // C0000001 EDX, Centaur's and Zhaoxin's PadLock units
    {"rng", 0xC0000001, 0, EDX, 2},   {"rng_en", 0xC0000001, 0, EDX, 3},
    {"ace", 0xC0000001, 0, EDX, 6},   {"ace_en", 0xC0000001, 0, EDX, 7},
    {"ace2", 0xC0000001, 0, EDX, 8},  {"ace2_en", 0xC0000001, 0, EDX, 9},
    {"phe", 0xC0000001, 0, EDX, 10},  {"phe_en", 0xC0000001, 0, EDX, 11},
    {"pmm", 0xC0000001, 0, EDX, 12},  {"pmm_en", 0xC0000001, 0, EDX, 13},
};
// clang-format on

uint32_t RegisterOf(const CpuidAnswer& answer, CpuidRegister reg) {
  switch (reg) {
    case CpuidRegister::EAX:
      return answer.EAX;
    case CpuidRegister::EBX:
      return answer.EBX;
    case CpuidRegister::ECX:
      return answer.ECX;
    case CpuidRegister::EDX:
      break;
  }
  return answer.EDX;
}

// Centaur's leaves mean this only to the two vendors that define them.
bool DefinesCentaurLeaves(const ProcessorAnswers& processor) {
  const std::string vendor = VendorIdOf(processor);
  return vendor == "CentaurHauls" || vendor == "  Shanghai  ";
}

}  // namespace

std::span<const FeatureRow> FeatureTable() { return kFeatures; }

const char* RegisterName(CpuidRegister reg) {
  static const char* const kNames[] = {"EAX", "EBX", "ECX", "EDX"};
  return kNames[static_cast<int>(reg)];
}

bool Reports(const ProcessorAnswers& processor, const FeatureRow& row) {
  if (!Answers(processor, row.leaf)) return false;
  if ((row.leaf & 0xFFFF0000u) == 0xC0000000u && !DefinesCentaurLeaves(processor)) return false;
  return (RegisterOf(processor.Ask(row.leaf, row.subleaf), row.reg) >> row.bit & 1u) != 0;
}

std::vector<std::string> FeatureNames(const ProcessorAnswers& processor) {
  std::vector<std::string> names;
  for (const FeatureRow& row : kFeatures) {
    if (Reports(processor, row)) names.emplace_back(row.name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace quarzel
