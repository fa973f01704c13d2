/*
 * Checks the processor names derived from vendor id, family, model, type, brand index, L2 size and
 * the serial-number flag. Small helpers encode these facts into CPUID leaves of a simulated
 * machine, and the naming functions read them back from there. Row tables pin individual names and
 * bounds, one test counts the queries made, and a full walk over the inputs is compared with a
 * recorded fixture. Without a known vendor id the name comes from the operating system's processor
 * type, which the tests set in systemFacts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "processor/Facade.h"
#include "processor/Naming.h"
#include "processor/Vendor.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

// Bit 18 of the standard feature word in leaf 1 EDX. It matters to the Intel model 6 rows with at
// most 128 KB of L2.
constexpr uint32_t kSerialNumberFlag = 1u << 18;
constexpr uint32_t kOverDriveType = 1;

// Builds leaf 1 EAX with the stepping fixed at 1: family 6, model 3, type 1 gives 0x1631. Family
// and model must stay below 16, or their bits run into the field above.
uint32_t Signature(uint32_t family, uint32_t model, uint32_t type = 0) {
  return type << 12 | family << 8 | model << 4 | 1;
}

// Copies at most 12 characters into a zeroed buffer, so the last byte stays a terminator. A
// shorter id is padded with zero bytes: "UMC UMC UMC" without its final blank has only 11
// characters and becomes a different vendor id.
CpuidAnswer VendorOf(const std::string& id) {
  char text[13] = {};
  id.copy(text, 12);
  return test::VendorLeaf(1, text);
}

// A processor whose L2 size comes as a plain number from leaf 0x80000006, so
// that any size can be given.
SimulatedMachine Processor(const std::string& vendor, uint32_t signature, uint32_t brand = 0,
                           uint32_t l2Kb = 0, uint32_t features = 0) {
  // The size goes into the upper 16 bits of ECX, so l2Kb must stay below 65536. A highest extended
  // leaf of 0x80000006 is what makes the cache lookup use this number instead of leaf 2
  // descriptors.
  return SimulatedMachine({{0, VendorOf(vendor)},
                           {1, {signature, brand, 0, features}},
                           {0x80000000, {0x80000006, 0, 0, 0}},
                           {0x80000006, {0, 0, l2Kb << 16, 0}}});
}

TEST(IntelNaming, EveryRowOfTheTable) {
  struct Case {
    uint32_t family, model, type, brand, l2Kb, features;
    const char* name;
  };
  // L2 rows come in pairs around the bounds. Family 6 model 5 is a Celeron up to 127 KB, a Pentium
  // II from 128 to 1023 and a Xeon from 1024. For model 6, 129 KB already means Mobile Pentium II,
  // while at 128 or less the serial-number flag chooses between Mobile Celeron and Celeron. For
  // models 7 and 8 the L2 size decides only when the brand index is 0: with 2048 KB, brand 0 is a
  // Xeon but brand 1 a Celeron. Unlisted models get a class name, unlisted families an empty one.
  const Case cases[] = {
      {4, 4, 0, 0, 0, 0, "80486SL"},
      {4, 7, 0, 0, 0, 0, "80486DX2"},
      {4, 8, 0, 0, 0, 0, "80486DX4"},
      {4, 0, 0, 0, 0, 0, "486 class"},
      {4, 15, 0, 0, 0, 0, "486 class"},
      {5, 0, 0, 0, 0, 0, "Pentium (P5)"},
      {5, 1, 0, 0, 0, 0, "Pentium (P5)"},
      {5, 2, 0, 0, 0, 0, "Pentium (P54C)"},
      {5, 7, 0, 0, 0, 0, "Pentium (P54C)"},
      {5, 3, kOverDriveType, 0, 0, 0, "Pentium 486 OverDrive"},
      {5, 3, 0, 0, 0, 0, "Pentium 486 OverDrive"},
      {5, 4, 0, 0, 0, 0, "Pentium MMX"},
      {5, 5, 0, 0, 0, 0, "Pentium class"},
      {5, 6, 0, 0, 0, 0, "Pentium class"},
      {5, 8, 0, 0, 0, 0, "Pentium class"},
      {5, 15, 0, 0, 0, 0, "Pentium class"},
      {6, 0, 0, 0, 0, 0, "Pentium Pro"},
      {6, 1, 0, 0, 256, 0, "Pentium Pro"},
      {6, 3, kOverDriveType, 0, 512, 0, "Pentium II Overdrive"},
      {6, 3, 0, 0, 512, 0, "Pentium II (Model 3)"},
      {6, 5, 0, 0, 0, 0, "Celeron (Model 5)"},
      {6, 5, 0, 0, 127, 0, "Celeron (Model 5)"},
      {6, 5, 0, 0, 128, 0, "Pentium II (Model 5)"},
      {6, 5, 0, 0, 1023, 0, "Pentium II (Model 5)"},
      {6, 5, 0, 0, 1024, 0, "Pentium II Xeon"},
      {6, 6, 0, 0, 129, 0, "Mobile Pentium II"},
      {6, 6, 0, 0, 256, kSerialNumberFlag, "Mobile Pentium II"},
      {6, 6, 0, 0, 128, kSerialNumberFlag, "Mobile Celeron"},
      {6, 6, 0, 0, 128, 0, "Celeron"},
      {6, 6, 0, 0, 0, kSerialNumberFlag, "Mobile Celeron"},
      {6, 6, 0, 0, 0, ~kSerialNumberFlag, "Celeron"},
      {6, 7, 0, 0, 512, 0, "Pentium III"},
      {6, 7, 0, 0, 1023, 0, "Pentium III"},
      {6, 7, 0, 0, 1024, 0, "Pentium III Xeon"},
      {6, 8, 0, 0, 2048, 0, "Pentium III Xeon"},
      {6, 8, 0, 1, 2048, 0, "Celeron"},
      {6, 8, 0, 2, 1024, 0, "Pentium III"},
      {6, 8, 0, 3, 256, 0, "Pentium III Xeon"},
      {6, 7, 0, 8, 256, 0, "Pentium 4"},
      {6, 8, 0, 4, 256, 0, "Pentium III class"},
      {6, 7, 0, 255, 1024, 0, "Pentium III class"},
      {6, 10, 0, 0, 0, 0, "Pentium III Xeon"},
      {6, 2, 0, 0, 0, 0, "Pentium II/III class"},
      {6, 4, 0, 0, 0, 0, "Pentium II/III class"},
      {6, 9, 0, 0, 1024, 0, "Pentium II/III class"},
      {6, 11, 0, 0, 256, 0, "Pentium II/III class"},
      {6, 15, 0, 0, 0, 0, "Pentium II/III class"},
      {15, 0, 0, 8, 0, 0, "Pentium 4"},
      {15, 2, 0, 9, 0, 0, "Pentium 4 class"},
      {15, 15, 0, 0, 0, 0, "Pentium 4 class"},
      {3, 0, 0, 0, 0, 0, ""},
      {7, 0, 0, 0, 0, 0, ""},
      {14, 1, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    // The constant fills the upper three bytes of EBX with unrelated bits, so a brand index not
    // cut down to its low byte would match no row.
    SimulatedMachine machine = Processor("GenuineIntel", Signature(c.family, c.model, c.type),
                                         0xABCDEF00 | c.brand, c.l2Kb, c.features);
    ScopedMachine installed(machine);
    EXPECT_EQ(IntelProcessorName(), c.name) << "family " << c.family << " model " << c.model
                                            << " brand " << c.brand << " L2 " << c.l2Kb;
  }
}

// The L2 size is read once for every family-6 processor and for no other;
// the OverDrive type only for model 3; the serial-number flag only for
// model 6 with no more than 128 KB of L2. The other vendors' tables read
// family and model only.
TEST(VendorNaming, ReadsOnlyTheFactsTheRowsNeed) {
  struct Case {
    // A plain function pointer lets one loop run the naming functions of several vendors.
    std::string (*processorName)();
    uint32_t family, model, l2Kb;
    int leafOneReads;  // family, model and brand index, plus one per extra fact
    int l2Reads;
  };
  // Model 6 with 128 KB costs four reads of leaf 1, three basic ones and one for the serial-number
  // flag; with 129 KB the flag is not needed and three remain. Model 3 pays its fourth read for
  // the type.
  const Case cases[] = {
      {IntelProcessorName, 5, 4, 512, 3, 0},  {IntelProcessorName, 15, 0, 512, 3, 0},
      {IntelProcessorName, 6, 10, 512, 3, 1}, {IntelProcessorName, 6, 3, 512, 4, 1},
      {IntelProcessorName, 6, 5, 128, 3, 1},  {IntelProcessorName, 6, 6, 129, 3, 1},
      {IntelProcessorName, 6, 6, 128, 4, 1},  {IntelProcessorName, 6, 7, 512, 3, 1},
      {AMDProcessorName, 6, 3, 64, 2, 0},     {CyrixProcessorName, 6, 5, 512, 2, 0},
      {UMCProcessorName, 4, 3, 512, 2, 0},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = Processor("GenuineIntel", Signature(c.family, c.model), 0, c.l2Kb);
    ScopedMachine installed(machine);
    // The name itself is dropped; this test judges only the execution counts that the call leaves
    // behind.
    c.processorName();
    EXPECT_EQ(machine.cpuidCount[1], c.leafOneReads) << c.family << " " << c.model;
    EXPECT_EQ(machine.cpuidCount[0x80000006], c.l2Reads) << c.family << " " << c.model;
  }
}

TEST(VendorNaming, EveryRowOfTheOtherVendorsTables) {
  struct Case {
    std::string (*processorName)();
    uint32_t family, model;
    const char* name;
  };
  // Rows between the listed models check the fallbacks: a known family with an unlisted model
  // gives that table's class name, such as AMD family 5 model 4, and an unlisted family gives an
  // empty string, such as AMD family 15.
  const Case cases[] = {
      {AMDProcessorName, 4, 3, "Am486"},
      {AMDProcessorName, 4, 7, "Am486"},
      {AMDProcessorName, 4, 8, "Am486"},
      {AMDProcessorName, 4, 9, "Am486"},
      {AMDProcessorName, 4, 14, "Am5x86"},
      {AMDProcessorName, 4, 15, "Am5x86"},
      {AMDProcessorName, 4, 4, "486 class"},
      {AMDProcessorName, 5, 0, "K5 (Model 0)"},
      {AMDProcessorName, 5, 1, "K5 (Model 1)"},
      {AMDProcessorName, 5, 2, "K5 (Model 2)"},
      {AMDProcessorName, 5, 3, "K5 (Model 3)"},
      {AMDProcessorName, 5, 6, "K6 (Model 6)"},
      {AMDProcessorName, 5, 7, "K6 (Model 7)"},
      {AMDProcessorName, 5, 8, "K6-2"},
      {AMDProcessorName, 5, 9, "K6-III"},
      {AMDProcessorName, 5, 13, "K6-2+/K6-III+"},
      {AMDProcessorName, 5, 4, "Pentium class"},
      {AMDProcessorName, 5, 10, "Pentium class"},
      {AMDProcessorName, 5, 14, "Pentium class"},
      {AMDProcessorName, 6, 1, "Athlon"},
      {AMDProcessorName, 6, 2, "Athlon"},
      {AMDProcessorName, 6, 4, "Athlon"},
      {AMDProcessorName, 6, 3, "Duron"},
      {AMDProcessorName, 6, 0, "Athlon class"},
      {AMDProcessorName, 6, 5, "Athlon class"},
      {AMDProcessorName, 15, 4, ""},
      {CyrixProcessorName, 4, 4, "Media GX"},
      {CyrixProcessorName, 4, 9, "Cx5x86"},
      {CyrixProcessorName, 4, 2, "486 class"},
      {CyrixProcessorName, 5, 2, "6x86"},
      {CyrixProcessorName, 5, 4, "GXm"},
      {CyrixProcessorName, 5, 0, "Pentium class"},
      {CyrixProcessorName, 6, 0, "6x86MX"},
      {CyrixProcessorName, 6, 5, "VIA Cyrix III"},
      {CyrixProcessorName, 6, 7, "M2 Class"},
      {CyrixProcessorName, 3, 0, ""},
      {IDTProcessorName, 5, 4, "C6"},
      {IDTProcessorName, 5, 8, "C2"},
      {IDTProcessorName, 5, 9, "C3"},
      {IDTProcessorName, 5, 0, "Pentium class"},
      {IDTProcessorName, 6, 7, ""},
      {IDTProcessorName, 4, 4, ""},
      {NexGenProcessorName, 5, 0, "Nx586"},
      {NexGenProcessorName, 5, 1, "Pentium class"},
      {NexGenProcessorName, 4, 0, ""},
      {UMCProcessorName, 4, 1, "U5D"},
      {UMCProcessorName, 4, 2, "U5S"},
      {UMCProcessorName, 4, 3, "Pentium class"},
      {UMCProcessorName, 5, 1, ""},
      {RiseProcessorName, 5, 0, "mP6"},
      {RiseProcessorName, 5, 2, "mP6"},
      {RiseProcessorName, 5, 1, "Pentium class"},
      {RiseProcessorName, 6, 0, ""},
  };
  for (const Case& c : cases) {
    // The tables read family and model only, whatever the vendor id says.
    SimulatedMachine machine =
        Processor("GenuineIntel", Signature(c.family, c.model), 0, 2048, ~0u);
    // The machine offers 2048 KB of L2 and every feature bit, values that do steer some Intel
    // rows, so a table that looked at them would be more likely to show it.
    ScopedMachine installed(machine);
    EXPECT_EQ(c.processorName(), c.name) << "family " << c.family << " model " << c.model;
  }
}

TEST(VendorNaming, NameAndFullNameFollowTheVendorKind) {
  struct Case {
    const char* vendor;
    uint32_t family, model, brand, l2Kb;
    const char* name;
    const char* fullName;
  };
  // The full name is the vendor's short name followed by the processor name. When the table has no
  // name the prefix stands alone with its blank, as in "Intel ". The id comparison is exact, so a
  // lost final blank or lower case leads to the unknown vendor.
  const Case cases[] = {
      {"GenuineIntel", 6, 8, 3, 256, "Pentium III Xeon", "Intel Pentium III Xeon"},
      {"GenuineIntel", 7, 0, 0, 0, "", "Intel "},
      {"AuthenticAMD", 5, 13, 0, 0, "K6-2+/K6-III+", "AMD K6-2+/K6-III+"},
      {"CyrixInstead", 6, 0, 0, 0, "6x86MX", "Cyrix 6x86MX"},
      {"CentaurHauls", 6, 7, 0, 0, "", "IDT "},
      {"CentaurHauls", 5, 8, 0, 0, "C2", "IDT C2"},
      {"NexGenDriven", 5, 0, 0, 0, "Nx586", "NexGen Nx586"},
      {"UMC UMC UMC ", 4, 3, 0, 0, "Pentium class", "UMC Pentium class"},
      {"RiseRiseRise", 5, 0, 0, 0, "mP6", "Rise mP6"},
      // Not a known vendor id: the operating system's processor type names it.
      {"UMC UMC UMC", 4, 1, 0, 0, "Pentium II class", "Unknown Pentium II class"},
      {"genuineintel", 6, 8, 3, 256, "Pentium II class", "Unknown Pentium II class"},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = Processor(c.vendor, Signature(c.family, c.model), c.brand, c.l2Kb);
    // Set for the known vendors too: if one of them fell back to the operating system, "Pentium II
    // class" would appear in place of its own name.
    machine.systemFacts.processorType = 686;
    ScopedMachine installed(machine);
    EXPECT_EQ(CpuName(), c.name) << c.vendor;
    EXPECT_EQ(CpuFullName(), c.fullName) << c.vendor;
  }
}

// The full name of every vendor id over every family and model, with every
// value of the further facts that a row could test on either side of its
// bounds. Walked in a fixed order, the inputs are written down only where the
// name changes: tests/fixtures/naming/full-names.txt. A row moved, dropped or
// given another condition changes a line; when a name changes on purpose,
// the lines found are in full-names.txt of the test's working folder.
TEST(VendorNaming, FullNamesOverEveryInput) {
  // The order of this list and of the loops below is part of the fixture, because lines record
  // changes along the walk. Each vendor gets 16 * 16 * 3 * 2 * 6 * 7 = 64512 inputs, so writing
  // down every one would be unreadable.
  const char* const vendors[] = {"GenuineIntel", "AuthenticAMD", "CyrixInstead", "CentaurHauls",
                                 "NexGenDriven", "UMC UMC UMC ", "RiseRiseRise"};
  // Type 2 is there to show that only type 1 counts as an OverDrive, not any nonzero type.
  const uint32_t types[] = {0, kOverDriveType, 2};
  // Brand 4 stands for the values without a row of their own; the others each have one in the
  // Intel table.
  const uint32_t brands[] = {0, 1, 2, 3, 4, 8};
  // Both sides of each bound: 127, 128 and 129 around 128, then 1023 and 1024 around 1024. A row
  // with a new bound needs its neighbours added here, or a shift of that bound may go unseen.
  const uint32_t l2Sizes[] = {0, 127, 128, 129, 1023, 1024, 2048};
  std::vector<std::string> found;
  for (const char* vendor : vendors) {
    SimulatedMachine machine = Processor(vendor, 0);
    ScopedMachine installed(machine);
    // Starts without a value for each vendor, and an empty optional equals no string, so the first
    // input of a vendor is always recorded.
    std::optional<std::string> last;
    for (uint32_t family = 0; family < 16; ++family) {
      for (uint32_t model = 0; model < 16; ++model) {
        for (const uint32_t type : types) {
          for (const bool serialFlag : {false, true}) {
            for (const uint32_t brand : brands) {
              for (const uint32_t l2Kb : l2Sizes) {
                // The installed machine is changed in place, and the next naming call sees the new
                // leaves. Without the serial flag all other feature bits are still set, so only
                // bit 18 differs between the two cases.
                machine.Leaf(1) = {Signature(family, model, type), 0xABCDEF00 | brand, 0,
                                   serialFlag ? ~0u : ~kSerialNumberFlag};
                machine.Leaf(0x80000006) = {0, 0, l2Kb << 16, 0};
                const std::string name = CpuFullName();
                if (name == last) continue;
                // PrintToString puts quotes around vendor and name, which keeps trailing blanks
                // visible, as in "UMC UMC UMC " or "Intel ".
                found.push_back(testing::PrintToString(std::string(vendor)) + " family " +
                                std::to_string(family) + " model " + std::to_string(model) +
                                " type " + std::to_string(type) + " serial flag " +
                                std::to_string(serialFlag) + " brand " + std::to_string(brand) +
                                " L2 " + std::to_string(l2Kb) + ": " +
                                testing::PrintToString(name));
                last = name;
              }
            }
          }
        }
      }
    }
  }
  std::vector<std::string> expected;
  std::ifstream fixture(test::FixturePath("naming/full-names.txt"));
  // Not an ASSERT, so an unreadable fixture leaves the expected list empty and the test still goes
  // on to write the lines it found.
  EXPECT_TRUE(fixture) << test::FixturePath("naming/full-names.txt");
  for (std::string line; std::getline(fixture, line);) {
    // Lines starting with # are notes in the fixture and take no part in the comparison or in the
    // line number reported below.
    if (!line.starts_with("#")) expected.push_back(line);
  }
  // Returns before the output file is opened, so full-names.txt is written only when something
  // differs.
  if (found == expected) return;
  // Holds only the found lines. Notes marked with # in the fixture are not in it and are lost if
  // the file is copied over the fixture as it is.
  std::ofstream written("full-names.txt");
  for (const std::string& line : found) written << line << "\n";
  // Stops at the first difference. If one list is merely the start of the other, it stops at the
  // shorter one's end, and the message shows "(none)" for that side.
  size_t at = 0;
  while (at < found.size() && at < expected.size() && found[at] == expected[at]) ++at;
  ADD_FAILURE() << "first change at line " << at + 1 << " of the lines without #:\n  found    "
                << (at < found.size() ? found[at] : "(none)") << "\n  expected "
                << (at < expected.size() ? expected[at] : "(none)");
}

// The blank belongs to the short name because the full name is built without adding a separator;
// dropping it would give "IntelPentium III".
TEST(VendorNaming, ShortNamesEndInOneBlank) {
  EXPECT_EQ(UnknownShortName(), "Unknown ");
  EXPECT_EQ(IntelShortName(), "Intel ");
  EXPECT_EQ(AMDShortName(), "AMD ");
  EXPECT_EQ(CyrixShortName(), "Cyrix ");
  EXPECT_EQ(IDTShortName(), "IDT ");
  EXPECT_EQ(NexGenShortName(), "NexGen ");
  EXPECT_EQ(UMCShortName(), "UMC ");
  EXPECT_EQ(RiseShortName(), "Rise ");
}

TEST(UnknownNaming, ClassOfTheSystemsProcessorType) {
  struct Case {
    uint32_t processorType;
    const char* name;
  };
  // Only 586 and 686 are translated into names; other numbers are printed in decimal. The largest
  // 32-bit value checks that the number is treated as unsigned, since a signed one would print as
  // -1.
  const Case cases[] = {
      {386, "386 class"},
      {486, "486 class"},
      {586, "Pentium class"},
      {686, "Pentium II class"},
      {0, "0 class"},
      {8664, "8664 class"},
      {4294967295u, "4294967295 class"},
  };
  for (const Case& c : cases) {
    // No CPUID here, so the processor type in systemFacts is the only thing left to name the
    // processor.
    SimulatedMachine machine(FlagsModel::i80486);
    machine.systemFacts.processorType = c.processorType;
    ScopedMachine installed(machine);
    EXPECT_EQ(UnknownProcessorName(), c.name);
  }
}

TEST(UnknownNaming, WithoutCpuidTheSystemNamesTheProcessor) {
  SimulatedMachine machine(FlagsModel::i80486);
  machine.systemFacts.processorType = 486;
  ScopedMachine installed(machine);
  EXPECT_EQ(CpuVendor(), vkUnknown);
  EXPECT_EQ(CpuName(), "486 class");
  EXPECT_EQ(CpuFullName(), "Unknown 486 class");
  // Called directly, a vendor's table does not fall back to the operating system. Without CPUID no
  // family matches, so the name is empty even though the system type is 486.
  EXPECT_EQ(IntelProcessorName(), "");
  EXPECT_EQ(AMDProcessorName(), "");
}

}  // namespace
}  // namespace quarzel
