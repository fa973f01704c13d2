#include "processor/UMC.h"

namespace quarzel {

// The letters UMC and a blank, three times: the last blank belongs to the id.
std::string UMCVendorId() { return "UMC UMC UMC "; }

std::string UMCShortName() { return "UMC "; }

}  // namespace quarzel
