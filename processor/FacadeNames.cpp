/*
 * Picks the naming functions that belong to the processor's vendor and builds the short and full
 * names with them. The vendor kind serves as an index into a table of function pairs, so the rows
 * have to keep the order of the kinds.
 */
#include <span>

#include "processor/AMD.h"
#include "processor/Cyrix.h"
#include "processor/Facade.h"
#include "processor/IDT.h"
#include "processor/Intel.h"
#include "processor/NexGen.h"
#include "processor/Rise.h"
#include "processor/UMC.h"
#include "processor/Unknown.h"

namespace quarzel {

namespace {

// Both pointers are called without a null check, so a row must fill both.
struct VendorNaming {
  std::string (*shortName)();
  std::string (*processorName)();
};

// Indexed by TCpuVendorKind.
constexpr VendorNaming kNamingByKind[] = {
    {UnknownShortName, UnknownProcessorName},  // vkUnknown
    {IntelShortName, IntelProcessorName},      // vkIntel
    {AMDShortName, AMDProcessorName},          // vkAMD
    {CyrixShortName, CyrixProcessorName},      // vkCyrix
    {IDTShortName, IDTProcessorName},          // vkIDT
    {NexGenShortName, NexGenProcessorName},    // vkNexGen
    {UMCShortName, UMCProcessorName},          // vkUMC
    {RiseShortName, RiseProcessorName},        // vkRise
};

// A kind outside the table is named as an unknown vendor.
const VendorNaming& NamingOf(TCpuVendorKind kind) {
  const std::span<const VendorNaming> table(kNamingByKind);
  // The sign is tested before the cast, which would turn -1 into a huge index. With eight rows,
  // kind 8 already falls back.
  return kind >= 0 && static_cast<size_t>(kind) < table.size() ? table[kind] : table[vkUnknown];
}

}  // namespace

std::string CpuName() { return NamingOf(CpuVendor()).processorName(); }

std::string CpuFullName() {
  const VendorNaming& naming = NamingOf(CpuVendor());
  // A separate statement makes the processor name come first; the operands of + have no fixed
  // order of evaluation.
  const std::string name = naming.processorName();
  return naming.shortName() + name;
}

}  // namespace quarzel
