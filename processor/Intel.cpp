#include "processor/Intel.h"

namespace quarzel {

std::string IntelVendorId() { return "GenuineIntel"; }

std::string IntelShortName() { return "Intel "; }

}  // namespace quarzel
