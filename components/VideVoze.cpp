#include "components/VideVoze.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/Registry.h"
#include "platform/WinApi.h"

namespace quarzel {

namespace {

struct PlatformName {
  int32_t platformId;
  const char* name;
};

constexpr PlatformName kPlatformNames[] = {
    // platform id  OSPlatform
    {0, "Windows 3.1"},
    {1, "Windows 9X"},
    {2, "Windows NT"},
};

struct VersionKey {
  int32_t platformId;
  const char* path;
  bool namesThePlatform;  // its "Version" value replaces OSPlatform
};

constexpr VersionKey kVersionKeys[] = {
    // platform id  key                                               names the platform
    {1, kWindows9xRegistryKey, true},
    {2, kWindowsNtRegistryKey, false},
};

// Byte counts are 64-bit, as machines have more than 4 GB; a KB figure beyond
// what the signed 32-bit property holds (2 TB) reads as the largest it holds.
int32_t Kilobytes(uint64_t bytes) {
  return static_cast<int32_t>(
      std::min<uint64_t>(bytes / 1024, std::numeric_limits<int32_t>::max()));
}

}  // namespace

TVideVoze::TVideVoze(TComponent* AOwner) : TComponent(AOwner) {
  ReadComputerName();
  ReadUserName();
  ReadDirectories();
  ReadOSVersion();
  ReadRegistryInfo();
}

void TVideVoze::ReadComputerName() {
  char buffer[16] = {};
  DWORD size = sizeof buffer;
  if (GetComputerNameA(buffer, &size)) FComputerName = buffer;
}

void TVideVoze::ReadUserName() {
  char buffer[50] = {};
  DWORD size = sizeof buffer;
  if (GetUserNameA(buffer, &size)) FUserName = buffer;
}

void TVideVoze::ReadDirectories() {
  char buffer[261] = {};
  // A result of 0 is a failure; one beyond the buffer is the size a path
  // that did not fit would need.
  const auto fits = [&](unsigned length) { return length > 0 && length < sizeof buffer; };
  if (fits(GetSystemDirectoryA(buffer, sizeof buffer))) FSysDir = buffer;
  if (fits(GetWindowsDirectoryA(buffer, sizeof buffer))) FWinDir = buffer;
}

void TVideVoze::ReadOSVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return;
  char text[sizeof info.szCSDVersion + 64];
  std::snprintf(text, sizeof text, "%d.%d (%d.%s)", static_cast<int>(info.dwMajorVersion),
                static_cast<int>(info.dwMinorVersion),
                static_cast<int>(info.dwBuildNumber & 0xFFFF), info.szCSDVersion);
  FOSVersion = text;
  FPlatformId = static_cast<int32_t>(info.dwPlatformId);
  for (const PlatformName& row : kPlatformNames) {
    if (row.platformId == FPlatformId) {
      FOSPlatform = row.name;
      break;
    }
  }
}

void TVideVoze::ReadRegistryInfo() {
  // The registry object lives in this scope only, so it is freed also when a
  // read raises; the error itself is left to the caller.
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  for (const VersionKey& key : kVersionKeys) {
    if (key.platformId != FPlatformId) continue;
    if (registry.OpenKey("\\" + std::string(key.path), false)) {
      FRegOwner = registry.ReadString("RegisteredOwner");
      FRegCompany = registry.ReadString("RegisteredOrganization");
      if (key.namesThePlatform) FOSPlatform = registry.ReadString("Version");
    }
    break;
  }
  if (registry.OpenKey("\\SOFTWARE\\Microsoft\\DirectX", false)) {
    FDirectXvs = registry.ReadString("Version");
  }
  if (registry.OpenKey("\\" + std::string(kProcessorRegistryKey), false)) {
    FCPUvendor = registry.ReadString("VendorIdentifier");
  }
  registry.SetRootKey(HKEY_CURRENT_CONFIG);
  if (registry.OpenKey(kDisplaySettingsRegistryKey, false)) {
    FDispResu = registry.ReadString("Resolution");
    FBitsPixel = registry.ReadString("BitsPerPixel");
  }
}

int32_t TVideVoze::GetMemoryFigure(int Index) const {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatusEx(&status);
  switch (Index) {
    case 1:
      return static_cast<int32_t>(status.dwMemoryLoad);
    case 2:
      return Kilobytes(status.ullTotalPhys);
    case 3:
      return Kilobytes(status.ullAvailPhys);
    case 4:
      return Kilobytes(status.ullTotalPageFile);
    case 5:
      return Kilobytes(status.ullAvailPageFile);
    case 6:
      return Kilobytes(status.ullTotalVirtual);
    case 7:
      return Kilobytes(status.ullAvailVirtual);
    default:
      return 0;
  }
}

int32_t TVideVoze::GetSystemFigure(int Index) const {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  switch (Index) {
    case 1:
      return static_cast<int32_t>(info.dwPageSize);
    case 2:
      return static_cast<int32_t>(static_cast<uint32_t>(info.dwActiveProcessorMask));
    case 3:
      return static_cast<int32_t>(info.dwNumberOfProcessors);
    case 4:
      return static_cast<int32_t>(info.dwProcessorType);
    case 5:
      return static_cast<int32_t>(info.dwAllocationGranularity);
    default:
      return 0;
  }
}

}  // namespace quarzel
