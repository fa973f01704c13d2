// The Cyrix module: vendor id, short name and naming table.
#pragma once

#include <string>

namespace quarzel {

std::string CyrixVendorId();
std::string CyrixShortName();
std::string CyrixProcessorName();

}  // namespace quarzel
