// Recording a processor: its CPUID answers in the text form that --replay
// reads, so that a machine at hand can be replayed anywhere with the same
// report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CpuidRecording.h"

namespace quarzel {

// The most leaves recorded of each range, standard and extended: a processor
// or a hypervisor that reports an absurd highest leaf must not fill a disk.
constexpr uint32_t kMaxRecordedLeaves = 64;

struct CpuidRecord {
  CpuidRecording leaves;           // nullopt: the processor has no CPUID
  std::vector<std::string> notes;  // one sentence for each range the cap cut
};

// Executes CPUID on `machine`: every standard leaf from 0 to the highest it
// reports, every extended leaf from 0x80000000 to the highest extended one
// (only 0x80000000 itself when that answers no extended range), each range
// cut after kMaxRecordedLeaves. Leaf 2 is read as the program reads it: when
// the low byte of its first answer is 2 or more, it runs that many times
// again, and the last answer is kept.
CpuidRecord RecordCpuid(Machine& machine);

// The recording as a file: comment lines naming the program, `recordedOn`,
// the vendor id and the signature, and every cut; then one
// "CPUID LLLLLLLL: EAX-EBX-ECX-EDX" line per leaf, in leaf order.
std::string RecordingText(const CpuidRecord& record, const std::string& recordedOn);

}  // namespace quarzel
