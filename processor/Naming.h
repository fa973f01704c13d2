// The naming catalogue: the names of the processors of the vendors the library
// knows (Vendor.h), by vendor kind, and the class names of any other
// processor, by the operating system's processor type.
#pragma once

#include <string>

namespace quarzel {

// The processor name by the naming catalogue for the current vendor kind, and
// the vendor's short name followed by it.
std::string CpuName();
std::string CpuFullName();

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

// The name of a processor of no known vendor (or without CPUID): the class
// text of the operating system's processor type.
std::string UnknownProcessorName();

}  // namespace quarzel
