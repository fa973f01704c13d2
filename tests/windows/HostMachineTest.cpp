// The Windows host machine against what Windows itself says, asked here
// directly through the Windows API.
#include "platform/HostMachine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "support/Fixtures.h"
// After the code above the seam, whose Windows names the Windows headers make macros.
#include "platform/windows/Windows.h"

// Above the seam DWORD is our own; the plain Windows calls are made out here.
namespace {

// A value of the first processor's key, read with the plain registry calls.
std::vector<BYTE> ProcessorKeyValue(const char* name, DWORD expectedType) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, quarzel::kProcessorRegistryKey, 0, KEY_READ, &key) != 0)
    return {};
  std::vector<BYTE> data(256);
  DWORD size = static_cast<DWORD>(data.size());
  DWORD type = 0;
  const LONG result = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != expectedType) return {};
  data.resize(size);
  return data;
}

}  // namespace

namespace quarzel {
namespace {

std::string VendorOf(const CpuidAnswer& leaf0) {
  std::string vendor;
  for (uint32_t word : {leaf0.EBX, leaf0.EDX, leaf0.ECX}) {
    for (int shift = 0; shift < 32; shift += 8) vendor += static_cast<char>(word >> shift & 0xFF);
  }
  return vendor;
}

TEST(WindowsHost, TheProcessorsVendorIsTheRegistrysVendorIdentifier) {
  // Wine fills the registry from this machine's processor, not the emulator's.
  if (test::Emulated()) GTEST_SKIP() << "the emulated processor is not this machine's";
  const std::vector<BYTE> vendor = ProcessorKeyValue("VendorIdentifier", REG_SZ);
  ASSERT_FALSE(vendor.empty()) << "no VendorIdentifier in the registry";
  const std::string text(reinterpret_cast<const char*>(vendor.data()));
  EXPECT_EQ(VendorOf(TheHostMachine().Cpuid(0)), text);
}

TEST(WindowsHost, TheRegistryClassReadsRealKeysAndCreatesNone) {
  const std::vector<BYTE> megahertz = ProcessorKeyValue("~MHz", REG_DWORD);
  ASSERT_EQ(megahertz.size(), 4u) << "no ~MHz number in the registry";
  TRegistry registry;
  registry.SetRootKey(RegistryRoot::LocalMachine);
  ASSERT_TRUE(registry.OpenKey("\\hardware\\description\\system\\centralprocessor\\0", false));
  EXPECT_EQ(static_cast<uint32_t>(registry.ReadInteger("~mhz")),
            megahertz[0] | megahertz[1] << 8 | megahertz[2] << 16 | uint32_t{megahertz[3]} << 24);
  EXPECT_EQ(registry.ReadString("VendorIdentifier"),
            reinterpret_cast<const char*>(ProcessorKeyValue("VendorIdentifier", REG_SZ).data()));
  EXPECT_THROW(registry.ReadString("~MHz"), ERegistryException);  // a number, not a text

  // Allowed to create or not, the registry is only read.
  registry.SetRootKey(RegistryRoot::CurrentUser);
  EXPECT_FALSE(registry.OpenKey("\\Software\\Quarzel test key that does not exist", true));
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quarzel test key that does not exist", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
}

// A key of the test's own under HKEY_CURRENT_USER, with values written as
// Windows programs write them; it and only it is deleted afterwards.
class OwnRegistryKey : public testing::Test {
 protected:
  void SetUp() override {
    path_ = "Software\\Quarzel test " + std::to_string(GetCurrentProcessId());
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    for (const std::wstring& name : names_) RegDeleteValueW(key_, name.c_str());
    RegCloseKey(key_);
    RegDeleteKeyA(HKEY_CURRENT_USER, path_.c_str());
  }
  void Write(const std::wstring& name, DWORD type, const void* data, size_t size) {
    names_.push_back(name);
    ASSERT_EQ(RegSetValueExW(key_, name.c_str(), 0, type, static_cast<const BYTE*>(data),
                             static_cast<DWORD>(size)),
              ERROR_SUCCESS);
  }
  TRegistry& Opened() {
    registry_.SetRootKey(RegistryRoot::CurrentUser);
    EXPECT_TRUE(registry_.OpenKey("\\" + path_, false));
    return registry_;
  }

  std::string path_;
  HKEY key_ = nullptr;
  std::vector<std::wstring> names_;
  TRegistry registry_;
};

// The ANSI text of a UTF-16 one, as the ANSI registry calls give it.
std::string Ansi(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), size, nullptr, nullptr);
  ansi.resize(static_cast<size_t>(size - 1));
  return ansi;
}

TEST_F(OwnRegistryKey, LongNonAsciiNamesAndTextsAreReadWhole) {
  // Run by multibyte.sh in the Japanese code page too.
  if (const char* wanted = std::getenv("QUARZEL_CODE_PAGE")) {
    ASSERT_EQ(GetACP(), std::stoul(wanted)) << "not the code page asked for";
  }
  // In a multi-byte code page each of these takes more ANSI bytes than the
  // UTF-16 units the key's longest name and value are counted in.
  std::wstring text;
  for (int i = 0; i < 500; ++i) text += L"\u00e9\u4e2d\u0416";
  const std::wstring name = L"Name \u00e9\u4e2d\u0416\u00e9\u4e2d\u0416";
  Write(name, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  Write(L"Plain", REG_SZ, L"plain", sizeof L"plain");
  TRegistry& registry = Opened();
  EXPECT_EQ(registry.ReadString(Ansi(name)), Ansi(text)) << "code page " << GetACP();
  EXPECT_EQ(registry.ReadString("plain"), "plain");
}

TEST_F(OwnRegistryKey, IntegersOfAnotherSizeOrTypeRaise) {
  const DWORD number = 0x12345678;
  const WORD half = 0x1234;
  const ULONGLONG wide = 0x1122334455667788ULL;
  Write(L"Number", REG_DWORD, &number, sizeof number);
  Write(L"Half", REG_DWORD, &half, sizeof half);
  Write(L"Wide", REG_QWORD, &wide, sizeof wide);
  Write(L"Empty", REG_DWORD, nullptr, 0);
  TRegistry& registry = Opened();
  EXPECT_EQ(registry.ReadInteger("Number"), 0x12345678);
  for (const char* name : {"Half", "Wide", "Empty"}) {
    EXPECT_THROW(registry.ReadInteger(name), ERegistryException) << name;
    EXPECT_THROW(registry.ReadString(name), ERegistryException) << name;
  }
}

TEST(WindowsHost, ClocksAreWindowsOwn) {
  Machine& host = TheHostMachine();
  LARGE_INTEGER frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(host.PerformanceFrequency(), frequency.QuadPart);
  LARGE_INTEGER before{};
  LARGE_INTEGER after{};
  QueryPerformanceCounter(&before);
  const int64_t counter = host.PerformanceCounter();
  QueryPerformanceCounter(&after);
  EXPECT_GE(counter, before.QuadPart);
  EXPECT_LE(counter, after.QuadPart);
  const DWORD tickBefore = GetTickCount();
  const uint32_t tick = host.TickCount();
  EXPECT_LE(tick - tickBefore, GetTickCount() - tickBefore);
}

TEST(WindowsHost, MemoryAndSystemInformationAreWindowsOwn) {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  const MemoryFacts memory = TheHostMachine().MemoryStatus();
  EXPECT_EQ(memory.totalPhys, status.ullTotalPhys);
  EXPECT_EQ(memory.totalVirtual, status.ullTotalVirtual);
  // As sane as Windows' own figures: 32-bit Wine caps the total at what a
  // 32-bit program could use, but not what is available.
  if (status.ullAvailPhys <= status.ullTotalPhys) {
    EXPECT_LE(memory.availPhys, memory.totalPhys);
  }

  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  const SystemFacts system = TheHostMachine().SystemInfo();
  EXPECT_EQ(system.numberOfProcessors, info.dwNumberOfProcessors);
  EXPECT_EQ(system.pageSize, info.dwPageSize);
  EXPECT_EQ(system.processorType, info.dwProcessorType);
}

TEST(WindowsHost, TheVersionIsTheOneTheKernelReports) {
  // RtlGetVersion tells the truth whatever the manifest says.
  using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto query = reinterpret_cast<RtlGetVersion>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion")));
  ASSERT_NE(query, nullptr);
  OSVERSIONINFOW truth{};
  truth.dwOSVersionInfoSize = sizeof truth;
  ASSERT_EQ(query(&truth), 0);
  const std::optional<VersionFacts> version = TheHostMachine().Version();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->majorVersion, truth.dwMajorVersion);
  EXPECT_EQ(version->minorVersion, truth.dwMinorVersion);
  EXPECT_EQ(version->buildNumber, truth.dwBuildNumber);
  EXPECT_EQ(version->platformId, 2u);
}

TEST(WindowsHost, NamesDirectoriesAndSeparatorAreWindowsOwn) {
  Machine& host = TheHostMachine();
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  ASSERT_TRUE(GetComputerNameA(name, &size));
  EXPECT_EQ(host.ComputerName(), std::string(name));
  char user[257] = {};
  size = sizeof user;
  ASSERT_TRUE(GetUserNameA(user, &size));
  EXPECT_EQ(host.UserName(), std::string(user));
  char directory[MAX_PATH + 1] = {};
  ASSERT_GT(GetSystemDirectoryA(directory, sizeof directory), 0u);
  EXPECT_EQ(host.SystemDirectory(), std::string(directory));
  ASSERT_GT(GetWindowsDirectoryA(directory, sizeof directory), 0u);
  EXPECT_EQ(host.WindowsDirectory(), std::string(directory));
  char separator[8] = {};
  ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator), 0);
  EXPECT_EQ(host.DecimalSeparator(), separator[0]);
}

}  // namespace
}  // namespace quarzel
