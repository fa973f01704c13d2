// TCPUID: a self-contained processor component. It finds out everything once,
// while it is constructed (CPUID or the older flags tests, the time-stamp
// counter and the clock speed), and afterwards its properties only report what
// was found. It reaches the processor through the machine seam alone and shares
// nothing with the processor query library.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinApi.h"
#include "toolkit/Component.h"

namespace quarzel {

class TCPUID : public TComponent {
 public:
  explicit TCPUID(TComponent* AOwner);

  // The about box; a Yes answer walks on through the three method pages.
  virtual void ShowAbout();
  void ShowPublicMethods1();
  void ShowPublicMethods2();
  void ShowPublicMethods3();

  // --- time stamp and timer ------------------------------------------------
  // Refills the four TimeStamp properties from one counter reading.
  void RefreshTimeStamp();
  // The time-stamp counter now, or 0 when the processor has none.
  TLargeInteger GetTimeStamp();
  // Whether the processor has a time-stamp counter.
  bool SupportsTimeStamp() const;
  void StartTimer();
  void StopTimer();
  // Time-stamp ticks between the last StartTimer and StopTimer.
  int64_t GetElapsedTicks() const;
  // Those ticks in seconds at the known clock speed; 0 while the speed is unknown.
  double GetElapsedSeconds() const;
  // Shows the timer's last interval in an information box.
  void ShowElapsedTime();
  // Time-stamp ticks per second, measured over ITERATIONS seconds of busy
  // waiting; 0 without a high-resolution counter or for 0 seconds.
  int64_t GetTicksPerSecond(uint16_t ITERATIONS);
  // The clock in MHz, measured over three seconds.
  double GetExactCpuSpeed();
  // The clock in cycles per second; measured over one second only while unknown.
  int64_t GetCPUSpeed();

  // --- text helpers of the help pages -------------------------------------
  // An interval as years, days, hours, minutes and seconds; DisplayAll keeps
  // the units that are zero.
  static std::string FormatSeconds(double TotalSeconds, bool WholeSecondsOnly, bool DisplayAll);
  // The number with a comma between thousands, as "1,234,567".
  static std::string FormatWithCommas(uint32_t n);

  // --- published properties ------------------------------------------------
  // Only About takes what is assigned; every other setter accepts a value so
  // that a designer shows the property as editable, and throws it away.
  std::string About() const { return FAbout; }
  void SetAbout(const std::string& value) { FAbout = value; }
  int32_t CPUID1() const { return FCPUID1; }
  void SetCPUID1(int32_t value) { FDiscardInteger = value; }
  int32_t CPUID2() const { return FCPUID2; }
  void SetCPUID2(int32_t value) { FDiscardInteger = value; }
  int32_t CPUID3() const { return FCPUID3; }
  void SetCPUID3(int32_t value) { FDiscardInteger = value; }
  int32_t CPUID4() const { return FCPUID4; }
  void SetCPUID4(int32_t value) { FDiscardInteger = value; }
  int32_t ProcessorType() const { return FProcessorType; }
  void SetProcessorType(int32_t value) { FDiscardInteger = value; }
  int32_t ProcessorFamily() const { return FProcessorFamily; }
  void SetProcessorFamily(int32_t value) { FDiscardInteger = value; }
  int32_t ProcessorModel() const { return FProcessorModel; }
  void SetProcessorModel(int32_t value) { FDiscardInteger = value; }
  int32_t ProcessorStepping() const { return FProcessorStepping; }
  void SetProcessorStepping(int32_t value) { FDiscardInteger = value; }
  std::string ProcessorVendor() const { return FProcessorVendor; }
  void SetProcessorVendor(const std::string& value) { FDiscardText = value; }
  double ProcessorSpeed() const { return FProcessorSpeed; }
  void SetProcessorSpeed(double value) { FDiscardDouble = value; }
  std::string ProcessorDescription() const { return FProcessorDescription; }
  void SetProcessorDescription(const std::string& value) { FDiscardText = value; }
  uint16_t TimeStampHiHi() const { return FTimeStampHiHi; }
  void SetTimeStampHiHi(uint16_t value) { FDiscardWord = value; }
  uint16_t TimeStampHiLo() const { return FTimeStampHiLo; }
  void SetTimeStampHiLo(uint16_t value) { FDiscardWord = value; }
  uint16_t TimeStampLoHi() const { return FTimeStampLoHi; }
  void SetTimeStampLoHi(uint16_t value) { FDiscardWord = value; }
  uint16_t TimeStampLoLo() const { return FTimeStampLoLo; }
  void SetTimeStampLoLo(uint16_t value) { FDiscardWord = value; }
  bool HasFPU() const { return FHasFPU; }
  void SetHasFPU(bool value) { FDiscardBoolean = value; }
  bool HasTimeStamp() const { return FHasTimeStamp; }
  void SetHasTimeStamp(bool value) { FDiscardBoolean = value; }
  bool HasAPIC() const { return FHasAPIC; }
  void SetHasAPIC(bool value) { FDiscardBoolean = value; }
  bool HasCPUID() const { return FHasCPUID; }
  void SetHasCPUID(bool value) { FDiscardBoolean = value; }
  std::string VCLVersion() const { return FVCLVersion; }
  void SetVCLVersion(const std::string& value) { FDiscardText = value; }

 private:
  bool DetectCPUID();
  std::string ClassifyProcessor() const;
  int64_t GetRegistrySpeed();
  void FindProcessorSpeed();

  std::string FAbout;
  std::string FVCLVersion;
  bool FHasCPUID = false;
  int32_t FCPUID1 = 0;
  int32_t FCPUID2 = 0;
  int32_t FCPUID3 = 0;
  int32_t FCPUID4 = 0;
  int32_t FProcessorType = 0;
  int32_t FProcessorFamily = 0;
  int32_t FProcessorModel = 0;
  int32_t FProcessorStepping = 0;
  char FVendorId[12] = {};
  std::string FProcessorVendor;
  int64_t FCyclesPerSecond = 0;
  double FProcessorSpeed = 0;
  double FExactSpeed = 0;
  std::string FProcessorDescription;
  uint16_t FTimeStampHiHi = 0;
  uint16_t FTimeStampHiLo = 0;
  uint16_t FTimeStampLoHi = 0;
  uint16_t FTimeStampLoLo = 0;
  bool FHasFPU = false;
  bool FHasTimeStamp = false;
  bool FHasAPIC = false;
  int64_t FStartTicks = 0;
  int64_t FStopTicks = 0;
  int64_t FElapsedTicks = 0;
  int32_t FDiscardInteger = 0;
  std::string FDiscardText;
  uint16_t FDiscardWord = 0;
  bool FDiscardBoolean = false;
  double FDiscardDouble = 0;
};

}  // namespace quarzel
