// The NexGen module: vendor id, short name and naming table.
#pragma once

#include <string>

namespace quarzel {

std::string NexGenVendorId();
std::string NexGenShortName();
std::string NexGenProcessorName();

}  // namespace quarzel
