#include "tools/CpuidRecorder.h"

#include <algorithm>
#include <cstdio>

#include "processor/Cache.h"
#include "processor/Cpuid.h"
#include "processor/Serial.h"
#include "processor/Vendor.h"
#include "tools/Escaping.h"

namespace quarzel {

namespace {

constexpr uint32_t kHypervisorLeaf = 0x40000000;
constexpr uint32_t kHypervisorPresentBit = 1u << 31;  // leaf 1, ECX

// How a leaf tells which subleaves it has beyond subleaf 0.
enum class Subleaves {
  UntilCacheTypeZero,  // 1, 2, ... until EAX[4:0], the cache type, is 0
  UntilLevelTypeZero,  // 1, 2, ... until ECX[15:8], the level type, is 0
  UntilSgxTypeZero,    // 1, then 2, 3, ... until EAX[3:0], the EPC section type, is 0
  UntilPconfigZero,    // 1, 2, ... until EAX[11:0], the target type, is 0
  UpToEax,             // 1 to subleaf 0's EAX, the highest subleaf
  BitsOfEax,           // each bit i from 1 set in subleaf 0's EAX
  BitsOfEbx,           // each bit i from 1 set in subleaf 0's EBX
  BitsOfEdx,           // each bit i from 1 set in subleaf 0's EDX
  XsaveComponents,     // 1, and each bit i from 2 set in XCR0's (0: EDX:EAX) or XSS's (1: EDX:ECX)
                       // mask
};

struct SubleafRow {
  uint32_t leaf;
  Subleaves how;
};

// What the vendors' manuals say of each leaf with subleaves (Intel SDM
// vol. 2A, CPUID; AMD APM vol. 3, appendix E). First match wins.
constexpr SubleafRow kSubleafLeaves[] = {
    {0x00000004, Subleaves::UntilCacheTypeZero},  // deterministic cache parameters
    {0x00000007, Subleaves::UpToEax},             // structured extended features
    {0x0000000B, Subleaves::UntilLevelTypeZero},  // extended topology
    {0x0000000D, Subleaves::XsaveComponents},     // processor extended state
    {0x0000000F, Subleaves::BitsOfEdx},           // resource director: monitoring
    {0x00000010, Subleaves::BitsOfEbx},           // resource director: allocation
    {0x00000012, Subleaves::UntilSgxTypeZero},    // SGX capabilities and EPC sections
    {0x00000014, Subleaves::UpToEax},             // processor trace
    {0x00000017, Subleaves::UpToEax},             // SoC vendor attributes
    {0x00000018, Subleaves::UpToEax},             // deterministic address translation
    {0x0000001B, Subleaves::UntilPconfigZero},    // PCONFIG targets
    {0x0000001D, Subleaves::UpToEax},             // tile information
    {0x0000001E, Subleaves::UpToEax},             // TMUL information
    {0x0000001F, Subleaves::UntilLevelTypeZero},  // V2 extended topology
    {0x00000020, Subleaves::UpToEax},             // history reset
    {0x00000023, Subleaves::BitsOfEax},           // architectural performance monitoring
    {0x00000024, Subleaves::UpToEax},             // AVX10 converged vector ISA
    {0x8000001D, Subleaves::UntilCacheTypeZero},  // AMD cache topology
    {0x80000020, Subleaves::BitsOfEbx},           // AMD platform QoS
    {0x80000026, Subleaves::UntilLevelTypeZero},  // AMD extended CPU topology
};

const SubleafRow* SubleafRowOf(uint32_t leaf) {
  for (const SubleafRow& row : kSubleafLeaves) {
    if (row.leaf == leaf) return &row;
  }
  return nullptr;
}

// Whether a list that ends with a type of 0 goes on at this answer.
bool ListGoesOn(Subleaves how, const CpuidAnswer& answer) {
  switch (how) {
    case Subleaves::UntilCacheTypeZero:
      return (answer.EAX & 0x1F) != 0;
    case Subleaves::UntilLevelTypeZero:
      return (answer.ECX & 0xFF00) != 0;
    case Subleaves::UntilSgxTypeZero:
      return (answer.EAX & 0xF) != 0;
    case Subleaves::UntilPconfigZero:
      return (answer.EAX & 0xFFF) != 0;
    default:
      return false;
  }
}

void AddNote(std::vector<std::string>& notes, const std::string& note) {
  if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
}

// One logical processor's answers, read where the calling thread runs.
class ProcessorRecorder {
 public:
  ProcessorRecorder(ProcessorAnswers& processor, std::vector<std::string>& notes)
      : processor_(processor), notes_(notes) {}

  void Record() {
    RecordRange("standard", CPUID_STD_MAXLEVEL, GetMaxStdLevel());
    if (processor_.Ask(CPUID_STD_MAXLEVEL).EAX >= 1 &&
        (processor_.Ask(CPUID_STD_SIGNATURE).ECX & kHypervisorPresentBit) != 0) {
      const uint32_t highest = CurrentMachine().Cpuid(kHypervisorLeaf).EAX;
      // A hypervisor's range stays below 0x40000100; anything else says no more.
      RecordRange("hypervisor", kHypervisorLeaf,
                  highest > kHypervisorLeaf && highest < kHypervisorLeaf + 0x100 ? highest
                                                                                 : kHypervisorLeaf);
    }
    // Below 0x80000000 the answer is no highest extended leaf; the program
    // still reads that answer, so it is kept.
    RecordRange("extended", CPUID_EXT_MAXLEVEL, std::max(GetMaxExtLevel(), CPUID_EXT_MAXLEVEL));
  }

 private:
  // The leaves from `first` to `highest`, at most kMaxRecordedLeaves of them.
  void RecordRange(const char* range, uint32_t first, uint32_t highest) {
    const uint64_t reported = uint64_t{highest} - first + 1;
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(reported, kMaxRecordedLeaves));
    for (uint32_t leaf = first; leaf - first < count; ++leaf) RecordLeaf(leaf);
    if (reported > count) {
      AddNote(notes_, "only the first " + std::to_string(count) + " " + range +
                          " leaves are recorded: the processor reports leaves up to " +
                          Hex8(highest));
    }
  }

  CpuidAnswer Ask(uint32_t leaf, uint32_t subleaf) {
    const CpuidAnswer answer = CurrentMachine().Cpuid(leaf, subleaf);
    processor_.answers.emplace(CpuidQuestion{leaf, subleaf}, answer);
    return answer;
  }

  void RecordLeaf(uint32_t leaf) {
    TCpuidRegs regs{};
    // Leaf 2 as the program decodes it, so that a replay decodes the same
    // answer. Its range was checked before, so the read cannot be refused.
    if (leaf == CPUID_STD_CACHE && ReadCacheDescriptors(regs)) {
      processor_.answers.emplace(CpuidQuestion{leaf}, regs);
      return;
    }
    const CpuidAnswer first = Ask(leaf, 0);
    if (const SubleafRow* row = SubleafRowOf(leaf)) RecordSubleaves(leaf, row->how, first);
  }

  void RecordSubleaves(uint32_t leaf, Subleaves how, const CpuidAnswer& first) {
    switch (how) {
      case Subleaves::UpToEax:
        return RecordUpTo(leaf, first.EAX);
      case Subleaves::BitsOfEax:
        return RecordBits(leaf, first.EAX & ~1u, 0);
      case Subleaves::BitsOfEbx:
        return RecordBits(leaf, first.EBX & ~1u, 0);
      case Subleaves::BitsOfEdx:
        return RecordBits(leaf, first.EDX & ~1u, 0);
      case Subleaves::XsaveComponents: {
        const CpuidAnswer second = Ask(leaf, 1);
        return RecordBits(leaf, (first.EAX | second.ECX) & ~3u, first.EDX | second.EDX);
      }
      case Subleaves::UntilSgxTypeZero:
        Ask(leaf, 1);
        return RecordUntilTypeZero(leaf, how, 2);
      default:
        if (ListGoesOn(how, first)) RecordUntilTypeZero(leaf, how, 1);
        return;
    }
  }

  void RecordUpTo(uint32_t leaf, uint32_t highest) {
    const uint32_t last = std::min(highest, kMaxRecordedSubleaves - 1);
    for (uint32_t subleaf = 1; subleaf <= last; ++subleaf) Ask(leaf, subleaf);
    if (highest > last) {
      AddNote(notes_, "leaf " + Hex8(leaf) + " reports subleaves up to " + Hex8(highest) +
                          ": only the first " + std::to_string(kMaxRecordedSubleaves) +
                          " are recorded");
    }
  }

  // The subleaves whose bits are set in `low` (0 to 31) and `high` (32 to 63).
  void RecordBits(uint32_t leaf, uint32_t low, uint32_t high) {
    const uint64_t bits = uint64_t{high} << 32 | low;
    for (uint32_t subleaf = 0; subleaf < 64; ++subleaf) {
      if ((bits >> subleaf) & 1) Ask(leaf, subleaf);
    }
  }

  // From `subleaf` on, each that goes on; the one that ends the list is not kept.
  void RecordUntilTypeZero(uint32_t leaf, Subleaves how, uint32_t subleaf) {
    for (; subleaf < kMaxRecordedSubleaves; ++subleaf) {
      const CpuidAnswer answer = CurrentMachine().Cpuid(leaf, subleaf);
      if (!ListGoesOn(how, answer)) return;
      processor_.answers.emplace(CpuidQuestion{leaf, subleaf}, answer);
    }
    AddNote(notes_, "leaf " + Hex8(leaf) + " does not end its list of subleaves: only the first " +
                        std::to_string(kMaxRecordedSubleaves) + " are recorded");
  }

  ProcessorAnswers& processor_;
  std::vector<std::string>& notes_;
};

// The vendor id's twelve bytes in double quotes; a byte that is not printable
// ASCII (a NUL, a line break), a quote or a backslash as \xHH, so the comment
// stays one line.
std::string QuotedVendorId(const CpuidAnswer& leaf0) {
  return "\"" + HexEscaped(VendorIdText(leaf0), "\"\\") + "\"";
}

std::string IdentityComment(const ProcessorAnswers& processor) {
  std::string comment = "# vendor id " + QuotedVendorId(processor.Ask(CPUID_STD_MAXLEVEL));
  comment += processor.answers.contains({CPUID_STD_SIGNATURE})
                 ? ", signature " + Hex8(processor.Ask(CPUID_STD_SIGNATURE).EAX)
                 : ", no signature (no leaf 1)";
  return comment + "\n";
}

std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string SectionText(const ProcessorAnswers& processor) {
  std::string text =
      "------[ CPUID Registers / Logical CPU #" + std::to_string(processor.number) + " ]------\n";
  for (const auto& [question, answer] : processor.answers) {
    text += "CPUID " + Hex8(question.leaf) + ": " + Hex8(answer.EAX) + "-" + Hex8(answer.EBX) +
            "-" + Hex8(answer.ECX) + "-" + Hex8(answer.EDX);
    if (SubleafLeaf(question.leaf)) {
      char marker[16];
      std::snprintf(marker, sizeof marker, " [SL %02X]", question.subleaf);
      text += marker;
    }
    text += "\n";
  }
  return text;
}

}  // namespace

bool SubleafLeaf(uint32_t leaf) { return SubleafRowOf(leaf) != nullptr; }

CpuidRecord RecordCpuid(Machine& machine) {
  ScopedMachine installed(machine);
  CpuidRecord record;
  if (!CpuidAvailable()) return record;
  record.processors.emplace();
  const LogicalProcessors list = machine.ListLogicalProcessors();
  record.skipped = list.skipped;
  for (const uint32_t number : list.usable) {
    ProcessorAnswers processor{number, {}};
    if (machine.RunOnProcessor(number,
                               [&] { ProcessorRecorder(processor, record.notes).Record(); })) {
      record.processors->push_back(std::move(processor));
    } else {
      ++record.skipped;  // gone offline, or out of reach, since it was listed
    }
  }
  if (record.processors->empty()) {
    ProcessorAnswers processor{0, {}};
    ProcessorRecorder(processor, record.notes).Record();
    record.processors->push_back(std::move(processor));
    AddNote(record.notes,
            "the logical processors could not be asked one by one: only the one the program ran "
            "on is recorded, as number 0");
  }
  if (record.skipped > 0) {
    AddNote(
        record.notes,
        Plural(record.skipped, "logical processor is", "logical processors are") +
            " not recorded: the program may not run there (its affinity, a cpuset, or offline)");
  }
  return record;
}

std::string RecordingText(const CpuidRecord& record, const std::string& recordedOn) {
  std::string text =
      "# quarzel-report (" QUARZEL_PRODUCT ") " QUARZEL_VERSION ", recorded " + recordedOn + "\n";
  if (!record.processors) {
    return text + "# no CPUID: this processor cannot execute the instruction\n";
  }
  text += IdentityComment(record.processors->front());
  text += "# " + Plural(record.processors->size(), "logical processor", "logical processors") +
          " recorded, each in its own section\n";
  for (const std::string& note : record.notes) text += "# " + note + "\n";
  for (const ProcessorAnswers& processor : *record.processors) text += SectionText(processor);
  return text;
}

}  // namespace quarzel
