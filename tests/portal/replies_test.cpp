// Reply readers: the sign-on reply into the login record, the version check and user information
// replies, single-value replies, and the parameter list.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "portal/parameter_list.h"
#include "portal/portal_support.h"
#include "portal/reply_frame.h"
#include "portal/signon_replies.h"
#include "tools/portal/local_portal.h"

namespace {

// Feeds reply texts to the portal's readers and compares the records, lists and single values they
// fill in. The sign-on cases go through Login, which pairs the record's initialisation with its
// release, and take their full example from a fixture file completed by DemoSignOn. Strings are
// compared as UTF-8, with a null pointer shown as "(null)" so that an absent text differs from an
// empty one. The remaining tests cover the readers that yield one value, and the parameter list
// with the functions that release string items.
std::string U8(const char16_t* s) { return s ? portal_support::Utf16ToUtf8(std::u16string(s)) : "(null)"; }

std::string DemoSignOn() {
  std::ifstream in(portal_tool::LocalPortal::DefaultFixtureDir() + "/authenticate4.xml");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  for (auto [from, to] : {std::pair<std::string, std::string>{"{{userID}}", "860000001"}, {"{{base}}", "http://p"}}) {
    // Searches from the start again after each replacement. This ends because neither replacement
    // text contains its own placeholder.
    for (size_t pos; (pos = text.find(from)) != std::string::npos;) text.replace(pos, from.size(), to);
  }
  return text;
}

// Ties the record's release to scope: a failing ASSERT returns from the test early, and the
// destructor still runs. Parse may be called repeatedly on one object, as the tests do to see what
// a second reply changes.
struct Login {
  tagAuthenticateResult r;
  Login() { InitAuthenticateResult(&r); }
  ~Login() { ReleaseAuthenticateResult(&r); }
  int Parse(const std::string& s) { return ParseAuthenticate4Rsp(s.data(), static_cast<int>(s.size()), &r); }
};

TEST(SignOnReplies, DemoSignOnFillsTheLoginRecord) {
  Login login;
  ASSERT_EQ(1, login.Parse(DemoSignOn()));
  const tagAuthenticateResult& r = login.r;
  // These parts are held by pointer and are dereferenced below, so a missing one must end the test
  // here.
  ASSERT_TRUE(r.clientInfo && r.userInfo && r.pages && r.textAds);
  EXPECT_EQ("http://p/update/Pagoro.cab", U8(r.clientInfo->updateURL));
  EXPECT_EQ("FALSE", U8(r.clientInfo->mustUpdate));
  EXPECT_EQ("860000001", U8(r.userInfo->userID));
  EXPECT_EQ("7", U8(r.userInfo->pageID));
  ASSERT_EQ(3, r.pages->GetCount());
  EXPECT_EQ("漫画", U8(static_cast<tagPageInfo*>(r.pages->GetAt(1))->pageName));
  EXPECT_EQ(2, r.messageCount);
  EXPECT_EQ("B3001", U8(r.bookmark.contentID));
  EXPECT_EQ(0, r.bookmark.position);
  EXPECT_EQ(1, r.bookmark.isUpdate);
  // A null time pointer means no text was stored, unlike the position above, which is a number and
  // reads 0.
  EXPECT_EQ(nullptr, r.bookmark.time);
  ASSERT_EQ(2, r.textAds->GetCount());
  EXPECT_EQ("M2001", U8(static_cast<tagTextAd*>(r.textAds->GetAt(1))->txtBookId));
  EXPECT_EQ("编辑推荐", U8(r.catalogName));
  EXPECT_EQ("LP01", U8(r.loginPage.imageId));
  EXPECT_EQ("欢迎使用掌上书苑", U8(r.loginPage.descrption));
  EXPECT_EQ("20240101000000", U8(r.catalogList.timestamp));
  ASSERT_EQ(4, r.catalogList.channels.GetCount());
  auto* books = static_cast<tagChannelInfo*>(r.catalogList.channels.GetAt(0));
  ASSERT_EQ(3, books->catalogs.GetCount());
  auto* cat = static_cast<tagCatalogInfo*>(books->catalogs.GetAt(0));
  EXPECT_EQ(1, cat->hasChildCatalog);
  ASSERT_EQ(1, cat->children.GetCount());
  EXPECT_EQ(0, static_cast<tagChildCatalog*>(cat->children.GetAt(0))->isInCatalog);

  // Parsing again replaces the contents (no release in between needed).
  ASSERT_EQ(1, login.Parse(DemoSignOn()));
  // Three pages, not six: the second reading does not append to the first one's list.
  EXPECT_EQ(3, login.r.pages->GetCount());
}

// Each row pairs a small reply with the expected return value, update address and channel count.
// The root's name is free ("Any" or "R"), but the reply element must be its direct child.
// updateURL wins even when updateUrl comes first. A reply needs user or client information to
// succeed, while an unclosed catalogue costs only the catalogue: the call returns 1 with no
// channels.
TEST(SignOnReplies, EdgeCases) {
  struct Case {
    const char* name;
    std::string xml;
    int result;
    // Null means the address is not checked for that row.
    const char* updateURL;
    int channels;
  } cases[] = {
      {"updateUrl fallback", "<Any><Authenticate4Rsp><ClientInfo><updateUrl>b</updateUrl></ClientInfo></Authenticate4Rsp></Any>",
       1, "b", 0},
      {"updateURL wins", "<R><Authenticate4Rsp><ClientInfo><updateUrl>b</updateUrl><updateURL>a</updateURL></ClientInfo>"
       "</Authenticate4Rsp></R>", 1, "a", 0},
      {"nested too deep", "<R><X><Authenticate4Rsp><UserInfo/></Authenticate4Rsp></X></R>", 0, nullptr, 0},
      {"neither user nor client", "<R><Authenticate4Rsp><WelcomeInfo><messageCount>3</messageCount></WelcomeInfo>"
       "</Authenticate4Rsp></R>", 0, nullptr, 0},
      {"catalogue outside the reply element", "<R><Authenticate4Rsp><UserInfo><userID>1</userID></UserInfo></Authenticate4Rsp>"
       "<GetCatalogList><ChannelList><C><channelID>9</channelID></C></ChannelList></GetCatalogList></R>", 1, nullptr, 1},
      {"catalogue without its end", "<R><Authenticate4Rsp><UserInfo/><GetCatalogList><ChannelList><C/></ChannelList>"
       "</Authenticate4Rsp></R>", 1, nullptr, 0},
      {"not XML", "garbage", 0, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record for each row, so channels or client information from an earlier row cannot
    // satisfy a later one.
    Login login;
    EXPECT_EQ(c.result, login.Parse(c.xml));
    if (c.updateURL) {
      ASSERT_TRUE(login.r.clientInfo);
      EXPECT_EQ(c.updateURL, U8(login.r.clientInfo->updateURL));
    }
    // Checked for refused replies too, where the new record must still have no channels.
    EXPECT_EQ(c.channels, login.r.catalogList.channels.GetCount());
  }
  // A reply without the reply element leaves the record as it was.
  Login login;
  ASSERT_EQ(1, login.Parse(DemoSignOn()));
  EXPECT_EQ(0, login.Parse("<R><Other/></R>"));
  ASSERT_TRUE(login.r.userInfo);
  EXPECT_EQ("860000001", U8(login.r.userInfo->userID));
}

TEST(SignOnReplies, CheckUpdateAndUserInfo) {
  Login login;
  std::string update = "<R><CheckUpdateRsp><ClientInfo><mustUpdate>TRUE</mustUpdate></ClientInfo>"
                       "<UserInfo><userID>5</userID></UserInfo></CheckUpdateRsp></R>";
  ASSERT_EQ(1, ParseCheckUpdateRsp(update.data(), static_cast<int>(update.size()), &login.r));
  EXPECT_EQ("TRUE", U8(login.r.clientInfo->mustUpdate));
  // The reply does carry a UserInfo element, but the version check reader takes only the client
  // information from it.
  EXPECT_EQ(nullptr, login.r.userInfo);

  // Four entries become two. The first nick is stored, then UpdateType; the second nick replaces
  // the first and goes to the end, and the entry without a value is dropped. That leaves
  // UpdateType at 0 and nick with "b" at 1.
  std::string info = "<R><GetUserInfoRsp><UserInfo><totalRecordCount>3</totalRecordCount><ParameterList>"
                     "<P><name>nick</name><value>a</value></P><P><name>UpdateType</name><value>3</value></P>"
                     "<P><name>nick</name><value>b</value></P><P><name>novalue</name></P></ParameterList>"
                     "</UserInfo></GetUserInfoRsp></R>";
  CParameterList params;
  int total = -1;
  ASSERT_EQ(1, ParseGetUserInfoRsp(info.data(), static_cast<int>(info.size()), &total, &params));
  EXPECT_EQ(3, total);
  ASSERT_EQ(2, params.GetSize());
  EXPECT_EQ("b", U8(params.Get(u"nick")));
  EXPECT_EQ(1, params.Find(u"nick"));
  EXPECT_EQ(-1, params.Find(u"novalue"));
}

TEST(ReplyFrame, SingleValueReplies) {
  char16_t* text = nullptr;
  std::string noMessage = "<R><BookUpdateRsp><other>x</other></BookUpdateRsp></R>";
  // A missing message is not a failure: the call returns 1 and the text stays null, so callers
  // must check the pointer as well as the result.
  EXPECT_EQ(1, ParseBookUpdateRsp(noMessage.data(), static_cast<int>(noMessage.size()), &text));
  EXPECT_EQ(nullptr, text);
  std::string ordered = "<R><SubscribeContentRsp><description>已订购</description></SubscribeContentRsp></R>";
  EXPECT_EQ(1, ParseSubscribeContentRsp(ordered.data(), static_cast<int>(ordered.size()), &text));
  EXPECT_EQ("已订购", U8(text));
  // The caller owns the returned text and frees it before the same variable goes to another
  // reader.
  FreeText(&text);
  // The same bytes are refused here because each reader accepts only its own reply element.
  EXPECT_EQ(0, ParsePresentBookReqRsp(ordered.data(), static_cast<int>(ordered.size()), &text));

  int value = -1;
  std::string fav = "<R><AddFavoriteRsp><favoriteValue>12abc</favoriteValue></AddFavoriteRsp></R>";
  EXPECT_EQ(1, ParseAddFavoriteRsp(fav.data(), static_cast<int>(fav.size()), &value));
  // Only the leading digits count: "12abc" gives 12.
  EXPECT_EQ(12, value);
  std::string empty = "<R><AddFavoriteRsp/></R>";
  EXPECT_EQ(1, ParseAddFavoriteRsp(empty.data(), static_cast<int>(empty.size()), &value));
  // Without a favoriteValue the call succeeds but leaves the output untouched, so the 12 from the
  // previous call remains. A caller must set its own default first.
  EXPECT_EQ(12, value);
  EXPECT_EQ(0, ParseAddFavoriteRsp("", 0, &value));
}

TEST(ParameterList, SetFindGetAndRelease) {
  CParameterList list;
  EXPECT_EQ(nullptr, list.Get(u"x"));
  list.Set(u"UpdateType", u"1");
  list.Set(u"nick", u"a");
  list.Set(u"UpdateType", u"2");  // moves to the end with the new value
  ASSERT_EQ(2, list.GetSize());
  // After the second UpdateType the order is nick at 0, UpdateType at 1; an index kept from before
  // a Set may therefore name another entry.
  EXPECT_EQ("nick", U8(list.NameAt(0)));
  EXPECT_EQ("2", U8(list.ValueAt(1)));
  list.Set(u"nick", nullptr);  // no change
  EXPECT_EQ("a", U8(list.Get(u"nick")));
  // Names are matched with case: "updatetype" does not find "UpdateType".
  EXPECT_EQ(-1, list.Find(u"updatetype"));
  EXPECT_EQ(-1, list.Find(nullptr));
  list.Clear();
  EXPECT_EQ(0, list.GetSize());
  // The value list itself is still there after Clear, only empty.
  EXPECT_EQ(0, list.GetValues()->GetCount());

  // Release functions: null items are ignored; the item itself only with the flag.
  FreeFiveStringItem(nullptr, 1);
  // Two string pointers and nothing else, the layout FreeTwoStringItem works on.
  struct Two {
    char16_t* a;
    char16_t* b;
  };
  Two* item = new Two{new char16_t[2]{u'x', 0}, new char16_t[2]{u'y', 0}};
  // With flag 0 the strings are freed and their pointers set to null, but the item stays
  // allocated, which is why it can be read below.
  FreeTwoStringItem(item, 0);
  EXPECT_EQ(nullptr, item->a);
  EXPECT_EQ(nullptr, item->b);
  // The strings are already null, so this call has only the item left to free; item must not be
  // used after it.
  FreeTwoStringItem(item, 1);
}

}  // namespace
