// The AMD module: vendor id, short name and naming table.
#pragma once

#include <string>

namespace quarzel {

std::string AMDVendorId();
std::string AMDShortName();
std::string AMDProcessorName();

}  // namespace quarzel
