// The report file on the real file system: written whole or not at all, and
// never through a link planted at its name.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/Unit1.h"
#include "platform/Application.h"
#include "platform/ReportFile.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

namespace fs = std::filesystem;

const std::string kReport = "Quarzel build55\r\n--------------------\r\nVendor: GenuineIntel\r\n";
const std::string kEarlier = "an earlier report, longer than the new one\r\n";

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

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

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
    return names;
  }

  // Writes, expecting the system's error `code`.
  void ExpectFailure(int code) {
    try {
      WriteReportFile(Report(), kReport);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), code);
      EXPECT_STREQ(error.what(), std::strerror(code));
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

TEST_F(ReportFileTest, ReplacesAnEarlierReport) {
  Put(Report(), kEarlier);
  WriteReportFile(Report(), kReport);
  EXPECT_EQ(Contents(Report()), kReport);
  EXPECT_EQ(Names(), std::set<std::string>{"info.txt"});
}

TEST_F(ReportFileTest, ALinkAtTheNameIsReplacedAndItsTargetLeftAlone) {
  const fs::path target = dir_ / "elsewhere";
  Put(target, kEarlier);
  fs::create_symlink(target, Report());
  WriteReportFile(Report(), kReport);
  EXPECT_FALSE(fs::is_symlink(Report()));
  EXPECT_EQ(Contents(Report()), kReport);
  EXPECT_EQ(Contents(target), kEarlier);
}

TEST_F(ReportFileTest, ALinkToAMissingFileCreatesNothingThere) {
  const fs::path target = dir_ / "planted";
  fs::create_symlink(target, Report());
  WriteReportFile(Report(), kReport);
  EXPECT_FALSE(fs::exists(target));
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

TEST_F(ReportFileTest, ARenameFailingLeavesNoTemporaryFile) {
  fs::create_directory(Report());
  Put(Report() / "kept", kEarlier);
  ExpectFailure(EISDIR);
  EXPECT_EQ(Contents(Report() / "kept"), kEarlier);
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

TEST_F(ReportFileTest, AReadOnlyReportStaysAsItIs) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  Put(Report(), kEarlier);
  fs::permissions(Report(), fs::perms::owner_read);
  ExpectFailure(EACCES);
  EXPECT_EQ(Contents(Report()), kEarlier);
  EXPECT_EQ(Names(), std::set<std::string>{"info.txt"});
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
  EXPECT_EQ(machine_.messageBoxes[0].text, "No such file or directory.");
  EXPECT_EQ(machine_.messageBoxes[0].caption, "Quarzel");
  EXPECT_EQ(machine_.messageBoxes[0].type, MB_OK | MB_ICONERROR);
  form.Button4->Click();  // still answering
}

}  // namespace
}  // namespace quarzel
