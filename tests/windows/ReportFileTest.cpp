// The report file on Windows' file system (Wine's here): written whole or not
// at all, never through a link planted at its name, only over a regular file,
// a read-only report kept, for administrators too.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>

#include "platform/CpuidRecording.h"
#include "platform/ReportFile.h"
#include "support/Fixtures.h"
// After the code above the seam, whose Windows names the Windows headers make macros.
#include "platform/windows/Windows.h"

namespace quarzel {
namespace {

namespace fs = std::filesystem;

const std::string kReport = "Quarzel build55\r\n--------------------\r\nVendor: GenuineIntel\r\n";
const std::string kEarlier = "an earlier report, longer than the new one\r\n";

using test::Contents;
using test::Put;

class WindowsReportFile : public ::testing::Test {
 protected:
  WindowsReportFile() : dir_(test::NewTemporaryDirectory("quarzel-report-")) {}
  ~WindowsReportFile() override {
    SetFileAttributesA(Report().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path Report() const { return dir_ / "info.txt"; }

  std::set<std::string> Names() const { return test::NamesIn(dir_); }

  // Writes, expecting Windows' error `code` in Windows' own words.
  void ExpectFailure(const fs::path& name, DWORD code) {
    try {
      WriteReportFile(name.string(), kReport);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), static_cast<int>(code));
      EXPECT_EQ(error.what(), name.string() + ": " + windows::SystemWords(code));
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

TEST_F(WindowsReportFile, AFolderThatDoesNotExist) {
  ExpectFailure(dir_ / "gone" / "info.txt", ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(Names().empty());
}

// CreateSymbolicLinkA came with Vista; the programs aim at older Windows.
bool MakeLink(const fs::path& at, const fs::path& target, DWORD flags) {
  using CreateLink = BOOLEAN(WINAPI*)(const char*, const char*, DWORD);
  const auto create = reinterpret_cast<CreateLink>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
  // Wine 8 says yes and makes none.
  return create && create(at.string().c_str(), target.string().c_str(), flags) &&
         GetFileAttributesA(at.string().c_str()) != INVALID_FILE_ATTRIBUTES;
}

// What sits at the name, and what becomes of it: a regular file (or nothing)
// is replaced, whatever else is refused with Windows' words or "not a regular
// file" and left as it was, and no temporary file stays in the folder.
struct NameCase {
  const char* what;
  std::string name;                           // in a folder of its own
  std::function<bool(const fs::path&)> make;  // false: cannot be made here
  std::string words;                          // "" when written
  std::set<std::string> left;                 // the folder afterwards
};

TEST_F(WindowsReportFile, WhatSitsAtTheName) {
  // As long as a name in the eleventh case's folder can be for the system
  // (MAX_PATH, its NUL counted), up to 255 bytes.
  const std::string longName(
      std::min<size_t>(255, MAX_PATH - 1 - (dir_ / "11").string().size() - 1), 'n');
  const auto nothing = [](const fs::path&) { return true; };
  const auto earlier = [](const fs::path& at) { return Put(at, kEarlier), true; };
  const auto readOnly = [](const fs::path& at) {
    Put(at, kEarlier);
    return SetFileAttributesA(at.string().c_str(), FILE_ATTRIBUTE_READONLY) != 0;
  };
  const auto linkTo = [](const char* target, std::function<bool(const fs::path&)> make,
                         DWORD flags) {
    return [=](const fs::path& at) {
      const fs::path to = at.parent_path() / target;
      return (!make || make(to)) && MakeLink(at, to, flags);
    };
  };
  const auto folder = [](const fs::path& at) { return fs::create_directory(at); };
  const std::string notRegular = "not a regular file";
  const std::string denied = windows::SystemWords(ERROR_ACCESS_DENIED);
  const NameCase cases[] = {
      // what, name, how it is made, the words of a refusal, the folder afterwards
      {"nothing", "info.txt", nothing, "", {"info.txt"}},
      {"an earlier report", "info.txt", earlier, "", {"info.txt"}},
      {"a read-only report", "info.txt", readOnly, denied, {"info.txt"}},
      {"a link to a report", "info.txt", linkTo("target", earlier, 0), "", {"info.txt", "target"}},
      // The link is what is replaced, whatever it names.
      {"a link to a read-only report",
       "info.txt",
       linkTo("target", readOnly, 0),
       "",
       {"info.txt", "target"}},
      {"a dangling link", "info.txt", linkTo("target", nullptr, 0), "", {"info.txt"}},
      {"a link to a folder",
       "info.txt",
       linkTo("folder", folder, 1),
       notRegular,
       {"info.txt", "folder"}},
      {"a folder", "info.txt", folder, notRegular, {"info.txt"}},
      {"the null device", "NUL", nothing, notRegular, {}},
      {"the console", "CON", nothing, notRegular, {}},
      {"the longest name", longName, earlier, "", {longName}},
      {"a name with a line feed",
       "info\n.txt",
       nothing,
       windows::SystemWords(ERROR_INVALID_NAME),
       {}},
  };
  int number = 0;
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / std::to_string(++number);
    fs::create_directory(folder);
    const fs::path name = folder / c.name;
    if (!c.make(name)) {
      std::cout << "[ SKIPPED  ] " << c.what << ": this Windows cannot make it\n";
      continue;
    }
    const DWORD before = GetFileAttributesA(name.string().c_str());
    try {
      WriteReportFile(name.string(), kReport);
      EXPECT_EQ(c.words, "") << "written";
      EXPECT_FALSE(GetFileAttributesA(name.string().c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
      EXPECT_EQ(Contents(name), kReport);
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.what(), name.string() + ": " + c.words);
      EXPECT_EQ(GetFileAttributesA(name.string().c_str()), before);
    }
    EXPECT_EQ(test::NamesIn(folder), c.left);
    SetFileAttributesA((folder / "info.txt").string().c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA((folder / "target").string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A recording is read only from a regular file: a device or a folder is
// refused once opened, with the name as given.
TEST_F(WindowsReportFile, ARecordingIsReadOnlyFromARegularFile) {
  fs::create_directory(dir_ / "folder.txt");
  for (const std::string& name : {std::string("NUL"), std::string("CON"),
                                  (dir_ / "nul.txt").string(), (dir_ / "folder.txt").string()}) {
    try {
      ReadCpuidRecording(name);
      ADD_FAILURE() << name << ": read";
    } catch (const RecordingError& error) {
      EXPECT_EQ(error.what(), name + ": not a regular file");
    }
  }
}

}  // namespace
}  // namespace quarzel
