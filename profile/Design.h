// The design of a processor: the microarchitecture of one logical processor's
// core and the code name of the product, from its vendor id and signature.
#pragma once

#include <optional>
#include <string>

#include "platform/CpuidAnswers.h"

namespace quarzel {

struct CoreDesign {
  std::optional<std::string> microarchitecture, codename;
};

// Each nullopt where the tables do not know it: a model they do not list
// gets nullopt, never a neighbour's name. On parts with two kinds of core
// (Intel leaf 1A, AMD leaf 80000026) the microarchitecture is that of the
// answering processor's own core.
CoreDesign IdentifyDesign(const ProcessorAnswers& processor);

}  // namespace quarzel
