#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Host.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

// The host takes the separator from the locale the environment selects. A
// locale with a decimal comma is compiled into a temporary directory, so the
// test needs no locale installed on the machine, only Debian's locale sources.
// A static program (the 32-bit build) cannot load a locale at all.
TEST(HostDecimalSeparator, FollowsTheEnvironmentsLocale) {
  if (test::Emulated()) GTEST_SKIP() << "the static 32-bit build loads no locale";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quarzel-locale-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string command =
      "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "localedef or the de_DE locale source is not available";
  }
  const char* savedLcAll = std::getenv("LC_ALL");
  const std::string saved = savedLcAll ? savedLcAll : "";
  setenv("LOCPATH", dir.c_str(), 1);
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  const char withComma = TheHostMachine().DecimalSeparator();
  setenv("LC_ALL", "C", 1);
  const char withPoint = TheHostMachine().DecimalSeparator();
  if (savedLcAll)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
  unsetenv("LOCPATH");
  std::filesystem::remove_all(dir);
  EXPECT_EQ(withComma, ',');
  EXPECT_EQ(withPoint, '.');
}

}  // namespace
}  // namespace quarzel
