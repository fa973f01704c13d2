// Compares the library's clock measurement with the time-stamp counter's rate
// against the monotonic clock. Takes about seven seconds.
//   bench_clock_speed             both, and the difference
//   bench_clock_speed --mhz       only the measurement over 3 s, in MHz
//   bench_clock_speed --mhz --nice
//                                 the same with the realtime class taken as
//                                 a nice value of -20, as before real-time
//                                 scheduling (benchmarks/clock-error.sh)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/ForwardingMachine.h"
#include "platform/Machine.h"
#include "platform/WinApi.h"
#include "processor/Clock.h"
#include "support/ReferenceClock.h"

namespace {

// The host, but the realtime class is nice -20 on the calling thread.
class NiceOnly : public quarzel::ForwardingMachine {
 public:
  using ForwardingMachine::ForwardingMachine;
  bool SetPriorityClass(uint32_t priorityClass) override {
    if (priorityClass != quarzel::REALTIME_PRIORITY_CLASS) {
      return inner_.SetPriorityClass(priorityClass);
    }
    return setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), -20) == 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool mhzOnly = false;
  bool nice = false;
  for (int i = 1; i < argc; ++i) {
    mhzOnly = mhzOnly || std::strcmp(argv[i], "--mhz") == 0;
    nice = nice || std::strcmp(argv[i], "--nice") == 0;
  }
  if (mhzOnly) {
    NiceOnly niceOnly(quarzel::CurrentMachine());
    std::optional<quarzel::ScopedMachine> installed;
    if (nice) installed.emplace(niceOnly);
    std::printf("%.3f\n", quarzel::MeasureClockSpeed(3000));
    return 0;
  }
  const double measured = quarzel::MeasureClockSpeed(3500);
  if (measured < 0) {
    std::puts("No time-stamp counter: nothing to measure.");
    return 1;
  }
  const double reference = quarzel::test::ReferenceMhz(std::chrono::milliseconds(3000));
  std::printf("MeasureClockSpeed(3500):              %10.3f MHz\n", measured);
  std::printf("counter vs monotonic clock over 3 s:  %10.3f MHz\n", reference);
  std::printf("difference:                           %+10.3f %%\n",
              (measured - reference) / reference * 100.0);
  return 0;
}
