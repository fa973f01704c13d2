// This machine's packages, cores, logical processors and caches as the
// profile room describes them from the answers of every logical processor
// the program may run on, compared with what the kernel says of the same
// processors in /sys/devices/system/cpu (and lscpu, which reads those files).
// Processors the program may not run on are not asked: the kernel's side is
// read for the asked ones only, and the rest are the seam's skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Host.h"
#include "platform/linux/HostFacts.h"
#include "profile/Topology.h"
#include "tools/CpuidRecorder.h"

namespace quarzel {
namespace {

#if defined(__x86_64__)

namespace fs = std::filesystem;

const fs::path kCpus = "/sys/devices/system/cpu";

fs::path CpuFolder(uint32_t number) { return kCpus / ("cpu" + std::to_string(number)); }

// One line of a sysfs file, without its line end; nullopt when unreadable.
std::optional<std::string> Sysfs(const fs::path& file) {
  std::optional<std::string> text = ReadHostFile(file.string());
  if (text) text = text->substr(0, text->find('\n'));
  return text;
}

std::optional<uint32_t> SysfsNumber(const fs::path& file) {
  const std::optional<std::string> text = Sysfs(file);
  const std::optional<uint64_t> number = text ? DecimalFileValue(*text) : std::nullopt;
  return number ? std::optional(static_cast<uint32_t>(*number)) : std::nullopt;
}

std::set<uint32_t> SysfsCpuList(const fs::path& file) {
  const std::optional<std::string> text = Sysfs(file);
  const auto list = text ? ProcessorsOfCpuList(*text) : std::nullopt;
  EXPECT_TRUE(list) << file;
  return list.value_or(std::set<uint32_t>{});
}

// The answers of every logical processor the program may run on, through
// the seam, and the processors' numbers.
struct AskedMachine {
  MachineAnswers answers;
  uint32_t skipped = 0;
  std::set<uint32_t> numbers;
};

AskedMachine AskEveryProcessor() {
  CpuidRecord record = RecordCpuid(TheHostMachine());
  AskedMachine machine{record.processors.value_or(MachineAnswers{}), record.skipped, {}};
  for (const ProcessorAnswers& processor : machine.answers)
    machine.numbers.insert(processor.number);
  return machine;
}

std::set<uint32_t> Common(const std::set<uint32_t>& a, const std::set<uint32_t>& b) {
  std::set<uint32_t> both;
  for (const uint32_t number : a) {
    if (b.contains(number)) both.insert(number);
  }
  return both;
}

TEST(HostTopology, EveryPresentProcessorIsAskedOrCountedSkipped) {
  const AskedMachine machine = AskEveryProcessor();
  ASSERT_FALSE(machine.answers.empty());
  const std::set<uint32_t> online = SysfsCpuList(kCpus / "online");
  const std::set<uint32_t> present = SysfsCpuList(kCpus / "present");
  EXPECT_EQ(Common(machine.numbers, online), machine.numbers) << "a processor asked is online";
  EXPECT_EQ(machine.numbers.size() + machine.skipped, present.size());
}

TEST(HostTopology, PackagesCoresAndLogicalProcessorsAreTheKernels) {
  const AskedMachine machine = AskEveryProcessor();
  ASSERT_FALSE(machine.answers.empty());
  std::set<uint32_t> packages;
  std::set<std::set<uint32_t>> cores;  // each core by the threads the kernel gives it
  for (const uint32_t number : machine.numbers) {
    const fs::path topology = CpuFolder(number) / "topology";
    const std::optional<uint32_t> package = SysfsNumber(topology / "physical_package_id");
    ASSERT_TRUE(package) << topology;
    packages.insert(*package);
    // core_cpus_list since Linux 5.5, thread_siblings_list before.
    const fs::path threads = fs::exists(topology / "core_cpus_list")
                                 ? topology / "core_cpus_list"
                                 : topology / "thread_siblings_list";
    cores.insert(Common(SysfsCpuList(threads), machine.numbers));
  }
  const Topology topology = DescribeTopology(machine.answers);
  EXPECT_EQ(topology.packages, packages.size());
  EXPECT_EQ(topology.cores, cores.size());
  EXPECT_EQ(topology.logicalProcessors, machine.numbers.size());
}

TEST(HostTopology, CoresAndSocketsAreLscpus) {
  const AskedMachine machine = AskEveryProcessor();
  ASSERT_FALSE(machine.answers.empty());
  const std::unique_ptr<FILE, int (*)(FILE*)> lscpu(
      popen("lscpu --parse=CPU,CORE,SOCKET 2>/dev/null", "r"), pclose);
  ASSERT_TRUE(lscpu);
  std::set<uint32_t> listed, cores, sockets;
  char line[256];
  while (std::fgets(line, sizeof line, lscpu.get())) {
    unsigned cpu = 0, core = 0, socket = 0;
    if (line[0] == '#' || std::sscanf(line, "%u,%u,%u", &cpu, &core, &socket) != 3) continue;
    listed.insert(cpu);
    if (!machine.numbers.contains(cpu)) continue;
    cores.insert(core);
    sockets.insert(socket);
  }
  if (listed.empty()) GTEST_SKIP() << "lscpu is not installed or lists no processor";
  const Topology topology = DescribeTopology(machine.answers);
  EXPECT_EQ(topology.packages, sockets.size());
  EXPECT_EQ(topology.cores, cores.size());
  EXPECT_EQ(Common(listed, machine.numbers), machine.numbers);
}

const std::map<std::string, CacheType> kKernelCacheTypes = {
    {"Data", CacheType::Data},
    {"Instruction", CacheType::Instruction},
    {"Unified", CacheType::Unified},
};

// One cache folder of the kernel's (cpuN/cache/indexM) as a cache of one
// instance, and the asked processors that share it.
std::pair<CacheLevel, std::set<uint32_t>> KernelCache(const fs::path& index,
                                                      const std::set<uint32_t>& asked) {
  CacheLevel cache;
  cache.level = static_cast<int>(SysfsNumber(index / "level").value_or(0));
  const std::string type = Sysfs(index / "type").value_or("");
  EXPECT_TRUE(kKernelCacheTypes.contains(type)) << index << ": " << type;
  if (kKernelCacheTypes.contains(type)) cache.type = kKernelCacheTypes.at(type);
  // The size in kilobytes, written "32K".
  const std::string size = Sysfs(index / "size").value_or("");
  EXPECT_TRUE(size.ends_with('K')) << index << ": " << size;
  if (const auto kb = DecimalFileValue(size.substr(0, size.size() - 1))) {
    cache.sizeKb = static_cast<uint32_t>(*kb);
  }
  // The kernel leaves the number of ways out, or writes 0, for a fully
  // associative cache.
  if (const auto ways = SysfsNumber(index / "ways_of_associativity"); ways && *ways != 0) {
    cache.ways = *ways;
  }
  cache.lineBytes = SysfsNumber(index / "coherency_line_size").value_or(0);
  cache.sets = SysfsNumber(index / "number_of_sets").value_or(0);
  const std::set<uint32_t> sharers = Common(SysfsCpuList(index / "shared_cpu_list"), asked);
  cache.sharedBy = static_cast<uint32_t>(sharers.size());
  return {cache, sharers};
}

auto Ordered(const CacheLevel& c) {
  return std::tie(c.level, c.type, c.sizeKb, c.ways, c.lineBytes, c.sets, c.sharedBy);
}

TEST(HostTopology, CachesAreTheKernels) {
  const AskedMachine machine = AskEveryProcessor();
  ASSERT_FALSE(machine.answers.empty());
  if (!fs::exists(CpuFolder(*machine.numbers.begin()) / "cache")) {
    GTEST_SKIP() << "the kernel gives this machine no cache folder "
                 << (CpuFolder(*machine.numbers.begin()) / "cache")
                 << " (as under some hypervisors): nothing to compare the caches with";
  }
  // Every cache of the kernel's, counted as the topology counts: one entry
  // per geometry and sharing, its instances told apart by their sharers.
  std::map<
      std::tuple<int, CacheType, uint32_t, std::optional<uint32_t>, uint32_t, uint32_t, uint32_t>,
      std::pair<CacheLevel, std::set<std::set<uint32_t>>>>
      kernel;
  for (const uint32_t number : machine.numbers) {
    for (const fs::directory_entry& index : fs::directory_iterator(CpuFolder(number) / "cache")) {
      if (!index.path().filename().string().starts_with("index")) continue;
      const auto [cache, sharers] = KernelCache(index.path(), machine.numbers);
      auto& entry = kernel[Ordered(cache)];
      entry.first = cache;
      entry.second.insert(sharers);
    }
  }
  std::vector<CacheLevel> expected;
  for (auto& [key, entry] : kernel) {
    entry.first.instances = static_cast<uint32_t>(entry.second.size());
    expected.push_back(entry.first);
  }
  std::vector<CacheLevel> described = DescribeTopology(machine.answers).caches;
  std::sort(described.begin(), described.end(),
            [](const CacheLevel& a, const CacheLevel& b) { return Ordered(a) < Ordered(b); });
  ASSERT_EQ(described.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("L" + std::to_string(expected[i].level) + ", " +
                 std::to_string(expected[i].sizeKb) + " KB");
    EXPECT_EQ(described[i].level, expected[i].level);
    EXPECT_EQ(described[i].type, expected[i].type);
    EXPECT_EQ(described[i].sizeKb, expected[i].sizeKb);
    EXPECT_EQ(described[i].ways, expected[i].ways);
    EXPECT_EQ(described[i].lineBytes, expected[i].lineBytes);
    EXPECT_EQ(described[i].sets, expected[i].sets);
    EXPECT_EQ(described[i].sharedBy, expected[i].sharedBy);
    EXPECT_EQ(described[i].instances, expected[i].instances);
  }
}

#endif

}  // namespace
}  // namespace quarzel
