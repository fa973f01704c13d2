// Every feature bit a processor reports, by the name Linux gives it in
// /proc/cpuinfo: one table of rows (name, leaf, subleaf, register, bit).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/CpuidAnswers.h"

namespace quarzel {

enum class CpuidRegister { EAX, EBX, ECX, EDX };

struct FeatureRow {
  const char* name;
  uint32_t leaf;
  uint32_t subleaf;
  CpuidRegister reg;
  uint8_t bit;
};

// "EAX", "EBX", "ECX" or "EDX".
const char* RegisterName(CpuidRegister reg);

// Which bits are named, and which are not:
// - a bit is named when Linux shows a name for it in /proc/cpuinfo, read
//   from leaves 1, 6, 7 (subleaves 0 and 1), D subleaf 1, F and 10 (resource
//   monitoring and allocation), 80000001, 80000007, 80000008, 8000000A,
//   8000001F, 80000021, 80000022 and Centaur's C0000001 (the last on Centaur
//   and Zhaoxin processors only, as Linux reads it);
// - the names Linux moves from a CPUID bit into a word of its own count as
//   that bit's: cpb, hw_pstate, proc_feedback, rapl (80000007 EDX), aperfmperf
//   and epb (leaf 6 ECX), intel_ppin (leaf 7.1 EBX), cqm_*, cat_*, cdp_*
//   (leaves F, 10), perfmon_v2, amd_lbr_v2, amd_lbr_pmc_freeze (80000022
//   EAX); mba is named by either of the two bits Linux sets it from (leaf 10
//   EBX bit 3, 80000008 EBX bit 6), and invariant TSC (80000007 EDX bit 8)
//   gives both constant_tsc and nonstop_tsc, as Linux sets both from it.
//   Where Linux also sets such a name for other reasons (constant_tsc by
//   model on older Intel processors, 3dnowprefetch on every AMD processor with
//   3DNow! or long mode), only the bit counts here;
// - bits Linux keeps without a name (osxsave, hybrid_cpu, spec_ctrl, every bit
//   of 80000021 EAX, ...) are left out, and so are the names Linux makes up
//   without a CPUID bit of its own (rep_good, nopl, xtopology, cpuid, pti, the
//   ibrs/ibpb/stibp/ssbd it puts together from several vendors' bits, ...).
std::span<const FeatureRow> FeatureTable();

// Whether the processor sets the row's bit; a leaf beyond the range the
// processor answers sets none.
bool Reports(const ProcessorAnswers& processor, const FeatureRow& row);

// The names of every bit the processor sets, sorted, each once.
std::vector<std::string> FeatureNames(const ProcessorAnswers& processor);

}  // namespace quarzel
