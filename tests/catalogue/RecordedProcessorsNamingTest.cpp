// Names and catalogue entries of the recorded real processors, worked out by
// hand from their CPUID dumps.
#include <gtest/gtest.h>

#include "catalogue/Codenames.h"
#include "processor/Facade.h"
#include "processor/Naming.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

TEST(RecordedProcessorNames, NamesCodenamesAndSteppings) {
  struct Case {
    const char* file;
    const char* name;
    const char* fullName;
    const char* codename;
    const char* steppingLabel;
    int32_t l2Hint;
    const char* familyModelKey;
  };
  const Case cases[] = {
      // athlon-pluto: AuthenticAMD, signature 0x622: family 6 model 2 stepping 2.
      {"athlon-pluto.txt", "Athlon", "AMD Athlon", "Pluto", "2 (A2)", 0, "62"},
      // duron-spitfire: 0x630; "630" has no codename row, family-model "63" has.
      {"duron-spitfire.txt", "Duron", "AMD Duron", "Spitfire", "0 (A0)", 0, "63"},
      // k6-2-chomper: 0x580; no stepping row for "580".
      {"k6-2-chomper.txt", "K6-2", "AMD K6-2", "Chomper", "0", 0, "58"},
      // k6-iii-sharptooth: 0x591.
      {"k6-iii-sharptooth.txt", "K6-III", "AMD K6-III", "Sharptooth", "1", 0, "59"},
      // pentium-4-1600: GenuineIntel, 0xF24 (family 15 model 2 stepping 4), brand index 9;
      // an Intel family other than 5 and 6 has the codename of one blank.
      {"pentium-4-1600.txt", "Pentium 4 class", "Intel Pentium 4 class", " ", "4", 0, "152"},
      // pentium-ii-dixon: 0x66A; leaf 0x80000000 answers 0x03020101, no extended range, so
      // the L2 size comes from leaf 2: EDX byte 0x42, 256 KB, above 128.
      {"pentium-ii-dixon.txt", "Mobile Pentium II", "Intel Mobile Pentium II", "", "10", 512, "66"},
      // pentium-iii-coppermine: 0x68A, brand index 2 (leaf 2 gives 0x82, 256 KB, unused).
      {"pentium-iii-coppermine.txt", "Pentium III", "Intel Pentium III", "", "10", 256, "68"},
      // pentium-iii-katmai: 0x673, brand index 0; leaf 0x80000000 not recorded (zeros), so
      // leaf 2: EDX byte 0x43, 512 KB, below 1024.
      {"pentium-iii-katmai.txt", "Pentium III", "Intel Pentium III", "KC0", "3 (KC0)", 512, "67"},
      // via-samuel-2: CentaurHauls, 0x673; the IDT table has family 5 only.
      {"via-samuel-2.txt", "", "IDT ", "", "", 0, "67"},
  };
  for (const Case& c : cases) {
    SimulatedMachine machine = test::RecordedProcessor(c.file);
    ScopedMachine installed(machine);
    SCOPED_TRACE(c.file);
    EXPECT_EQ(CpuName(), c.name);
    EXPECT_EQ(CpuFullName(), c.fullName);
    EXPECT_EQ(GetCodename(), c.codename);
    EXPECT_EQ(FamilyModelKey, c.familyModelKey);
    EXPECT_EQ(GetSteppingName(), c.steppingLabel);
    EXPECT_EQ(GetIntelL2Size(), c.l2Hint);
  }
}

}  // namespace
}  // namespace quarzel
