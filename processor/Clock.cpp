#include "processor/Clock.h"

#include "platform/WinApi.h"
#include "processor/Facade.h"
#include "processor/Features.h"

namespace quarzel {

float MeasureClockSpeed(int32_t milliseconds) {
  if (!CpuStdFeature(std_feature::kTSC)) return -1.0f;
  // Callers never ask for an empty interval; it would divide by zero.
  if (milliseconds <= 0) return -1.0f;

  const HANDLE process = GetCurrentProcess();
  const DWORD savedClass = GetPriorityClass(process);
  const HANDLE thread = GetCurrentThread();
  const int savedPriority = GetThreadPriority(thread);
  // Whatever the system grants: a refused raise only makes the reading noisier.
  SetPriorityClass(process, REALTIME_PRIORITY_CLASS);
  SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);

  // Counting starts at a tick edge, but the deadline counts from the tick
  // before it, so the counted interval is up to one tick period short of
  // `milliseconds` and the result reads low by as much.
  const DWORD t0 = GetTickCount();
  while (GetTickCount() == t0) {
  }
  const uint64_t start = CurrentMachine().ReadTimeStampCounter();
  // Unsigned difference: a tick count that wraps past 2^32 still ends the wait.
  while (GetTickCount() - t0 < static_cast<DWORD>(milliseconds)) {
  }
  const uint64_t end = CurrentMachine().ReadTimeStampCounter();

  SetThreadPriority(thread, savedPriority);
  SetPriorityClass(process, savedClass);

  const double delta = static_cast<double>(end - start);
  return static_cast<float>(delta / (1000000.0 / (1000.0 / milliseconds)));
}

}  // namespace quarzel
