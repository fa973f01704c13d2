// The Intel module: vendor id, short name and naming table.
#pragma once

#include <string>

namespace quarzel {

std::string IntelVendorId();
std::string IntelShortName();
std::string IntelProcessorName();

}  // namespace quarzel
