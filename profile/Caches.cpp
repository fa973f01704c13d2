#include "profile/Caches.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "profile/Identity.h"
#include "profile/Leaves.h"

namespace quarzel {

namespace {

constexpr uint64_t kMaxCacheBytes = uint64_t{std::numeric_limits<uint32_t>::max()} * 1024;

// A cache of `bytes` with its geometry; nullopt where no real cache could be
// so (no size, or more than 32 bits of kilobytes, or more sets than 32 bits).
std::optional<CacheLevel> Cache(int level, CacheType type, uint64_t bytes,
                                std::optional<uint32_t> ways, uint32_t lineBytes, uint64_t sets,
                                uint32_t sharedBy) {
  if (bytes < 1024 || bytes > kMaxCacheBytes || lineBytes == 0 || sets == 0 ||
      sets > std::numeric_limits<uint32_t>::max()) {
    return std::nullopt;
  }
  return CacheLevel{level,    type,      static_cast<uint32_t>(bytes / 1024),
                    ways,     lineBytes, static_cast<uint32_t>(sets),
                    sharedBy, 1};
}

// The sets of a set-associative cache of `bytes` (one set when fully associative).
uint64_t SetsOf(uint64_t bytes, std::optional<uint32_t> ways, uint32_t lineBytes) {
  const uint64_t way = uint64_t{ways.value_or(0)} * lineBytes;
  return ways && way != 0 ? bytes / way : 1;
}

// --- leaf 4 (Intel SDM vol. 2A, CPUID leaf 04H) and 8000001Dh (AMD APM
// vol. 3, CPUID Fn8000_001D): one cache a subleaf in the same layout, until
// a subleaf of type 0.

constexpr CacheType kDeterministicTypes[] = {CacheType::Data, CacheType::Instruction,
                                             CacheType::Unified};  // types 1, 2, 3

std::vector<CacheLevel> DeterministicCaches(const ProcessorAnswers& processor, uint32_t leaf) {
  std::vector<CacheLevel> caches;
  for (uint32_t subleaf = 0; subleaf < kMaxCacheSubleaves; ++subleaf) {
    const CpuidAnswer answer = SupportedAnswer(processor, leaf, subleaf);
    const uint32_t type = Bits(answer.EAX, 0, 5);
    if (type == 0) break;
    const int level = static_cast<int>(Bits(answer.EAX, 5, 3));
    if (type > std::size(kDeterministicTypes) || level == 0) continue;  // reserved
    const bool fullyAssociative = Bits(answer.EAX, 9, 1);
    const uint32_t sharing = Bits(answer.EAX, 14, 12) + 1;
    const uint32_t ways = Bits(answer.EBX, 22, 10) + 1;
    const uint32_t partitions = Bits(answer.EBX, 12, 10) + 1;
    const uint32_t line = Bits(answer.EBX, 0, 12) + 1;
    const uint64_t sets = uint64_t{answer.ECX} + 1;
    // ways x partitions x line is below 2^32, and sets at most 2^32: the
    // product is checked against the bound before it is taken.
    const uint64_t perSet = uint64_t{ways} * partitions * line;
    if (sets > kMaxCacheBytes / perSet) continue;
    const auto cache =
        Cache(level, kDeterministicTypes[type - 1], perSet * sets,
              fullyAssociative ? std::nullopt : std::optional(ways), line, sets, sharing);
    if (cache) caches.push_back(*cache);
  }
  return caches;
}

std::vector<CacheLevel> Leaf4Caches(const ProcessorAnswers& processor) {
  return DeterministicCaches(processor, 4);
}

// 8000001Dh means something only with the topology extensions (80000001h
// ECX bit 22).
std::vector<CacheLevel> Leaf8000001DCaches(const ProcessorAnswers& processor) {
  if (!Bits(SupportedAnswer(processor, 0x80000001).ECX, 22, 1)) return {};
  return DeterministicCaches(processor, 0x8000001D);
}

// --- leaf 2: a descriptor byte per cache, the rows of the Intel SDM vol. 2A
// table "Encoding of CPUID Leaf 2 Descriptors" that describe caches (TLBs,
// prefetching and the trace cache, sized in micro-ops, are left out); 39h to
// 3Eh are from the older editions and Intel's application note 485
// ("Intel Processor Identification and the CPUID Instruction").

struct DescriptorRow {
  uint8_t descriptor;
  bool xeonMpOnly;  // only on family 0Fh model 06h (the SDM's note to 49h)
  int level;
  CacheType type;
  uint32_t sizeKb;
  uint32_t ways;
  uint32_t lineBytes;
};

constexpr auto D = CacheType::Data;
constexpr auto I = CacheType::Instruction;
constexpr auto U = CacheType::Unified;

// descriptor, Xeon MP only, level, type, size KB, ways, line bytes; first match wins
// clang-format off
constexpr DescriptorRow kDescriptors[] = {
    {0x06, false, 1, I,     8,  4, 32},
    {0x08, false, 1, I,    16,  4, 32},
    {0x09, false, 1, I,    32,  4, 64},
    {0x0A, false, 1, D,     8,  2, 32},
    {0x0C, false, 1, D,    16,  4, 32},
    {0x0D, false, 1, D,    16,  4, 64},
    {0x0E, false, 1, D,    24,  6, 64},
    {0x1D, false, 2, U,   128,  2, 64},
    {0x21, false, 2, U,   256,  8, 64},
    {0x22, false, 3, U,   512,  4, 64},
    {0x23, false, 3, U,  1024,  8, 64},
    {0x24, false, 2, U,  1024, 16, 64},
    {0x25, false, 3, U,  2048,  8, 64},
    {0x29, false, 3, U,  4096,  8, 64},
    {0x2C, false, 1, D,    32,  8, 64},
    {0x30, false, 1, I,    32,  8, 64},
    {0x39, false, 2, U,   128,  4, 64},
    {0x3A, false, 2, U,   192,  6, 64},
    {0x3B, false, 2, U,   128,  2, 64},
    {0x3C, false, 2, U,   256,  4, 64},
    {0x3D, false, 2, U,   384,  6, 64},
    {0x3E, false, 2, U,   512,  4, 64},
    {0x41, false, 2, U,   128,  4, 32},
    {0x42, false, 2, U,   256,  4, 32},
    {0x43, false, 2, U,   512,  4, 32},
    {0x44, false, 2, U,  1024,  4, 32},
    {0x45, false, 2, U,  2048,  4, 32},
    {0x46, false, 3, U,  4096,  4, 64},
    {0x47, false, 3, U,  8192,  8, 64},
    {0x48, false, 2, U,  3072, 12, 64},
    {0x49, true,  3, U,  4096, 16, 64},
    {0x49, false, 2, U,  4096, 16, 64},
    {0x4A, false, 3, U,  6144, 12, 64},
    {0x4B, false, 3, U,  8192, 16, 64},
    {0x4C, false, 3, U, 12288, 12, 64},
    {0x4D, false, 3, U, 16384, 16, 64},
    {0x4E, false, 2, U,  6144, 24, 64},
    {0x60, false, 1, D,    16,  8, 64},
    {0x66, false, 1, D,     8,  4, 64},
    {0x67, false, 1, D,    16,  4, 64},
    {0x68, false, 1, D,    32,  4, 64},
    {0x78, false, 2, U,  1024,  4, 64},
    {0x79, false, 2, U,   128,  8, 64},
    {0x7A, false, 2, U,   256,  8, 64},
    {0x7B, false, 2, U,   512,  8, 64},
    {0x7C, false, 2, U,  1024,  8, 64},
    {0x7D, false, 2, U,  2048,  8, 64},
    {0x7F, false, 2, U,   512,  2, 64},
    {0x80, false, 2, U,   512,  8, 64},
    {0x82, false, 2, U,   256,  8, 32},
    {0x83, false, 2, U,   512,  8, 32},
    {0x84, false, 2, U,  1024,  8, 32},
    {0x85, false, 2, U,  2048,  8, 32},
    {0x86, false, 2, U,   512,  4, 64},
    {0x87, false, 2, U,  1024,  8, 64},
    {0xD0, false, 3, U,   512,  4, 64},
    {0xD1, false, 3, U,  1024,  4, 64},
    {0xD2, false, 3, U,  2048,  4, 64},
    {0xD6, false, 3, U,  1024,  8, 64},
    {0xD7, false, 3, U,  2048,  8, 64},
    {0xD8, false, 3, U,  4096,  8, 64},
    {0xDC, false, 3, U,  1536, 12, 64},
    {0xDD, false, 3, U,  3072, 12, 64},
    {0xDE, false, 3, U,  6144, 12, 64},
    {0xE2, false, 3, U,  2048, 16, 64},
    {0xE3, false, 3, U,  4096, 16, 64},
    {0xE4, false, 3, U,  8192, 16, 64},
    {0xEA, false, 3, U, 12288, 24, 64},
    {0xEB, false, 3, U, 18432, 24, 64},
    {0xEC, false, 3, U, 24576, 24, 64},
};
// clang-format on

const DescriptorRow* FindDescriptor(uint8_t descriptor, bool xeonMpF6) {
  for (const DescriptorRow& row : kDescriptors) {
    if (row.descriptor == descriptor && (!row.xeonMpOnly || xeonMpF6)) return &row;
  }
  return nullptr;
}

std::vector<CacheLevel> Leaf2Caches(const ProcessorAnswers& processor) {
  if (!HasVendor(processor, "GenuineIntel")) return {};
  const CpuidAnswer answer = SupportedAnswer(processor, 2);
  const Signature signature = SignatureOf(processor);
  // Family 0Fh model 06h, the Xeon MP whose descriptor 49h is its L3.
  const bool xeonMpF6 = signature.family == 0xF && signature.model == 6;
  std::vector<CacheLevel> caches;
  std::vector<uint8_t> seen;
  const uint32_t registers[] = {answer.EAX, answer.EBX, answer.ECX, answer.EDX};
  for (size_t index = 0; index < std::size(registers); ++index) {
    const uint32_t reg = registers[index];
    if (reg & 0x80000000) continue;  // bit 31: this register holds no descriptors
    // AL is the number of times to ask leaf 2, not a descriptor.
    for (unsigned byte = index == 0 ? 1 : 0; byte < 4; ++byte) {
      const auto descriptor = static_cast<uint8_t>(Bits(reg, 8 * byte, 8));
      if (std::find(seen.begin(), seen.end(), descriptor) != seen.end()) continue;
      seen.push_back(descriptor);
      const DescriptorRow* row = FindDescriptor(descriptor, xeonMpF6);
      if (!row) continue;
      const uint64_t bytes = uint64_t{row->sizeKb} * 1024;
      caches.push_back(*Cache(row->level, row->type, bytes, row->ways, row->lineBytes,
                              SetsOf(bytes, row->ways, row->lineBytes), 0));
    }
  }
  return caches;
}

// --- 80000005h and 80000006h (AMD APM vol. 3, CPUID Fn8000_0005 and
// Fn8000_0006): L1 data and instruction caches, L2 and L3.

// The L2 and L3 associativity field (APM vol. 3, Fn8000_0006, "L2/L3 cache
// and TLB associativity field encoding"); codes not listed (0: no cache;
// 7: reserved; 9: described by 8000001Dh) describe no cache here. Code 9
// cannot stand for an L3 of unknown ways either: where it is given (family
// 17h on), the L3 size beside it is the package's total, not one cache's (the
// Ryzen 9 3900X states 64 MB for its four L3 caches of 16 MB), and how many
// caches share it is told by 8000001Dh alone.
struct AssociativityRow {
  uint32_t code;
  std::optional<uint32_t> ways;  // nullopt: fully associative
};

constexpr AssociativityRow kAssociativity[] = {
    {0x1, 1},
    {0x2, 2},
    {0x3, 3},
    {0x4, 4},
    {0x5, 6},
    {0x6, 8},
    {0x8, 16},
    {0xA, 32},
    {0xB, 48},
    {0xC, 64},
    {0xD, 96},
    {0xE, 128},
    {0xF, std::nullopt},
};

// Known wrong answers of 80000006h, corrected from the vendors' own errata:
// the Duron (family 6 model 3) reports an L2 of 1 KB; it has 64 KB (AMD
// Duron processor model 3 revision guide, erratum "CPUID returns incorrect
// L2 cache size").
struct L2SizeCorrection {
  std::string_view vendor;
  uint32_t family;
  uint32_t model;
  uint32_t sizeKb;
};

constexpr L2SizeCorrection kL2SizeCorrections[] = {
    {"AuthenticAMD", 6, 3, 64},
};

// The VIA C3 "Samuel 2" and "Ezra" (family 6, models 7 and 8) give their L2
// in 80000006h in the layout of the L1 leaf (size in ECX bits 31-24, ways in
// 23-16), as VIA's data sheets for them say.
bool HasL2InL1Layout(const ProcessorAnswers& processor) {
  const Signature signature = SignatureOf(processor);
  return HasVendor(processor, "CentaurHauls") && signature.family == 6 &&
         (signature.model == 7 || signature.model == 8);
}

// An L1 register of 80000005h: size KB in bits 31-24, ways in 23-16 (FFh
// fully associative, 0 reserved), line bytes in 7-0.
std::optional<CacheLevel> L1Layout(int level, CacheType type, uint32_t reg) {
  const uint32_t ways = Bits(reg, 16, 8);
  if (ways == 0) return std::nullopt;
  const std::optional<uint32_t> associativity =
      ways == 0xFF ? std::nullopt : std::optional<uint32_t>(ways);
  const uint64_t bytes = uint64_t{Bits(reg, 24, 8)} * 1024;
  const uint32_t line = Bits(reg, 0, 8);
  return Cache(level, type, bytes, associativity, line, SetsOf(bytes, associativity, line), 0);
}

// An L2 or L3 register of 80000006h: the size (in `unitKb` from bit
// `sizeBit` up), the associativity code in bits 15-12, line bytes in 7-0.
std::optional<CacheLevel> L2Layout(int level, uint32_t reg, unsigned sizeBit, uint32_t unitKb,
                                   uint32_t sizeKb) {
  const uint32_t code = Bits(reg, 12, 4);
  const auto row = std::find_if(std::begin(kAssociativity), std::end(kAssociativity),
                                [&](const AssociativityRow& r) { return r.code == code; });
  if (row == std::end(kAssociativity)) return std::nullopt;
  if (sizeKb == 0) sizeKb = Bits(reg, sizeBit, 32 - sizeBit) * unitKb;
  const uint64_t bytes = uint64_t{sizeKb} * 1024;
  const uint32_t line = Bits(reg, 0, 8);
  return Cache(level, CacheType::Unified, bytes, row->ways, line, SetsOf(bytes, row->ways, line),
               0);
}

uint32_t CorrectedL2Kb(const ProcessorAnswers& processor) {
  for (const L2SizeCorrection& row : kL2SizeCorrections) {
    const Signature signature = SignatureOf(processor);
    if (HasVendor(processor, row.vendor) && signature.family == row.family &&
        signature.model == row.model) {
      return row.sizeKb;
    }
  }
  return 0;
}

std::vector<CacheLevel> ExtendedLeafCaches(const ProcessorAnswers& processor) {
  const CpuidAnswer l1 = SupportedAnswer(processor, 0x80000005);
  const CpuidAnswer l2 = SupportedAnswer(processor, 0x80000006);
  const std::optional<CacheLevel> found[] = {
      L1Layout(1, CacheType::Data, l1.ECX),
      L1Layout(1, CacheType::Instruction, l1.EDX),
      HasL2InL1Layout(processor) ? L1Layout(2, CacheType::Unified, l2.ECX)
                                 : L2Layout(2, l2.ECX, 16, 1, CorrectedL2Kb(processor)),
      L2Layout(3, l2.EDX, 18, 512, 0),
  };
  std::vector<CacheLevel> caches;
  for (const auto& cache : found) {
    if (cache) caches.push_back(*cache);
  }
  return caches;
}

// The sources, tried in order: the first that gives a cache gives them all.
using CacheSource = std::vector<CacheLevel> (*)(const ProcessorAnswers&);
constexpr CacheSource kCacheSources[] = {Leaf8000001DCaches, Leaf4Caches, Leaf2Caches,
                                         ExtendedLeafCaches};

}  // namespace

std::vector<CacheLevel> ProcessorCaches(const ProcessorAnswers& processor) {
  for (const CacheSource source : kCacheSources) {
    std::vector<CacheLevel> caches = source(processor);
    if (!caches.empty()) return caches;
  }
  return {};
}

}  // namespace quarzel
