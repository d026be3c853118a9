// Compact text of any reply record: one line of scalar fields per record or list item, nested
// records and lists indented below. Used to compare parsed replies with stored expectations and to
// look at what a reply held.
#pragma once

#include <string>

// Offers a single function name, DumpRecord, for the reply records listed here, and the compiler
// picks the overload from the static type of the argument. The record types are only
// forward-declared, so including this header brings in none of their definitions. A caller that
// merely passes a reference on needs nothing more, while one that creates a record or reads its
// fields must include the definition as well.
struct tagAuthenticateResult;
struct tagChapterInfo;
struct tagChapterList;
struct tagContentInfo;
struct tagBlockList;
struct tagCatalogList;
struct tagCatalogContent;
struct tagRankTypeList;
struct tagRankContentList;
struct tagHotSearchInfo;
struct tagSkinList;
struct tagSearchResult;
struct tagBookUpdateList;
struct tagCommentList;
struct tagVoteResult;
struct tagConsumeHistory;
struct tagCatalogSubscriptionList;
struct tagPresentBookList;
struct tagMessageList;
struct tagSystemBookmarkList;
struct tagUserContentList;
struct tagSerialContentList;
struct tagSerialInfo;
struct tagAuthorInfo;
struct tagNewsInfo;
struct tagFascicleList;
struct tagContentProductInfo;
struct tagDownloadInfo;
class CParameterList;

// The record comes in by const reference, so a caller holding a pointer must rule out null before
// dereferencing it. The returned string owns its characters and stays usable after the record is
// gone.
std::string DumpRecord(const tagAuthenticateResult& r);
std::string DumpRecord(const tagChapterInfo& r);
std::string DumpRecord(const tagChapterList& r);
std::string DumpRecord(const tagContentInfo& r);
std::string DumpRecord(const tagBlockList& r);
std::string DumpRecord(const tagCatalogList& r);
std::string DumpRecord(const tagCatalogContent& r);
std::string DumpRecord(const tagRankTypeList& r);
std::string DumpRecord(const tagRankContentList& r);
std::string DumpRecord(const tagHotSearchInfo& r);
std::string DumpRecord(const tagSkinList& r);
std::string DumpRecord(const tagSearchResult& r);
std::string DumpRecord(const tagBookUpdateList& r);
std::string DumpRecord(const tagCommentList& r);
std::string DumpRecord(const tagVoteResult& r);
std::string DumpRecord(const tagConsumeHistory& r);
std::string DumpRecord(const tagCatalogSubscriptionList& r);
std::string DumpRecord(const tagPresentBookList& r);
std::string DumpRecord(const tagMessageList& r);
std::string DumpRecord(const tagSystemBookmarkList& r);
std::string DumpRecord(const tagUserContentList& r);
std::string DumpRecord(const tagSerialContentList& r);
std::string DumpRecord(const tagSerialInfo& r);
std::string DumpRecord(const tagAuthorInfo& r);
std::string DumpRecord(const tagNewsInfo& r);
std::string DumpRecord(const tagFascicleList& r);
std::string DumpRecord(const tagContentProductInfo& r);
std::string DumpRecord(const tagDownloadInfo& r);
// A further record type needs both a forward declaration above and its own overload here.
std::string DumpRecord(const CParameterList& r);
