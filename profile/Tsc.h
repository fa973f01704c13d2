// The time-stamp counter's frequency as the processor states it, beside
// (never instead of) the clock the program measures.
#pragma once

#include <optional>

#include "platform/CpuidAnswers.h"

namespace quarzel {

// In MHz: a hypervisor's leaf 40000010h (EAX, kHz) where one runs and states
// it, since a guest's counter runs as its hypervisor sets it; else leaf 15h,
// the crystal's frequency (ECX, Hz) times EBX/EAX, or where it names no
// crystal, leaf 16h's base frequency (EAX, MHz), which the counter runs at
// (Intel SDM vol. 2A, leaves 15H and 16H). nullopt where none is stated.
std::optional<double> StatedTscMhz(const ProcessorAnswers& processor);

}  // namespace quarzel
