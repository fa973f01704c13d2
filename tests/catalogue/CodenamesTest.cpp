/*
 * Checks the lookup of processor codenames, stepping labels and L2 sizes from the CPUID vendor and
 * signature. Processor packs family, model and stepping into a leaf 1 answer, ScopedMachine
 * installs it, and GetCodename and GetSteppingName read it back and join the fields in decimal
 * into lookup keys. The keys live in globals that outlast a test: GetCodename sets FamilyModelKey
 * and SignatureKey, while GetSteppingName sets SignatureKey and CurrentStepping but not
 * FamilyModelKey. A check of FamilyModelKey therefore needs a GetCodename call on the same machine
 * before it.
 */
#include "catalogue/Codenames.h"

#include <gtest/gtest.h>

#include <deque>

#include "support/Fixtures.h"

namespace quarzel {
namespace {

// string::copy writes no terminator, so the zeroed thirteenth character ends the text, and a
// longer id is cut to the twelve characters that CPUID leaf 0 carries.
CpuidAnswer VendorOf(const std::string& id) {
  char text[13] = {};
  id.copy(text, 12);
  return test::VendorLeaf(1, text);
}

// Family 6, model 8, stepping 6 become 0x686. The fields are not masked, so each must stay within
// 0 to 15 or it spills into its neighbour.
SimulatedMachine Processor(const std::string& vendor, uint32_t family, uint32_t model,
                           uint32_t stepping) {
  return SimulatedMachine(
      {{0, VendorOf(vendor)}, {1, {family << 8 | model << 4 | stepping, 0, 0, 0}}});
}

struct Expected {
  const char* codename;
  const char* steppingLabel;
  int32_t l2Hint;
  const char* familyModelKey;
};

// GetCodename has to run first because it writes the FamilyModelKey that the next check compares.
void ExpectCatalogue(const std::string& vendor, uint32_t family, uint32_t model, uint32_t stepping,
                     const Expected& expected) {
  SimulatedMachine machine = Processor(vendor, family, model, stepping);
  ScopedMachine installed(machine);
  SCOPED_TRACE(vendor + " " + std::to_string(family) + "/" + std::to_string(model) + "/" +
               std::to_string(stepping));
  EXPECT_EQ(GetCodename(), expected.codename);
  EXPECT_EQ(FamilyModelKey, expected.familyModelKey);
  EXPECT_EQ(GetSteppingName(), expected.steppingLabel);
  EXPECT_EQ(GetIntelL2Size(), expected.l2Hint);
}

TEST(Codenames, AMDRows) {
  struct Case {
    uint32_t family, model, stepping;
    Expected expected;
  };
  // Some codenames hang on the whole signature: 642 and 643 are Thunderbird, 641 is not. Others
  // need just family and model, as 62 for Pluto. A signature without a stepping row shows its
  // plain stepping number.
  const Case cases[] = {
      {6, 1, 1, {"Argon", "1  (C1)", 0, "61"}},
      {6, 1, 2, {"Argon", "2 (C2)", 0, "61"}},
      {6, 1, 3, {"", "3", 0, "61"}},
      {6, 2, 0, {"Pluto", "0", 0, "62"}},  // a codename without a stepping row
      {6, 2, 1, {"Pluto", "1 (A1)", 0, "62"}},
      {6, 2, 2, {"Pluto", "2 (A2)", 0, "62"}},
      {6, 4, 2, {"Thunderbird", "2 (A4)", 0, "64"}},
      {6, 4, 3, {"Thunderbird", "3 (B0)", 0, "64"}},
      {6, 4, 1, {"", "1", 0, "64"}},
      {6, 3, 0, {"Spitfire", "0 (A0)", 0, "63"}},
      {6, 3, 1, {"Spitfire", "1 (A2)", 0, "63"}},
      {6, 3, 15, {"Spitfire", "15", 0, "63"}},
      {5, 6, 1, {"K6 (nexgen)", "1", 0, "56"}},
      {5, 7, 0, {"Little Foot", "0", 0, "57"}},
      {5, 8, 12, {"Chomper", "12", 0, "58"}},
      {5, 9, 1, {"Sharptooth", "1", 0, "59"}},
      {5, 13, 0, {"", "0", 0, "513"}},
      {15, 4, 8, {"", "8", 0, "154"}},
  };
  for (const Case& c : cases) {
    ExpectCatalogue("AuthenticAMD", c.family, c.model, c.stepping, c.expected);
  }
}

TEST(Codenames, IntelRows) {
  struct Case {
    uint32_t family, model, stepping;
    Expected expected;
  };
  // Codename and label are separate entries: 686 is Coppermine but is labelled cC0. The L2 size
  // follows family and model, so 6/8 gives 256 even at stepping 10, which has no codename.
  const Case cases[] = {
      {6, 5, 0, {"mdA0", "dA0", 512, "65"}},  // the one label without its stepping number
      {6, 3, 2, {"TdB0", "2 (TdB0)", 512, "63"}},
      {6, 3, 3, {"C0", "3 (C0)", 512, "63"}},
      {6, 5, 2, {"A80523 Deschutes", "2 (dB0)", 512, "65"}},
      {6, 5, 3, {"dB1", "3 (dB1)", 512, "65"}},
      {6, 3, 4, {"C1", "4 (C1)", 512, "63"}},
      {6, 5, 1, {"dA1", "1 (dA1)", 512, "65"}},
      {6, 6, 0, {"mA0", "0 (mA0)", 512, "66"}},
      {6, 6, 5, {"mB0", "5 (mB0)", 512, "66"}},
      {6, 7, 2, {"KB0", "2 (KB0)", 512, "67"}},
      {6, 7, 3, {"KC0", "3 (KC0)", 512, "67"}},
      {6, 8, 1, {"cA2", "1 (cA2)", 256, "68"}},
      {6, 8, 3, {"cB0", "3 (cB0)", 256, "68"}},
      {6, 8, 6, {"Coppermine", "6 (cC0)", 256, "68"}},
      {6, 8, 10, {"", "10", 256, "68"}},
      {6, 1, 9, {"", "9", 0, "61"}},
      {6, 10, 1, {"", "1", 0, "610"}},
      {5, 0, 5, {"A80501, P5", "5", 0, "50"}},
      {5, 1, 0, {"", "0", 0, "51"}},
      {5, 2, 0, {"A80502, P54", "0", 0, "52"}},
      {5, 3, 0, {"PODP5V, OD", "0", 0, "53"}},
      {5, 4, 3, {"A80503, P55", "3", 0, "54"}},
      {5, 7, 0, {"", "0", 0, "57"}},
      {5, 8, 1, {"A80503, P55 0.25 micron", "1", 0, "58"}},
      {5, 9, 0, {"", "0", 0, "59"}},
      {15, 2, 4, {" ", "4", 0, "152"}},
      {15, 0, 7, {" ", "7", 0, "150"}},
      {4, 8, 0, {" ", "0", 0, "48"}},
  };
  for (const Case& c : cases) {
    ExpectCatalogue("GenuineIntel", c.family, c.model, c.stepping, c.expected);
  }
}

TEST(Codenames, OtherVendorsHaveNone) {
  // Signature 686 has a codename, a label and a size under GenuineIntel, so a vendor compared
  // without regard to case would show here.
  for (const char* vendor : {"CyrixInstead", "CentaurHauls", "genuineintel", "AuthenticAmd"}) {
    ExpectCatalogue(vendor, 6, 8, 6, {"", "", 0, "68"});
  }
}

TEST(Codenames, WithoutCpuidKeysAreZeros) {
  SimulatedMachine machine(FlagsModel::i80486);
  ScopedMachine installed(machine);
  EXPECT_EQ(GetCodename(), "");
  EXPECT_EQ(FamilyModelKey, "00");
  EXPECT_EQ(SignatureKey, "000");
  EXPECT_EQ(GetSteppingName(), "");
  EXPECT_EQ(GetIntelL2Size(), 0);
}

// "6111" is family 6 model 1 stepping 11 and family 6 model 11 stepping 1;
// no row has four characters, and a key is compared whole, not by its start.
TEST(Codenames, KeysHaveNoSeparators) {
  struct Case {
    const char* vendor;
    uint32_t model, stepping;
    const char* steppingLabel;
  };
  // 611 is Argon for AMD, so a match on the start of 6111 would name both AMD cases.
  const Case cases[] = {
      {"GenuineIntel", 1, 11, "11"},
      {"GenuineIntel", 11, 1, "1"},
      {"AuthenticAMD", 1, 11, "11"},
      {"AuthenticAMD", 11, 1, "1"},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = Processor(c.vendor, 6, c.model, c.stepping);
    ScopedMachine installed(machine);
    EXPECT_EQ(GetCodename(), "") << c.vendor << " " << c.model;
    EXPECT_EQ(SignatureKey, "6111");
    EXPECT_EQ(GetSteppingName(), c.steppingLabel) << c.vendor << " " << c.model;
    EXPECT_EQ(SignatureKey, "6111");
  }
}

TEST(Codenames, SteppingNameLeavesTheFamilyModelKeyAlone) {
  SimulatedMachine first = Processor("AuthenticAMD", 5, 13, 4);
  SimulatedMachine second = Processor("GenuineIntel", 6, 8, 6);
  {
    ScopedMachine installed(first);
    // Called for its side effect: it leaves 513 in the global FamilyModelKey.
    GetCodename();
  }
  ScopedMachine installed(second);
  EXPECT_EQ(GetSteppingName(), "6 (cC0)");
  EXPECT_EQ(SignatureKey, "686");
  EXPECT_EQ(CurrentStepping, 6);
  EXPECT_EQ(FamilyModelKey, "513");
}

// Answers leaf 1 with the next signature of its list on every execution, so
// that the order of the field reads shows in the keys.
class ChangingSignatureMachine : public SimulatedMachine {
 public:
  explicit ChangingSignatureMachine(std::deque<uint32_t> signatures)
      : SimulatedMachine({{0, VendorOf("GenuineIntel")}}), signatures_(std::move(signatures)) {}

  // Leaf 0 goes to the base class and uses up no signature, so vendor checks do not shift the
  // order.
  CpuidAnswer Cpuid(uint32_t leaf, uint32_t subleaf = 0) override {
    if (leaf != 1 || signatures_.empty()) return SimulatedMachine::Cpuid(leaf, subleaf);
    const uint32_t signature = signatures_.front();
    signatures_.pop_front();
    return {signature, 0, 0, 0};
  }

 private:
  std::deque<uint32_t> signatures_;
};

TEST(Codenames, CodenameReadsFamilyModelSteppingAndSteppingNameSteppingFamilyModel) {
  {
    // Each answer has one non-zero field: family 6, then model 8, then stepping 6. Read in another
    // order, a zero would land in the key.
    ChangingSignatureMachine machine({0x600, 0x080, 0x006});
    ScopedMachine installed(machine);
    EXPECT_EQ(GetCodename(), "Coppermine");
    EXPECT_EQ(SignatureKey, "686");
    EXPECT_EQ(FamilyModelKey, "68");
  }
  // The same three answers, now with the stepping first.
  ChangingSignatureMachine machine({0x006, 0x600, 0x080});
  ScopedMachine installed(machine);
  EXPECT_EQ(GetSteppingName(), "6 (cC0)");
  EXPECT_EQ(SignatureKey, "686");
}

}  // namespace
}  // namespace quarzel
