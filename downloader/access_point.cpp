// The operator's WAP access point: finding the connection destination that leads to it and, when
// the device has none, creating the phone-book entry, destination and cellular connection for it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "downloader/access_point.h"
#include "downloader/download_instance.h"
#include "host/connection_store.h"

namespace {

namespace store = host::connection_store;

// Looks through the connection manager's detailed status for a cellular connection whose
// phone-book entry carries the wanted APN, and writes a new entry when none is found.
// CheckApnInternal drives this: FindWapDestination reads each candidate's APN through
// ReadRasEntryApn, while CreateWapEntry stores one through FillDevConfig, both at kApnOffset in
// the device configuration. The outcome is kept in Shared().destination, which FoundDestination
// hands out. IsDestinationConnected tests a given destination against freshly queried records.
const char16_t kOwnGuidText[] = u"{3A5B98EC-A46A-4e9e-880B-9B770B2533FF}";
const char16_t kDestinationKeyFormat[] = u"Comm\\ConnMgr\\Destinations\\";
const char16_t kRasBookKeyFormat[] = u"Comm\\RasBook\\";
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorAccessDenied = 5;

// Folds only A to Z, by adding 32, so "QXWAP" equals "qxwap". The end test follows the comparison,
// so a text that is merely a prefix of the other is unequal.
bool EqualsNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

// Case counts here, unlike in EqualsNoCase: "qxwap" does not contain "WAP".
bool Contains(const char16_t* text, const char16_t* part) {
  return std::u16string(text).find(part) != std::u16string::npos;
}

// The detailed status of every connection, by the two-call protocol of the status query.
bool QueryDetailedStatus(std::vector<host::ConnectionDetails>* records) {
  uint32_t size = 0;
  // With no buffer the call is expected to fail for lack of room and leave the needed byte count
  // in size; any other answer ends the query.
  if (host::ConnMgrQueryDetailedStatus(nullptr, &size) != host::kHResultInsufficientBuffer)
    return false;
  constexpr uint32_t kMaxRecords = 4096;
  size_t count = size / sizeof(host::ConnectionDetails);
  // The count is bounded before it decides an allocation. An empty list is a failure too, which
  // both callers turn into 0.
  if (count == 0 || count > kMaxRecords) return false;
  records->assign(count, host::ConnectionDetails());
  if (host::ConnMgrQueryDetailedStatus(records->data(), &size) != 0) return false;
  // The second call may report fewer bytes than the first asked for; unfilled records at the end
  // are cut off.
  records->resize(std::min(count, size / sizeof(host::ConnectionDetails)));
  return true;
}

bool IsKnownDestination(const host::Guid& guid) {
  host::DestinationInfo info;
  for (int index = 0; host::ConnMgrEnumDestinations(index, &info) == 0; ++index)
    if (info.guid == guid) return true;
  return false;
}

void PutText(char16_t* field, size_t capacity, const std::u16string& text) {
  // Longer text is cut so the terminator fits. The capacity must be at least 1, since capacity - 1
  // would wrap around for 0.
  size_t n = std::min(text.size(), capacity - 1);
  std::copy(text.begin(), text.begin() + n, field);
  field[n] = 0;
}

}  // namespace

uint32_t ReadRasEntryApn(const char16_t* entryName, char16_t* buffer, int length) {
  // A length of 1 is accepted and leaves room for the terminator alone. Both error returns leave
  // the buffer as it was.
  if (!entryName || !buffer || length < 1) return static_cast<uint32_t>(host::kHResultFail);
  std::vector<uint8_t> config;
  if (!store::ReadValue(store::Root::CurrentUser, std::u16string(kRasBookKeyFormat) + entryName,
                        u"DevCfg", nullptr, &config))
    return kErrorFileNotFound;
  config.resize(std::min<size_t>(config.size(), kDevConfigSize));
  // One slot is kept for the terminator: a length of 199 gives min(20, 198) = 20 characters, a
  // length of 10 gives 9.
  size_t limit = std::min<size_t>(kApnMaxChars, static_cast<size_t>(length - 1));
  size_t n = 0;
  // A stored value shorter than 90 bytes has no whole character at offset 88 and yields an empty
  // text with result 0.
  for (; n < limit && kApnOffset + 2 * n + 1 < config.size(); ++n) {
    char16_t c = static_cast<char16_t>(config[kApnOffset + 2 * n] |
                                       (config[kApnOffset + 2 * n + 1] << 8));
    if (!c) break;
    buffer[n] = c;
  }
  buffer[n] = 0;
  return 0;
}

int FindWapDestination(host::Guid* out) {
  std::vector<host::ConnectionDetails> records;
  if (!out || !QueryDetailedStatus(&records)) return 0;
  bool found = false, hasQx = false, hasWap = false;
  host::Guid last, qx, wap;
  for (const host::ConnectionDetails& record : records) {
    if (!(record.params & (host::kConnParamType | host::kConnParamDescription)) ||
        record.type != host::kConnTypeCellular || !record.HasDescription())
      continue;
    char16_t apn[199] = {};
    if (ReadRasEntryApn(record.description, apn, 199) != 0 || !EqualsNoCase(apn, kApn)) continue;
    if (!IsKnownDestination(record.destination)) continue;
    found = true;
    last = record.destination;
    // A connected match wins at once, whatever its description and whatever was gathered before
    // it.
    if (record.status == host::kConnStatusConnected) {
      *out = record.destination;
      return 1;
    }
    // QXWAP must be tested first because it also contains WAP. Later matches overwrite earlier
    // ones; with none connected, the last QXWAP is preferred, then the last WAP, then the last
    // match of any description.
    if (Contains(record.description, u"QXWAP")) {
      qx = record.destination;
      hasQx = true;
    } else if (Contains(record.description, u"WAP")) {
      wap = record.destination;
      hasWap = true;
    }
  }
  if (!found) return 0;
  *out = hasQx ? qx : hasWap ? wap : last;
  return 1;
}

void FillDevConfig(const char16_t* apn, uint8_t config[kDevConfigSize]) {
  // kFixed lists only non-zero bytes, so the rest must be cleared first.
  std::memset(config, 0, kDevConfigSize);
  static const struct { int offset; uint8_t value; } kFixed[] = {
      {0, 180}, {1, 1}, {4, 180}, {5, 1}, {8, 180}, {9, 1}, {12, 1}, {16, 15}, {20, 1},
      {24, 2},  {76, 1}, {80, 2}, {84, 2}, {344, 1}, {348, 1}};
  for (const auto& f : kFixed) config[f.offset] = f.value;
  // The APN from offset 88, one character per two bytes, up to the next fixed byte.
  for (size_t i = 0; apn[i] && kApnOffset + 2 * i + 1 < 344; ++i) {
    config[kApnOffset + 2 * i] = static_cast<uint8_t>(apn[i] & 0xFF);
    config[kApnOffset + 2 * i + 1] = static_cast<uint8_t>(apn[i] >> 8);
  }
}

uint32_t CreateWapEntry(const char16_t* destinationName, const char16_t* entryName,
                        const char16_t* apn) {
  if (!destinationName || !entryName || !apn) return 1;
  host::RasEntry entry;
  entry.options = 0x400000;
  // The prefix takes 6 of the 128 usable characters, so an APN is cut after 122; "qxwap" gives
  // "~GPRS!qxwap".
  PutText(entry.localPhoneNumber, 129, u"~GPRS!" + std::u16string(apn));
  entry.netProtocols = 4;     // IP
  entry.framingProtocol = 1;  // PPP
  PutText(entry.deviceType, 17, u"modem");
  PutText(entry.deviceName, 129, u"Cellular Line");
  uint8_t config[kDevConfigSize];
  FillDevConfig(apn, config);
  if (host::RasSetEntryProperties(nullptr, entryName, reinterpret_cast<const uint8_t*>(&entry),
                                  sizeof(entry), config, kDevConfigSize) != 0)
    return 1;

  const auto root = store::Root::LocalMachine;
  std::u16string destination = std::u16string(kDestinationKeyFormat) + destinationName;
  // The same GUID is written as DestId here and under the connection key below, which ties the two
  // together.
  if (!store::WriteString(root, destination, u"DestId", kOwnGuidText) ||
      !store::WriteDword(root, destination, u"ReadOnly", 0) ||
      !store::WriteDword(root, destination, u"Secure", 0))
    return kErrorAccessDenied;
  std::u16string connection = std::u16string(host::kGprsProviderKey) + u"\\" + destinationName;
  if (!store::WriteString(root, connection, u"DestId", kOwnGuidText) ||
      !store::WriteString(root, connection, u"ConnectionGUID", kOwnGuidText) ||
      !store::WriteDword(root, connection, u"RequirePw", 0) ||
      !store::WriteDword(root, connection, u"Enabled", 1) ||
      !store::WriteDword(root, connection, u"EntryType", 2))
    return kErrorAccessDenied;
  return 0;
}

// The argument is not used. When creation fails, Shared().destination keeps its earlier value.
int CheckApnInternal(int) {
  host::Guid guid;
  if (FindWapDestination(&guid)) {
    Shared().destination = guid;
    return 1;
  }
  if (CreateWapEntry(kWapEntryName, kWapEntryName, kApn) != 0) return 0;
  host::ParseGuid(kOwnGuidText, &Shared().destination);
  return 1;
}

int IsDestinationConnected(const host::Guid& guid) {
  std::vector<host::ConnectionDetails> records;
  if (!QueryDetailedStatus(&records)) return 0;
  // The first connected cellular record with a description settles the answer; records after it
  // are not looked at.
  for (const host::ConnectionDetails& record : records) {
    if ((record.params & (host::kConnParamType | host::kConnParamDescription |
                          host::kConnParamStatus)) &&
        record.type == host::kConnTypeCellular &&
        record.status == host::kConnStatusConnected && record.HasDescription())
      return record.destination == guid ? 1 : 0;
  }
  return 0;
}

host::Guid FoundDestination() { return Shared().destination; }
void ForgetDestinationForTest() { Shared().destination = host::Guid(); }
