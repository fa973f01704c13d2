// --record ended by a signal while its file is complete but not yet renamed:
// the temporary file goes with the program, the earlier file stays.
#ifndef _WIN32

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "ToolFixture.h"
#include "platform/ReportFile.h"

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
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      toldParent = pipeEnds[1];
      SetBeforeReplaceHook(StopBeforeTheRename);
      SimulatedMachine host = test::RecordedProcessor("pentium-iii-katmai.txt");
      test::RunTool({"--record", name}, host);
      _exit(4);  // the hook never returns
    }
    close(pipeEnds[1]);
    char stopped = 0;
    ASSERT_EQ(read(pipeEnds[0], &stopped, 1), 1);
    close(pipeEnds[0]);
    EXPECT_EQ(test::NamesIn(dir_).size(), 2u);  // the recording and its temporary file
    ASSERT_EQ(kill(child, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(test::NamesIn(dir_), std::set<std::string>{"recording.txt"});
    std::ifstream in(name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier recording\n");
  }
}

}  // namespace
}  // namespace quarzel

#endif
