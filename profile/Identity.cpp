/*
 * Decodes leaf 1's packed EAX into family, model and stepping, and joins the registers of three
 * extended leaves into the brand text.
 */
#include "profile/Identity.h"

#include "profile/Leaves.h"

namespace quarzel {

namespace {

// Lowest byte first, as CPUID packs text.
void AppendRegister(std::string& text, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) text += static_cast<char>(value >> shift & 0xFFu);
}

}  // namespace

Signature SignatureOf(const ProcessorAnswers& processor) {
  const uint32_t eax = processor.Ask(1).EAX;
  const uint32_t baseFamily = eax >> 8 & 0xFu;
  const uint32_t baseModel = eax >> 4 & 0xFu;
  Signature signature;
  signature.family = baseFamily == 0xFu ? baseFamily + (eax >> 20 & 0xFFu) : baseFamily;
  // EAX 000906EAh gives family 6, model 9 << 4 | 14 = 9Eh, stepping 10.
  signature.model = baseFamily >= 6u ? (eax >> 16 & 0xFu) << 4 | baseModel : baseModel;
  signature.stepping = eax & 0xFu;
  return signature;
}

std::string BrandStringOf(const ProcessorAnswers& processor) {
  std::string brand;
  // The highest of the three leaves being there implies the other two.
  if (!HasLeaf(processor, 0x80000004u)) return brand;
  for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
    const CpuidAnswer answer = processor.Ask(leaf);
    for (const uint32_t value : {answer.EAX, answer.EBX, answer.ECX, answer.EDX}) {
      AppendRegister(brand, value);
    }
  }
  // Text ends at the first NUL; without one all 48 bytes stay.
  brand.resize(brand.find('\0') == std::string::npos ? brand.size() : brand.find('\0'));
  brand.erase(0, brand.find_first_not_of(' ') == std::string::npos ? brand.size()
                                                                   : brand.find_first_not_of(' '));
  return brand;
}

}  // namespace quarzel
