/*
 * Checks how the twelve-character vendor id is assembled from the registers of leaf 0 and matched
 * to a vendor kind. RegisterToText turns each register into four characters, GetVendorID joins
 * them in the order EBX, EDX, ECX, and CpuVendor compares the whole id. Zero bytes count as
 * characters throughout, so expected ids that contain them are built with an explicit length.
 */
#include "processor/Vendor.h"

#include <gtest/gtest.h>

#include "processor/Facade.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

using test::VendorLeaf;

TEST(RegisterToText, GivesFourCharactersLeastSignificantFirst) {
  // The lowest byte comes first: 0x47 is G, then 0x65 e, 0x6E n and 0x75 u.
  EXPECT_EQ(RegisterToText(0x756E6547), "Genu");
  EXPECT_EQ(RegisterToText(0x00410042), std::string("B\0A\0", 4));
  EXPECT_EQ(RegisterToText(0), std::string(4, '\0'));
}

TEST(VendorId, ReadsEbxEdxEcxOfLeafZero) {
  SimulatedMachine machine({{0, {1, 0x756E6547, 0x6C65746E, 0x49656E69}}});
  ScopedMachine installed(machine);
  EXPECT_EQ(GetVendorID(), "GenuineIntel");
  EXPECT_EQ(CpuVendor(), vkIntel);
  // Nothing is cached: each read runs leaf 0 for the range check and the query.
  EXPECT_EQ(machine.cpuidCount[0], 4);
}

TEST(VendorId, AZeroByteStaysInTheId) {
  SimulatedMachine machine({{0, VendorLeaf(1, "Genuine\0ntel")}});
  ScopedMachine installed(machine);
  const std::string vendorId = GetVendorID();
  EXPECT_EQ(vendorId, std::string("Genuine\0ntel", 12));
  EXPECT_EQ(vendorId.size(), 12u);
  EXPECT_EQ(CpuVendor(), vkUnknown);
}

TEST(VendorId, WithoutCpuidIsUnknown) {
  SimulatedMachine machine(FlagsModel::i80486);
  ScopedMachine installed(machine);
  EXPECT_EQ(GetVendorID(), "Unknown");
  EXPECT_EQ(CpuVendor(), vkUnknown);
  EXPECT_EQ(machine.CpuidExecutions(), 0);
}

TEST(CpuVendor, OnlyTheExactIdGivesAKind) {
  struct Case {
    // Twelve id characters plus the literal's terminator. An array keeps zero bytes inside the id,
    // which a plain C string reading would cut off.
    char vendor[13];
    TCpuVendorKind kind;
  };
  const Case cases[] = {
      {"GenuineIntel", vkIntel},        {"AuthenticAMD", vkAMD},      {"CyrixInstead", vkCyrix},
      {"CentaurHauls", vkIDT},          {"NexGenDriven", vkNexGen},   {"UMC UMC UMC ", vkUMC},
      {"RiseRiseRise", vkRise},         {"genuineintel", vkUnknown},  {"AuthenticAmd", vkUnknown},
      {"CYRIXINSTEAD", vkUnknown},      {"UMC UMC UMC\0", vkUnknown}, {"UMC UMC UMCX", vkUnknown},
      {"Unknown\0\0\0\0\0", vkUnknown}, {"HygonGenuine", vkUnknown},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine({{0, VendorLeaf(1, c.vendor)}});
    ScopedMachine installed(machine);
    EXPECT_EQ(CpuVendor(), c.kind) << std::string(c.vendor, 12);
    // One read costs two executions of leaf 0, the range check and the query, so a second read
    // would make this 4.
    EXPECT_EQ(machine.cpuidCount[0], 2) << "the id is read once";
  }
}

}  // namespace
}  // namespace quarzel
