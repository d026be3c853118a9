// The portal operations that carry their arguments in an XML request body: one line of XML with the
// declaration, a Request element and the operation's element. Every text is escaped, so no outside
// text can add or close elements.
#include <cstring>

#include "core/ptr_array.h"
#include "platform/pal.h"
#include "portal/parameter_list.h"
#include "portal/portal_channel.h"
#include "portal/portal_support.h"

using namespace portal_support;

namespace {

// Character data of an element: '&', '<' and '>' escaped.
std::u16string EscapeXmlText(const char16_t* text) {
  // Each input character is looked at once, so the '&' of an inserted entity is not escaped again:
  // "a<b&c" becomes "a&lt;b&amp;c". Quotes pass through unchanged, which is enough between tags
  // but would not be inside an attribute value.
  std::u16string out;
  if (!text) return out;
  for (const char16_t* p = text; *p; ++p) {
    switch (*p) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      default: out += *p;
    }
  }
  return out;
}

// Collects a request as UTF-16 text, starting with the declaration and the opening Request tag.
// The steps return the body itself so that calls can be chained. Nothing checks nesting: each Open
// needs a Close of the same name, in reverse order. Element names are written unescaped, so they
// must be fixed names and not outside text.
struct Body {
  std::u16string xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>";
  Body& Open(const char16_t* name) {
    xml += u"<";
    xml += name;
    xml += u">";
    return *this;
  }
  Body& Close(const char16_t* name) {
    xml += u"</";
    xml += name;
    xml += u">";
    return *this;
  }
  // A text element; a null text is written as an empty element.
  Body& Text(const char16_t* name, const char16_t* text) {
    Open(name);
    xml += EscapeXmlText(text);
    return Close(name);
  }
  Body& Number(const char16_t* name, int n) {
    std::string s = std::to_string(n);
    Open(name);
    // Digits and a minus sign are plain ASCII, so widening them one by one gives correct UTF-16.
    xml += std::u16string(s.begin(), s.end());
    return Close(name);
  }
  // Must be called once and last: it adds the closing Request tag to the stored text, so another
  // call would add a second one.
  std::string Finish() {
    xml += u"</Request>";
    return Utf16ToUtf8(xml);
  }
};

}  // namespace

// Returns a new array that the caller must free with delete[], or null. Null can mean null input,
// a text without '&' or a failed allocation, so a caller that gets null still has only its own
// text to use. The input must be unescaped, because an existing "&amp;" would become "&amp;amp;".
char16_t* EscapeAmpersands(const char16_t* text) {
  if (!text) return nullptr;
  std::u16string in = text;
  if (in.find(u'&') == std::u16string::npos) return nullptr;
  std::u16string out;
  for (char16_t c : in) {
    if (c == u'&') {
      out += u"&amp;";
    } else {
      out += c;
    }
  }
  char16_t* copy = new (std::nothrow) char16_t[out.size() + 1];
  if (!copy) return nullptr;
  // The extra element copies the terminating zero: "a&b" grows to "a&amp;b", seven characters, and
  // takes eight places.
  std::memcpy(copy, out.c_str(), (out.size() + 1) * sizeof(char16_t));
  return copy;
}

// The common last step of the operations below. The request record only points into the body, so
// the string must stay alive and unchanged until SendRequest returns; callers keep it in a local
// variable for that reason.
int CPortalChannel::SendBody(const char16_t* action, const char16_t* query, int requestType, const std::string& body,
                             int allowCache, int store, int cancelPending) {
  tagRequestInfo info;
  // Fields not set below must be zero: LookupCache reads a null targetFile, cacheFileName and
  // cacheFolder as "no file chosen by the caller" and builds the name from the request key.
  std::memset(&info, 0, sizeof info);
  info.body = reinterpret_cast<const uint8_t*>(body.data());
  // Counts UTF-8 bytes, not characters, because the body has already been converted.
  info.bodyLength = static_cast<int>(body.size());
  info.cancelPending = cancelPending;
  return SendRequest(action, query, 1, requestType, allowCache, store, &info, 1, 0);
}

int CPortalChannel::Authenticate4(IPortalListener* listener, int isRegister, int cancelPending) {
  // Has to run before the hash is taken, since the hash is made from the app's current user id. In
  // the other order a registration would send a hash of the earlier id.
  if (isRegister && m_pApp) m_pApp->SetUserId(u"0");
  std::u16string hash = m_pApp ? m_pApp->ClientHashFor(m_pApp->m_pUserId) : std::u16string();
  Body b;
  b.Open(u"Authenticate4Req");
  std::vector<uint8_t> channel;
  // The channel element is optional: it is written only when the file can be read and is not
  // empty. Its bytes are decoded as UTF-8 and then escaped like any other text.
  if (m_pApp && ReadFileBytes(m_pApp->GetDataFolder() + u"\\channelID.txt", &channel) && !channel.empty()) {
    std::u16string text = Utf8ToUtf16(std::string(channel.begin(), channel.end()));
    b.Text(u"channel", text.c_str());
  }
  b.Text(u"clientHash", hash.c_str());
  // This fixed piece contains its own tags, so it is appended directly; Text would escape the
  // angle brackets.
  b.xml += u"<cataloglist>true</cataloglist><systembookmark>false</systembookmark><catalogTimestamp></catalogTimestamp>";
  b.Close(u"Authenticate4Req");
  std::string body = b.Finish();
  m_bShowProgress = 0;
  SetListener(listener);
  // Both cases send the same action, so only the request type separates a registration from an
  // ordinary authentication.
  return SendBody(u"authenticate4", nullptr, isRegister ? RT_REGISTER : RT_AUTHENTICATE, body, 0, 0, cancelPending);
}

int CPortalChannel::ModifyUserInfo(IPortalListener* listener, int totalRecordCount, CParameterList* parameters,
                                   int showProgress, int cancelPending) {
  Body b;
  b.Open(u"ModifyUserInfoReq").Open(u"UserInfo").Number(u"totalRecordCount", totalRecordCount);
  b.Open(u"ParameterList");
  // The null test sits in the loop condition, so a missing list still yields a well-formed, empty
  // ParameterList.
  for (int i = 0; parameters && i < parameters->GetSize(); ++i) {
    b.Open(u"Parameter").Text(u"name", parameters->NameAt(i)).Text(u"value", parameters->ValueAt(i));
    b.Close(u"Parameter");
  }
  b.Close(u"ParameterList").Close(u"UserInfo").Close(u"ModifyUserInfoReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  SetListener(listener);
  return SendBody(u"modifyUserInfo", nullptr, RT_MODIFY_USER_INFO, body, 0, 0, cancelPending);
}

// Sends at most one group per call and uses *groupIndex as the caller's cursor. Example with three
// groups, index 0 and skipPresent set: if all files of group 0 exist, the index moves to 1 and the
// loop goes on; if group 1 lacks a file, the index moves to 2, group 1 is requested and the call
// returns 1. A return of 0 means nothing was requested; 1 means a group was handed to SendBody,
// whose own result is not passed on.
int CPortalChannel::GetResources(IPortalListener* listener, int* groupIndex, const CPtrArray* groups,
                                 const char16_t* folder, int skipPresent, int showProgress, int cancelPending) {
  if (!groupIndex || !groups) return 0;
  for (;;) {
    if (*groupIndex < 0 || *groupIndex >= groups->GetCount()) return 0;
    const CPtrArray* group = static_cast<const CPtrArray*>(groups->GetAt(*groupIndex));
    // Moves on before the group is examined, so a skipped group is not looked at again and the
    // loop must reach the end of the array.
    ++*groupIndex;
    if (skipPresent) {
      if (!folder) return 0;
      bool missing = false;
      // A null or empty group has nothing missing and is therefore skipped here. Without
      // skipPresent it would be requested with an empty ResourceList.
      for (int i = 0; group && i < group->GetCount(); ++i) {
        const char16_t* url = static_cast<const char16_t*>(group->GetAt(i));
        if (!url) continue;
        // The file name is the CRC-32 name of the URL plus ".img", the extension LookupCache uses
        // for file downloads. Only existence counts here, not age.
        if (!PalPathExists((std::u16string(folder) + u"\\" + MakeCrc32Name(url) + u".img").c_str())) {
          missing = true;
          break;
        }
      }
      if (!missing) continue;
    }
    Body b;
    b.Open(u"GetResourcesReq").Open(u"ResourceList");
    // One missing file causes the whole group to be requested, including the URLs whose files are
    // already present.
    for (int i = 0; group && i < group->GetCount(); ++i) {
      const char16_t* url = static_cast<const char16_t*>(group->GetAt(i));
      if (url) b.Text(u"url", url);
    }
    b.Close(u"ResourceList").Close(u"GetResourcesReq");
    std::string body = b.Finish();
    m_bShowProgress = showProgress;
    SetListener(listener);
    SendBody(u"getResources", nullptr, RT_GET_RESOURCES, body, 0, 0, cancelPending);
    return 1;
  }
}

int CPortalChannel::DownloadContentAck(IPortalListener* listener, int isSuccessful, int isNormal, int size,
                                       int errorCode, int time, const char16_t* transactionId,
                                       const char16_t* contentId, const char16_t* chapterId, int showProgress,
                                       int cancelPending) {
  Body b;
  b.Open(u"DownloadContentAckReq").Open(u"DownloadAckInfo").Number(u"isSuccessful", isSuccessful);
  // Exactly one of the two values is sent: isNormal when isSuccessful is 0, errorCode for any
  // other value. The argument not chosen is ignored.
  if (isSuccessful == 0) {
    b.Number(u"isNormal", isNormal);
  } else {
    b.Number(u"errorCode", errorCode);
  }
  b.Number(u"size", size).Number(u"time", time);
  b.Text(u"transactionId", transactionId).Text(u"contentId", contentId).Text(u"chapterId", chapterId);
  b.Close(u"DownloadAckInfo").Close(u"DownloadContentAckReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  SetListener(listener);
  return SendBody(u"downloadContentAck", nullptr, RT_DOWNLOAD_CONTENT_ACK, body, 0, 0, cancelPending);
}

int CPortalChannel::SearchContent(IPortalListener* listener, const char16_t* text, const char16_t* contentType,
                                  int start, int count, const char16_t* catalogID, int searchType, int allowCache,
                                  int showProgress, int cancelPending) {
  Body b;
  b.Open(u"SearchContentReq");
  // Null leaves the element out altogether, whereas passing null to Text would send an empty one.
  if (catalogID) b.Text(u"catalogID", catalogID);
  b.Number(u"start", start).Number(u"count", count);
  b.Open(u"SearchInfo").Number(u"searchType", searchType).Text(u"searchContent", text).Close(u"SearchInfo");
  b.Text(u"contentType", contentType).Close(u"SearchContentReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  // The listener is set before sending because LookupCache delivers a stored reply only while
  // m_pListener is set.
  SetListener(listener);
  // The only operation here that passes store as 1. Searches share the same URL and action, so
  // LookupCache adds the body's CRC-32 to the key; pages starting at 0 and at 10 thus get
  // different keys.
  return SendBody(u"searchContent", nullptr, RT_SEARCH_CONTENT, body, allowCache, 1, cancelPending);
}

int CPortalChannel::AddUserBookmark(IPortalListener* listener, const char16_t* contentID, const char16_t* chapterID,
                                    int position, int showProgress, int cancelPending) {
  Body b;
  // Null ids are still sent, as empty elements, and the position is written without a range check.
  b.Open(u"AddUserBookmarkReq").Open(u"Bookmark").Text(u"contentID", contentID).Text(u"chapterID", chapterID);
  b.Number(u"position", position).Close(u"Bookmark").Close(u"AddUserBookmarkReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  SetListener(listener);
  return SendBody(u"addUserBookmark", nullptr, RT_ADD_USER_BOOKMARK, body, 0, 0, cancelPending);
}

int CPortalChannel::AddSystemBookmark(IPortalListener* listener, const char16_t* contentID,
                                      const char16_t* chapterID, int position, int isResponse, int showProgress,
                                      int cancelPending) {
  Body b;
  b.Open(u"AddSystemBookmarkReq").Open(u"Bookmark").Text(u"contentID", contentID).Text(u"chapterID", chapterID);
  b.Number(u"position", position).Number(u"isResponse", isResponse).Close(u"Bookmark").Close(u"AddSystemBookmarkReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  SetListener(listener);
  return SendBody(u"addSystemBookmark", nullptr, RT_ADD_SYSTEM_BOOKMARK, body, 0, 0, cancelPending);
}

// Asks for two independent pages in one request. A count of 0 or less leaves out that section and
// ignores its start: systemCount 0 with userStart 1 and userCount 20 sends only UserBookmark. If
// both counts are 0 or less, the request still goes out with an empty GetNewBookmarkReq.
int CPortalChannel::GetNewBookmark(IPortalListener* listener, int systemStart, int systemCount, int userStart,
                                   int userCount, int allowCache, int showProgress, int cancelPending) {
  Body b;
  b.Open(u"GetNewBookmarkReq");
  if (systemCount > 0) {
    b.Open(u"SystemBookmark").Number(u"start", systemStart).Number(u"count", systemCount).Close(u"SystemBookmark");
  }
  if (userCount > 0) {
    b.Open(u"UserBookmark").Number(u"start", userStart).Number(u"count", userCount).Close(u"UserBookmark");
  }
  b.Close(u"GetNewBookmarkReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  SetListener(listener);
  return SendBody(u"getNewBookmark", nullptr, RT_GET_NEW_BOOKMARK, body, allowCache, 0, cancelPending);
}

int CPortalChannel::GetPresentBookList(IPortalListener* listener, int presentStart, int presentCount,
                                       int acceptStart, int acceptCount, int allowCache, int showProgress,
                                       int cancelPending) {
  Body b;
  b.Open(u"GetPresentBookListReq");
  // As with the bookmark pages, a count of 0 or less drops the section together with its start
  // value.
  if (presentCount > 0) {
    b.Open(u"PresentBooks").Number(u"start", presentStart).Number(u"count", presentCount).Close(u"PresentBooks");
  }
  if (acceptCount > 0) {
    b.Open(u"AcceptBooks").Number(u"start", acceptStart).Number(u"count", acceptCount).Close(u"AcceptBooks");
  }
  b.Close(u"GetPresentBookListReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  SetListener(listener);
  return SendBody(u"getPresentBookList", nullptr, RT_GET_PRESENT_BOOK_LIST, body, allowCache, 0, cancelPending);
}

// Splits its arguments: start and count travel in the query, the message ids in the body.
int CPortalChannel::DeleteMessage(IPortalListener* listener, const CPtrArray* messageIds, int start, int count,
                                  int showProgress, int cancelPending) {
  std::u16string query;
  int length = 0;
  AppendQueryNumber(&query, &length, u"start", start);
  AppendQueryNumber(&query, &length, u"count", count);
  Body b;
  b.Open(u"DeleteMessageReq").Open(u"MessageIDList");
  for (int i = 0; messageIds && i < messageIds->GetCount(); ++i) {
    const char16_t* id = static_cast<const char16_t*>(messageIds->GetAt(i));
    // Null entries are skipped because Text would turn them into empty messageID elements.
    if (id) b.Text(u"messageID", id);
  }
  b.Close(u"MessageIDList").Close(u"DeleteMessageReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  SetListener(listener);
  // The pointer belongs to the local query string, which outlives the call; an empty query is
  // passed as null.
  return SendBody(u"deleteMessage", query.empty() ? nullptr : query.c_str(), RT_DELETE_MSG, body, 0, 0,
                  cancelPending);
}

int CPortalChannel::SubmitComment(IPortalListener* listener, const char16_t* contentID, const char16_t* comment,
                                  int count, int showProgress, int cancelPending) {
  Body b;
  b.Open(u"SubmitCommentReq").Text(u"contentID", contentID).Number(u"count", count).Text(u"comment", comment);
  b.Close(u"SubmitCommentReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  SetListener(listener);
  return SendBody(u"submitComment", nullptr, RT_SUBMIT_COMMENT, body, 0, 0, cancelPending);
}

int CPortalChannel::RecommendedContent(IPortalListener* listener, const char16_t* contentID, const char16_t* msisdn,
                                       const char16_t* message, const char16_t* chapterID, int showProgress,
                                       int cancelPending) {
  Body b;
  b.Open(u"RecommendedContentReq").Text(u"contentID", contentID);
  // Only the chapter is optional here; contentID, msisdn and message are always present, empty
  // when null.
  if (chapterID) b.Text(u"chapterID", chapterID);
  b.Text(u"msisdn", msisdn).Text(u"message", message).Close(u"RecommendedContentReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  SetListener(listener);
  return SendBody(u"recommendedContent", nullptr, RT_RECOMMENDED_CONTENT, body, 0, 0, cancelPending);
}

int CPortalChannel::RecommendedService(IPortalListener* listener, const char16_t* msisdn, const char16_t* message,
                                       int showProgress, int cancelPending) {
  Body b;
  b.Open(u"RecommendedServiceReq").Text(u"msisdn", msisdn);
  // Unlike in RecommendedContent, a null message drops the element instead of sending it empty.
  if (message) b.Text(u"message", message);
  b.Close(u"RecommendedServiceReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  SetListener(listener);
  return SendBody(u"recommendedService", nullptr, RT_RECOMMENDED_SERVICE, body, 0, 0, cancelPending);
}

int CPortalChannel::Feedback(IPortalListener* listener, const char16_t* content, int type, int showProgress,
                             int cancelPending) {
  Body b;
  b.Open(u"FeedbackReq").Text(u"content", content).Number(u"type", type).Close(u"FeedbackReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  SetListener(listener);
  return SendBody(u"feedback", nullptr, RT_FEEDBACK, body, 0, 0, cancelPending);
}

int CPortalChannel::PresentBook(IPortalListener* listener, const char16_t* contentId, const char16_t* msisdn,
                                const char16_t* message, int showProgress, int cancelPending) {
  Body b;
  // XML names are case-sensitive: this body and the download acknowledgement spell contentId,
  // while the bookmark bodies spell contentID, so the names must not be unified.
  b.Open(u"PresentBookReqReq").Text(u"contentId", contentId).Text(u"msisdn", msisdn);
  if (message) b.Text(u"message", message);
  b.Close(u"PresentBookReqReq");
  std::string body = b.Finish();
  m_bShowProgress = showProgress;
  SetListener(listener);
  return SendBody(u"presentBook", nullptr, RT_PRESENT_BOOK, body, 0, 0, cancelPending);
}
