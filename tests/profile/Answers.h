// Small synthetic processors for the tests of profile/: answers put together
// leaf by leaf.
#pragma once

#include <string>

#include "platform/CpuidAnswers.h"
#include "support/Fixtures.h"

namespace quarzel::test {

// A processor of `vendor` whose leaf 0 names `maxLeaf`, with leaf 1 EAX
// `signature` and, where `brand` is not empty, a brand string (which also
// opens the extended leaves up to 80000004).
inline ProcessorAnswers Synthetic(const char* vendor, uint32_t maxLeaf, uint32_t signature,
                                  const std::string& brand = "") {
  ProcessorAnswers processor;
  processor.answers[{0, 0}] = VendorLeaf(maxLeaf, vendor);
  processor.answers[{1, 0}] = {signature, 0, 0, 0};
  if (brand.empty()) return processor;
  processor.answers[{0x80000000u, 0}] = {0x80000004u, 0, 0, 0};
  std::string padded = brand;
  padded.resize(48, '\0');
  for (uint32_t leaf = 0; leaf < 3; ++leaf) {
    uint32_t words[4] = {};
    for (int at = 0; at < 16; ++at) {
      words[at / 4] |= static_cast<uint32_t>(static_cast<unsigned char>(padded[leaf * 16 + at]))
                       << (at % 4 * 8);
    }
    processor.answers[{0x80000002u + leaf, 0}] = {words[0], words[1], words[2], words[3]};
  }
  return processor;
}

}  // namespace quarzel::test
