// The part of the application object that the portal client reads and writes: the portal address,
// the user's id, sign-on state, client hash, session cookie, server time and request URL, plus the
// shared message box, the popup view and the redraw post. The application object derives from it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace host {
struct Window;
}

// Listener of the shared message box: receives 0 (left key), 2 (right key) or 4 (time-out).
class IPortalDialogListener {
 public:
  virtual ~IPortalDialogListener() = default;
  virtual void OnDialogResult(int result) = 0;
};

class CPortalApp {
 public:
  CPortalApp();
  virtual ~CPortalApp();
  CPortalApp(const CPortalApp&) = delete;
  CPortalApp& operator=(const CPortalApp&) = delete;

  // Portal base URL, owned; the query strings are appended to it.
  char16_t* m_pPortalUrl;
  // The user id text, owned; null until known.
  char16_t* m_pUserId;
  int m_bLoggedIn;
  // Base64 of MD5(client version + user id + client token), owned.
  char16_t* m_pClientHash;
  // Set-Cookie of the last portal reply, verbatim.
  char16_t m_szCookie[1024];
  // TimeStamp of the last reply, at most 32 characters; allocated on first use.
  char16_t* m_pServerTime;
  // Request-URL of the last reply, owned.
  char16_t* m_pRequestUrl;

  int IsLoggedIn() const { return m_bLoggedIn; }
  void SetPortalUrl(const char16_t* url);
  void SetUserId(const char16_t* userId);
  // Recomputes m_pClientHash for the current user id.
  void ComputeClientHash();
  // The client hash for a given user id (the sign-on body computes it for the id of that moment).
  std::u16string ClientHashFor(const char16_t* userId) const;

  // The 6-letter client token that enters the client hash: a setting, read from LECTORIA_CLIENT_TOKEN
  // when set, else the built-in default. Never written to any log or file.
  void SetClientToken(const std::string& token);

  // Header texts written from the transfer threads and read when composing requests.
  void SetCookie(const char16_t* text, int length);
  std::u16string GetCookie() const;
  void SetServerTime(const char16_t* text, int length);
  std::u16string GetServerTime() const;
  void SetRequestUrl(const char16_t* text, int length);
  std::u16string GetRequestUrl() const;

  // Folders (UTF-16 paths): the program's data folder and the reply cache folder.
  virtual std::u16string GetDataFolder() const;
  virtual std::u16string GetCacheFolder() const;
  void SetFolders(const std::u16string& dataFolder, const std::u16string& cacheFolder);

  // The shared message box and the other screen services; the application object draws them.
  virtual void ShowMessage(IPortalDialogListener* listener, const char16_t* title, const char16_t* text,
                           const char16_t* left, const char16_t* right);
  virtual void ShowTimedMessage(IPortalDialogListener* listener, const char16_t* text, const char16_t* left,
                                const char16_t* right, int milliseconds);
  virtual void HideMessage();
  // 1 while the shared box shows a timed message.
  virtual int IsTimedMessageShown();
  // Shows the popup view when it exists and the popup setting enables it; 1 when shown.
  virtual int ShowPopupIfEnabled();
  // Posts the refresh message (throttled post, argument 0) to the main window.
  virtual void PostRedraw();
  virtual host::Window* GetMainWindow();

 private:
  mutable std::mutex m_headerLock;
  std::string m_clientToken;
  std::u16string m_dataFolder;
  std::u16string m_cacheFolder;
};

// The application's portal state; null before the application object exists.
CPortalApp* GetPortalApp();
void SetPortalApp(CPortalApp* app);

// The client version string that opens the Client-Agent value and the client hash input.
extern const char16_t kClientVersion[];
