// The request channel: the object through which every portal operation and every plain file download
// leaves the program. It composes the URL and the header block, answers from the response cache when
// it may, hands the request to its download instance and turns the download events into one reply
// event for the listener. Also the operation numbers, the request descriptor and the builders.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/download_session.h"
#include "portal/portal_app.h"

struct CPtrArray;
struct PalFile;
class CPortalChannel;
class CParameterList;

// The operation numbers; passed to the download engine as the request's tag.
enum TRequestType {
  RT_REGISTER = 1,
  RT_AUTHENTICATE = 2,
  RT_CHECK_UPDATE = 4,
  RT_GET_USER_INFO = 7,
  RT_MODIFY_USER_INFO = 8,
  RT_UNBIND_HANDSET = 14,
  RT_GET_CATALOG_LIST = 15,
  RT_GET_CATALOG_INFO = 16,
  RT_GET_BLOCK_CONTENT = 17,
  RT_GET_CATALOG_CONTENT = 18,
  RT_GET_RANK_TYPE = 19,
  RT_GET_SPECIFIED_RANK = 21,
  RT_GET_CONTENT_INFO = 22,
  RT_GET_SERIAL_CONTENT_INFO = 23,
  RT_GET_SERIAL_INFO = 24,
  RT_GET_CHAPTER_LIST = 25,
  RT_GET_CHAPTER_INFO = 26,
  RT_GET_AUTHOR_INFO = 28,
  RT_GET_HOT_SEARCH_INFO = 29,
  RT_GET_RESOURCES = 30,
  RT_GET_NEWS_INFO = 31,
  RT_GET_CHAPTER_INFO2 = 32,
  RT_GET_RELOAD_CHAPTER_INFO = 33,
  RT_GET_FASCICLE_LIST = 34,
  RT_GET_SKIN_LIST = 35,
  RT_GET_RANK_TYPE2 = 36,
  RT_GET_BOOK_RECOMMEND_INFO = 37,
  RT_DOWNLOAD_CONTENT = 38,
  RT_DOWNLOAD_CONTENT_ACK = 39,
  RT_SEARCH_CONTENT = 40,
  RT_ADD_USER_BOOKMARK = 41,
  RT_ADD_SYSTEM_BOOKMARK = 42,
  RT_DELETE_BOOKMARK = 43,
  RT_DELETE_ALL_SYSTEM_BOOKMARK = 44,
  RT_DELETE_ALL_USER_BOOKMARK = 45,
  RT_GET_FAVORITE = 50,
  RT_ADD_FAVORITE = 51,
  RT_DELETE_FAVORITE = 52,
  RT_DELETE_ALL_FAVORITE = 53,
  RT_BOOK_UPDATE = 54,
  RT_UNBOOK_UPDATE = 55,
  RT_GET_BOOK_UPDATE_LIST = 56,
  RT_GET_NEW_BOOKMARK = 57,
  RT_SUBSCRIBE_CONTENT = 59,
  RT_SUBSCRIBE_CONTENT2_CHAPTER = 60,
  RT_SUBSCRIBE_CATALOG = 61,
  RT_UNSUBSCRIBE_CATALOG = 62,
  RT_GET_SUBSCRIPTION_LIST = 63,
  RT_GET_CONSUME_HISTORY_LIST = 64,
  RT_GET_CATALOG_SUBSCRIPTION_LIST = 65,
  RT_GET_PRESENT_BOOK_LIST = 67,
  RT_SUBSCRIBE_CONTENT3 = 68,
  RT_GET_MSG = 69,
  RT_DELETE_MSG = 71,
  RT_DELETE_ALL_MSG = 72,
  RT_READ_MSG = 73,
  RT_GET_COMMENT = 74,
  RT_SUBMIT_COMMENT = 75,
  RT_SUBMIT_VOTE = 76,
  RT_RECOMMENDED_CONTENT = 77,
  RT_RECOMMENDED_SERVICE = 78,
  RT_FEEDBACK = 79,
  RT_SUBMIT_COMMENT_VOTE = 80,
  RT_GET_PRESENT_BOOK_INFO = 81,
  RT_PRESENT_BOOK = 82,
  RT_RANGE_DOWNLOAD = 90,
  RT_UPGRADE_DOWNLOAD = 91,
  RT_FILE_DOWNLOAD = 94,
  RT_SUBSCRIBE_CONTENT2 = 95,
};

// The event argument of IPortalListener::OnPortalResponse.
enum TPortalEvent {
  EPortal_Reply = 13,
  EPortal_Cancelled = 15,
  EPortal_Failed = 16,
};

class IPortalListener {
 public:
  virtual ~IPortalListener() = default;
  // data and file are lent for the duration of the call.
  virtual void OnPortalResponse(CPortalChannel* channel, int event, const void* data, int length, int requestType,
                                const char16_t* file) = 0;
};

// The request descriptor: zeroed by a builder, the fields it needs set; the channel copies what it keeps.
struct tagRequestInfo {
  int reserved0;
  const char16_t* cacheFileName;  // file name inside the reply's cache folder instead of the hashed one
  const char16_t* extraHeaders;   // further CR LF terminated header lines; the whole block for full URLs
  const uint8_t* body;            // UTF-8 request body, or null
  int bodyLength;
  int cancelPending;              // cancel the transfer still running on this channel first
  const char16_t* cacheFolder;    // folder that replaces the cache folder
  const char16_t* targetFile;     // file that receives the reply
  int reserved8;
};

// The table lookup of result codes: the message and (for 3103, 3104, 3119) mode 2; mode is left
// unchanged otherwise (callers preset 1).
const char16_t* GetResultMessage(int code, int* mode);
const char16_t* GetResultText(int code);

// Response cache keys: 1 and the 8 hexadecimal digits when they fit the buffer.
int MakeCacheKey(const char16_t* text, char16_t* buffer, int capacity);
int MakeContentInfoCacheKey(const char16_t* contentId, char16_t* buffer, int capacity, const char16_t* catalogId,
                            int count);

// Query-string helpers (values are percent-encoded where needed, so they cannot add parameters).
void AppendQueryText(std::u16string* buffer, int* length, const char16_t* key, const char16_t* value);
void AppendQueryNumber(std::u16string* buffer, int* length, const char16_t* key, int number);

// Replaces each '&' by "&amp;"; null when the text is null or holds none. The caller frees the result.
char16_t* EscapeAmpersands(const char16_t* text);

class CPortalChannel : public IDownLoadObserver, public IPortalDialogListener {
 public:
  static CPortalChannel* Create(CPortalApp* app, int timerId, IPortalListener* listener, int showProgress);
  ~CPortalChannel() override;
  CPortalChannel(const CPortalChannel&) = delete;
  CPortalChannel& operator=(const CPortalChannel&) = delete;

  void SetListener(IPortalListener* listener) { m_pListener = listener; }
  void SetStateFlag(int flag) { m_nStateFlag = flag; }
  void SetShowProgress(int showProgress) { m_bShowProgress = showProgress; }
  void ResetReply();
  void Cancel();
  // The one the request was for is gone (its page was left): the listener is forgotten first and the
  // request in flight cancelled, so the cancel reports to no one.
  void Abandon();
  static const char16_t* GetCancelLabel(int requestType);

  int SendRequest(const char16_t* action, const char16_t* query, int hasBody, int requestType, int allowCache,
                  int store, const tagRequestInfo* info, int deleteStale, int cacheMode);
  // Builds the URL and the header block; 1 when the reply may be stored, 0 for the sign-on operations.
  int ComposeRequest(std::u16string* url, std::u16string* headers, const char16_t* action, const char16_t* query,
                     int requestType, int hasBody, const tagRequestInfo* info);
  int LookupCache(int store, const char16_t* url, const char16_t* action, int requestType, const tagRequestInfo* info,
                  int allowCache, int deleteStale, int cacheMode);

  // The wait message's listener.
  void OnWaitDialogEvent(int result);
  void OnDialogResult(int result) override { OnWaitDialogEvent(result); }

  // The reply handler (download observer).
  void OnDownloadEvent(int code, void* data, int length, int tag, int extra) override;
  void ShowResultCode(int code);
  void EndProgress(const char16_t* text, int failed);

  int GetResultCode() const { return m_nResultCode; }
  // 1 when the last request ended because its answer, though it came with status 200 and a result code
  // that passes, was no document at all (a page of a network gateway, say); its listener heard event 16.
  int WasReplyUnusable() const { return m_bReplyUnusable; }
  int GetRequestType() const { return m_nRequestType; }
  int GetStateFlag() const { return m_nStateFlag; }
  int GetWaitState() const { return m_nWaitState; }
  std::u16string GetContentType() const;
  CDownloadSession* GetTransport() const { return m_pTransport; }
  // Requests handed to the transport whose reply, failure or cancellation has not been delivered.
  int PendingCount() const;

  // Query operations.
  int CheckUpdate(IPortalListener* listener, int showProgress, int cancelPending);
  int GetUserInfo(IPortalListener* listener, int showProgress, int cancelPending);
  int UnbindHandset(IPortalListener* listener, int showProgress, int cancelPending);
  int GetCatalogList(IPortalListener* listener, const char16_t* channelID, const char16_t* timestamp, int allowCache,
                     int showProgress, int cancelPending);
  int GetCatalogInfo(IPortalListener* listener, const char16_t* catalogId, const char16_t* pageId, int allowCache,
                     int deleteStale, int cacheMode, int showProgress, int cancelPending);
  int GetBlockContent(IPortalListener* listener, const char16_t* blockId, int start, int count, int allowCache,
                      int showProgress, int cancelPending);
  int GetCatalogContent(IPortalListener* listener, const char16_t* catalogId, const char16_t* referBlock, int start,
                        int count, int allowCache, int showProgress, int cancelPending);
  int GetSpecifiedRank(IPortalListener* listener, const char16_t* catalogId, const char16_t* rankType,
                       const char16_t* rankTime, int start, int count, int allowCache, int showProgress,
                       int cancelPending);
  int GetContentInfo(IPortalListener* listener, const char16_t* contentId, const char16_t* catalogId, int count,
                     int comment, int allowCache, int showProgress, int cancelPending);
  int GetSerialContentInfo(IPortalListener* listener, const char16_t* contentId, int start, int count,
                           int allowCache, int showProgress, int cancelPending);
  int GetSerialInfo(IPortalListener* listener, const char16_t* serialID, int start, int count, int allowCache,
                    int showProgress, int cancelPending);
  int GetChapterList(IPortalListener* listener, const char16_t* contentId, int start, int count, int order,
                     int allowCache, int showProgress, int cancelPending);
  int GetAuthorInfo(IPortalListener* listener, const char16_t* authorId, int start, int count, int allowCache,
                    int showProgress, int cancelPending);
  int GetHotSearchInfo(IPortalListener* listener, int allowCache, int showProgress, int cancelPending);
  int GetNewsInfo(IPortalListener* listener, const char16_t* newsId, const char16_t* catalogId, int allowCache,
                  int showProgress, int cancelPending);
  int GetChapterInfo2(IPortalListener* listener, const char16_t* contentId, const char16_t* chapterId, int pageOrder,
                      const char16_t* catalogId, int offset, int allowCache, const char16_t* targetFile,
                      int showProgress, int cancelPending);
  int GetReloadChapterInfo(IPortalListener* listener, const char16_t* contentId, const char16_t* chapterId,
                           const char16_t* catalogId, int allowCache, const char16_t* targetFile, int showProgress,
                           int cancelPending);
  int GetFascicleList(IPortalListener* listener, const char16_t* contentId, int start, int count, int allowCache,
                      int showProgress, int cancelPending);
  int GetSkinList(IPortalListener* listener, int allowCache, int showProgress, int cancelPending);
  int GetRankType2(IPortalListener* listener, const char16_t* catalogId, int allowCache, int showProgress,
                   int cancelPending);
  int GetBookRecommendInfo(IPortalListener* listener, const char16_t* contentId, const char16_t* catalogId,
                           int allowCache, int showProgress, int cancelPending);
  int DownloadContent(IPortalListener* listener, const char16_t* contentId, const char16_t* catalogId,
                      const char16_t* chapterId, int contentKind, int chapterOnly, int showProgress,
                      int cancelPending);
  // getChapterInfo of one chapter; a magazine issue is asked for with its own id as the chapter, and
  // the answer names the issues before and after it.
  int GetChapterInfo(IPortalListener* listener, const char16_t* contentId, const char16_t* chapterId,
                     int showProgress, int cancelPending);
  int DeleteBookmark(IPortalListener* listener, const char16_t* bookmarkId, int showProgress, int cancelPending);
  int DeleteAllSystemBookmark(IPortalListener* listener, int showProgress, int cancelPending);
  int DeleteAllUserBookmark(IPortalListener* listener, int showProgress, int cancelPending);
  int GetFavorite(IPortalListener* listener, int start, int count, int allowCache, int showProgress,
                  int cancelPending);
  int AddFavorite(IPortalListener* listener, const char16_t* contentId, int showProgress, int cancelPending);
  int DeleteFavorite(IPortalListener* listener, const char16_t* contentId, int start, int count, int showProgress,
                     int cancelPending);
  int DeleteAllFavorite(IPortalListener* listener, int showProgress, int cancelPending);
  int BookUpdate(IPortalListener* listener, const char16_t* contentId, int showProgress, int cancelPending);
  int UnbookUpdate(IPortalListener* listener, const char16_t* contentId, int start, int count, int showProgress,
                   int cancelPending);
  int GetBookUpdateList(IPortalListener* listener, int start, int count, int allowCache, int showProgress,
                        int cancelPending);
  int SubscribeContent(IPortalListener* listener, const char16_t* productId, const char16_t* contentId,
                       const char16_t* chapterId, const char16_t* fascicleId, const char16_t* catalogId, int count,
                       int showProgress, int cancelPending);
  int SubscribeContent2(IPortalListener* listener, const char16_t* productId, const char16_t* contentId,
                        const char16_t* chapterId, const char16_t* fascicleId, const char16_t* catalogId,
                        int pageOrder, const char16_t* targetFile, int showProgress, int cancelPending);
  int SubscribeCatalog(IPortalListener* listener, const char16_t* catalogId, int showProgress, int cancelPending);
  int UnsubscribeCatalog(IPortalListener* listener, const char16_t* catalogId, int showProgress, int cancelPending);
  int GetSubscriptionList(IPortalListener* listener, int start, int count, int allowCache, int showProgress,
                          int cancelPending);
  int GetConsumeHistoryList(IPortalListener* listener, const char16_t* begintime, const char16_t* endtime, int start,
                            int count, int allowCache, int showProgress, int cancelPending);
  int GetCatalogSubscriptionList(IPortalListener* listener, int status, int allowCache, int showProgress,
                                 int cancelPending);
  int SubscribeContent3(IPortalListener* listener, const char16_t* productId, const char16_t* contentId,
                        const char16_t* chapterId, const char16_t* catalogId, int showProgress, int cancelPending);
  int GetMessage(IPortalListener* listener, int start, int count, int isDelete, int isRead, int allowCache,
                 int showProgress, int cancelPending);
  int DeleteAllMessage(IPortalListener* listener, int type, int showProgress, int cancelPending);
  int ReadMessage(IPortalListener* listener, const char16_t* messageID, int showProgress, int cancelPending);
  int GetComment(IPortalListener* listener, const char16_t* contentId, int start, int count, int allowCache,
                 int showProgress, int cancelPending);
  int SubmitVote(IPortalListener* listener, const char16_t* contentId, int vote, int showProgress, int cancelPending);
  int SubmitCommentVote(IPortalListener* listener, const char16_t* commentId, int vote, int showProgress,
                        int cancelPending);
  int GetPresentBookInfo(IPortalListener* listener, const char16_t* contentId, int showProgress, int cancelPending);

  // File downloads.
  int DownloadImage(IPortalListener* listener, const char16_t* url, const char16_t* folderOrPath, int pathGiven,
                    int showProgress, int cancelPending);
  int DownloadNextImage(IPortalListener* listener, int* index, const CPtrArray* urlList, const char16_t* folder,
                        int showProgress, int cancelPending);

  // Operations with an XML body.
  int Authenticate4(IPortalListener* listener, int isRegister, int cancelPending);
  int ModifyUserInfo(IPortalListener* listener, int totalRecordCount, CParameterList* parameters, int showProgress,
                     int cancelPending);
  int GetResources(IPortalListener* listener, int* groupIndex, const CPtrArray* groups, const char16_t* folder,
                   int skipPresent, int showProgress, int cancelPending);
  int DownloadContentAck(IPortalListener* listener, int isSuccessful, int isNormal, int size, int errorCode,
                         int time, const char16_t* transactionId, const char16_t* contentId,
                         const char16_t* chapterId, int showProgress, int cancelPending);
  int SearchContent(IPortalListener* listener, const char16_t* text, const char16_t* contentType, int start,
                    int count, const char16_t* catalogID, int searchType, int allowCache, int showProgress,
                    int cancelPending);
  int AddUserBookmark(IPortalListener* listener, const char16_t* contentID, const char16_t* chapterID, int position,
                      int showProgress, int cancelPending);
  int AddSystemBookmark(IPortalListener* listener, const char16_t* contentID, const char16_t* chapterID,
                        int position, int isResponse, int showProgress, int cancelPending);
  int GetNewBookmark(IPortalListener* listener, int systemStart, int systemCount, int userStart, int userCount,
                     int allowCache, int showProgress, int cancelPending);
  int GetPresentBookList(IPortalListener* listener, int presentStart, int presentCount, int acceptStart,
                         int acceptCount, int allowCache, int showProgress, int cancelPending);
  int DeleteMessage(IPortalListener* listener, const CPtrArray* messageIds, int start, int count, int showProgress,
                    int cancelPending);
  int SubmitComment(IPortalListener* listener, const char16_t* contentID, const char16_t* comment, int count,
                    int showProgress, int cancelPending);
  int RecommendedContent(IPortalListener* listener, const char16_t* contentID, const char16_t* msisdn,
                         const char16_t* message, const char16_t* chapterID, int showProgress, int cancelPending);
  int RecommendedService(IPortalListener* listener, const char16_t* msisdn, const char16_t* message,
                         int showProgress, int cancelPending);
  int Feedback(IPortalListener* listener, const char16_t* content, int type, int showProgress, int cancelPending);
  int PresentBook(IPortalListener* listener, const char16_t* contentId, const char16_t* msisdn,
                  const char16_t* message, int showProgress, int cancelPending);

  // The members of the channel.
  IPortalListener* m_pListener;
  CDownloadSession* m_pTransport;
  CPortalApp* m_pApp;
  int m_bShowProgress;
  int m_nStateFlag;
  int m_nWaitState;
  int m_bReportCancel;
  int m_nResultCode;
  int m_nRequestType;

 private:
  CPortalChannel();

  // One request in flight: its own reply buffer, target file and header values, so that a request
  // queued behind another never mixes its reply with the earlier one.
  struct PendingRequest {
    int requestType = 0;
    bool portalOp = false;        // sent with an action to the portal: may set the cookie
    bool showProgress = false;
    bool keepFile = false;        // an explicit target without ".tmp": the file stays
    std::u16string url;
    std::u16string targetFile;    // empty: reply in memory
    std::vector<uint8_t> reply;
    PalFile* file = nullptr;     // the target file while the reply is written into it
    bool writeFailed = false;
    int64_t ceiling = 0;         // the most body bytes this reply may bring
    int64_t rangeEnd = 0;        // a ranged request: one past the last byte asked (0: not ranged)
    int64_t received = 0;
    bool tooLarge = false;       // the body passed the ceiling: the transfer is being ended
    int resultCode = 0;
    std::u16string contentType;
    int redirects = 0;
  };

  // Sends a prepared request through the transport and queues its record; on refusal the listener
  // hears event 16 at once.
  int Dispatch(const std::u16string& url, int requestType, int method, const std::u16string& headers,
               const uint8_t* body, int bodyLength, bool portalOp);
  std::unique_ptr<PendingRequest> TakeHead();
  void CloseTarget(PendingRequest* request);
  // Forgets every request in flight and its partial target file; the head's type, 0 when none.
  int DropPending();
  void DeliverFailure(int requestType);
  void Finished(std::unique_ptr<PendingRequest> request);
  void Deliver(int event, const void* data, int length, int requestType, const char16_t* file);
  bool IsPortalHost(const std::u16string& url) const;
  int SendBody(const char16_t* action, const char16_t* query, int requestType, const std::string& body,
               int allowCache, int store, int cancelPending);

  mutable std::mutex m_lock;                         // guards m_pending and its records
  std::deque<std::unique_ptr<PendingRequest>> m_pending;
  std::u16string m_pTargetFile;                      // target prepared by the cache lookup
  std::u16string m_pContentType;
  int m_bReplyUnusable = 0;
  void EndProgressFor(bool showProgress, const char16_t* text, int failed);
  int SendQuery(IPortalListener* listener, int showProgress, int cancelPending, const char16_t* action,
                const std::u16string& query, int requestType, int allowCache, int store,
                const std::u16string& targetFile, int deleteStale = 1, int cacheMode = 0);
};
