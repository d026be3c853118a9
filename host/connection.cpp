// Connection Manager and RAS emulation. Connections of the cellular provider, destinations and
// phone-book entries are read from and written to the connection store; a requested connection is
// up at once, since the machine's own network carries the traffic.
#include "host/connection.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "host/connection_store.h"

namespace host {

const char16_t kGprsProviderKey[] =
    u"Comm\\ConnMgr\\Providers\\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\\Connections";
const char16_t kConnectionStatusValue[] = u"EmulatedStatus";

namespace {

namespace store = connection_store;
const char16_t kDestinationsKey[] = u"Comm\\ConnMgr\\Destinations";
const char16_t kRasBookKey[] = u"Comm\\RasBook";

// Guards the emulation state below. The connection store is read and written without holding it.
std::mutex g_mutex;
std::map<ConnectionHandle, Guid> g_handles;
// Starts at 1, so 0 is never a valid handle.
ConnectionHandle g_nextHandle = 1;
std::deque<uint32_t> g_script;
bool g_refused = false;
bool g_cellularLine = true;
int g_requests = 0;

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Cuts the text to capacity - 1 characters and always terminates it. The capacity must be at least
// 1.
void CopyText(const std::u16string& text, char16_t* out, size_t capacity) {
  size_t n = std::min(text.size(), capacity - 1);
  std::copy(text.begin(), text.begin() + n, out);
  out[n] = 0;
}

// False when the value is missing or malformed; *guid then keeps what it had, since ParseGuid
// writes only on success.
bool ReadGuidValue(const std::u16string& key, Guid* guid) {
  std::u16string text;
  return store::ReadString(store::Root::LocalMachine, key, u"DestId", &text) &&
         ParseGuid(text.c_str(), guid);
}

}  // namespace

bool Guid::IsZero() const { return *this == Guid(); }

bool Guid::operator==(const Guid& other) const {
  return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 &&
         std::memcmp(data4, other.data4, sizeof(data4)) == 0;
}

// Walks the text along the shape, taking two hex digits per byte and requiring the braces and
// dashes in place.
bool ParseGuid(const char16_t* text, Guid* guid) {
  if (!text || !guid) return false;
  // {8-4-4-4-12}
  static const char kShape[] = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  uint8_t bytes[16];
  int count = 0;
  for (int i = 0; kShape[i]; ++i) {
    if (!text[i]) return false;
    if (kShape[i] != 'x') {
      if (text[i] != static_cast<char16_t>(kShape[i])) return false;
      continue;
    }
    // text[i] is known not to be the terminator, so reading text[i + 1] stays within the text. If
    // that is the terminator, HexValue gives -1 and the parse fails.
    int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[count++] = static_cast<uint8_t>(hi * 16 + lo);
    ++i;
  }
  // All positions of the shape are filled here, so only the terminator may follow.
  if (text[std::strlen(kShape)] != 0) return false;
  Guid g;
  // The numbers are built from the digits in written order, whatever the machine's byte order:
  // "{7C4B7A38-5FF7-..." gives data1 0x7C4B7A38 and data2 0x5FF7.
  g.data1 = (uint32_t{bytes[0]} << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
  g.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  g.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(g.data4, bytes + 8, 8);
  *guid = g;
  return true;
}

int32_t ConnMgrEstablishConnection(const ConnectionInfo* info, ConnectionHandle* handle) {
  if (!info || !handle) return kHResultFail;
  std::lock_guard<std::mutex> lock(g_mutex);
  // Counted before the refusal check, so refused requests count too; calls with null arguments do
  // not.
  ++g_requests;
  if (g_refused) return kHResultFail;
  *handle = g_nextHandle++;
  g_handles[*handle] = info->destination;
  return 0;
}

int32_t ConnMgrConnectionStatus(ConnectionHandle handle, uint32_t* status) {
  if (!status) return kHResultFail;
  std::lock_guard<std::mutex> lock(g_mutex);
  // A scripted status goes to whichever handle asks next, even an unknown one, and is used up by
  // that query.
  if (!g_script.empty()) {
    *status = g_script.front();
    g_script.pop_front();
    return 0;
  }
  *status = g_handles.count(handle) ? kConnStatusConnected : kConnStatusDisconnected;
  return 0;
}

int32_t ConnMgrReleaseConnection(ConnectionHandle handle, int32_t) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_handles.erase(handle);
  return 0;
}

// Made for two calls: the first with a null buffer to learn the size, the second with the room.
// Each record takes 288 bytes, so two connections need 576.
int32_t ConnMgrQueryDetailedStatus(ConnectionDetails* buffer, uint32_t* size) {
  if (!size) return kHResultFail;
  std::vector<ConnectionDetails> records;
  for (const std::u16string& name : store::SubKeys(store::Root::LocalMachine, kGprsProviderKey)) {
    std::u16string key = std::u16string(kGprsProviderKey) + u"\\" + name;
    ConnectionDetails record;
    record.params = kConnParamType | kConnParamDescription | kConnParamStatus;
    record.type = kConnTypeCellular;
    CopyText(name, record.description, sizeof(record.description) / sizeof(char16_t));
    if (ReadGuidValue(key, &record.destination)) record.params |= kConnParamDestNet;
    uint32_t forced = 0;
    // A status stored with the connection wins over the one worked out from the open handles.
    if (store::ReadDword(store::Root::LocalMachine, key, kConnectionStatusValue, &forced)) {
      record.status = forced;
    } else {
      std::lock_guard<std::mutex> lock(g_mutex);
      // A connection is up while some open handle has the same destination. A zero destination
      // never matches, so a record without a readable DestId does not look connected through a
      // request that named none.
      bool up = std::any_of(g_handles.begin(), g_handles.end(), [&](const auto& entry) {
        return !record.destination.IsZero() && entry.second == record.destination;
      });
      record.status = up ? kConnStatusConnected : kConnStatusDisconnected;
    }
    records.push_back(record);
  }
  uint32_t needed = static_cast<uint32_t>(records.size() * sizeof(ConnectionDetails));
  // With no connections at all the result is also this one, with a size of 0, so a 0 result means
  // at least one record was written.
  if (!buffer || *size < needed || needed == 0) {
    *size = needed;
    return kHResultInsufficientBuffer;
  }
  std::copy(records.begin(), records.end(), buffer);
  *size = needed;
  return 0;
}

int32_t ConnMgrEnumDestinations(int index, DestinationInfo* info) {
  if (!info || index < 0) return kHResultFail;
  std::vector<std::u16string> names = store::SubKeys(store::Root::LocalMachine, kDestinationsKey);
  if (static_cast<size_t>(index) >= names.size()) return kHResultFail;
  std::u16string key = std::u16string(kDestinationsKey) + u"\\" + names[index];
  *info = DestinationInfo();
  // The result is not checked: a destination without a readable DestId is still listed, with a
  // zero guid.
  ReadGuidValue(key, &info->guid);
  CopyText(names[index], info->description, sizeof(info->description) / sizeof(char16_t));
  return 0;
}

uint32_t RasSetEntryProperties(const char16_t*, const char16_t* entryName, const uint8_t* entry,
                               uint32_t entrySize, const uint8_t* devConfig,
                               uint32_t devConfigSize) {
  constexpr uint32_t kErrorCannotSetEntry = 621;
  if (!entryName || !*entryName || !entry || entrySize != sizeof(RasEntry)) return kErrorCannotSetEntry;
  {
    // The lock covers only the flag and is released before the store is written.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_cellularLine) return kErrorCannotSetEntry;
  }
  std::u16string key = std::u16string(kRasBookKey) + u"\\" + entryName;
  store::WriteValue(store::Root::CurrentUser, key, u"Entry", store::kTypeBinary,
                    std::vector<uint8_t>(entry, entry + entrySize));
  // Without a device configuration only "Entry" is written; this call leaves any existing "DevCfg"
  // alone.
  if (devConfig && devConfigSize)
    store::WriteValue(store::Root::CurrentUser, key, u"DevCfg", store::kTypeBinary,
                      std::vector<uint8_t>(devConfig, devConfig + devConfigSize));
  return 0;
}

void ScriptConnectionStatusForTest(const std::vector<uint32_t>& statuses) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Replaces what was left of an earlier script; an empty list ends scripting.
  g_script.assign(statuses.begin(), statuses.end());
}

void SetConnectionRefusedForTest(bool refused) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_refused = refused;
}

void SetCellularLineForTest(bool present) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_cellularLine = present;
}

int ConnectionRequestCountForTest() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_requests;
}

// g_nextHandle is not set back, so a handle from before the reset stays unknown instead of
// matching a later connection.
void ResetConnectionEmulationForTest() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_requests = 0;
  g_script.clear();
  g_refused = false;
  g_cellularLine = true;
  g_handles.clear();
}

}  // namespace host
