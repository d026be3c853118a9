// The phone's Connection Manager and RAS phone book, emulated on Linux. Connection, destination
// and phone-book entries live in the host registry; the link itself is the machine's network, so
// a requested connection is up at once ("connected, direct") unless a test scripts otherwise.
#pragma once
#include <cstdint>
#include <vector>

namespace host {

// A 16-byte GUID in its usual layout; text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};
  bool IsZero() const;
  bool operator==(const Guid& other) const;
  bool operator!=(const Guid& other) const { return !(*this == other); }
};
// Parses the braced text form (hex digits in either case); false on any other text.
bool ParseGuid(const char16_t* text, Guid* guid);

// Connection statuses.
constexpr uint32_t kConnStatusUnknown = 0x00;
constexpr uint32_t kConnStatusConnected = 0x10;
constexpr uint32_t kConnStatusDisconnected = 0x20;
constexpr uint32_t kConnStatusConnectionFailed = 0x21;
constexpr uint32_t kConnStatusConnectionCanceled = 0x22;
constexpr uint32_t kConnStatusConnectionDisabled = 0x23;
constexpr uint32_t kConnStatusNoPathToDestination = 0x24;
constexpr uint32_t kConnStatusWaitingConnection = 0x40;
constexpr uint32_t kConnStatusWaitingDisconnection = 0x80;
constexpr uint32_t kConnStatusWaitingConnectionAbort = 0x81;

constexpr int32_t kHResultFail = static_cast<int32_t>(0x80004005);
constexpr int32_t kHResultInsufficientBuffer = static_cast<int32_t>(0x8007007a);

// Parameter mask bits and the connection type of the detailed status records.
constexpr uint32_t kConnParamType = 0x1;
constexpr uint32_t kConnParamDestNet = 0x4;
constexpr uint32_t kConnParamDescription = 0x40;
constexpr uint32_t kConnParamStatus = 0x100;
constexpr uint32_t kConnTypeCellular = 1;

// Provider of cellular (GPRS) connections: its connections are listed under
// Comm\ConnMgr\Providers\{7C4B7A38-5FF7-4bc1-80F6-5DA7870BB1AA}\Connections.
extern const char16_t kGprsProviderKey[];
// Emulation-only value of a connection key: a DWORD status that overrides the computed one.
extern const char16_t kConnectionStatusValue[];

using ConnectionHandle = uintptr_t;

// The 64-byte connection request.
struct ConnectionInfo {
  uint32_t size = 64;
  uint32_t params = 0;
  uint32_t flags = 0;
  uint32_t priority = 0;
  int32_t exclusive = 0;
  int32_t disabled = 0;
  Guid destination;
  uint8_t reserved[16] = {};
};

// One record of the detailed status, a fixed size here.
struct ConnectionDetails {
  uint32_t params = 0;
  uint32_t type = 0;
  uint32_t subtype = 0;
  uint32_t status = 0;
  Guid destination;
  char16_t description[128] = {};
  bool HasDescription() const { return description[0] != 0; }
};

struct DestinationInfo {
  Guid guid;
  char16_t description[128] = {};
};

// Asks for a connection to the destination; 0 with a handle, a negative result on refusal.
int32_t ConnMgrEstablishConnection(const ConnectionInfo* info, ConnectionHandle* handle);
// Status of a connection handle; an unknown handle reports disconnected.
int32_t ConnMgrConnectionStatus(ConnectionHandle handle, uint32_t* status);
int32_t ConnMgrReleaseConnection(ConnectionHandle handle, int32_t cache);
// Writes the records of every cellular connection into buffer. *size is in bytes: when buffer is
// null or *size too small the result is kHResultInsufficientBuffer and *size the size needed.
int32_t ConnMgrQueryDetailedStatus(ConnectionDetails* buffer, uint32_t* size);
// The destination networks in turn; a negative result past the last.
int32_t ConnMgrEnumDestinations(int index, DestinationInfo* info);

// The phone-book entry record the emulation keeps: 3472 bytes, unused fields zero.
struct RasEntry {
  uint32_t size = sizeof(RasEntry);
  uint32_t options = 0;
  uint32_t netProtocols = 0;
  uint32_t framingProtocol = 0;
  char16_t localPhoneNumber[129] = {};
  char16_t deviceType[17] = {};
  char16_t deviceName[129] = {};
  uint8_t reserved[2906] = {};
};
static_assert(sizeof(RasEntry) == 3472, "phone-book entry record size");

// Stores a phone-book entry (its record and device configuration) as the values "Entry" and
// "DevCfg" of HKEY_CURRENT_USER\Comm\RasBook\<name>; refused (non-zero) without a cellular line
// or with a record of the wrong size.
uint32_t RasSetEntryProperties(const char16_t* phoneBook, const char16_t* entryName,
                               const uint8_t* entry, uint32_t entrySize, const uint8_t* devConfig,
                               uint32_t devConfigSize);

// Test controls. A script gives the statuses that the next status queries answer, one each, and
// then the emulation goes back to its own answer.
void ScriptConnectionStatusForTest(const std::vector<uint32_t>& statuses);
void SetConnectionRefusedForTest(bool refused);
void SetCellularLineForTest(bool present);
// Connection requests made since the last reset.
int ConnectionRequestCountForTest();
// Forgets the script, the refusal, the handles and restores the cellular line.
void ResetConnectionEmulationForTest();

}  // namespace host
