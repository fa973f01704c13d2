/*
 * Supplies the vendor id, the short name and the processor name for AMD processors. The processor
 * name comes from matching the family and model, read through the facade, against a constant table
 * of families, model sets and names. Nothing is cached here, so a call for the name asks the
 * processor again.
 */
#include "processor/AMD.h"

#include "processor/Facade.h"
#include "processor/NamingTable.h"

namespace quarzel {

namespace {

// clang-format off
//   family  models             name
constexpr NamingRow kAMDNames[] = {
    {4,      {3, 7, 8, 9},      "Am486"},
    {4,      {14, 15},          "Am5x86"},
    {4,      ModelSet::Other(), "486 class"},
    {5,      {0},               "K5 (Model 0)"},
    {5,      {1},               "K5 (Model 1)"},
    {5,      {2},               "K5 (Model 2)"},
    {5,      {3},               "K5 (Model 3)"},
    {5,      {6},               "K6 (Model 6)"},
    {5,      {7},               "K6 (Model 7)"},
    {5,      {8},               "K6-2"},
    {5,      {9},               "K6-III"},
    {5,      {13},              "K6-2+/K6-III+"},
    {5,      ModelSet::Other(), "Pentium class"},
    {6,      {1, 2, 4},         "Athlon"},
    {6,      {3},               "Duron"},
    {6,      ModelSet::Other(), "Athlon class"},
};
// clang-format on

}  // namespace

std::string AMDVendorId() { return "AuthenticAMD"; }

// The trailing space lets CpuFullName append the processor name directly, as in "AMD " + "Duron".
std::string AMDShortName() { return "AMD "; }

std::string AMDProcessorName() {
  // Without CPUID both values are -1, a family that no row lists.
  const int32_t family = CpuFamily();
  const int32_t model = CpuModel();
  return NameFromTable(kAMDNames, family, model);
}

}  // namespace quarzel
