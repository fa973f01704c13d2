/*
 * Builds the JSON report from the inside out: small functions turn facts into finished JSON text,
 * and Object and Array join such texts without looking into them. Text escapes strings, Number and
 * Boolean write bare values, and a missing optional becomes null. Because finished text is never
 * indented again, each caller passes the indentation of the depth where its value will stand.
 * ReportJson puts the sections together last.
 */
#include "tools/JsonReport.h"

#include <charconv>

#include "tools/Escaping.h"
#include "tools/UtcTime.h"

namespace quarzel {

namespace {

constexpr char kFormat[] = "quarzel-report/3";

// A JSON value, already written.
using Json = std::string;
constexpr char kNull[] = "null";

Json Boolean(bool value) { return value ? "true" : "false"; }
// Without this overload a literal would convert equally well to std::string and to the optional
// string, and the call would be ambiguous.
Json Text(const char* text) { return JsonString(text); }
Json Text(const std::string& text) { return JsonString(text); }
Json Text(const std::optional<std::string>& text) { return text ? JsonString(*text) : kNull; }
// The digits go in as they are, without quotation marks, so they must already form a JSON number.
Json Number(const std::optional<Figure>& figure) { return figure ? figure->digits : kNull; }
template <typename Integer>
Json Number(const std::optional<Integer>& value) {
  return value ? std::to_string(*value) : kNull;
}
// Chosen over the template for a double, to write the shortest digits that read back to the same
// value instead of to_string's fixed six decimals.
Json Number(const std::optional<double>& value) {
  if (!value) return kNull;
  char text[32];
  return Json(text, std::to_chars(text, text + sizeof text, *value).ptr);
}

// Members of one object, in order; written on one line, or one a line.
class Object {
 public:
  // `value` must be finished JSON, since it is written unescaped; only the name is escaped later.
  // Names are not checked for duplicates. Returning the object lets calls be chained, even on a
  // temporary, which lives until the whole expression ends.
  Object& Add(const char* name, Json value) {
    members_.emplace_back(name, std::move(value));
    return *this;
  }
  Json Inline() const {
    std::string json = "{";
    for (const auto& [name, value] : members_) {
      // Beyond the opening brace, any length means a member is already there and a comma is due.
      json += (json.size() > 1 ? ", " : "") + JsonString(name) + ": " + value;
    }
    return json + "}";
  }
  // `indent` is that of the line the object starts on: members go two blanks deeper and the
  // closing brace returns to it. A nested value must have been written for the deeper level, so
  // Processor passes four blanks for "features" and two for itself.
  Json Lines(const std::string& indent) const {
    std::string json = "{";
    const char* separator = "\n";
    for (const auto& [name, value] : members_) {
      json += separator + indent + "  " + JsonString(name) + ": " + value;
      separator = ",\n";
    }
    return json + "\n" + indent + "}";
  }

 private:
  std::vector<std::pair<std::string, Json>> members_;
};

// Values one a line; an empty list as [].
Json Array(const std::vector<Json>& values, const std::string& indent) {
  // Keeps an empty list on one line; the code below would put the closing bracket on a line of its
  // own.
  if (values.empty()) return "[]";
  std::string json = "[";
  const char* separator = "\n";
  for (const Json& value : values) {
    json += separator + indent + "  " + value;
    separator = ",\n";
  }
  return json + "\n" + indent + "]";
}

// Pairs a JSON name with a pointer to the member holding its value, so that one loop in Processor
// writes them all.
struct FeatureField {
  const char* name;
  bool WindowFeatures::*value;
};
// The order here is the order in the output. A new flag needs only a new row, but a changed name
// changes the format for its readers.
const FeatureField kFeatureFields[] = {
    {"mmx", &WindowFeatures::mmx},
    {"mmx_ext", &WindowFeatures::mmxExt},
    {"sse", &WindowFeatures::sse},
    {"sse2", &WindowFeatures::sse2},
    {"amd_3dnow", &WindowFeatures::amd3dnow},
    {"amd_3dnow_ext", &WindowFeatures::amd3dnowExt},
    {"serial_number", &WindowFeatures::serialNumber},
    {"acpi", &WindowFeatures::acpi},
};

// As FeatureField, for figures that may be missing; Number turns those into null.
struct CacheField {
  const char* name;
  std::optional<Figure> WindowCaches::*value;
};
const CacheField kCacheFields[] = {
    {"l1_code_kb", &WindowCaches::l1CodeKb},     {"l1_data_kb", &WindowCaches::l1DataKb},
    {"l1_total_kb", &WindowCaches::l1TotalKb},   {"l2_kb", &WindowCaches::l2Kb},
    {"l1_speed_mhz", &WindowCaches::l1SpeedMhz}, {"l2_speed_mhz", &WindowCaches::l2SpeedMhz},
};

// The nested objects are written first, because Add takes finished text. Family, model and
// signature always have a number here, while the stepping and the clock may be null.
Json Processor(const WindowFacts& window) {
  Object features;
  for (const FeatureField& field : kFeatureFields) {
    features.Add(field.name, Boolean(window.features.*field.value));
  }
  Object caches;
  for (const CacheField& field : kCacheFields) {
    caches.Add(field.name, Number(window.caches.*field.value));
  }
  Object processor;
  processor.Add("vendor_id", Text(window.vendorId))
      .Add("vendor", Text(window.vendor))
      .Add("name", Text(window.name))
      .Add("family", std::to_string(window.family))
      .Add("model", std::to_string(window.model))
      .Add("stepping", Number(window.Stepping()))
      .Add("codename", Text(window.codename))
      .Add("stepping_name", Text(window.steppingName))
      .Add("clock_mhz", Number(window.clockMhz))
      .Add("features", features.Lines("    "))
      .Add("caches", caches.Lines("    "))
      .Add("serial_number", Text(window.serialNumber))
      .Add("signature", std::to_string(window.signature));
  return processor.Lines("  ");
}

Json System(const SystemReport& system) {
  Object os;
  os.Add("name", Text(system.osName)).Add("build", Text(system.osBuild));
  Object object;
  object.Add("os", os.Inline())
      .Add("memory_total_mb", Number(system.memoryTotalMb))
      .Add("memory_free_mb", Number(system.memoryFreeMb));
  return object.Lines("  ");
}

// A cache without a ways value gets null here, where the details text shows "full". Inline keeps
// each cache on one line of its list.
Json Cache(const CacheFacts& cache) {
  return Object()
      .Add("level", std::to_string(cache.level))
      .Add("type", Text(CacheTypeName(cache.type)))
      .Add("size_kb", std::to_string(cache.sizeKb))
      .Add("ways", Number(cache.ways))
      .Add("line_bytes", std::to_string(cache.lineBytes))
      .Add("sets", std::to_string(cache.sets))
      .Add("shared_by", std::to_string(cache.sharedBy))
      .Add("instances", std::to_string(cache.instances))
      .Inline();
}

// The indentation is a parameter because the list stands at two depths: four blanks directly in
// "beyond", eight inside a core type.
Json Caches(const std::vector<CacheFacts>& caches, const std::string& indent) {
  std::vector<Json> values;
  for (const CacheFacts& cache : caches) values.push_back(Cache(cache));
  return Array(values, indent);
}

Json Beyond(const ProcessorFacts& facts) {
  // Stays null when the features are not known; a known but empty list becomes [], so a reader can
  // tell the two apart.
  Json features = kNull;
  if (facts.features) {
    std::vector<Json> names;
    for (const std::string& name : *facts.features) names.push_back(JsonString(name));
    features = Array(names, "    ");
  }
  // Core types have no null: without any, the member is an empty list.
  std::vector<Json> coreTypes;
  for (const CoreTypeFacts& type : facts.coreTypes) {
    coreTypes.push_back(Object()
                            .Add("kind", Text(CoreKindName(type.kind)))
                            .Add("microarchitecture", Text(type.microarchitecture))
                            .Add("cores", std::to_string(type.cores))
                            .Add("logical_processors", std::to_string(type.logicalProcessors))
                            .Add("caches", Caches(type.caches, "        "))
                            .Lines("      "));
  }
  Object object;
  object.Add("brand_string", Text(facts.brandString))
      .Add("family", Number(facts.family))
      .Add("model", Number(facts.model))
      .Add("hypervisor_vendor_id", Text(facts.hypervisorVendorId))
      .Add("stepping", Number(facts.stepping))
      .Add("features", features)
      .Add("x86_64_level", facts.x86_64Level ? Text(LevelName(*facts.x86_64Level)) : kNull)
      .Add("microarchitecture", Text(facts.microarchitecture))
      .Add("codename", Text(facts.codename))
      .Add("packages", Number(facts.packages))
      .Add("cores", Number(facts.cores))
      .Add("logical_processors", Number(facts.logicalProcessors))
      .Add("logical_processors_read", Number(facts.logicalProcessorsRead))
      .Add("core_types", Array(coreTypes, "    "))
      .Add("caches", Caches(facts.caches, "    "))
      .Add("tsc_mhz", Number(facts.tscMhz));
  return object.Lines("  ");
}

// "measured" and when, "cached" and when, or "not measured".
Json Clock(const ClockOrigin& clock) {
  using Kind = ClockOrigin::Kind;
  // The time is read only when the clock was measured or cached; otherwise measuredAt is left
  // alone and null is written.
  return Object()
      .Add("source", Text(clock.kind == Kind::Measured ? "measured"
                          : clock.kind == Kind::Cached ? "cached"
                                                       : "not measured"))
      .Add("measured_at",
           clock.kind == Kind::NotMeasured ? kNull : Text(UtcTimeText(clock.measuredAt)))
      .Inline();
}

}  // namespace

// Controls and report lines keep the order of the model. The outermost object starts at the
// margin, so its sections are written for two blanks, and a line feed ends the text.
std::string ReportJson(const ReportModel& model) {
  std::vector<Json> controls;
  for (const ControlState& control : model.controls) {
    controls.push_back(Object()
                           .Add("name", Text(control.name))
                           .Add("caption", Text(control.caption))
                           .Add("enabled", Boolean(control.enabled))
                           .Inline());
  }
  std::vector<Json> lines;
  for (const std::string& line : model.lines) lines.push_back(Text(line));
  // QUARZEL_VERSION has to be defined as a string when this is compiled.
  return Object()
             .Add("format", Text(kFormat))
             .Add("program", Object()
                                 .Add("name", Text("quarzel-report"))
                                 .Add("version", Text(QUARZEL_VERSION))
                                 .Inline())
             .Add("processor", Processor(model.window))
             .Add("system", System(model.system))
             .Add("beyond", Beyond(model.processor))
             .Add("clock", Clock(model.window.clock))
             .Add("controls", Array(controls, "  "))
             .Add("report", Array(lines, "  "))
             .Lines("") +
         "\n";
}

}  // namespace quarzel
