// The writers of --json, --details and --prometheus on a model holding every
// fact of a hybrid processor: what each makes of the same values.
#include <gtest/gtest.h>

#include "tools/DetailsReport.h"
#include "tools/JsonReport.h"
#include "tools/PrometheusReport.h"

namespace quarzel {
namespace {

using Kind = CoreTypeFacts::Kind;
using Type = CacheType;

// An i9-12900K as its leaves describe it (Intel SDM vol. 2A, leaf 4 and 1A).
ReportModel HybridModel() {
  // The fields run level, type, size in KB, ways, line bytes, sets, sharing processors, instances.
  // Ways times line times sets must give the size: 12 * 64 * 64 is 49152 bytes, the 48 KB stated
  // here.
  const CacheFacts l1dP{1, Type::Data, 48, 12, 64, 64, 2, 8};
  const CacheFacts l2P{2, Type::Unified, 1280, 10, 64, 2048, 2, 8};
  const CacheFacts l1dE{1, Type::Data, 32, 8, 64, 64, 1, 8};
  const CacheFacts l2E{2, Type::Unified, 2048, 16, 64, 2048, 4, 2};
  // One instance shared by all 24 logical processors, so it appears under both core types below
  // but only once in the processor's own cache list.
  const CacheFacts l3{3, Type::Unified, 30720, 12, 64, 40960, 24, 1};
  ReportModel model;
  model.window.vendorId = "GenuineIntel";
  // The clock is held as text and as a number. The Prometheus test expects it in hertz: 3187.2 MHz
  // becomes 3187200000.
  model.window.clockMhz = Figure{"3187.200", 3187.2};
  model.system.memoryTotalBytes = 34359738368;
  ProcessorFacts& facts = model.processor;
  facts.brandString = "12th Gen Intel(R) Core(TM) i9-12900K";
  facts.family = 6;
  facts.model = 0x97;
  facts.stepping = 2;
  facts.features = std::vector<std::string>{"avx2", "avx_vnni", "fpu", "sha_ni", "sse4_2"};
  facts.x86_64Level = 3;
  facts.microarchitecture = "Golden Cove";
  facts.codename = "Alder Lake";
  facts.packages = 1;
  facts.cores = 16;
  facts.logicalProcessors = 24;
  // The two types must add up to the totals above: 8 + 8 cores make 16, and 16 + 8 logical
  // processors make 24.
  facts.coreTypes = {{Kind::Performance, "Golden Cove", 8, 16, {l1dP, l2P, l3}},
                     {Kind::Efficiency, "Gracemont", 8, 8, {l1dE, l2E, l3}}};
  facts.caches = {l1dP, l1dE, l2P, l2E, l3};
  return model;
}

TEST(ReportWriters, JsonHoldsTheCoreTypesAndCachesInTheirShape) {
  const std::string json = ReportJson(HybridModel());
  // Fragments are searched for, not the whole document, but line breaks and indentation inside a
  // fragment must match exactly.
  for (const char* text : {
           R"("x86_64_level": "x86-64-v3",)",
           "\"features\": [\n      \"avx2\",\n",
           "\n      {\n        \"kind\": \"efficiency\",\n        \"microarchitecture\": "
           "\"Gracemont\",\n        \"cores\": 8,\n        \"logical_processors\": 8,\n",
           R"({"level": 2, "type": "unified", "size_kb": 2048, "ways": 16, "line_bytes": 64, )"
           R"("sets": 2048, "shared_by": 4, "instances": 2})",
           R"("tsc_mhz": null)",
       }) {
    EXPECT_NE(json.find(text), std::string::npos) << text << "\n" << json;
  }
}

TEST(ReportWriters, DetailsShowOneFactALineTheCachesAsATableTheFeaturesWrapped) {
  ReportModel model = HybridModel();
  std::vector<std::string> names;
  // With a space before each, these names take 430 characters, far more than one line of 80 can
  // hold, so the writer has to wrap them.
  for (int i = 0; i < 40; ++i) names.push_back("feature_" + std::to_string(i));
  model.processor.features = names;
  const std::vector<std::string> lines = ReportDetails(model);
  const auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  // In this line and the next three the value starts after 22 characters, so the padding is
  // checked along with the words.
  EXPECT_TRUE(has("x86-64 level:         x86-64-v3"));
  EXPECT_TRUE(has("Core type efficiency: 8 cores, 8 logical processors, Gracemont"));
  EXPECT_TRUE(has("TSC (stated):         not stated"));
  EXPECT_TRUE(has("Memory free:          unknown"));
  EXPECT_TRUE(has("  Level  Type     Size      Ways  Line  Sets   Shared by  Instances"));
  EXPECT_TRUE(has("  L3     unified  30720 KB  12    64 B  40960  24         1"));
  const auto features = std::find(lines.begin(), lines.end(), "Features:");
  ASSERT_NE(features, lines.end());
  std::string wrapped;
  // The loop runs to the end of the report, so the feature list has to be its last section: a
  // later line without the indent would fail here.
  for (auto line = features + 1; line != lines.end(); ++line) {
    EXPECT_LE(line->size(), 80u) << *line;
    EXPECT_TRUE(line->starts_with("  ")) << *line;
    wrapped += *line;
  }
  // The distance counts the heading too, so more than 3 means at least three wrapped lines.
  EXPECT_GT(lines.end() - features, 3);
  // Each wrapped line starts with spaces, so a name has one before it even where two lines were
  // joined.
  for (const std::string& name : names) EXPECT_NE(wrapped.find(" " + name), std::string::npos);
}

TEST(ReportWriters, PrometheusNamesEachCacheByCoreTypeLevelAndType) {
  const std::string metrics = ReportPrometheus(HybridModel());
  // Sizes are expected in bytes: 1280 KB is 1310720 and 30720 KB is 31457280. A leading line break
  // ties a sample to the start of its line.
  for (const char* text : {
           "quarzel_processor_info{vendor_id=\"GenuineIntel\",brand=\"12th Gen Intel(R) "
           "Core(TM) i9-12900K\",microarchitecture=\"Golden Cove\",codename=\"Alder Lake\","
           "x86_64_level=\"x86-64-v3\"} 1\n",
           "\nquarzel_processor_clock_hertz 3187200000\n",
           "\nquarzel_processor_cores 16\n",
           "\nquarzel_processor_cache_size_bytes{core_type=\"performance\",level=\"2\","
           "type=\"unified\"} 1310720\n",
           "\nquarzel_processor_cache_size_bytes{core_type=\"efficiency\",level=\"3\","
           "type=\"unified\"} 31457280\n",
           "\nquarzel_processor_feature{flag=\"sha_ni\"} 1\n",
           "\nquarzel_memory_total_bytes 34359738368\n",
       }) {
    EXPECT_NE(metrics.find(text), std::string::npos) << text << "\n" << metrics;
  }
  // What is not known is left out, not written as 0.
  EXPECT_EQ(metrics.find("tsc_hertz"), std::string::npos);
  // Searching for the bare name also rules out a description line left without its sample.
  EXPECT_EQ(metrics.find("memory_free"), std::string::npos);
}

TEST(ReportWriters, PrometheusLabelValuesEscapeWhatTheFormatAsks) {
  // Backslash, quote and line feed are escaped; the carriage return passes through unchanged.
  EXPECT_EQ(PrometheusLabelValue("a\\b\"c\nd\re"), "a\\\\b\\\"c\\nd\re");
  EXPECT_EQ(PrometheusLabelValue("\xe9\xff"), "\xc3\xa9\xc3\xbf");  // Latin-1 as UTF-8
}

}  // namespace
}  // namespace quarzel
