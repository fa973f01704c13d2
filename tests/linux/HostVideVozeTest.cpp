// The system information component on this Linux machine, against what the
// kernel and the user database say.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "components/VideVoze.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

// The value of a "name : value" line of a /proc file, read here on its own.
std::string ProcField(const char* path, const std::string& name) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(key.find_last_not_of(" \t") + 1);
    if (key != name) continue;
    const size_t value = line.find_first_not_of(" \t", colon + 1);
    return value == std::string::npos ? "" : line.substr(value);
  }
  return "";
}

class HostVideVoze : public testing::Test {
 protected:
  void SetUp() override {
    if (test::Emulated()) GTEST_SKIP() << "the emulator's processor is not this machine's";
  }
};

TEST_F(HostVideVoze, ReportsThisMachine) {
  TVideVoze info(nullptr);
  const passwd* own = getpwuid(geteuid());
  ASSERT_NE(own, nullptr);
  const std::string login = own->pw_name;
  EXPECT_EQ(info.UserName(), login.size() < 50 ? login : "");  // 50 bytes hold the name
  EXPECT_EQ(info.OSPlatform(), "Windows NT");
  EXPECT_FALSE(info.RegOwner().empty());
  EXPECT_EQ(info.DirectXvs(), "");

  const double total = std::stod(ProcField("/proc/meminfo", "MemTotal"));  // in kB
  ASSERT_GT(total, 0);
  EXPECT_NEAR(info.dwTotalPhys(), total, total / 100);
  EXPECT_GT(info.dwAvailPhys(), 0);
  EXPECT_LE(info.dwAvailPhys(), info.dwTotalPhys());

  const std::string vendor = ProcField("/proc/cpuinfo", "vendor_id");
  if (vendor.empty()) GTEST_SKIP() << "the kernel names no processor vendor here";
  EXPECT_EQ(info.CPUvendor(), vendor);
#if defined(__x86_64__)
  EXPECT_EQ(info.ProcessorType(), 586);
#endif
}

}  // namespace
}  // namespace quarzel
