// The report file on Windows' file system (Wine's here): written whole or not
// at all, never through a link planted at its name, a read-only report kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/ReportFile.h"
#include "support/Fixtures.h"
// After the code above the seam, whose Windows names the Windows headers make macros.
#include "platform/windows/Windows.h"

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

class WindowsReportFile : public ::testing::Test {
 protected:
  WindowsReportFile() : dir_(test::NewTemporaryDirectory("quarzel-report-")) {}
  ~WindowsReportFile() override {
    SetFileAttributesA(Report().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path Report() const { return dir_ / "info.txt"; }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Writes, expecting Windows' error `code` in Windows' own words.
  void ExpectFailure(const fs::path& name, DWORD code) {
    try {
      WriteReportFile(name.string(), kReport);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), static_cast<int>(code));
      EXPECT_EQ(error.what(), windows::SystemWords(code));
    }
  }

  fs::path dir_;
};

TEST_F(WindowsReportFile, CreatesOrReplacesTheReportAndLeavesNothingElse) {
  WriteReportFile(Report().string(), kEarlier);
  EXPECT_EQ(Contents(Report()), kEarlier);
  WriteReportFile(Report().string(), kReport);
  EXPECT_EQ(Contents(Report()), kReport);
  EXPECT_EQ(Names(), std::set<std::string>{"info.txt"});
}

TEST_F(WindowsReportFile, AReadOnlyReportIsNotReplaced) {
  Put(Report(), kEarlier);
  ASSERT_TRUE(SetFileAttributesA(Report().string().c_str(), FILE_ATTRIBUTE_READONLY));
  ExpectFailure(Report(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Contents(Report()), kEarlier);
  EXPECT_EQ(Names(), std::set<std::string>{"info.txt"});
}

TEST_F(WindowsReportFile, AFolderThatDoesNotExist) {
  ExpectFailure(dir_ / "gone" / "info.txt", ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(Names().empty());
}

TEST_F(WindowsReportFile, AFolderAtTheNameStaysAndNoTemporaryFileIsLeft) {
  fs::create_directory(Report());
  Put(Report() / "inside.txt", kEarlier);
  EXPECT_THROW(WriteReportFile(Report().string(), kReport), EInOutError);
  EXPECT_EQ(Contents(Report() / "inside.txt"), kEarlier);
  EXPECT_EQ(Names(), std::set<std::string>{"info.txt"});
}

TEST_F(WindowsReportFile, ALinkAtTheNameIsReplacedAndItsTargetLeftAlone) {
  // CreateSymbolicLinkA came with Vista; the programs aim at older Windows.
  using CreateLink = BOOLEAN(WINAPI*)(const char*, const char*, DWORD);
  const auto create = reinterpret_cast<CreateLink>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
  const fs::path target = dir_ / "target.txt";
  Put(target, kEarlier);
  if (!create || !create(Report().string().c_str(), target.string().c_str(), 0)) {
    GTEST_SKIP() << "this Windows makes no symbolic links here";
  }
  WriteReportFile(Report().string(), kReport);
  EXPECT_EQ(Contents(target), kEarlier);
  EXPECT_EQ(Contents(Report()), kReport);
  EXPECT_FALSE(GetFileAttributesA(Report().string().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace
}  // namespace quarzel
