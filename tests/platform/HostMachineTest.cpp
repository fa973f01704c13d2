// The host machine's message boxes, the same on every host: shown by the
// presenter the toolkit's start-up installs, or, in a program that never
// starts the toolkit (the console tool), written to standard error.
#include "platform/HostMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SimulatedMachine.h"  // ShownMessageBox
#include "platform/WinApi.h"

namespace quarzel {
namespace {

TEST(HostMessageBox, GoesToStandardErrorUntilAPresenterIsInstalledThenToIt) {
  HostMachine host;
  testing::internal::CaptureStderr();
  EXPECT_EQ(host.ShowMessageBox("Cannot write info.txt.", "Quarzel", MB_OK | MB_ICONERROR), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Quarzel: Cannot write info.txt.\n");

  std::vector<ShownMessageBox> shown;
  host.SetMessageBoxPresenter(
      [&](const std::string& text, const std::string& caption, uint32_t type) {
        shown.push_back({text, caption, type});
        return IDNO;
      });
  testing::internal::CaptureStderr();
  EXPECT_EQ(host.ShowMessageBox("Go on?", "TCPUID", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Go on?");
  EXPECT_EQ(shown[0].caption, "TCPUID");
  EXPECT_EQ(shown[0].type, static_cast<uint32_t>(MB_YESNO | MB_ICONQUESTION));
}

}  // namespace
}  // namespace quarzel
