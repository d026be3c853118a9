// The chapter content replies: the record, the neighbours, then the markup of the part.
#include "reader/chapter_content_reply.h"

#include "core/xml_document.h"
#include "portal/reply_frame.h"
#include "reader/chapter_records.h"
#include "reader/markup_walker.h"

// Reads a chapter reply in two stages: first the record with its neighbouring chapters, then the
// chapter's markup, which is not stored here but walked with the caller's visitor. The reload flag
// changes only the name of the reply element looked for. Both stages run inside the callback,
// while the parsed reply is at hand.
int ReadGetChapterInfo2Rsp(const char16_t* text, int length, tagChapterContent* record, IMarkupVisitor* visitor,
                           int reload) {
  if (!record) return 0;
  return ReadReplyText(text, length, reload ? u"GetReloadChapterInfoRsp" : u"GetChapterInfo2Rsp",
                       [&](const CXmlElement* reply) {
                         ClearChapterContent(record);
                         record->contentChargeMode = ReadChildNumber(reply, u"contentChargeMode");
                         record->isFinished = ReadChildNumber(reply, u"isFinished");
                         record->description = CopyChildText(reply, u"description");
                         record->isMixed = ReadChildNumber(reply, u"isMixed");
                         const CXmlElement* chapter = CXmlDocument::FindElement(reply, u"ChapterInfo");
                         if (!chapter) chapter = CXmlDocument::FindElement(reply, u"chapterInfo");
                         // By now the record has been cleared and given the reply's own fields, so
                         // a 0 from here does not mean that the old chapter is still there.
                         if (!chapter) return 0;
                         ReadChapterContent(record, nullptr, chapter);
                         record->pPrevChapter =
                             CreateChapterContent(nullptr, CXmlDocument::FindElement(chapter, u"PrevChapter"));
                         record->pNextChapter =
                             CreateChapterContent(nullptr, CXmlDocument::FindElement(chapter, u"NextChapter"));
                         const char16_t* markup = CXmlDocument::GetText(CXmlDocument::FindElement(chapter, u"content"));
                         // A chapter without content text still counts as read; the visitor is
                         // simply not called from here.
                         if (!markup) return 1;
                         int n = 0;
                         while (markup[n]) ++n;
                         // A failed walk gives -1 with the record already filled, so callers must
                         // tell it from 1 and not just test for non-zero.
                         return ParseAndWalkMarkup(markup, n, visitor) ? 1 : -1;
                       });
}

int ParseGetChapterInfo2Rsp(const void* bytes, int length, tagChapterContent* record, IMarkupVisitor* visitor,
                            int reload) {
  return ParseReplyBytes(bytes, length, [&](const char16_t* text, int n) {
    return ReadGetChapterInfo2Rsp(text, n, record, visitor, reload);
  });
}
