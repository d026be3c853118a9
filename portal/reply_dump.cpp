// The record dump: texts quoted in UTF-8 with escapes (null when absent), numbers in decimal, one
// line of scalars per record or item, nested records and lists indented one step below.
#include "portal/reply_dump.h"

#include <cstdio>

#include "portal/account_replies.h"
#include "portal/catalog_replies.h"
#include "portal/chapter_replies.h"
#include "portal/content_info_reply.h"
#include "portal/list_replies.h"
#include "portal/order_replies.h"
#include "portal/parameter_list.h"
#include "portal/portal_support.h"
#include "portal/series_replies.h"
#include "portal/signon_replies.h"
#include "portal/user_list_replies.h"

namespace {

// Turns parsed reply records into indented text, with one DumpRecord overload per record type.
// Most overloads make a Writer, feed it fields in a fixed order, partly through the shared Write
// helpers, and return Finish(). Scalars gather as name=value tokens on a pending line; Sub, List
// and Items write that line out before they open a nested level, so the order of calls decides
// both line breaks and indentation. The callbacks capture the same Writer by reference and run
// before the call that takes them returns. The CParameterList overload builds its text by hand and
// shares only Quote.
class Writer {
 public:
  // An absent text gives name=null without quotes, while a text that reads null gives name="null",
  // so the two can be told apart.
  void Text(const char* name, const char16_t* value) { Add(name, Quote(value)); }
  void Int(const char* name, int value) { Add(name, std::to_string(value)); }
  // Shows only whether the pointer is set. An address would differ from run to run and make equal
  // records dump differently.
  void Ptr(const char* name, const void* value) { Add(name, value ? "set" : "null"); }

  // A nested record (null pointer: one "name=null" token).
  template <class T, class F>
  void Sub(const char* name, const T* record, F write) {
    // A null record stays a token on the current line: it neither breaks the line nor changes the
    // depth, and the scalars after it go on behind it.
    if (!record) {
      Add(name, "null");
      return;
    }
    // This Flush ends the parent's scalars; the one after the header is set puts "name:" on a line
    // of its own at the parent's depth.
    Flush();
    line_ = std::string(name) + ":";
    Flush();
    ++depth_;
    // Set by hand, because the Flush above took over depth_ before it was raised. Without this the
    // record's first line would stand level with its header.
    lineDepth_ = depth_;
    write(*record);
    // Without this the record's last tokens would stay pending and the parent's next scalar would
    // join their line.
    Flush();
    --depth_;
    // Brings the parent's next line back to the parent's depth; the Flush before it still saw the
    // depth of the record.
    lineDepth_ = depth_;
  }

  // A list of items of one type; null entries are shown as such.
  template <class T, class F>
  void List(const char* name, const CPtrArray* list, F write) {
    // An absent list gives name=null and an empty one the header name[0]:, so the dump keeps the
    // two apart.
    if (!list) {
      Add(name, "null");
      return;
    }
    // T has to be the type the list really holds: the static_cast checks nothing at run time.
    Items<T>(name, list->GetCount(), [&](int i) { return static_cast<const T*>(list->GetAt(i)); }, write);
  }

  template <class T, class Get, class F>
  void Items(const char* name, int count, Get get, F write) {
    // With n=1 pending at the top level, a list xs of one item with a=2 gives the lines "n=1",
    // "xs[1]:" and, two spaces in, "#0 a=2". A list inside that item puts its header four spaces
    // in.
    Flush();
    line_ = std::string(name) + "[" + std::to_string(count) + "]:";
    Flush();
    ++depth_;
    // A count of zero or below runs no round, so only the header with that count is written.
    for (int i = 0; i < count; ++i) {
      const T* item = get(i);
      // The "#i" line belongs to the list's level, while depth_ goes one deeper before write runs.
      // The item's first scalars thus share the "#i" line, and whatever is nested in the item is
      // indented below it.
      lineDepth_ = depth_;
      line_ = "#" + std::to_string(i);
      if (!item) {
        // A null entry keeps its number, so the numbers after it still match the positions in the
        // list.
        line_ += " null";
        Flush();
        continue;
      }
      ++depth_;
      write(*item);
      Flush();
      --depth_;
    }
    --depth_;
    // Scalars that follow the list start a new line at the depth the list was called from.
    lineDepth_ = depth_;
  }

  std::string Finish() {
    // The last scalars are still pending here and would be missing without this. A Writer that was
    // given nothing returns an empty string.
    Flush();
    return out_;
  }

  // Works byte by byte on the UTF-8 form and leaves bytes from 0x80 up as they are, so text
  // outside ASCII stays readable. Quotes, backslashes and control characters are escaped, which
  // keeps a value on one line and its end unmistakable: a"b comes out as "a\"b".
  static std::string Quote(const char16_t* value) {
    if (!value) return "null";
    std::string utf8 = portal_support::Utf16ToUtf8(std::u16string(value));
    std::string out = "\"";
    // Unsigned on purpose of the range test below: as a signed char, a byte from 0x80 up would be
    // negative and count as a control character.
    for (unsigned char c : utf8) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20 || c == 0x7f) {
            char buf[8];
            // The byte 0x1b becomes \x1b: four characters and the terminator, which fit the eight
            // bytes of buf.
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
          } else {
            out += static_cast<char>(c);
          }
      }
    }
    return out + "\"";
  }

 private:
  void Add(const char* name, const std::string& value) {
    // The space goes between tokens only, so a line has none at its end. Behind a pending "#0" the
    // first field gives "#0 name=value".
    if (!line_.empty()) line_ += ' ';
    line_ += name;
    line_ += '=';
    line_ += value;
  }
  void Flush() {
    // With nothing pending there is no blank line, and lineDepth_ stays as it was. That is why Sub
    // and Items set lineDepth_ themselves whenever they change depth_.
    if (line_.empty()) return;
    out_.append(static_cast<size_t>(lineDepth_) * 2, ' ');
    out_ += line_;
    out_ += '\n';
    line_.clear();
    lineDepth_ = depth_;
  }

  std::string out_;
  // The pending line without its indentation; empty means there is nothing to write.
  std::string line_;
  // The current nesting level, raised and lowered in pairs, so it is 0 again when the outermost
  // Sub or Items returns.
  int depth_ = 0;
  // The depth line_ will be written at. It is one less than depth_ while an item's "#i" line is
  // pending.
  int lineDepth_ = 0;
};

// Only adds tokens and leaves the line pending, so the same code serves a Sub in the
// tagChapterInfo dump and a list item under a volume.
void WriteChapterItem(Writer& w, const tagChapterItem& c) {
  w.Int("orderNum", c.orderNum);
  w.Text("chapterID", c.chapterID);
  w.Text("chapterName", c.chapterName);
  w.Int("type", c.type);
  w.Text("productId", c.productId);
  w.Int("chargeMode", c.chargeMode);
}

// Shared by the dumps of tagChapterList, tagContentInfo and tagUserContentList; a label or order
// changed here changes all three.
void WriteLastestChapter(Writer& w, const tagLastestChapter& c) {
  w.Text("chapterID", c.chapterID);
  w.Text("chapterName", c.chapterName);
  w.Text("volumnName", c.volumnName);
  w.Text("updateTime", c.updateTime);
}

// Serves a single bookmark under Sub as well as the bookmark lists of tagUserContentList, since
// the Writer and not this function holds the depth.
void WriteBookmark(Writer& w, const tagBookmark& b) {
  w.Text("bookmarkID", b.bookmarkID);
  w.Text("contentID", b.contentID);
  w.Int("contentType", b.contentType);
  w.Text("contentName", b.contentName);
  w.Text("chapterID", b.chapterID);
  w.Text("chapterName", b.chapterName);
  w.Int("position", b.position);
  w.Text("time", b.time);
  w.Text("smallLogo", b.smallLogo);
  w.Int("isUpdate", b.isUpdate);
  w.Int("chapterTotalTime", b.chapterTotalTime);
}

// Called at the top level, this puts "volumes[n]:" at the margin, each volume's "#i" line two
// spaces in, its "chapters[n]:" four and the chapter lines six.
void WriteVolumes(Writer& w, const CPtrArray& volumes) {
  w.List<tagVolumnInfo>("volumes", &volumes, [&](const tagVolumnInfo& v) {
    w.Text("volumnName", v.volumnName);
    w.List<tagChapterItem>("chapters", &v.chapters, [&](const tagChapterItem& c) { WriteChapterItem(w, c); });
  });
}

// Takes the label from the caller, because the same item type appears as contents, items and
// topContents. A null list gives one name=null token.
void WriteContentRefs(Writer& w, const char* name, const CPtrArray* list) {
  w.List<tagContentRef>(name, list, [&](const tagContentRef& r) {
    w.Text("contentID", r.contentID);
    w.Text("contentName", r.contentName);
  });
}

// Takes a pointer, as a block's parameters may be absent; an author's properties are a member and
// come by address.
void WriteNameValues(Writer& w, const char* name, const CPtrArray* list) {
  w.List<tagNameValue>(name, list, [&](const tagNameValue& p) {
    w.Text("name", p.name);
    w.Text("value", p.value);
  });
}

// Takes a reference, so the list itself cannot show as null; without comments the dump reads
// comments[0]:.
void WriteComments(Writer& w, const CPtrArray& comments) {
  w.List<tagCommentInfo>("comments", &comments, [&](const tagCommentInfo& c) {
    w.Text("commentID", c.commentID);
    w.Text("fromUser", c.fromUser);
    w.Text("nickName", c.nickName);
    w.Text("time", c.time);
    w.Text("content", c.content);
    w.Int("flowerValue", c.flowerValue);
    w.Int("eggValue", c.eggValue);
    w.Int("order", c.order);
    w.Int("isTop", c.isTop);
    w.Int("isCream", c.isCream);
  });
}

// Used for a block and for each content inside it. Both print the label "parameters", and only the
// indentation tells whose they are.
void WriteBlockParameters(Writer& w, const CPtrArray& list) {
  w.List<tagBlockParameter>("parameters", &list, [&](const tagBlockParameter& p) {
    w.Text("text", p.text);
    w.Text("name", p.name);
    w.Text("value", p.value);
    w.Text("updateTime", p.updateTime);
    // The image itself is not read; the dump tells set from null, with ownsImage printed beside it
    // as a number.
    w.Ptr("image", p.image);
    w.Int("ownsImage", p.ownsImage);
  });
}

// Starts at whatever depth the Writer has reached: "channels[n]:" stands at the margin in the dump
// of a tagCatalogList and two spaces in under the catalogList of a tagAuthenticateResult.
void WriteCatalogTree(Writer& w, const tagCatalogList& r) {
  w.Text("timestamp", r.timestamp);
  w.List<tagChannelInfo>("channels", &r.channels, [&](const tagChannelInfo& ch) {
    w.Text("channelID", ch.channelID);
    w.Text("channelName", ch.channelName);
    w.List<tagCatalogInfo>("catalogs", &ch.catalogs, [&](const tagCatalogInfo& c) {
      w.Text("catalogID", c.catalogID);
      w.Text("catalogName", c.catalogName);
      w.Text("catalogType", c.catalogType);
      w.Text("image", c.image);
      w.Int("isRecommend", c.isRecommend);
      w.Int("hasChildCatalog", c.hasChildCatalog);
      // The last level: a child is written with scalars only, so nothing here recurses and the
      // types fix how deep the dump goes.
      w.List<tagChildCatalog>("children", &c.children, [&](const tagChildCatalog& k) {
        w.Text("catalogID", k.catalogID);
        w.Text("catalogName", k.catalogName);
        w.Text("catalogType", k.catalogType);
        w.Int("isInCatalog", k.isInCatalog);
        w.Text("image", k.image);
      });
    });
  });
}

// Adds scalars only, so it fits behind a "#i" in the tagSystemBookmarkList dump and under a
// "content:" header in the tagUserContentList dump.
void WriteUserContent(Writer& w, const tagUserContent& c) {
  w.Text("contentID", c.contentID);
  w.Text("contentName", c.contentName);
  w.Int("contentType", c.contentType);
  w.Text("bigLogo", c.bigLogo);
  w.Text("smallLogo", c.smallLogo);
  w.Text("bookmarkID", c.bookmarkID);
  w.Text("chapterID", c.chapterID);
  w.Text("chapterName", c.chapterName);
  w.Int("position", c.position);
  w.Text("authorName", c.authorName);
  w.Int("isSerial", c.isSerial);
  w.Text("time", c.time);
  w.Int("isUpdate", c.isUpdate);
  w.Int("chapterTotalTime", c.chapterTotalTime);
}

// Shared by the list in tagFascicleList and the single fascicleInfo of tagContentProductInfo, so
// both show a fascicle in the same form.
void WriteFascicle(Writer& w, const tagFascicleInfo& f) {
  w.Text("fascicleID", f.fascicleID);
  w.Text("productID", f.productID);
  w.Text("feeDescription", f.feeDescription);
  w.Text("chargeDesc", f.chargeDesc);
  w.Int("isOrdered", f.isOrdered);
}

void WriteNewsItem(Writer& w, const tagNewsItem& n) {
  w.Text("newsID", n.newsID);
  w.Text("newsName", n.newsName);
  w.Text("time", n.time);
  w.Text("image", n.image);
  w.Text("content", n.content);
}

}  // namespace

// clientInfo, userInfo, pages and textAds are pointers and can show as null. bookmark, loginPage
// and catalogList are members passed by address, so their headers appear even when their fields
// are unset.
std::string DumpRecord(const tagAuthenticateResult& r) {
  Writer w;
  w.Sub("clientInfo", r.clientInfo, [&](const tagClientInfo& c) {
    w.Text("updateVersion", c.updateVersion);
    w.Text("updateURL", c.updateURL);
    w.Text("mustUpdate", c.mustUpdate);
    w.Text("updateMessage", c.updateMessage);
  });
  w.Sub("userInfo", r.userInfo, [&](const tagUserInfo& u) {
    w.Text("userID", u.userID);
    w.Text("pageID", u.pageID);
  });
  w.List<tagPageInfo>("pages", r.pages, [&](const tagPageInfo& p) {
    w.Text("pageID", p.pageID);
    w.Text("pageName", p.pageName);
  });
  // Where this lands depends on what came before: with the three pointers above null, the line
  // starts "clientInfo=null userInfo=null pages=null messageCount=".
  w.Int("messageCount", r.messageCount);
  w.Sub("bookmark", &r.bookmark, [&](const tagBookmark& b) { WriteBookmark(w, b); });
  w.List<tagTextAd>("textAds", r.textAds, [&](const tagTextAd& a) {
    w.Text("txtAdContent", a.txtAdContent);
    w.Text("txtBookId", a.txtBookId);
  });
  w.Text("catalogID", r.catalogID);
  w.Text("catalogName", r.catalogName);
  w.Text("ticketInfo", r.ticketInfo);
  w.Sub("loginPage", &r.loginPage, [&](const tagLoginPage& l) {
    w.Text("imageUrl", l.imageUrl);
    w.Text("imageId", l.imageId);
    w.Text("descrption", l.descrption);
  });
  w.Sub("catalogList", &r.catalogList, [&](const tagCatalogList& c) { WriteCatalogTree(w, c); });
  return w.Finish();
}

// One lambda writes all three chapters. With prevChapter and nextChapter null, their two tokens
// open the line that content and the fields after it continue.
std::string DumpRecord(const tagChapterInfo& r) {
  Writer w;
  auto chapter = [&](const tagChapterItem& c) { WriteChapterItem(w, c); };
  w.Sub("chapterInfo", r.chapterInfo, chapter);
  w.Sub("prevChapter", r.prevChapter, chapter);
  w.Sub("nextChapter", r.nextChapter, chapter);
  // The whole text goes on one line, however long, because Quote turns its line breaks into \n.
  w.Text("content", r.content);
  w.Text("description", r.description);
  w.Int("isMixed", r.isMixed);
  w.Text("audioBookDescription", r.audioBookDescription);
  return w.Finish();
}

std::string DumpRecord(const tagChapterList& r) {
  Writer w;
  w.Sub("bookmark", r.bookmark, [&](const tagBookmark& b) { WriteBookmark(w, b); });
  w.Sub("lastestChapter", r.lastestChapter, [&](const tagLastestChapter& c) { WriteLastestChapter(w, c); });
  // The stored count is printed as it is and the list header gives the number of entries held, so
  // a difference between the two is visible.
  w.Int("totalRecordCount", r.totalRecordCount);
  WriteVolumes(w, r.volumes);
  w.Text("authorID", r.authorID);
  w.Text("authorName", r.authorName);
  w.Text("bigLogo", r.bigLogo);
  w.Text("smallLogo", r.smallLogo);
  w.Text("description", r.description);
  return w.Finish();
}

// The scalars down to fascicleDesc share one line. A set lastestChapter ends it; a null one adds
// its token, and totalChapterCount follows on the same line until WriteVolumes flushes.
std::string DumpRecord(const tagContentInfo& r) {
  Writer w;
  w.Text("contentID", r.contentID);
  w.Text("contentName", r.contentName);
  w.Text("authorID", r.authorID);
  w.Text("authorName", r.authorName);
  w.Text("serialID", r.serialID);
  w.Text("serialName", r.serialName);
  w.Text("description", r.description);
  w.Text("longDescription", r.longDescription);
  w.Int("count", r.count);
  w.Int("contentType", r.contentType);
  w.Text("bigLogo", r.bigLogo);
  w.Text("smallLogo", r.smallLogo);
  w.Text("mark", r.mark);
  w.Int("clickValue", r.clickValue);
  w.Int("subscriptionValue", r.subscriptionValue);
  w.Int("commentValue", r.commentValue);
  w.Int("recommendedValue", r.recommendedValue);
  w.Int("flowerValue", r.flowerValue);
  w.Int("favoriteValue", r.favoriteValue);
  w.Int("readerValue", r.readerValue);
  w.Int("listenerValue", r.listenerValue);
  w.Int("totalTime", r.totalTime);
  w.Text("speaker", r.speaker);
  w.Int("canDownload", r.canDownload);
  w.Int("isSerial", r.isSerial);
  w.Int("canBookUpdate", r.canBookUpdate);
  w.Int("isFinished", r.isFinished);
  w.Int("isUpdate", r.isUpdate);
  w.Text("publisher", r.publisher);
  w.Text("isbn", r.isbn);
  w.Text("validity", r.validity);
  w.Text("infomation", r.infomation);
  // A text in this type, so it is quoted, while tagChapterItem and tagContentProductInfo hold a
  // number under the same name.
  w.Text("chargeMode", r.chargeMode);
  w.Text("chargeDesc", r.chargeDesc);
  w.Text("fascicleDesc", r.fascicleDesc);
  w.Sub("lastestChapter", r.lastestChapter, [&](const tagLastestChapter& c) { WriteLastestChapter(w, c); });
  w.Int("totalChapterCount", r.totalChapterCount);
  WriteVolumes(w, r.volumes);
  w.Int("serialContentCount", r.serialContentCount);
  w.Int("serialIsMore", r.serialIsMore);
  w.List<tagSerialContentItem>("serialContents", &r.serialContents, [&](const tagSerialContentItem& s) {
    w.Text("text", s.text);
    w.Text("contentID", s.contentID);
    w.Text("contentName", s.contentName);
    w.Int("isLastest", s.isLastest);
  });
  w.List<tagContentBlock>("blocks", &r.blocks, [&](const tagContentBlock& b) {
    w.Text("blockName", b.blockName);
    w.Int("isMore", b.isMore);
    WriteContentRefs(w, "contents", &b.contents);
    // Can be null, unlike contents. The token parameters=null then gets a line of its own below
    // the block's contents.
    WriteNameValues(w, "parameters", b.parameters);
  });
  WriteComments(w, r.comments);
  return w.Finish();
}

std::string DumpRecord(const tagBlockList& r) {
  Writer w;
  w.Int("totalRecordCount", r.totalRecordCount);
  w.Text("catalogType", r.catalogType);
  if (!r.blocks) {
    // Gives the token blocks=null, the same as List prints for an absent list.
    w.Ptr("blocks", nullptr);
  } else {
    const tagBlockArray& a = *r.blocks;
    // The blocks sit in a plain array with its own count, not in a CPtrArray, so Items is called
    // directly. If items is null while count is 2, the getter yields null for both and the dump
    // shows "#0 null" and "#1 null".
    w.Items<tagBlockInfo>("blocks", a.count, [&](int i) { return a.items ? a.items[i] : nullptr; },
                          [&](const tagBlockInfo& b) {
                            w.Text("text", b.text);
                            w.Text("blockID", b.blockID);
                            w.Text("blockType", b.blockType);
                            w.Text("blockName", b.blockName);
                            w.Int("isMore", b.isMore);
                            w.Text("catalogId", b.catalogId);
                            w.List<tagBlockContent>("contents", &b.contents, [&](const tagBlockContent& c) {
                              w.Text("contentID", c.contentID);
                              WriteBlockParameters(w, c.parameters);
                            });
                            WriteBlockParameters(w, b.parameters);
                          });
  }
  return w.Finish();
}

std::string DumpRecord(const tagCatalogList& r) {
  Writer w;
  WriteCatalogTree(w, r);
  return w.Finish();
}

std::string DumpRecord(const tagCatalogContent& r) {
  Writer w;
  w.Text("description", r.description);
  w.Int("catalogType", r.catalogType);
  w.Int("isOrder", r.isOrder);
  w.Int("totalRecordCount", r.totalRecordCount);
  w.List<tagCatalogContentItem>("contents", &r.contents, [&](const tagCatalogContentItem& c) {
    w.Text("contentID", c.contentID);
    w.Text("contentName", c.contentName);
    w.Text("recommend", c.recommend);
    // A number in this type; the same label carries a quoted text in a catalog and set or null in
    // a block parameter.
    w.Int("image", c.image);
  });
  return w.Finish();
}

// The two lists are written one after the other at the same depth; nothing pairs their entries by
// position.
std::string DumpRecord(const tagRankTypeList& r) {
  Writer w;
  w.List<tagRankInfo>("ranks", &r.ranks, [&](const tagRankInfo& k) {
    w.Int("catalogID", k.catalogID);
    w.Int("rankType", k.rankType);
    w.Text("rankName", k.rankName);
  });
  w.List<tagRankTime>("rankTimes", &r.rankTimes, [&](const tagRankTime& t) {
    w.Int("rankTimeID", t.rankTimeID);
    w.Text("rankTimeName", t.rankTimeName);
  });
  return w.Finish();
}

std::string DumpRecord(const tagRankContentList& r) {
  Writer w;
  w.Int("totalRecordCount", r.totalRecordCount);
  w.List<tagRankContent>("contents", &r.contents, [&](const tagRankContent& c) {
    w.Text("contentID", c.contentID);
    w.Text("contentName", c.contentName);
    // Held as text, so it is printed exactly as stored and in quotes, with no conversion to a
    // number.
    w.Text("rankValue", c.rankValue);
    w.Text("updateTime", c.updateTime);
  });
  return w.Finish();
}

std::string DumpRecord(const tagHotSearchInfo& r) {
  Writer w;
  WriteContentRefs(w, "topContents", &r.topContents);
  auto words = [&](const char* name, const CPtrArray& list) {
    // These lists hold bare strings, not records. With T as char16_t, an item is the first
    // character of a text.
    w.Items<char16_t>(name, list.GetCount(), [&](int i) { return static_cast<const char16_t*>(list.GetAt(i)); },
                      [&](const char16_t& word) { w.Text("word", &word); });
  };
  words("contentSearches", r.contentSearches);
  words("authorSearches", r.authorSearches);
  return w.Finish();
}

std::string DumpRecord(const tagSkinList& r) {
  Writer w;
  w.Int("totalRecordCount", r.totalRecordCount);
  w.List<tagSkinInfo>("skins", &r.skins, [&](const tagSkinInfo& s) {
    w.Int("id", s.id);
    w.Text("name", s.name);
    w.Text("url", s.url);
  });
  return w.Finish();
}

std::string DumpRecord(const tagSearchResult& r) {
  Writer w;
  w.Int("totalRecordCount", r.totalRecordCount);
  w.List<tagContentSummary>("results", &r.results, [&](const tagContentSummary& s) {
    w.Text("contentID", s.contentID);
    w.Text("name", s.name);
    w.Text("authorID", s.authorID);
    w.Text("authorName", s.authorName);
    w.Text("description", s.description);
  });
  return w.Finish();
}

std::string DumpRecord(const tagBookUpdateList& r) {
  Writer w;
  // Printed as the raw number, with no mapping to a name, so an unexpected value shows up
  // unchanged.
  w.Int("kind", r.kind);
  w.Int("totalRecordCount", r.totalRecordCount);
  w.List<tagUpdateItem>("items", &r.items, [&](const tagUpdateItem& u) {
    w.Text("contentID", u.contentID);
    w.Text("contentName", u.contentName);
    w.Int("contentType", u.contentType);
  });
  return w.Finish();
}

std::string DumpRecord(const tagCommentList& r) {
  Writer w;
  w.Int("totalRecordCount", r.totalRecordCount);
  WriteComments(w, r.comments);
  return w.Finish();
}

// Has no nested part, so the whole dump is one line, written by the Flush in Finish.
std::string DumpRecord(const tagVoteResult& r) {
  Writer w;
  w.Int("kind", r.kind);
  w.Text("contentID", r.contentID);
  w.Text("commentID", r.commentID);
  w.Int("flowerValue", r.flowerValue);
  w.Int("eggValue", r.eggValue);
  return w.Finish();
}

std::string DumpRecord(const tagConsumeHistory& r) {
  Writer w;
  w.Text("couponInfo", r.couponInfo);
  // Fees are printed as the integers stored, with no unit or decimal point added, and the total is
  // not summed from the records.
  w.Int("totalFee", r.totalFee);
  w.Int("totalCouponFee", r.totalCouponFee);
  w.Int("totalRecordCount", r.totalRecordCount);
  w.List<tagConsumeRecord>("records", &r.records, [&](const tagConsumeRecord& c) {
    w.Int("chargeMode", c.chargeMode);
    w.Text("catalogID", c.catalogID);
    w.Text("contentID", c.contentID);
    w.Text("contentName", c.contentName);
    w.Int("fee", c.fee);
    w.Int("couponFee", c.couponFee);
    w.Text("time", c.time);
  });
  return w.Finish();
}

std::string DumpRecord(const tagCatalogSubscriptionList& r) {
  Writer w;
  w.Int("totalRecordCount", r.totalRecordCount);
  w.List<tagCatalogSubscription>("subscriptions", &r.subscriptions, [&](const tagCatalogSubscription& s) {
    w.Int("parentCatalogID", s.parentCatalogID);
    w.Text("parentCatalogName", s.parentCatalogName);
    w.Text("catalogID", s.catalogID);
    w.Text("catalogName", s.catalogName);
    w.Text("image", s.image);
    w.Int("fee", s.fee);
  });
  // Comes after the list, so a null recommend stands as recommend=null on a line of its own at the
  // margin.
  w.Sub("recommend", r.recommend, [&](const tagRecommendCatalog& c) {
    w.Text("Recommend2", c.Recommend2);
    w.Text("Recommend5", c.Recommend5);
  });
  return w.Finish();
}

std::string DumpRecord(const tagPresentBookList& r) {
  Writer w;
  w.Int("kind", r.kind);
  w.Int("totalRecordCount", r.totalRecordCount);
  w.List<tagPresentBook>("items", &r.items, [&](const tagPresentBook& b) {
    w.Text("contentId", b.contentId);
    w.Text("contentName", b.contentName);
    w.Text("time", b.time);
    w.Text("phone", b.phone);
  });
  return w.Finish();
}

std::string DumpRecord(const tagMessageList& r) {
  Writer w;
  w.Int("kind", r.kind);
  w.Int("totalRecordCount", r.totalRecordCount);
  // The stored number; it is not counted from the isRead values of the messages below.
  w.Int("unreadRecordCount", r.unreadRecordCount);
  w.List<tagMessage>("messages", &r.messages, [&](const tagMessage& m) {
    w.Text("messageID", m.messageID);
    w.Int("messageType", m.messageType);
    w.Int("isRead", m.isRead);
    w.Text("fromUser", m.fromUser);
    w.Text("fromUserName", m.fromUserName);
    w.Text("time", m.time);
    w.Text("content", m.content);
    w.Text("head", m.head);
    w.Text("tail", m.tail);
    w.Text("linkTarget", m.linkTarget);
    w.Text("linkText", m.linkText);
    w.Text("leaveWord", m.leaveWord);
  });
  return w.Finish();
}

std::string DumpRecord(const tagSystemBookmarkList& r) {
  Writer w;
  w.Int("totalRecordCount", r.totalRecordCount);
  // The fields go straight on the "#i" line, with no "content:" header between as in
  // tagUserContentList.
  w.List<tagUserContent>("items", &r.items, [&](const tagUserContent& c) { WriteUserContent(w, c); });
  return w.Finish();
}

std::string DumpRecord(const tagUserContentList& r) {
  Writer w;
  w.Int("isFavorite", r.isFavorite);
  w.Int("isSubscription", r.isSubscription);
  w.Int("totalRecordCount", r.totalRecordCount);
  w.List<tagUserContentItem>("items", &r.items, [&](const tagUserContentItem& item) {
    // A set content leaves "#i" alone on its line, as Sub flushes before its header. If content
    // and lastestChapter are both null, the line reads "#0 content=null lastestChapter=null" and
    // the bookmarks header follows below.
    w.Sub("content", item.content, [&](const tagUserContent& c) { WriteUserContent(w, c); });
    w.Sub("lastestChapter", item.lastestChapter, [&](const tagLastestChapter& c) { WriteLastestChapter(w, c); });
    w.List<tagBookmark>("bookmarks", &item.bookmarks, [&](const tagBookmark& b) { WriteBookmark(w, b); });
  });
  return w.Finish();
}

std::string DumpRecord(const tagSerialContentList& r) {
  Writer w;
  w.Int("totalRecordCount", r.totalRecordCount);
  w.List<tagSeriesItem>("items", &r.items, [&](const tagSeriesItem& s) {
    w.Text("contentID", s.contentID);
    w.Text("contentName", s.contentName);
    w.Text("bigLogo", s.bigLogo);
    w.Text("smallLogo", s.smallLogo);
    w.Int("isLastest", s.isLastest);
  });
  return w.Finish();
}

std::string DumpRecord(const tagSerialInfo& r) {
  Writer w;
  w.Int("totalRecordCount", r.totalRecordCount);
  // A member passed by address, so the header appears even if its three texts are null.
  w.Sub("serialContent", &r.serialContent, [&](const tagSerialContent& s) {
    w.Text("serialID", s.serialID);
    w.Text("serialName", s.serialName);
    w.Text("description", s.description);
  });
  WriteContentRefs(w, "items", &r.items);
  return w.Finish();
}

std::string DumpRecord(const tagAuthorInfo& r) {
  Writer w;
  w.Text("authorID", r.authorID);
  w.Text("authorName", r.authorName);
  WriteNameValues(w, "properties", &r.properties);
  w.Int("totalRecordCount", r.totalRecordCount);
  WriteContentRefs(w, "items", &r.items);
  return w.Finish();
}

// The neighbours come first and may be null; the item itself is a member and is written last, so
// it has a header in every dump.
std::string DumpRecord(const tagNewsInfo& r) {
  Writer w;
  auto item = [&](const tagNewsItem& n) { WriteNewsItem(w, n); };
  w.Sub("lastNewsInfo", r.lastNewsInfo, item);
  w.Sub("nextNewsInfo", r.nextNewsInfo, item);
  w.Sub("newsInfo", &r.newsInfo, item);
  return w.Finish();
}

std::string DumpRecord(const tagFascicleList& r) {
  Writer w;
  w.Int("totalRecordCount", r.totalRecordCount);
  // fascicles is a pointer: when null, its token joins the totalRecordCount line instead of
  // starting a list.
  w.List<tagFascicleInfo>("fascicles", r.fascicles, [&](const tagFascicleInfo& f) { WriteFascicle(w, f); });
  return w.Finish();
}

// Each of the four nested parts is optional and tested on its own. With all of them null the dump
// is a single line, from isOrdered to isMixed.
std::string DumpRecord(const tagContentProductInfo& r) {
  Writer w;
  w.Int("isOrdered", r.isOrdered);
  w.Int("chargeMode", r.chargeMode);
  w.Text("couponInfo", r.couponInfo);
  w.Sub("productInfo", r.productInfo, [&](const tagProductInfo& p) {
    w.Text("productID", p.productID);
    w.Text("feeDescription", p.feeDescription);
    w.Text("chargeDesc", p.chargeDesc);
  });
  w.Sub("catalogInfo", r.catalogInfo, [&](const tagProductCatalog& c) {
    w.Text("catalogID", c.catalogID);
    w.Int("catalogType", c.catalogType);
    w.Text("catalogName", c.catalogName);
    w.Text("feeDescription", c.feeDescription);
    w.Text("chargeDesc", c.chargeDesc);
  });
  w.List<tagBatchProductInfo>("batchProducts", r.batchProducts, [&](const tagBatchProductInfo& b) {
    w.Int("serialCount", b.serialCount);
    w.Text("feeDescription", b.feeDescription);
    w.Text("chargeDesc", b.chargeDesc);
  });
  w.Sub("fascicleInfo", r.fascicleInfo, [&](const tagFascicleInfo& f) { WriteFascicle(w, f); });
  w.Text("chargeText", r.chargeText);
  w.Int("isMixed", r.isMixed);
  return w.Finish();
}

std::string DumpRecord(const tagDownloadInfo& r) {
  Writer w;
  w.Text("url", r.url);
  w.Int("size", r.size);
  w.Text("mimeType", r.mimeType);
  w.Text("transactionId", r.transactionId);
  return w.Finish();
}

// Repeats the Writer's layout by hand, as the pairs come from NameAt and ValueAt rather than from
// item pointers. One pair a and 1 gives "parameters[1]:" and, two spaces in, #0 name="a"
// value="1"; an empty list gives only "parameters[0]:".
std::string DumpRecord(const CParameterList& r) {
  std::string out = "parameters[" + std::to_string(r.GetSize()) + "]:\n";
  for (int i = 0; i < r.GetSize(); ++i) {
    out += "  #" + std::to_string(i) + " name=" + Writer::Quote(r.NameAt(i)) + " value=" + Writer::Quote(r.ValueAt(i)) +
           "\n";
  }
  return out;
}
