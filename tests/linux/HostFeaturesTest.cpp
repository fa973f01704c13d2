// This machine's feature names compared with the kernel's flags in
// /proc/cpuinfo. The kernel's flags are what it saw at boot, less what it
// turned off, and a hypervisor may answer the kernel otherwise than a program:
// so a name is compared only where the program's CPUID answers and the
// kernel's own (its cpuid device, /dev/cpu/N/cpuid, asked the same questions
// now) agree on it, and a difference there is either the program's mistake or
// one of the kernel's own doings listed below.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "platform/linux/HostFacts.h"
#include "profile/Features.h"
#include "tools/CpuidRecorder.h"

namespace quarzel {
namespace {

#if defined(__x86_64__)

// Where Linux's flags part from the CPUID bits on purpose (arch/x86/kernel/cpu):
// a flag it sets without its bit, or clears though the bit is set (also where
// its build leaves the feature out).
struct KernelDoing {
  const char* name;
  bool listed;  // whether /proc/cpuinfo lists the name
  const char* why;
};
constexpr KernelDoing kKernelDoings[] = {
    // set without the bit
    {"3dnowprefetch", true, "Linux sets it on every AMD processor with 3DNow! or long mode"},
    {"constant_tsc", true, "Linux sets it by model on Intel processors and under some hypervisors"},
    {"nonstop_tsc", true, "Linux sets it by model on Intel processors and under some hypervisors"},
    // cleared though the bit is set
    {"fsgsbase", false,
     "Linux clears it where it does not let programs use it (nofsgsbase, "
     "a kernel run as a paravirtual guest)"},
    {"smep", false,
     "Linux clears it where it does not run with SMEP (nosmep, a kernel run as a "
     "paravirtual guest)"},
    {"smap", false,
     "Linux clears it where it does not run with SMAP (nosmap, a kernel run as a "
     "paravirtual guest)"},
    {"mtrr", false, "Linux clears it where the MTRRs are disabled or not there"},
    {"x2apic", false, "Linux clears it where it does not use the x2APIC (nox2apic)"},
    {"tsc_deadline_timer", false, "Linux clears it on microcode with the deadline erratum"},
    {"pcid", false, "Linux clears it on Intel processors with the global INVLPG erratum"},
    {"la57", false, "Linux clears it where it does not run with five-level paging"},
    {"hle", false, "Linux clears it where TSX is turned off (tsx=off)"},
    {"rtm", false, "Linux clears it where TSX is turned off (tsx=off)"},
    {"vmx", false, "Linux clears it where the firmware locks VMX off"},
    {"sgx", false, "Linux clears it where the firmware does not enable SGX"},
    {"sgx_lc", false, "Linux clears it where the firmware does not enable SGX"},
    {"sme", false, "Linux clears it where the firmware does not enable memory encryption"},
    {"sev", false, "Linux clears it where the firmware does not enable memory encryption"},
    {"sev_es", false, "Linux clears it where the firmware does not enable memory encryption"},
    {"sev_snp", false, "Linux clears it where the firmware does not enable memory encryption"},
    {"intel_ppin", false, "Linux clears it where the firmware locks PPIN off"},
    {"amd_ppin", false, "Linux clears it where the firmware locks PPIN off"},
    {"rdrand", false, "Linux clears it on AMD processors whose RDRAND fails after resume"},
    {"lahf_lm", false, "Linux clears it on K8 before revision D, whose firmware may set it"},
    {"ibt", false, "Linux clears it where the kernel does not use IBT (ibt=off)"},
    {"fred", false, "Linux clears it where the kernel does not use FRED (fred=on not given)"},
    {"mpx", false, "Linux dropped MPX and its name in 5.6"},
    {"avx512pf", false, "Linux dropped the Xeon Phi names"},
    {"avx512er", false, "Linux dropped the Xeon Phi names"},
    {"avx512_4vnniw", false, "Linux dropped the Xeon Phi names"},
    {"avx512_4fmaps", false, "Linux dropped the Xeon Phi names"},
};

const KernelDoing* KernelDoingFor(const std::string& name, bool listed) {
  for (const KernelDoing& doing : kKernelDoings) {
    if (name == doing.name && listed == doing.listed) return &doing;
  }
  return nullptr;
}

// The kernel's cpuid device is a module on some systems: loaded when this
// test may, so that the comparison runs rather than skips.
void LoadKernelCpuidDevice() {
  if (!std::filesystem::exists("/dev/cpu/0/cpuid") && geteuid() == 0) {
    [[maybe_unused]] const int status = std::system("modprobe cpuid >/dev/null 2>&1");
  }
}

// The kernel's answers to every question the program asked processor
// `asked.number`, through its cpuid device (the file offset is the leaf, the
// subleaf above it); nullopt, with the reason, where it cannot be read.
std::optional<ProcessorAnswers> KernelAnswers(const ProcessorAnswers& asked, std::string& why) {
  const std::string path = "/dev/cpu/" + std::to_string(asked.number) + "/cpuid";
  const int device = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (device < 0) {
    why = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  ProcessorAnswers kernel{asked.number, {}};
  for (const auto& [question, answer] : asked.answers) {
    uint32_t registers[4] = {};
    const off_t offset = static_cast<off_t>(uint64_t{question.subleaf} << 32 | question.leaf);
    if (pread(device, registers, sizeof registers, offset) != sizeof registers) {
      why = path + ": " + std::strerror(errno);
      close(device);
      return std::nullopt;
    }
    kernel.answers[question] = {registers[0], registers[1], registers[2], registers[3]};
  }
  close(device);
  return kernel;
}

// The flags of every processor of /proc/cpuinfo, by its number.
std::map<uint32_t, std::set<std::string>> CpuinfoFlags(const std::string& cpuinfo) {
  std::map<uint32_t, std::set<std::string>> flags;
  std::istringstream lines(cpuinfo);
  std::string line;
  uint32_t processor = 0;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, line.find_first_of("\t ")),
                      value = line.substr(colon + 1);
    if (key == "processor") {
      processor = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (key == "flags") {
      std::istringstream words(value);
      for (std::string word; words >> word;) flags[processor].insert(word);
    }
  }
  return flags;
}

// Where a name is read from, for a reader of a failure: "leaf 7.0 EBX bit 5".
std::string Bits(const std::vector<const FeatureRow*>& rows) {
  std::ostringstream text;
  for (const FeatureRow* row : rows) {
    text << (row == rows.front() ? "" : " or ") << "leaf " << std::hex << std::uppercase
         << row->leaf << '.' << row->subleaf << ' ' << RegisterName(row->reg) << " bit " << std::dec
         << +row->bit;
  }
  return text.str();
}

bool ReportsAny(const ProcessorAnswers& processor, const std::vector<const FeatureRow*>& rows) {
  for (const FeatureRow* row : rows) {
    if (Reports(processor, *row)) return true;
  }
  return false;
}

TEST(HostFeatures, NamesAreTheKernelsWhereTheKernelIsAnsweredAlike) {
  const CpuidRecord record = RecordCpuid(TheHostMachine());
  ASSERT_TRUE(record.processors && !record.processors->empty());
  const std::optional<std::string> cpuinfo = ReadHostFile("/proc/cpuinfo");
  if (!cpuinfo) GTEST_SKIP() << "/proc/cpuinfo cannot be read: no flags to compare with";
  const std::map<uint32_t, std::set<std::string>> flags = CpuinfoFlags(*cpuinfo);
  std::map<std::string, std::vector<const FeatureRow*>> rowsByName;
  for (const FeatureRow& row : FeatureTable()) rowsByName[row.name].push_back(&row);
  LoadKernelCpuidDevice();

  std::ostringstream differences, explained, uncompared;
  for (const ProcessorAnswers& program : *record.processors) {
    std::string why;
    const std::optional<ProcessorAnswers> kernel = KernelAnswers(program, why);
    if (!kernel) {
      GTEST_SKIP() << "the kernel's own CPUID answers cannot be read (" << why
                   << "; the cpuid module and root are needed): without them a flag the kernel "
                      "saw otherwise cannot be told from the program's mistake";
    }
    if (!flags.contains(program.number)) {
      GTEST_SKIP() << "/proc/cpuinfo lists no flags for processor " << program.number;
    }
    const std::set<std::string>& listed = flags.at(program.number);
    const std::string cpu = "cpu" + std::to_string(program.number) + ": ";
    for (const auto& [name, rows] : rowsByName) {
      const bool given = ReportsAny(program, rows);
      if (given != ReportsAny(*kernel, rows)) {
        uncompared << "\n  " << cpu << name << " (" << Bits(rows) << "): the program's answer "
                   << (given ? "sets" : "clears") << " it, the kernel's "
                   << (given ? "clears" : "sets") << " it";
        continue;
      }
      if (given == listed.contains(name)) continue;
      const std::string difference = cpu + name + " (" + Bits(rows) + "): " +
                                     (given ? "set in both answers, not in /proc/cpuinfo"
                                            : "in /proc/cpuinfo, set in neither answer");
      if (const KernelDoing* doing = KernelDoingFor(name, !given)) {
        explained << "\n  " << difference << ": " << doing->why;
      } else {
        differences << "\n  " << difference;
      }
    }
  }
  const std::string context =
      "\nExplained by the kernel's own doing:" + explained.str() +
      "\nNot compared, answered otherwise to the kernel:" + uncompared.str();
  EXPECT_TRUE(differences.str().empty())
      << "The program's names differ from /proc/cpuinfo where the program and the kernel are "
         "answered alike (a wrong bit or name in the feature table, or a doing of the kernel's "
         "that kKernelDoings does not list yet):"
      << differences.str() << context;
  std::cout << "HostFeatures:" << context << '\n';
}

#endif

}  // namespace
}  // namespace quarzel
