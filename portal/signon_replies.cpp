// Readers of the sign-on reply (with the catalogue tree cut out of its text), the version check
// reply and the user information reply.
#include "portal/signon_replies.h"

#include <new>
#include <string>

#include "portal/parameter_list.h"
#include "portal/reply_frame.h"

namespace {

// Fills one long-lived sign-on record from XML. Each Parse function decodes the UTF-8 bytes to a
// text it must delete, finds the expected reply element and copies what it needs out of the
// document, so the records own their texts. The sign-on reader empties the record only after the
// reply element is found, fills it from the document, then makes a second pass over the raw text
// for the catalogue. The version check writes only clientInfo in that same record, and the user
// information reader fills the caller's total and parameter list instead. The release functions
// undo these allocations in layers.
void FreeClientInfo(tagClientInfo* info) { FreeFourStringItem(info, 1); }
void FreeUserInfo(tagUserInfo* info) { FreeTwoStringItem(info, 1); }

void FreeTwoStringList(CPtrArray** list) {
  if (!*list) return;
  // Serves both pages and textAds, because ReadPairList builds the items of both lists as the same
  // two-pointer record.
  for (int i = 0; i < (*list)->GetCount(); ++i) FreeTwoStringItem((*list)->GetAt(i), 1);
  (*list)->RemoveAll();
  delete *list;
  *list = nullptr;
}

// Returns a new record that the caller owns, or null when memory runs out. The braces zero it, so
// a field that the element lacks stays null.
tagClientInfo* ReadClientInfo(const CXmlElement* node) {
  tagClientInfo* info = new (std::nothrow) tagClientInfo{};
  if (!info) return nullptr;
  const CXmlElement* url = nullptr;
  const CXmlElement* lowerUrl = nullptr;
  // The address may come under two spellings. Both are taken as elements first and copied below,
  // so that only one text ends up in updateURL.
  ReadChildFields(node, {TextField(u"updateVersion", &info->updateVersion), ElementField(u"updateURL", &url),
                         ElementField(u"updateUrl", &lowerUrl), TextField(u"mustUpdate", &info->mustUpdate),
                         TextField(u"updateMessage", &info->updateMessage)});
  info->updateURL = CopyElementText(url);
  // The second spelling counts only when the first gave no text. With both filled, updateURL is
  // kept and updateUrl ignored.
  if (!info->updateURL) info->updateURL = CopyElementText(lowerUrl);
  return info;
}

// Reads the children of a list element, whatever their names, as pairs of texts.
CPtrArray* ReadPairList(const CXmlElement* list, const char16_t* first, const char16_t* second) {
  // The result can be an empty list; null means only that the array itself could not be allocated.
  CPtrArray* items = new (std::nothrow) CPtrArray(5);
  if (!items) return nullptr;
  for (int i = 0; i < CXmlDocument::GetChildCount(list); ++i) {
    const CXmlElement* node = CXmlDocument::GetChild(list, i);
    tagPageInfo* item = new (std::nothrow) tagPageInfo{};
    if (!item) continue;
    // The item joins the list before its texts are copied, so a failed Add leaves just an empty
    // shell to delete. One failed pair is skipped and the others are still read.
    if (!items->Add(item)) {
      delete item;
      continue;
    }
    // The first name goes to pageID and the second to pageName whatever the list holds. For text
    // ads, pageID therefore carries txtAdContent and pageName carries txtBookId, which matches the
    // field order of tagTextAd; keep the two structs alike.
    item->pageID = CopyChildText(node, first);
    item->pageName = CopyChildText(node, second);
  }
  return items;
}

}  // namespace

void InitAuthenticateResult(tagAuthenticateResult* r) {
  if (!r) return;
  // Overwrites the pointers without freeing them, so it suits a raw record. A filled one must go
  // through ReleaseAuthenticateResult first or its blocks are lost.
  r->clientInfo = nullptr;
  r->userInfo = nullptr;
  r->pages = nullptr;
  r->messageCount = 0;
  r->bookmark = tagBookmark{};
  r->textAds = nullptr;
  r->catalogID = r->catalogName = r->ticketInfo = nullptr;
  r->loginPage = tagLoginPage{};
  InitTitledList(&r->catalogList);
}

void ReleaseAuthenticateUserData(tagAuthenticateResult* r) {
  if (!r) return;
  // Empties the record but leaves it ready to be filled again: the catalogue list is only cleared
  // here, and its full release is left to ReleaseAuthenticateResult.
  ReleaseSignOnPair(r);
  FreeTwoStringList(&r->pages);
  r->messageCount = 0;
  ClearBookmark(&r->bookmark);
  FreeTwoStringList(&r->textAds);
  FreeText(&r->catalogID);
  FreeText(&r->catalogName);
  FreeText(&r->ticketInfo);
  FreeText(&r->loginPage.imageUrl);
  FreeText(&r->loginPage.imageId);
  FreeText(&r->loginPage.descrption);
  ClearCatalogList(&r->catalogList);
}

void ReleaseAuthenticateResult(tagAuthenticateResult* r) {
  if (!r) return;
  ReleaseAuthenticateUserData(r);
  ReleaseCatalogList(&r->catalogList);
}

void ReleaseSignOnPair(tagAuthenticateResult* r) {
  if (!r) return;
  FreeClientInfo(r->clientInfo);
  // Nulling both pointers lets the pair be released again later, as happens when the whole record
  // is released after this call.
  r->clientInfo = nullptr;
  FreeUserInfo(r->userInfo);
  r->userInfo = nullptr;
}

int ReadAuthenticate4Rsp(const char16_t* text, int length, tagAuthenticateResult* r) {
  if (!text || !r) return 0;
  int result = 0;
  {
    CXmlDocument document;
    // Up to the release below, a text that does not parse or has no such reply returns 0 and
    // leaves the previous sign-on data in place.
    if (!document.Parse(text, length)) return 0;
    CXmlElement* reply = FindReplyElement(document, u"Authenticate4Rsp");
    if (!reply) return 0;
    ReleaseAuthenticateUserData(r);

    const CXmlElement* client = nullptr;
    const CXmlElement* user = nullptr;
    const CXmlElement* pages = nullptr;
    const CXmlElement* welcome = nullptr;
    const CXmlElement* login = nullptr;
    ReadChildFields(reply, {ElementField(u"ClientInfo", &client), ElementField(u"UserInfo", &user),
                            ElementField(u"PageList", &pages), ElementField(u"WelcomeInfo", &welcome),
                            ElementField(u"GetLoginPage", &login)});
    if (client) r->clientInfo = ReadClientInfo(client);
    if (user) {
      r->userInfo = new (std::nothrow) tagUserInfo{};
      if (r->userInfo) {
        r->userInfo->userID = CopyChildText(user, u"userID");
        r->userInfo->pageID = CopyChildText(user, u"pageID");
      }
    }
    // Success depends on the elements being present, not on their allocation: a reply with
    // ClientInfo alone gives 1 even if clientInfo stayed null. Pages, welcome data and catalogue
    // do not affect it.
    result = user || client ? 1 : 0;

    if (pages) r->pages = ReadPairList(pages, u"pageID", u"pageName");
    if (welcome) {
      const CXmlElement* mark = nullptr;
      const CXmlElement* ads = nullptr;
      ReadChildFields(welcome, {NumberField(u"messageCount", &r->messageCount), ElementField(u"Bookmark", &mark),
                                ElementField(u"TxtAdList", &ads), TextField(u"catalogID", &r->catalogID),
                                TextField(u"catalogName", &r->catalogName), TextField(u"ticketInfo", &r->ticketInfo)});
      if (mark) {
        tagBookmark& b = r->bookmark;
        ReadChildFields(mark, {TextField(u"bookmarkID", &b.bookmarkID), TextField(u"contentID", &b.contentID),
                               NumberField(u"contentType", &b.contentType), TextField(u"contentName", &b.contentName),
                               TextField(u"chapterID", &b.chapterID), TextField(u"chapterName", &b.chapterName),
                               NumberField(u"position", &b.position), TextField(u"smallLogo", &b.smallLogo),
                               NumberField(u"isUpdate", &b.isUpdate),
                               NumberField(u"chapterTotalTime", &b.chapterTotalTime)});
      }
      if (ads) r->textAds = ReadPairList(ads, u"txtAdContent", u"txtBookId");
    }
    if (login) {
      ReadChildFields(login, {TextField(u"imageUrl", &r->loginPage.imageUrl),
                              TextField(u"imageId", &r->loginPage.imageId),
                              TextField(u"descrption", &r->loginPage.descrption)});
    }
  }

  // The catalogue tree is cut out of the reply text wherever it stands and read on its own.
  std::u16string whole(text, static_cast<size_t>(length));
  size_t open = whole.find(u"<GetCatalogList>");
  size_t close = whole.find(u"</GetCatalogList>");
  if (open != std::u16string::npos && close != std::u16string::npos && close > open) {
    // 17 is the length of the closing tag, so the span includes it. In
    // "<A><GetCatalogList>x</GetCatalogList></A>" open is 3, close is 20 and end is 37, which cuts
    // out 34 of the 41 characters.
    size_t end = close + 17;
    // The span must be shorter than the whole text, so a text that is nothing but the catalogue
    // element is not read here.
    if (end - open < whole.size()) {
      std::u16string span = whole.substr(open, end - open);
      ReadGetCatalogListRsp(&r->catalogList, span.c_str(), static_cast<int>(span.size()), 1);
    }
  }
  return result;
}

int ParseAuthenticate4Rsp(const void* bytes, int length, tagAuthenticateResult* r) {
  char16_t* text = nullptr;
  int n = DecodeUtf8Reply(bytes, length, &text);
  if (!n) return 0;
  int result = ReadAuthenticate4Rsp(text, n, r);
  delete[] text;
  return result;
}

int ParseCheckUpdateRsp(const void* bytes, int length, tagAuthenticateResult* r) {
  char16_t* text = nullptr;
  int n = DecodeUtf8Reply(bytes, length, &text);
  if (!n) return 0;
  int result = 0;
  {
    // The inner block destroys the document before the text it was parsed from is deleted.
    CXmlDocument document;
    if (r && document.Parse(text, n)) {
      CXmlElement* reply = FindReplyElement(document, u"CheckUpdateRsp");
      CXmlElement* client = CXmlDocument::FindElement(reply, u"ClientInfo");
      if (client) {
        r->clientInfo = ReadClientInfo(client);
        result = 1;
      }
    }
  }
  delete[] text;
  return result;
}

int ParseGetUserInfoRsp(const void* bytes, int length, int* total, CParameterList* parameters) {
  char16_t* text = nullptr;
  int n = DecodeUtf8Reply(bytes, length, &text);
  if (!n) return 0;
  int result = 0;
  {
    CXmlDocument document;
    CXmlElement* reply = document.Parse(text, n) ? FindReplyElement(document, u"GetUserInfoRsp") : nullptr;
    if (reply && total && parameters) {
      *total = 0;
      // The outputs are reset once the reply element is found. A reply without UserInfo thus
      // returns 0 with a zero total and no parameters, while a text that fails to parse leaves
      // both as they were.
      parameters->Clear();
      CXmlElement* user = CXmlDocument::FindElement(reply, u"UserInfo");
      if (user) {
        *total = ReadChildNumber(user, u"totalRecordCount");
        CXmlElement* list = CXmlDocument::FindElement(user, u"ParameterList");
        for (int i = 0; i < CXmlDocument::GetChildCount(list); ++i) {
          const CXmlElement* p = CXmlDocument::GetChild(list, i);
          parameters->Set(CXmlDocument::GetText(CXmlDocument::FindElement(p, u"name")),
                          CXmlDocument::GetText(CXmlDocument::FindElement(p, u"value")));
        }
        result = 1;
      }
    }
  }
  delete[] text;
  return result;
}
