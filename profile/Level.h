// The x86-64 microarchitecture level a processor reaches, by the lists of
// CPUID bits the x86-64 psABI gives for each level.
#pragma once

#include <optional>

#include "platform/CpuidAnswers.h"

namespace quarzel {

// 1 to 4 (x86-64-v1 .. x86-64-v4); nullopt for a processor below the first
// level: one without long mode.
std::optional<int> X86_64Level(const ProcessorAnswers& processor);

}  // namespace quarzel
