// --record ended by a signal while its file is complete but not yet renamed:
// the temporary file goes with the program, the earlier file stays.
#ifndef _WIN32

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <vector>

#include "ToolFixture.h"
#include "platform/ReportFile.h"
#include "support/ChildProcess.h"
#include "support/LockedFolder.h"
#include "support/ReplaceHook.h"

namespace quarzel {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedAddresses = true;
#elif defined(__has_feature)
constexpr bool kSanitizedAddresses = __has_feature(address_sanitizer);
#else
constexpr bool kSanitizedAddresses = false;
#endif

int toldParent = -1;

// Tells the parent where the program stopped, and waits for its signal.
void StopBeforeTheRename(const std::string&) {
  const char stopped = 's';
  if (write(toldParent, &stopped, 1) != 1) _exit(3);
  for (;;) pause();
}

using InterruptedRecording = test::ToolFiles;

// Every signal whose default is to end the program, the core-dumping ones
// (without a core here) and a real-time one too; SIGXFSZ sent by another
// program as well, which is no write error.
TEST_F(InterruptedRecording, LeavesNoTemporaryFile) {
  const std::string name = Write("recording.txt", "an earlier recording\n");
  std::vector<int> signals{SIGTERM, SIGINT,  SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM,
                           SIGPIPE, SIGXFSZ, SIGXCPU, SIGVTALRM, SIGPROF, SIGABRT, SIGRTMIN + 1};
  // Under AddressSanitizer SIGSEGV is the sanitizer's, which the program
  // leaves to it: its report ends the program, not the signal.
  if (!kSanitizedAddresses) signals.push_back(SIGSEGV);
  for (const int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    test::ChildProcess child([&](int toParent) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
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

// A file-size limit (ulimit -f) below the recording's size, with SIGXFSZ left
// to its default: the write fails as any write error does, and nothing of it
// stays.
TEST_F(InterruptedRecording, AFileSizeLimitIsAWriteError) {
  const std::string name = (dir_ / "recording.txt").string();
  test::ChildProcess child([&](int toParent) {
    signal(SIGXFSZ, SIG_DFL);
    const rlimit small{100, 100};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 5;
    SimulatedMachine host = test::RecordedProcessor("pentium-iii-katmai.txt");
    const test::ToolRun run = test::RunTool({"--record", name}, host);
    const bool told =
        write(toParent, run.err.data(), run.err.size()) == static_cast<ssize_t>(run.err.size());
    return told ? run.exitCode : 6;
  });
  ASSERT_TRUE(child.Started());
  const std::string err = child.ReadAll();
  const int status = child.Wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), kExitFailed);
  EXPECT_EQ(err, "quarzel-report: " + name + ": " + std::strerror(EFBIG) +
                     "\nquarzel-report: nothing recorded\n");
  EXPECT_TRUE(test::NamesIn(dir_).empty());
}

// A temporary file that cannot be removed once the replace has failed (in an
// append-only folder) is named, as it is shown on a terminal.
test::LockedFolder lockedFolder;

TEST_F(InterruptedRecording, ATemporaryFileThatCannotBeRemovedIsNamed) {
  if (!lockedFolder.Lock(dir_)) GTEST_SKIP() << lockedFolder.WhyNot();
  lockedFolder.Unlock();
  const std::string name = Write("a\\x1B.txt", "an earlier recording\n");
  test::ToolRun run;
  {
    const test::ReplaceHook hook(SetBeforeReplaceHook, [](const std::string& temporary) {
      lockedFolder.Lock(std::filesystem::path(temporary).parent_path());
    });
    SimulatedMachine host = test::RecordedProcessor("pentium-iii-katmai.txt");
    run = test::RunTool({"--record", name}, host, false, true);
  }
  lockedFolder.Unlock();
  EXPECT_EQ(run.exitCode, kExitFailed);
  std::set<std::string> names = test::NamesIn(dir_);
  ASSERT_EQ(names.size(), 2u);
  names.erase("a\\x1B.txt");
  const std::string temporary = (dir_ / *names.begin()).string();
  const std::string words = std::strerror(test::LockedFolder::Code());
  const auto shown = [](std::string text) {
    for (size_t at = 0; (at = text.find('\\', at)) != std::string::npos; at += 4) {
      text.replace(at, 1, "\\x5C");
    }
    return text;
  };
  EXPECT_EQ(run.err, "quarzel-report: " + shown(name) + ": " + words +
                         "\nquarzel-report: its temporary file " + shown(temporary) +
                         " stays: " + words + "\nquarzel-report: nothing recorded\n");
  EXPECT_EQ(test::Contents(name), "an earlier recording\n");
}

// The earlier recording cannot be removed once the new one has replaced it
// (the folder locked right after the exchange): the tool says the recording
// is written and where the earlier one stays, not that nothing was recorded.
TEST_F(InterruptedRecording, AnEarlierRecordingThatCannotBeRemovedIsNamed) {
  if (!lockedFolder.Lock(dir_)) GTEST_SKIP() << lockedFolder.WhyNot();
  lockedFolder.Unlock();
  const std::string name = Write("recording.txt", "an earlier recording\n");
  test::ToolRun run;
  {
    const test::ReplaceHook hook(SetAfterExchangeHook, [](const std::string& temporary) {
      lockedFolder.Lock(std::filesystem::path(temporary).parent_path());
    });
    SimulatedMachine host = test::RecordedProcessor("pentium-iii-katmai.txt");
    run = test::RunTool({"--record", name}, host);
  }
  lockedFolder.Unlock();
  EXPECT_EQ(run.exitCode, kExitFailed);
  std::set<std::string> names = test::NamesIn(dir_);
  ASSERT_EQ(names.size(), 2u);
  names.erase("recording.txt");
  const std::string earlier = (dir_ / *names.begin()).string();
  EXPECT_EQ(run.err, "quarzel-report: " + name + ": written, but what it replaced stays at " +
                         earlier + ": " + std::strerror(test::LockedFolder::Code()) + "\n");
  EXPECT_EQ(test::Contents(earlier), "an earlier recording\n");
  EXPECT_NE(test::Contents(name), "an earlier recording\n");
}

}  // namespace
}  // namespace quarzel

#endif
