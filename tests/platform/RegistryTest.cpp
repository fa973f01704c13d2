/*
 * Checks how TRegistry opens keys and reads values, against the registry of a simulated machine
 * that the tests fill themselves. The fixture installs that machine for the length of a test, so
 * each TRegistry created there reads from it. Tests of opening choose a root key, open a path and
 * read "Where" to learn which key is really open. The last test reads values of several types, by
 * matching and by mismatched calls.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include "platform/SimulatedMachine.h"

namespace quarzel {
namespace {

RegistryValue Text(const std::string& text, uint32_t type = REG_SZ) { return {type, text, 0}; }
RegistryValue Number(uint32_t number) { return {REG_DWORD, "", number}; }

// A small tree in which every key carries a "Where" value naming itself, so a
// read shows which key is open.
class RegistryTest : public testing::Test {
 protected:
  RegistryTest() {
    // Software and Vendor exist at the top and again further down, so a relative and an absolute
    // path of one name reach different keys: from Software\Vendor, "Software" opens the inner key
    // and "\Software" the top one.
    for (const char* path : {"Software", "Software\\Vendor", "Software\\Vendor\\Software", "Vendor",
                             "Display\\Settings"}) {
      machine_.SetRegistryValue(HKEY_LOCAL_MACHINE, path, "Where", Text(std::string("LM ") + path));
    }
    machine_.SetRegistryValue(HKEY_CURRENT_CONFIG, "Display\\Settings", "Where",
                              Text("CC Display\\Settings"));
    machine_.SetRegistryValue(HKEY_CURRENT_USER, "Software", "Where", Text("CU Software"));
  }

  SimulatedMachine machine_;
  // Declared after machine_, so it is built after the machine it refers to and destroyed before
  // it.
  ScopedMachine installed_{machine_};
};

TEST_F(RegistryTest, StartsAtTheCurrentUserAndCountsLiveObjects) {
  const int before = TRegistry::LiveInstances();
  {
    TRegistry registry;
    EXPECT_EQ(TRegistry::LiveInstances(), before + 1);
    EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("Software", false));
    EXPECT_EQ(registry.ReadString("Where"), "CU Software");
  }
  EXPECT_EQ(TRegistry::LiveInstances(), before);
}

TEST_F(RegistryTest, OpensFromTheRootOrFromTheOpenKey) {
  struct Case {
    const char* first;  // opened before, nullptr for none
    const char* path;
    bool opens;
    const char* where;  // "Where" of the key open afterwards, "" for none
  };
  // A leading backslash starts at the root, otherwise the path continues from the open key;
  // doubled and trailing backslashes make no difference. A relative path is not tried again from
  // the root: Display\Settings exists there, yet fails from Software. A failed open leaves the
  // earlier key open.
  const Case cases[] = {
      // first               path                      opens  where
      {nullptr, "Software", true, "LM Software"},
      {nullptr, "\\Software\\Vendor", true, "LM Software\\Vendor"},
      {nullptr, "\\\\Software\\\\Vendor\\", true, "LM Software\\Vendor"},
      {nullptr, "SOFTWARE\\vendor", true, "LM Software\\Vendor"},
      {"Software", "Vendor", true, "LM Software\\Vendor"},
      {"Software\\Vendor", "Software", true, "LM Software\\Vendor\\Software"},
      {"Software\\Vendor", "\\Software", true, "LM Software"},
      {"Software\\Vendor", "\\Vendor", true, "LM Vendor"},
      {nullptr, "Missing", false, ""},
      {"Software", "Missing", false, "LM Software"},
      {"Software", "Display\\Settings", false, "LM Software"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first ? c.first : "(none)") + " then " + c.path);
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (c.first) {
      ASSERT_TRUE(registry.OpenKey(c.first, false));
    }
    EXPECT_EQ(registry.OpenKey(c.path, false), c.opens);
    // With no key open, as after "Missing" alone, the read gives an empty string instead of
    // throwing.
    EXPECT_EQ(registry.ReadString("Where"), c.where);
  }
}

TEST_F(RegistryTest, ChangingTheRootKeyClosesTheOpenKey) {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKey("\\Software", false));
  registry.SetRootKey(HKEY_CURRENT_CONFIG);
  EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_CONFIG);
  EXPECT_EQ(registry.ReadString("Where"), "");
  // Taken from the new root, not from the key that was open.
  ASSERT_TRUE(registry.OpenKey("Display\\Settings", false));
  EXPECT_EQ(registry.ReadString("Where"), "CC Display\\Settings");
}

TEST_F(RegistryTest, NothingIsEverCreated) {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // True asks for a missing key to be created; the open fails all the same.
  EXPECT_FALSE(registry.OpenKey("\\Software\\New", true));
  EXPECT_FALSE(machine_.RegistryKey(HKEY_LOCAL_MACHINE, "Software\\New"));
}

TEST_F(RegistryTest, ReadsStringsAndIntegersByType) {
  machine_.SetRegistryValue(HKEY_LOCAL_MACHINE, "Values", "Plain", Text("plain text"));
  machine_.SetRegistryValue(HKEY_LOCAL_MACHINE, "Values", "Expandable",
                            Text("%SystemRoot%\\x", REG_EXPAND_SZ));
  machine_.SetRegistryValue(HKEY_LOCAL_MACHINE, "Values", "Empty", Text(""));
  machine_.SetRegistryValue(HKEY_LOCAL_MACHINE, "Values", "Bytes", Text("\x01\x02", REG_BINARY));
  machine_.SetRegistryValue(HKEY_LOCAL_MACHINE, "Values", "~MHz", Number(1600));
  machine_.SetRegistryValue(HKEY_LOCAL_MACHINE, "Values", "AllBits", Number(0xFFFFFFFF));
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKey("\\Values", false));

  EXPECT_EQ(registry.ReadString("Plain"), "plain text");
  EXPECT_EQ(registry.ReadString("pLAIN"), "plain text");
  EXPECT_EQ(registry.ReadString("Expandable"), "%SystemRoot%\\x");
  EXPECT_EQ(registry.ReadString("Empty"), "");
  // A missing value reads like an empty one, so ReadString cannot tell them apart; ReadInteger
  // throws for it.
  EXPECT_EQ(registry.ReadString("Missing"), "");
  EXPECT_THROW(registry.ReadString("~MHz"), ERegistryException);
  EXPECT_THROW(registry.ReadString("Bytes"), ERegistryException);

  EXPECT_EQ(registry.ReadInteger("~mhz"), 1600);
  // The 32 bits come back as a signed number, so 0xFFFFFFFF reads as -1.
  EXPECT_EQ(registry.ReadInteger("AllBits"), -1);
  EXPECT_THROW(registry.ReadInteger("Missing"), ERegistryException);
  EXPECT_THROW(registry.ReadInteger("Plain"), ERegistryException);
  EXPECT_THROW(registry.ReadInteger("Bytes"), ERegistryException);
}

}  // namespace
}  // namespace quarzel
