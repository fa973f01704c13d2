// TVideVoze: facts about the machine and its operating system. The texts are
// a snapshot taken while the component is constructed; the figures are asked
// of the system afresh at every read, so that they stay live.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/Component.h"

namespace quarzel {

class TVideVoze : public TComponent {
 public:
  // Reads the names, directories, version and registry facts, in that order.
  // A registry value of the wrong type raises ERegistryException out of here.
  explicit TVideVoze(TComponent* AOwner);

  // --- published properties, all read-only --------------------------------
  std::string ComputerName() const { return FComputerName; }
  std::string UserName() const { return FUserName; }
  std::string WinDir() const { return FWinDir; }
  std::string SysDir() const { return FSysDir; }
  std::string RegOwner() const { return FRegOwner; }
  std::string RegCompany() const { return FRegCompany; }
  std::string OSVersion() const { return FOSVersion; }
  std::string OSPlatform() const { return FOSPlatform; }
  std::string DispResu() const { return FDispResu; }
  std::string DirectXvs() const { return FDirectXvs; }
  std::string BitsPixel() const { return FBitsPixel; }
  std::string CPUvendor() const { return FCPUvendor; }
  // Memory sizes in KB; the load in percent.
  int32_t dwMemoryLoad() const { return GetMemoryFigure(1); }
  int32_t dwTotalPhys() const { return GetMemoryFigure(2); }
  int32_t dwAvailPhys() const { return GetMemoryFigure(3); }
  int32_t dwTotalPageFile() const { return GetMemoryFigure(4); }
  int32_t dwAvailPageFile() const { return GetMemoryFigure(5); }
  int32_t dwTotalVirtual() const { return GetMemoryFigure(6); }
  int32_t dwAvailVirtual() const { return GetMemoryFigure(7); }
  int32_t PageSize() const { return GetSystemFigure(1); }
  int32_t ActiveProcessorMask() const { return GetSystemFigure(2); }
  int32_t NumberOfProcessors() const { return GetSystemFigure(3); }
  int32_t ProcessorType() const { return GetSystemFigure(4); }
  int32_t AllocationGranularity() const { return GetSystemFigure(5); }

 private:
  std::string FComputerName;
  std::string FUserName;
  std::string FWinDir;
  std::string FSysDir;
  std::string FRegOwner;
  std::string FRegCompany;
  std::string FOSVersion;
  std::string FOSPlatform;
  int32_t FPlatformId = 0;  // 0 until the version query succeeds
  std::string FDispResu;
  std::string FDirectXvs;
  std::string FBitsPixel;
  std::string FCPUvendor;

  void ReadComputerName();
  void ReadUserName();
  void ReadDirectories();
  void ReadOSVersion();
  void ReadRegistryInfo();
  int32_t GetMemoryFigure(int Index) const;
  int32_t GetSystemFigure(int Index) const;
};

}  // namespace quarzel
