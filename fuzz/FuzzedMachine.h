// The machine a profile fuzzing input describes, and the way back from a
// recorded machine to such an input (for the seed corpus).
//
// An input: one byte, the number of logical processors (0 to 255), then
// answers of 19 bytes each:
//
//   offset  size  meaning
//   0       1     the logical processor (value mod the number; none: ignored)
//   1       1     the leaf: below 40h the standard leaf of that number, 40h to
//                 7Fh the hypervisor's 40000000h + (value - 40h), from 80h the
//                 extended 80000000h + (value - 80h)
//   2       1     the subleaf
//   3       16    EAX, EBX, ECX, EDX, little-endian
//
// A question answered twice keeps its first answer, as in a recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/CpuidAnswers.h"

namespace quarzel::fuzz {

MachineAnswers DecodeMachine(const uint8_t* data, size_t size);

// The input for `machine`: its first 255 processors, the questions an input
// can ask (leaves the selector reaches, subleaves below 256).
std::string EncodeMachine(const MachineAnswers& machine);

}  // namespace quarzel::fuzz
