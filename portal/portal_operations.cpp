// The portal operations that carry their arguments in the query string, the query-string helpers,
// the chapter target files and the two builders that download plain files through a channel.
#include <cstring>

#include "core/ptr_array.h"
#include "platform/pal.h"
#include "portal/portal_channel.h"
#include "portal/portal_support.h"

using namespace portal_support;

namespace {

// Widening char by char is exact because std::to_string yields nothing but ASCII digits and a
// leading minus sign.
std::u16string Number(int n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// The name the program gives a downloaded picture: eight upper-case hexadecimal digits and ".img".
bool IsPictureFileName(const std::u16string& name) {
  // The length test comes first because compare throws when its start position lies past the end
  // of the string. Twelve is eight digits plus the four characters of ".img", so a name that
  // passes has no room for a backslash or a dot-dot step and cannot lead out of the folder it is
  // joined to.
  if (name.size() != 12 || name.compare(8, 4, u".img") != 0) return false;
  // Lower-case digits fail on purpose of the fixed form: "0A1B2C3D.img" passes, "0a1b2c3d.img"
  // does not.
  for (size_t i = 0; i < 8; ++i) {
    char16_t c = name[i];
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
  }
  return true;
}

// Puts the application's data folder in front of the shared path rule of the same name. Part, page
// and preview together select the file, and the callers below pass -1 for the page when they mean
// a chapter rather than a page of the chapter list.
std::u16string ChapterCachePath(const char16_t* contentId, const char16_t* chapterId, int part, int page,
                                int preview) {
  CPortalApp* app = GetPortalApp();
  // Without an application there is no data folder. The empty string is a valid answer for the
  // builders, since SendQuery takes an empty target as no explicit target file.
  if (!app) return std::u16string();
  return portal_support::ChapterCachePath(app->GetDataFolder(), contentId, chapterId, part, page, preview);
}

// The builders' query string: keys in order, text values left out when null, numbers at -1.
struct Query {
  // Both fields must change together: the append helpers read length, not the text, to decide
  // between '?' and '&'. Add to the text through Text and Num alone.
  std::u16string text;
  int length = 0;
  // A null value leaves text and length as they were, so builders can chain optional arguments
  // without testing each one. Returning the object itself is what makes the chain possible.
  Query& Text(const char16_t* key, const char16_t* value) {
    AppendQueryText(&text, &length, key, value);
    return *this;
  }
  // Only -1 means "not given". Zero is a real value and is sent, so a start of 0 appears in the
  // query as "start=0".
  Query& Num(const char16_t* key, int value) {
    AppendQueryNumber(&text, &length, key, value);
    return *this;
  }
};

}  // namespace

// A null value drops the whole parameter, while an empty but non-null one still adds the key and
// its '='. The key is copied as it stands, so it has to be a literal that needs no encoding; the
// value alone goes through EncodeQueryValue.
void AppendQueryText(std::u16string* buffer, int* length, const char16_t* key, const char16_t* value) {
  if (!buffer || !length || !key || !value) return;
  // The separator depends on the caller's running length. Starting at 0, "start" with 0 gives
  // "?start=0" and length 8; "count" with 20 then gives "&count=20", nine more characters, and
  // length 17. A caller that already has text in the buffer must pass its true length or a second
  // '?' appears.
  std::u16string item = (*length == 0 ? u"?" : u"&") + std::u16string(key) + u"=" + EncodeQueryValue(value);
  *buffer += item;
  *length += static_cast<int>(item.size());
}

// Works like AppendQueryText, with -1 in the role of null. Other negative numbers are written out
// with their sign.
void AppendQueryNumber(std::u16string* buffer, int* length, const char16_t* key, int number) {
  if (!buffer || !length || !key || number == -1) return;
  std::u16string item = (*length == 0 ? u"?" : u"&") + std::u16string(key) + u"=" + Number(number);
  *buffer += item;
  *length += static_cast<int>(item.size());
}

// The common path of the query builders: it fills a descriptor, sets the channel's progress flag
// and listener, and hands over to SendRequest with the body flag at 0. The defaults for the last
// two arguments, deleteStale 1 and cacheMode 0, apply to every builder but GetCatalogInfo.
int CPortalChannel::SendQuery(IPortalListener* listener, int showProgress, int cancelPending, const char16_t* action,
                              const std::u16string& query, int requestType, int allowCache, int store,
                              const std::u16string& targetFile, int deleteStale, int cacheMode) {
  tagRequestInfo info;
  // Zeroing matters because the descriptor has no constructor: a pointer left unset here would
  // otherwise hold stack garbage and be read as a header block, body or folder.
  std::memset(&info, 0, sizeof info);
  info.cancelPending = cancelPending;
  // The pointer borrows the string's buffer, which lives until SendRequest returns; the channel
  // copies what it needs for longer. An empty path leaves the field null, so the request names no
  // target of its own.
  if (!targetFile.empty()) info.targetFile = targetFile.c_str();
  // The flag and the listener have to be in place before SendRequest, because a refused request is
  // reported to the listener during that call. They belong to the channel, not to the request, so
  // they replace those of the previous operation.
  m_bShowProgress = showProgress;
  SetListener(listener);
  // A query with no parameters is passed as null rather than as an empty string.
  return SendRequest(action, query.empty() ? nullptr : query.c_str(), 0, requestType, allowCache, store, &info,
                     deleteStale, cacheMode);
}

// In this and the following builders l, sp and cp are the listener, showProgress and cancelPending
// of SendQuery. The two zeros after the request type are allowCache and store: an update check has
// to ask the portal itself, not reuse an earlier answer.
int CPortalChannel::CheckUpdate(IPortalListener* l, int sp, int cp) {
  return SendQuery(l, sp, cp, u"checkUpdate", u"", RT_CHECK_UPDATE, 0, 0, u"");
}

int CPortalChannel::GetUserInfo(IPortalListener* l, int sp, int cp) {
  return SendQuery(l, sp, cp, u"getUserInfo", u"", RT_GET_USER_INFO, 0, 0, u"");
}

int CPortalChannel::UnbindHandset(IPortalListener* l, int sp, int cp) {
  return SendQuery(l, sp, cp, u"unbindHandset", u"", RT_UNBIND_HANDSET, 0, 0, u"");
}

// The keys go out in the order of the calls here, not of the parameters. The composed URL is also
// what the cache lookup is given, so changing the order changes that text even though the request
// means the same.
int CPortalChannel::GetCatalogList(IPortalListener* l, const char16_t* channelID, const char16_t* timestamp,
                                   int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"timestamp", timestamp).Text(u"channelID", channelID);
  return SendQuery(l, sp, cp, u"getCatalogList", q.text, RT_GET_CATALOG_LIST, allowCache, 1, u"");
}

// The one builder that lets its caller choose deleteStale and cacheMode; the others keep the
// defaults of SendQuery.
int CPortalChannel::GetCatalogInfo(IPortalListener* l, const char16_t* catalogId, const char16_t* pageId,
                                   int allowCache, int deleteStale, int cacheMode, int sp, int cp) {
  Query q;
  q.Text(u"catalogId", catalogId).Text(u"pageId", pageId);
  return SendQuery(l, sp, cp, u"getCatalogInfo", q.text, RT_GET_CATALOG_INFO, allowCache, 1, u"", deleteStale,
                   cacheMode);
}

// Pass -1 for start or count to leave that key out. With block "7", start 0 and count 10 the query
// is "?blockId=7&start=0&count=10".
int CPortalChannel::GetBlockContent(IPortalListener* l, const char16_t* blockId, int start, int count,
                                    int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"blockId", blockId).Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getBlockContent", q.text, RT_GET_BLOCK_CONTENT, allowCache, 1, u"");
}

int CPortalChannel::GetCatalogContent(IPortalListener* l, const char16_t* catalogId, const char16_t* referBlock,
                                      int start, int count, int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"catalogId", catalogId).Text(u"referBlock", referBlock).Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getCatalogContent", q.text, RT_GET_CATALOG_CONTENT, allowCache, 1, u"");
}

int CPortalChannel::GetSpecifiedRank(IPortalListener* l, const char16_t* catalogId, const char16_t* rankType,
                                     const char16_t* rankTime, int start, int count, int allowCache, int sp,
                                     int cp) {
  Query q;
  q.Text(u"catalogId", catalogId).Text(u"rankType", rankType).Text(u"rankTime", rankTime);
  q.Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getSpecifiedRank", q.text, RT_GET_SPECIFIED_RANK, allowCache, 1, u"");
}

// count and comment are independent of each other: either one at -1 is left out, and 0 is sent as
// a number.
int CPortalChannel::GetContentInfo(IPortalListener* l, const char16_t* contentId, const char16_t* catalogId,
                                   int count, int comment, int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"catalogId", catalogId).Text(u"contentId", contentId).Num(u"count", count).Num(u"comment", comment);
  return SendQuery(l, sp, cp, u"getContentInfo", q.text, RT_GET_CONTENT_INFO, allowCache, 1, u"");
}

int CPortalChannel::GetSerialContentInfo(IPortalListener* l, const char16_t* contentId, int start, int count,
                                         int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"contentId", contentId).Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getSerialContentInfo", q.text, RT_GET_SERIAL_CONTENT_INFO, allowCache, 1, u"");
}

int CPortalChannel::GetSerialInfo(IPortalListener* l, const char16_t* serialID, int start, int count,
                                  int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"serialID", serialID).Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getSerialInfo", q.text, RT_GET_SERIAL_INFO, allowCache, 1, u"");
}

// The page number comes from an integer division, so start 0 with count 20 is page 0 and start 40
// is page 2. A count of 0 is tested first to avoid dividing by zero; such a request gets no
// explicit target file. The null chapter id selects the list file rather than a chapter's own.
int CPortalChannel::GetChapterList(IPortalListener* l, const char16_t* contentId, int start, int count, int order,
                                   int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"contentId", contentId).Num(u"start", start).Num(u"count", count).Num(u"order", order);
  // The reply lands in the chapter-list file of page start / count.
  std::u16string target = count != 0 ? ChapterCachePath(contentId, nullptr, 0, start / count, 0) : u"";
  return SendQuery(l, sp, cp, u"getChapterList", q.text, RT_GET_CHAPTER_LIST, allowCache, 1, target);
}

int CPortalChannel::GetAuthorInfo(IPortalListener* l, const char16_t* authorId, int start, int count,
                                  int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"authorId", authorId).Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getAuthorInfo", q.text, RT_GET_AUTHOR_INFO, allowCache, 1, u"");
}

int CPortalChannel::GetHotSearchInfo(IPortalListener* l, int allowCache, int sp, int cp) {
  return SendQuery(l, sp, cp, u"getHotSearchInfo", u"", RT_GET_HOT_SEARCH_INFO, allowCache, 1, u"");
}

int CPortalChannel::GetNewsInfo(IPortalListener* l, const char16_t* newsId, const char16_t* catalogId,
                                int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"catalogId", catalogId).Text(u"newsId", newsId);
  return SendQuery(l, sp, cp, u"getNewsInfo", q.text, RT_GET_NEWS_INFO, allowCache, 1, u"");
}

int CPortalChannel::GetChapterInfo2(IPortalListener* l, const char16_t* contentId, const char16_t* chapterId,
                                    int pageOrder, const char16_t* catalogId, int offset, int allowCache,
                                    const char16_t* targetFile, int sp, int cp) {
  Query q;
  q.Text(u"catalogId", catalogId).Text(u"contentId", contentId).Text(u"chapterId", chapterId);
  q.Num(u"pageOrder", pageOrder).Num(u"offset", offset);
  // The caller's file wins. Otherwise a chapter id selects the chapter's cache file, with
  // pageOrder as its part, so pages 1 and 2 of one chapter do not overwrite each other. With
  // neither, the target stays empty and SendQuery sets none.
  std::u16string target = targetFile ? std::u16string(targetFile)
                          : chapterId ? ChapterCachePath(contentId, chapterId, pageOrder, -1, 0)
                                      : std::u16string();
  return SendQuery(l, sp, cp, u"getChapterInfo2", q.text, RT_GET_CHAPTER_INFO2, allowCache, 1, target);
}

int CPortalChannel::GetReloadChapterInfo(IPortalListener* l, const char16_t* contentId, const char16_t* chapterId,
                                         const char16_t* catalogId, int allowCache, const char16_t* targetFile,
                                         int sp, int cp) {
  Query q;
  q.Text(u"catalogId", catalogId).Text(u"contentId", contentId).Text(u"chapterId", chapterId);
  // Same order of choice as in GetChapterInfo2, but with part 0 and preview 1, where that method
  // passes its pageOrder and preview 0. The path rule is thus told to tell the two kinds of reply
  // apart.
  std::u16string target = targetFile ? std::u16string(targetFile)
                          : chapterId ? ChapterCachePath(contentId, chapterId, 0, -1, 1)
                                      : std::u16string();
  return SendQuery(l, sp, cp, u"getReloadChapterInfo", q.text, RT_GET_RELOAD_CHAPTER_INFO, allowCache, 1, target);
}

int CPortalChannel::GetFascicleList(IPortalListener* l, const char16_t* contentId, int start, int count,
                                    int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"contentId", contentId).Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getFascicleList", q.text, RT_GET_FASCICLE_LIST, allowCache, 1, u"");
}

int CPortalChannel::GetSkinList(IPortalListener* l, int allowCache, int sp, int cp) {
  return SendQuery(l, sp, cp, u"getSkinList", u"", RT_GET_SKIN_LIST, allowCache, 1, u"");
}

int CPortalChannel::GetRankType2(IPortalListener* l, const char16_t* catalogId, int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"catalogId", catalogId);
  return SendQuery(l, sp, cp, u"getRankType2", q.text, RT_GET_RANK_TYPE2, allowCache, 1, u"");
}

int CPortalChannel::GetBookRecommendInfo(IPortalListener* l, const char16_t* contentId, const char16_t* catalogId,
                                         int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"catalogId", catalogId).Text(u"contentId", contentId);
  return SendQuery(l, sp, cp, u"getBookRecommendInfo", q.text, RT_GET_BOOK_RECOMMEND_INFO, allowCache, 1, u"");
}

// One entry point for two operations. The listener sees which one ran by the request type of the
// reply, so it must be ready for both RT_GET_CHAPTER_INFO and RT_DOWNLOAD_CONTENT.
int CPortalChannel::DownloadContent(IPortalListener* l, const char16_t* contentId, const char16_t* catalogId,
                                    const char16_t* chapterId, int contentKind, int chapterOnly, int sp, int cp) {
  Query q;
  q.Text(u"catalogId", catalogId).Text(u"contentId", contentId).Text(u"chapterId", chapterId);
  // Both conditions are needed: kind 2 without chapterOnly, or chapterOnly with another kind,
  // still goes out as downloadContent. With a null catalogId this branch sends the same query as
  // GetChapterInfo.
  if (contentKind == 2 && chapterOnly) {
    return SendQuery(l, sp, cp, u"getChapterInfo", q.text, RT_GET_CHAPTER_INFO, 0, 0, u"");
  }
  return SendQuery(l, sp, cp, u"downloadContent", q.text, RT_DOWNLOAD_CONTENT, 0, 0, u"");
}

// Takes no catalogue id and always asks the portal, as allowCache and store are both 0.
int CPortalChannel::GetChapterInfo(IPortalListener* l, const char16_t* contentId, const char16_t* chapterId, int sp,
                                   int cp) {
  Query q;
  q.Text(u"contentId", contentId).Text(u"chapterId", chapterId);
  return SendQuery(l, sp, cp, u"getChapterInfo", q.text, RT_GET_CHAPTER_INFO, 0, 0, u"");
}

// Operations that change something at the portal pass allowCache 0, here and below: an answer
// taken from the cache would report success without the change having been made.
int CPortalChannel::DeleteBookmark(IPortalListener* l, const char16_t* bookmarkId, int sp, int cp) {
  Query q;
  q.Text(u"bookmarkId", bookmarkId);
  return SendQuery(l, sp, cp, u"deleteBookmark", q.text, RT_DELETE_BOOKMARK, 0, 0, u"");
}

int CPortalChannel::DeleteAllSystemBookmark(IPortalListener* l, int sp, int cp) {
  return SendQuery(l, sp, cp, u"deleteAllSystemBookmark", u"", RT_DELETE_ALL_SYSTEM_BOOKMARK, 0, 0, u"");
}

int CPortalChannel::DeleteAllUserBookmark(IPortalListener* l, int sp, int cp) {
  return SendQuery(l, sp, cp, u"deleteAllUserBookmark", u"", RT_DELETE_ALL_USER_BOOKMARK, 0, 0, u"");
}

// The caller's allowCache is passed on but store is 0, unlike the catalogue queries above, which
// pass 1. The book update, subscription, history, message and comment lists below do the same.
int CPortalChannel::GetFavorite(IPortalListener* l, int start, int count, int allowCache, int sp, int cp) {
  Query q;
  q.Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getFavorite", q.text, RT_GET_FAVORITE, allowCache, 0, u"");
}

int CPortalChannel::AddFavorite(IPortalListener* l, const char16_t* contentId, int sp, int cp) {
  Query q;
  q.Text(u"contentId", contentId);
  return SendQuery(l, sp, cp, u"addFavorite", q.text, RT_ADD_FAVORITE, 0, 0, u"");
}

// With start and count both at -1 the request carries the content id alone.
int CPortalChannel::DeleteFavorite(IPortalListener* l, const char16_t* contentId, int start, int count, int sp,
                                   int cp) {
  Query q;
  q.Text(u"contentId", contentId).Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"deleteFavorite", q.text, RT_DELETE_FAVORITE, 0, 0, u"");
}

int CPortalChannel::DeleteAllFavorite(IPortalListener* l, int sp, int cp) {
  return SendQuery(l, sp, cp, u"deleteAllFavorite", u"", RT_DELETE_ALL_FAVORITE, 0, 0, u"");
}

int CPortalChannel::BookUpdate(IPortalListener* l, const char16_t* contentId, int sp, int cp) {
  Query q;
  q.Text(u"contentId", contentId);
  return SendQuery(l, sp, cp, u"bookUpdate", q.text, RT_BOOK_UPDATE, 0, 0, u"");
}

int CPortalChannel::UnbookUpdate(IPortalListener* l, const char16_t* contentId, int start, int count, int sp,
                                 int cp) {
  Query q;
  q.Text(u"contentId", contentId).Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"unbookUpdate", q.text, RT_UNBOOK_UPDATE, 0, 0, u"");
}

int CPortalChannel::GetBookUpdateList(IPortalListener* l, int start, int count, int allowCache, int sp, int cp) {
  Query q;
  q.Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getBookUpdateList", q.text, RT_GET_BOOK_UPDATE_LIST, allowCache, 0, u"");
}

// Optional ids are left out when null, so the set of ids given decides what the request names: a
// chapter, a fascicle or the content as a whole.
int CPortalChannel::SubscribeContent(IPortalListener* l, const char16_t* productId, const char16_t* contentId,
                                     const char16_t* chapterId, const char16_t* fascicleId,
                                     const char16_t* catalogId, int count, int sp, int cp) {
  Query q;
  q.Text(u"productId", productId).Text(u"contentId", contentId);
  // count is tied to the chapter id. With a null chapter a count of 5 is not sent; with a chapter,
  // 1 is left out as the plain case and 3 adds "&count=3" right after the chapter id.
  if (chapterId) {
    q.Text(u"chapterId", chapterId);
    if (count > 1) q.Num(u"count", count);
  }
  q.Text(u"fascicleId", fascicleId).Text(u"catalogId", catalogId);
  return SendQuery(l, sp, cp, u"subscribeContent", q.text, RT_SUBSCRIBE_CONTENT, 0, 0, u"");
}

// Sends one portal action under two request types, chosen by pageOrder, so that the listener can
// tell a bare subscription from one whose reply is a chapter page.
int CPortalChannel::SubscribeContent2(IPortalListener* l, const char16_t* productId, const char16_t* contentId,
                                      const char16_t* chapterId, const char16_t* fascicleId,
                                      const char16_t* catalogId, int pageOrder, const char16_t* targetFile, int sp,
                                      int cp) {
  Query q;
  q.Text(u"productId", productId).Text(u"contentId", contentId).Text(u"fascicleId", fascicleId);
  q.Text(u"catalogId", catalogId).Text(u"chapterId", chapterId).Num(u"pageOrder", pageOrder);
  // At -1 Num has already left pageOrder out of the query. This form stores nothing and does not
  // use targetFile.
  if (pageOrder == -1) {
    return SendQuery(l, sp, cp, u"subscribeContent2", q.text, RT_SUBSCRIBE_CONTENT2, 0, 0, u"");
  }
  // The path arguments match those of GetChapterInfo2, so a page received through a subscription
  // lands in the very file a later GetChapterInfo2 for the same content, chapter and pageOrder
  // names as its target.
  std::u16string target = targetFile ? std::u16string(targetFile)
                          : chapterId ? ChapterCachePath(contentId, chapterId, pageOrder, -1, 0)
                                      : std::u16string();
  // store is 1 so the page can be kept, but allowCache stays 0 because the subscription itself has
  // to reach the portal.
  return SendQuery(l, sp, cp, u"subscribeContent2", q.text, RT_SUBSCRIBE_CONTENT2_CHAPTER, 0, 1, target);
}

int CPortalChannel::SubscribeCatalog(IPortalListener* l, const char16_t* catalogId, int sp, int cp) {
  Query q;
  q.Text(u"catalogId", catalogId);
  return SendQuery(l, sp, cp, u"subscribeCatalog", q.text, RT_SUBSCRIBE_CATALOG, 0, 0, u"");
}

int CPortalChannel::UnsubscribeCatalog(IPortalListener* l, const char16_t* catalogId, int sp, int cp) {
  Query q;
  q.Text(u"catalogId", catalogId);
  return SendQuery(l, sp, cp, u"unsubscribeCatalog", q.text, RT_UNSUBSCRIBE_CATALOG, 0, 0, u"");
}

int CPortalChannel::GetSubscriptionList(IPortalListener* l, int start, int count, int allowCache, int sp, int cp) {
  Query q;
  q.Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getSubscriptionList", q.text, RT_GET_SUBSCRIPTION_LIST, allowCache, 0, u"");
}

// Either time may be null, which leaves that bound out of the query. The time strings are passed
// on without a check of their format or order.
int CPortalChannel::GetConsumeHistoryList(IPortalListener* l, const char16_t* begintime, const char16_t* endtime,
                                          int start, int count, int allowCache, int sp, int cp) {
  Query q;
  q.Text(u"begintime", begintime).Text(u"endtime", endtime).Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getConsumeHistoryList", q.text, RT_GET_CONSUME_HISTORY_LIST, allowCache, 0, u"");
}

// A status of -1 leaves the query empty, and SendQuery then passes null for it.
int CPortalChannel::GetCatalogSubscriptionList(IPortalListener* l, int status, int allowCache, int sp, int cp) {
  Query q;
  q.Num(u"status", status);
  return SendQuery(l, sp, cp, u"getCatalogSubscriptionList", q.text, RT_GET_CATALOG_SUBSCRIPTION_LIST, allowCache,
                   0, u"");
}

int CPortalChannel::SubscribeContent3(IPortalListener* l, const char16_t* productId, const char16_t* contentId,
                                      const char16_t* chapterId, const char16_t* catalogId, int sp, int cp) {
  Query q;
  q.Text(u"productId", productId).Text(u"contentId", contentId).Text(u"chapterId", chapterId);
  q.Text(u"catalogId", catalogId);
  return SendQuery(l, sp, cp, u"subscribeContent3", q.text, RT_SUBSCRIBE_CONTENT3, 0, 0, u"");
}

// Both flags are always sent, as the words true or false; any non-zero value counts as true.
// Unlike start and count they have no "not given" value.
int CPortalChannel::GetMessage(IPortalListener* l, int start, int count, int isDelete, int isRead, int allowCache,
                               int sp, int cp) {
  Query q;
  q.Text(u"isDelete", isDelete ? u"true" : u"false").Text(u"isRead", isRead ? u"true" : u"false");
  q.Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getMessage", q.text, RT_GET_MSG, allowCache, 0, u"");
}

// Repeats the steps of SendQuery instead of calling it, because SendQuery fixes the body flag at 0
// and this operation needs 1. A change to how SendQuery prepares the channel or the descriptor has
// to be made here as well.
int CPortalChannel::DeleteAllMessage(IPortalListener* l, int type, int sp, int cp) {
  Query q;
  q.Num(u"type", type);
  tagRequestInfo info;
  std::memset(&info, 0, sizeof info);
  info.cancelPending = cp;
  m_bShowProgress = sp;
  SetListener(l);
  // Sent with the body flag and no body: a POST with Content-Type and an empty body.
  return SendRequest(u"deleteAllMessage", q.text.empty() ? nullptr : q.text.c_str(), 1, RT_DELETE_ALL_MSG, 0, 0,
                     &info, 1, 0);
}

// Key spelling differs between operations: messageID, channelID and serialID here, contentId and
// catalogId elsewhere. The keys are sent letter for letter, so making them uniform would change
// the requests.
int CPortalChannel::ReadMessage(IPortalListener* l, const char16_t* messageID, int sp, int cp) {
  Query q;
  q.Text(u"messageID", messageID);
  return SendQuery(l, sp, cp, u"readMessage", q.text, RT_READ_MSG, 0, 0, u"");
}

int CPortalChannel::GetComment(IPortalListener* l, const char16_t* contentId, int start, int count, int allowCache,
                               int sp, int cp) {
  Query q;
  q.Text(u"contentId", contentId).Num(u"start", start).Num(u"count", count);
  return SendQuery(l, sp, cp, u"getComment", q.text, RT_GET_COMMENT, allowCache, 0, u"");
}

// The vote must not be -1, since Num takes that value as "not given" and leaves the key out. The
// same holds for SubmitCommentVote.
int CPortalChannel::SubmitVote(IPortalListener* l, const char16_t* contentId, int vote, int sp, int cp) {
  Query q;
  q.Text(u"contentId", contentId).Num(u"vote", vote);
  return SendQuery(l, sp, cp, u"submitVote", q.text, RT_SUBMIT_VOTE, 0, 0, u"");
}

int CPortalChannel::SubmitCommentVote(IPortalListener* l, const char16_t* commentId, int vote, int sp, int cp) {
  Query q;
  q.Text(u"commentId", commentId).Num(u"vote", vote);
  return SendQuery(l, sp, cp, u"submitCommentVote", q.text, RT_SUBMIT_COMMENT_VOTE, 0, 0, u"");
}

// allowCache is fixed at 1 here; there is no parameter through which the caller could turn it off.
int CPortalChannel::GetPresentBookInfo(IPortalListener* l, const char16_t* contentId, int sp, int cp) {
  Query q;
  q.Text(u"contentId", contentId);
  return SendQuery(l, sp, cp, u"getPresentBookInfo", q.text, RT_GET_PRESENT_BOOK_INFO, 1, 0, u"");
}

// Downloads one picture unless its file is already there. With pathGiven set, folderOrPath is the
// complete file name; otherwise it is a folder and the name is derived from the URL. A null
// argument returns 0 before the channel's state is touched and without an event.
int CPortalChannel::DownloadImage(IPortalListener* l, const char16_t* url, const char16_t* folderOrPath,
                                  int pathGiven, int sp, int cp) {
  if (!url || !folderOrPath) return 0;
  std::u16string destination = folderOrPath;
  // The name depends on the URL alone, so asking for the same URL in the same folder leads to the
  // same file, and the existence test below works as the picture cache.
  if (!pathGiven) destination += u"\\" + MakeCrc32Name(url) + u".img";
  // State flag, progress flag and listener are set before the existence test because Deliver may
  // call the listener at once, and the listener can read them from the channel.
  SetStateFlag(0);
  m_bShowProgress = sp;
  SetListener(l);
  // A picture already present is answered from inside this call: the listener hears the reply,
  // with no data and the file's path, before the method returns. Callers must be ready for that.
  if (PalPathExists(destination.c_str())) {
    Deliver(EPortal_Reply, nullptr, 0, RT_FILE_DOWNLOAD, destination.c_str());
    return 1;
  }
  // The download goes to a ".tmp" name so that a partial file is never mistaken for a finished
  // picture by the existence test. A leftover from an earlier attempt is removed first, so its
  // bytes cannot mix with the new ones.
  std::u16string temp = destination + u".tmp";
  DeleteFileAt(temp);
  tagRequestInfo info;
  std::memset(&info, 0, sizeof info);
  info.cancelPending = cp;
  info.targetFile = temp.c_str();
  // With no action, the query argument carries the full URL of the file.
  return SendRequest(nullptr, url, 0, RT_FILE_DOWNLOAD, 0, 1, &info, 1, 0);
}

// Walks the list from *index and starts at most one download per call. The caller keeps the index
// and calls again for the next picture. With the entries null, already present, missing and index
// 0, the first two are passed over, the third is requested and the index is left at 3.
int CPortalChannel::DownloadNextImage(IPortalListener* l, int* index, const CPtrArray* urlList,
                                      const char16_t* folder, int sp, int cp) {
  if (!index || !urlList) return 0;
  SetStateFlag(0);
  m_bShowProgress = sp;
  SetListener(l);
  while (*index < urlList->GetCount()) {
    const char16_t* url = static_cast<const char16_t*>(urlList->GetAt(*index));
    // Advanced before the entry is looked at, so every continue moves on and a failed picture is
    // not tried again by the next call. It also has to precede SendRequest, whose refusal reaches
    // the listener at once: a listener that calls back in from there must find the next entry.
    ++*index;
    if (!url) continue;
    std::u16string entry = url;
    size_t file = entry.find(u"file://");
    if (file != std::u16string::npos) {
      // An entry naming a picture already kept: an empty leftover of it is removed. Only a file the
      // program itself named (its CRC-32 picture name) inside the picture folder is ever touched;
      // any other name, such as a settings or lock file, is skipped.
      std::u16string name = entry.substr(file + 7);
      // A missing folder only skips this entry, whereas a download entry without a folder ends the
      // walk below.
      if (!folder || !IsPictureFileName(name)) continue;
      std::u16string path = std::u16string(folder) + u"\\" + name;
      std::vector<uint8_t> bytes;
      // All three tests must hold before anything is deleted: a file that cannot be read is left
      // alone, since its empty buffer says nothing about its size.
      if (PalPathExists(path.c_str()) && ReadFileBytes(path, &bytes) && bytes.empty()) DeleteFileAt(path);
      // Entries of this kind never lead to a request, even when the empty file was just removed.
      continue;
    }
    // There is nowhere to put the picture, and no later download entry could fare better. The
    // index already stands past this entry.
    if (!folder) return 0;
    std::u16string destination = std::u16string(folder) + u"\\" + MakeCrc32Name(entry) + u".img";
    // Pictures already present are passed over in silence; DownloadImage, by contrast, sends its
    // listener a reply for them.
    if (PalPathExists(destination.c_str())) continue;
    std::u16string temp = destination + u".tmp";
    DeleteFileAt(temp);
    tagRequestInfo info;
    std::memset(&info, 0, sizeof info);
    info.cancelPending = cp;
    // temp is local to this pass of the loop, which is enough because the method returns straight
    // after SendRequest has taken its copy.
    info.targetFile = temp.c_str();
    return SendRequest(nullptr, url, 0, RT_FILE_DOWNLOAD, 0, 1, &info, 1, 0);
  }
  // The list is used up and no request was started. The listener hears nothing in this case, so
  // the caller has to take the end of the list from the return value and the index.
  return 0;
}
