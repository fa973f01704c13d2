// --record ended by a signal while its file is complete but not yet renamed:
// the temporary file goes with the program, the earlier file stays.
#ifndef _WIN32

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "ToolFixture.h"
#include "platform/ReportFile.h"
#include "support/ChildProcess.h"

namespace quarzel {
namespace {

int toldParent = -1;

// Tells the parent where the program stopped, and waits for its signal.
void StopBeforeTheRename(const std::string&) {
  const char stopped = 's';
  if (write(toldParent, &stopped, 1) != 1) _exit(3);
  for (;;) pause();
}

using InterruptedRecording = test::ToolFiles;

TEST_F(InterruptedRecording, LeavesNoTemporaryFile) {
  const std::string name = Write("recording.txt", "an earlier recording\n");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    test::ChildProcess child([&](int toParent) {
      toldParent = toParent;
      SetBeforeReplaceHook(StopBeforeTheRename);
      SimulatedMachine host = test::RecordedProcessor("pentium-iii-katmai.txt");
      test::RunTool({"--record", name}, host);
      return 4;  // the hook never returns
    });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Read(1), "s");
    EXPECT_EQ(test::NamesIn(dir_).size(), 2u);  // the recording and its temporary file
    ASSERT_EQ(kill(child.Pid(), signal), 0);
    const int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(test::NamesIn(dir_), std::set<std::string>{"recording.txt"});
    EXPECT_EQ(test::Contents(name), "an earlier recording\n");
  }
}

}  // namespace
}  // namespace quarzel

#endif
