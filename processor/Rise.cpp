#include "processor/Rise.h"

namespace quarzel {

std::string RiseVendorId() { return "RiseRiseRise"; }

std::string RiseShortName() { return "Rise "; }

}  // namespace quarzel
