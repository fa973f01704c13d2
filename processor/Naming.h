// The naming catalogue: the vendors the library knows, by vendor kind, with
// their vendor ids, short names and the names of their processors. CpuVendor,
// CpuName and CpuFullName (Facade.h) are defined beside it.
#pragma once

#include <string>

namespace quarzel {

std::string IntelVendorId();
std::string AMDVendorId();
std::string CyrixVendorId();
std::string IDTVendorId();
std::string NexGenVendorId();
std::string UMCVendorId();
std::string RiseVendorId();

// Each ends in one blank.
std::string UnknownShortName();
std::string IntelShortName();
std::string AMDShortName();
std::string CyrixShortName();
std::string IDTShortName();
std::string NexGenShortName();
std::string UMCShortName();
std::string RiseShortName();

// By the vendor's rows over family and model (and for Intel a few further
// facts); empty for a family the vendor has no rows for.
std::string IntelProcessorName();
std::string AMDProcessorName();
std::string CyrixProcessorName();
std::string IDTProcessorName();
std::string NexGenProcessorName();
std::string UMCProcessorName();
std::string RiseProcessorName();

}  // namespace quarzel
