#include "processor/AMD.h"

namespace quarzel {

std::string AMDVendorId() { return "AuthenticAMD"; }

std::string AMDShortName() { return "AMD "; }

}  // namespace quarzel
