// The values the main window's figures, feature rows and version panel are
// made from, kept beside the captions as the window writes them, so that
// quarzel-report takes them as values and never reads a caption back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarzel {

// A figure as the window shows it: its digits with a point for the user's
// decimal separator (a JSON number, so the JSON has the window's own digits,
// "733.000" too), and its value.
struct Figure {
  std::string digits;
  double value = 0;
  bool operator==(const Figure&) const = default;
};

// The figure the window shows as `text` with `separator` for its decimal
// separator ("2096.898", "1.5E20", "  64"); nullopt when the text is not one
// figure ("N/A", "128 or 256", "").
std::optional<Figure> FigureOf(std::string_view text, char separator);

// The eight Yes/No rows of the window.
struct WindowFeatures {
  bool mmx = false, mmxExt = false, sse = false, sse2 = false, amd3dnow = false,
       amd3dnowExt = false, serialNumber = false, acpi = false;
};

// The cache and speed fields: the figure each shows, nullopt where it shows
// none ("External", "N/A", "128 or 256 kb", nothing).
struct WindowCaches {
  std::optional<Figure> l1CodeKb, l1DataKb, l1TotalKb, l2Kb, l1SpeedMhz, l2SpeedMhz;
};

struct ShownValues {
  // The clock: the speed field's figure, or where no rule fills that field,
  // the one start-up measured; nullopt where the speed is no figure.
  std::optional<Figure> clockMhz;
  WindowFeatures features;
  WindowCaches caches;
  // The memory panels, in megabytes as they show them.
  std::optional<Figure> memoryTotalMb, memoryFreeMb;
  // The version panel: the product's name and, on NT, the registry's build
  // number (nullopt where it has none); before NT, the platform and version.
  std::string osName;
  std::optional<std::string> osBuild;
};

}  // namespace quarzel
