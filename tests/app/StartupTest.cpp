// Start-up without a display: the splash window while the main window is
// built, and what happens when the main window cannot be built.
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "app/Unit1.h"
#include "app/Usplash.h"
#include "platform/Registry.h"
#include "support/Fixtures.h"

namespace quarzel {
namespace {

// The simulated machine is declared before the ScopedMachine that refers to it, so it is built
// first and destroyed last.
class StartupTest : public ::testing::Test {
 protected:
  // Runs after the test body has destroyed its application; without the reset the global would
  // dangle into the next test.
  ~StartupTest() override { Form1 = nullptr; }  // destroyed with the application

  SimulatedMachine machine_ = test::RecordedProcessor("athlon-pluto.txt");
  ScopedMachine installed_{machine_};
};

TEST_F(StartupTest, ShowsTheFilledMainWindowOnceTheSplashIsGone) {
  TApplication application(nullptr);
  EXPECT_EQ(RunQuarzel(application), 0);
  EXPECT_EQ(Cpuspeed, nullptr);
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(application.MainForm(), Form1);
  EXPECT_TRUE(Form1->Visible());
  EXPECT_EQ(Form1->Panel7->Caption(), "Pluto");
  EXPECT_EQ(application.Title(), "Quarzel");
  EXPECT_TRUE(machine_.messageBoxes.empty());
}

TEST_F(StartupTest, AMainWindowThatCannotBeBuiltEndsTheProgramWithTheErrorBox) {
  machine_.versionFacts = VersionFacts{5, 1, 2600, 2, ""};
  // Platform id 2 selects the NT key, so this is the owner value that the start reads. A REG_DWORD
  // where a text is expected makes that read throw, and RunQuarzel turns the exception into the
  // box and the result 1.
  machine_.SetRegistryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                            "RegisteredOwner", {REG_DWORD, "", 1});
  TApplication application(nullptr);
  EXPECT_EQ(RunQuarzel(application), 1);
  EXPECT_EQ(Cpuspeed, nullptr);
  EXPECT_EQ(Form1, nullptr);
  // Nothing half built may stay owned by the application.
  EXPECT_EQ(application.ComponentCount(), 0);
  ASSERT_EQ(machine_.messageBoxes.size(), 1u);
  EXPECT_EQ(machine_.messageBoxes[0].text, "Registry value 'RegisteredOwner' is not a text.");
  EXPECT_EQ(machine_.messageBoxes[0].caption, "Quarzel");
}

}  // namespace
}  // namespace quarzel
