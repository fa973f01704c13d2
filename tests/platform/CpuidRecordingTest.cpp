/*
 * Checks how text recordings of CPUID answers are read: which spellings are accepted, which answer
 * is kept when a question is listed twice, and where reading must stop with an error. Most tests
 * write a small file into a temporary directory and hand its path to ReadCpuidRecording, or load a
 * fixture; those about line counts and size bounds feed ParseCpuidRecording a stream, so that huge
 * inputs need not exist. A good file gives an optional list of logical processors, asked by leaf
 * and subleaf, and a file without CPUID lines gives an empty optional. Errors in a line are
 * recognised by their message, which opens with the file's name and line number.
 */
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
    // With an empty dir_, dir_ / name would be just the name, and the tests would write into the
    // current directory. A fatal failure here makes GoogleTest skip the test's body.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps CR LF, byte-order marks and NUL bytes as the test spelled them on any
  // platform. The temporary stream is closed at the end of its statement, so the content is on
  // disk before the path is returned. A second call with the same name replaces the file, which
  // the loops over cases rely on.
  std::string Write(const std::string& name, const std::string& content) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  // The message of the RecordingError that reading `path` throws.
  static std::string ErrorReading(const std::string& path) {
    // An exception of another type is not caught and fails the test by itself. If nothing is
    // thrown, the failure is recorded and the empty string returned matches no expected message,
    // so the caller's own check fails as well.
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
    const CpuidRecording recording = ReadCpuidRecording(entry.path().string());
    // An empty optional is a legal result for a file without CPUID lines, so it has to be ruled
    // out before the recording is dereferenced.
    ASSERT_TRUE(recording.has_value()) << entry.path();
    ASSERT_EQ(recording->size(), 1u) << entry.path();
    const ProcessorAnswers& processor = recording->front();
    EXPECT_EQ(processor.number, 0u);
    ASSERT_TRUE(processor.answers.contains({0})) << entry.path();
    ASSERT_TRUE(processor.answers.contains({1})) << entry.path();
    // EAX of leaf 0 is the highest basic leaf the processor answers, so with leaf 1 recorded it
    // must be at least 1.
    EXPECT_GE(processor.Ask(0).EAX, 1u) << entry.path();
  }
}

TEST_F(RecordingFiles, ALoadedProcessorAnswersAsRecorded) {
  SimulatedMachine machine = test::RecordedProcessor("pentium-iii-katmai.txt");
  EXPECT_EQ(machine.flagsModel, FlagsModel::CpuidCapable);
  EXPECT_EQ(machine.Cpuid(0), test::VendorLeaf(3, "GenuineIntel"));
  EXPECT_EQ(machine.Cpuid(3), (CpuidAnswer{0, 0, 0x8EF18AEE, 0x0000D043}));
  // The simulated machine answers a leaf its recording lacks with four zero registers; it is no
  // error to ask.
  EXPECT_EQ(machine.Cpuid(0x80000000), CpuidAnswer{});  // not recorded: zeros
}

TEST_F(RecordingFiles, AcceptsTheUsualVariationsOfTheFormat) {
  // Mixed in one file: an empty first line, lower-case digits, CR LF and LF ends, a line of
  // blanks, blanks after the registers, comments, and a last line without a line end. That last
  // line is a CPUID line behind a comment sign, so three answers are expected, not four.
  const std::string path = Write("variations.txt",
                                 "\n"
                                 "CPUID 00000000: 00000001-756e6547-6c65746e-49656e69\r\n"
                                 "   \t\n"
                                 "CPUID 00000001: 00000543-00000000-00000000-008001BF  \n"
                                 "# recorded on a Tuesday\n"
                                 "#\n"
                                 "CPUID 80000000: 80000000-00000000-00000000-00000000\n"
                                 "#CPUID 00000002: 03020101-00000000-00000000-0C040843");
  const CpuidRecording recording = ReadCpuidRecording(path);
  ASSERT_TRUE(recording.has_value());
  ASSERT_EQ(recording->size(), 1u);
  const ProcessorAnswers& processor = recording->front();
  EXPECT_EQ(processor.answers.size(), 3u);
  // The lower-case digits must give the same registers as the ones VendorLeaf builds from the
  // name.
  EXPECT_EQ(processor.Ask(0), test::VendorLeaf(1, "GenuineIntel"));
  EXPECT_EQ(processor.Ask(1).EDX, 0x008001BFu);
  EXPECT_EQ(processor.Ask(0x80000000).EAX, 0x80000000u);
}

// As some Windows editors save a text file: a UTF-8 byte-order mark first.
TEST_F(RecordingFiles, AByteOrderMarkMayOpenTheFile) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string leaf0 = "CPUID 00000000: 00000001-756e6547-6c65746e-49656e69\r\n";
  const std::string leaf1 = "CPUID 00000001: 00000543-00000000-00000000-008001BF\r\n";
  const CpuidRecording plain = ReadCpuidRecording(Write("plain.txt", leaf0 + leaf1));
  // Whole recordings are compared, so the mark may neither add nor spoil an answer, also when a
  // blank line follows it. A file of the mark alone counts as empty.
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
  // The second line is well formed, so it is passed over without an error and does not replace 1,
  // 2, 3, 4.
  const std::string path = Write("twice.txt",
                                 "CPUID 00000000: 00000001-00000002-00000003-00000004\n"
                                 "CPUID 00000000: 0000000A-0000000B-0000000C-0000000D\n");
  EXPECT_EQ(ReadCpuidRecording(path)->front().Ask(0), (CpuidAnswer{1, 2, 3, 4}));
}

TEST_F(RecordingFiles, AMalformedLineNamesTheFileAndTheLineAndLoadsNothing) {
  const std::string good = "CPUID 00000000: 00000001-68747541-444D4163-69746E65\n";
  struct Case {
    const char* what;
    std::string badLine;
  };
  // Each case breaks one rule of a line that would otherwise be read. The processor number
  // 4294967296 is 2^32, which would wrap to 0 in 32 bits and pass for the first processor; leading
  // zeros must not hide that. The NUL case gives its length, 51, because a string made from a
  // plain literal would end before the NUL; the NUL stands where the last digit belongs.
  const Case cases[] = {
      {"too few fields", "CPUID 00000001: 00000622-00000000-00000000"},
      {"a field too short", "CPUID 00000001: 622-00000000-00000000-0183F9FF"},
      {"a field too long", "CPUID 00000001: 000000622-00000000-00000000-0183F9FF"},
      {"not hexadecimal", "CPUID 00000001: 00000622-0000000G-00000000-0183F9FF"},
      {"a sign in a field", "CPUID 00000001: -0000622-00000000-00000000-0183F9FF"},
      {"no blank after the colon", "CPUID 00000001:00000622-00000000-00000000-0183F9FF"},
      {"neither colon nor blank", "CPUID 0000000100000622-00000000-00000000-0183F9FF"},
      {"a note without brackets", "CPUID 00000001: 00000622-00000000-00000000-0183F9FF SL 01"},
      {"a note without a blank", "CPUID 00000001: 00000622-00000000-00000000-0183F9FF[SL 01]"},
      {"a subleaf not hexadecimal", "CPUID 00000004: 00000622-00000000-00000000-0183F9FF [SL 0G]"},
      {"a subleaf of nine digits",
       "CPUID 00000004: 00000622-00000000-00000000-0183F9FF [SL 000000001]"},
      {"a subleaf never closed", "CPUID 00000004: 00000622-00000000-00000000-0183F9FF [SL 01"},
      {"a header without its number", "------[ Logical CPU # ]------"},
      {"a header without its dashes", "[ Logical CPU #1 ]"},
      {"a header with more after it", "------[ Logical CPU #1 ]------ x"},
      {"an affinity mask not hexadecimal", "CPU#001 AffMask: 0x00000000000000G2"},
      {"an affinity header without mask", "CPU#001 AffMask:"},
      {"a header of another word", "CPUID Registers (CPU #2 Real):"},
      {"a header numbered from 0 where numbers start at 1", "CPUID Registers (CPU #0):"},
      {"a processor number past 32 bits", "------[ Logical CPU #4294967296 ]------"},
      {"a processor number of many digits",
       "CPU#000000000000000000000000000004294967296 AffMask: 0x1"},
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

// The public dumps: a section per logical processor in each of their
// spellings, subleaves marked [SL NN], notes in brackets, blanks or a tab for
// the colon.
TEST_F(RecordingFiles, ReadsEachSpellingOfTheSectionedLayout) {
  const std::string leaf0 = "CPUID 00000000: 0000000D-756E6547-6C65746E-49656E69 [GenuineIntel]\n";
  // The spelling "(CPU #N)" counts from 1, so #3 is processor 2 and #4294967296 is processor
  // 4294967295, the highest 32-bit number. The same 4294967296 in a "Logical CPU" header is
  // refused, so the range has to be checked after the 1 is taken off.
  const struct {
    const char* what;
    std::string header;
    uint32_t number;
  } cases[] = {
      {"CPUID Registers", "------[ CPUID Registers / Logical CPU #5 ]------", 5},
      {"Logical CPU", "------[ Logical CPU #12 ]------", 12},
      {"affinity mask", "CPU#007 AffMask: 0x0000000000000080", 7},
      {"numbered from 1", "CPUID Registers (CPU #3):", 2},
      {"a hyperthread", "CPUID Registers (CPU #4 Virtual):", 3},
      {"the highest number", "------[ Logical CPU #4294967295 ]------", 4294967295},
      {"the highest number from 1", "CPUID Registers (CPU #4294967296):", 4294967295},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Processor 0 comes first with its own leaf 4, then the header under test with another leaf 4.
    // Answers must stay apart: processor 0 keeps 1, 2, 3, 4 while the second one gives 0x11 to
    // 0x14. In the second section the first leaf 4 line has blanks and a tab in place of the
    // colon, and the next has a tab after it and a subleaf in lower case, followed by notes with
    // an unpaired bracket.
    const std::string path = Write(
        "sections.txt", "------[ Logical CPU #0 ]------\n" + leaf0 +
                            "CPUID 00000004: 00000001-00000002-00000003-00000004 [SL 00]\n" +
                            c.header + "\r\n" + leaf0 +
                            "CPUID 00000004  \t00000011-00000012-00000013-00000014 [SL 00]\n"
                            "CPUID 00000004:\t00000021-00000022-00000023-00000024 [SL 1f] "
                            "[L2: 512 KB] / L3: 64 MB]\n"
                            "CPUID 00000007: 00000031-00000032-00000033-00000034 [AVX] [SL 01]\n");
    const CpuidRecording recording = ReadCpuidRecording(path);
    ASSERT_TRUE(recording.has_value());
    ASSERT_EQ(recording->size(), 2u);
    EXPECT_EQ((*recording)[0].number, 0u);
    EXPECT_EQ((*recording)[0].Ask(4), (CpuidAnswer{1, 2, 3, 4}));
    const ProcessorAnswers& second = (*recording)[1];
    EXPECT_EQ(second.number, c.number);
    EXPECT_EQ(second.Ask(0), test::VendorLeaf(0xD, "GenuineIntel"));
    EXPECT_EQ(second.Ask(4), (CpuidAnswer{0x11, 0x12, 0x13, 0x14}));
    EXPECT_EQ(second.Ask(4, 0x1F), (CpuidAnswer{0x21, 0x22, 0x23, 0x24}));
    // Only a marker right after the registers is a subleaf.
    EXPECT_EQ(second.Ask(7, 0), (CpuidAnswer{0x31, 0x32, 0x33, 0x34}));
    // The [SL 01] behind [AVX] is a mere note, so the line was stored as subleaf 0 and subleaf 1
    // has no answer.
    EXPECT_EQ(second.Ask(7, 1), CpuidAnswer{});
    // Leaf 0, leaf 4 with subleaves 0 and 0x1F, and leaf 7 with subleaf 0.
    EXPECT_EQ(second.answers.size(), 4u);
  }
}

// Lines before the first header are logical processor 0's; a processor or a
// subleaf listed twice keeps its first answer; a section without lines is no
// processor; the processors come in the order of their first answers.
TEST_F(RecordingFiles, TheFirstAnswerOfAProcessorToAQuestionWins) {
  const std::string path = Write("twice.txt",
                                 "CPUID 00000000: 00000001-00000000-00000000-00000000\n"
                                 "------[ Logical CPU #3 ]------\n"
                                 "CPUID 00000004: 00000003-00000000-00000000-00000000 [SL 01]\n"
                                 "CPUID 00000004: 00000033-00000000-00000000-00000000 [SL 01]\n"
                                 "------[ Logical CPU #9 ]------\n"
                                 "------[ Logical CPU #0 ]------\n"
                                 "CPUID 00000000: 00000099-00000000-00000000-00000000\n"
                                 "CPUID 00000001: 00000010-00000000-00000000-00000000\n"
                                 "------[ Logical CPU #3 ]------\n"
                                 "CPUID 00000004: 00000333-00000000-00000000-00000000 [SL 01]\n"
                                 "CPUID 00000004: 00000030-00000000-00000000-00000000 [SL 00]\n");
  // Processor 0 gets leaf 0 from the line before any header; its later section adds leaf 1 but
  // cannot change leaf 0 to 0x99. Processor 3 keeps 3 for subleaf 1 against 0x33 and 0x333, and
  // its second section still adds subleaf 0 with 0x30. Processor 9 has a header and no answers, so
  // two processors remain, 0 before 3.
  const CpuidRecording recording = ReadCpuidRecording(path);
  ASSERT_TRUE(recording.has_value());
  ASSERT_EQ(recording->size(), 2u);
  EXPECT_EQ((*recording)[0].number, 0u);
  EXPECT_EQ((*recording)[0].Ask(0).EAX, 1u);
  EXPECT_EQ((*recording)[0].Ask(1).EAX, 0x10u);
  EXPECT_EQ((*recording)[1].number, 3u);
  EXPECT_EQ((*recording)[1].Ask(4, 1).EAX, 3u);
  EXPECT_EQ((*recording)[1].Ask(4, 0).EAX, 0x30u);

  // Sections, however many, without a CPUID line: a processor without CPUID.
  EXPECT_FALSE(ReadCpuidRecording(Write("headers.txt",
                                        "------[ Logical CPU #0 ]------\n"
                                        "CPU#001 AffMask: 0x0000000000000002\n"))
                   .has_value());
}

// The recordings of today's processors: chosen answers of chosen logical
// processors, as their files list them.
TEST_F(RecordingFiles, EachModernRecordingAnswersPerProcessorAndSubleaf) {
  // The first two rows ask the same leaf of processors 0 and 23 of one file and expect different
  // answers, so a reader that kept one set of answers for all processors would fail. Other rows
  // ask for subleaves above 0, which a reader that ignored the markers would not find.
  const struct {
    const char* file;
    size_t processors;
    uint32_t number;  // of the processor asked
    uint32_t leaf;
    uint32_t subleaf;
    CpuidAnswer answer;
  } cases[] = {
      // A performance core and an efficiency core of the hybrid part.
      {"intel-core-i9-12900k.txt", 24, 0, 0x1A, 0, {0x40000001, 0, 0, 0}},
      {"intel-core-i9-12900k.txt", 24, 23, 0x1A, 0, {0x20000001, 0, 0, 0}},
      {"amd-ryzen-9-3900x.txt",
       24,
       0,
       0x8000001D,
       3,
       {0x00014163, 0x03C0003F, 0x00003FFF, 0x00000001}},
      {"intel-core-i3-n305.txt", 8, 0, 4, 3, {0xFC1FC163, 0x02C0003F, 0x00001FFF, 0x00000004}},
      {"intel-core-i3-n305.txt", 8, 0, 7, 2, {0, 0, 0, 0x37}},
      {"intel-core-i7-6700k.txt", 8, 0, 0xD, 4, {0x40, 0x400, 0, 0}},
      {"amd-ryzen-5-7600x.txt", 12, 0, 7, 1, {0x20, 0, 0, 0}},
      {"amd-ryzen-ai-9-hx-370.txt", 24, 0, 0xD, 0xC, {0x18, 0, 1, 0}},
      {"zhaoxin-kx-6640ma.txt", 4, 3, 0, 0, test::VendorLeaf(0xD, "CentaurHauls")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const CpuidRecording recording =
        ReadCpuidRecording(test::FixturePath(std::string("cpuid-modern/") + c.file));
    ASSERT_TRUE(recording.has_value());
    ASSERT_EQ(recording->size(), c.processors);
    // The next check uses the processor's number as an index, which is right only while the
    // numbers run from 0 without a gap.
    for (size_t i = 0; i < recording->size(); ++i) EXPECT_EQ((*recording)[i].number, i);
    EXPECT_EQ((*recording)[c.number].Ask(c.leaf, c.subleaf), c.answer)
        << std::hex << c.leaf << " " << c.subleaf;
  }
}

TEST_F(RecordingFiles, AFileThatCannotBeReadIsAnErrorNamingIt) {
  // A missing file is reported in the system's own words. A directory has its own message, since
  // it exists but holds no lines to read. Neither message has a line number.
  const std::string missing = (dir_ / "missing.txt").string();
  EXPECT_EQ(ErrorReading(missing), missing + ": " + test::NoSuchFileWords());
  EXPECT_EQ(ErrorReading(dir_.string()), dir_.string() + ": not a regular file");
}

// The line count of a file of more than 2^31 (or 2^32) lines, without writing
// one: the count starts where such a file would be.
TEST(RecordingLines, LineNumbersGoPastTwoToThe32nd) {
  // The good line is counted as firstLine and the noise is the line after it, so 4294967295 must
  // give 4294967296, where a 32-bit count would say 0, and 2147483647 must give 2147483648, where
  // a signed one would overflow. The expected numbers are text, so no arithmetic of the test can
  // hide such an overflow.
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
      // The name is used for the message; the text comes from the stream and no such file is
      // needed.
      ParseCpuidRecording(in, "long.txt", c.firstLine);
      ADD_FAILURE() << c.firstLine << ": read without an error";
    } catch (const RecordingError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(std::string("long.txt:") + c.badLine + ": ", 0), 0u)
          << error.what();
    }
  }
}

TEST_F(RecordingFiles, MegabytesOfNoiseAreRejectedAtTheirFirstLine) {
  // The fixed seed makes the same noise on each run, so a failure can be repeated.
  std::mt19937 random(54);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string lines;    // noise with a line break now and then
  std::string oneLine;  // noise without any
  // The shift binds before the comparison, so this makes 4 MiB. Line feeds drawn by chance become
  // 'x', which leaves oneLine without a break, while lines gets one at every 97th byte, after 96
  // bytes of noise.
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
    // Reading begins in the member start_, as the parameter has been moved from by now. The
    // buffer's pointers lead into the object's own members, which must stay where they are while a
    // stream reads from it.
    setg(start_.data(), start_.data(), start_.data() + start_.size());
  }
  // Adds up what was handed to the reader and takes off what it has not consumed yet. With a start
  // of 53 bytes and one block of 512 of which 100 are read, that is 53 + 512 - 412 = 153.
  uint64_t BytesRead() const {
    return start_.size() + made_ - static_cast<uint64_t>(egptr() - gptr());
  }

 protected:
  // Called when the current piece is used up. The order is start_, set by the constructor, then
  // the line in blocks, then end_, then end of file. The get pointer standing at the end of end_
  // shows that it has been served, so it is not given twice.
  int_type underflow() override {
    if (left_ == 0 && !end_.empty() && gptr() != end_.data() + end_.size()) {
      setg(end_.data(), end_.data(), end_.data() + end_.size());
      return traits_type::to_int_type(end_[0]);
    }
    if (left_ == 0) return traits_type::eof();
    // At most 512 bytes are made at a time, so a line of 1300 comes as 512, 512 and 276, and even
    // one of 2^40 bytes takes no more memory than the block. The cast loses nothing after the
    // clamp.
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
  // Bytes of the long line put into the block so far, read or not; start_ and end_ are not
  // included.
  uint64_t made_ = 0;
  char block_[512];
};

// A line is refused as soon as it is longer than the bound, whatever its
// length: a comment of 64 MiB is refused after a few kilobytes. The bound
// counts what the line shows: a CR LF line end is no longer than an LF.
TEST(RecordingLines, ALineLongerThanTheBoundIsRefusedAtOnce) {
  const std::string good = "CPUID 00000000: 00000001-68747541-444D4163-69746E65\n";
  // The long line is all comment signs, so its length is the one thing that can be wrong with it.
  // One CR before the LF, or at the end of the file, belongs to the line end and is not counted.
  // In "\r\r\n" the first CR is content and makes the line one byte too long; in "\rx\n" both the
  // CR and the x are.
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
      EXPECT_EQ(recording->front().answers.size(), 1u);
    } catch (const RecordingError& error) {
      EXPECT_TRUE(c.refused) << c.lineBytes;
      EXPECT_EQ(error.what(), "long.txt:3: line too long (more than " +
                                  std::to_string(kMaxRecordingLine) + " bytes)");
      // The lines before are 52 and 1 bytes, so with a bound of 4096 the reader may consume at
      // most 53 + 4096 + 1 = 4150 bytes: one past the bound is enough to know. A reader that
      // collected the whole line first would fail here.
      EXPECT_LE(bytes.BytesRead(), good.size() + 1 + kMaxRecordingLine + 1);
    }
  }
}

// A processor holds at most kMaxRecordingLeaves different leaves and
// subleaves: the line of the first past them is refused, however much
// follows; the same leaves listed again and again are no more.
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
       ":4098: too many leaves and subleaves for logical processor 0 (more than 4096 different "
       "ones)"},
      {"extended leaves", lines(0x80000000, 3 * kBound, 3 * kBound), 0,
       ":4098: too many leaves and subleaves for logical processor 0 (more than 4096 different "
       "ones)"},
      {"the bound's leaves four times over", lines(0, 4 * kBound, kBound), kBound, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.text);
    try {
      const CpuidRecording recording = ParseCpuidRecording(in, "many.txt");
      EXPECT_EQ(c.refused, nullptr);
      EXPECT_EQ(recording->front().answers.size(), c.leaves);
    } catch (const RecordingError& error) {
      // If an error comes where none was expected, the "?" gives a text that cannot match, so the
      // check fails and shows the message.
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
