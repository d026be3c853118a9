// The chapter content replies: the record, the neighbours, then the markup of the part.
#include "book/chapter_content_reply.h"

#include "core/xml_document.h"
#include "portal/reply_frame.h"
#include "book/chapter_records.h"
#include "book/markup_walker.h"

// Turns a chapter reply into a filled record and a laid-out part. The bytes are decoded to UTF-16
// text, the reply element that the reload flag selects is looked up, its fields and both
// neighbours go into the record, and the content markup is walked into the visitor last. Because
// of that order, a markup failure (-1) leaves a filled record behind. A null record ends the read
// before any parsing.
int ReadGetChapterInfo2Rsp(const char16_t* text, int length, tagChapterContent* record, IMarkupVisitor* visitor,
                           int reload) {
  if (!record) return 0;
  return ReadReplyText(text, length, reload ? u"GetReloadChapterInfoRsp" : u"GetChapterInfo2Rsp",
                       [&](const CXmlElement* reply) {
                         // Clearing waits until the reply element is found, so a text without it
                         // keeps the old record. A reply with neither chapter element still
                         // returns 0, but by then the record is cleared and its top fields are
                         // replaced.
                         ClearChapterContent(record);
                         const CXmlElement* chapter = nullptr;
                         const CXmlElement* lowerChapter = nullptr;
                         ReadChildFields(reply, {NumberField(u"contentChargeMode", &record->contentChargeMode),
                                                 NumberField(u"isFinished", &record->isFinished),
                                                 TextField(u"description", &record->description),
                                                 NumberField(u"isMixed", &record->isMixed),
                                                 ElementField(u"ChapterInfo", &chapter),
                                                 ElementField(u"chapterInfo", &lowerChapter)});
                         // When a reply holds both spellings, ChapterInfo wins.
                         if (!chapter) chapter = lowerChapter;
                         if (!chapter) return 0;
                         ReadChapterContent(record, nullptr, chapter);
                         const CXmlElement* prev = nullptr;
                         const CXmlElement* next = nullptr;
                         const CXmlElement* content = nullptr;
                         ReadChildFields(chapter, {ElementField(u"PrevChapter", &prev),
                                                   ElementField(u"NextChapter", &next),
                                                   ElementField(u"content", &content)});
                         record->pPrevChapter = CreateChapterContent(nullptr, prev);
                         record->pNextChapter = CreateChapterContent(nullptr, next);
                         const char16_t* markup = CXmlDocument::GetText(content);
                         // A reply without content still counts as read: the visitor is left alone
                         // and the neighbours are already set.
                         if (!markup) return 1;
                         int n = 0;
                         while (markup[n]) ++n;
                         return ParseAndWalkMarkup(markup, n, visitor) ? 1 : -1;
                       });
}

int ParseGetChapterInfo2Rsp(const void* bytes, int length, tagChapterContent* record, IMarkupVisitor* visitor,
                            int reload) {
  // Here n is the length of the decoded text, while the outer length counts bytes.
  return ParseReplyBytes(bytes, length, [&](const char16_t* text, int n) {
    return ReadGetChapterInfo2Rsp(text, n, record, visitor, reload);
  });
}
