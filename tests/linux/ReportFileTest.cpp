// The report file on the real file system: written whole or not at all, and
// never through a link planted at its name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/Unit1.h"
#include "platform/ReportFile.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/LockedFolder.h"
#include "support/ReplaceHook.h"
#include "toolkit/Application.h"

namespace quarzel {
namespace {

namespace fs = std::filesystem;

const std::string kReport = "Quarzel build55\r\n--------------------\r\nVendor: GenuineIntel\r\n";
const std::string kEarlier = "an earlier report, longer than the new one\r\n";

using test::Contents;
using test::Put;

class ReportFileTest : public ::testing::Test {
 protected:
  ReportFileTest() {
    std::string pattern = (fs::temp_directory_path() / "quarzel-report-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~ReportFileTest() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  fs::path Report() const { return dir_ / "info.txt"; }

  std::set<std::string> Names() const { return test::NamesIn(dir_); }

  // Writes, expecting the system's error `code`.
  void ExpectFailure(int code) {
    try {
      WriteReportFile(Report(), kReport);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), code);
      EXPECT_EQ(error.what(), Report().string() + ": " + std::strerror(code));
    }
  }

  fs::path dir_;
};

TEST_F(ReportFileTest, CreatesTheFileWithPlainPermissions) {
  const mode_t mask = umask(022);
  WriteReportFile(Report(), kReport);
  umask(mask);
  EXPECT_EQ(Contents(Report()), kReport);
  EXPECT_EQ(Names(), std::set<std::string>{"info.txt"});
  struct stat status {};
  ASSERT_EQ(stat(Report().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

// What sits at the name, and what becomes of it: a regular file (or nothing)
// is replaced, whatever else is refused with the system's words or "not a
// regular file" and left as it was, and no temporary file stays in the folder.
struct NameCase {
  const char* what;
  std::string name;                                  // in a folder of its own
  std::function<std::string(const fs::path&)> make;  // "", or why it cannot be made here
  std::string words;                                 // "" when written
  std::set<std::string> left;                        // the folder afterwards
};

// "" when `made`, else the system's reason.
std::string Made(bool made) { return made ? "" : std::strerror(errno); }

std::string MakeSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return Made(bound);
}

// No write permission for anyone: refused for root too.
std::string MakeReadOnly(const fs::path& path) {
  Put(path, kEarlier);
  return Made(chmod(path.c_str(), 0444) == 0);
}

// Replaces as on a file system that cannot exchange names, for its lifetime.
class PlainRenameOnly {
 public:
  explicit PlainRenameOnly(bool plain) { SetPlainRenameOnly(plain); }
  ~PlainRenameOnly() { SetPlainRenameOnly(false); }
  PlainRenameOnly(const PlainRenameOnly&) = delete;
  PlainRenameOnly& operator=(const PlainRenameOnly&) = delete;
};

TEST_F(ReportFileTest, WhatSitsAtTheName) {
  const std::string longName(255, 'n');
  const auto nothing = [](const fs::path&) { return std::string(); };
  const auto earlier = [](const fs::path& at) { return Put(at, kEarlier), std::string(); };
  const auto linkTo = [](const char* target, std::function<std::string(const fs::path&)> make) {
    return [=](const fs::path& at) {
      if (make) {
        if (std::string reason = make(at.parent_path() / target); !reason.empty()) return reason;
      }
      return Made(symlink(target, at.c_str()) == 0);
    };
  };
  const auto folder = [](const fs::path& at) { return Made(mkdir(at.c_str(), 0755) == 0); };
  const std::string notRegular = "not a regular file";
  const NameCase cases[] = {
      // what, name, how it is made, the words of a refusal, the folder afterwards
      {"nothing", "info.txt", nothing, "", {"info.txt"}},
      {"an earlier report", "info.txt", earlier, "", {"info.txt"}},
      {"a read-only report", "info.txt", MakeReadOnly, std::strerror(EACCES), {"info.txt"}},
      {"a link to a report", "info.txt", linkTo("target", earlier), "", {"info.txt", "target"}},
      // The link is what is replaced, whatever it names.
      {"a link to a read-only report",
       "info.txt",
       linkTo("target", MakeReadOnly),
       "",
       {"info.txt", "target"}},
      {"a dangling link", "info.txt", linkTo("target", nullptr), "", {"info.txt"}},
      {"a link to a folder",
       "info.txt",
       linkTo("folder", folder),
       notRegular,
       {"info.txt", "folder"}},
      {"a link to itself", "info.txt", linkTo("info.txt", nullptr), "", {"info.txt"}},
      {"a folder", "info.txt", folder, notRegular, {"info.txt"}},
      {"a FIFO",
       "info.txt",
       [](const fs::path& at) { return Made(mkfifo(at.c_str(), 0644) == 0); },
       notRegular,
       {"info.txt"}},
      // The null device's numbers, on a node of our own: the system's own
      // nodes are never tried.
      {"a character device",
       "info.txt",
       [](const fs::path& at) {
         return Made(mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0);
       },
       notRegular,
       {"info.txt"}},
      {"a socket", "info.txt", MakeSocket, notRegular, {"info.txt"}},
      {"a 255-byte name", longName, earlier, "", {longName}},
      {"a name with a line feed", "info\n.txt", nothing, "", {"info\n.txt"}},
      {"a missing folder's name", "info.txt/", nothing, std::strerror(EISDIR), {}},
      {"a report's name as a folder's", "info.txt/", earlier, std::strerror(ENOTDIR), {"info.txt"}},
  };
  int number = 0;
  std::string notMade;  // the cases this machine cannot make, and why
  // As on a file system that cannot exchange names too, the same.
  for (const bool plain : {false, true}) {
    const PlainRenameOnly renames(plain);
    for (const NameCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (plain ? ", by a plain rename" : ""));
      const fs::path folder = dir_ / std::to_string(++number);
      fs::create_directory(folder);
      const std::string name = (folder / c.name).string();
      // A name with a slash at its end: what is made is named without it.
      const fs::path made = name.ends_with('/') ? name.substr(0, name.size() - 1) : name;
      if (const std::string reason = c.make(made); !reason.empty()) {
        notMade += std::string(c.what) + ": " + reason + "; ";
        continue;
      }
      struct stat before {};
      lstat(made.c_str(), &before);
      try {
        WriteReportFile(name, kReport);
        EXPECT_EQ(c.words, "") << "written";
        EXPECT_FALSE(fs::is_symlink(made));
        EXPECT_EQ(Contents(made), kReport);
      } catch (const EInOutError& error) {
        EXPECT_EQ(error.what(), name + ": " + c.words);
        EXPECT_EQ(error.Name(), name);
        struct stat after {};
        lstat(made.c_str(), &after);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
      }
      EXPECT_EQ(test::NamesIn(folder), c.left);
      // What a link names is never written.
      if (fs::is_regular_file(folder / "target")) {
        EXPECT_EQ(Contents(folder / "target"), kEarlier);
      }
    }
  }
  if (!notMade.empty()) GTEST_SKIP() << "not made here: " << notMade;
}

// What the hook does between the look at the name and the replace.
std::function<void()> putAtTheName;
void PutAtTheName(const std::string&) { putAtTheName(); }

// Something put at the name after it was looked at, just before the replace
// (as a hostile user's loop would, renaming a prepared node over the name as
// soon as the temporary file appears): a node is never replaced, but left
// where it was put; a regular file or a link is replaced like any.
TEST_F(ReportFileTest, WhatIsPutAtTheNameJustBeforeTheReplace) {
  const auto makeFolder = [](const fs::path& at) { return Made(mkdir(at.c_str(), 0755) == 0); };
  const struct {
    const char* what;
    std::function<std::string(const fs::path&)> make;  // "", or why it cannot be made here
    bool replaced;
    std::set<std::string> left;  // the folder afterwards
  } cases[] = {
      {"nothing any more", nullptr, true, {"info.txt"}},
      {"another file",
       [](const fs::path& at) { return Put(at, "another"), std::string(); },
       true,
       {"info.txt"}},
      {"a link to a folder",
       [&](const fs::path& at) {
         makeFolder(at.parent_path() / "folder");
         return Made(symlink("folder", at.c_str()) == 0);
       },
       true,
       {"info.txt", "folder"}},
      {"a FIFO",
       [](const fs::path& at) { return Made(mkfifo(at.c_str(), 0644) == 0); },
       false,
       {"info.txt"}},
      {"a character device",
       [](const fs::path& at) {
         return Made(mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0);
       },
       false,
       {"info.txt"}},
      {"a socket", MakeSocket, false, {"info.txt"}},
      {"a folder", makeFolder, false, {"info.txt"}},
      {"a folder holding a file",
       [&](const fs::path& at) {
         const std::string reason = makeFolder(at);
         return reason.empty() ? (Put(at / "kept", kEarlier), "") : reason;
       },
       false,
       {"info.txt"}},
  };
  const test::ReplaceHook hook(SetBeforeReplaceHook, PutAtTheName);
  int number = 0;
  std::string notMade;  // the cases this machine cannot make, and why
  for (const bool plain : {false, true})
    for (const bool earlier : {true, false})
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) +
                     (earlier ? ", over an earlier report" : ", over nothing") +
                     (plain ? ", by a plain rename" : ""));
        const PlainRenameOnly renames(plain);
        const fs::path folder = dir_ / std::to_string(++number);
        fs::create_directory(folder);
        const fs::path name = folder / "info.txt";
        const fs::path prepared = folder / "prepared";
        if (earlier) Put(name, kEarlier);
        if (c.make) {
          if (const std::string reason = c.make(prepared); !reason.empty()) {
            notMade += std::string(c.what) + ": " + reason + "; ";
            continue;
          }
        }
        struct stat made {};
        lstat(prepared.c_str(), &made);
        const std::set<std::string> inside =
            fs::is_directory(prepared) ? test::NamesIn(prepared) : std::set<std::string>{};
        putAtTheName = [&] {
          // A folder cannot be renamed over a file: the file goes first.
          unlink(name.c_str());
          if (c.make) {
            ASSERT_EQ(rename(prepared.c_str(), name.c_str()), 0);
          }
        };
        try {
          WriteReportFile(name, kReport);
          EXPECT_TRUE(c.replaced) << "replaced";
          EXPECT_EQ(Contents(name), kReport);
          EXPECT_FALSE(fs::is_symlink(name));
        } catch (const EInOutError& error) {
          EXPECT_FALSE(c.replaced) << error.what();
          EXPECT_EQ(error.what(), name.string() + ": not a regular file");
          struct stat after {};
          ASSERT_EQ(lstat(name.c_str(), &after), 0);
          EXPECT_EQ(after.st_ino, made.st_ino);
          EXPECT_EQ(after.st_mode, made.st_mode);
          if (fs::is_directory(name)) {
            EXPECT_EQ(test::NamesIn(name), inside);
          }
        }
        EXPECT_EQ(test::NamesIn(folder), c.left);
      }
  if (!notMade.empty()) GTEST_SKIP() << "not made here: " << notMade;
}

// A name as long as the system takes, in a folder as deep as it takes: the
// temporary file beside it fits too.
TEST_F(ReportFileTest, ANameOfTheLongestPath) {
  const std::string base(NAME_MAX, 'n');
  const size_t folderSize = PATH_MAX - 1 - base.size() - 1;  // the NUL, the slash
  fs::path folder = dir_;
  while (folder.string().size() < folderSize) {
    const size_t left = folderSize - folder.string().size() - 1;  // after a slash
    folder /= std::string(left > 250 ? 200 : left, 'd');
  }
  fs::create_directories(folder);
  const std::string name = folder.string() + "/" + base;
  ASSERT_EQ(name.size(), PATH_MAX - 1u);
  Put(name, kEarlier);
  WriteReportFile(name, kReport);
  EXPECT_EQ(Contents(name), kReport);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A setuid or setgid file, another user's (when the test can make one), does
// not stay setuid or setgid once rewritten: the writer wrote it.
TEST_F(ReportFileTest, ARewrittenFileDropsSetuidAndSetgid) {
  Put(Report(), kEarlier);
  if (geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(chown(Report().c_str(), kNobody, kNobody), 0);
  }
  // setgid sticks only for a group of the owner's, which root's nobody is.
  const mode_t mode = S_ISUID | (geteuid() == 0 ? S_ISGID : 0) | 0754;
  ASSERT_EQ(chmod(Report().c_str(), mode), 0);
  struct stat status {};
  ASSERT_EQ(stat(Report().c_str(), &status), 0);
  ASSERT_EQ(status.st_mode & 07777, mode);
  WriteReportFile(Report(), kReport);
  ASSERT_EQ(stat(Report().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0754u);
  EXPECT_EQ(status.st_uid, geteuid() == 0 ? 65534u : geteuid());
  EXPECT_EQ(Contents(Report()), kReport);
}

// Root rewriting another user's report gives it back to its owner and group:
// nobody's report stays nobody's, readable by nobody. A link gives way to a
// file of the writer's, as any new file.
TEST_F(ReportFileTest, TheOwnerAndGroupStayWhereTheWriterMayGiveThem) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  constexpr uid_t kNobody = 65534;
  const mode_t mask = umask(022);
  const struct {
    const char* what;
    bool link;  // a link owned by `owner` to a report of theirs, else their report
    uid_t owner;
    gid_t group;
    mode_t mode;
    uid_t ownerAfter;
    gid_t groupAfter;
    mode_t modeAfter;
  } cases[] = {
      {"nobody's report", false, kNobody, kNobody, 0600, kNobody, kNobody, 0600},
      {"root's report in nobody's group", false, 0, kNobody, 0640, 0, kNobody, 0640},
      {"a link of nobody's", true, kNobody, kNobody, 0600, 0, getegid(), 0644},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / std::to_string(++number);
    fs::create_directory(folder);
    const fs::path report = folder / (c.link ? "target" : "info.txt");
    Put(report, kEarlier);
    ASSERT_EQ(chown(report.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(report.c_str(), c.mode), 0);
    if (c.link) {
      ASSERT_EQ(symlink("target", (folder / "info.txt").c_str()), 0);
      ASSERT_EQ(lchown((folder / "info.txt").c_str(), c.owner, c.group), 0);
    }
    WriteReportFile(folder / "info.txt", kReport);
    struct stat status {};
    ASSERT_EQ(lstat((folder / "info.txt").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_uid, c.ownerAfter);
    EXPECT_EQ(status.st_gid, c.groupAfter);
    EXPECT_EQ(status.st_mode & 07777, c.modeAfter);
    EXPECT_EQ(Contents(folder / "info.txt"), kReport);
  }
  umask(mask);
}

// A temporary file that cannot be removed after a failure (in an append-only
// folder, say) is named in the error, so that the user can find it.
test::LockedFolder lockedFolder;
std::string lockedTemporary;

TEST_F(ReportFileTest, ATemporaryFileThatCannotBeRemovedIsNamed) {
  if (!lockedFolder.Lock(dir_)) GTEST_SKIP() << lockedFolder.WhyNot();
  lockedFolder.Unlock();
  Put(Report(), kEarlier);
  const std::string words = std::strerror(test::LockedFolder::Code());
  {
    const test::ReplaceHook hook(SetBeforeReplaceHook, [](const std::string& temporary) {
      lockedTemporary = temporary;
      lockedFolder.Lock(fs::path(temporary).parent_path());
    });
    try {
      WriteReportFile(Report(), kReport);
      ADD_FAILURE() << "written";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.what(), Report().string() + ": " + words + "; its temporary file " +
                                  lockedTemporary + " stays: " + words);
      EXPECT_EQ(error.LeftBehind(), lockedTemporary);
      EXPECT_EQ(error.Words(), words);
      EXPECT_FALSE(error.Written());
    }
  }
  lockedFolder.Unlock();
  EXPECT_EQ(Contents(Report()), kEarlier);
  EXPECT_EQ(Contents(lockedTemporary), kReport);
  EXPECT_EQ(Names().size(), 2u);
}

// What the exchange brought out and cannot be taken out (in a folder locked
// right then): the report is at the name, and the error says so and where
// the earlier file or the folder that was put there now is.
TEST_F(ReportFileTest, WhatCannotBeTakenOutAfterTheExchangeIsNamed) {
  if (!lockedFolder.Lock(dir_)) GTEST_SKIP() << lockedFolder.WhyNot();
  lockedFolder.Unlock();
  const std::string words = std::strerror(test::LockedFolder::Code());
  const std::string name = Report().string();
  const struct {
    const char* what;
    bool folder;       // else an earlier report
    std::string said;  // what follows the name and precedes the temporary name
  } cases[] = {
      {"the earlier report cannot be removed", false, ": written, but what it replaced stays at "},
      {"a folder cannot be put back", true,
       ": not a regular file; it could not be put back and stays at "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Report());
    Put(Report(), kEarlier);
    putAtTheName = [&] {
      if (c.folder) unlink(name.c_str()), mkdir(name.c_str(), 0755);
    };
    const test::ReplaceHook before(SetBeforeReplaceHook, PutAtTheName);
    const test::ReplaceHook after(SetAfterExchangeHook, [](const std::string& temporary) {
      lockedTemporary = temporary;
      lockedFolder.Lock(fs::path(temporary).parent_path());
    });
    try {
      WriteReportFile(name, kReport);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
      EXPECT_TRUE(error.Written());
      EXPECT_EQ(error.what(), name + c.said + lockedTemporary +
                                  (c.folder ? ", the report in its place: " : ": ") + words);
      EXPECT_EQ(error.LeftBehind(), lockedTemporary);
    }
    lockedFolder.Unlock();
    EXPECT_EQ(Contents(Report()), kReport);
    EXPECT_EQ(fs::is_directory(lockedTemporary), c.folder);
    if (!c.folder) {
      EXPECT_EQ(Contents(lockedTemporary), kEarlier);
    }
    fs::remove_all(lockedTemporary);
  }
}

// The window program's case: an ending signal handled on another thread
// while the writer's is in the middle of the replace, with the FIFO put at
// the name exchanged out to the temporary name. The handler waits until the
// FIFO is back, then removes the temporary file and the program ends:
// nothing lost, nothing left.
std::function<void(const std::string&)> afterTheExchange;
void AfterTheExchange(const std::string& temporary) { afterTheExchange(temporary); }

TEST_F(ReportFileTest, ASignalHandledOnAnotherThreadMidReplace) {
  const std::string name = Report().string();
  test::ChildProcess child([&](int) -> int {
    // The other thread is made while SIGTERM reaches it; this one then
    // blocks it, as the writer does in the middle of the replace.
    std::thread([] {
      for (;;) pause();
    }).detach();
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    putAtTheName = [&] { unlink(name.c_str()), mkfifo(name.c_str(), 0644); };
    SetBeforeReplaceHook(PutAtTheName);
    afterTheExchange = [](const std::string& temporary) {
      kill(getpid(), SIGTERM);
      // A handler that does not wait removes the FIFO from under the
      // temporary name at once; one that does wait leaves it there.
      struct stat out {};
      for (int waited = 0; waited < 2000 && lstat(temporary.c_str(), &out) == 0; ++waited) {
        usleep(1000);
      }
    };
    SetAfterExchangeHook(AfterTheExchange);
    try {
      WriteReportFile(name, kReport);
    } catch (const EInOutError&) {
    }
    // The handler may end the program only once the writer is done; one
    // that never does is ended by the alarm.
    alarm(10);
    for (;;) pause();
  });
  ASSERT_TRUE(child.Started());
  const int status = child.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(Names(), std::set<std::string>{"info.txt"});
  struct stat at {};
  EXPECT_EQ(lstat(name.c_str(), &at), 0);
  EXPECT_TRUE(S_ISFIFO(at.st_mode)) << std::oct << at.st_mode;
}

// The process's umask as the report writer must leave it to the program's
// other threads: the test program's own umask() lets another thread make a
// file the moment anything changes it, and the before-replace hook another.
std::function<void()> whileTheUmaskIsChanged;

TEST_F(ReportFileTest, AFileAnotherThreadMakesMeanwhileGetsTheUmask) {
  const mode_t saved = umask(022);
  std::vector<mode_t> modes;
  const auto makeOnAnotherThread = [&] {
    std::thread([&] {
      const fs::path path = dir_ / ("other" + std::to_string(modes.size()));
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      struct stat made {};
      fstat(fd, &made);
      close(fd);
      modes.push_back(made.st_mode & 07777);
    }).join();
  };
  putAtTheName = makeOnAnotherThread;
  whileTheUmaskIsChanged = makeOnAnotherThread;
  {
    const test::ReplaceHook hook(SetBeforeReplaceHook, PutAtTheName);
    WriteReportFile(Report(), kReport);
  }
  whileTheUmaskIsChanged = nullptr;
  umask(saved);
  EXPECT_FALSE(modes.empty());
  for (const mode_t mode : modes) EXPECT_EQ(mode, 0644u) << std::oct << mode;
  struct stat report {};
  ASSERT_EQ(stat(Report().c_str(), &report), 0);
  EXPECT_EQ(report.st_mode & 07777, 0644u);
}

// A file-size limit fails the write half-way, for root as for anyone.
TEST_F(ReportFileTest, AWriteFailingHalfWayLeavesTheEarlierReport) {
  Put(Report(), kEarlier);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 10;
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ExpectFailure(EFBIG);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(Contents(Report()), kEarlier);
  EXPECT_EQ(Names(), std::set<std::string>{"info.txt"});
}

TEST_F(ReportFileTest, ARemovedDirectory) {
  fs::remove(dir_);
  ExpectFailure(ENOENT);
}

TEST_F(ReportFileTest, AnEarlierReportKeepsItsPermissions) {
  Put(Report(), kEarlier);
  fs::permissions(Report(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  WriteReportFile(Report(), kReport);
  EXPECT_EQ(Contents(Report()), kReport);
  EXPECT_EQ(fs::status(Report()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ReportFileTest, AReadOnlyDirectory) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  Put(Report(), kEarlier);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  ExpectFailure(EACCES);
  EXPECT_EQ(Contents(Report()), kEarlier);
}

// The button, in the directory the program runs in.
class InfofileButtonTest : public ReportFileTest {
 protected:
  InfofileButtonTest() : saved_(fs::current_path()) { fs::current_path(dir_); }
  ~InfofileButtonTest() override { fs::current_path(saved_); }

  fs::path saved_;
  SimulatedMachine machine_ = test::RecordedProcessor("pentium-iii-katmai.txt");
  ScopedMachine installed_{machine_};
  TApplication application_{nullptr};
};

TEST_F(InfofileButtonTest, WritesWhatTheWindowReports) {
  application_.SetTitle("Quarzel");
  TForm1 form(nullptr);
  Put(Report(), kEarlier);
  form.Button1->Click();
  const std::string first = Contents(Report());
  EXPECT_EQ(first, ReportText(form.ReportLines()));
  form.Button1->Click();
  EXPECT_EQ(Contents(Report()), first);
  EXPECT_TRUE(machine_.messageBoxes.empty());
}

TEST_F(InfofileButtonTest, AFailureIsShownAndTheProgramGoesOn) {
  application_.SetTitle("Quarzel");
  TForm1 form(nullptr);
  const struct {
    const char* what;
    std::function<void()> make;
    const char* shown;
  } cases[] = {
      // For root too, as for anyone.
      {"a read-only info.txt",
       [&] {
         Put(Report(), kEarlier);
         chmod(Report().c_str(), 0444);
       },
       "info.txt: Permission denied."},
      // The directory the program runs in goes away.
      {"no directory", [&] { fs::remove_all(dir_); }, "info.txt: No such file or directory."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    machine_.messageBoxes.clear();
    c.make();
    form.Button1->Click();
    ASSERT_EQ(machine_.messageBoxes.size(), 1u);
    EXPECT_EQ(machine_.messageBoxes[0].text, c.shown);
    EXPECT_EQ(machine_.messageBoxes[0].caption, "Quarzel");
    EXPECT_EQ(machine_.messageBoxes[0].type, MB_OK | MB_ICONERROR);
    form.Button4->Click();  // still answering
  }
}

}  // namespace
}  // namespace quarzel

// The test program's umask(): the system's, and the test's look at a change.
extern "C" mode_t umask(mode_t mask) {
  const auto old = static_cast<mode_t>(syscall(SYS_umask, mask));
  if (mask != old && quarzel::whileTheUmaskIsChanged) quarzel::whileTheUmaskIsChanged();
  return old;
}
