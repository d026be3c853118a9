// The demo catalogue's online books beyond their fixture files: the pictures their chapters show
// (drawn when first asked for, never kept as binaries) and the chapters of a listed book that have no
// reply file of their own (made from the book's chapter list).
#pragma once
#include <string>

namespace portal_tool {

// A picture of a demo chapter by content path ("/read/<book>/<name>.png"); false for any other path.
bool DemoChapterPicture(const std::string& path, std::string* body);

// A getChapterInfo2 reply for a chapter named in the chapter list of its book
// (getChapterList.<content id>[.<paging>].xml of the fixture folder): its name, volume, neighbours
// and a few paragraphs of text, in one part. False when the book lists no such chapter, or when a
// later part is asked for.
bool DemoListedChapter(const std::string& fixtureDir, const std::string& contentId, const std::string& chapterId,
                       const std::string& part, std::string* body);

}  // namespace portal_tool
