// The chapter content replies beyond their stored dumps: the reply element chosen by the reload flag,
// a record left untouched by a reply it cannot read, and the chapter list read into a catalogue.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/text.h"
#include "book/chapter_content_reply.h"
#include "book/chapter_records.h"
#include "recording_visitor.h"

namespace {

std::string Load(const std::string& fixture) {
  std::ifstream in(std::string(LECTORIA_SOURCE_DIR) + "/tools/portal/fixtures/" + fixture + ".xml", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string U(const char16_t* s) { return RecordingVisitor::U8(s); }

TEST(ChapterContentReply, ReloadFlagSelectsTheReplyAndFailuresKeepTheRecord) {
  std::string reload = Load("getReloadChapterInfo.C1001003");
  std::string plain = Load("getChapterInfo2.C1001001");
  tagChapterContent record;
  InitChapterContent(&record);
  RecordingVisitor v;
  ASSERT_EQ(1, ParseGetChapterInfo2Rsp(plain.data(), static_cast<int>(plain.size()), &record, &v, 0));
  EXPECT_EQ(2, record.PageList.m_nCount);
  // A preview reply is not a chapter reply, and the other way round: the record stays as it was.
  EXPECT_EQ(0, ParseGetChapterInfo2Rsp(reload.data(), static_cast<int>(reload.size()), &record, &v, 0));
  EXPECT_EQ(0, ParseGetChapterInfo2Rsp(plain.data(), static_cast<int>(plain.size()), &record, &v, 1));
  EXPECT_EQ("C1001001", U(record.chapterID));
  EXPECT_EQ(2, record.PageList.m_nCount);
  EXPECT_EQ(0, ParseGetChapterInfo2Rsp("\xff\xfe", 2, &record, &v, 0));
  EXPECT_EQ("C1001001", U(record.chapterID));
  RecordingVisitor preview;
  ASSERT_EQ(1, ParseGetChapterInfo2Rsp(reload.data(), static_cast<int>(reload.size()), &record, &preview, 1));
  EXPECT_EQ("C1001003", U(record.chapterID));
  EXPECT_EQ(0, record.PageList.m_nCount);  // the earlier parts went with the clear
  EXPECT_EQ("LB T(初雪落下的早晨，狐狸第一次敲了门。)", preview.log);
  ReleaseChapterContent(&record);
}

TEST(ChapterContentReply, ChapterListFillsTheCatalogueVolumesFirst) {
  std::string reply = Load("getChapterList.B1001");
  std::u16string text = host::Utf8ToUtf16(reply);
  tagBookCatalog catalog;
  InitBookCatalog(&catalog);
  ASSERT_EQ(1, ReadChapterList(&catalog, text.c_str(), static_cast<int>(text.size())));
  EXPECT_EQ(5, catalog.count);
  ASSERT_EQ(7, catalog.entries.m_nCount);
  std::string names;
  for (int i = 0; i < catalog.entries.m_nCount; ++i) {
    names += U(static_cast<tagCatalogEntry*>(catalog.entries.GetAt(i))->chapterName) + "|";
  }
  EXPECT_EQ("上卷 初雪|第一章 封山|第二章 脚印|第三章 初雪|下卷 春讯|第四章 狐狸的礼物|第五章 炉火|", names);
  tagCatalogEntry* third = FindCatalogEntry(&catalog, u"C1001003");
  ASSERT_NE(nullptr, third);
  EXPECT_EQ(2, third->chargeMode);
  EXPECT_EQ("P1001003", U(third->productId));
  ASSERT_NE(nullptr, catalog.pBookmark);
  EXPECT_EQ(1280, catalog.pBookmark->position);
  ASSERT_NE(nullptr, catalog.pLatestChapter);
  EXPECT_EQ("2024-02-29 18:00", U(catalog.pLatestChapter->updateTime));
  EXPECT_EQ("林栖", U(catalog.authorName));
  // Reading again replaces everything.
  ASSERT_EQ(1, ReadChapterList(&catalog, text.c_str(), static_cast<int>(text.size())));
  EXPECT_EQ(7, catalog.entries.m_nCount);
  DestroyBookCatalog(&catalog);
}

}  // namespace
