#include "processor/IDT.h"

namespace quarzel {

std::string IDTVendorId() { return "CentaurHauls"; }

std::string IDTShortName() { return "IDT "; }

}  // namespace quarzel
