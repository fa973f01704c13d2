// The operating-system side of the host machine, on Linux.
#include "platform/linux/HostMachine.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdio>

#include "platform/WinApi.h"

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
    {REALTIME_PRIORITY_CLASS, -20},
    {HIGH_PRIORITY_CLASS, -10},
    {0x8000 /* above normal */, -5},
    {NORMAL_PRIORITY_CLASS, 0},
    {0x4000 /* below normal */, 5},
    {IDLE_PRIORITY_CLASS, 19},
};

constexpr NiceMapping kThreadPriorities[] = {
    // thread priority               nice
    {THREAD_PRIORITY_TIME_CRITICAL, -20},
    {THREAD_PRIORITY_HIGHEST, -10},
    {1 /* above normal */, -5},
    {THREAD_PRIORITY_NORMAL, 0},
    {-1 /* below normal */, 5},
    {THREAD_PRIORITY_LOWEST, 10},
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

}  // namespace

HostMachine& TheLinuxHost() {
  static HostMachine host;
  return host;
}

Machine& TheHostMachine() { return TheLinuxHost(); }

void UseBinaryStandardOutput() {}  // POSIX translates no line ends

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void HostMachine::SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  presenter_ = std::move(presenter);
}

void HostMachine::SetDisplayFacts(std::optional<DisplayFacts> facts) { display_ = facts; }

uint32_t HostMachine::TickCount() {
  return static_cast<uint32_t>(MonotonicNanoseconds() / 1'000'000);
}

int64_t HostMachine::PerformanceFrequency() { return 1'000'000'000; }

int64_t HostMachine::PerformanceCounter() { return static_cast<int64_t>(MonotonicNanoseconds()); }

uint32_t HostMachine::GetPriorityClass() {
  processNiceRead_ = ReadNice(getpid());
  processClassRead_ = static_cast<uint32_t>(NearestWindowsValue(kPriorityClasses, processNiceRead_));
  return processClassRead_;
}

bool HostMachine::SetPriorityClass(uint32_t priorityClass) {
  // Writing back the class just read restores the exact nice value read.
  const std::optional<int> nice = priorityClass == processClassRead_
                                      ? std::optional<int>(processNiceRead_)
                                      : NiceFor(kPriorityClasses, static_cast<int32_t>(priorityClass));
  return nice && WriteNice(getpid(), *nice);
}

int32_t HostMachine::GetThreadPriority() {
  threadNiceRead_ = ReadNice(CallingThread());
  threadPriorityRead_ = NearestWindowsValue(kThreadPriorities, threadNiceRead_);
  return threadPriorityRead_;
}

bool HostMachine::SetThreadPriority(int32_t priority) {
  const std::optional<int> nice = priority == threadPriorityRead_
                                      ? std::optional<int>(threadNiceRead_)
                                      : NiceFor(kThreadPriorities, priority);
  return nice && WriteNice(CallingThread(), *nice);
}

char HostMachine::DecimalSeparator() {
  // The locale the environment selects (LC_ALL, LC_NUMERIC, LANG), read
  // without touching the process's own locale; C's point when it is missing.
  locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (numeric == static_cast<locale_t>(0)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
  const char separator = radix != nullptr && radix[0] != '\0' && radix[1] == '\0' ? radix[0] : '.';
  freelocale(numeric);
  return separator;
}

int HostMachine::ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type) {
  if (presenter_) return presenter_(text, caption, type);
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  return 0;
}

}  // namespace quarzel
