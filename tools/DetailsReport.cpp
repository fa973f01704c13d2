/*
 * Turns a ReportModel into readable lines in one pass, appending to a single vector in reading
 * order. Single facts go through Shown, which settles how a missing value looks, and then Line,
 * which puts the values in one column. Caches and features do not fit that shape, so CacheTable
 * and Wrapped add several lines under a heading of their own.
 */
#include "tools/DetailsReport.h"

#include <charconv>

namespace quarzel {

namespace {

constexpr size_t kLabelWidth = 22;
constexpr size_t kLineWidth = 80;
constexpr char kUnknown[] = "unknown";

std::string Shown(const std::optional<std::string>& text) { return text ? *text : kUnknown; }
template <typename Integer>
std::string Shown(const std::optional<Integer>& value) {
  return value ? std::to_string(*value) : kUnknown;
}
// Overload resolution prefers this to the template for a double, so the text is the shortest that
// reads back to the same value: 2096.898, where to_string would give 2096.898000.
std::string Shown(const std::optional<double>& value) {
  if (!value) return kUnknown;
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, *value).ptr);
}

void Line(std::vector<std::string>& out, const std::string& label, const std::string& value) {
  // The value starts after kLabelWidth characters: "Vendor ID" has 9, so 22 - 9 - 1 gives 12
  // blanks. A label of 21 characters or more gets one blank, which also keeps the unsigned
  // subtraction from wrapping.
  const size_t blanks = label.size() + 1 < kLabelWidth ? kLabelWidth - label.size() - 1 : 1;
  out.push_back(label + ":" + std::string(blanks, ' ') + value);
}

std::string Padded(const std::string& text, size_t width) {
  return text.size() < width ? text + std::string(width - text.size(), ' ') : text + " ";
}

// One row a cache: level, type, size, ways, line, sets, shared by,
// instances; the columns as wide as their widest cell.
void CacheTable(std::vector<std::string>& out, const std::vector<CacheFacts>& caches) {
  std::vector<std::vector<std::string>> rows = {
      {"Level", "Type", "Size", "Ways", "Line", "Sets", "Shared by", "Instances"}};
  for (const CacheFacts& cache : caches) {
    rows.push_back({"L" + std::to_string(cache.level), CacheTypeName(cache.type),
                    std::to_string(cache.sizeKb) + " KB",
                    cache.ways ? std::to_string(*cache.ways) : "full",
                    std::to_string(cache.lineBytes) + " B", std::to_string(cache.sets),
                    std::to_string(cache.sharedBy), std::to_string(cache.instances)});
  }
  // Sized by the heading row, so a row with more cells than that would index past the end of
  // widths.
  std::vector<size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    // The 2 extra leave at least two blanks after the widest cell: "Instances", 9 long, makes a
    // column of at least 11.
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size() + 2);
  }
  for (const auto& row : rows) {
    std::string line = "  ";
    for (size_t i = 0; i < row.size(); ++i) line += Padded(row[i], widths[i]);
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back(line);
  }
}

// The names, as many a line as fit in kLineWidth, each line indented.
void Wrapped(std::vector<std::string>& out, const std::vector<std::string>& names) {
  std::string line = " ";
  for (const std::string& name : names) {
    // A line of 70 takes a name of 9 (70 + 1 + 9 = 80), but a name of 10 starts a new line. The
    // size test keeps a name too long for any line from pushing a blank line first; it is written
    // whole.
    if (line.size() > 1 && line.size() + 1 + name.size() > kLineWidth) {
      out.push_back(line);
      line = " ";
    }
    line += " " + name;
  }
  if (line.size() > 1) out.push_back(line);
}

}  // namespace

std::vector<std::string> ReportDetails(const ReportModel& model) {
  const WindowFacts& window = model.window;
  const ProcessorFacts& facts = model.processor;
  std::vector<std::string> out;
  Line(out, "Vendor ID", window.vendorId);
  Line(out, "Brand string", Shown(facts.brandString));
  Line(out, "Family", Shown(facts.family));
  Line(out, "Model", Shown(facts.model));
  Line(out, "Stepping", Shown(facts.stepping));
  Line(out, "Microarchitecture", Shown(facts.microarchitecture));
  Line(out, "Codename", Shown(facts.codename));
  // Without a level, known features mean the processor was read and has none; without features
  // too, nothing can be said.
  Line(out, "x86-64 level",
       facts.x86_64Level ? LevelName(*facts.x86_64Level)
                         : (facts.features ? "none (no long mode)" : kUnknown));
  Line(out, "Hypervisor",
       !facts.hypervisorVendorId           ? "none"
       : facts.hypervisorVendorId->empty() ? "present, without a vendor id"
                                           : *facts.hypervisorVendorId);
  Line(out, "Packages", Shown(facts.packages));
  Line(out, "Cores", Shown(facts.cores));
  Line(out, "Logical processors", Shown(facts.logicalProcessors));
  // Two missing counts compare equal, so the line is left out then as well.
  if (facts.logicalProcessorsRead != facts.logicalProcessors) {
    Line(out, "Facts read from", Shown(facts.logicalProcessorsRead) + " logical processors only");
  }
  for (const CoreTypeFacts& type : facts.coreTypes) {
    Line(out, std::string("Core type ") + CoreKindName(type.kind),
         std::to_string(type.cores) + " cores, " + std::to_string(type.logicalProcessors) +
             " logical processors, " + Shown(type.microarchitecture));
  }
  Line(out, "Clock (measured)",
       window.clockMhz                                       ? window.clockMhz->digits + " MHz"
       : window.clock.kind == ClockOrigin::Kind::NotMeasured ? "not measured"
                                                             : kUnknown);
  Line(out, "TSC (stated)", facts.tscMhz ? Shown(facts.tscMhz) + " MHz" : "not stated");
  // Both pairs must deduce the same type for the braced list to compile, so the two memory fields
  // need one common type.
  for (const auto& [label, bytes] : {std::pair{"Memory total", model.system.memoryTotalBytes},
                                     std::pair{"Memory free", model.system.memoryFreeBytes}}) {
    Line(out, label, bytes ? std::to_string(*bytes) + " bytes" : kUnknown);
  }
  if (facts.caches.empty()) {
    Line(out, "Caches", kUnknown);
  } else {
    out.push_back("Caches:");
    CacheTable(out, facts.caches);
  }
  // A missing list is "unknown", an empty one "none".
  if (!facts.features || facts.features->empty()) {
    Line(out, "Features", facts.features ? "none" : kUnknown);
  } else {
    out.push_back("Features:");
    Wrapped(out, *facts.features);
  }
  return out;
}

}  // namespace quarzel
