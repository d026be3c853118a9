// Feeds arbitrary bytes to the portal reply readers: the first byte picks the reader, the rest is the
// reply. The reader reads it twice into one record (the second read replaces the first), the record
// is dumped, which touches every field and list item, and released. Seeds are fixture replies behind
// the byte of their reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/xml_document.h"
#include "portal/list_replies.h"
#include "portal/order_replies.h"
#include "portal/parameter_list.h"
#include "portal/reply_dump.h"
#include "portal/reply_frame.h"
#include "portal/reply_records.h"
#include "portal/series_replies.h"
#include "portal/signon_replies.h"

namespace {

// Runs one reply reader per input, chosen from a table of functions that share one signature. Most
// entries go through a template that initialises a record, parses the same bytes into it twice,
// dumps it and releases it; readers with another shape spell out their own steps. Parse results
// are mostly ignored, so a record has to stay fit for dumping and release even after a refused
// reply. The dump sizes are added up here across runs, and the total decides nothing.
size_t g_sink = 0;

// There is no release between the two parses, so the second one meets whatever the first left in
// the record. Parse must take the bytes, the size and the record in that order; readers with
// another order need an adapter.
template <class R, class Init, class Parse, class Release>
void Twice(const uint8_t* data, int size, Init init, Parse parse, Release release) {
  R record{};
  init(&record);
  parse(data, size, &record);
  parse(data, size, &record);
  g_sink += DumpRecord(record).size();
  release(&record);
}

// Relies on variables called data and n at the place of use. Wrapping init and release in lambdas
// lets one name serve several record types, as InitTitledList does for two lists, because the call
// is resolved for Record*.
#define TWICE(Record, InitFn, ParseFn, ReleaseFn) \
  Twice<Record>(data, n, [](Record* r) { InitFn(r); }, ParseFn, [](Record* r) { ReleaseFn(r); })

// Decodes the reply once and hands the same UTF-16 text to each reader below, so the text must
// stay alive until the last of them is done.
void ReadAsText(const uint8_t* data, int n) {
  char16_t* text = nullptr;
  int length = DecodeUtf8Reply(data, n, &text);
  if (!length) return;
  // The readers that take text: the embedded catalogue tree, the stored chapter list, the
  // download information one level down.
  tagCatalogList catalogs;
  InitTitledList(&catalogs);
  ReadGetCatalogListRsp(&catalogs, text, length, 1);
  // Same list, other flag: the second reading replaces a result that was read under the first
  // setting.
  ReadGetCatalogListRsp(&catalogs, text, length, 0);
  g_sink += DumpRecord(catalogs).size();
  ReleaseCatalogList(&catalogs);

  tagChapterList chapters;
  InitChapterList(&chapters);
  ReadGetChapterListRsp(&chapters, text, length);
  ReadGetChapterListRsp(&chapters, text, length);
  g_sink += DumpRecord(chapters).size();
  ReleaseChapterList(&chapters);

  CXmlDocument document;
  if (document.Parse(text, length)) {
    tagDownloadInfo info{};
    // Tries the element under its reply wrapper and then without it, both into the same record, so
    // the second call runs over whatever the first stored.
    ReadDownloadInfo(&document, CXmlDocument::FindElement(document.GetRoot(), u"DownloadContentRsp->DownloadInfo"), &info);
    ReadDownloadInfo(&document, CXmlDocument::FindElement(document.GetRoot(), u"DownloadInfo"), &info);
    g_sink += DumpRecord(info).size();
    ReleaseDownloadInfo(&info, 0);
  }

  // The message markup split on the whole text, as the content of a linked message.
  tagMessage message{};
  message.messageType = 3;
  // The message gets its own copy, which leaves text to be deleted separately below.
  message.content = CopyWideText(text);
  SplitMessageContent(&message);
  FreeMessageItem(&message, 0);
  delete[] text;
}

using Job = void (*)(const uint8_t* data, int n);

// The lambda captures nothing, so it converts to the plain function pointer that Job asks for. Its
// parameter names must stay data and n, since TWICE uses them.
#define JOB(Record, InitFn, ParseFn, ReleaseFn) \
  [](const uint8_t* data, int n) { TWICE(Record, InitFn, ParseFn, ReleaseFn); }

// The position in this table is the selector byte, so seeds depend on the order: inserting or
// moving an entry sends existing seeds to other readers. Even appending one changes the remainder
// taken for bytes beyond the table.
const Job kJobs[] = {
    JOB(tagAuthenticateResult, InitAuthenticateResult, ParseAuthenticate4Rsp, ReleaseAuthenticateResult),
    [](const uint8_t* data, int n) {
      // Two readers share this slot. The update check is read once into a record that is released
      // straight away; the user information is read twice into the same total and parameter list,
      // which the list's destructor cleans up.
      tagAuthenticateResult r;
      InitAuthenticateResult(&r);
      ParseCheckUpdateRsp(data, n, &r);
      ReleaseAuthenticateResult(&r);
      int total = 0;
      CParameterList params;
      ParseGetUserInfoRsp(data, n, &total, &params);
      ParseGetUserInfoRsp(data, n, &total, &params);
    },
    JOB(tagCatalogList, InitTitledList, ParseGetCatalogListRsp, ReleaseCatalogList),
    JOB(tagBlockList, InitBlockList, ParseGetCatalogInfoRsp, ReleaseBlockList),
    JOB(tagBlockList, InitBlockList, ParseGetBlockContentRsp, ReleaseBlockList),
    JOB(tagBlockList, InitBlockList, ParseGetBookRecommendInfoRsp, ReleaseBlockList),
    JOB(tagCatalogContent, InitCatalogContent, ParseGetCatalogContentRsp, ReleaseCatalogContent),
    JOB(tagRankTypeList, InitListPair, ParseGetRankTypeRsp, ReleaseRankTypeList),
    JOB(tagRankContentList, InitRankContentList, ParseGetSpecifiedRankRsp, ReleaseRankContentList),
    JOB(tagContentInfo, InitContentInfo, ParseGetContentInfoRsp, ReleaseContentInfo),
    JOB(tagSerialContentList, InitTitledList, ParseGetSerialContentInfoRsp, ReleaseSerialContentList),
    JOB(tagSerialInfo, InitSerialInfo, ParseGetSerialInfoRsp, ReleaseSerialInfo),
    JOB(tagChapterInfo, InitChapterInfo, ParseGetChapterInfoRsp, ReleaseChapterInfo),
    JOB(tagAuthorInfo, InitAuthorInfo, ParseGetAuthorInfoRsp, ReleaseAuthorInfo),
    JOB(tagHotSearchInfo, InitHotSearchInfo, ParseGetHotSearchInfoRsp, ReleaseHotSearchInfo),
    JOB(tagNewsInfo, InitNewsInfo, ParseGetNewsInfoRsp, ReleaseNewsInfo),
    JOB(tagSkinList, InitSystemBookmarkList, ParseGetSkinListRsp, ReleaseSkinList),
    JOB(tagSearchResult, InitSystemBookmarkList, ParseSearchContentRsp, ReleaseSearchResult),
    JOB(tagUserContentList, InitUserContentList, ParseGetUserBookmarkRsp, ReleaseUserContentList),
    JOB(tagUserContentList, InitUserContentList, ParseGetFavoriteRsp, ReleaseUserContentList),
    JOB(tagUserContentList, InitUserContentList, ParseGetSubscriptionListRsp, ReleaseUserContentList),
    JOB(tagSystemBookmarkList, InitSystemBookmarkList, ParseGetSystemBookmarkRsp, ReleaseSystemBookmarkList),
    JOB(tagBookUpdateList, InitPresentBookList, ParseGetBookUpdateListRsp, ReleaseBookUpdateList),
    JOB(tagBookUpdateList, InitPresentBookList, ParseUnbookUpdateRsp, ReleaseBookUpdateList),
    JOB(tagConsumeHistory, InitConsumeHistory, ParseGetConsumeHistoryListRsp, ReleaseConsumeHistory),
    JOB(tagCatalogSubscriptionList, InitCatalogSubscriptionList, ParseGetCatalogSubscriptionListRsp,
        ReleaseCatalogSubscriptionList),
    JOB(tagMessageList, InitMessageList, ParseGetMessageRsp, ReleaseMessageList),
    JOB(tagMessageList, InitMessageList, ParseDeleteMessageRsp, ReleaseMessageList),
    JOB(tagCommentList, InitCommentList, ParseGetCommentRsp, ReleaseCommentList),
    JOB(tagVoteResult, InitVoteResult, ParseSubmitVoteRsp, ReleaseVoteResult),
    JOB(tagVoteResult, InitVoteResult, ParseSubmitCommentVoteRsp, ReleaseVoteResult),
    [](const uint8_t* data, int n) {
      Twice<tagFascicleList>(
          data, n, InitFascicleList,
          [](const uint8_t* d, int s, tagFascicleList* r) { return ParseGetFascicleListRsp(r, d, s); },
          ReleaseFascicleList);
    },
    [](const uint8_t* data, int n) {
      Twice<tagContentProductInfo>(
          data, n, InitContentProductInfo,
          [](const uint8_t* d, int s, tagContentProductInfo* r) { return ParseGetContentProductInfoRsp(r, d, s); },
          ReleaseContentProductInfo);
    },
    [](const uint8_t* data, int n) {
      // One reply fills two records here, which Twice cannot hold, so the same sequence is written
      // out: both initialised, parsed twice together, dumped and released.
      tagSystemBookmarkList system;
      tagUserContentList user;
      InitSystemBookmarkList(&system);
      InitUserContentList(&user);
      ParseGetNewBookmarkRsp(data, n, &system, &user);
      ParseGetNewBookmarkRsp(data, n, &system, &user);
      g_sink += DumpRecord(system).size() + DumpRecord(user).size();
      ReleaseSystemBookmarkList(&system);
      ReleaseUserContentList(&user);
    },
    [](const uint8_t* data, int n) {
      // Two records of the same type, told apart only by argument position; the order must match
      // in both calls.
      tagPresentBookList given, received;
      InitPresentBookList(&given);
      InitPresentBookList(&received);
      ParseGetPresentBookListRsp(data, n, &given, &received);
      ParseGetPresentBookListRsp(data, n, &given, &received);
      g_sink += DumpRecord(given).size() + DumpRecord(received).size();
      ReleasePresentBookList(&given);
      ReleasePresentBookList(&received);
    },
    [](const uint8_t* data, int n) {
      char16_t* text = nullptr;
      // The braced list compiles only while all four readers have the same signature. Each result
      // is freed before the next reader gets the same pointer variable.
      for (auto parse : {ParseBookUpdateRsp, ParseSubscribeContentRsp, ParseGetPresentBookInfoRsp, ParsePresentBookReqRsp}) {
        parse(data, n, &text);
        FreeText(&text);
      }
      int value = 0;
      ParseAddFavoriteRsp(data, n, &value);
    },
    ReadAsText,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no selector byte. The cap of 1,048,576 bytes, selector included, bounds the
  // work of a run and keeps the cast to int below exact.
  if (size < 1 || size > (1u << 20)) return 0;
  // With 37 entries, byte 36 picks ReadAsText, 37 wraps to the first entry and 255 gives 33, the
  // new bookmark reader.
  const Job job = kJobs[data[0] % (sizeof kJobs / sizeof kJobs[0])];
  // A one-byte input passes a length of 0 with a pointer just past the data, so a reader must
  // check the length before it reads.
  job(data + 1, static_cast<int>(size - 1));
  return 0;
}
