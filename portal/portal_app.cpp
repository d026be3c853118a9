// The portal state of the application object: owned texts, the client hash and the header texts that
// the reply handler writes from the transfer threads.
#include "portal/portal_app.h"

#include <cstdlib>
#include <cstring>

#include "core/codecs.h"
#include "core/digest.h"
#include "host/text.h"

// Part of the hash input, so changing it changes the hash of every user. The channel's
// Client-Agent text spells out the same version separately, and the two must be kept equal.
const char16_t kClientVersion[] = u"PAGORO_Windowsmobile_WH_V1.50_110124";

namespace {

// Not owned: whoever creates the application object also destroys it.
CPortalApp* g_portalApp = nullptr;

// The default client token; deployments override it through LECTORIA_CLIENT_TOKEN.
const char kDefaultClientToken[] = "QRLPGO";

// Null in gives null out; null also comes back when the allocation fails.
char16_t* DupText(const char16_t* text) {
  if (!text) return nullptr;
  size_t n = std::char_traits<char16_t>::length(text);
  char16_t* copy = new (std::nothrow) char16_t[n + 1];
  if (!copy) return nullptr;
  std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

// Copies before freeing, so text may point into the old value of the slot. A null text or a failed
// copy leaves the slot null.
void Replace(char16_t** slot, const char16_t* text) {
  char16_t* copy = DupText(text);
  delete[] *slot;
  *slot = copy;
}

}  // namespace

CPortalApp* GetPortalApp() { return g_portalApp; }
void SetPortalApp(CPortalApp* app) { g_portalApp = app; }

CPortalApp::CPortalApp()
    : m_pPortalUrl(nullptr),
      m_pUserId(nullptr),
      m_bLoggedIn(0),
      m_pClientHash(nullptr),
      m_szCookie{},
      m_pServerTime(nullptr),
      m_pRequestUrl(nullptr) {
  // A variable that is set but empty counts as unset and gives the default.
  const char* token = std::getenv("LECTORIA_CLIENT_TOKEN");
  m_clientToken = token && *token ? token : kDefaultClientToken;
}

CPortalApp::~CPortalApp() {
  delete[] m_pPortalUrl;
  delete[] m_pUserId;
  delete[] m_pClientHash;
  delete[] m_pServerTime;
  delete[] m_pRequestUrl;
  // Unregisters only itself: if another object has been registered meanwhile, that one stays.
  if (g_portalApp == this) g_portalApp = nullptr;
}

// Null clears the value. This setter and the next two take no lock; m_headerLock covers just the
// cookie, server time and request URL.
void CPortalApp::SetPortalUrl(const char16_t* url) { Replace(&m_pPortalUrl, url); }
void CPortalApp::SetUserId(const char16_t* userId) { Replace(&m_pUserId, userId); }
void CPortalApp::SetClientToken(const std::string& token) { m_clientToken = token; }

// Joins version, user id and token in that order, hashes the bytes with MD5 and encodes the digest
// as Base64. A null user id adds nothing to the input.
std::u16string CPortalApp::ClientHashFor(const char16_t* userId) const {
  // The user id enters in the system code page; ids are ASCII digits, so UTF-8 gives the same bytes.
  std::string input = host::Utf16ToUtf8(kClientVersion);
  if (userId) input += host::Utf16ToUtf8(userId);
  input += m_clientToken;
  CMd5 md5;
  md5.Update(input.data(), input.size());
  unsigned char digest[16];
  md5.GetDigest(digest);
  // Base64 turns the 16 digest bytes into 24 characters, so 32 leaves room for the terminator.
  char text[32] = {0};
  int length = CBase64().Encode(digest, sizeof digest, text, sizeof text);
  return length > 0 ? host::Utf8ToUtf16(text, static_cast<size_t>(length)) : std::u16string();
}

// Must be called again after SetUserId or SetClientToken, since neither refreshes the hash. A
// failed encoding stores an empty text, not null.
void CPortalApp::ComputeClientHash() { Replace(&m_pClientHash, ClientHashFor(m_pUserId).c_str()); }

// Reads up to length units or the first zero, so text need not be terminated. 1023 units are the
// most that fit beside the terminator. Null or empty text clears the cookie, and requests then go
// out without a Cookie line.
void CPortalApp::SetCookie(const char16_t* text, int length) {
  std::lock_guard<std::mutex> lock(m_headerLock);
  int n = 0;
  while (text && n < length && text[n]) ++n;
  // A cookie longer than the buffer is not kept in part: the previous one stays.
  if (n > 1023) return;
  // Skipped for n = 0, when text may be null.
  if (n) std::memcpy(m_szCookie, text, static_cast<size_t>(n) * sizeof(char16_t));
  m_szCookie[n] = 0;
}

// Returns a copy made under the lock, so the caller never reads the buffer while a transfer thread
// rewrites it.
std::u16string CPortalApp::GetCookie() const {
  std::lock_guard<std::mutex> lock(m_headerLock);
  return std::u16string(m_szCookie);
}

// Unlike the cookie, a long text is cut: of 40 units the first 32 are kept.
void CPortalApp::SetServerTime(const char16_t* text, int length) {
  std::lock_guard<std::mutex> lock(m_headerLock);
  if (!m_pServerTime) {
    // 32 units and the terminator. The buffer is reused by later calls and freed in the
    // destructor.
    m_pServerTime = new (std::nothrow) char16_t[33];
    if (!m_pServerTime) return;
  }
  int n = 0;
  while (text && n < length && n < 32 && text[n]) ++n;
  if (n) std::memcpy(m_pServerTime, text, static_cast<size_t>(n) * sizeof(char16_t));
  m_pServerTime[n] = 0;
}

std::u16string CPortalApp::GetServerTime() const {
  std::lock_guard<std::mutex> lock(m_headerLock);
  return m_pServerTime ? std::u16string(m_pServerTime) : std::u16string();
}

void CPortalApp::SetRequestUrl(const char16_t* text, int length) {
  std::lock_guard<std::mutex> lock(m_headerLock);
  std::u16string copy;
  // Replace needs a terminated text and the input may end at length without one, so a bounded copy
  // is built first. Null input stores an empty text.
  for (int i = 0; text && i < length && text[i]; ++i) copy += text[i];
  Replace(&m_pRequestUrl, copy.c_str());
}

std::u16string CPortalApp::GetRequestUrl() const {
  std::lock_guard<std::mutex> lock(m_headerLock);
  return m_pRequestUrl ? std::u16string(m_pRequestUrl) : std::u16string();
}

void CPortalApp::SetFolders(const std::u16string& dataFolder, const std::u16string& cacheFolder) {
  m_dataFolder = dataFolder;
  m_cacheFolder = cacheFolder;
}

// Virtual, so a derived application object can supply its own folders; these return what
// SetFolders stored, empty until then.
std::u16string CPortalApp::GetDataFolder() const { return m_dataFolder; }
std::u16string CPortalApp::GetCacheFolder() const { return m_cacheFolder; }

// The base class has no screen, so these bodies do nothing; the derived application object draws.
void CPortalApp::ShowMessage(IPortalDialogListener*, const char16_t*, const char16_t*, const char16_t*,
                             const char16_t*) {}
void CPortalApp::ShowTimedMessage(IPortalDialogListener*, const char16_t*, const char16_t*, const char16_t*, int) {}
void CPortalApp::HideMessage() {}
int CPortalApp::IsTimedMessageShown() { return 0; }
// 0 tells the channel that no popup appeared, so it goes on to ShowMessage for its wait text.
int CPortalApp::ShowPopupIfEnabled() { return 0; }
void CPortalApp::PostRedraw() {}
// The channel hands this window to its download session, so with the base class the session is
// created with null.
host::Window* CPortalApp::GetMainWindow() { return nullptr; }
