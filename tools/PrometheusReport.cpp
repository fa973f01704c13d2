/*
 * Writes the report in the Prometheus text format, appending one metric family after another to a
 * single string. A Family writes its header as soon as it is made and then a line per sample;
 * Gauge wraps this for families of one sample and leaves out unknown values entirely. Units are
 * converted to hertz and bytes on the way.
 */
#include "tools/PrometheusReport.h"

#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace quarzel {

namespace {

using Labels = std::vector<std::pair<const char*, std::string>>;

// One metric family: its HELP and TYPE lines, then its samples.
class Family {
 public:
  // The header goes out at once, so make a Family only when samples are to follow, and finish it
  // before making the next: both append to the same string. The string and the name must outlive
  // it.
  Family(std::string& out, const char* name, const char* help) : out_(out), name_(name) {
    out_ += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " gauge\n";
  }
  void Sample(const Labels& labels, const std::string& value) {
    out_ += name_;
    if (!labels.empty()) {
      const char* separator = "{";
      for (const auto& [label, text] : labels) {
        out_ += separator + std::string(label) + "=\"" + PrometheusLabelValue(text) + "\"";
        separator = ",";
      }
      out_ += "}";
    }
    out_ += " " + value + "\n";
  }

 private:
  std::string& out_;
  const char* name_;
};

std::string Value(double value) {
  // The format spells infinities this way, while to_chars would write "inf".
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  // Whole numbers as integers: a clock of 2096.898 MHz is 2096898000 Hz, not
  // 2096898000.0000002.
  if (std::isfinite(value) && std::fabs(value) < 9e15) {
    // Below 9e15 a double still holds every whole number exactly and the cast to long long cannot
    // overflow. The tolerance grows with the value: 2.5 is 0.5 from a whole number and stays 2.5,
    // but above 500000 the tolerance exceeds 0.5, so every such value is rounded.
    const double whole = std::round(value);
    if (std::fabs(value - whole) < 1e-6 * std::max(1.0, std::fabs(value))) {
      return std::to_string(static_cast<long long>(whole));
    }
  }
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A family of one sample, written only where the value is known.
template <typename Number>
void Gauge(std::string& out, const char* name, const char* help, const std::optional<Number>& value,
           double scale = 1) {
  // Returning before the Family is made leaves out the header too.
  if (!value) return;
  Family(out, name, help).Sample({}, Value(static_cast<double>(*value) * scale));
}

}  // namespace

// Makes a text of any bytes fit between the quotation marks of a label. A raw line feed would end
// the sample early, so it is escaped with the backslash and the quotation mark; other control
// bytes pass unchanged.
std::string PrometheusLabelValue(std::string_view text) {
  std::string value;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '"') {
      value += "\\\"";
    } else if (c == '\n') {
      value += "\\n";
    } else if (byte >= 0x80) {
      // Label values must be UTF-8, so a high byte is taken as the code point of the same number
      // and written as two bytes: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
      value += static_cast<char>(0xC0 | (byte >> 6));
      value += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      value += c;
    }
  }
  return value;
}

std::string ReportPrometheus(const ReportModel& model) {
  const ProcessorFacts& facts = model.processor;
  std::string out;

  // The vendor id is always a label; the others are added only where known, so the set of labels
  // varies between machines.
  Labels identity = {{"vendor_id", model.window.vendorId}};
  const std::pair<const char*, const std::optional<std::string>*> known[] = {
      {"brand", &facts.brandString},
      {"microarchitecture", &facts.microarchitecture},
      {"codename", &facts.codename},
  };
  for (const auto& [label, value] : known) {
    if (*value) identity.emplace_back(label, **value);
  }
  if (facts.x86_64Level) identity.emplace_back("x86_64_level", LevelName(*facts.x86_64Level));
  Family(out, "quarzel_processor_info", "The processor's identity as its labels; always 1.")
      .Sample(identity, "1");

  // Takes the figure's number, not its digits, because Gauge has to scale it from MHz to Hz.
  const std::optional<double> clock =
      model.window.clockMhz ? std::optional(model.window.clockMhz->value) : std::nullopt;
  Gauge(out, "quarzel_processor_clock_hertz", "The processor's clock as measured.", clock, 1e6);
  Gauge(out, "quarzel_processor_tsc_hertz",
        "The time-stamp counter's frequency as the processor states it.", facts.tscMhz, 1e6);
  Gauge(out, "quarzel_processor_packages", "Processor packages.", facts.packages);
  Gauge(out, "quarzel_processor_cores", "Processor cores.", facts.cores);
  Gauge(out, "quarzel_processor_logical_processors", "Logical processors.",
        facts.logicalProcessors);

  // Checked first so that no header is written when there are no core types.
  if (!facts.coreTypes.empty()) {
    Family sizes(out, "quarzel_processor_cache_size_bytes",
                 "The size of one instance of a cache, by core type, level and type.");
    for (const CoreTypeFacts& type : facts.coreTypes) {
      for (const CacheFacts& cache : type.caches) {
        sizes.Sample({{"core_type", CoreKindName(type.kind)},
                      {"level", std::to_string(cache.level)},
                      {"type", CacheTypeName(cache.type)}},
                     Value(cache.sizeKb * 1024.0));
      }
    }
  }

  Gauge(out, "quarzel_memory_total_bytes", "Physical memory.", model.system.memoryTotalBytes);
  Gauge(out, "quarzel_memory_free_bytes", "Physical memory free.", model.system.memoryFreeBytes);

  // Missing and empty lists are treated alike here: no family at all.
  if (facts.features && !facts.features->empty()) {
    Family flags(out, "quarzel_processor_feature",
                 "A feature the processor reports, by the name Linux gives it; always 1.");
    for (const std::string& name : *facts.features) flags.Sample({{"flag", name}}, "1");
  }
  return out;
}

}  // namespace quarzel
