/*
 * Names a Rise processor by looking up the current family and model in a small table of family 5
 * rows.
 */
#include "processor/Rise.h"

#include "processor/Facade.h"
#include "processor/NamingTable.h"

namespace quarzel {

namespace {

// clang-format off
//   family  models             name
constexpr NamingRow kRiseNames[] = {
    {5,      {0, 2},            "mP6"},
    {5,      ModelSet::Other(), "Pentium class"},
};
// clang-format on

}  // namespace

std::string RiseVendorId() { return "RiseRiseRise"; }

std::string RiseShortName() { return "Rise "; }

std::string RiseProcessorName() {
  const int32_t family = CpuFamily();
  const int32_t model = CpuModel();
  // In family 5, model 2 gives "mP6", while model 4 falls through to "Pentium class".
  return NameFromTable(kRiseNames, family, model);
}

}  // namespace quarzel
