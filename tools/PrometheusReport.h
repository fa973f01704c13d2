// quarzel-report --prometheus: the report's values in Prometheus' text
// exposition format, for node_exporter's textfile collector.
#pragma once

#include <string>
#include <string_view>

#include "tools/ReportModel.h"

namespace quarzel {

// Every metric is a gauge named quarzel_..., in base units (_bytes, _hertz);
// the identity is one _info metric whose labels are the facts that are known.
std::string ReportPrometheus(const ReportModel& model);

// A label value: a backslash, a quotation mark and a line feed escaped as
// the format asks (\\ \" \n); every byte outside ASCII taken as the
// character of that number (as JSON's \u00XX does), so the text is UTF-8.
std::string PrometheusLabelValue(std::string_view text);

}  // namespace quarzel
