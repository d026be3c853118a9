// The pooled storage of long lists: the comment page and the catalogue list read every item as the
// heap-allocated reading did, whatever the list's length (from an empty list to one that takes
// several large blocks), a record read again frees what it held, and the blocks of a long list are
// kept for the next one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "portal/catalog_replies.h"
#include "portal/list_replies.h"
#include "portal/portal_support.h"
#include "portal/reply_pool.h"

namespace {

std::string U8(const char16_t* s) { return s ? portal_support::Utf16ToUtf8(std::u16string(s)) : "(null)"; }

// Comment i: every seventh lacks its nick name, every eleventh has an empty content, the texts grow
// with i so that items and texts of many sizes share the blocks.
std::string CommentPage(int items) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetCommentRsp><totalRecordCount>" +
                  std::to_string(items) + "</totalRecordCount><CommentList>";
  for (int i = 0; i < items; ++i) {
    s += "<Comment><commentID>CM" + std::to_string(i) + "</commentID><fromUser>86" + std::to_string(i) +
         "</fromUser>" + (i % 7 ? "<nickName>读者" + std::to_string(i % 13) + "</nickName>" : "") +
         "<time>2024-03-01</time><content>" + (i % 11 ? "好看" + std::string(size_t(i % 40), 'x') : "") +
         "</content><flowerValue>" + std::to_string(i % 5) + "</flowerValue><order>" + std::to_string(i) +
         "</order></Comment>";
  }
  return s + "</CommentList></GetCommentRsp></Response>";
}

void ExpectComment(const tagCommentList& list, int i) {
  const auto* c = static_cast<const tagCommentInfo*>(list.comments.GetAt(i));
  ASSERT_NE(c, nullptr) << i;
  EXPECT_EQ(U8(c->commentID), "CM" + std::to_string(i));
  EXPECT_EQ(U8(c->fromUser), "86" + std::to_string(i));
  EXPECT_EQ(U8(c->nickName), i % 7 ? "读者" + std::to_string(i % 13) : "(null)");
  EXPECT_EQ(U8(c->time), "2024-03-01");
  // An element without character data gives a null text.
  EXPECT_EQ(U8(c->content), i % 11 ? "好看" + std::string(size_t(i % 40), 'x') : "(null)");
  EXPECT_EQ(c->flowerValue, i % 5);
  EXPECT_EQ(c->eggValue, 0);
  EXPECT_EQ(c->order, i);
}

TEST(LongListStorage, CommentPagesOfEveryLengthReadWhole) {
  tagCommentList list;
  InitCommentList(&list);
  // The same record read again and again: each reading frees what the last one left.
  for (int items : {0, 1, 3, 500, 60000, 2}) {
    const std::string page = CommentPage(items);
    ASSERT_EQ(1, ParseGetCommentRsp(page.data(), int(page.size()), &list)) << items;
    ASSERT_EQ(list.comments.GetCount(), items);
    EXPECT_EQ(list.totalRecordCount, items);
    for (int i = 0; i < items; i += items > 1000 ? 997 : 1) ExpectComment(list, i);
    if (items > 0) ExpectComment(list, items - 1);
  }
  ReleaseCommentList(&list);
  EXPECT_EQ(list.pool, nullptr);
  EXPECT_EQ(list.comments.GetCount(), 0);
}

TEST(LongListStorage, CatalogueListsReadWholeAndKeepTheirBlocks) {
  auto reply = [](int items) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetCatalogContentRsp>"
                    "<description>长列表</description><ContentInfoList>";
    for (int i = 0; i < items; ++i) {
      s += "<ContentInfo><contentID>B" + std::to_string(i) + "</contentID><contentName>第" + std::to_string(i) +
           "本书</contentName>" + (i % 3 ? "<recommend>推荐</recommend>" : "") + "<image>" + std::to_string(i % 50) +
           "</image></ContentInfo>";
    }
    return s + "</ContentInfoList></GetCatalogContentRsp></Response>";
  };
  const std::string longList = reply(80000), shortList = reply(4);
  for (int round = 0; round < 2; ++round) {
    tagCatalogContent record;
    InitCatalogContent(&record);
    ASSERT_EQ(1, ParseGetCatalogContentRsp(longList.data(), int(longList.size()), &record));
    ASSERT_EQ(record.contents.GetCount(), 80000);
    EXPECT_EQ(U8(record.description), "长列表");
    for (int i : {0, 1, 2, 41234, 79999}) {
      const auto* item = static_cast<const tagCatalogContentItem*>(record.contents.GetAt(i));
      EXPECT_EQ(U8(item->contentID), "B" + std::to_string(i));
      EXPECT_EQ(U8(item->contentName), "第" + std::to_string(i) + "本书");
      EXPECT_EQ(U8(item->recommend), i % 3 ? "推荐" : "(null)");
      EXPECT_EQ(item->image, i % 50);
    }
    // A short list read into the same record after it.
    ASSERT_EQ(1, ParseGetCatalogContentRsp(shortList.data(), int(shortList.size()), &record));
    ASSERT_EQ(record.contents.GetCount(), 4);
    EXPECT_EQ(U8(static_cast<const tagCatalogContentItem*>(record.contents.GetAt(3))->contentID), "B3");
    ReleaseCatalogContent(&record);
    // The long list's large blocks wait for the next long reply; a second round takes them again.
    EXPECT_GT(CReplyPool::KeptBlocksForTest(), 0) << round;
  }
}

TEST(LongListStorage, ItemsAndTextsShareBlocksWithoutOverlap) {
  CReplyPool* pool = CReplyPool::Create(0);
  ASSERT_NE(pool, nullptr);
  struct Item {
    long long a, b;
  };
  std::vector<std::pair<Item*, char16_t*>> taken;
  std::vector<std::u16string> texts;
  for (int i = 0; i < 20000; ++i) texts.push_back(std::u16string(size_t(i % 97), char16_t(u'a' + i % 26)));
  // One text longer than any block the pool would choose.
  texts[777] = std::u16string(3u << 20, u'z');
  for (int i = 0; i < 20000; ++i) {
    Item* item = static_cast<Item*>(pool->Take(sizeof(Item)));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(item) % alignof(Item), 0u);
    EXPECT_EQ(item->a, 0);
    item->a = i, item->b = -i;
    taken.push_back({item, pool->CopyText(texts[size_t(i)].c_str())});
  }
  EXPECT_EQ(pool->CopyText(nullptr), nullptr);
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(taken[size_t(i)].first->a, i);
    ASSERT_EQ(taken[size_t(i)].first->b, -i);
    ASSERT_EQ(std::u16string(taken[size_t(i)].second), texts[size_t(i)]) << i;
  }
  CReplyPool::Free(pool);
  CReplyPool::Free(nullptr);
}

}  // namespace
