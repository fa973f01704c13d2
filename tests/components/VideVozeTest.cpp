/*
 * Checks a component that reports facts about the computer, its user and the system. Names,
 * directories, version and registry texts are read once while TVideVoze is constructed and then
 * kept; memory and processor figures are asked of the machine at every call. So a test must set up
 * the texts before it builds the component, whereas figures may change afterwards. MakeNtMachine
 * fills a SimulatedMachine, and a ScopedMachine has to keep it installed while the component is
 * built and read. Missing facts give empty texts, but a registry value of the wrong type makes the
 * construction throw.
 */
#include "components/VideVoze.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "platform/Registry.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

constexpr char kNtKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char k9xKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char kDirectXKey[] = "SOFTWARE\\Microsoft\\DirectX";
// The path ends in a backslash and the digit 0, the key of the first processor; it is not a null
// character.
constexpr char kProcessorKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr char kDisplayKey[] = "Display\\Settings";

RegistryValue Text(const std::string& text) { return {REG_SZ, text, 0}; }
RegistryValue Number(uint32_t number) { return {REG_DWORD, "", number}; }

// An NT machine with every key the component reads, the Windows 9x one too,
// so that a test shows which of the two was read.
void MakeNtMachine(SimulatedMachine& machine) {
  machine.computerName = "QUARZEL-PC";
  machine.userName = "tester";
  machine.systemDirectory = "C:\\WINNT\\system32";
  machine.windowsDirectory = "C:\\WINNT";
  // Platform id 2 makes the component read owner and company from the NT key, so the 9x values in
  // the table must not show up.
  machine.versionFacts = VersionFacts{5, 0, 2195, 2, "Service Pack 4"};
  const struct {
    RegistryRoot root;
    const char* key;
    const char* name;
    const char* text;
  } values[] = {
      // root               key            value                     text
      {HKEY_LOCAL_MACHINE, kNtKey, "RegisteredOwner", "NT Owner"},
      {HKEY_LOCAL_MACHINE, kNtKey, "RegisteredOrganization", "NT Org"},
      {HKEY_LOCAL_MACHINE, kNtKey, "Version", "NT version value"},
      {HKEY_LOCAL_MACHINE, k9xKey, "RegisteredOwner", "9x Owner"},
      {HKEY_LOCAL_MACHINE, k9xKey, "RegisteredOrganization", "9x Org"},
      {HKEY_LOCAL_MACHINE, k9xKey, "Version", "Windows 98"},
      {HKEY_LOCAL_MACHINE, kDirectXKey, "Version", "4.07.00.0700"},
      {HKEY_LOCAL_MACHINE, kProcessorKey, "VendorIdentifier", "AuthenticAMD"},
      {HKEY_CURRENT_CONFIG, kDisplayKey, "Resolution", "1024,768"},
      {HKEY_CURRENT_CONFIG, kDisplayKey, "BitsPerPixel", "16"},
  };
  for (const auto& value : values) {
    machine.SetRegistryValue(value.root, value.key, value.name, Text(value.text));
  }
  machine.SetRegistryValue(HKEY_LOCAL_MACHINE, kProcessorKey, "~MHz", Number(1400));
}

class VideVozeTest : public testing::Test {
 protected:
  // The member initialisers have already installed machine_ when this runs; that works because the
  // component reads the machine later, when a test constructs it.
  VideVozeTest() { MakeNtMachine(machine_); }

  SimulatedMachine machine_;
  ScopedMachine installed_{machine_};
};

TEST_F(VideVozeTest, TakesTheSnapshotOnAnNtSystem) {
  // Counted before and compared after, since the constructor must release the registry object it
  // reads with.
  const int registries = TRegistry::LiveInstances();
  TVideVoze info(nullptr);
  EXPECT_EQ(info.ComputerName(), "QUARZEL-PC");
  EXPECT_EQ(info.UserName(), "tester");
  EXPECT_EQ(info.SysDir(), "C:\\WINNT\\system32");
  EXPECT_EQ(info.WinDir(), "C:\\WINNT");
  EXPECT_EQ(info.OSVersion(), "5.0 (2195.Service Pack 4)");
  EXPECT_EQ(info.OSPlatform(), "Windows NT");
  EXPECT_EQ(info.RegOwner(), "NT Owner");
  EXPECT_EQ(info.RegCompany(), "NT Org");
  EXPECT_EQ(info.DirectXvs(), "4.07.00.0700");
  EXPECT_EQ(info.CPUvendor(), "AuthenticAMD");
  EXPECT_EQ(info.DispResu(), "1024,768");
  EXPECT_EQ(info.BitsPixel(), "16");
  EXPECT_EQ(TRegistry::LiveInstances(), registries);

  // A snapshot: later changes of the system do not reach the texts.
  machine_.computerName = "OTHER";
  machine_.SetRegistryValue(HKEY_LOCAL_MACHINE, kNtKey, "RegisteredOwner", Text("Someone else"));
  EXPECT_EQ(info.ComputerName(), "QUARZEL-PC");
  EXPECT_EQ(info.RegOwner(), "NT Owner");
}

TEST(VideVozePlatform, NameAndOwnerByPlatformIdAndVersionKey) {
  enum class Key { present, absent, withoutVersion };
  struct Case {
    uint32_t platformId;
    Key key;  // the state of the platform's own version key
    const char* platform;
    const char* owner;
  };
  // On platform 1 the name is the Version value of the 9x key. If that key is missing the name is
  // Windows 9X, but a key without the value gives an empty name. On platform 2 the name is the
  // same in all three states, and ids 0 and 3 take no owner from either key.
  const Case cases[] = {
      // id  own version key      OSPlatform      RegOwner
      {1, Key::present, "Windows 98", "9x Owner"},
      {1, Key::withoutVersion, "", "9x Owner"},
      {1, Key::absent, "Windows 9X", ""},
      {2, Key::present, "Windows NT", "NT Owner"},
      {2, Key::withoutVersion, "Windows NT", "NT Owner"},
      {2, Key::absent, "Windows NT", ""},
      {0, Key::present, "Windows 3.1", ""},
      {3, Key::present, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("platform " + std::to_string(c.platformId) + ", key state " +
                 std::to_string(static_cast<int>(c.key)));
    SimulatedMachine machine;
    machine.versionFacts = VersionFacts{4, 0, 950, c.platformId, ""};
    const std::pair<const char*, const char*> keys[] = {{kNtKey, "NT"}, {k9xKey, "9x"}};
    for (const auto& [key, label] : keys) {
      // For id 2 the NT key is the platform's own, for the other ids the 9x key. Both sides point
      // to the same constant arrays, so comparing addresses is enough here.
      const bool own = (c.platformId == 2) == (key == kNtKey);
      if (own && c.key == Key::absent) continue;
      machine.SetRegistryValue(HKEY_LOCAL_MACHINE, key, "RegisteredOwner",
                               Text(std::string(label) + " Owner"));
      // The other platform's key always gets its Version, so that reading the wrong key shows in
      // the name.
      if (!own || c.key != Key::withoutVersion) {
        machine.SetRegistryValue(HKEY_LOCAL_MACHINE, key, "Version",
                                 Text(key == kNtKey ? "NT version value" : "Windows 98"));
      }
    }
    ScopedMachine installed(machine);
    TVideVoze info(nullptr);
    EXPECT_EQ(info.OSPlatform(), c.platform);
    EXPECT_EQ(info.RegOwner(), c.owner);
    // No key holds an organization here, so a missing value reads as an empty text and is no
    // error.
    EXPECT_EQ(info.RegCompany(), "");
  }
}

TEST_F(VideVozeTest, VersionTextKeepsTheServiceBlanksAndDropsTheHighBuildBits) {
  // The build is the low 16 bits: 0x040A00DE gives 0x00DE, 222. Windows 9x puts the major and
  // minor version, here 4 and 10, into the high half.
  machine_.versionFacts = VersionFacts{4, 10, 0x040A00DE, 1, " A "};
  TVideVoze info(nullptr);
  EXPECT_EQ(info.OSVersion(), "4.10 (222. A )");
  EXPECT_EQ(info.OSPlatform(), "Windows 98");
}

TEST_F(VideVozeTest, FailedVersionQueryStillReadsTheOtherKeys) {
  // Without a platform id neither version key is chosen, so owner and company stay empty; the
  // other keys do not depend on the platform.
  machine_.versionFacts.reset();
  TVideVoze info(nullptr);
  EXPECT_EQ(info.OSVersion(), "");
  EXPECT_EQ(info.OSPlatform(), "");
  EXPECT_EQ(info.RegOwner(), "");
  EXPECT_EQ(info.RegCompany(), "");
  EXPECT_EQ(info.DirectXvs(), "4.07.00.0700");
  EXPECT_EQ(info.CPUvendor(), "AuthenticAMD");
  EXPECT_EQ(info.DispResu(), "1024,768");
  EXPECT_EQ(info.BitsPixel(), "16");
}

TEST(VideVozeDisplay, SettingsComeFromTheConfigurationRootOnly) {
  SimulatedMachine machine;
  machine.versionFacts = VersionFacts{5, 1, 2600, 2, ""};
  // Keys of the same path that a root change leaving the processor key open,
  // or not changing the root, would reach.
  machine.SetRegistryValue(HKEY_LOCAL_MACHINE, kDisplayKey, "Resolution", Text("wrong"));
  machine.SetRegistryValue(HKEY_LOCAL_MACHINE, std::string(kProcessorKey) + "\\" + kDisplayKey,
                           "Resolution", Text("wrong too"));
  machine.SetRegistryValue(HKEY_CURRENT_CONFIG, std::string(kProcessorKey) + "\\" + kDisplayKey,
                           "Resolution", Text("wrong as well"));
  // Gives the processor key a value so that it exists and can be open when the display settings
  // are looked up.
  machine.SetRegistryValue(HKEY_LOCAL_MACHINE, kProcessorKey, "VendorIdentifier", Text("x"));
  ScopedMachine installed(machine);
  TVideVoze info(nullptr);
  EXPECT_EQ(info.CPUvendor(), "x");
  EXPECT_EQ(info.DispResu(), "");
  EXPECT_EQ(info.BitsPixel(), "");
  EXPECT_EQ(info.DirectXvs(), "");
}

TEST(VideVozeRegistryError, AWrongTypeValueFailsTheConstructionAndFreesTheRegistry) {
  const struct {
    RegistryRoot root;
    const char* key;
    const char* name;
  } cases[] = {
      // root               key            value
      {HKEY_LOCAL_MACHINE, kNtKey, "RegisteredOwner"},
      {HKEY_LOCAL_MACHINE, kNtKey, "registeredorganization"},
      {HKEY_LOCAL_MACHINE, kDirectXKey, "Version"},
      {HKEY_LOCAL_MACHINE, kProcessorKey, "VendorIdentifier"},
      {HKEY_CURRENT_CONFIG, kDisplayKey, "Resolution"},
      {HKEY_CURRENT_CONFIG, kDisplayKey, "BitsPerPixel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.name);
    SimulatedMachine machine;
    MakeNtMachine(machine);
    // Replaces one text of the filled machine by a number. The second row writes its name in lower
    // case, which must reach the same value, as registry names ignore case.
    machine.SetRegistryValue(c.root, c.key, c.name, Number(7));
    ScopedMachine installed(machine);
    const int registries = TRegistry::LiveInstances();
    TComponent owner(nullptr);
    // When the constructor throws, C++ destroys the finished base and frees the memory, and the
    // component must also leave the owner's list; hence the count of 0 below.
    EXPECT_THROW(std::make_unique<TVideVoze>(&owner), ERegistryException);
    EXPECT_EQ(TRegistry::LiveInstances(), registries);
    EXPECT_EQ(owner.ComponentCount(), 0);
  }
}

TEST_F(VideVozeTest, NamesAndPathsThatDoNotFitTheirBuffersStayEmpty) {
  struct Case {
    std::optional<std::string> computer, user, path;
    bool filled;
  };
  // The longest texts that fit are 15, 49 and 260 characters; one more and the text is empty, not
  // cut short.
  const Case cases[] = {
      // computer name         user name               directories             filled
      {std::string(15, 'C'), std::string(49, 'u'), std::string(260, 'd'), true},
      {std::string(16, 'C'), std::string(50, 'u'), std::string(261, 'd'), false},
      {std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.computer ? std::to_string(c.computer->size()) : "missing");
    machine_.computerName = c.computer;
    machine_.userName = c.user;
    machine_.systemDirectory = c.path;
    machine_.windowsDirectory = c.path;
    // Built anew for each row, because the texts are taken at construction.
    TVideVoze info(nullptr);
    EXPECT_EQ(info.ComputerName(), c.filled ? *c.computer : "");
    EXPECT_EQ(info.UserName(), c.filled ? *c.user : "");
    EXPECT_EQ(info.SysDir(), c.filled ? *c.path : "");
    EXPECT_EQ(info.WinDir(), c.filled ? *c.path : "");
  }
  // The two directories share one buffer: a failing second call must not
  // leave the first one's path behind.
  machine_.systemDirectory = "C:\\WINDOWS\\SYSTEM";
  machine_.windowsDirectory = std::string(300, 'w');
  TVideVoze info(nullptr);
  EXPECT_EQ(info.SysDir(), "C:\\WINDOWS\\SYSTEM");
  EXPECT_EQ(info.WinDir(), "");
}

TEST_F(VideVozeTest, MemoryFiguresAreKilobytesUpToTheLargestPositiveFigure) {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  // Bytes are divided by 1024 with the rest dropped, then held at the largest int32_t. The 2 TB
  // row is 2^41 bytes or 2^31 KB, one more than 2147483647, which a signed 32-bit figure cannot
  // hold.
  const std::pair<uint64_t, int32_t> cases[] = {
      // bytes                                  KB
      {0, 0},
      {1023, 0},
      {1024, 1},
      {0xFFFFFFFFull, 4194303},
      {0x100000000ull, 4194304},  // 4 GB
      {24ull << 30, 25165824},    // 24 GB
      {uint64_t{kLargest} * 1024 + 1023, kLargest},
      {uint64_t{1} << 41, kLargest},  // 2 TB
      {std::numeric_limits<uint64_t>::max(), kLargest},
  };
  TVideVoze info(nullptr);
  for (const auto& [bytes, kilobytes] : cases) {
    SCOPED_TRACE(bytes);
    // A load of 1023 would read 0 if it were divided like the sizes.
    machine_.memoryFacts = {1023, bytes, bytes, bytes, bytes, bytes, bytes};
    EXPECT_EQ(info.dwMemoryLoad(), 1023);  // a percentage, never divided
    EXPECT_EQ(info.dwTotalPhys(), kilobytes);
    EXPECT_EQ(info.dwAvailPhys(), kilobytes);
    EXPECT_EQ(info.dwTotalPageFile(), kilobytes);
    EXPECT_EQ(info.dwAvailPageFile(), kilobytes);
    EXPECT_EQ(info.dwTotalVirtual(), kilobytes);
    EXPECT_EQ(info.dwAvailVirtual(), kilobytes);
  }
  // Each property reads its own field, afresh at every read.
  machine_.memoryFacts = {42, 2 << 10, 3 << 10, 4 << 10, 5 << 10, 6 << 10, 7 << 10};
  EXPECT_EQ(info.dwMemoryLoad(), 42);
  EXPECT_EQ(info.dwTotalPhys(), 2);
  EXPECT_EQ(info.dwAvailPhys(), 3);
  EXPECT_EQ(info.dwTotalPageFile(), 4);
  EXPECT_EQ(info.dwAvailPageFile(), 5);
  EXPECT_EQ(info.dwTotalVirtual(), 6);
  EXPECT_EQ(info.dwAvailVirtual(), 7);
}

TEST_F(VideVozeTest, SystemFiguresArePassedOnLive) {
  // Built before the facts are set, so the figures cannot come from a snapshot.
  TVideVoze info(nullptr);
  machine_.systemFacts.pageSize = 4096;
  machine_.systemFacts.activeProcessorMask = 0xFFFFFFFF;
  machine_.systemFacts.numberOfProcessors = 32;
  machine_.systemFacts.processorType = 586;
  machine_.systemFacts.allocationGranularity = 65536;
  EXPECT_EQ(info.PageSize(), 4096);
  // The 32-bit mask is returned as a signed number, so all 32 bits set read as -1.
  EXPECT_EQ(info.ActiveProcessorMask(), -1);
  EXPECT_EQ(info.NumberOfProcessors(), 32);
  EXPECT_EQ(info.ProcessorType(), 586);
  EXPECT_EQ(info.AllocationGranularity(), 65536);
  machine_.systemFacts.activeProcessorMask = 0x5;
  machine_.systemFacts.processorType = 486;
  EXPECT_EQ(info.ActiveProcessorMask(), 5);
  EXPECT_EQ(info.ProcessorType(), 486);
}

}  // namespace
}  // namespace quarzel
