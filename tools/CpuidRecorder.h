// Recording a machine's processors: the CPUID answers of every logical
// processor the program may run on, with the subleaves each leaf defines, in
// the text form that --replay reads, so that a machine at hand can be
// replayed anywhere with the same report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CpuidRecording.h"

namespace quarzel {

// The most leaves recorded of each range, standard, hypervisor and extended:
// a processor or a hypervisor that reports an absurd highest leaf must not
// fill a disk.
constexpr uint32_t kMaxRecordedLeaves = 64;
// The most subleaves recorded of one leaf: a processor or a hypervisor that
// never ends a list of subleaves must not make the recording loop.
constexpr uint32_t kMaxRecordedSubleaves = 64;

struct CpuidRecord {
  CpuidRecording processors;       // nullopt: the processor has no CPUID
  uint32_t skipped = 0;            // logical processors the program may not run on
  std::vector<std::string> notes;  // one sentence for each cut and for the skipped, once
};

// Executes CPUID on every logical processor of `machine` that the program may
// run on, in turn, moving the calling thread there and back. On each: every
// standard leaf from 0 to the highest it reports, when leaf 1 says a
// hypervisor is present its leaves from 40000000 to the highest that leaf
// reports, and every extended leaf from 0x80000000 to the highest extended one
// (only 0x80000000 itself when that answers no extended range), each range cut
// after kMaxRecordedLeaves; of the leaves that have subleaves, those the leaf
// itself says it has (SubleafLeaf), each list cut after kMaxRecordedSubleaves.
// Leaf 2 is read as the program reads it: when the low byte of its first
// answer is 2 or more, it runs that many times again, and the last answer is
// kept. When the processors cannot be listed, the one the program runs on is
// recorded as number 0.
CpuidRecord RecordCpuid(Machine& machine);

// Whether the recorder reads subleaves of `leaf` (and marks them [SL NN]).
bool SubleafLeaf(uint32_t leaf);

// The recording as a file: comment lines naming the program, `recordedOn`,
// the first processor's vendor id and signature, the number of processors,
// every cut and the skipped; then a section per logical processor with one
// "CPUID LLLLLLLL: EAX-EBX-ECX-EDX" line per leaf and subleaf, in order.
std::string RecordingText(const CpuidRecord& record, const std::string& recordedOn);

}  // namespace quarzel
