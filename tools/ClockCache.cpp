#include "tools/ClockCache.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/Unit1.h"
#include "platform/PrivateFile.h"
#include "platform/ReportFile.h"
#include "processor/Cpuid.h"
#include "tools/CpuidIdentity.h"
#include "tools/CpuidRecorder.h"
#include "tools/Escaping.h"
#include "tools/Report.h"
#include "tools/UtcTime.h"
#include "tools/VirtualClockMachine.h"

namespace quarzel {

namespace {

constexpr char kFormat[] = "quarzel-clock/1";
// The rates --mhz takes: 1 MHz to 1,000,000 MHz.
constexpr uint64_t kLowestHz = 1'000'000;
constexpr uint64_t kHighestHz = 1'000'000'000'000;
// The last second of the year 9999, which every date form here holds.
constexpr int64_t kLatestTime = 253'402'300'799;
// A cache file is a few hundred bytes; anything much larger is not one.
constexpr size_t kLargestFile = 4096;
// The rate a report without a measurement is built at: any rate would do,
// as none of its figures is shown.
constexpr uint64_t kNominalHz = 1'000'000'000;

// The model's clock figures of the cache fields.
constexpr std::optional<Figure> WindowCaches::*kCacheClocks[] = {&WindowCaches::l1SpeedMhz,
                                                                 &WindowCaches::l2SpeedMhz};

// Everything of the text before the measurement: what it is valid for.
std::string KeyText(const ClockKey& key) {
  char signature[16];
  std::snprintf(signature, sizeof signature, "%08X", key.signature);
  return std::string("# quarzel-report: the clock measured this boot; safe to remove\n") +
         "format " + kFormat + "\n" + "version " + HexEscaped(key.version, "\\") + "\n" + "boot " +
         HexEscaped(key.boot, "\\") + "\n" + "signature " + signature + "\n" + "brand " +
         HexEscaped(key.brand, "\\") + "\n" + "processors " + std::to_string(key.processors) + "\n";
}

// The number after "name " up to the line's end, moving `rest` past it.
std::optional<uint64_t> NumberLine(std::string_view& rest, std::string_view name) {
  if (!rest.starts_with(name) || rest.substr(name.size(), 1) != " ") return std::nullopt;
  rest.remove_prefix(name.size() + 1);
  uint64_t value = 0;
  const auto [stop, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc() || stop == rest.data() || stop == rest.data() + rest.size() ||
      *stop != '\n') {
    return std::nullopt;
  }
  rest.remove_prefix(static_cast<size_t>(stop - rest.data()) + 1);
  return value;
}

// A figure the window shows as a rate in whole kHz; nullopt when it is no
// figure in range.
std::optional<uint64_t> RateOf(const std::optional<Figure>& figure) {
  if (!figure || !std::isfinite(figure->value)) return std::nullopt;
  const double kilohertz = std::round(figure->value * 1000.0);
  if (kilohertz < kLowestHz / 1000.0 || kilohertz > kHighestHz / 1000.0) return std::nullopt;
  return static_cast<uint64_t>(kilohertz) * 1000;
}

// The report of the recorded processors, built on `host` on virtual clocks
// at `timeStampHz`.
ReportModel ReportAtRate(Machine& host, uint64_t timeStampHz, const CpuidRecord& record,
                         ClockShown clock = ClockShown::Measured) {
  VirtualClockMachine machine(host, timeStampHz);
  return BuildReport(machine, record.processors.value_or(MachineAnswers{}), record.skipped, clock);
}

// The same report lines and clock figures.
bool SameClock(const ReportModel& a, const ReportModel& b) {
  if (a.lines != b.lines || a.window.clockMhz != b.window.clockMhz) return false;
  for (const auto field : kCacheClocks) {
    if (a.window.caches.*field != b.window.caches.*field) return false;
  }
  return true;
}

// The rate that gives, on virtual clocks, the very report start-up measured:
// the clock field's figure (the first measurement, which later rules may
// keep), else `lastSpeed`, the last figure measured. The processors whose
// rules measure again over a shorter tick-counted interval read that figure
// a little low, so neither rate may give it back: then nothing is kept, and
// every run measures.
std::optional<uint64_t> ReproducingRate(Machine& host, const CpuidRecord& record,
                                        const ReportModel& measured,
                                        const std::optional<Figure>& lastSpeed) {
  for (const std::optional<Figure>& figure : {measured.window.clockMhz, lastSpeed}) {
    const std::optional<uint64_t> rate = RateOf(figure);
    if (rate && SameClock(ReportAtRate(host, *rate, record), measured)) return rate;
  }
  return std::nullopt;
}

// Keeps the measurement; a cache that cannot be written only means the next
// run measures again.
void Store(Machine& host, const std::string& path, const ClockKey& key, const CpuidRecord& record,
           const ReportModel& report, const std::optional<Figure>& lastSpeed) {
  const std::optional<uint64_t> rate = ReproducingRate(host, record, report, lastSpeed);
  if (!rate) return;
  try {
    RemoveOthersFile(path);
    WriteReportFile(path, ClockCacheText(key, {*rate, report.window.clock.measuredAt}));
  } catch (const std::exception&) {
  }
}

}  // namespace

std::optional<ClockKey> HostClockKey(Machine& host) {
  std::optional<std::string> boot = BootIdentity();
  if (!boot) return std::nullopt;
  ClockKey key{std::move(*boot), 0, "", host.SystemInfo().numberOfProcessors, QUARZEL_VERSION};
  const ScopedMachine installed(host);
  if (CpuidAvailable() && host.Cpuid(0).EAX >= 1) key.signature = host.Cpuid(1).EAX;
  key.brand = ReadCpuidIdentity().brandString.value_or("");
  return key;
}

std::string ClockCacheText(const ClockKey& key, const ClockMeasurement& measurement) {
  return KeyText(key) + "tsc_hz " + std::to_string(measurement.timeStampHz) + "\n" +
         "measured_at " + std::to_string(measurement.measuredAt) + "\n";
}

std::optional<ClockMeasurement> ParseClockCache(std::string_view text, const ClockKey& key) {
  const std::string expected = KeyText(key);
  if (!text.starts_with(expected)) return std::nullopt;
  std::string_view rest = text.substr(expected.size());
  const std::optional<uint64_t> rate = NumberLine(rest, "tsc_hz");
  const std::optional<uint64_t> time = NumberLine(rest, "measured_at");
  if (!rate || !time || !rest.empty() || *rate < kLowestHz || *rate > kHighestHz ||
      *rate % 1000 != 0 || *time == 0 || *time > static_cast<uint64_t>(kLatestTime)) {
    return std::nullopt;
  }
  const ClockMeasurement measurement{*rate, static_cast<int64_t>(*time)};
  // Exactly the form written: no leading zeros, no sign.
  if (ClockCacheText(key, measurement) != text) return std::nullopt;
  return measurement;
}

ReportModel HostReport(Machine& host, Measure measure, const std::optional<std::string>& folder) {
  // Every logical processor the program may run on, asked in turn.
  const CpuidRecord record = RecordCpuid(host);
  if (measure == Measure::Never) {
    return ReportAtRate(host, kNominalHz, record, ClockShown::NotMeasured);
  }
  const std::optional<ClockKey> key =
      measure == Measure::Cached && folder ? HostClockKey(host) : std::nullopt;
  const MachineAnswers answers = record.processors.value_or(MachineAnswers{});
  if (!key || !PrepareOwnFolder(*folder)) return BuildReport(host, answers, record.skipped);
  const std::string path = *folder + "/" + kClockCacheName;
  if (const std::optional<std::string> text = ReadOwnFile(path, kLargestFile)) {
    if (const std::optional<ClockMeasurement> cached = ParseClockCache(*text, *key)) {
      ReportModel report = ReportAtRate(host, cached->timeStampHz, record);
      report.window.clock = {ClockOrigin::Kind::Cached, cached->measuredAt};
      return report;
    }
  }
  ReportModel report = BuildReport(host, answers, record.skipped);
  // The clock as start-up last measured it, which no field may show.
  const std::optional<Figure> lastSpeed = FigureOf(SpeedText, host.DecimalSeparator());
  Store(host, path, *key, record, report, lastSpeed);
  return report;
}

}  // namespace quarzel
