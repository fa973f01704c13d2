// TCPUID: detection, classification and the published properties.
#include "components/dd.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/Fixtures.h"

namespace quarzel {
namespace {

using test::VendorLeaf;

// Packs the low half of leaf 1's EAX: stepping in bits 0-3, model in 4-7, family in 8-11 and type
// from bit 12. Signature(1, 6, 5, 2) is 0x1652. Nothing is masked, so a family, model or stepping
// above 15 would spill into the field above it.
constexpr uint32_t Signature(uint32_t type, uint32_t family, uint32_t model, uint32_t stepping) {
  return type << 12 | family << 8 | model << 4 | stepping;
}

// A processor with CPUID but, unless `edx` says so, without a time-stamp
// counter, so that constructing a component measures nothing.
SimulatedMachine Processor(uint32_t eax, uint32_t edx = 0,
                           const char (&vendor)[13] = "GenuineIntel") {
  // The four values of a leaf stand in the order EAX, EBX, ECX, EDX. The vendor is taken as an
  // array of 13 characters, 12 and the terminator, so that a text with a NUL inside it keeps its
  // full length.
  return SimulatedMachine({{0, VendorLeaf(1, vendor)}, {1, {eax, 0, 0, edx}}});
}

// Takes the machine by value, so a temporary from Processor() can be passed and stays alive while
// it is installed. The result is a string of its own because the component is destroyed at the end
// of the return statement.
std::string DescriptionOf(SimulatedMachine machine) {
  ScopedMachine installed(machine);
  return TCPUID(nullptr).ProcessorDescription();
}

TEST(TCPUIDWithoutCpuid, NeutralValuesAndTheGenerationFromTheFlags) {
  struct Case {
    FlagsModel model;
    const char* description;
  };
  const Case cases[] = {
      {FlagsModel::i8086, "8086/8088 Processor"},
      {FlagsModel::i80286, "80286 Processor"},
      {FlagsModel::i80386, "80386 Processor"},
      {FlagsModel::i80486, "80486 Processor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    SimulatedMachine machine(c.model);
    ScopedMachine installed(machine);
    TCPUID cpu(nullptr);
    EXPECT_EQ(cpu.ProcessorDescription(), c.description);
    EXPECT_FALSE(cpu.HasCPUID());
    EXPECT_EQ(cpu.ProcessorVendor(), "Unknown Vendor");
    EXPECT_EQ(cpu.VCLVersion(), "1.02");
    EXPECT_EQ(cpu.About(), "");
    // The list holds the four raw register values and the four signature fields, which must all
    // read zero when there is no CPUID to fill them.
    for (int32_t value :
         {cpu.CPUID1(), cpu.CPUID2(), cpu.CPUID3(), cpu.CPUID4(), cpu.ProcessorType(),
          cpu.ProcessorFamily(), cpu.ProcessorModel(), cpu.ProcessorStepping()}) {
      EXPECT_EQ(value, 0);
    }
    EXPECT_FALSE(cpu.HasFPU());
    EXPECT_FALSE(cpu.HasTimeStamp());
    EXPECT_FALSE(cpu.HasAPIC());
    // The OR is zero only if all four words are zero.
    EXPECT_EQ(cpu.TimeStampHiHi() | cpu.TimeStampHiLo() | cpu.TimeStampLoHi() | cpu.TimeStampLoLo(),
              0);
    // No registry speed is set on this machine. With one, even a processor without CPUID would
    // report it.
    EXPECT_EQ(cpu.ProcessorSpeed(), 0.0);
    EXPECT_EQ(cpu.GetTimeStamp().QuadPart, 0);
    // Both counts cover construction as well as the calls above. They must stay at zero because a
    // processor without CPUID would fault on the instruction.
    EXPECT_EQ(machine.CpuidExecutions(), 0);
    EXPECT_EQ(machine.timeStampReads, 0);
  }
}

TEST(TCPUIDDetection, KeepsLeafOneAndSplitsTheSignature) {
  // Extended family and model bits above bit 15 are not part of these fields.
  const uint32_t eax = 0x0FFF0000 | Signature(1, 6, 5, 2);
  // ECX and EDX have bit 31 set, to show that the signed properties keep the bit pattern. EDX
  // 0x80000201 also sets bit 0 (FPU) and bit 9 (APIC) but leaves bit 4 (time-stamp counter) clear,
  // so the three flags cannot all come from the same test.
  SimulatedMachine machine(
      {{0, VendorLeaf(2, "GenuineIntel")}, {1, {eax, 0x12345678, 0x80000001, 0x80000201}}});
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);
  EXPECT_TRUE(cpu.HasCPUID());
  EXPECT_EQ(cpu.CPUID1(), static_cast<int32_t>(eax));
  EXPECT_EQ(cpu.CPUID2(), 0x12345678);
  EXPECT_EQ(cpu.CPUID3(), static_cast<int32_t>(0x80000001));
  EXPECT_EQ(cpu.CPUID4(), static_cast<int32_t>(0x80000201));
  EXPECT_EQ(cpu.ProcessorType(), 1);
  EXPECT_EQ(cpu.ProcessorFamily(), 6);
  EXPECT_EQ(cpu.ProcessorModel(), 5);
  EXPECT_EQ(cpu.ProcessorStepping(), 2);
  EXPECT_EQ(cpu.ProcessorVendor(), "GenuineIntel");
  EXPECT_TRUE(cpu.HasFPU());
  EXPECT_FALSE(cpu.HasTimeStamp());
  EXPECT_TRUE(cpu.HasAPIC());
  EXPECT_EQ(cpu.ProcessorDescription(), "Intel Pentium P6 Overdrive");
}

TEST(TCPUIDDetection, VendorTextEndsAtTheFirstNul) {
  struct Case {
    // A reference to the whole array keeps the bytes after an embedded NUL; a plain pointer would
    // lose the length.
    const char (&vendor)[13];
    const char* text;
  };
  // Each vendor must be exactly 12 characters, with "\0" counting as one. A digit from 0 to 7
  // straight after it would be read as part of the escape.
  const Case cases[] = {
      {"Genu\0neIntel", "Genu"},
      {"\0uthenticAMD", ""},
      {"CyrixInstead", "CyrixInstead"},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = Processor(Signature(0, 5, 2, 0), 0, c.vendor);
    ScopedMachine installed(machine);
    EXPECT_EQ(TCPUID(nullptr).ProcessorVendor(), c.text);
  }
}

TEST(TCPUIDClassification, TheExamplesReadInFull) {
  struct Case {
    uint32_t type, family, model;
    const char* description;
  };
  // Type 1 marks an Overdrive part. Family 6 adds the word even to a model it has no name for,
  // while family 15 stays at "Unknown Type" whatever the type.
  const Case cases[] = {
      {0, 4, 8, "Intel 486 DX4"},
      {0, 4, 6, "Intel 486"},
      {0, 4, 1, "Intel 486 DX"},
      {1, 4, 7, "Intel 486 Overdrive DX2 WriteBack"},
      {1, 5, 3, "Intel Pentium Overdrive (486 - Pentuim)"},
      {1, 5, 4, "Intel Pentium Overdrive MMX 166/200 Mhz"},
      {0, 5, 6, "Intel Pentium (75,90,100,120,133)"},
      {0, 6, 3, "Intel Pentium II"},
      {1, 6, 1, "Intel Pentium Pro Overdrive"},
      {1, 6, 2, "Unknown Type Overdrive"},
      {1, 15, 2, "Unknown Type"},
      {0, 0, 0, "Unknown Type"},
  };
  for (const Case& c : cases) {
    // Stepping 3 is used here and 0 in the sweeps below; no expected text depends on it.
    EXPECT_EQ(DescriptionOf(Processor(Signature(c.type, c.family, c.model, 3))), c.description);
  }
}

TEST(TCPUIDClassification, Families4And5PutOverdriveBeforeTheModelSuffix) {
  struct Family {
    uint32_t family;
    const char* name;
    // Indexed by model, so every row needs all sixteen entries. One left out would be a null
    // pointer, which must not be appended to a std::string.
    const char* suffixes[16];
  };
  const Family families[] = {
      {4,
       "Intel 486",
       {" DX", " DX", " SX", " DX2", " SL", " SX2", "", " DX2 WriteBack", " DX4", "", "", "", "",
        "", "", ""}},
      {5,
       "Intel Pentium",
       {"", " 60/66 Mhz", " 75-200 Mhz", " (486 - Pentuim)", " MMX 166/200 Mhz", "",
        " (75,90,100,120,133)", "", "", "", "", "", "", "", "", ""}},
  };
  for (const Family& f : families) {
    for (uint32_t model = 0; model < 16; ++model) {
      for (uint32_t type = 0; type < 4; ++type) {
        // Family 5, model 4, type 1 gives "Intel Pentium" + " Overdrive" + " MMX 166/200 Mhz".
        // Types 0, 2 and 3 add no word.
        const std::string expected =
            std::string(f.name) + (type == 1 ? " Overdrive" : "") + f.suffixes[model];
        EXPECT_EQ(DescriptionOf(Processor(Signature(type, f.family, model, 0))), expected)
            << "family " << f.family << " model " << model << " type " << type;
      }
    }
  }
}

TEST(TCPUIDClassification, Family6NamesByModelThenAppendsOverdrive) {
  const char* const names[16] = {
      "Unknown Type", "Intel Pentium Pro", "Unknown Type", "Intel Pentium II",
      "Unknown Type", "Intel Pentium P6",  "Unknown Type", "Unknown Type",
      "Unknown Type", "Unknown Type",      "Unknown Type", "Unknown Type",
      "Unknown Type", "Unknown Type",      "Unknown Type", "Unknown Type",
  };
  for (uint32_t model = 0; model < 16; ++model) {
    for (uint32_t type = 0; type < 4; ++type) {
      // Here the word follows the complete name, unlike families 4 and 5, where it goes between
      // the name and the suffix.
      const std::string expected = std::string(names[model]) + (type == 1 ? " Overdrive" : "");
      EXPECT_EQ(DescriptionOf(Processor(Signature(type, 6, model, 0))), expected)
          << "model " << model << " type " << type;
    }
  }
}

TEST(TCPUIDClassification, OtherFamiliesAreUnknownWhateverTheType) {
  // Families 4, 5 and 6 are absent because they have names of their own.
  for (uint32_t family : {0u, 1u, 2u, 3u, 7u, 8u, 15u}) {
    for (uint32_t type = 0; type < 4; ++type) {
      // Model 1 has a name in families 4, 5 and 6, so a signature sent to one of their tables by
      // mistake would show up here.
      EXPECT_EQ(DescriptionOf(Processor(Signature(type, family, 1, 0))), "Unknown Type")
          << "family " << family << " type " << type;
    }
  }
}

TEST(TCPUIDClassification, OtherVendorsAreDescribedByTheirSignature) {
  // The vendor text plays no part in the description: family 5, model 1 reads as an Intel part
  // even for another vendor.
  EXPECT_EQ(DescriptionOf(Processor(Signature(0, 5, 1, 0), 0, "AuthenticAMD")),
            "Intel Pentium 60/66 Mhz");
}

// Every property but About, as one text.
std::string Snapshot(const TCPUID& cpu) {
  std::ostringstream out;
  // 17 significant digits tell any two doubles apart, so even the smallest change of speed alters
  // the text.
  out.precision(17);
  // A property added to the component has to be added here too, or the test below will not notice
  // that its setter changes it.
  out << cpu.CPUID1() << ' ' << cpu.CPUID2() << ' ' << cpu.CPUID3() << ' ' << cpu.CPUID4() << ' '
      << cpu.ProcessorType() << ' ' << cpu.ProcessorFamily() << ' ' << cpu.ProcessorModel() << ' '
      << cpu.ProcessorStepping() << ' ' << cpu.ProcessorVendor() << ' ' << cpu.ProcessorSpeed()
      << ' ' << cpu.ProcessorDescription() << ' ' << cpu.TimeStampHiHi() << ' '
      << cpu.TimeStampHiLo() << ' ' << cpu.TimeStampLoHi() << ' ' << cpu.TimeStampLoLo() << ' '
      << cpu.HasFPU() << cpu.HasTimeStamp() << cpu.HasAPIC() << cpu.HasCPUID() << ' '
      << cpu.VCLVersion();
  return out.str();
}

TEST(TCPUIDProperties, OnlyAboutKeepsWhatIsAssigned) {
  // EDX 0x211 sets bits 0, 4 and 9, so FPU, time stamp and APIC all start as true and the false
  // assigned below would be visible.
  SimulatedMachine machine = Processor(Signature(0, 6, 3, 2), 0x211);
  machine.timeStampBase = 0x0001000200030004;
  ScopedMachine installed(machine);
  TCPUID cpu(nullptr);
  const std::string detected = Snapshot(cpu);
  ASSERT_NE(cpu.ProcessorSpeed(), 0.0);

  // The setters accept a value and discard it. Each value assigned here differs from the detected
  // one, such as family 15 against 6, so a setter that stored its argument would change the
  // snapshot.
  cpu.SetCPUID1(123);
  cpu.SetCPUID2(123);
  cpu.SetCPUID3(123);
  cpu.SetCPUID4(123);
  cpu.SetProcessorType(3);
  cpu.SetProcessorFamily(15);
  cpu.SetProcessorModel(15);
  cpu.SetProcessorStepping(15);
  cpu.SetProcessorVendor("AuthenticAMD");
  cpu.SetProcessorSpeed(1.5);
  cpu.SetProcessorDescription("mine");
  cpu.SetTimeStampHiHi(7);
  cpu.SetTimeStampHiLo(7);
  cpu.SetTimeStampLoHi(7);
  cpu.SetTimeStampLoLo(7);
  cpu.SetHasFPU(false);
  cpu.SetHasTimeStamp(false);
  cpu.SetHasAPIC(false);
  cpu.SetHasCPUID(false);
  cpu.SetVCLVersion("2.00");
  // One comparison after all the calls covers every setter above; the differing field in the two
  // texts points to the one at fault.
  EXPECT_EQ(Snapshot(cpu), detected);

  cpu.SetAbout("Processor of the build machine");
  EXPECT_EQ(cpu.About(), "Processor of the build machine");
}

}  // namespace
}  // namespace quarzel
