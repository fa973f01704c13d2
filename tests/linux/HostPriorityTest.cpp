// The host's priorities on Linux: the realtime class is real-time scheduling
// where the system grants it, set and restored on the calling thread only
// (the measuring may run on a thread of its own).
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "platform/HostMachine.h"
#include "platform/WinApi.h"

namespace quarzel {
namespace {

struct Scheduling {
  int policy;
  int priority;
  int nice;
  bool operator==(const Scheduling&) const = default;
};

// The scheduling of the thread `tid` (0: the calling one).
Scheduling SchedulingOf(pid_t tid) {
  sched_param param{};
  sched_getparam(tid, &param);
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  return {sched_getscheduler(tid) & ~SCHED_RESET_ON_FORK, param.sched_priority, nice};
}

// Whether this process may take real-time scheduling at all.
bool RealTimeGranted() {
  bool granted = false;
  std::thread([&] {
    sched_param param{};
    param.sched_priority = 1;
    granted = sched_setscheduler(0, SCHED_FIFO, &param) == 0;
  }).join();
  return granted;
}

TEST(HostPriorities, TheRealtimeClassIsRealTimeSchedulingOfTheCallingThread) {
  if (!RealTimeGranted()) GTEST_SKIP() << "real-time scheduling is not granted here";
  HostMachine host;
  const pid_t mainThread = static_cast<pid_t>(syscall(SYS_gettid));
  const Scheduling mainBefore = SchedulingOf(mainThread);
  std::thread([&] {
    const Scheduling before = SchedulingOf(0);
    const uint32_t savedClass = host.GetPriorityClass();
    const int32_t savedPriority = host.GetThreadPriority();
    ASSERT_TRUE(host.SetPriorityClass(REALTIME_PRIORITY_CLASS));
    const Scheduling raised = SchedulingOf(0);
    EXPECT_EQ(raised.policy, SCHED_FIFO);
    EXPECT_GT(raised.priority, sched_get_priority_min(SCHED_FIFO));
    EXPECT_LT(raised.priority, sched_get_priority_max(SCHED_FIFO));
    EXPECT_EQ(HostMachine().GetPriorityClass(), REALTIME_PRIORITY_CLASS);
    ASSERT_TRUE(host.SetThreadPriority(THREAD_PRIORITY_TIME_CRITICAL));
    EXPECT_EQ(SchedulingOf(0).priority, sched_get_priority_max(SCHED_FIFO));
    // The thread that did not ask is left as it was.
    EXPECT_EQ(SchedulingOf(mainThread), mainBefore);
    EXPECT_TRUE(host.SetThreadPriority(savedPriority));
    EXPECT_TRUE(host.SetPriorityClass(savedClass));
    EXPECT_EQ(SchedulingOf(0), before);
  }).join();
  EXPECT_EQ(SchedulingOf(mainThread), mainBefore);
}

}  // namespace
}  // namespace quarzel
