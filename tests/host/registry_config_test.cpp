// The registry file, auto-reset events and the host settings from the environment.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "host/config.h"
#include "host/event.h"
#include "host/paths.h"
#include "host/registry.h"
#include "support/temp_device_root.h"

namespace host {
namespace {

using testsupport::TempDeviceRoot;
// One of the keys that exist by default, before any registry file has been written.
const char* kBacklight = "HKEY_CURRENT_USER\\ControlPanel\\Backlight";

TEST(RegistryTest, StartsFromDefaultsAndKeepsWrittenValues) {
  TempDeviceRoot root;
  // Key names are found without regard to case, and so are value names, as the batterytimeout read
  // below shows.
  EXPECT_TRUE(RegistryKeyExists("hkey_current_user\\controlpanel\\backlight"));
  EXPECT_TRUE(RegistryValueExists(kBacklight, "BatteryBacklightValue"));
  EXPECT_FALSE(RegistryValueExists(kBacklight, "Brightness"));
  EXPECT_FALSE(RegistryKeyExists("HKEY_CURRENT_USER\\Nowhere"));

  ASSERT_TRUE(RegistrySetDword(kBacklight, "BatteryTimeout", 3600));
  // The file holds one value per line, so a line break and a backslash inside a string must
  // survive being written and read back.
  ASSERT_TRUE(RegistrySetString("HKEY_CURRENT_USER\\Comm", "Name", "直连\nline\\2"));
  uint32_t v = 0;
  ASSERT_TRUE(RegistryGetDword(kBacklight, "batterytimeout", &v));
  EXPECT_EQ(v, 3600u);
  std::string s;
  ASSERT_TRUE(RegistryGetString("HKEY_CURRENT_USER\\Comm", "Name", &s));
  EXPECT_EQ(s, "直连\nline\\2");
  EXPECT_FALSE(RegistryGetDword("HKEY_CURRENT_USER\\Comm", "Name", &v));  // wrong type

  struct stat st;
  // The writes above have created the file in the device root, readable and writable by its owner
  // alone.
  ASSERT_EQ(stat((root / "registry.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(RegistryDeleteValue(kBacklight, "BatteryTimeout"));
  EXPECT_FALSE(RegistryValueExists(kBacklight, "BatteryTimeout"));
  // "=" parts name from value in the file, so a name containing one is refused.
  EXPECT_FALSE(RegistrySetDword(kBacklight, "bad=name", 1));
}

TEST(RegistryTest, BrokenLinesAreSkipped) {
  TempDeviceRoot root;
  // A is read as decimal 12. B is no number, C is above the 32-bit limit of 4294967295, the next
  // line has no "=" and the one after has no name. D shows that reading goes on after the bad
  // lines.
  root.WriteFile("registry.txt", "[K]\nA=dword:12\nB=dword:x\nC=dword:99999999999\nnonsense\n=dword:1\nD=string:ok\n");
  uint32_t v = 0;
  EXPECT_TRUE(RegistryGetDword("K", "A", &v));
  EXPECT_EQ(v, 12u);
  EXPECT_FALSE(RegistryValueExists("K", "B"));
  EXPECT_FALSE(RegistryValueExists("K", "C"));
  EXPECT_TRUE(RegistryValueExists("K", "D"));
  EXPECT_FALSE(RegistryKeyExists(kBacklight));  // an existing file replaces the defaults
}

// What was read is kept only while the file stays as it was: a file rewritten in place by someone
// else (same size, at once or after a pause), replaced or removed is read anew.
TEST(RegistryTest, ChangesMadeOutsideAreSeen) {
  TempDeviceRoot root;
  uint32_t v = 0;
  // Round 0 rewrites the file right after the read; round 1 first pauses and reads again, so that
  // a kept copy has had time to settle. Both texts have the same length, so the size alone cannot
  // give the change away.
  for (int round = 0; round < 2; ++round) {
    root.WriteFile("registry.txt", "[K]\nA=dword:1\n");
    ASSERT_TRUE(RegistryGetDword("K", "A", &v));
    EXPECT_EQ(v, 1u);
    if (round == 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      ASSERT_TRUE(RegistryGetDword("K", "A", &v));  // read again once the clock moved on
    }
    root.WriteFile("registry.txt", "[K]\nA=dword:2\n");
    ASSERT_TRUE(RegistryGetDword("K", "A", &v));
    EXPECT_EQ(v, 2u) << "round " << round;
  }
  // A value the program wrote itself must not hide a later change from outside, even one of equal
  // size that follows at once.
  ASSERT_TRUE(RegistrySetDword("K", "A", 3));
  root.WriteFile("registry.txt", "[K]\nA=dword:4\n");
  ASSERT_TRUE(RegistryGetDword("K", "A", &v));
  EXPECT_EQ(v, 4u);
  ASSERT_EQ(std::remove((root / "registry.txt").c_str()), 0);
  // With the file gone, K goes too and the defaults are back.
  EXPECT_FALSE(RegistryKeyExists("K"));
  EXPECT_TRUE(RegistryKeyExists(kBacklight));
}

TEST(RegistryTest, NamedEventsCount) {
  // The counts outlive a single test, so they are cleared before counting. A name that was never
  // signalled reads as 0.
  ResetNamedEvents();
  SignalNamedEvent("BackLightChangeEvent");
  SignalNamedEvent("BackLightChangeEvent");
  EXPECT_EQ(NamedEventCount("BackLightChangeEvent"), 2u);
  EXPECT_EQ(NamedEventCount("PowerManager/ReloadActivityTimeouts"), 0u);
}

TEST(EventTest, AutoResetWakesOnceAndTimesOut) {
  AutoResetEvent e;
  EXPECT_FALSE(e.Wait(10));
  e.Set();
  e.Set();  // not counted twice
  EXPECT_TRUE(e.Wait(10));
  EXPECT_FALSE(e.Wait(10));
  std::thread t([&] { e.Set(); });
  // A wait of 0 has no time limit here. The thread may not have run yet, so a mere poll could
  // return false.
  EXPECT_TRUE(e.Wait(0));
  // The thread uses e by reference and must end before e goes out of scope.
  t.join();
}

class ConfigTest : public ::testing::Test {
 protected:
  // Settings cleared before each test and put back afterwards, so that the developer's own
  // environment does not affect the results. The device root is not among them; each test makes
  // its own with TempDeviceRoot.
  const char* names_[9] = {"LECTORIA_SCREEN", "LECTORIA_ZOOM",   "LECTORIA_HEADLESS", "LECTORIA_FONT", "LECTORIA_PORTAL",
                           "LECTORIA_CARDS",  "LECTORIA_SCRIPT", "LECTORIA_SHOTS",    "DISPLAY"};
  std::string saved_[9];
  // Records whether a variable was set at all, since saved_ is empty both for an unset variable
  // and for an empty one.
  bool had_[9] = {};
  void SetUp() override {
    for (int i = 0; i < 9; ++i) {
      const char* v = getenv(names_[i]);
      had_[i] = v != nullptr;
      saved_[i] = v ? v : "";
      unsetenv(names_[i]);
    }
    setenv("LECTORIA_HEADLESS", "1", 1);
  }
  void TearDown() override {
    for (int i = 0; i < 9; ++i) had_[i] ? setenv(names_[i], saved_[i].c_str(), 1) : unsetenv(names_[i]);
  }
};

TEST_F(ConfigTest, AcceptsTheNineScreensAndRefusesOthersClearly) {
  TempDeviceRoot root;
  HostConfig c;
  std::string error;
  ASSERT_TRUE(LoadHostConfig(&c, &error)) << error;
  EXPECT_EQ(c.width, 240);
  EXPECT_EQ(c.height, 320);
  EXPECT_TRUE(c.headless);
  EXPECT_EQ(c.deviceRoot, root.path());
  EXPECT_TRUE(c.cards.empty());
  for (const ScreenSize& s : kScreenSizes) {
    setenv("LECTORIA_SCREEN", (std::to_string(s.width) + "x" + std::to_string(s.height)).c_str(), 1);
    ASSERT_TRUE(LoadHostConfig(&c, &error)) << error;
    EXPECT_EQ(c.width, s.width);
    EXPECT_EQ(c.height, s.height);
  }
  // The whole text must match a listed size: 640x480 is well formed but not listed, and "240x320 "
  // fails for its trailing space.
  for (const char* bad : {"240x321", "640x480", "240x320x2", "240", "abc", "240x320 "}) {
    setenv("LECTORIA_SCREEN", bad, 1);
    // Emptied so that the message of the previous round cannot satisfy the checks below.
    error.clear();
    EXPECT_FALSE(LoadHostConfig(&c, &error)) << bad;
    EXPECT_NE(error.find("LECTORIA_SCREEN"), std::string::npos);
    EXPECT_NE(error.find("480x800"), std::string::npos);  // lists what is allowed
  }
}

TEST_F(ConfigTest, ChecksTheOtherSettings) {
  TempDeviceRoot root;
  // Must exist before the settings are loaded: with LECTORIA_CARDS unset, this folder in the
  // device root is what puts a card in the list.
  MakeFolderTree(root / "Storage Card");
  HostConfig c;
  std::string error;
  setenv("LECTORIA_ZOOM", "3", 1);
  setenv("LECTORIA_PORTAL", "http://127.0.0.1:8080/", 1);
  ASSERT_TRUE(LoadHostConfig(&c, &error)) << error;
  EXPECT_EQ(c.zoom, 3);
  // The trailing slash is dropped.
  EXPECT_EQ(c.portal, "http://127.0.0.1:8080");
  EXPECT_EQ(c.cards, std::vector<std::string>{"Storage Card"});
  // A colon parts the names. The given list replaces the folder found above, and neither card
  // needs a folder of its own to be accepted.
  setenv("LECTORIA_CARDS", "Card A:Card B", 1);
  ASSERT_TRUE(LoadHostConfig(&c, &error));
  EXPECT_EQ(c.cards, (std::vector<std::string>{"Card A", "Card B"}));

  struct Bad {
    const char* name;
    const char* value;
  } bads[] = {{"LECTORIA_ZOOM", "0"},          {"LECTORIA_ZOOM", "2x"},          {"LECTORIA_HEADLESS", "maybe"},
              {"LECTORIA_PORTAL", "ftp://x"},  {"LECTORIA_CARDS", "../etc"},     {"LECTORIA_FONT", "/no/such.ttf"},
              {"LECTORIA_SCRIPT", "/no/such"}};
  for (const Bad& b : bads) {
    // The earlier value comes back after each round, for instance zoom 3 after "0" and "2x". Just
    // one setting is bad at a time, so the error has to name that one.
    std::string old = getenv(b.name) ? getenv(b.name) : "";
    setenv(b.name, b.value, 1);
    error.clear();
    EXPECT_FALSE(LoadHostConfig(&c, &error)) << b.name << "=" << b.value;
    EXPECT_NE(error.find(b.name), std::string::npos) << error;
    old.empty() ? unsetenv(b.name) : setenv(b.name, old.c_str(), 1);
  }
}

}  // namespace
}  // namespace host
