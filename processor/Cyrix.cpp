/*
 * Supplies the vendor id, the short name and the processor name for Cyrix processors. The name is
 * looked up by family and model, both fetched through the facade on each call, in a constant table
 * covering families 4 to 6.
 */
#include "processor/Cyrix.h"

#include "processor/Facade.h"
#include "processor/NamingTable.h"

namespace quarzel {

namespace {

// clang-format off
//   family  models             name
constexpr NamingRow kCyrixNames[] = {
    {4,      {4},               "Media GX"},
    {4,      {9},               "Cx5x86"},
    {4,      ModelSet::Other(), "486 class"},
    {5,      {2},               "6x86"},
    {5,      {4},               "GXm"},
    {5,      ModelSet::Other(), "Pentium class"},
    {6,      {0},               "6x86MX"},
    {6,      {5},               "VIA Cyrix III"},
    {6,      ModelSet::Other(), "M2 Class"},
};
// clang-format on

}  // namespace

std::string CyrixVendorId() { return "CyrixInstead"; }

// Ends in a space because CpuFullName adds no separator of its own.
std::string CyrixShortName() { return "Cyrix "; }

std::string CyrixProcessorName() {
  const int32_t family = CpuFamily();
  const int32_t model = CpuModel();
  return NameFromTable(kCyrixNames, family, model);
}

}  // namespace quarzel
