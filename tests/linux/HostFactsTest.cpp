// Reading the Linux host: the parsers on odd input, then the facts of this
// very machine compared with what the kernel and the system files say, read
// here independently.
#include "platform/linux/HostFacts.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/HostMachine.h"
#include "platform/Registry.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

// Checks how facts about a Linux host are read. The first tests feed the parsers fixed text, or
// files that HostFiles writes to a scratch directory, and mostly expect an empty optional where
// the input cannot be used. The registry tests build their own HostMachine and look at which keys
// exist and how names are matched. The HostFacts tests at the end ask the real host, through
// TheHostMachine and TRegistry, and compare the answers with uname, /proc, sysconf and
// /etc/os-release, read here by separate code so that a parser's mistake cannot confirm itself.
// They are skipped under emulation.
TEST(OsRelease, ValuesAreUnquotedAsTheShellWould) {
  struct Case {
    const char* text;
    std::optional<std::string> pretty;
  };
  // In double quotes a backslash is dropped only before a character it escapes, so \$ gives $ but
  // \x stays as it is. The last assignment wins. A value the shell would not take as one word,
  // such as an open quote or an unquoted space, gives nothing, and so does an empty one.
  const Case cases[] = {
      // os-release text                                        PRETTY_NAME
      {"NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Fedora Linux 39'", "Fedora Linux 39"},
      {"PRETTY_NAME=Alpine", "Alpine"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$5 \\x\"", "Say \"hi\" \\ $5 \\x"},
      {"PRETTY_NAME=\"joined\"' parts'", "joined parts"},
      {"PRETTY_NAME=\"Arch\"  # a comment\r\n", "Arch"},
      {"  PRETTY_NAME=\"Indented\"", "Indented"},
      {"PRETTY_NAME=\"first\"\nPRETTY_NAME=\"second\"", "second"},
      {"# PRETTY_NAME=\"commented\"\nPRETTY_NAME_X=\"other\"\nPRETTY_NAME", std::nullopt},
      {"PRETTY_NAME=\"unterminated", std::nullopt},
      {"PRETTY_NAME='unterminated", std::nullopt},
      {"PRETTY_NAME=two words", std::nullopt},
      {"PRETTY_NAME=trailing\\", std::nullopt},
      {"PRETTY_NAME=\"\"", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OsReleaseValue(c.text, "PRETTY_NAME"), c.pretty);
  }
}

TEST(Cpuinfo, FieldsAndClockOfTheFirstProcessor) {
  const std::string cpuinfo =
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu MHz\t\t: 2096.509\nflags\t\t:\n\n"
      "processor\t: 1\nvendor_id\t: Other\ncpu MHz\t\t: 800.000\n";
  EXPECT_EQ(CpuinfoValue(cpuinfo, "vendor_id"), "GenuineIntel");
  // A field without a value counts as absent, and a name must match whole: "vendor" does not find
  // vendor_id.
  EXPECT_EQ(CpuinfoValue(cpuinfo, "flags"), std::nullopt);
  EXPECT_EQ(CpuinfoValue(cpuinfo, "vendor"), std::nullopt);
  EXPECT_EQ(CpuinfoValue("", "vendor_id"), std::nullopt);
  // 2096.509 is rounded up to 2097; the 800.000 of the second processor must not be picked.
  EXPECT_EQ(CpuinfoMegahertz(cpuinfo), 2097u);

  // The number must fill the whole value, so 12abc is refused. 0.4 would round to 0, which is no
  // clock, and 1e300 does not fit the 32-bit result.
  const std::pair<const char*, std::optional<uint32_t>> clocks[] = {
      {"cpu MHz : 450", 450u},           {"cpu MHz : 0.4", std::nullopt},
      {"cpu MHz : ", std::nullopt},      {"cpu MHz : fast", std::nullopt},
      {"cpu MHz : 12abc", std::nullopt}, {"cpu MHz : -800", std::nullopt},
      {"cpu MHz : 1e300", std::nullopt}, {"model name : x", std::nullopt},
  };
  for (const auto& [text, megahertz] : clocks) {
    SCOPED_TRACE(text);
    EXPECT_EQ(CpuinfoMegahertz(text), megahertz);
  }
}

TEST(Cpufreq, KilohertzRoundedToMegahertz) {
  // 1799500 kHz is 1799.5 MHz and rounds up to 1800. A final newline is accepted, but no other
  // text after the digits; zero and a number too long for 64 bits give nothing.
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {"3400000\n", 3400u}, {"1799500", 1800u},
      {"", std::nullopt},   {"\n", std::nullopt},
      {"-1", std::nullopt}, {"3.4 GHz", std::nullopt},
      {"0", std::nullopt},  {"99999999999999999999", std::nullopt},
  };
  for (const auto& [text, megahertz] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(CpufreqMegahertz(text), megahertz);
  }
}

TEST(KilobyteFields, BytesOfWellFormedLinesOnly) {
  // Only a line whose unit is kB counts, so the bare 0 of HugePages_Total and the 12 MB of Odd
  // give nothing. The number of Huge is too large for 64 bits.
  const std::string meminfo =
      "MemTotal:       24683500 kB\nMemFree: 12 kB\nHugePages_Total: 0\n"
      "Odd:  12 MB\nHuge: 99999999999999999999 kB\n";
  // The product, 25275904000, is beyond 32 bits, hence the ull.
  EXPECT_EQ(KilobyteField(meminfo, "MemTotal"), 24683500ull * 1024);
  EXPECT_EQ(KilobyteField(meminfo, "MemFree"), 12288u);
  EXPECT_EQ(KilobyteField(meminfo, "Mem"), std::nullopt);
  EXPECT_EQ(KilobyteField(meminfo, "HugePages_Total"), std::nullopt);
  EXPECT_EQ(KilobyteField(meminfo, "Odd"), std::nullopt);
  EXPECT_EQ(KilobyteField(meminfo, "Huge"), std::nullopt);
  EXPECT_EQ(KilobyteField("", "MemTotal"), std::nullopt);
}

TEST(KernelRelease, GivesTheNtStyleVersion) {
  struct Case {
    const char* release;
    bool known;
    uint32_t major, minor, build;
  };
  // Numbers that are missing or unreadable after the first become 0: "5.10" is 5.10 build 0. In
  // "6.1.0-18-amd64" the build is the third number, 0, and not the 18 after the dash. Without a
  // leading number that fits 32 bits there is no version at all.
  const Case cases[] = {
      // release              known  major minor build
      {"6.18.44-fc-v2633", true, 6, 18, 44},
      {"6.1.0-18-amd64", true, 6, 1, 0},
      {"5.10", true, 5, 10, 0},
      {"4", true, 4, 0, 0},
      {"4.19.0.1", true, 4, 19, 0},
      {"3.x", true, 3, 0, 0},
      {"", false, 0, 0, 0},
      {"linux-6.1", false, 0, 0, 0},
      {"99999999999.1", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    const std::optional<VersionFacts> version = VersionFromKernelRelease(c.release);
    // An assertion that ends the test, because the optional is dereferenced below.
    ASSERT_EQ(version.has_value(), c.known);
    if (!version) continue;
    EXPECT_EQ(version->majorVersion, c.major);
    EXPECT_EQ(version->minorVersion, c.minor);
    EXPECT_EQ(version->buildNumber, c.build);
    EXPECT_EQ(version->platformId, 2u);
    EXPECT_EQ(version->csdVersion, "");
  }
}

TEST(PasswdAndCpuList, SmallFormats) {
  // The full name is what stands before the first comma, without surrounding blanks; an empty one
  // stays an empty string.
  EXPECT_EQ(FullNameFromGecos("Jane Example,Room 1,555-0100,,"), "Jane Example");
  EXPECT_EQ(FullNameFromGecos(" Jane "), "Jane");
  EXPECT_EQ(FullNameFromGecos(",Room 1"), "");
  EXPECT_EQ(FullNameFromGecos(""), "");

  // Bit n stands for processor n: "0,2-3" gives 1 + 4 + 8 = 0xD. The mask has 32 bits, so
  // processors from 32 on are left out and "31-40" keeps only the top bit. A reversed range or an
  // empty item spoils the whole list.
  const std::pair<const char*, std::optional<uint32_t>> lists[] = {
      {"0-1\n", 0x3u},    {"0,2-3", 0xDu},       {"0-63", 0xFFFFFFFFu}, {"31-40", 0x80000000u},
      {"", std::nullopt}, {"3-1", std::nullopt}, {"a", std::nullopt},   {"0,,1", std::nullopt},
  };
  for (const auto& [list, mask] : lists) {
    SCOPED_TRACE(list);
    EXPECT_EQ(ProcessorMaskFromCpuList(list), mask);
    // Both functions must accept and refuse the same lists.
    EXPECT_EQ(ProcessorsOfCpuList(list).has_value(), mask.has_value());
  }
  // The set has no limit of 32, so processor 40 is kept here.
  EXPECT_EQ(ProcessorsOfCpuList("0,2-3,40\n"), (std::set<uint32_t>{0, 2, 3, 40}));
}

// Host files of a scratch directory, to stand in for missing, empty or odd ones.
class HostFiles : public testing::Test {
 protected:
  HostFiles() {
    // The process number keeps test programs running at the same time out of each other's
    // directory.
    dir_ =
        std::filesystem::temp_directory_path() / ("quarzel-hostfacts-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  ~HostFiles() override { std::filesystem::remove_all(dir_); }

  // Without a text no file is made and the path names a missing one; an empty text makes an empty
  // file. Writing a name again replaces its contents.
  std::string File(const std::string& name, const std::optional<std::string>& text) {
    const std::string path = (dir_ / name).string();
    if (text) std::ofstream(path) << *text;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(HostFiles, AMissingFileIsAMissingValue) {
  EXPECT_EQ(ReadHostFile(File("missing", std::nullopt)), std::nullopt);
  EXPECT_EQ(ReadHostFile(File("empty", "")), "");
  // Linux lets a directory be opened for reading and fails only at the read, so a successful open
  // alone does not prove there is a value.
  EXPECT_EQ(ReadHostFile(dir_.string() + "/"), std::nullopt);  // a directory
}

TEST(KernelBuild, TheVersionNumbersWithoutTheBuildersSuffix) {
  // The build is the leading run of numbers joined by single dots. It ends at the first other
  // character, a dot with no number after it is dropped, and so "6..1" gives just 6.
  const std::pair<const char*, const char*> cases[] = {
      // kernel release              build
      {"6.18.44-fc-v2836", "6.18.44"},
      {"6.1.0-18-amd64", "6.1.0"},
      {"6.5.6-300.fc39.x86_64", "6.5.6"},
      {"6.1.0+rpt-rpi-v8", "6.1.0"},
      {"5.15.0.", "5.15.0"},
      {"10", "10"},
      {"6..1", "6"},
      {"custom-kernel", "custom-kernel"},  // no number to take: kept whole
      {"", ""},
  };
  for (const auto& [release, build] : cases) {
    SCOPED_TRACE(release);
    EXPECT_EQ(KernelBuild(release), build);
  }
}

TEST_F(HostFiles, ProductNameIsTheShortestNameThatFitsTheOsPanel) {
  struct Case {
    const char* osRelease;
    const char* build;
    std::optional<std::string> product;
  };
  // NAME with VERSION_ID is preferred. If that is too wide, ID takes the place of NAME, as with
  // "rhel 9.3"; if there is no ID either, NAME is cut. PRETTY_NAME serves when the others are
  // missing, and a version alone names no product. The cut depends on pixels and not on length: 29
  // Latin characters fit where only 4 Chinese ones do.
  const Case cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
       "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nID=debian\n",
       "6.18.44", "Debian GNU/Linux 12"},
      {"NAME=\"Ubuntu\"\nVERSION_ID=\"22.04\"\nPRETTY_NAME=\"Ubuntu 22.04.3 LTS\"", "5.15.0",
       "Ubuntu 22.04"},
      {"NAME=\"Red Hat Enterprise Linux\"\nVERSION_ID=\"9.3\"\nID=\"rhel\"", "5.14.0", "rhel 9.3"},
      // Rolling releases have no version.
      {"NAME=\"Arch Linux\"\nID=arch\nBUILD_ID=rolling", "6.7.4", "Arch Linux"},
      {"ID=alpine\nVERSION_ID=3.19.0", "6.6.7", "alpine 3.19.0"},
      {"PRETTY_NAME=\"Only Pretty 1\"", "6.1.0", "Only Pretty 1"},
      // A name the shell would not read is no name.
      {"NAME=\"unterminated\nID=odd\nVERSION_ID=1", "6.1.0", "odd 1"},
      {"NAME=\"Ĝentoo Ŝpecial\"\nVERSION_ID=1", "6.1.0", "Ĝentoo Ŝpecial 1"},
      // Too long with its version (by the panel's rule, which rounds every
      // character up to a whole pixel): the identifier, in ASCII by
      // os-release's rules, and the version.
      {"NAME=\"The Extraordinarily Long Distribution of a Vendor\"\nID=eldv\nVERSION_ID=7.2",
       "6.1.0", "eldv 7.2"},
      // Nothing short: the name cut where the panel ends, between characters.
      {"NAME=\"The Extraordinarily Long Distribution of a Vendor\"", "6.1.0",
       "The Extraordinarily Long Dist"},
      {"NAME=\"统信软件操作系统专业版桌面终端服务器\"\nID=uos\nVERSION_ID=20", "6.1.0", "uos 20"},
      {"NAME=\"统信软件操作系统专业版桌面终端服务器\"", "6.1.0", "统信软件"},
      {"VERSION_ID=12\nHOME_URL=\"https://example.org/\"", "6.1.0", std::nullopt},
      {"", "6.1.0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.osRelease);
    const std::string path = File("os-release", c.osRelease);
    // The build is passed because it shares the line with the name: a longer build leaves less
    // room for the product.
    const std::optional<std::string> product = ProductName({path}, c.build);
    EXPECT_EQ(product, c.product);
    // Measures the complete line as the panel shows it, so an expected name in the table that is
    // itself too wide fails too.
    EXPECT_LE(OsPanelTextWidth(product.value_or("") + " Build " + c.build), kOsPanelTextPixels)
        << "does not fit the OS panel";
  }
}

TEST_F(HostFiles, ProductNameComesFromTheFirstFileThatExists) {
  const std::string missing = File("missing", std::nullopt);
  const std::string usrLib = File("usr-lib", "NAME=\"From usr/lib\"");
  const std::string etcEmpty = File("etc-empty", "");
  EXPECT_EQ(ProductName({missing, usrLib}, "6.1.0"), "From usr/lib");
  // An empty file that exists ends the search, although the next one would give a name.
  EXPECT_EQ(ProductName({etcEmpty, usrLib}, "6.1.0"), std::nullopt);
  EXPECT_EQ(ProductName({missing, missing}, "6.1.0"), std::nullopt);
}

TEST_F(HostFiles, ClockFromCpufreqElseFromCpuinfo) {
  const std::string missing = File("missing", std::nullopt);
  const std::string cpufreq = File("max", "3500000\n");
  const std::string odd = File("odd", "<unsupported>\n");
  const std::string cpuinfo = File("cpuinfo", "cpu MHz\t\t: 1995.312\n");
  const std::string emptyCpuinfo = File("empty", "");
  EXPECT_EQ(ProcessorMegahertz(cpufreq, cpuinfo), 3500u);
  EXPECT_EQ(ProcessorMegahertz(missing, cpuinfo), 1995u);
  // Unusable text in the cpufreq file is treated like a missing file, and the clock comes from
  // cpuinfo: 1995.312 gives 1995.
  EXPECT_EQ(ProcessorMegahertz(odd, cpuinfo), 1995u);
  EXPECT_EQ(ProcessorMegahertz(missing, emptyCpuinfo), std::nullopt);
  EXPECT_EQ(ProcessorMegahertz(missing, missing), std::nullopt);
}

// The shape of the host's registry tree, which does not depend on the machine.
TEST(LinuxRegistryTree, OnlyKeysWithARealSourceExist) {
  HostMachine host;
  EXPECT_FALSE(host.RegistryKey(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\DirectX"));
  EXPECT_FALSE(
      host.RegistryKey(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion"));
  EXPECT_FALSE(host.RegistryKey(RegistryRoot::CurrentUser, ""));
  // The beginning of an existing key's name must not match; paths are compared by whole parts.
  EXPECT_FALSE(
      host.RegistryKey(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\Cur"));
  // A key that only leads to deeper ones exists but has no values, and letter case does not matter
  // in the path.
  const auto above = host.RegistryKey(RegistryRoot::LocalMachine, "software\\MICROSOFT");
  ASSERT_TRUE(above);
  EXPECT_TRUE(above->empty());
  EXPECT_TRUE(host.RegistryKey(RegistryRoot::LocalMachine, "HARDWARE\\DESCRIPTION\\System"));
}

TEST(LinuxRegistryTree, DisplaySettingsOnlyWithAnOpenDisplay) {
  HostMachine host;
  // Without display facts the parent key is missing too, not just empty.
  EXPECT_FALSE(host.RegistryKey(RegistryRoot::CurrentConfig, "Display\\Settings"));
  EXPECT_FALSE(host.RegistryKey(RegistryRoot::CurrentConfig, "Display"));
  host.SetDisplayFacts(DisplayFacts{1024, 768, 24});
  const auto settings = host.RegistryKey(RegistryRoot::CurrentConfig, "display\\settings");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->at("Resolution").text, "1024,768");
  // The depth is held as text, not as a number; the next line also looks up the value name in
  // other letter case.
  EXPECT_EQ(settings->at("BitsPerPixel").text, "24");
  EXPECT_EQ(settings->at("bitsperpixel").type, REG_SZ);
  // Taking the facts away must remove the key again, so an earlier answer may not be kept.
  host.SetDisplayFacts(std::nullopt);
  EXPECT_FALSE(host.RegistryKey(RegistryRoot::CurrentConfig, "Display\\Settings"));
}

// ---- this machine ------------------------------------------------------------

// A value of /etc/os-release as written, its double quotes taken off.
std::string OsReleaseLine(const std::string& name) {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    // Matches only at the start of the line and with the equals sign, so NAME does not find
    // PRETTY_NAME and VERSION would not find VERSION_ID.
    if (line.rfind(name + "=", 0) != 0) continue;
    std::string value = line.substr(name.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return "";
}

uint64_t MemTotalKilobytes() {
  std::ifstream in("/proc/meminfo");
  std::string name;
  uint64_t kilobytes = 0;
  // Reads a name and a number from each line, then skips the rest with its unit. Gives 0 if the
  // field is never reached.
  while (in >> name >> kilobytes) {
    if (name == "MemTotal:") return kilobytes;
    in.ignore(1 << 20, '\n');
  }
  return 0;
}

class HostFacts : public testing::Test {
 protected:
  void SetUp() override {
    if (test::Emulated()) GTEST_SKIP() << "the emulator's processor is not this machine's";
  }
};

TEST_F(HostFacts, RegistryNamesTheProductAndBuildOfThisSystem) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // The path ends in a backslash, which opening must accept.
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\", false));
  // "6.18.44-fc-v2836" gives 6.18.44.
  const std::string release = names.release;
  // Without a suffix the search finds nothing and substr takes the whole release.
  EXPECT_EQ(registry.ReadString("CurrentBuildNumber"),
            release.substr(0, release.find_first_not_of("0123456789.")));
  const std::string name = OsReleaseLine("NAME");
  const std::string version = OsReleaseLine("VERSION_ID");
  // Rolling releases may have no VERSION_ID. The build number has been checked by now; only the
  // checks below are passed over.
  if (name.empty() || version.empty()) {
    GTEST_SKIP() << "this system names no product and version in /etc/os-release";
  }
  EXPECT_EQ(registry.ReadString("ProductName"), name + " " + version);
  EXPECT_FALSE(registry.ReadString("RegisteredOwner").empty());
}

TEST_F(HostFacts, VersionAndNamesOfThisSystem) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  Machine& host = TheHostMachine();
  const std::optional<VersionFacts> version = host.Version();
  ASSERT_TRUE(version);
  // "6.18.44-fc" gives "6.18", "10.2.3" gives "10.2".
  const std::string release = names.release;
  // The search starts behind the first dot: in "6.18.44-fc" it begins at index 2 and stops at the
  // dot at index 4, leaving "6.18".
  const size_t minorEnd = release.find_first_not_of("0123456789", release.find('.') + 1);
  EXPECT_EQ(std::to_string(version->majorVersion) + "." + std::to_string(version->minorVersion),
            release.substr(0, minorEnd));
  EXPECT_EQ(host.ComputerName(), std::string(names.nodename));
  // The name belongs to the effective user of the process, whatever the environment says.
  const passwd* own = getpwuid(geteuid());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(host.UserName(), std::string(own->pw_name));
  EXPECT_EQ(host.SystemDirectory(), "/usr/lib");
  EXPECT_EQ(host.WindowsDirectory(), "/usr");
}

TEST_F(HostFacts, MemoryAndSystemInformationOfThisMachine) {
  Machine& host = TheHostMachine();
  const MemoryFacts memory = host.MemoryStatus();
  const double total = static_cast<double>(MemTotalKilobytes()) * 1024;
  // The kernel gives kilobytes and the host bytes; one per cent of difference is allowed.
  EXPECT_NEAR(static_cast<double>(memory.totalPhys), total, total / 100);
  EXPECT_LE(memory.availPhys, memory.totalPhys);
  // The page file total includes physical memory, as on Windows, so the two may be equal on a
  // machine without swap.
  EXPECT_GE(memory.totalPageFile, memory.totalPhys);
  EXPECT_LE(memory.memoryLoad, 100u);
  EXPECT_GT(memory.availVirtual, 0u);
  // Strictly less, because the running process already occupies part of its address space.
  EXPECT_LT(memory.availVirtual, memory.totalVirtual);

  const SystemFacts system = host.SystemInfo();
  EXPECT_EQ(system.pageSize, static_cast<uint32_t>(sysconf(_SC_PAGESIZE)));
  // Counts the processors that are online, not all that are configured.
  EXPECT_EQ(system.numberOfProcessors, static_cast<uint32_t>(sysconf(_SC_NPROCESSORS_ONLN)));
  EXPECT_NE(system.activeProcessorMask, 0u);
#if defined(__x86_64__)
  EXPECT_EQ(system.processorType, 586u);  // every x86-64 processor is of the Pentium line or later
  EXPECT_GE(system.processorLevel, 6u);
#endif
}

#if defined(__x86_64__) || defined(__i386__)
TEST_F(HostFacts, TheProcessorsVendorIsTheOneTheKernelReports) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  std::string kernelVendor;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("vendor_id", 0) == 0) {
      // Skips the colon and the blank behind it: "vendor_id : GenuineIntel" gives "GenuineIntel".
      kernelVendor = line.substr(line.find(':') + 2);
      break;
    }
  }
  ASSERT_FALSE(kernelVendor.empty()) << "/proc/cpuinfo names no vendor_id";
  const CpuidAnswer leaf0 = TheHostMachine().Cpuid(0);
  std::string vendor;
  // CPUID leaf 0 spells the vendor in the order EBX, EDX, ECX, lowest byte first: an EBX of
  // 0x756E6547 reads "Genu". Taking ECX before EDX would swap the last two parts.
  for (uint32_t word : {leaf0.EBX, leaf0.EDX, leaf0.ECX}) {
    for (int shift = 0; shift < 32; shift += 8) vendor += static_cast<char>(word >> shift & 0xFF);
  }
  EXPECT_EQ(vendor, kernelVendor);
}
#endif

}  // namespace
}  // namespace quarzel
