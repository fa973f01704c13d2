// quarzel-report --json: the report's values as one JSON object.
#pragma once

#include <string>

#include "tools/ReportModel.h"

namespace quarzel {

// Format 3 (quarzel-report/3): "format", "program", the window's facts in
// "processor" and "system" as format 2 has them, the processor's further
// facts in "beyond" (format 2's four, then stepping, features, x86_64_level,
// microarchitecture, codename, packages, cores, logical_processors,
// core_types, caches, tsc_mhz), where the clock came from in "clock"
// {"source", "measured_at"}, then "controls" [{"name", "caption",
// "enabled"}...] and "report" [lines]. null where there is no value. Plain
// ASCII: every text goes through JsonString.
std::string ReportJson(const ReportModel& model);

}  // namespace quarzel
