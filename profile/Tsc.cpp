/*
 * Works out one figure in MHz from CPUID answers, reading a zero field as not stated.
 */
#include "profile/Tsc.h"

#include "profile/Leaves.h"

namespace quarzel {

std::optional<double> StatedTscMhz(const ProcessorAnswers& processor) {
  if (const uint32_t khz = SupportedAnswer(processor, 0x40000010).EAX) return khz / 1000.0;
  const CpuidAnswer ratio = SupportedAnswer(processor, 0x15);
  if (ratio.EAX == 0 || ratio.EBX == 0) return std::nullopt;  // no ratio to the crystal
  // The cast keeps the product from wrapping at 32 bits: 24000000 * 176 / 2 gives 2112.
  if (ratio.ECX != 0) return static_cast<double>(ratio.ECX) * ratio.EBX / ratio.EAX / 1e6;
  if (const uint32_t baseMhz = Bits(SupportedAnswer(processor, 0x16).EAX, 0, 16)) return baseMhz;
  return std::nullopt;
}

}  // namespace quarzel
