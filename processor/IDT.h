// The IDT module: vendor id, short name and naming table.
#pragma once

#include <string>

namespace quarzel {

std::string IDTVendorId();
std::string IDTShortName();
std::string IDTProcessorName();

}  // namespace quarzel
