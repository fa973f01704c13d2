// The Rise module: vendor id, short name and naming table.
#pragma once

#include <string>

namespace quarzel {

std::string RiseVendorId();
std::string RiseShortName();
std::string RiseProcessorName();

}  // namespace quarzel
