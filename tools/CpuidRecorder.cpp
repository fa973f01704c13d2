#include "tools/CpuidRecorder.h"

#include <algorithm>

#include "processor/Cache.h"
#include "processor/Cpuid.h"
#include "processor/Serial.h"
#include "processor/Vendor.h"
#include "tools/Escaping.h"

namespace quarzel {

namespace {

CpuidAnswer ReadLeaf(uint32_t leaf) {
  TCpuidRegs regs{};
  // Leaf 2 as the program decodes it, so that a replay decodes the same
  // answer. Its range was checked before, so the read cannot be refused.
  if (leaf == CPUID_STD_CACHE && ReadCacheDescriptors(regs)) return regs;
  CpuidLeaf = leaf;
  ExecuteCpuid(regs);
  return regs;
}

// The leaves from `first` to `highest`, at most kMaxRecordedLeaves of them.
void RecordRange(const char* range, uint32_t first, uint32_t highest, CpuidRecord& record) {
  const uint64_t reported = uint64_t{highest} - first + 1;
  const auto count = static_cast<uint32_t>(std::min<uint64_t>(reported, kMaxRecordedLeaves));
  for (uint32_t leaf = first; leaf - first < count; ++leaf) {
    record.leaves->emplace(leaf, ReadLeaf(leaf));
  }
  if (reported > count) {
    record.notes.push_back("only the first " + std::to_string(count) + " " + range +
                           " leaves are recorded: the processor reports leaves up to " +
                           Hex8(highest));
  }
}

// The vendor id's twelve bytes in double quotes; a byte that is not printable
// ASCII (a NUL, a line break), a quote or a backslash as \xHH, so the comment
// stays one line.
std::string QuotedVendorId(const CpuidAnswer& leaf0) {
  const std::string bytes =
      RegisterToText(leaf0.EBX) + RegisterToText(leaf0.EDX) + RegisterToText(leaf0.ECX);
  return "\"" + HexEscaped(bytes, "\"\\") + "\"";
}

std::string IdentityComment(const std::map<uint32_t, CpuidAnswer>& leaves) {
  const auto leaf0 = leaves.find(CPUID_STD_MAXLEVEL);
  const auto leaf1 = leaves.find(CPUID_STD_SIGNATURE);
  std::string comment =
      "# vendor id " + QuotedVendorId(leaf0 == leaves.end() ? CpuidAnswer{} : leaf0->second);
  comment += leaf1 == leaves.end() ? ", no signature (no leaf 1)"
                                   : ", signature " + Hex8(leaf1->second.EAX);
  return comment + "\n";
}

}  // namespace

CpuidRecord RecordCpuid(Machine& machine) {
  ScopedMachine installed(machine);
  CpuidRecord record;
  if (!CpuidAvailable()) return record;
  record.leaves.emplace();
  RecordRange("standard", CPUID_STD_MAXLEVEL, GetMaxStdLevel(), record);
  // Below 0x80000000 the answer is no highest extended leaf; the program
  // still reads that answer, so it is kept.
  RecordRange("extended", CPUID_EXT_MAXLEVEL, std::max(GetMaxExtLevel(), CPUID_EXT_MAXLEVEL),
              record);
  return record;
}

std::string RecordingText(const CpuidRecord& record, const std::string& recordedOn) {
  std::string text =
      "# quarzel-report (" QUARZEL_PRODUCT ") " QUARZEL_VERSION ", recorded " + recordedOn + "\n";
  if (!record.leaves) return text + "# no CPUID: this processor cannot execute the instruction\n";
  text += IdentityComment(*record.leaves);
  for (const std::string& note : record.notes) text += "# " + note + "\n";
  for (const auto& [leaf, answer] : *record.leaves) {
    text += "CPUID " + Hex8(leaf) + ": " + Hex8(answer.EAX) + "-" + Hex8(answer.EBX) + "-" +
            Hex8(answer.ECX) + "-" + Hex8(answer.EDX) + "\n";
  }
  return text;
}

}  // namespace quarzel
