// Designs the recorded processors do not show: rows chosen by stepping, by
// brand and by the kind of core, and what the tables do not know. Expected
// names from the SDM vol. 4's table 2-1 and the Xeon and Core processors'
// errata documents (Intel), the PPRs of families 17h and 1Ah (AMD).
#include "profile/Design.h"

#include <gtest/gtest.h>

#include "Answers.h"

namespace quarzel {
namespace {

struct Case {
  const char* what;
  ProcessorAnswers processor;
  std::optional<std::string> microarchitecture, codename;
};

// Leaf 80000026 subleaf 0 of an AMD core: level type 1 (core), cores of more
// than one kind (EAX bit 30), the core type in EBX bits 31-28.
ProcessorAnswers AmdCore(uint32_t signature, uint32_t coreType) {
  ProcessorAnswers processor = test::Synthetic("AuthenticAMD", 0x10, signature);
  processor.answers[{0x80000000u, 0}] = {0x80000026u, 0, 0, 0};
  processor.answers[{0x80000026u, 0}] = {0x40000001u, coreType << 28, 0x100, 0};
  return processor;
}

ProcessorAnswers IntelCore(uint32_t signature, uint32_t leaf1A) {
  ProcessorAnswers processor = test::Synthetic("GenuineIntel", 0x20, signature);
  processor.answers[{0x1A, 0}] = {leaf1A, 0, 0, 0};
  return processor;
}

const std::optional<std::string> kUnknown;

TEST(IdentifyDesign, TellsProductsApartAsTheVendorsDo) {
  const Case cases[] = {
      {"06_55H stepping 7", test::Synthetic("GenuineIntel", 0x16, 0x50657), "Skylake",
       "Cascade Lake"},
      {"06_55H stepping 4, a Xeon",
       test::Synthetic("GenuineIntel", 0x16, 0x50654, "Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz"),
       "Skylake", "Skylake-SP"},
      {"06_55H stepping 4 without a brand", test::Synthetic("GenuineIntel", 0x16, 0x50654),
       "Skylake", kUnknown},
      {"06_9EH stepping 9", test::Synthetic("GenuineIntel", 0x16, 0x906E9), "Skylake", "Kaby Lake"},
      {"06_9EH stepping 0xC", test::Synthetic("GenuineIntel", 0x16, 0x906EC), "Skylake",
       "Coffee Lake"},
      {"06_BFH, leaf 1A an Atom core", IntelCore(0xB0671, 0x20000001), "Gracemont", "Raptor Lake"},
      {"06_BFH, leaf 1A a Core core", IntelCore(0xB0671, 0x40000001), "Raptor Cove", "Raptor Lake"},
      {"06_97H where leaf 1A is not answered", test::Synthetic("GenuineIntel", 0x16, 0x90672),
       kUnknown, "Alder Lake"},
      {"17h model 1, an EPYC",
       test::Synthetic("AuthenticAMD", 0xD, 0x800F12, "AMD EPYC 7601 32-Core Processor"), "Zen",
       "Naples"},
      {"17h model 1, a Threadripper",
       test::Synthetic("AuthenticAMD", 0xD, 0x800F11,
                       "AMD Ryzen Threadripper 1950X 16-Core Processor"),
       "Zen", "Whitehaven"},
      {"17h model 1 without a brand", test::Synthetic("AuthenticAMD", 0xD, 0x800F12), "Zen",
       kUnknown},
      {"1Ah model 24h, an efficiency core", AmdCore(0xB20F40, 1), "Zen 5c", "Strix Point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CoreDesign design = IdentifyDesign(c.processor);
    EXPECT_EQ(design.microarchitecture, c.microarchitecture);
    EXPECT_EQ(design.codename, c.codename);
  }
}

// A model the tables do not list, however near a known one, gets no name.
TEST(IdentifyDesign, NamesNothingItDoesNotKnow) {
  const ProcessorAnswers unknown[] = {
      ProcessorAnswers{},                               // no answers at all
      test::Synthetic("GenuineIntel", 0x20, 0xF06F1),   // 06_FFH
      test::Synthetic("GenuineIntel", 0x20, 0x906F1),   // 06_9FH, beside Coffee Lake
      test::Synthetic("AuthenticAMD", 0x10, 0xBF0FF1),  // 1Ah model FFh
      test::Synthetic("AuthenticAMD", 0x10, 0xC00F00),  // family 1Bh
      test::Synthetic("HygonGenuine", 0x10, 0x900F71),  // 18h model 7
      test::Synthetic("ExampleVendr", 0x10, 0x906EA),   // Coffee Lake's signature
      test::Synthetic("  Shanghai  ", 0x10, 0x607B0),   // family 7 model 6BH
  };
  for (const ProcessorAnswers& processor : unknown) {
    SCOPED_TRACE(processor.Ask(1).EAX);
    const CoreDesign design = IdentifyDesign(processor);
    EXPECT_EQ(design.microarchitecture, kUnknown);
    EXPECT_EQ(design.codename, kUnknown);
  }
}

}  // namespace
}  // namespace quarzel
