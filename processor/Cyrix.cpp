#include "processor/Cyrix.h"

namespace quarzel {

std::string CyrixVendorId() { return "CyrixInstead"; }

std::string CyrixShortName() { return "Cyrix "; }

}  // namespace quarzel
