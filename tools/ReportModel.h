// quarzel-report's values, built once and read by every writer (the 27-line
// text, the JSON, --details, --prometheus): the window's facts, the system's,
// and the facts of the processor the window does not show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ShownValues.h"
#include "profile/Caches.h"

namespace quarzel {

// Where the clock figures of a report come from (the shape --measure's
// kept measurement fills in).
struct ClockOrigin {
  enum class Kind {
    Measured,     // start-up measured them, at `measuredAt`
    Cached,       // this boot's earlier measurement, of `measuredAt`
    NotMeasured,  // nothing was measured: no figure
  };
  Kind kind = Kind::Measured;
  int64_t measuredAt = 0;  // seconds since 1970-01-01 00:00 UTC
};

// What the window shows of the processor, by the library's own values.
struct WindowFacts {
  std::string vendorId;
  std::string vendor;  // the vendor's short name, as info.txt's "cpuname2" line leads with
  std::string name;
  int32_t family = 0;
  int32_t model = 0;
  std::optional<std::string> codename;
  std::optional<std::string> steppingName;
  // The clock; nullopt where none is known.
  std::optional<Figure> clockMhz;
  ClockOrigin clock;
  WindowFeatures features;
  WindowCaches caches;
  std::optional<std::string> serialNumber;
  uint32_t signature = 0;
  // Leaf 1's stepping as the signature holds it; nullopt for signature 0.
  std::optional<int32_t> Stepping() const;
};

struct SystemReport {  // the operating system's facts as the report shows them
  std::string osName;
  std::optional<std::string> osBuild;  // on NT, the registry's build number
  // As the window shows them (whole megabytes from 10000 MB), and in bytes.
  std::optional<Figure> memoryTotalMb, memoryFreeMb;
  std::optional<uint64_t> memoryTotalBytes, memoryFreeBytes;
};

// One cache, per instance, as the profile room decodes it.
using CacheFacts = CacheLevel;

struct CoreTypeFacts {
  enum class Kind { General, Performance, Efficiency };
  Kind kind = Kind::General;
  std::optional<std::string> microarchitecture;
  uint32_t cores = 0;
  uint32_t logicalProcessors = 0;
  std::vector<CacheFacts> caches;
};

// The processor's facts the window does not show. Each optional is nullopt
// (null in JSON) where the processor does not state it or the program cannot
// tell it.
struct ProcessorFacts {
  std::optional<std::string> brandString;
  std::optional<int32_t> family, model, stepping;
  std::optional<std::string> hypervisorVendorId;
  std::optional<std::vector<std::string>> features;  // Linux's names, sorted
  std::optional<int> x86_64Level;                    // 1 to 4
  std::optional<std::string> microarchitecture, codename;
  std::optional<uint32_t> packages, cores, logicalProcessors;
  // The logical processors the facts were read from: fewer than
  // logicalProcessors where the program may not run on them all.
  std::optional<uint32_t> logicalProcessorsRead;
  std::vector<CoreTypeFacts> coreTypes;
  std::vector<CacheFacts> caches;
  std::optional<double> tscMhz;
};

// A control of the main window as start-up left it.
struct ControlState {
  std::string name;
  std::string caption;
  bool enabled = true;
};

struct ReportModel {
  WindowFacts window;
  SystemReport system;
  ProcessorFacts processor;
  // Every value control, as the window shows it, in the layout's order.
  std::vector<ControlState> controls;
  // The info file's lines, without line ends.
  std::vector<std::string> lines;
};

// The names the writers give the kinds and types.
const char* CacheTypeName(CacheType type);           // "data", "instruction", "unified"
const char* CoreKindName(CoreTypeFacts::Kind kind);  // "general", "performance", "efficiency"
// "x86-64-v1" to "x86-64-v4".
std::string LevelName(int level);

}  // namespace quarzel
