// Reading the Linux host's own files: each reader takes a file's text or path.
#include "platform/linux/HostFacts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <sstream>
#include <vector>

namespace quarzel {

namespace {

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The whole of `text` as a decimal number, or nothing.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<uint32_t> RoundedMegahertz(double megahertz) {
  if (!std::isfinite(megahertz) || megahertz < 0.5 || megahertz >= 4294967295.5) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(std::llround(megahertz));
}

// A value as the shell reads one word: quotes removed, escapes resolved.
// nullopt for an unterminated quote or a second word, which the shell would
// not take as part of the value.
std::optional<std::string> ShellWord(std::string_view text) {
  std::string word;
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at++];
    if (c == '\'') {
      const size_t close = text.find('\'', at);
      if (close == std::string_view::npos) return std::nullopt;
      word.append(text.substr(at, close - at));
      at = close + 1;
    } else if (c == '"') {
      for (;;) {
        if (at == text.size()) return std::nullopt;
        char d = text[at++];
        if (d == '"') break;
        if (d == '\\' && at < text.size() &&
            std::string_view("\\$`\"").find(text[at]) != std::string_view::npos) {
          d = text[at++];
        }
        word += d;
      }
    } else if (c == '\\') {
      if (at == text.size()) return std::nullopt;
      word += text[at++];
    } else if (c == ' ' || c == '\t') {
      const std::string_view rest = Trim(text.substr(at));
      if (!rest.empty() && rest.front() != '#') return std::nullopt;
      break;
    } else {
      word += c;
    }
  }
  return word;
}

}  // namespace

// ---- host files ---------------------------------------------------------------

std::optional<std::string> NonEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<uint64_t> DecimalFileValue(std::string_view text) {
  return WholeNumber<uint64_t>(Trim(text));
}

std::optional<std::string> ReadHostFile(const std::string& path) {
  // Read to the end rather than by the size, which /proc and /sys give as 0;
  // a read error (a directory, a file the kernel refuses) is no text at all.
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string text;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = read(file, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(got));
  close(file);
  if (got < 0) return std::nullopt;
  return text;
}

std::optional<std::string> OsReleaseValue(std::string_view text, std::string_view name) {
  std::optional<std::string> value;
  for (std::string_view line : Lines(text)) {
    line = Trim(line);
    const size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string_view::npos ||
        line.substr(0, equals) != name) {
      continue;
    }
    value = ShellWord(line.substr(equals + 1));  // the shell keeps the last assignment
  }
  if (value && value->empty()) return std::nullopt;
  return value;
}

namespace {

// Helvetica's advance widths in thousandths of an em, space to tilde, as
// Pango measures the forms' font at 1000 pixels.
// clang-format off
constexpr int kHelveticaWidths[] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,    //  !"#$%&'()*+,-./
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,    // 0-9 :;<=>?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,   // @A-O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,    // P-Z [\]^_
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,    // `a-o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,         // p-z {|}~
};
// clang-format on
static_assert(std::size(kHelveticaWidths) == '~' - ' ' + 1);

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

int CharacterPixels(unsigned char first) {
  const int thousandths = first >= ' ' && first <= '~' ? kHelveticaWidths[first - ' '] : 3000;
  return (thousandths * kOsPanelFontPixels + 999) / 1000;
}

std::string Joined(const std::optional<std::string>& first,
                   const std::optional<std::string>& second) {
  return first && second ? *first + " " + *second : std::string();
}

// `name` without the characters that take it past `pixels`, and without the
// blanks the cut leaves at its end.
std::string CutToPixels(const std::string& name, int pixels) {
  size_t end = 0;
  for (size_t next = 0; next < name.size();) {
    size_t after = next + 1;
    while (after < name.size() && !StartsCharacter(name[after])) ++after;
    pixels -= CharacterPixels(static_cast<unsigned char>(name[next]));
    if (pixels < 0) break;
    end = next = after;
  }
  return std::string(Trim(std::string_view(name).substr(0, end)));
}

}  // namespace

int OsPanelTextWidth(std::string_view text) {
  int pixels = 0;
  for (const char byte : text) {
    if (StartsCharacter(byte)) pixels += CharacterPixels(static_cast<unsigned char>(byte));
  }
  return pixels;
}

std::string KernelBuild(std::string_view release) {
  // The numbers and the dots between them: a dot counts only after a digit,
  // and is kept only when a digit follows it.
  size_t end = 0;
  for (size_t i = 0; i < release.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(release[i]))) {
      end = i + 1;
    } else if (release[i] != '.' || end == 0 || end != i) {
      break;
    }
  }
  return std::string(end == 0 ? release : release.substr(0, end));
}

std::optional<std::string> ProductName(std::initializer_list<std::string> paths,
                                       std::string_view build) {
  // The first file that exists is the system's, even when it names nothing.
  std::optional<std::string> text;
  for (const std::string& path : paths) {
    if ((text = ReadHostFile(path))) break;
  }
  if (!text) return std::nullopt;
  const std::optional<std::string> name = OsReleaseValue(*text, "NAME");
  const std::optional<std::string> id = OsReleaseValue(*text, "ID");
  const std::optional<std::string> version = OsReleaseValue(*text, "VERSION_ID");
  const std::string candidates[] = {Joined(name, version), Joined(id, version), name.value_or(""),
                                    id.value_or(""),
                                    OsReleaseValue(*text, "PRETTY_NAME").value_or("")};
  const int room = kOsPanelTextPixels - OsPanelTextWidth(" Build " + std::string(build));
  const std::string* first = nullptr;
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    if (OsPanelTextWidth(candidate) <= room) return candidate;
    if (!first) first = &candidate;
  }
  if (!first) return std::nullopt;
  return NonEmpty(CutToPixels(*first, room));
}

std::optional<std::string> CpuinfoValue(std::string_view text, std::string_view field) {
  for (const std::string_view line : Lines(text)) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != field) continue;
    return NonEmpty(std::string(Trim(line.substr(colon + 1))));
  }
  return std::nullopt;
}

std::optional<uint32_t> CpuinfoMegahertz(std::string_view text) {
  const std::optional<std::string> figure = CpuinfoValue(text, "cpu MHz");
  if (!figure) return std::nullopt;
  const std::optional<double> megahertz = WholeNumber<double>(*figure);
  return megahertz ? RoundedMegahertz(*megahertz) : std::nullopt;
}

std::optional<uint32_t> CpufreqMegahertz(std::string_view text) {
  const std::optional<uint64_t> kilohertz = WholeNumber<uint64_t>(Trim(text));
  return kilohertz ? RoundedMegahertz(static_cast<double>(*kilohertz) / 1000.0) : std::nullopt;
}

std::optional<uint32_t> ProcessorMegahertz(const std::string& cpufreqMaxPath,
                                           const std::string& cpuinfoPath) {
  // cpufreq knows the processor's rated maximum; /proc/cpuinfo only the
  // clock of the moment, which idles low on a saving processor.
  if (const std::optional<std::string> maximum = ReadHostFile(cpufreqMaxPath)) {
    if (const std::optional<uint32_t> megahertz = CpufreqMegahertz(*maximum)) return megahertz;
  }
  const std::optional<std::string> cpuinfo = ReadHostFile(cpuinfoPath);
  return cpuinfo ? CpuinfoMegahertz(*cpuinfo) : std::nullopt;
}

std::optional<uint64_t> KilobyteField(std::string_view text, std::string_view field) {
  for (const std::string_view line : Lines(text)) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || line.substr(0, colon) != field) continue;
    std::string_view figure = Trim(line.substr(colon + 1));
    if (figure.size() < 3 || figure.substr(figure.size() - 3) != " kB") return std::nullopt;
    const std::optional<uint64_t> kilobytes =
        WholeNumber<uint64_t>(Trim(figure.substr(0, figure.size() - 3)));
    if (!kilobytes || *kilobytes > UINT64_MAX / 1024) return std::nullopt;
    return *kilobytes * 1024;
  }
  return std::nullopt;
}

std::optional<VersionFacts> VersionFromKernelRelease(std::string_view release) {
  uint32_t numbers[3] = {0, 0, 0};
  const char* at = release.data();
  const char* end = release.data() + release.size();
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && (at == end || *at != '.')) break;
    if (i > 0) ++at;
    const auto [next, error] = std::from_chars(at, end, numbers[i]);
    if (error != std::errc()) {
      if (i == 0) return std::nullopt;  // not a kernel release at all
      break;
    }
    at = next;
  }
  return VersionFacts{numbers[0], numbers[1], numbers[2], 2, ""};
}

std::string FullNameFromGecos(std::string_view gecos) {
  return std::string(Trim(gecos.substr(0, gecos.find(','))));
}

namespace {

// Calls `visit(first, last)` for every range of a kernel CPU list ("0-3,6");
// false when the list is empty or not in that form.
template <typename Visit>
bool VisitCpuRanges(std::string_view list, Visit visit) {
  list = Trim(list);
  if (list.empty()) return false;
  std::istringstream ranges{std::string(list)};
  std::string range;
  while (std::getline(ranges, range, ',')) {
    const size_t dash = range.find('-');
    const auto first = WholeNumber<uint32_t>(std::string_view(range).substr(0, dash));
    const auto last = dash == std::string::npos
                          ? first
                          : WholeNumber<uint32_t>(std::string_view(range).substr(dash + 1));
    if (!first || !last || *first > *last) return false;
    visit(*first, *last);
  }
  return true;
}

}  // namespace

std::optional<uint32_t> ProcessorMaskFromCpuList(std::string_view list) {
  uint32_t mask = 0;
  const bool read = VisitCpuRanges(list, [&mask](uint32_t first, uint32_t last) {
    for (uint32_t cpu = first; cpu <= last && cpu < 32; ++cpu) mask |= uint32_t{1} << cpu;
  });
  return read ? std::optional(mask) : std::nullopt;
}

std::optional<uint64_t> ProcessorCountFromCpuList(std::string_view list) {
  uint64_t count = 0;
  const bool read = VisitCpuRanges(
      list, [&count](uint32_t first, uint32_t last) { count += uint64_t{last} - first + 1; });
  return read ? std::optional(count) : std::nullopt;
}

std::optional<std::set<uint32_t>> ProcessorsOfCpuList(std::string_view list) {
  std::set<uint32_t> processors;
  const bool read = VisitCpuRanges(list, [&processors](uint32_t first, uint32_t last) {
    for (uint64_t cpu = first; cpu <= last; ++cpu) processors.insert(static_cast<uint32_t>(cpu));
  });
  return read ? std::optional(std::move(processors)) : std::nullopt;
}

}  // namespace quarzel
