#include "processor/NexGen.h"

namespace quarzel {

std::string NexGenVendorId() { return "NexGenDriven"; }

std::string NexGenShortName() { return "NexGen "; }

}  // namespace quarzel
