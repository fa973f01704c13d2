#include "processor/UMC.h"

#include "processor/Facade.h"
#include "processor/NamingTable.h"

namespace quarzel {

namespace {

// clang-format off
//   family  models             name
constexpr NamingRow kUMCNames[] = {
    {4,      {1},               "U5D"},
    {4,      {2},               "U5S"},
    {4,      ModelSet::Other(), "Pentium class"},  // unlike the 486 rows of the other vendors
};
// clang-format on

}  // namespace

// The letters UMC and a blank, three times: the last blank belongs to the id.
std::string UMCVendorId() { return "UMC UMC UMC "; }

std::string UMCShortName() { return "UMC "; }

std::string UMCProcessorName() {
  const int32_t family = CpuFamily();
  const int32_t model = CpuModel();
  return NameFromTable(kUMCNames, family, model);
}

}  // namespace quarzel
