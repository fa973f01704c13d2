/*
 * Names a NexGen processor by asking for the current family and model on each call and searching a
 * small table from the top.
 */
#include "processor/NexGen.h"

#include "processor/Facade.h"
#include "processor/NamingTable.h"

namespace quarzel {

namespace {

// clang-format off
//   family  models             name
constexpr NamingRow kNexGenNames[] = {
    {5,      {0},               "Nx586"},
    {5,      ModelSet::Other(), "Pentium class"},
};
// clang-format on

}  // namespace

std::string NexGenVendorId() { return "NexGenDriven"; }

std::string NexGenShortName() { return "NexGen "; }

std::string NexGenProcessorName() {
  const int32_t family = CpuFamily();
  const int32_t model = CpuModel();
  // Model 0 fits both rows, so the "Nx586" row must stay first.
  return NameFromTable(kNexGenNames, family, model);
}

}  // namespace quarzel
