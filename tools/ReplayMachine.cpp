#include "tools/ReplayMachine.h"

#include "platform/WinApi.h"
#include "processor/Features.h"
#include "processor/Vendor.h"

namespace quarzel {

namespace {

// What the system information says of the recorded processor: the type as
// the fallback naming reads it, by the recorded family. A processor without
// CPUID cannot tell its family; it is taken for the last generation without
// it, a 486.
struct ProcessorFields {
  uint32_t type = PROCESSOR_INTEL_486;
  uint16_t level = 4;
  uint16_t revision = 0;
};

ProcessorFields RecordedProcessorFields(const CpuidRecording& recording) {
  ProcessorFields fields;
  if (!recording) return fields;
  const uint32_t signature = recording->front().Ask(1).EAX;
  const int32_t family = SigFamily(signature);
  fields.type = family >= 5 ? PROCESSOR_INTEL_PENTIUM : PROCESSOR_INTEL_486;
  fields.level = static_cast<uint16_t>(family);
  fields.revision = static_cast<uint16_t>(SigModel(signature) << 8 | SigStepping(signature));
  return fields;
}

}  // namespace

std::optional<std::string> RecordedVendorId(const CpuidRecording& recording) {
  if (!recording) return std::nullopt;
  const std::string vendor = VendorIdText(recording->front().Ask(0));
  return vendor.substr(0, vendor.find('\0'));
}

ReplayMachine::ReplayMachine(const CpuidRecording& recording, uint32_t megahertz, Machine& host)
    : VirtualClockMachine(
          host, uint64_t{megahertz} * 1'000'000,
          recording ? SimulatedMachine(*recording) : SimulatedMachine(FlagsModel::i80486)) {
  processorKey_["~MHz"] = RegistryValue{REG_DWORD, "", megahertz};
  if (const std::optional<std::string> vendor = RecordedVendorId(recording)) {
    processorKey_["VendorIdentifier"] = RegistryValue{REG_SZ, *vendor, 0};
  }
  const ProcessorFields fields = RecordedProcessorFields(recording);
  processor_.systemFacts.processorType = fields.type;
  processor_.systemFacts.processorLevel = fields.level;
  processor_.systemFacts.processorRevision = fields.revision;
}

SystemFacts ReplayMachine::SystemInfo() {
  SystemFacts facts = inner_.SystemInfo();
  facts.processorArchitecture = 0;  // the recorded processors are 32-bit x86
  facts.processorType = processor_.systemFacts.processorType;
  facts.processorLevel = processor_.systemFacts.processorLevel;
  facts.processorRevision = processor_.systemFacts.processorRevision;
  return facts;
}

std::optional<RegistryKeyValues> ReplayMachine::RegistryKey(RegistryRoot root,
                                                            const std::string& path) {
  if (root == RegistryRoot::LocalMachine && EqualsIgnoringCase(path, kProcessorRegistryKey)) {
    return processorKey_;
  }
  return inner_.RegistryKey(root, path);
}

}  // namespace quarzel
