// The report file on the real file system: written whole or not at all, and
// never through a link planted at its name.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

#include "app/Unit1.h"
#include "platform/ReportFile.h"
#include "support/Fixtures.h"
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

std::string MakeReadOnly(const fs::path& path) {
  if (geteuid() == 0) return "root writes read-only files";
  Put(path, kEarlier);
  return Made(chmod(path.c_str(), 0444) == 0);
}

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
      {"a link to a read-only report",
       "info.txt",
       linkTo("target", MakeReadOnly),
       std::strerror(EACCES),
       {"info.txt", "target"}},
      {"a dangling link", "info.txt", linkTo("target", nullptr), "", {"info.txt"}},
      {"a link to a folder",
       "info.txt",
       linkTo("folder", folder),
       notRegular,
       {"info.txt", "folder"}},
      {"a link to itself",
       "info.txt",
       linkTo("info.txt", nullptr),
       std::strerror(ELOOP),
       {"info.txt"}},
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
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / std::to_string(++number);
    fs::create_directory(folder);
    const std::string name = (folder / c.name).string();
    // A name with a slash at its end: what is made is named without it.
    const fs::path made = name.ends_with('/') ? name.substr(0, name.size() - 1) : name;
    if (const std::string reason = c.make(made); !reason.empty()) {
      std::cout << "[ SKIPPED  ] " << c.what << ": " << reason << "\n";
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
  }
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
// not stay setuid or setgid once rewritten: the writer would own it.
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
  EXPECT_EQ(status.st_uid, geteuid());
  EXPECT_EQ(Contents(Report()), kReport);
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
  fs::remove(dir_);  // the directory the program runs in goes away
  form.Button1->Click();
  ASSERT_EQ(machine_.messageBoxes.size(), 1u);
  EXPECT_EQ(machine_.messageBoxes[0].text, "info.txt: No such file or directory.");
  EXPECT_EQ(machine_.messageBoxes[0].caption, "Quarzel");
  EXPECT_EQ(machine_.messageBoxes[0].type, MB_OK | MB_ICONERROR);
  form.Button4->Click();  // still answering
}

}  // namespace
}  // namespace quarzel
