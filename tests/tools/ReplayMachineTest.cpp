/*
 * Checks that ReplayMachine puts a recorded processor on top of a host's operating system. The
 * machine is built from a CpuidRecording, a clock in MHz and a host Machine: CPUID answers, the
 * time stamp counter and the processor's registry key come from the first two, while memory,
 * version, names and folders are asked of the host. DistinctHost supplies a host whose values
 * differ from the recording's, so a fact taken from the wrong side shows up as a wrong value.
 */
#include "tools/ReplayMachine.h"

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "platform/WinApi.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

constexpr char kNtKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// A host whose every fact differs from a simulated machine's defaults.
SimulatedMachine DistinctHost() {
  SimulatedMachine host;
  host.systemFacts.pageSize = 4096;
  host.systemFacts.numberOfProcessors = 2;
  host.systemFacts.processorType = 999;
  host.systemFacts.processorArchitecture = 9;
  host.memoryFacts.totalPhys = 123 << 20;
  host.versionFacts = VersionFacts{6, 1, 7, 2, ""};
  host.computerName = "host";
  host.userName = "someone";
  host.systemDirectory = "/usr/lib";
  host.windowsDirectory = "/usr";
  host.decimalSeparator = ',';
  host.SetRegistryValue(HKEY_LOCAL_MACHINE, kNtKey, "ProductName", {REG_SZ, "Host OS", 0});
  // Three values about the host's own processor. A recording supplies a clock and a vendor id but
  // no Identifier, so a replay that merged the two keys instead of replacing the host's would
  // leave that third value behind.
  host.SetRegistryValue(HKEY_LOCAL_MACHINE, kProcessorRegistryKey, "~MHz", {REG_DWORD, "", 3000});
  host.SetRegistryValue(HKEY_LOCAL_MACHINE, kProcessorRegistryKey, "VendorIdentifier",
                        {REG_SZ, "HostVendor", 0});
  host.SetRegistryValue(HKEY_LOCAL_MACHINE, kProcessorRegistryKey, "Identifier",
                        {REG_SZ, "host processor", 0});
  return host;
}

CpuidRecording Katmai() {
  return ReadCpuidRecording(test::FixturePath("cpuid/pentium-iii-katmai.txt"));
}

TEST(ReplayMachine, TheOperatingSystemIsTheHosts) {
  SimulatedMachine host = DistinctHost();
  // One megabyte before construction and two after it: a machine that copied the figure when it
  // was built would answer 1 << 20.
  host.memoryFacts.availPhys = 1 << 20;
  ReplayMachine machine(Katmai(), 1000, host);
  host.memoryFacts.availPhys = 2 << 20;  // memory stays live

  EXPECT_EQ(machine.MemoryStatus().availPhys, uint64_t{2} << 20);
  EXPECT_EQ(machine.MemoryStatus().totalPhys, uint64_t{123} << 20);
  EXPECT_EQ(machine.Version()->buildNumber, 7u);
  EXPECT_EQ(machine.ComputerName(), "host");
  EXPECT_EQ(machine.UserName(), "someone");
  EXPECT_EQ(machine.SystemDirectory(), "/usr/lib");
  EXPECT_EQ(machine.WindowsDirectory(), "/usr");
  EXPECT_EQ(machine.DecimalSeparator(), ',');
  EXPECT_EQ(machine.RegistryKey(HKEY_LOCAL_MACHINE, kNtKey)->at("ProductName").text, "Host OS");
  const SystemFacts facts = machine.SystemInfo();
  EXPECT_EQ(facts.pageSize, 4096u);
  EXPECT_EQ(facts.numberOfProcessors, 2u);
}

TEST(ReplayMachine, TheProcessorIsTheRecordings) {
  SimulatedMachine host = DistinctHost();
  ReplayMachine machine(Katmai(), 733, host);

  EXPECT_EQ(machine.Cpuid(1).EAX, 0x673u);
  // A leaf the recording lacks answers zeros; the question is not passed on to the host, whose
  // execution count stays 0.
  EXPECT_EQ(machine.Cpuid(0x80000000), CpuidAnswer{});
  EXPECT_EQ(host.CpuidExecutions(), 0);
  // The whole key is the recording's: no value of the host's processor is left.
  const RegistryKeyValues key = *machine.RegistryKey(
      HKEY_LOCAL_MACHINE, "hardware\\description\\system\\centralprocessor\\0");
  EXPECT_EQ(key.size(), 2u);
  // Asked for in lower case here and as ~MHz further down: value names are found whatever their
  // case.
  EXPECT_EQ(key.at("~mhz").type, REG_DWORD);
  EXPECT_EQ(key.at("~mhz").number, 733u);
  EXPECT_EQ(key.at("VendorIdentifier").type, REG_SZ);
  EXPECT_EQ(key.at("VendorIdentifier").text, "GenuineIntel");

  // 733 MHz: a virtual second of clock reads is 733 million counter ticks,
  // and the loop's last reads a quarter of a millisecond each beyond it.
  const uint64_t start = machine.ReadTimeStampCounter();
  const int64_t frequency = machine.PerformanceFrequency();
  const int64_t from = machine.PerformanceCounter();
  // The body is empty because reading the counter is what moves virtual time on.
  while (machine.PerformanceCounter() - from < frequency) {
  }
  const uint64_t ticks = machine.ReadTimeStampCounter() - start;
  EXPECT_NEAR(static_cast<double>(ticks), 733e6, 733e6 * 1e-3);
}

// A replay changes nothing of the host it runs on and shows it nothing.
TEST(ReplayMachine, PrioritiesAndMessageBoxesNeverReachTheHost) {
  SimulatedMachine host = DistinctHost();
  ReplayMachine machine(Katmai(), 1000, host);
  // The replay remembers the priorities itself, so the getters give back what was set although the
  // host's lists stay empty.
  EXPECT_TRUE(machine.SetPriorityClass(REALTIME_PRIORITY_CLASS));
  EXPECT_EQ(machine.GetPriorityClass(), REALTIME_PRIORITY_CLASS);
  EXPECT_TRUE(machine.SetThreadPriority(THREAD_PRIORITY_TIME_CRITICAL));
  EXPECT_EQ(machine.GetThreadPriority(), THREAD_PRIORITY_TIME_CRITICAL);
  machine.ShowMessageBox("text", "caption", MB_OK);
  EXPECT_TRUE(host.priorityClassesSet.empty());
  EXPECT_TRUE(host.threadPrioritiesSet.empty());
  EXPECT_TRUE(host.messageBoxes.empty());
}

// Every clock --mhz accepts, up to a million MHz: a virtual second and a half
// (reads that do not fall on whole seconds) counts the rate times one and a half.
TEST(ReplayMachine, TheTimeStampCounterKeepsEveryRateTheToolAccepts) {
  SimulatedMachine host = DistinctHost();
  for (const uint32_t megahertz : {1u, 733u, 100'000u, 1'000'000u}) {
    ReplayMachine machine(Katmai(), megahertz, host);
    const uint64_t start = machine.ReadTimeStampCounter();
    const uint32_t from = machine.TickCount();
    while (machine.TickCount() - from < 1500) {
    }
    const double ticks = static_cast<double>(machine.ReadTimeStampCounter() - start);
    // Dividing by the expected count lets one tolerance serve all the rates: 1.5 million ticks at
    // 1 MHz, 1.5e12 at a million MHz, which no longer fits in 32 bits.
    EXPECT_NEAR(ticks / (megahertz * 1.5e6), 1.0, 1e-3) << megahertz << " MHz";
  }
}

TEST(ReplayMachine, SystemInformationTellsTheRecordedProcessorType) {
  // In leaf 1 EAX, bits 8-11 are the family, 4-7 the model and 0-3 the stepping. The level is the
  // family; the revision has the model in its high byte and the stepping in its low one, so
  // 00000F24 gives level 15 and revision 0x0204.
  const struct {
    const char* leaf1;  // empty: no CPUID line at all
    DWORD type;
    uint16_t level;
    uint16_t revision;
  } cases[] = {
      // leaf 1 EAX      type                     level revision
      {"00000435", PROCESSOR_INTEL_486, 4, 0x0305},
      {"00000543", PROCESSOR_INTEL_PENTIUM, 5, 0x0403},
      {"00000673", PROCESSOR_INTEL_PENTIUM, 6, 0x0703},
      {"00000F24", PROCESSOR_INTEL_PENTIUM, 15, 0x0204},
      {"", PROCESSOR_INTEL_486, 4, 0},
  };
  SimulatedMachine host = DistinctHost();
  for (const auto& c : cases) {
    std::istringstream text(std::string(c.leaf1).empty()
                                ? ""
                                : "CPUID 00000001: " + std::string(c.leaf1) +
                                      "-00000000-00000000-00000000\n");
    ReplayMachine machine(ParseCpuidRecording(text, "case"), 1000, host);
    const SystemFacts facts = machine.SystemInfo();
    EXPECT_EQ(facts.processorType, c.type) << c.leaf1;
    EXPECT_EQ(facts.processorLevel, c.level) << c.leaf1;
    EXPECT_EQ(facts.processorRevision, c.revision) << c.leaf1;
    EXPECT_EQ(facts.processorArchitecture, 0) << c.leaf1;
  }
}

TEST(ReplayMachine, WithoutCpuidThereIsNoVendorToRecord) {
  SimulatedMachine host = DistinctHost();
  ReplayMachine machine(std::nullopt, 1000, host);
  // A 486: the alignment check flag changes, the ID flag does not.
  const FlagsReadings id = machine.ToggleEflags(kIdFlag);
  // The XOR leaves the bits that the toggle changed; an ID flag that will not change means there
  // is no CPUID instruction.
  EXPECT_EQ((id.before ^ id.after) & kIdFlag, 0u);
  const FlagsReadings ac = machine.ToggleAlignmentCheck();
  EXPECT_NE(ac.before, ac.after);
  const RegistryKeyValues key = *machine.RegistryKey(HKEY_LOCAL_MACHINE, kProcessorRegistryKey);
  EXPECT_FALSE(key.contains("VendorIdentifier"));
  EXPECT_EQ(key.at("~MHz").number, 1000u);
}

TEST(ReplayMachine, ARecordedVendorIdEndsAtItsFirstNulLikeARegistryText) {
  // Leaf 0 holds the id in the order EBX, EDX, ECX, lowest byte first: "Auth", "enti", "cAMD".
  // With a NUL as the last byte of EDX the text ends after "Auth" and "ent", and the "cAMD" of ECX
  // is dropped.
  std::map<uint32_t, CpuidAnswer> leaves = {{0, test::VendorLeaf(1, "AuthenticAMD")}};
  EXPECT_EQ(RecordedVendorId(test::OneProcessor(leaves)), "AuthenticAMD");
  leaves[0].EDX = 0x00746E65;  // "ent" and a NUL
  EXPECT_EQ(RecordedVendorId(test::OneProcessor(leaves)), "Authent");
  EXPECT_EQ(RecordedVendorId(test::OneProcessor({{1, {}}})), "");  // leaf 0 answers zeros
  // No CPUID at all gives no value, unlike a leaf 0 of zeros, which gives an empty text.
  EXPECT_EQ(RecordedVendorId(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace quarzel
