// quarzel-report --details: the processor's facts as text to read, one fact a
// line, the caches as a small table and the features wrapped.
#pragma once

#include <string>
#include <vector>

#include "tools/ReportModel.h"

namespace quarzel {

// The lines, without line ends; "unknown" where a fact is not known, as
// JSON's null.
std::vector<std::string> ReportDetails(const ReportModel& model);

}  // namespace quarzel
