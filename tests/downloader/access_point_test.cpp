// Access point search and creation against the connection emulation: which destination is
// chosen among the cellular connections, and the exact entries written when none exists.
#include <cstring>

#include "fetch_fixture.h"

namespace fetchtest {
namespace {

namespace store = host::connection_store;
using store::Root;

// Each test fills the emulated registry with connection, phone-book and destination entries, calls
// the search or the creation code, and compares the destination or the stored values.
// AddConnection writes the entries that belong together under one name; the search has to join
// them again by APN, status and destination. The destination found is remembered outside the
// fixture, so it is forgotten before and after each test. This identifier is the destination that
// CheckApn writes when the search comes back empty.
const char16_t kOwnGuid[] = u"{3A5B98EC-A46A-4e9e-880B-9B770B2533FF}";

class AccessPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetConnectionEmulationForTest();
    ForgetDestinationForTest();
  }
  void TearDown() override { ForgetDestinationForTest(); }

  // A cellular connection named name whose phone-book entry has the APN, leading to destination
  // guid (listed as a destination when known), reported with the given status.
  void AddConnection(const std::u16string& name, const std::u16string& guid,
                     const std::u16string& apn, uint32_t status, bool known = true) {
    // The connection key and the phone-book key below end in the same name, which is what links a
    // connection to its APN.
    std::u16string key = std::u16string(host::kGprsProviderKey) + u"\\" + name;
    store::WriteString(Root::LocalMachine, key, u"DestId", guid);
    store::WriteDword(Root::LocalMachine, key, host::kConnectionStatusValue, status);
    std::vector<uint8_t> config(kDevConfigSize, 0);
    // Characters are stored as two bytes, low byte first, and the zero fill supplies the high
    // bytes and the terminator. For cmnet the m lands at kApnOffset + 2. Only characters below 256
    // survive the cast, and the text must fit in the rest of the block.
    for (size_t i = 0; i < apn.size(); ++i) config[kApnOffset + 2 * i] = static_cast<uint8_t>(apn[i]);
    store::WriteValue(Root::CurrentUser, u"Comm\\RasBook\\" + name, u"DevCfg", store::kTypeBinary,
                      config);
    // With known false the connection still names a destination, but no destination entry carries
    // that guid.
    if (known)
      store::WriteString(Root::LocalMachine, u"Comm\\ConnMgr\\Destinations\\Dest " + name,
                         u"DestId", guid);
  }

  // As a member it exists before SetUp runs and outlives TearDown, so the resets already work on
  // this root.
  testsupport::TempDeviceRoot root;

  // A text that does not parse marks the test as failed but does not stop it.
  static host::Guid G(const std::u16string& text) {
    host::Guid g;
    EXPECT_TRUE(host::ParseGuid(text.c_str(), &g));
    return g;
  }
};

const std::u16string kG1 = u"{11111111-0000-0000-0000-000000000001}";
const std::u16string kG2 = u"{22222222-0000-0000-0000-000000000002}";
const std::u16string kG3 = u"{33333333-0000-0000-0000-000000000003}";
const uint32_t kUp = host::kConnStatusConnected;
const uint32_t kDown = host::kConnStatusDisconnected;

TEST_F(AccessPointTest, ConnectedMatchWinsOverLaterOnes) {
  AddConnection(u"A Other", kG1, u"cmnet", kUp);            // wrong APN
  AddConnection(u"B Live", kG2, u"QXWAP", kUp);             // APN compared without case
  // By its description this one would be preferred among unconnected matches, so the test shows
  // that being connected counts for more.
  AddConnection(u"C Operator QXWAP", kG3, u"qxwap", kDown);
  host::Guid found;
  ASSERT_EQ(FindWapDestination(&found), 1);
  EXPECT_EQ(found, G(kG2));
}

struct ChoiceCase {
  const char* name;
  std::u16string first, second;
  std::u16string expected;
};

TEST_F(AccessPointTest, UnconnectedMatchesArePickedByTheirDescription) {
  const ChoiceCase cases[] = {
      {"QXWAP beats WAP", u"A My WAP", u"B Operator QXWAP", kG2},
      {"WAP beats neither", u"A My WAP", u"B Other", kG1},
      {"neither: the last match", u"A One", u"B Two", kG2},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own root. Otherwise B Operator QXWAP from the first case would still be
    // there in the second and win with kG2 where kG1 is expected.
    testsupport::TempDeviceRoot fresh;
    AddConnection(c.first, kG1, u"qxwap", kDown);
    AddConnection(c.second, kG2, u"qxwap", kDown);
    // It is connected and has the right APN, so it would win at once if its destination were
    // listed. The expected results show that it is passed over.
    AddConnection(u"C Unknown destination", kG3, u"qxwap", kUp, false);
    host::Guid found;
    ASSERT_EQ(FindWapDestination(&found), 1);
    EXPECT_EQ(found, G(c.expected));
  }
}

TEST_F(AccessPointTest, WithoutAMatchTheEntriesAreCreated) {
  // A live connection with another APN must not keep the entries from being created.
  AddConnection(u"Internet", kG1, u"cmnet", kUp);
  EXPECT_EQ(CDownloader::CheckApn(3), 0);  // other types change nothing
  EXPECT_FALSE(store::KeyExists(Root::CurrentUser, u"Comm\\RasBook\\PagoroWAP"));
  EXPECT_TRUE(FoundDestination().IsZero());

  ASSERT_EQ(CDownloader::CheckApn(1), 1);
  EXPECT_EQ(FoundDestination(), G(kOwnGuid));

  std::vector<uint8_t> config;
  // The path is in lower case on purpose: key names are matched without regard to case.
  ASSERT_TRUE(store::ReadValue(Root::CurrentUser, u"comm\\rasbook\\pagorowap", u"DevCfg", nullptr,
                               &config));
  std::vector<uint8_t> expected(436, 0);
  // Pairs of byte offset and value. The whole block is compared, so an offset not named here or
  // filled by the APN below must hold zero.
  const std::pair<int, int> fixed[] = {{0, 180}, {1, 1},  {4, 180}, {5, 1},  {8, 180},
                                       {9, 1},   {12, 1}, {16, 15}, {20, 1}, {24, 2},
                                       {76, 1},  {80, 2}, {84, 2},  {344, 1}, {348, 1}};
  for (const auto& f : fixed) expected[f.first] = static_cast<uint8_t>(f.second);
  const char apn[] = "qxwap";
  // The APN starts at byte 88 with two bytes a character: q at 88, x at 90, p at 96.
  for (int i = 0; apn[i]; ++i) expected[88 + 2 * i] = static_cast<uint8_t>(apn[i]);
  EXPECT_EQ(config, expected);

  std::vector<uint8_t> record;
  ASSERT_TRUE(store::ReadValue(Root::CurrentUser, u"Comm\\RasBook\\PagoroWAP", u"Entry", nullptr,
                               &record));
  // The check is fatal because the copy below reads sizeof(entry) bytes without looking at the
  // length of the record.
  ASSERT_EQ(record.size(), 3472u);
  host::RasEntry entry;
  std::memcpy(&entry, record.data(), sizeof(entry));
  EXPECT_EQ(entry.size, 3472u);
  EXPECT_EQ(entry.options, 0x400000u);
  EXPECT_EQ(std::u16string(entry.localPhoneNumber), u"~GPRS!qxwap");
  EXPECT_EQ(entry.netProtocols, 4u);
  EXPECT_EQ(entry.framingProtocol, 1u);
  EXPECT_EQ(std::u16string(entry.deviceType), u"modem");
  EXPECT_EQ(std::u16string(entry.deviceName), u"Cellular Line");

  std::u16string text;
  // Starts at a value no entry holds, so a zero seen below was really read.
  uint32_t value = 99;
  const std::u16string destination = u"Comm\\ConnMgr\\Destinations\\PagoroWAP";
  ASSERT_TRUE(store::ReadString(Root::LocalMachine, destination, u"DestId", &text));
  EXPECT_EQ(text, kOwnGuid);
  ASSERT_TRUE(store::ReadDword(Root::LocalMachine, destination, u"ReadOnly", &value));
  EXPECT_EQ(value, 0u);
  ASSERT_TRUE(store::ReadDword(Root::LocalMachine, destination, u"Secure", &value));
  EXPECT_EQ(value, 0u);
  const std::u16string connection = std::u16string(host::kGprsProviderKey) + u"\\PagoroWAP";
  ASSERT_TRUE(store::ReadString(Root::LocalMachine, connection, u"DestId", &text));
  EXPECT_EQ(text, kOwnGuid);
  ASSERT_TRUE(store::ReadString(Root::LocalMachine, connection, u"ConnectionGUID", &text));
  EXPECT_EQ(text, kOwnGuid);
  const std::pair<const char16_t*, uint32_t> dwords[] = {
      {u"RequirePw", 0}, {u"Enabled", 1}, {u"EntryType", 2}};
  for (const auto& d : dwords) {
    ASSERT_TRUE(store::ReadDword(Root::LocalMachine, connection, d.first, &value));
    EXPECT_EQ(value, d.second);
  }

  // The created entries are what the next search finds.
  ForgetDestinationForTest();
  // The remembered destination is gone, so this result has to come from the stored entries, with
  // the cmnet connection still present.
  host::Guid found;
  ASSERT_EQ(FindWapDestination(&found), 1);
  EXPECT_EQ(found, G(kOwnGuid));
}

TEST_F(AccessPointTest, PhoneBookApnIsReadBounded) {
  AddConnection(u"Long", kG1, u"abcdefghijklmnopqrstuvwxyz", kDown);
  char16_t apn[199] = {};
  EXPECT_EQ(ReadRasEntryApn(u"Long", apn, 199), 0u);
  EXPECT_EQ(std::u16string(apn), u"abcdefghijklmnopqrst");  // 20 characters
  // The capacity includes the terminator: 4 leaves room for abc and the closing zero, and cutting
  // still counts as success.
  char16_t small[4] = {};
  EXPECT_EQ(ReadRasEntryApn(u"Long", small, 4), 0u);
  EXPECT_EQ(std::u16string(small), u"abc");
  // A capacity of zero and a null name both give E_FAIL. For a missing entry just a nonzero code
  // is asked for.
  EXPECT_EQ(ReadRasEntryApn(u"Long", apn, 0), 0x80004005u);
  EXPECT_EQ(ReadRasEntryApn(nullptr, apn, 199), 0x80004005u);
  EXPECT_NE(ReadRasEntryApn(u"Missing", apn, 199), 0u);

  // A truncated device configuration yields what it holds.
  store::WriteValue(Root::CurrentUser, u"Comm\\RasBook\\Cut", u"DevCfg", store::kTypeBinary,
                    std::vector<uint8_t>{1, 2, 3});
  // Three bytes end before the APN begins, which counts as success with an empty text. The buffer
  // was used for an APN earlier, and none of it may remain.
  EXPECT_EQ(ReadRasEntryApn(u"Cut", apn, 199), 0u);
  EXPECT_EQ(apn[0], 0);
}

}  // namespace
}  // namespace fetchtest
