// The reader table of the reply tests: every entry function with its record's initialise, dump and
// release, run the same way for every reply.
#include "reply_readers.h"

#include <cstring>
#include <map>
#include <memory>

#include "core/xml_document.h"
#include "portal/list_replies.h"
#include "portal/order_replies.h"
#include "portal/parameter_list.h"
#include "portal/portal_support.h"
#include "portal/reply_dump.h"
#include "portal/reply_frame.h"
#include "portal/reply_records.h"
#include "portal/series_replies.h"
#include "book/chapter_content_reply.h"
#include "book/chapter_records.h"
#include "book/recording_visitor.h"
#include "portal/signon_replies.h"
#include "support/temp_device_root.h"

namespace {

// Runs a portal reply through the reader that its element name selects and reports the outcome as
// text. FindReplyElementName takes the name from the raw bytes, FindReader looks it up in one
// static table, and the function found there hands the record type with its initialise, parse,
// reset, dump and release steps to Run. Run parses twice into one record, feeds it broken replies,
// and returns the first result, the first dump and a problem string. Plain entries use SIMPLE; the
// rest spell out their steps because of an unusual signature, a second record or a reset.
const std::string kBroken[] = {
    "<Response><Other/></Response>",
    "this is not xml",
    "<Response><Wrapper><GetContentInfoRsp/></Wrapper></Response>",
};

int Len(const std::string& s) { return static_cast<int>(s.size()); }

// Parses into one record twice (with reset in between, for readers that do not clear), then feeds
// broken input that must leave the record as it was.
template <class R, class Init, class Parse, class Dump, class Reset, class Release>
ReaderRun Run(const std::string& bytes, Init init, Parse parse, Dump dump, Reset reset, Release release) {
  // Value-initialised before init runs, so a record whose init does nothing, such as TextOut,
  // still starts with a null pointer.
  R record{};
  init(&record);
  ReaderRun run;
  run.result = parse(bytes, &record);
  run.dump = dump(record);
  reset(&record);
  // The second parse meets whatever reset left behind. With an empty reset that is a full record,
  // so a reader that appends without clearing would turn a list of 3 into 6 and the dumps would
  // differ.
  int again = parse(bytes, &record);
  std::string second = dump(record);
  if (again != run.result || second != run.dump) run.problem = "parsing again gave a different record";
  // The inputs are a well-formed reply without the wanted element, text that is not XML, and a
  // known reply element one level too deep. Each must give 0 and leave the record as the second
  // parse left it, which is why the comparison is with second and not with the first dump.
  for (const std::string& broken : kBroken) {
    int r = parse(broken, &record);
    if (r != 0 || dump(record) != second) run.problem += " broken input changed the record: " + broken;
  }
  release(&record);
  return run;
}

// Nothing is reset between the parses here, so the reader itself must clear or replace what the
// first parse stored. A reader that does not has to go through Run with a reset of its own.
template <class R, class Init, class Parse, class Release>
ReaderRun Simple(const std::string& bytes, Init init, Parse parse, Release release) {
  return Run<R>(bytes, init, parse, [](const R& r) { return DumpRecord(r); }, [](R*) {}, release);
}

// Readers of a record of one kind and the usual entry function shape.
#define SIMPLE(Record, InitFn, ParseFn, ReleaseFn)                                                             \
  [](const std::string& b, const std::string&) {                                                               \
    return Simple<Record>(b, [](Record* r) { InitFn(r); },                                                     \
                          [](const std::string& s, Record* r) { return ParseFn(s.data(), Len(s), r); },        \
                          [](Record* r) { ReleaseFn(r); });                                                     \
  }

struct TextOut {
  char16_t* text;
};

// FreeText serves as both reset and release. The reader is given only the address of the pointer,
// so the first string is freed before the second parse can overwrite it.
ReaderRun SingleText(const std::string& bytes, int (*parse)(const void*, int, char16_t**)) {
  return Run<TextOut>(
      bytes, [](TextOut*) {}, [&](const std::string& s, TextOut* t) { return parse(s.data(), Len(s), &t->text); },
      [](const TextOut& t) {
        // An absent text prints as the bare word null and an empty one as a pair of quotes, so the
        // stored dump tells the two apart.
        return "text=" + (t.text ? "\"" + portal_support::Utf16ToUtf8(std::u16string(t.text)) + "\"" : std::string("null")) +
               "\n";
      },
      [](TextOut* t) { FreeText(&t->text); }, [](TextOut* t) { FreeText(&t->text); });
}

// One reply fills both lists. Held in one record they are dumped and compared together, so broken
// input that touched just one of them is still noticed.
struct Pair2 {
  tagPresentBookList given;
  tagPresentBookList received;
};

struct Bookmarks2 {
  tagSystemBookmarkList system;
  tagUserContentList user;
};

struct UserInfoOut {
  int total;
  CParameterList params;
};

// The two thin entry functions set their kind before reading and leave it set when the reply is not
// theirs (tested on its own); here the kind is put back so the rest of the record can be compared.
int UnbookKeepingKind(const void* bytes, int length, tagBookUpdateList* r) {
  // The declarators are evaluated from left to right, so kind is read before the parse can change
  // it.
  int kind = r->kind, result = ParseUnbookUpdateRsp(bytes, length, r);
  // After a successful read the reader's own value stays and shows in the dump. After broken input
  // the old value comes back, otherwise Run would report a changed record.
  if (!result) r->kind = kind;
  return result;
}

// A failed delete leaves kind at 1, so the value from before the call is put back here as well.
int DeleteMessageKeepingKind(const void* bytes, int length, tagMessageList* r) {
  int kind = r->kind, result = ParseDeleteMessageRsp(bytes, length, r);
  if (!result) r->kind = kind;
  return result;
}

// A chapter content reply: the record with its parts and neighbours, and the walk of its markup.
struct ChapterContentOut {
  tagChapterContent record;
  // The visitor's log from the last successful parse. The reset empties it, so the second parse
  // has to produce the same log again for the dumps to match.
  std::string walk;
};

std::string Quote(const char16_t* text) {
  return text ? "\"" + portal_support::Utf16ToUtf8(std::u16string(text)) + "\"" : std::string("null");
}

// Prints one chapter as a line of fields and then a line for each part. The chapter itself gets an
// empty indent and a neighbour two spaces, which puts the neighbour's parts at four. Changing a
// label or a space here means rewriting the stored dumps of the chapter content replies.
std::string DumpChapter(const tagChapterContent& c, const std::string& indent) {
  std::string s = indent + "chapterID=" + Quote(c.chapterID) + " chapterName=" + Quote(c.chapterName) +
                  " volumnName=" + Quote(c.volumnName) + " orderNum=" + std::to_string(c.orderNum) +
                  " type=" + std::to_string(c.type) + " typeAgain=" + std::to_string(c.typeAgain) +
                  " chargeMode=" + std::to_string(c.chargeMode) + " feeDescription=" + Quote(c.feeDescription) +
                  " productId=" + Quote(c.productId) + " fascicleID=" + Quote(c.fascicleID) +
                  " totalCount=" + std::to_string(c.totalCount) + " totalPage=" + std::to_string(c.totalPage) + "\n";
  for (int i = 0; i < c.PageList.m_nCount; ++i) {
    const tagChapterPart* p = static_cast<const tagChapterPart*>(c.PageList.GetAt(i));
    s += indent + "  part order=" + Quote(p->order) + " offset=" + std::to_string(p->offset) +
         " count=" + std::to_string(p->count) + "\n";
  }
  return s;
}

std::string DumpChapterContent(const ChapterContentOut& out) {
  const tagChapterContent& c = out.record;
  std::string s = "contentChargeMode=" + std::to_string(c.contentChargeMode) + " isFinished=" +
                  std::to_string(c.isFinished) + " description=" + Quote(c.description) +
                  " isMixed=" + std::to_string(c.isMixed) + "\n" + DumpChapter(c, "");
  // Neighbours are followed one step only: DumpChapter ignores pPrevChapter and pNextChapter, so
  // two chapters pointing at each other cannot make the dump loop. A missing neighbour prints
  // nothing, not even its heading.
  if (c.pPrevChapter) s += "prevChapter:\n" + DumpChapter(*c.pPrevChapter, "  ");
  if (c.pNextChapter) s += "nextChapter:\n" + DumpChapter(*c.pNextChapter, "  ");
  return s + "walk: " + out.walk + "\n";
}

ReaderRun ChapterContent(const std::string& bytes, int reload) {
  return Run<ChapterContentOut>(
      bytes, [](ChapterContentOut* o) { InitChapterContent(&o->record); },
      [reload](const std::string& s, ChapterContentOut* o) {
        RecordingVisitor v;
        int r = ParseGetChapterInfo2Rsp(s.data(), Len(s), &o->record, &v, reload);
        // The log is kept only when the parse succeeds. Calls made to the visitor before a failure
        // would otherwise replace the stored walk, and Run would report a change although the
        // record is intact.
        if (r) o->walk = v.log;
        return r;
      },
      DumpChapterContent, [](ChapterContentOut* o) { o->walk.clear(); },
      [](ChapterContentOut* o) { ReleaseChapterContent(&o->record); });
}

const std::map<std::string, ReaderFn>& Table() {
  // Built on the first call and kept for the rest of the run. The values are lambdas without
  // captures, since only those convert to the plain function pointer ReaderFn; what an entry needs
  // comes in through its two arguments or is fixed in its body, like the 0 or 1 given to
  // ChapterContent.
  static const std::map<std::string, ReaderFn> table = {
      {"Authenticate4Rsp", SIMPLE(tagAuthenticateResult, InitAuthenticateResult, ParseAuthenticate4Rsp,
                                  ReleaseAuthenticateResult)},
      {"CheckUpdateRsp",
       [](const std::string& b, const std::string&) {
         // ReleaseSignOnPair runs between the two parses here, while Authenticate4Rsp fills the
         // same record type through SIMPLE and gets no reset.
         return Run<tagAuthenticateResult>(
             b, InitAuthenticateResult,
             [](const std::string& s, tagAuthenticateResult* r) { return ParseCheckUpdateRsp(s.data(), Len(s), r); },
             [](const tagAuthenticateResult& r) { return DumpRecord(r); }, ReleaseSignOnPair, ReleaseAuthenticateResult);
       }},
      {"GetUserInfoRsp",
       [](const std::string& b, const std::string&) {
         // With no reset, params must come out of the second parse with the same entries and not
         // with twice as many.
         return Run<UserInfoOut>(
             b, [](UserInfoOut* o) { o->total = 0; },
             [](const std::string& s, UserInfoOut* o) { return ParseGetUserInfoRsp(s.data(), Len(s), &o->total, &o->params); },
             [](const UserInfoOut& o) { return "total=" + std::to_string(o.total) + "\n" + DumpRecord(o.params); },
             [](UserInfoOut*) {}, [](UserInfoOut* o) { o->params.Destroy(); });
       }},
      {"GetCatalogListRsp", SIMPLE(tagCatalogList, InitTitledList, ParseGetCatalogListRsp, ReleaseCatalogList)},
      {"GetCatalogList", SIMPLE(tagCatalogList, InitTitledList, ParseGetCatalogListRsp, ReleaseCatalogList)},
      {"GetCatalogInfoRsp", SIMPLE(tagBlockList, InitBlockList, ParseGetCatalogInfoRsp, ReleaseBlockList)},
      {"GetBlockContentRsp", SIMPLE(tagBlockList, InitBlockList, ParseGetBlockContentRsp, ReleaseBlockList)},
      {"GetBookRecommendInfoRsp",
       SIMPLE(tagBlockList, InitBlockList, ParseGetBookRecommendInfoRsp, ReleaseBlockList)},
      {"GetCatalogContentRsp",
       SIMPLE(tagCatalogContent, InitCatalogContent, ParseGetCatalogContentRsp, ReleaseCatalogContent)},
      {"GetRankTypeRsp", SIMPLE(tagRankTypeList, InitListPair, ParseGetRankType2Rsp, ReleaseRankTypeList)},
      {"GetSpecifiedRankRsp",
       SIMPLE(tagRankContentList, InitRankContentList, ParseGetSpecifiedRankRsp, ReleaseRankContentList)},
      {"GetContentInfoRsp", SIMPLE(tagContentInfo, InitContentInfo, ParseGetContentInfoRsp, ReleaseContentInfo)},
      {"GetSerialContentInfoRsp",
       SIMPLE(tagSerialContentList, InitTitledList, ParseGetSerialContentInfoRsp, ReleaseSerialContentList)},
      {"GetSerialInfoRsp", SIMPLE(tagSerialInfo, InitSerialInfo, ParseGetSerialInfoRsp, ReleaseSerialInfo)},
      {"GetChapterListRsp",
       [](const std::string& b, const std::string& path) {
         // The reader takes the stored reply file by its device path. A fixture named by its host path
         // is copied into a device root of its own first. Broken input goes through its text reader.
         std::unique_ptr<testsupport::TempDeviceRoot> root;
         // A path that starts with a backslash is already a device path and is used as it stands;
         // one like /fixtures/a.xml, or an empty one, leads to the copy. root is declared outside
         // the branch so that it lives until Run has returned.
         std::u16string file = portal_support::Utf8ToUtf16(path);
         if (path.empty() || path[0] != '\\') {
           root.reset(new testsupport::TempDeviceRoot);
           root->WriteFile("chapterlist.xml", b);
           file = u"\\chapterlist.xml";
         }
         return Run<tagChapterList>(
             b, InitChapterList,
             [&](const std::string& s, tagChapterList* r) {
               // Run passes its bytes on by reference, so comparing addresses tells the real reply
               // from a broken one. Both real parses read the file and the kBroken strings go to
               // the text reader. If Run copied the string, the real reply would take the text
               // path too.
               if (&s == &b) return ParseGetChapterListRsp(file.c_str(), r);
               std::u16string text = portal_support::Utf8ToUtf16(s);
               return ReadGetChapterListRsp(r, text.c_str(), static_cast<int>(text.size()));
             },
             [](const tagChapterList& r) { return DumpRecord(r); }, [](tagChapterList*) {}, ReleaseChapterList);
       }},
      {"GetChapterInfoRsp", SIMPLE(tagChapterInfo, InitChapterInfo, ParseGetChapterInfoRsp, ReleaseChapterInfo)},
      {"GetAuthorInfoRsp", SIMPLE(tagAuthorInfo, InitAuthorInfo, ParseGetAuthorInfoRsp, ReleaseAuthorInfo)},
      {"GetHotSearchInfoRsp",
       SIMPLE(tagHotSearchInfo, InitHotSearchInfo, ParseGetHotSearchInfoRsp, ReleaseHotSearchInfo)},
      {"GetNewsInfoRsp", SIMPLE(tagNewsInfo, InitNewsInfo, ParseGetNewsInfoRsp, ReleaseNewsInfo)},
      {"GetSkinListRsp", SIMPLE(tagSkinList, InitSystemBookmarkList, ParseGetSkinListRsp, ReleaseSkinList)},
      {"SearchContentRsp", SIMPLE(tagSearchResult, InitSystemBookmarkList, ParseSearchContentRsp, ReleaseSearchResult)},
      {"GetUserBookmarkRsp",
       SIMPLE(tagUserContentList, InitUserContentList, ParseGetUserBookmarkRsp, ReleaseUserContentList)},
      {"GetFavoriteRsp", SIMPLE(tagUserContentList, InitUserContentList, ParseGetFavoriteRsp, ReleaseUserContentList)},
      {"GetSubscriptionListRsp",
       SIMPLE(tagUserContentList, InitUserContentList, ParseGetSubscriptionListRsp, ReleaseUserContentList)},
      {"GetSystemBookmarkRsp",
       SIMPLE(tagSystemBookmarkList, InitSystemBookmarkList, ParseGetSystemBookmarkRsp, ReleaseSystemBookmarkList)},
      {"GetNewBookmarkRsp",
       [](const std::string& b, const std::string&) {
         return Run<Bookmarks2>(
             b,
             [](Bookmarks2* p) {
               InitSystemBookmarkList(&p->system);
               InitUserContentList(&p->user);
             },
             [](const std::string& s, Bookmarks2* p) { return ParseGetNewBookmarkRsp(s.data(), Len(s), &p->system, &p->user); },
             [](const Bookmarks2& p) { return "system:\n" + DumpRecord(p.system) + "user:\n" + DumpRecord(p.user); },
             [](Bookmarks2*) {},
             [](Bookmarks2* p) {
               ReleaseSystemBookmarkList(&p->system);
               ReleaseUserContentList(&p->user);
             });
       }},
      {"AddFavoriteRsp",
       [](const std::string& b, const std::string&) {
         // The start value -1 replaces the 0 from value-initialisation, so a reader that returned
         // without writing anything shows as favoriteValue=-1. An int owns nothing, hence the
         // empty reset and release.
         return Run<int>(
             b, [](int* v) { *v = -1; }, [](const std::string& s, int* v) { return ParseAddFavoriteRsp(s.data(), Len(s), v); },
             [](const int& v) { return "favoriteValue=" + std::to_string(v) + "\n"; }, [](int*) {}, [](int*) {});
       }},
      {"BookUpdateRsp", [](const std::string& b, const std::string&) { return SingleText(b, ParseBookUpdateRsp); }},
      {"SubscribeContentRsp",
       [](const std::string& b, const std::string&) { return SingleText(b, ParseSubscribeContentRsp); }},
      {"GetPresentBookInfoRsp",
       [](const std::string& b, const std::string&) { return SingleText(b, ParseGetPresentBookInfoRsp); }},
      {"PresentBookReqRsp", [](const std::string& b, const std::string&) { return SingleText(b, ParsePresentBookReqRsp); }},
      {"GetBookUpdateListRsp",
       SIMPLE(tagBookUpdateList, InitPresentBookList, ParseGetBookUpdateListRsp, ReleaseBookUpdateList)},
      {"UnbookUpdateRsp", SIMPLE(tagBookUpdateList, InitPresentBookList, UnbookKeepingKind, ReleaseBookUpdateList)},
      {"GetConsumeHistoryListRsp",
       SIMPLE(tagConsumeHistory, InitConsumeHistory, ParseGetConsumeHistoryListRsp, ReleaseConsumeHistory)},
      {"GetCatalogSubscriptionListRsp",
       SIMPLE(tagCatalogSubscriptionList, InitCatalogSubscriptionList, ParseGetCatalogSubscriptionListRsp,
              ReleaseCatalogSubscriptionList)},
      {"GetPresentBookListRsp",
       [](const std::string& b, const std::string&) {
         return Run<Pair2>(
             b,
             [](Pair2* p) {
               InitPresentBookList(&p->given);
               InitPresentBookList(&p->received);
             },
             [](const std::string& s, Pair2* p) {
               // Both lists have the same type, so the compiler would accept them the other way
               // round and just the dump would show it.
               return ParseGetPresentBookListRsp(s.data(), Len(s), &p->given, &p->received);
             },
             [](const Pair2& p) { return "given:\n" + DumpRecord(p.given) + "received:\n" + DumpRecord(p.received); },
             [](Pair2*) {},
             [](Pair2* p) {
               ReleasePresentBookList(&p->given);
               ReleasePresentBookList(&p->received);
             });
       }},
      {"GetMessageRsp", SIMPLE(tagMessageList, InitMessageList, ParseGetMessageRsp, ReleaseMessageList)},
      {"DeleteMessageRsp", SIMPLE(tagMessageList, InitMessageList, DeleteMessageKeepingKind, ReleaseMessageList)},
      {"GetCommentRsp", SIMPLE(tagCommentList, InitCommentList, ParseGetCommentRsp, ReleaseCommentList)},
      {"SubmitVoteRsp", SIMPLE(tagVoteResult, InitVoteResult, ParseSubmitVoteRsp, ReleaseVoteResult)},
      {"SubmitCommentVoteRsp", SIMPLE(tagVoteResult, InitVoteResult, ParseSubmitCommentVoteRsp, ReleaseVoteResult)},
      {"GetFascicleListRsp",
       [](const std::string& b, const std::string&) {
         // This reader takes the record first and the bytes after it, which does not fit SIMPLE,
         // so the entry calls Simple directly.
         return Simple<tagFascicleList>(
             b, InitFascicleList,
             [](const std::string& s, tagFascicleList* r) { return ParseGetFascicleListRsp(r, s.data(), Len(s)); },
             ReleaseFascicleList);
       }},
      {"GetContentProductInfoRsp",
       [](const std::string& b, const std::string&) {
         return Simple<tagContentProductInfo>(
             b, InitContentProductInfo,
             [](const std::string& s, tagContentProductInfo* r) {
               return ParseGetContentProductInfoRsp(r, s.data(), Len(s));
             },
             ReleaseContentProductInfo);
       }},
      {"GetChapterInfo2Rsp", [](const std::string& b, const std::string&) { return ChapterContent(b, 0); }},
      {"GetReloadChapterInfoRsp", [](const std::string& b, const std::string&) { return ChapterContent(b, 1); }},
      {"DownloadContentRsp",
       [](const std::string& b, const std::string&) {
         return Simple<tagDownloadInfo>(
             b, [](tagDownloadInfo* r) { *r = tagDownloadInfo{}; }, [](const std::string& s, tagDownloadInfo* r) { return ParseDownloadContentRsp(s.data(), Len(s), r); },
             [](tagDownloadInfo* r) { ReleaseDownloadInfo(r, 0); });
       }},
  };
  return table;
}

}  // namespace

// An unknown name gives a null function pointer, which must not be called. A non-empty name from
// FindReplyElementName needs no check, because it was looked up here before it was returned.
ReaderFn FindReader(const std::string& replyElement) {
  auto it = Table().find(replyElement);
  return it == Table().end() ? nullptr : it->second;
}

// Goes through the direct children of the document element in order. For a Response holding Other
// and then GetMessageRsp it gives GetMessageRsp; a reply element nested deeper is not found. Bytes
// that do not load give the same empty string as a reply without a known element.
std::string FindReplyElementName(const std::string& bytes) {
  CXmlDocument document;
  if (!document.LoadBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 1)) return "";
  const CXmlElement* root = document.GetRoot();
  for (int i = 0; i < CXmlDocument::GetChildCount(root); ++i) {
    const char16_t* name = CXmlDocument::GetName(CXmlDocument::GetChild(root, i));
    // Building a u16string from a null pointer is undefined, so a child without a name is passed
    // over first.
    if (!name) continue;
    std::string utf8 = portal_support::Utf16ToUtf8(std::u16string(name));
    if (FindReader(utf8)) return utf8;
  }
  return "";
}
