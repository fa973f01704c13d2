// The UMC module: vendor id, short name and naming table.
#pragma once

#include <string>

namespace quarzel {

std::string UMCVendorId();
std::string UMCShortName();
std::string UMCProcessorName();

}  // namespace quarzel
