/*
 * Supplies the vendor id, the short name and the processor name for IDT processors. The name is
 * looked up by family and model in a constant table that has rows for family 5 only.
 */
#include "processor/IDT.h"

#include "processor/Facade.h"
#include "processor/NamingTable.h"

namespace quarzel {

namespace {

// clang-format off
//   family  models             name
constexpr NamingRow kIDTNames[] = {
    {5,      {4},               "C6"},
    {5,      {8},               "C2"},
    {5,      {9},               "C3"},
    {5,      ModelSet::Other(), "Pentium class"},
};
// clang-format on

}  // namespace

std::string IDTVendorId() { return "CentaurHauls"; }

std::string IDTShortName() { return "IDT "; }

std::string IDTProcessorName() {
  // Either value is -1 when the processor has no CPUID.
  const int32_t family = CpuFamily();
  const int32_t model = CpuModel();
  return NameFromTable(kIDTNames, family, model);
}

}  // namespace quarzel
