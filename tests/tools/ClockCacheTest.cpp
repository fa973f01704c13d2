#include "tools/ClockCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/PrivateFile.h"
#include "support/Fixtures.h"
#include "tools/DetailsReport.h"
#include "tools/JsonReport.h"
#include "tools/PrometheusReport.h"
#include "tools/ToolFixture.h"
#include "tools/UtcTime.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "support/ChildProcess.h"
#endif

namespace quarzel {
namespace {

using test::NewTemporaryDirectory;

const ClockKey kKey{"0b5b5e0c-8a4f-4a35-9d0e-1d9f3a6c2b11", 0x00000F12, "Intel(R) Pentium(R) 4", 2,
                    "1.2.3.4"};
const ClockMeasurement kMeasurement{1'600'000'000, 1'797'000'000};

TEST(ClockCacheText, IsReadBackForItsOwnKeyOnly) {
  const std::string text = ClockCacheText(kKey, kMeasurement);
  EXPECT_EQ(ParseClockCache(text, kKey), kMeasurement);

  struct Case {
    const char* what;
    std::function<void(ClockKey&)> change;
  };
  const Case cases[] = {
      {"another boot", [](ClockKey& key) { key.boot = "1c0e2f4d-0000-4000-8000-000000000000"; }},
      {"another signature", [](ClockKey& key) { key.signature = 0x00000F13; }},
      {"another brand string", [](ClockKey& key) { key.brand += " "; }},
      {"more logical processors", [](ClockKey& key) { key.processors = 4; }},
      {"another version", [](ClockKey& key) { key.version = "1.2.3.5"; }},
  };
  for (const Case& c : cases) {
    ClockKey other = kKey;
    c.change(other);
    EXPECT_EQ(ParseClockCache(text, other), std::nullopt) << c.what;
  }
}

TEST(ClockCacheText, AnythingButTheExactFormIsRefused) {
  const std::string text = ClockCacheText(kKey, kMeasurement);
  const std::string key = text.substr(0, text.find("tsc_hz"));
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"nothing", ""},
      {"garbage",
       "\x7f"
       "ELF\x02\x01\x01\0\0\0"},
      {"no measurement", key},
      {"a rate of 0", key + "tsc_hz 0\nmeasured_at 1797000000\n"},
      {"a rate below 1 MHz", key + "tsc_hz 999000\nmeasured_at 1797000000\n"},
      {"a rate above 1 THz", key + "tsc_hz 1000000001000\nmeasured_at 1797000000\n"},
      {"a rate beyond 64 bits", key + "tsc_hz 99999999999999999999999\nmeasured_at 1797000000\n"},
      {"a rate not in whole kHz", key + "tsc_hz 1600000001\nmeasured_at 1797000000\n"},
      {"a negative rate", key + "tsc_hz -1600000000\nmeasured_at 1797000000\n"},
      {"a leading zero", key + "tsc_hz 01600000000\nmeasured_at 1797000000\n"},
      {"a sign", key + "tsc_hz +1600000000\nmeasured_at 1797000000\n"},
      {"no time", key + "tsc_hz 1600000000\n"},
      {"time 0", key + "tsc_hz 1600000000\nmeasured_at 0\n"},
      {"past the year 9999", key + "tsc_hz 1600000000\nmeasured_at 253402300800\n"},
      {"the lines swapped", key + "measured_at 1797000000\ntsc_hz 1600000000\n"},
      {"a line twice", text + "measured_at 1797000000\n"},
      {"a line more", text + "mhz 1600\n"},
      {"CR LF", key + "tsc_hz 1600000000\r\nmeasured_at 1797000000\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseClockCache(c.text, kKey), std::nullopt) << c.what;
  // Half written: every cut short of the whole.
  for (size_t size = 0; size < text.size(); ++size) {
    EXPECT_EQ(ParseClockCache(text.substr(0, size), kKey), std::nullopt) << size << " bytes";
  }
}

// A recorded processor whose clock the report measures on its own virtual
// clocks: a measurement reads its time-stamp counter, a cached report never.
class ClockCacheFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = NewTemporaryDirectory("quarzel-clock-");
    ASSERT_FALSE(dir_.empty());
    folder_ = (dir_ / "quarzel").string();
    path_ = folder_ + "/" + kClockCacheName;
    machine_.timeStampHz = 1'600'000'000;
    machine_.systemFacts.numberOfProcessors = 2;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The report, and whether it measured.
  ReportModel Report(Measure measure, bool& measured) {
    const int reads = machine_.timeStampReads;
    ReportModel report = HostReport(machine_, measure, folder_);
    measured = machine_.timeStampReads != reads;
    return report;
  }

  // The cache holds this machine's measurement, written by this user.
  void ExpectCacheOfThisMachine() {
    const std::optional<ClockKey> key = HostClockKey(machine_);
    ASSERT_TRUE(key);
    const std::optional<std::string> text = ReadOwnFile(path_, 4096);
    ASSERT_TRUE(text) << "no cache file of this user's own";
    const std::optional<ClockMeasurement> kept = ParseClockCache(*text, *key);
    ASSERT_TRUE(kept) << *text;
    EXPECT_EQ(kept->timeStampHz, 1'600'000'000u);
  }

  std::filesystem::path dir_;
  std::string folder_;
  std::string path_;
  SimulatedMachine machine_ = test::RecordedProcessor("pentium-4-1600.txt");
};

TEST_F(ClockCacheFolder, CachedMeasuresOnceABootThenGivesTheSameReport) {
  if (!BootIdentity()) GTEST_SKIP() << "this system tells no boot identity";
  bool measured = false;
  const ReportModel first = Report(Measure::Cached, measured);
  EXPECT_TRUE(measured);
  EXPECT_EQ(first.window.clock.kind, ClockOrigin::Kind::Measured);
  ExpectCacheOfThisMachine();

  const ReportModel second = Report(Measure::Cached, measured);
  EXPECT_FALSE(measured);
  EXPECT_EQ(second.window.clock.kind, ClockOrigin::Kind::Cached);
  EXPECT_EQ(second.window.clock.measuredAt, first.window.clock.measuredAt);
  EXPECT_EQ(second.lines, first.lines);
  EXPECT_EQ(second.window.clockMhz, first.window.clockMhz);
  EXPECT_EQ(second.window.caches.l1SpeedMhz, first.window.caches.l1SpeedMhz);
  EXPECT_NE(ReportJson(second).find(R"("clock": {"source": "cached", "measured_at": ")" +
                                    UtcTimeText(first.window.clock.measuredAt) + "\"}"),
            std::string::npos);

  // always measures and leaves the cache alone.
  std::filesystem::remove(path_);
  Report(Measure::Always, measured);
  EXPECT_TRUE(measured);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// On every recorded processor a cached report is the measured one. Where a
// rule measures again and reads the rate a little low (the Athlon "Pluto"),
// no rate gives that report back: nothing is kept, and each run measures.
TEST_F(ClockCacheFolder, EveryRecordedProcessorGetsItsMeasuredReportBack) {
  if (!BootIdentity()) GTEST_SKIP() << "this system tells no boot identity";
  std::set<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(test::FixturePath("cpuid"))) {
    if (entry.path().extension() != ".txt") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    machine_ = test::RecordedProcessor(name);
    machine_.timeStampHz = 733'000'000;
    std::filesystem::remove_all(folder_);
    bool measured = false;
    const ReportModel first = Report(Measure::Cached, measured);
    EXPECT_TRUE(measured);
    const bool keeps = std::filesystem::exists(path_);
    if (keeps) kept.insert(name);
    const ReportModel second = Report(Measure::Cached, measured);
    EXPECT_EQ(measured, !keeps);
    EXPECT_EQ(second.lines, first.lines);
    EXPECT_EQ(second.window.clockMhz, first.window.clockMhz);
    EXPECT_EQ(second.window.caches.l1SpeedMhz, first.window.caches.l1SpeedMhz);
    EXPECT_EQ(second.window.caches.l2SpeedMhz, first.window.caches.l2SpeedMhz);
  }
  // The clock field keeps the first measurement, a rule the second: both come back.
  EXPECT_TRUE(kept.contains("pentium-iii-katmai.txt"));
  EXPECT_FALSE(kept.contains("athlon-pluto.txt"));
}

TEST_F(ClockCacheFolder, NeverMeasuresAndShowsNoFigure) {
  bool measured = true;
  const ReportModel report = Report(Measure::Never, measured);
  EXPECT_FALSE(measured);
  EXPECT_EQ(report.lines[9], "Processor speed: not measured");
  EXPECT_EQ(report.lines[21], "L1 cache speed : not measured");
  const std::string json = ReportJson(report);
  EXPECT_NE(json.find(R"("clock_mhz": null)"), std::string::npos);
  EXPECT_NE(json.find(R"("l1_speed_mhz": null)"), std::string::npos);
  EXPECT_NE(json.find(R"("clock": {"source": "not measured", "measured_at": null})"),
            std::string::npos);
  EXPECT_EQ(json.find("Mhz"), std::string::npos) << json;
  EXPECT_FALSE(report.window.clockMhz);
  EXPECT_FALSE(report.window.caches.l2SpeedMhz);
  const std::vector<std::string> details = ReportDetails(report);
  EXPECT_NE(std::ranges::find_if(details,
                                 [](const std::string& line) {
                                   return line.starts_with("Clock (measured)") &&
                                          line.ends_with(" not measured");
                                 }),
            details.end());
  EXPECT_EQ(ReportPrometheus(report).find("quarzel_processor_clock_hertz"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder_));
}

// A recorded processor's clock is virtual: never leaves it out all the same,
// in the text and in the JSON. Only the fields that show a speed say so: an
// "N/A" stays, and so does a clock field that no rule of the processor's
// fills (the VIA's), although start-up measured a clock for it.
TEST(ClockCacheReplay, NeverLeavesTheReplayedClockOut) {
  struct Case {
    const char* recording;
    const char* clockLine;
    const char* l1SpeedLine;
    const char* l2SpeedLine;
  };
  const Case cases[] = {
      {"pentium-iii-katmai", "Processor speed: not measured", "L1 cache speed : not measured",
       "L2 cache speed : not measured"},
      {"k6-2-chomper", "Processor speed: not measured", "L1 cache speed : not measured",
       "L2 cache speed : N/A"},
      {"via-samuel-2", "Processor speed: ", "L1 cache speed : ", "L2 cache speed : "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recording);
    const std::string recording = test::RecordingPath(c.recording);
    const test::ToolRun text = test::RunTool({"--replay", recording, "--measure=never"});
    ASSERT_EQ(text.exitCode, kExitReported) << text.err;
    const std::vector<std::string> lines = test::ReportLinesOf(text.out);
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[9], c.clockLine);
    EXPECT_EQ(lines[21], c.l1SpeedLine);
    EXPECT_EQ(lines[22], c.l2SpeedLine);
    EXPECT_EQ(text.out.find("Mhz"), std::string::npos);
    const test::ToolRun json = test::RunTool({"--replay", recording, "--measure=never", "--json"});
    for (const char* field : {R"("clock_mhz": null)", R"("l1_speed_mhz": null)",
                              R"("l2_speed_mhz": null)", R"("not measured")"}) {
      EXPECT_NE(json.out.find(field), std::string::npos) << field << " in " << json.out;
    }
    // cached keeps nothing of a recorded processor, and measures it as always.
    EXPECT_EQ(test::RunTool({"--replay", recording, "--measure=cached"}).out,
              test::RunTool({"--replay", recording}).out);
  }
}

#ifndef _WIN32

constexpr uid_t kNobody = 65534;

// A cache that must not be trusted: each is measured again, then replaced by
// this machine's measurement or, where it may not be, left as it was.
TEST_F(ClockCacheFolder, RefusedCachesAreMeasuredAgain) {
  const std::optional<ClockKey> key = HostClockKey(machine_);
  if (!key) GTEST_SKIP() << "this system tells no boot identity";
  // What this machine's run would keep, said of another processor's rate.
  const std::string valid = ClockCacheText(*key, {2'000'000'000, UtcNow()});
  const auto changed = [&](const std::function<void(ClockKey&)>& change) {
    ClockKey other = *key;
    change(other);
    return ClockCacheText(other, {2'000'000'000, UtcNow()});
  };
  const struct Case {
    const char* what;
    std::function<void()> prepare;
    bool rootOnly;
  } cases[] = {
      {"a link to a valid cache",
       [&] {
         test::Put(dir_ / "elsewhere", valid);
         std::filesystem::create_symlink(dir_ / "elsewhere", path_);
       },
       false},
      {"another user's file",
       [&] {
         test::Put(path_, valid);
         ASSERT_EQ(chown(path_.c_str(), kNobody, kNobody), 0);
       },
       true},
      {"another boot's", [&] { test::Put(path_, changed([](ClockKey& k) { k.boot += "0"; })); },
       false},
      {"another processor's",
       [&] { test::Put(path_, changed([](ClockKey& k) { k.signature ^= 1; })); }, false},
      {"another version's",
       [&] { test::Put(path_, changed([](ClockKey& k) { k.version += ".1"; })); }, false},
      {"garbage", [&] { test::Put(path_, std::string("\0\xff\n\n", 4)); }, false},
      {"half written", [&] { test::Put(path_, valid.substr(0, valid.size() / 2)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rootOnly && geteuid() != 0) continue;
    std::filesystem::remove_all(folder_);
    std::filesystem::remove(dir_ / "elsewhere");
    ASSERT_TRUE(PrepareOwnFolder(folder_));
    c.prepare();
    bool measured = false;
    const ReportModel report = Report(Measure::Cached, measured);
    EXPECT_TRUE(measured);
    EXPECT_EQ(report.window.clock.kind, ClockOrigin::Kind::Measured);
    EXPECT_EQ(report.lines[9], "Processor speed: 1600.000 Mhz");
    ExpectCacheOfThisMachine();
    // A link is replaced, never written through.
    if (std::filesystem::exists(dir_ / "elsewhere")) {
      EXPECT_EQ(test::Contents(dir_ / "elsewhere"), valid);
    }
  }
}

// What cannot hold a cache file (a folder, a FIFO) is left as it is; a
// folder not of this user's own is neither read nor written; nothing stays
// behind either time.
TEST_F(ClockCacheFolder, WhatCannotBeReplacedIsLeftAlone) {
  if (!BootIdentity()) GTEST_SKIP() << "this system tells no boot identity";
  for (const bool fifo : {false, true}) {
    std::filesystem::remove_all(folder_);
    ASSERT_TRUE(PrepareOwnFolder(folder_));
    if (fifo) {
      ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    } else {
      std::filesystem::create_directory(path_);
    }
    bool measured = false;
    Report(Measure::Cached, measured);
    EXPECT_TRUE(measured);
    EXPECT_EQ(test::NamesIn(folder_), std::set<std::string>{kClockCacheName});
    EXPECT_EQ(std::filesystem::is_fifo(path_), fifo);
  }
  if (geteuid() == 0) {
    std::filesystem::remove_all(folder_);
    ASSERT_TRUE(PrepareOwnFolder(folder_));
    ASSERT_EQ(chown(folder_.c_str(), kNobody, kNobody), 0);
    bool measured = false;
    Report(Measure::Cached, measured);
    EXPECT_TRUE(measured);
    EXPECT_TRUE(test::NamesIn(folder_).empty());
  }
}

// A folder its owner may not write: measured each time, nothing written. Root
// may write anywhere, so the run is another user's then.
TEST_F(ClockCacheFolder, AnUnwritableFolderIsMeasuredEachTime) {
  if (!BootIdentity()) GTEST_SKIP() << "this system tells no boot identity";
  ASSERT_TRUE(PrepareOwnFolder(folder_));
  if (geteuid() == 0) {
    ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(folder_.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(chmod(folder_.c_str(), 0500), 0);
  test::ChildProcess child([&](int toParent) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 2;
    for (int run = 0; run < 2; ++run) {
      bool measured = false;
      const ReportModel report = Report(Measure::Cached, measured);
      const char answer =
          measured && report.window.clock.kind == ClockOrigin::Kind::Measured ? 'm' : 'c';
      if (write(toParent, &answer, 1) != 1) return 3;
    }
    return 0;
  });
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.ReadAll(), "mm");
  EXPECT_EQ(child.Wait(), 0);
  chmod(folder_.c_str(), 0700);
  EXPECT_TRUE(test::NamesIn(folder_).empty());
}

// One run replaces the cache again and again while another reads it: every
// reading is a whole cache, the earlier or the new one.
TEST_F(ClockCacheFolder, AReaderNeverSeesHalfAWrite) {
  ASSERT_TRUE(PrepareOwnFolder(folder_));
  const ClockMeasurement one{1'600'000'000, 1'797'000'000};
  const ClockMeasurement two{3'200'000'000, 1'797'000'001};
  WriteReportFile(path_, ClockCacheText(kKey, one));
  test::ChildProcess writer([&](int) {
    for (int i = 0; i < 60; ++i) WriteReportFile(path_, ClockCacheText(kKey, i % 2 ? one : two));
    return 0;
  });
  ASSERT_TRUE(writer.Started());
  // Until the reader has seen the cache change often, or the writer is done.
  int reads = 0;
  int changes = 0;
  std::optional<ClockMeasurement> last;
  while (changes < 20 && reads < 100'000) {
    const std::optional<std::string> text = ReadOwnFile(path_, 4096);
    ASSERT_TRUE(text) << "no cache after " << reads << " whole readings";
    const std::optional<ClockMeasurement> kept = ParseClockCache(*text, kKey);
    ASSERT_TRUE(kept) << "read after " << reads << " whole readings: " << *text;
    changes += last && *last != *kept;
    last = kept;
    ++reads;
  }
  EXPECT_EQ(writer.Wait(), 0);
  EXPECT_GT(changes, 0);
  EXPECT_EQ(test::NamesIn(folder_), std::set<std::string>{kClockCacheName});
  RecordProperty("readings", reads);
  RecordProperty("changes seen", changes);
}

#endif  // !_WIN32

}  // namespace
}  // namespace quarzel
