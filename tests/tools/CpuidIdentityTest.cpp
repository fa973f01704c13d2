/*
 * Checks how family, model, stepping, brand string and hypervisor vendor id come out of CPUID
 * answers, with invented leaves in place of the host's own. Small helpers pack text into registers
 * the way the instruction returns it. ReadCpuidIdentity takes no machine, so a test that calls it
 * first puts a SimulatedMachine in place through ScopedMachine. A field the leaves cannot supply
 * must be nullopt, not zero or an empty text.
 */
#include "tools/CpuidIdentity.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/SimulatedMachine.h"

namespace quarzel {
namespace {

// Twelve bytes (or fewer, NUL-padded) as EBX, ECX, EDX.
CpuidAnswer Registers12(const char* text, uint32_t eax = 0) {
  char bytes[12] = {};
  std::memcpy(bytes, text, std::min<size_t>(std::strlen(text), 12));
  uint32_t words[3];
  std::memcpy(words, bytes, 12);
  return {eax, words[0], words[1], words[2]};
}

// The highest standard leaf is 1. Registers12 leaves the middle four bytes in ECX and the last
// four in EDX, so the two change places here: of GenuineIntel, "ineI" goes to EDX and "ntel" to
// ECX.
CpuidAnswer Leaf0(const char* vendor) {
  const CpuidAnswer ids = Registers12(vendor);
  return {1, ids.EBX, ids.EDX, ids.ECX};  // leaf 0 names EBX, EDX, ECX
}

// Sixteen bytes of a brand string as one leaf.
CpuidAnswer BrandLeaf(const std::string& text) {
  // The text is a std::string because a brand may hold a NUL in its middle, where strlen would
  // stop. Copying the bytes straight over the answer relies on CpuidAnswer being four 32-bit words
  // in the order EAX, EBX, ECX, EDX.
  char bytes[16] = {};
  std::memcpy(bytes, text.data(), std::min<size_t>(text.size(), 16));
  CpuidAnswer answer;
  std::memcpy(&answer, bytes, 16);
  return answer;
}

TEST(CpuidIdentity, FamilyAndModelWithTheExtendedFieldsAsEachVendorDefinesThem) {
  const struct {
    uint32_t signature;
    const char* vendor;
    int32_t family, model;
  } cases[] = {
      {0x00B40F40, "AuthenticAMD", 26, 0x44},  // family 15 + 11, model 4 + 0x40
      {0x00A00F11, "AuthenticAMD", 25, 1},
      {0x00000622, "AuthenticAMD", 6, 2},   // Athlon: AMD adds nothing below family 15
      {0x00010622, "AuthenticAMD", 6, 2},   // ...not even a stray extended model
      {0x00900F01, "HygonGenuine", 24, 0},  // Hygon as AMD
      {0x00010661, "HygonGenuine", 6, 6},
      {0x000906EA, "GenuineIntel", 6, 0x9E},  // Intel adds the extended model to family 6
      {0x00000F12, "GenuineIntel", 15, 1},    // Pentium 4: family 15 + 0
      {0x00000673, "GenuineIntel", 6, 7},
      {0x00010543, "GenuineIntel", 5, 4},     // ...and not to family 5
      {0x000106A5, "CentaurHauls", 6, 0x1A},  // others as Intel
  };
  // Signature 000906EA shows the sum: family 6, model E and extended model 9 give 9 * 16 + 14,
  // which is 9E. In 00010622 the extended model is 1, but AMD adds it from family 15 on, so the
  // model stays 2.
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayFamily(c.signature), c.family) << std::hex << c.signature;
    EXPECT_EQ(DisplayModel(c.signature, c.vendor), c.model) << std::hex << c.signature;
  }
}

TEST(CpuidIdentity, ReadFromTheLeaves) {
  SimulatedMachine machine({
      {0x00000000, Leaf0("AuthenticAMD")},
      {0x00000001, {0x00B40F40, 0, 0x80000000, 0}},
      {0x40000000, Registers12("KVMKVMKVM", 0x40000001)},
      {0x80000000, {0x80000008, 0, 0, 0}},
      {0x80000002, BrandLeaf("   AMD EPYC 9B45")},
      {0x80000003, BrandLeaf(" 128-Core Proces")},
      {0x80000004, BrandLeaf(std::string("sor   \0junk", 11))},
  });
  ScopedMachine installed(machine);
  const CpuidIdentity facts = ReadCpuidIdentity();
  // The three leaves make one text: it ends at the NUL, which drops "junk", and has no blanks left
  // at either end.
  EXPECT_EQ(facts.brandString, "AMD EPYC 9B45 128-Core Processor");
  EXPECT_EQ(facts.family, 26);
  EXPECT_EQ(facts.model, 0x44);
  EXPECT_EQ(facts.stepping, 0);
  EXPECT_EQ(facts.hypervisorVendorId, "KVMKVMKVM");
}

TEST(CpuidIdentity, NullWhereTheLeavesSayNothing) {
  const struct {
    const char* what;
    SimulatedMachine machine;
    bool hasSignature;
  } cases[] = {
      {"no CPUID", SimulatedMachine(FlagsModel::i80486), false},
      {"leaf 0 alone", SimulatedMachine({{0, {0, 0x756E6547, 0x6C65746E, 0x49656E69}}}), false},
      // No hypervisor bit: leaf 40000000 is not asked; the extended range
      // ends below the brand string, or is none at all (a standard leaf's
      // answer there).
      {"no hypervisor, no brand",
       SimulatedMachine({{0, Leaf0("GenuineIntel")},
                         {1, {0x00000673, 0, 0, 0}},
                         {0x40000000, Registers12("VMwareVMware")},
                         {0x80000000, {0x80000003, 0, 0, 0}},
                         {0x80000002, BrandLeaf("Pentium")}}),
       true},
      {"no extended range",
       SimulatedMachine({{0, Leaf0("GenuineIntel")},
                         {1, {0x00000673, 0, 0, 0}},
                         {0x80000000, {0x00000002, 0, 0, 0}}}),
       true},
      {"a blank brand string",
       SimulatedMachine({{0, Leaf0("GenuineIntel")},
                         {1, {0x00000673, 0, 0, 0}},
                         {0x80000000, {0x80000004, 0, 0, 0}},
                         {0x80000002, BrandLeaf("      ")}}),
       true},
  };
  for (const auto& c : cases) {
    SimulatedMachine machine = c.machine;
    ScopedMachine installed(machine);
    const CpuidIdentity facts = ReadCpuidIdentity();
    EXPECT_EQ(facts.brandString, std::nullopt) << c.what;
    EXPECT_EQ(facts.hypervisorVendorId, std::nullopt) << c.what;
    EXPECT_EQ(facts.family.has_value(), c.hasSignature) << c.what;
    EXPECT_EQ(facts.stepping.has_value(), c.hasSignature) << c.what;
    // A null id is not enough: leaf 40000000 must not have been executed at all, even where the
    // machine holds an answer for it.
    EXPECT_EQ(machine.cpuidCount.count(0x40000000), 0u) << c.what;
  }
}

TEST(CpuidIdentity, AHypervisorWithoutAnIdIsEmptyNotNull) {
  // Bit 31 of leaf 1's ECX announces a hypervisor, but leaf 40000000 holds no name. This keeps a
  // nameless hypervisor apart from a machine that has none.
  SimulatedMachine machine({{0, Leaf0("GenuineIntel")}, {1, {0x000906EA, 0, 0x80000000, 0}}});
  ScopedMachine installed(machine);
  EXPECT_EQ(ReadCpuidIdentity().hypervisorVendorId, "");
}

}  // namespace
}  // namespace quarzel
