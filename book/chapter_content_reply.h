// Readers of the chapter content replies (getChapterInfo2, getReloadChapterInfo and the paged order
// reply): the chapter record with its neighbours, and the part's markup, prepared and walked into
// the layout.
#pragma once

struct tagChapterContent;
class IMarkupVisitor;

// Reads a GetChapterInfo2Rsp (or, with reload, a GetReloadChapterInfoRsp) text into the record and
// walks its content into the visitor. 1 when the reply was read (and its markup walked, or it had no
// content); -1 when the reply was read but its markup does not parse (nothing was laid out); 0 when
// the text does not parse, the reply element is missing (record untouched) or it has neither
// ChapterInfo nor chapterInfo.
int ReadGetChapterInfo2Rsp(const char16_t* text, int length, tagChapterContent* record, IMarkupVisitor* visitor,
                           int reload);
// Decodes the UTF-8 reply and reads it as above; 0 when it cannot be decoded.
int ParseGetChapterInfo2Rsp(const void* bytes, int length, tagChapterContent* record, IMarkupVisitor* visitor,
                            int reload);
