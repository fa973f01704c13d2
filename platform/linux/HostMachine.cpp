// The operating-system side of the host machine, on Linux: clocks,
// priorities, system facts, names, directories and the registry.
#include "platform/HostMachine.h"

#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WinApi.h"
#include "platform/linux/HostFacts.h"

namespace quarzel {

namespace {

uint64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
}

// Linux has nice values where Windows has priority classes and thread
// priorities. Each Windows value maps to one nice value; a nice value read
// back maps to the nearest Windows value.
struct NiceMapping {
  int32_t windowsValue;
  int nice;
};

constexpr NiceMapping kPriorityClasses[] = {
    // class                   nice
    {REALTIME_PRIORITY_CLASS, -20}, {HIGH_PRIORITY_CLASS, -10},     {0x8000 /* above normal */, -5},
    {NORMAL_PRIORITY_CLASS, 0},     {0x4000 /* below normal */, 5}, {IDLE_PRIORITY_CLASS, 19},
};

constexpr NiceMapping kThreadPriorities[] = {
    // thread priority               nice
    {THREAD_PRIORITY_TIME_CRITICAL, -20}, {THREAD_PRIORITY_HIGHEST, -10},
    {1 /* above normal */, -5},           {THREAD_PRIORITY_NORMAL, 0},
    {-1 /* below normal */, 5},           {THREAD_PRIORITY_LOWEST, 10},
    {THREAD_PRIORITY_IDLE, 19},
};

template <size_t N>
int32_t NearestWindowsValue(const NiceMapping (&table)[N], int nice) {
  const NiceMapping* best = &table[0];
  for (const NiceMapping& row : table) {
    if (std::abs(row.nice - nice) < std::abs(best->nice - nice)) best = &row;
  }
  return best->windowsValue;
}

template <size_t N>
std::optional<int> NiceFor(const NiceMapping (&table)[N], int32_t windowsValue) {
  for (const NiceMapping& row : table) {
    if (row.windowsValue == windowsValue) return row.nice;
  }
  return std::nullopt;
}

int ReadNice(pid_t who) {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(who));
  return errno == 0 ? nice : 0;
}

bool WriteNice(pid_t who, int nice) {
  return setpriority(PRIO_PROCESS, static_cast<id_t>(who), nice) == 0;
}

pid_t CallingThread() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// The realtime class is what Linux calls real-time scheduling, where the
// system grants it (root, CAP_SYS_NICE, or up to RLIMIT_RTPRIO): nothing
// that is not real-time itself takes the processor from the thread, where a
// nice value of -20 still shares it with every other runnable task. The
// class sets the middle real-time priority, time-critical the highest, as
// Windows puts the two 24 and 31. A child the thread forks starts as an
// ordinary one again.
bool RealTime() {
  const int policy = sched_getscheduler(0);
  return policy >= 0 && ((policy & ~SCHED_RESET_ON_FORK) == SCHED_FIFO ||
                         (policy & ~SCHED_RESET_ON_FORK) == SCHED_RR);
}

// The calling thread at real-time `priority`, or the highest RLIMIT_RTPRIO
// lets an ordinary user take when that is lower.
bool SetRealTime(int priority) {
  sched_param param{};
  param.sched_priority = priority;
  if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0) return true;
  rlimit limit{};
  if (errno != EPERM || getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) {
    return false;
  }
  param.sched_priority = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, priority));
  return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

int RealTimePriority(bool highest) {
  const int low = sched_get_priority_min(SCHED_FIFO);
  const int high = sched_get_priority_max(SCHED_FIFO);
  return highest ? high : (low + high) / 2;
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

// ---- logical processors ---------------------------------------------------

struct FreeCpuSet {
  void operator()(cpu_set_t* set) const { CPU_FREE(set); }
};

// A set of processors as large as the kernel's, which may hold more than a
// cpu_set_t does.
struct CpuSet {
  std::unique_ptr<cpu_set_t, FreeCpuSet> bits;
  size_t bytes = 0;
  int processors = 0;
};

CpuSet EmptyCpuSet(int processors) {
  CpuSet set{std::unique_ptr<cpu_set_t, FreeCpuSet>(CPU_ALLOC(processors)),
             CPU_ALLOC_SIZE(processors), processors};
  if (set.bits) CPU_ZERO_S(set.bytes, set.bits.get());
  return set;
}

// The calling thread's affinity: the processors it may run on, which are
// online and within its cpuset. The kernel refuses a set smaller than its
// own (EINVAL): the set doubles until it fits.
std::optional<CpuSet> ThreadAffinity() {
  for (int processors = 1024; processors <= (1 << 22); processors *= 2) {
    CpuSet set = EmptyCpuSet(processors);
    if (!set.bits) return std::nullopt;
    if (sched_getaffinity(0, set.bytes, set.bits.get()) == 0) return set;
    if (errno != EINVAL) return std::nullopt;
  }
  return std::nullopt;
}

// The processors the machine has, online or not.
uint64_t PresentProcessors() {
  const std::optional<std::string> present = ReadHostFile("/sys/devices/system/cpu/present");
  if (const std::optional<uint64_t> count =
          present ? ProcessorCountFromCpuList(*present) : std::nullopt) {
    return *count;
  }
  const long configured = sysconf(_SC_NPROCESSORS_CONF);
  return configured > 0 ? static_cast<uint64_t>(configured) : 0;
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
  // The window shows "<ProductName> Build <CurrentBuildNumber>" in a panel
  // made for Windows' short names and build numbers: the distribution's
  // name and version and the kernel's version numbers, short enough to fit.
  const std::optional<utsname> names = Uname();
  const std::string build = names ? KernelBuild(names->release) : std::string();
  SetIfKnown(values, "ProductName", ProductName({"/etc/os-release", "/usr/lib/os-release"}, build));
  SetIfKnown(values, "CurrentBuildNumber", NonEmpty(build));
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

// The nice values behind the last priorities read, so that writing back a
// saved priority restores the exact nice value it was read from.
struct HostMachine::State {
  int policyRead = SCHED_OTHER;
  sched_param paramRead{};
  int processNiceRead = 0;
  uint32_t processClassRead = 0;
  int threadNiceRead = 0;
  int32_t threadPriorityRead = -1000;
};

HostMachine::HostMachine() : state_(std::make_unique<State>()) {}

HostMachine::~HostMachine() = default;

void UseBinaryStandardOutput() {}  // POSIX translates no line ends

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

LogicalProcessors HostMachine::ListLogicalProcessors() {
  LogicalProcessors list;
  const std::optional<CpuSet> affinity = ThreadAffinity();
  if (!affinity) return list;
  for (int cpu = 0; cpu < affinity->processors; ++cpu) {
    if (CPU_ISSET_S(static_cast<size_t>(cpu), affinity->bytes, affinity->bits.get())) {
      list.usable.push_back(static_cast<uint32_t>(cpu));
    }
  }
  const uint64_t present = PresentProcessors();
  if (present > list.usable.size()) {
    list.skipped =
        static_cast<uint32_t>(std::min<uint64_t>(present - list.usable.size(), UINT32_MAX));
  }
  return list;
}

bool HostMachine::RunOnProcessor(uint32_t number, const std::function<void()>& work) {
  std::optional<CpuSet> saved = ThreadAffinity();
  if (!saved || number >= static_cast<uint32_t>(saved->processors)) return false;
  const CpuSet alone = EmptyCpuSet(saved->processors);
  if (!alone.bits) return false;
  CPU_SET_S(number, alone.bytes, alone.bits.get());
  // The kernel moves the calling thread before it returns.
  if (sched_setaffinity(0, alone.bytes, alone.bits.get()) != 0) return false;
  struct Restore {
    const CpuSet& saved;
    ~Restore() { sched_setaffinity(0, saved.bytes, saved.bits.get()); }
  } restore{*saved};
  work();
  return true;
}

uint32_t HostMachine::TickCount() {
  return static_cast<uint32_t>(MonotonicNanoseconds() / 1'000'000);
}

int64_t HostMachine::PerformanceFrequency() { return 1'000'000'000; }

int64_t HostMachine::PerformanceCounter() { return static_cast<int64_t>(MonotonicNanoseconds()); }

// Both the class and the thread's priority are the calling thread's (Linux
// schedules threads, and the measuring may run on a thread of its own), and
// are restored on it.
uint32_t HostMachine::GetPriorityClass() {
  state_->policyRead = sched_getscheduler(0);
  sched_getparam(0, &state_->paramRead);
  state_->processNiceRead = ReadNice(CallingThread());
  state_->processClassRead =
      RealTime()
          ? REALTIME_PRIORITY_CLASS
          : static_cast<uint32_t>(NearestWindowsValue(kPriorityClasses, state_->processNiceRead));
  return state_->processClassRead;
}

bool HostMachine::SetPriorityClass(uint32_t priorityClass) {
  // Writing back the class just read restores the exact scheduling and nice
  // value read.
  if (priorityClass == state_->processClassRead && state_->policyRead >= 0) {
    return sched_setscheduler(0, state_->policyRead, &state_->paramRead) == 0 &&
           WriteNice(CallingThread(), state_->processNiceRead);
  }
  if (priorityClass == REALTIME_PRIORITY_CLASS && SetRealTime(RealTimePriority(false))) return true;
  const std::optional<int> nice = NiceFor(kPriorityClasses, static_cast<int32_t>(priorityClass));
  return nice && WriteNice(CallingThread(), *nice);
}

int32_t HostMachine::GetThreadPriority() {
  state_->threadNiceRead = ReadNice(CallingThread());
  state_->threadPriorityRead = NearestWindowsValue(kThreadPriorities, state_->threadNiceRead);
  return state_->threadPriorityRead;
}

bool HostMachine::SetThreadPriority(int32_t priority) {
  // Under real-time scheduling the thread's priority is its real-time one.
  if (RealTime() &&
      (priority == THREAD_PRIORITY_TIME_CRITICAL || priority == state_->threadPriorityRead)) {
    sched_param param{};
    param.sched_priority = RealTimePriority(priority == THREAD_PRIORITY_TIME_CRITICAL);
    if (sched_setparam(0, &param) == 0) return true;
  }
  const std::optional<int> nice = priority == state_->threadPriorityRead
                                      ? std::optional<int>(state_->threadNiceRead)
                                      : NiceFor(kThreadPriorities, priority);
  return nice && WriteNice(CallingThread(), *nice);
}

char HostMachine::DecimalSeparator() {
  // The locale the environment selects (LC_ALL, LC_NUMERIC, LANG; its data
  // under LOCPATH if set), read without touching the process's own locale;
  // C's point when it is missing. Reading a locale costs more than the rest
  // of a figure's text, and a report writes dozens of figures: it is read
  // again only when those variables have changed.
  std::string selected;
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LOCPATH"}) {
    const char* value = std::getenv(name);
    selected.append(value ? value : "").push_back('\0');
  }
  static std::mutex lock;
  static std::string readFor;
  static char separator = '\0';
  const std::lock_guard held(lock);
  if (separator != '\0' && selected == readFor) return separator;
  separator = '.';
  readFor = selected;
  locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (numeric == static_cast<locale_t>(0)) return separator;
  const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
  if (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') separator = radix[0];
  freelocale(numeric);
  return separator;
}

// ---- the host machine's facts ---------------------------------------------

SystemFacts HostMachine::SystemInfo() {
  SystemFacts facts;
  facts.pageSize = PageSize();
  facts.allocationGranularity = facts.pageSize;  // mmap places mappings on any page
  const std::optional<std::string> lowest = ReadHostFile("/proc/sys/vm/mmap_min_addr");
  const std::optional<uint64_t> minimum = lowest ? DecimalFileValue(*lowest) : std::nullopt;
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
