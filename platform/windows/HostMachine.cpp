// The operating-system side of the host machine, on the Windows API.
//
// <windows.h> comes first: the seam's headers must compile beside its macros.
#include "platform/windows/Windows.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/HostMachine.h"

namespace quarzel {

namespace {

std::optional<std::string> NonEmpty(const char* text, size_t length) {
  if (length == 0) return std::nullopt;
  return std::string(text, length);
}

// A directory as GetSystemDirectoryA and GetWindowsDirectoryA give it: the
// length without the NUL, 0 on failure, or the size needed when too small.
template <typename Query>
std::optional<std::string> Directory(Query query) {
  std::vector<char> buffer(MAX_PATH + 1);
  for (;;) {
    const UINT length = query(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(length);
  }
}

HKEY RootHandle(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::CurrentConfig:
      return HKEY_CURRENT_CONFIG;
  }
  return nullptr;
}

// An open registry key, closed however its reading ends.
class OpenKey {
 public:
  explicit OpenKey(HKEY key) : key_(key) {}
  ~OpenKey() { ::RegCloseKey(key_); }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_;
};

[[noreturn]] void RaiseRegistryError(const std::string& what, LONG result) {
  windows::RaiseRegistryError(what + ": " + windows::SystemWords(static_cast<DWORD>(result)));
}

// A value as the registry holds it: texts without their closing NULs,
// numbers as numbers, everything else as its bytes. An integer of another
// size than four bytes is no integer the program can read: it stays bytes,
// so that reading it raises the registry's error instead of giving 0.
RegistryValue ValueOf(DWORD type, const std::vector<BYTE>& data, DWORD size) {
  RegistryValue value;
  value.type = type;
  if (type == REG_DWORD && size == sizeof(DWORD)) {
    value.number = static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16) |
                   static_cast<uint32_t>(data[3]) << 24;
    return value;
  }
  if (type == REG_DWORD) value.type = REG_BINARY;
  value.text.assign(reinterpret_cast<const char*>(data.data()), size);
  const size_t end = value.text.find('\0');
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && end != std::string::npos) value.text.resize(end);
  return value;
}

// The key's counts are of UTF-16 units and bytes, not of the ANSI bytes the
// names and texts take in a multi-byte code page: buffers grow until the
// value fits.
RegistryKeyValues ValuesOf(HKEY key, const std::string& path) {
  DWORD count = 0;
  DWORD longestName = 0;
  DWORD longestData = 0;
  if (const LONG result =
          ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                             &longestName, &longestData, nullptr, nullptr);
      result != ERROR_SUCCESS) {
    RaiseRegistryError("Registry key '" + path + "' cannot be read", result);
  }
  std::vector<char> name(longestName + 1);
  std::vector<BYTE> data(longestData + 1);
  RegistryKeyValues values;
  for (DWORD index = 0; index < count; ++index) {
    LONG result = ERROR_MORE_DATA;
    DWORD nameLength = 0, type = 0, size = 0;
    for (int attempt = 0; result == ERROR_MORE_DATA && attempt < 8; ++attempt) {
      if (attempt > 0) {
        name.resize(name.size() * 2);
        data.resize(std::max<size_t>(data.size() * 2, size));
      }
      nameLength = static_cast<DWORD>(name.size());
      size = static_cast<DWORD>(data.size());
      result =
          ::RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &size);
    }
    if (result == ERROR_NO_MORE_ITEMS) break;  // values deleted meanwhile
    if (result != ERROR_SUCCESS) {
      RaiseRegistryError("A value of registry key '" + path + "' cannot be read", result);
    }
    values[std::string(name.data(), nameLength)] = ValueOf(type, data, size);
  }
  return values;
}

// ---- logical processors ---------------------------------------------------

// A processor group's affinity, as GROUP_AFFINITY lays it out.
struct GroupAffinity {
  KAFFINITY mask;
  WORD group;
  WORD reserved[3];
};

constexpr unsigned kAffinityBits = sizeof(KAFFINITY) * 8;

// Processor groups, for machines of more than 64 logical processors, came
// with Windows 7: their functions are looked up when the program runs, so
// that it still starts on older systems, which have one group and
// SetThreadAffinityMask.
struct ProcessorGroups {
  WORD(WINAPI* groupCount)();
  DWORD(WINAPI* processorCount)(WORD group);
  BOOL(WINAPI* getThreadAffinity)(HANDLE thread, GroupAffinity* affinity);
  BOOL(WINAPI* setThreadAffinity)
  (HANDLE thread, const GroupAffinity* affinity, GroupAffinity* previous);
};

template <typename Function>
void Find(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

std::optional<ProcessorGroups> FindProcessorGroups() {
  const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  if (!kernel) return std::nullopt;
  ProcessorGroups groups{};
  Find(kernel, "GetActiveProcessorGroupCount", groups.groupCount);
  Find(kernel, "GetActiveProcessorCount", groups.processorCount);
  Find(kernel, "GetThreadGroupAffinity", groups.getThreadAffinity);
  Find(kernel, "SetThreadGroupAffinity", groups.setThreadAffinity);
  if (!groups.groupCount || !groups.processorCount || !groups.getThreadAffinity ||
      !groups.setThreadAffinity) {
    return std::nullopt;
  }
  return groups;
}

// A logical processor's group and its place in the group; the program numbers
// processors through the groups in turn.
struct GroupPlace {
  WORD group;
  DWORD index;
};

std::vector<GroupPlace> GroupPlaces(const ProcessorGroups& groups) {
  std::vector<GroupPlace> places;
  const WORD count = groups.groupCount();
  for (WORD group = 0; group < count; ++group) {
    const DWORD processors = groups.processorCount(group);
    for (DWORD index = 0; index < processors; ++index) places.push_back({group, index});
  }
  return places;
}

// The processors of the process's own group that its affinity mask leaves
// out; none when the process spans several groups (the mask reads 0 then).
bool OutsideProcessMask(WORD ownGroup, const GroupPlace& place) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (place.group != ownGroup ||
      !::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) {
    return false;
  }
  return ((process >> place.index) & 1) == 0;
}

}  // namespace

namespace windows {

std::string SystemWords(unsigned long errorCode) {
  char* words = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, errorCode, 0, reinterpret_cast<char*>(&words), 0, nullptr);
  std::string text = length > 0 && words ? std::string(words, length) : "";
  LocalFree(words);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "Error " + std::to_string(errorCode);
  return text;
}

}  // namespace windows

// Windows keeps everything the seam asks for itself.
struct HostMachine::State {};

HostMachine::HostMachine() : state_(std::make_unique<State>()) {}

HostMachine::~HostMachine() = default;

void UseBinaryStandardOutput() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

namespace {

bool IsTerminal(DWORD standardHandle) {
  // A console answers for its mode; a file or a pipe does not.
  DWORD mode = 0;
  const HANDLE handle = ::GetStdHandle(standardHandle);
  return ::GetConsoleMode(handle, &mode) != 0 || ::GetFileType(handle) == FILE_TYPE_CHAR;
}

}  // namespace

bool StandardOutputIsTerminal() { return IsTerminal(STD_OUTPUT_HANDLE); }

bool StandardErrorIsTerminal() { return IsTerminal(STD_ERROR_HANDLE); }

LogicalProcessors HostMachine::ListLogicalProcessors() {
  LogicalProcessors list;
  if (const std::optional<ProcessorGroups> groups = FindProcessorGroups()) {
    GroupAffinity own{};
    if (!groups->getThreadAffinity(::GetCurrentThread(), &own)) return list;
    const std::vector<GroupPlace> places = GroupPlaces(*groups);
    for (uint32_t number = 0; number < places.size(); ++number) {
      if (places[number].index >= kAffinityBits || OutsideProcessMask(own.group, places[number])) {
        ++list.skipped;
      } else {
        list.usable.push_back(number);
      }
    }
    return list;
  }
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) return list;
  for (uint32_t number = 0; number < kAffinityBits; ++number) {
    if ((process >> number) & 1) {
      list.usable.push_back(number);
    } else if ((system >> number) & 1) {
      ++list.skipped;
    }
  }
  return list;
}

bool HostMachine::RunOnProcessor(uint32_t number, const std::function<void()>& work) {
  const HANDLE thread = ::GetCurrentThread();
  if (const std::optional<ProcessorGroups> groups = FindProcessorGroups()) {
    const std::vector<GroupPlace> places = GroupPlaces(*groups);
    if (number >= places.size() || places[number].index >= kAffinityBits) return false;
    GroupAffinity alone{};
    alone.mask = KAFFINITY{1} << places[number].index;
    alone.group = places[number].group;
    GroupAffinity saved{};
    if (!groups->setThreadAffinity(thread, &alone, &saved)) return false;
    struct Restore {
      const ProcessorGroups& groups;
      const GroupAffinity& saved;
      ~Restore() { groups.setThreadAffinity(::GetCurrentThread(), &saved, nullptr); }
    } restore{*groups, saved};
    work();
    return true;
  }
  if (number >= kAffinityBits) return false;
  const DWORD_PTR saved = ::SetThreadAffinityMask(thread, DWORD_PTR{1} << number);
  if (saved == 0) return false;
  struct Restore {
    DWORD_PTR saved;
    ~Restore() { ::SetThreadAffinityMask(::GetCurrentThread(), saved); }
  } restore{saved};
  work();
  return true;
}

uint32_t HostMachine::TickCount() { return ::GetTickCount(); }

int64_t HostMachine::PerformanceFrequency() {
  LARGE_INTEGER frequency{};
  return ::QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

int64_t HostMachine::PerformanceCounter() {
  LARGE_INTEGER counter{};
  return ::QueryPerformanceCounter(&counter) ? counter.QuadPart : 0;
}

uint32_t HostMachine::GetPriorityClass() { return ::GetPriorityClass(::GetCurrentProcess()); }

bool HostMachine::SetPriorityClass(uint32_t priorityClass) {
  return ::SetPriorityClass(::GetCurrentProcess(), priorityClass) != 0;
}

int32_t HostMachine::GetThreadPriority() { return ::GetThreadPriority(::GetCurrentThread()); }

bool HostMachine::SetThreadPriority(int32_t priority) {
  return ::SetThreadPriority(::GetCurrentThread(), priority) != 0;
}

SystemFacts HostMachine::SystemInfo() {
  SYSTEM_INFO info{};
  ::GetSystemInfo(&info);
  SystemFacts facts;
  facts.processorArchitecture = info.wProcessorArchitecture;
  facts.pageSize = info.dwPageSize;
  facts.minimumApplicationAddress = reinterpret_cast<uintptr_t>(info.lpMinimumApplicationAddress);
  facts.maximumApplicationAddress = reinterpret_cast<uintptr_t>(info.lpMaximumApplicationAddress);
  facts.activeProcessorMask = static_cast<uint32_t>(info.dwActiveProcessorMask);
  facts.numberOfProcessors = info.dwNumberOfProcessors;
  facts.processorType = info.dwProcessorType;
  facts.allocationGranularity = info.dwAllocationGranularity;
  facts.processorLevel = info.wProcessorLevel;
  facts.processorRevision = info.wProcessorRevision;
  return facts;
}

MemoryFacts HostMachine::MemoryStatus() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  MemoryFacts facts;
  if (!::GlobalMemoryStatusEx(&status)) return facts;
  facts.memoryLoad = status.dwMemoryLoad;
  facts.totalPhys = status.ullTotalPhys;
  facts.availPhys = status.ullAvailPhys;
  facts.totalPageFile = status.ullTotalPageFile;
  facts.availPageFile = status.ullAvailPageFile;
  facts.totalVirtual = status.ullTotalVirtual;
  facts.availVirtual = status.ullAvailVirtual;
  return facts;
}

std::optional<VersionFacts> HostMachine::Version() {
  // The program's manifest names the Windows versions it knows, so that
  // newer ones report themselves rather than the last one before the manifest.
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!::GetVersionExA(&info)) return std::nullopt;
  return VersionFacts{info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber,
                      info.dwPlatformId, info.szCSDVersion};
}

std::optional<std::string> HostMachine::ComputerName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!::GetComputerNameA(name, &size)) return std::nullopt;
  return NonEmpty(name, size);
}

std::optional<std::string> HostMachine::UserName() {
  char name[256 + 1] = {};  // the longest user name Windows allows, and its NUL
  DWORD size = sizeof name;
  if (!::GetUserNameA(name, &size) || size == 0) return std::nullopt;
  return NonEmpty(name, size - 1);  // here the size counts the NUL
}

std::optional<std::string> HostMachine::SystemDirectory() {
  return Directory([](char* buffer, UINT size) { return ::GetSystemDirectoryA(buffer, size); });
}

std::optional<std::string> HostMachine::WindowsDirectory() {
  return Directory([](char* buffer, UINT size) { return ::GetWindowsDirectoryA(buffer, size); });
}

std::optional<RegistryKeyValues> HostMachine::RegistryKey(RegistryRoot root,
                                                          const std::string& path) {
  // Read only: opened for reading, never created, nothing written.
  HKEY key = nullptr;
  if (::RegOpenKeyExA(RootHandle(root), path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const OpenKey open(key);
  return ValuesOf(open.get(), path);
}

char HostMachine::DecimalSeparator() {
  char separator[4] = {};
  const int length =
      ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator);
  return length == 2 ? separator[0] : '.';  // one character and its NUL
}

}  // namespace quarzel
