// What the catalogue pages need of the application: the main request channel, the last sign-on
// answer, the cached hot keyword with its changed mark, the popup-shown mark and the message box.
// The application object fills it at start; tests fill it with their own channel and records.
#pragma once
#include <string>

class CPortalApp;
class CPortalChannel;
class IPortalDialogListener;
struct tagAuthenticateResult;
struct tagLastReadRequest;

struct tagCatalogEnv {
  CPortalChannel* channel = nullptr;          // the main channel; every catalogue request goes through it
  tagAuthenticateResult* loginInfo = nullptr; // the last sign-on answer, null before sign-on
  std::u16string hotKeyword;                  // the cached last search keyword
  int hasHotKeyword = 0;                      // 1 while hotKeyword holds the cached copy
  int hotKeywordChanged = 0;                  // set when the keyword changed outside the block views
  int popupShown = 0;                         // set when the channel showed the popup view for a request
  // Opens a content item for reading (what-code 48: at the bookmark); absent until the readers exist.
  void (*pfnOpenContent)(const tagLastReadRequest* request, int whatCode) = nullptr;
  // The keyword the portal suggested to a user who has not searched yet, or null (the application's).
  const char16_t* (*pfnSuggestedKeyword)() = nullptr;
  // The user's own keyword was saved: the application drops its suggestion.
  void (*pfnDropSuggestedKeyword)() = nullptr;
};

tagCatalogEnv& CatalogEnv();
CPortalApp* CatalogApp();

// The data folder of the program ("" without the application).
std::u16string CatalogDataFolder();

// The keyword the search rows and the search page show: the portal's suggestion while there is one,
// else the last search keyword (the cached copy, else keyword.dat (UTF-16) of the data folder); ""
// when none.
std::u16string GetHotKeywords();
// Writes the keyword to keyword.dat (the whole file replaced, no terminator) and drops the cached copy
// and the portal's suggestion.
void SaveHotKeywords(const std::u16string& keyword);

// The shared message box: a question with two soft keys, and timed messages without title.
void CatalogAsk(IPortalDialogListener* listener, const char16_t* title, const char16_t* text, const char16_t* left,
                const char16_t* right);
void CatalogShowTimed(IPortalDialogListener* listener, const char16_t* text, int milliseconds);

// Resets the process-wide values of the catalogue pages (first-request flags, entry-block flag).
void ResetCatalogGlobals();

// Gives the controls the sign-on catalogue of the catalogue pages' answer: the channels, one channel
// by id and its catalogues (the main menu's zone section lists the zone channel's catalogues).
void InstallCatalogChannelServices();
