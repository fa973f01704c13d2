// The host's system facts, names, directories and registry, on Linux.
#include "platform/linux/HostFacts.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/WinApi.h"
#include "platform/linux/HostMachine.h"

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

struct PasswdEntry {
  std::string login;
  std::string gecos;
};

std::optional<PasswdEntry> OwnPasswdEntry() {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return std::nullopt;
  }
  return PasswdEntry{found->pw_name ? found->pw_name : "", found->pw_gecos ? found->pw_gecos : ""};
}

std::optional<utsname> Uname() {
  utsname names{};
  if (uname(&names) != 0) return std::nullopt;
  return names;
}

std::optional<std::string> NonEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> ExistingDirectory(const char* path) {
  struct stat info {};
  if (stat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return path;
}

uint32_t PageSize() { return static_cast<uint32_t>(sysconf(_SC_PAGESIZE)); }

// The size of a process's user-mode address space on this architecture: the
// kernel's limit (47 bits on x86-64, the common 48 bits elsewhere, the classic
// 3 GB for 32-bit processes), or the process's address-space limit when lower.
uint64_t UserAddressSpace() {
#if defined(__x86_64__)
  uint64_t size = (uint64_t{1} << 47) - PageSize();
#elif UINTPTR_MAX > 0xFFFFFFFFu
  uint64_t size = uint64_t{1} << 48;
#else
  uint64_t size = 0xC0000000u;
#endif
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<uint64_t>(limit.rlim_cur) < size) {
    size = static_cast<uint64_t>(limit.rlim_cur);
  }
  return size;
}

// Leaf 1 of this very processor, asked directly (not through the installed
// machine), when it has CPUID.
std::optional<CpuidAnswer> HostLeaf1(Machine& host) {
  const FlagsReadings id = host.ToggleEflags(kIdFlag);
  host.ToggleEflags(kIdFlag);  // put the flag back as it was
  if (((id.before ^ id.after) & kIdFlag) == 0 || host.Cpuid(0).EAX < 1) return std::nullopt;
  return host.Cpuid(1);
}

// What a 32-bit program is told on x86: 586 for any processor of the Pentium
// generation or later, 486 and 386 for the generations before. Elsewhere the
// value is 0: there is no x86 processor type to report.
void FillProcessor(Machine& host, SystemFacts& facts) {
#if defined(__x86_64__) || defined(__i386__)
  facts.processorArchitecture = 0;  // x86, as a 32-bit program sees it
  const std::optional<CpuidAnswer> leaf1 = HostLeaf1(host);
  if (!leaf1) {
    const FlagsReadings ac = host.ToggleAlignmentCheck();
    facts.processorType = (ac.before ^ ac.after) != 0 ? PROCESSOR_INTEL_486 : PROCESSOR_INTEL_386;
    return;
  }
  const uint32_t baseFamily = (leaf1->EAX >> 8) & 0xF;
  const uint32_t family = baseFamily == 0xF ? baseFamily + ((leaf1->EAX >> 20) & 0xFF) : baseFamily;
  uint32_t model = (leaf1->EAX >> 4) & 0xF;
  if (baseFamily == 0x6 || baseFamily == 0xF) model |= ((leaf1->EAX >> 16) & 0xF) << 4;
  facts.processorType = family >= 5   ? PROCESSOR_INTEL_PENTIUM
                        : family == 4 ? PROCESSOR_INTEL_486
                                      : PROCESSOR_INTEL_386;
  facts.processorLevel = static_cast<uint16_t>(family);
  facts.processorRevision = static_cast<uint16_t>(model << 8 | (leaf1->EAX & 0xF));
#else
  (void)host;
  facts.processorArchitecture = 0xFFFF;  // unknown
  facts.processorType = 0;
#endif
}

// ---- registry -------------------------------------------------------------

constexpr char kCpufreqMaxPath[] = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq";
constexpr char kCpuinfoPath[] = "/proc/cpuinfo";

RegistryValue Text(std::string text) { return {REG_SZ, std::move(text), 0}; }

void SetIfKnown(RegistryKeyValues& values, const char* name, std::optional<std::string> text) {
  if (text) values[name] = Text(std::move(*text));
}

// There is no organization on record anywhere on Linux, so
// RegisteredOrganization does not exist.
RegistryKeyValues CurrentVersionValues() {
  RegistryKeyValues values;
  SetIfKnown(values, "ProductName", PrettyName({"/etc/os-release", "/usr/lib/os-release"}));
  const std::optional<utsname> names = Uname();
  if (names) SetIfKnown(values, "CurrentBuildNumber", NonEmpty(names->release));
  if (const std::optional<PasswdEntry> entry = OwnPasswdEntry()) {
    const std::string fullName = FullNameFromGecos(entry->gecos);
    SetIfKnown(values, "RegisteredOwner", NonEmpty(fullName.empty() ? entry->login : fullName));
  }
  return values;
}

RegistryKeyValues CentralProcessorValues() {
  RegistryKeyValues values;
  if (const auto megahertz = ProcessorMegahertz(kCpufreqMaxPath, kCpuinfoPath)) {
    values["~MHz"] = RegistryValue{REG_DWORD, "", *megahertz};
  }
  if (const std::optional<std::string> cpuinfo = ReadHostFile(kCpuinfoPath)) {
    SetIfKnown(values, "VendorIdentifier", CpuinfoValue(*cpuinfo, "vendor_id"));
  }
  return values;
}

// Windows keeps the resolution as "width,height".
std::optional<RegistryKeyValues> DisplaySettingsValues(const std::optional<DisplayFacts>& display) {
  if (!display) return std::nullopt;
  return RegistryKeyValues{
      {"Resolution", Text(std::to_string(display->width) + "," + std::to_string(display->height))},
      {"BitsPerPixel", Text(std::to_string(display->bitsPerPixel))}};
}

struct HostKey {
  RegistryRoot root;
  const char* path;
  std::function<std::optional<RegistryKeyValues>()> values;
};

// True when `ancestor` is `path` or one of the keys above it.
bool IsKeyOrAncestor(std::string_view ancestor, std::string_view path) {
  if (ancestor.empty()) return true;
  if (ancestor.size() > path.size() ||
      !EqualsIgnoringCase(ancestor, path.substr(0, ancestor.size()))) {
    return false;
  }
  return ancestor.size() == path.size() || path[ancestor.size()] == '\\';
}

}  // namespace

// ---- host files ---------------------------------------------------------------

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

std::optional<std::string> PrettyName(std::initializer_list<std::string> paths) {
  // The first file that exists is the system's, even when it names nothing.
  for (const std::string& path : paths) {
    if (const std::optional<std::string> text = ReadHostFile(path)) {
      return OsReleaseValue(*text, "PRETTY_NAME");
    }
  }
  return std::nullopt;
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

std::optional<uint32_t> ProcessorMaskFromCpuList(std::string_view list) {
  list = Trim(list);
  if (list.empty()) return std::nullopt;
  uint32_t mask = 0;
  std::istringstream ranges{std::string(list)};
  std::string range;
  while (std::getline(ranges, range, ',')) {
    const size_t dash = range.find('-');
    const auto first = WholeNumber<uint32_t>(std::string_view(range).substr(0, dash));
    const auto last = dash == std::string::npos
                          ? first
                          : WholeNumber<uint32_t>(std::string_view(range).substr(dash + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    for (uint32_t cpu = *first; cpu <= *last && cpu < 32; ++cpu) mask |= uint32_t{1} << cpu;
  }
  return mask;
}

// ---- the host machine's facts ---------------------------------------------

SystemFacts HostMachine::SystemInfo() {
  SystemFacts facts;
  facts.pageSize = PageSize();
  facts.allocationGranularity = facts.pageSize;  // mmap places mappings on any page
  const std::optional<std::string> lowest = ReadHostFile("/proc/sys/vm/mmap_min_addr");
  const std::optional<uint64_t> minimum =
      lowest ? WholeNumber<uint64_t>(Trim(*lowest)) : std::nullopt;
  facts.minimumApplicationAddress = minimum && *minimum > 0 ? *minimum : facts.pageSize;
  facts.maximumApplicationAddress = UserAddressSpace() - 1;
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  facts.numberOfProcessors = online > 0 ? static_cast<uint32_t>(online) : 0;
  const std::optional<std::string> cpuList = ReadHostFile("/sys/devices/system/cpu/online");
  const std::optional<uint32_t> mask = cpuList ? ProcessorMaskFromCpuList(*cpuList) : std::nullopt;
  facts.activeProcessorMask =
      mask ? *mask
           : static_cast<uint32_t>(
                 (uint64_t{1} << std::min<uint32_t>(facts.numberOfProcessors, 32)) - 1);
  FillProcessor(*this, facts);
  return facts;
}

// The page file is the swap space; like the commit limit it is reported
// together with the physical memory. /proc/meminfo comes first: it has the
// memory available without swapping, and its figures are whole for a 32-bit
// process too.
MemoryFacts HostMachine::MemoryStatus() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) info = {};
  const std::string meminfo = ReadHostFile("/proc/meminfo").value_or("");
  const auto bytes = [&](const char* field, uint64_t units) {
    return KilobyteField(meminfo, field).value_or(units * info.mem_unit);
  };
  MemoryFacts facts;
  facts.totalPhys = bytes("MemTotal", info.totalram);
  facts.availPhys =
      std::min(facts.totalPhys, bytes("MemAvailable", uint64_t{info.freeram} + info.bufferram));
  facts.totalPageFile = facts.totalPhys + bytes("SwapTotal", info.totalswap);
  facts.availPageFile = facts.availPhys + bytes("SwapFree", info.freeswap);
  if (facts.totalPhys > 0) {
    facts.memoryLoad =
        static_cast<uint32_t>((facts.totalPhys - facts.availPhys) * 100 / facts.totalPhys);
  }
  facts.totalVirtual = UserAddressSpace();
  const std::optional<std::string> status = ReadHostFile("/proc/self/status");
  const uint64_t used = status ? KilobyteField(*status, "VmSize").value_or(0) : 0;
  facts.availVirtual = facts.totalVirtual - std::min(used, facts.totalVirtual);
  return facts;
}

std::optional<VersionFacts> HostMachine::Version() {
  const std::optional<utsname> names = Uname();
  return names ? VersionFromKernelRelease(names->release) : std::nullopt;
}

std::optional<std::string> HostMachine::ComputerName() {
  const std::optional<utsname> names = Uname();
  return names ? NonEmpty(names->nodename) : std::nullopt;
}

std::optional<std::string> HostMachine::UserName() {
  const std::optional<PasswdEntry> entry = OwnPasswdEntry();
  return entry ? NonEmpty(entry->login) : std::nullopt;
}

// Where the Windows directory holds the installed system and its System32
// subdirectory the system's libraries, Linux has /usr and /usr/lib.
std::optional<std::string> HostMachine::SystemDirectory() { return ExistingDirectory("/usr/lib"); }

std::optional<std::string> HostMachine::WindowsDirectory() { return ExistingDirectory("/usr"); }

std::optional<RegistryKeyValues> HostMachine::RegistryKey(RegistryRoot root,
                                                          const std::string& path) {
  // Only keys with a real source exist, and the keys above them; values are
  // read from the host each time a key is opened.
  const HostKey keys[] = {
      {RegistryRoot::LocalMachine, kWindowsNtRegistryKey,
       [] { return std::optional(CurrentVersionValues()); }},
      {RegistryRoot::LocalMachine, kProcessorRegistryKey,
       [] { return std::optional(CentralProcessorValues()); }},
      {RegistryRoot::CurrentConfig, kDisplaySettingsRegistryKey,
       [this] { return DisplaySettingsValues(display_); }},
  };
  std::optional<RegistryKeyValues> found;
  for (const HostKey& key : keys) {
    if (key.root != root || !IsKeyOrAncestor(path, key.path)) continue;
    if (path.size() == std::string_view(key.path).size()) return key.values();
    if (!found && key.values()) found.emplace();  // a key above one that exists
  }
  return found;
}

}  // namespace quarzel
