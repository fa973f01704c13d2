#include "platform/CpuidRecording.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "support/Fixtures.h"

namespace quarzel {
namespace {

namespace fs = std::filesystem;

// Recordings are read from real files in a directory of their own.
class RecordingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::NewTemporaryDirectory("quarzel-recording-");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& content) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  // The message of the RecordingError that reading `path` throws.
  static std::string ErrorReading(const std::string& path) {
    try {
      ReadCpuidRecording(path);
    } catch (const RecordingError& error) {
      return error.what();
    }
    ADD_FAILURE() << path << " was read without an error";
    return {};
  }

  fs::path dir_;
};

TEST_F(RecordingFiles, EveryRecordedProcessorLoads) {
  for (const auto& entry : fs::directory_iterator(test::FixturePath("cpuid"))) {
    if (entry.path().extension() != ".txt") continue;
    const CpuidRecording leaves = ReadCpuidRecording(entry.path().string());
    ASSERT_TRUE(leaves.has_value()) << entry.path();
    ASSERT_TRUE(leaves->contains(0)) << entry.path();
    ASSERT_TRUE(leaves->contains(1)) << entry.path();
    EXPECT_GE(leaves->at(0).EAX, 1u) << entry.path();
  }
}

TEST_F(RecordingFiles, ALoadedProcessorAnswersAsRecorded) {
  SimulatedMachine machine = test::RecordedProcessor("pentium-iii-katmai.txt");
  EXPECT_EQ(machine.flagsModel, FlagsModel::CpuidCapable);
  EXPECT_EQ(machine.Cpuid(0), test::VendorLeaf(3, "GenuineIntel"));
  EXPECT_EQ(machine.Cpuid(3), (CpuidAnswer{0, 0, 0x8EF18AEE, 0x0000D043}));
  EXPECT_EQ(machine.Cpuid(0x80000000), CpuidAnswer{});  // not recorded: zeros
}

TEST_F(RecordingFiles, AcceptsTheUsualVariationsOfTheFormat) {
  const std::string path = Write("variations.txt",
                                 "\n"
                                 "CPUID 00000000: 00000001-756e6547-6c65746e-49656e69\r\n"
                                 "   \t\n"
                                 "CPUID 00000001: 00000543-00000000-00000000-008001BF  \n"
                                 "# recorded on a Tuesday\n"
                                 "#\n"
                                 "CPUID 80000000: 80000000-00000000-00000000-00000000\n"
                                 "#CPUID 00000002: 03020101-00000000-00000000-0C040843");
  const CpuidRecording leaves = ReadCpuidRecording(path);
  ASSERT_TRUE(leaves.has_value());
  EXPECT_EQ(leaves->size(), 3u);
  EXPECT_EQ(leaves->at(0), test::VendorLeaf(1, "GenuineIntel"));
  EXPECT_EQ(leaves->at(1).EDX, 0x008001BFu);
  EXPECT_EQ(leaves->at(0x80000000).EAX, 0x80000000u);
}

// As some Windows editors save a text file: a UTF-8 byte-order mark first.
TEST_F(RecordingFiles, AByteOrderMarkMayOpenTheFile) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string leaf0 = "CPUID 00000000: 00000001-756e6547-6c65746e-49656e69\r\n";
  const std::string leaf1 = "CPUID 00000001: 00000543-00000000-00000000-008001BF\r\n";
  const CpuidRecording plain = ReadCpuidRecording(Write("plain.txt", leaf0 + leaf1));
  EXPECT_EQ(ReadCpuidRecording(Write("bom.txt", bom + leaf0 + leaf1)), plain);
  EXPECT_EQ(ReadCpuidRecording(Write("bom-blank.txt", bom + "\r\n" + leaf0 + leaf1)), plain);
  EXPECT_FALSE(ReadCpuidRecording(Write("bom-only.txt", bom)).has_value());

  // Only at the very start: anywhere else it is a byte like any other.
  const std::string twice = Write("twice.txt", bom + bom + leaf0);
  EXPECT_EQ(ErrorReading(twice).rfind(twice + ":1: ", 0), 0u) << ErrorReading(twice);
  const std::string later = Write("later.txt", leaf0 + bom + leaf1);
  EXPECT_EQ(ErrorReading(later).rfind(later + ":2: ", 0), 0u) << ErrorReading(later);
}

TEST_F(RecordingFiles, AFileWithoutCpuidLinesIsAProcessorWithoutCpuid) {
  EXPECT_FALSE(ReadCpuidRecording(Write("empty.txt", "")).has_value());
  EXPECT_FALSE(ReadCpuidRecording(Write("blank.txt", "\n \n\t\r\n")).has_value());
  EXPECT_FALSE(ReadCpuidRecording(Write("comments.txt", "# no CPUID\r\n\n#\n")).has_value());
}

TEST_F(RecordingFiles, TheFirstAnswerForALeafWins) {
  const std::string path = Write("twice.txt",
                                 "CPUID 00000000: 00000001-00000002-00000003-00000004\n"
                                 "CPUID 00000000: 0000000A-0000000B-0000000C-0000000D\n");
  EXPECT_EQ(ReadCpuidRecording(path)->at(0), (CpuidAnswer{1, 2, 3, 4}));
}

TEST_F(RecordingFiles, AMalformedLineNamesTheFileAndTheLineAndLoadsNothing) {
  const std::string good = "CPUID 00000000: 00000001-68747541-444D4163-69746E65\n";
  struct Case {
    const char* what;
    std::string badLine;
  };
  const Case cases[] = {
      {"too few fields", "CPUID 00000001: 00000622-00000000-00000000"},
      {"a field too short", "CPUID 00000001: 622-00000000-00000000-0183F9FF"},
      {"a field too long", "CPUID 00000001: 000000622-00000000-00000000-0183F9FF"},
      {"not hexadecimal", "CPUID 00000001: 00000622-0000000G-00000000-0183F9FF"},
      {"a sign in a field", "CPUID 00000001: -0000622-00000000-00000000-0183F9FF"},
      {"no colon", "CPUID 00000001  00000622-00000000-00000000-0183F9FF"},
      {"another keyword", "cpuid 00000001: 00000622-00000000-00000000-0183F9FF"},
      {"leading blanks", "  CPUID 00000001: 00000622-00000000-00000000-0183F9FF"},
      {"trailing text", "CPUID 00000001: 00000622-00000000-00000000-0183F9FF x"},
      {"an indented comment", "  # recorded on a Tuesday"},
      {"a NUL byte", std::string("CPUID 00000001: 00000622-00000000-00000000-0183F9F\0", 51)},
  };
  for (const Case& c : cases) {
    // The bad line is the third, after a good and a blank one: nothing of the
    // file may come back half loaded.
    const std::string path = Write("bad.txt", good + "\n" + c.badLine + "\n" + good);
    EXPECT_EQ(ErrorReading(path).rfind(path + ":3: ", 0), 0u)
        << c.what << ": " << ErrorReading(path);
  }
}

TEST_F(RecordingFiles, AFileThatCannotBeReadIsAnErrorNamingIt) {
  const std::string missing = (dir_ / "missing.txt").string();
  EXPECT_EQ(ErrorReading(missing), missing + ": " + test::NoSuchFileWords());
  EXPECT_EQ(ErrorReading(dir_.string()), dir_.string() + ": not a regular file");
}

// The line count of a file of more than 2^31 (or 2^32) lines, without writing
// one: the count starts where such a file would be.
TEST(RecordingLines, LineNumbersGoPastTwoToThe32nd) {
  const struct {
    uint64_t firstLine;
    const char* badLine;
  } cases[] = {
      {1, "2"},
      {2147483647, "2147483648"},
      {4294967295, "4294967296"},
      {uint64_t{1} << 40, "1099511627777"},
  };
  for (const auto& c : cases) {
    std::istringstream in("CPUID 00000000: 00000001-68747541-444D4163-69746E65\nnoise\n");
    try {
      ParseCpuidRecording(in, "long.txt", c.firstLine);
      ADD_FAILURE() << c.firstLine << ": read without an error";
    } catch (const RecordingError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(std::string("long.txt:") + c.badLine + ": ", 0), 0u)
          << error.what();
    }
  }
}

TEST_F(RecordingFiles, MegabytesOfNoiseAreRejectedAtTheirFirstLine) {
  std::mt19937 random(54);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string lines;    // noise with a line break now and then
  std::string oneLine;  // noise without any
  for (int i = 0; i < 4 << 20; ++i) {
    char c = static_cast<char>(byte(random));
    if (c == '\n') c = 'x';
    oneLine += c;
    lines += i % 97 == 96 ? '\n' : c;
  }
  const std::string good = "CPUID 00000000: 00000001-68747541-444D4163-69746E65\n";
  for (const std::string& noise : {lines, oneLine}) {
    const std::string path = Write("noise.txt", good + noise);
    EXPECT_EQ(ErrorReading(path).rfind(path + ":2: ", 0), 0u);
  }
}

// Bytes made as they are read, and counted: a line of any length without
// holding it anywhere.
class EndlessLine : public std::streambuf {
 public:
  // `start`, a line of `lineBytes`, and `end`.
  EndlessLine(std::string start, uint64_t lineBytes, std::string end = "")
      : start_(std::move(start)), end_(std::move(end)), left_(lineBytes) {
    setg(start_.data(), start_.data(), start_.data() + start_.size());
  }
  uint64_t BytesRead() const {
    return start_.size() + made_ - static_cast<uint64_t>(egptr() - gptr());
  }

 protected:
  int_type underflow() override {
    if (left_ == 0 && !end_.empty() && gptr() != end_.data() + end_.size()) {
      setg(end_.data(), end_.data(), end_.data() + end_.size());
      return traits_type::to_int_type(end_[0]);
    }
    if (left_ == 0) return traits_type::eof();
    const size_t size = static_cast<size_t>(std::min<uint64_t>(left_, sizeof block_));
    std::fill_n(block_, size, '#');
    left_ -= size;
    made_ += size;
    setg(block_, block_, block_ + size);
    return '#';
  }

 private:
  std::string start_;
  std::string end_;
  uint64_t left_;
  uint64_t made_ = 0;
  char block_[512];
};

// A line is refused as soon as it is longer than the bound, whatever its
// length: a comment of 64 MiB is refused after a few kilobytes. The bound
// counts what the line shows: a CR LF line end is no longer than an LF.
TEST(RecordingLines, ALineLongerThanTheBoundIsRefusedAtOnce) {
  const std::string good = "CPUID 00000000: 00000001-68747541-444D4163-69746E65\n";
  const struct {
    uint64_t lineBytes;
    const char* end;
    bool refused;
  } cases[] = {
      {kMaxRecordingLine, "", false},
      {kMaxRecordingLine, "\n", false},
      {kMaxRecordingLine, "\r\n", false},
      {kMaxRecordingLine, "\r", false},  // the last line, in an old Mac's way
      {kMaxRecordingLine, "\r\r\n", true},
      {kMaxRecordingLine, "\rx\n", true},
      {kMaxRecordingLine + 1, "", true},
      {kMaxRecordingLine + 1, "\r\n", true},
      {uint64_t{64} << 20, "", true},
      {uint64_t{1} << 40, "", true},
  };
  for (const auto& c : cases) {
    EndlessLine bytes(good + "\n", c.lineBytes, c.end);
    std::istream in(&bytes);
    try {
      const CpuidRecording recording = ParseCpuidRecording(in, "long.txt");
      EXPECT_FALSE(c.refused) << c.lineBytes;
      EXPECT_EQ(recording->size(), 1u);
    } catch (const RecordingError& error) {
      EXPECT_TRUE(c.refused) << c.lineBytes;
      EXPECT_EQ(error.what(), "long.txt:3: line too long (more than " +
                                  std::to_string(kMaxRecordingLine) + " bytes)");
      EXPECT_LE(bytes.BytesRead(), good.size() + 1 + kMaxRecordingLine + 1);
    }
  }
}

// A recording holds at most kMaxRecordingLeaves different leaves: the line of
// the first leaf past them is refused, however much follows; the same leaves
// listed again and again are no more.
TEST(RecordingLeaves, MoreDifferentLeavesThanTheBoundAreRefused) {
  const auto lines = [](uint32_t first, uint32_t count, uint32_t repeat) {
    std::string text = "# many leaves\n";
    for (uint32_t i = 0; i < count; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "CPUID %08X: 00000001-00000002-00000003-00000004\n",
                    first + i % repeat);
      text += line;
    }
    return text;
  };
  constexpr uint32_t kBound = kMaxRecordingLeaves;
  const struct {
    const char* what;
    std::string text;
    size_t leaves;        // read, or 0
    const char* refused;  // else its message after "many.txt"
  } cases[] = {
      {"as many as the bound", lines(0, kBound, kBound), kBound, nullptr},
      {"one more", lines(0, kBound + 1, kBound + 1), 0,
       ":4098: too many leaves (more than 4096 different ones)"},
      {"extended leaves", lines(0x80000000, 3 * kBound, 3 * kBound), 0,
       ":4098: too many leaves (more than 4096 different ones)"},
      {"the bound's leaves four times over", lines(0, 4 * kBound, kBound), kBound, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.text);
    try {
      const CpuidRecording recording = ParseCpuidRecording(in, "many.txt");
      EXPECT_EQ(c.refused, nullptr);
      EXPECT_EQ(recording->size(), c.leaves);
    } catch (const RecordingError& error) {
      EXPECT_EQ(error.what(), std::string("many.txt") + (c.refused ? c.refused : "?"));
    }
  }
}

// The same of a real file of 64 MiB in one line, read through its own buffer.
TEST_F(RecordingFiles, AFileOfOneLongLineIsRefusedAtItsFirstLine) {
  const std::string path = Write("one-line.txt", "# a comment without end ");
  fs::resize_file(path, uint64_t{64} << 20);
  EXPECT_EQ(ErrorReading(path), path + ":1: line too long (more than 4096 bytes)");
}

}  // namespace
}  // namespace quarzel
