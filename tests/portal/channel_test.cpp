// The channel against the local portal: the sign-on gate, the response cache, gzip, redirections,
// result codes and their display, and the per-request reply state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "host/connection.h"
#include "test_support.h"

namespace {

using portal_tool::Faults;
using portal_tool::Reply;

// Status and result code are set independently, so a test can pair an HTTP 404 with a portal code
// such as 3107. Rows meant to carry no result code pass -1.
Reply WithCode(int code, const std::string& body = "<Response><X>1</X></Response>", int status = 200) {
  Reply r;
  r.status = status;
  r.resultCode = code;
  r.body = body;
  return r;
}

// With the signed-in flag at 0, GetContentInfo returns 0 and the listener hears of the
// cancellation inside the call, since no Run comes before the check. No wait message appears
// either, although the call asks for progress.
TEST(PortalChannel, SignOnGateLetsOnlySignOnOut) {
  PortalEnv env;
  env.app.m_bLoggedIn = 0;
  EXPECT_EQ(0, env.channel->GetContentInfo(&env.listener, u"B1", nullptr, -1, -1, 1, 1, 1));
  ASSERT_EQ(1u, env.listener.events.size());
  EXPECT_EQ(EPortal_Cancelled, env.listener.events[0].event);
  EXPECT_EQ(RT_GET_CONTENT_INFO, env.listener.events[0].requestType);
  EXPECT_TRUE(env.app.messages.empty());

  // The flag is still 0 here, so the request count of 1 proves both that sign-on passes the gate
  // and that the refused call before it sent nothing.
  env.channel->Authenticate4(&env.listener, 1, 1);
  env.Run();
  ASSERT_EQ(1u, env.portal.RequestCount());
  ASSERT_EQ(2u, env.listener.events.size());
  EXPECT_EQ(EPortal_Reply, env.listener.events[1].event);
  EXPECT_EQ(RT_REGISTER, env.listener.events[1].requestType);
  EXPECT_NE(std::string::npos, env.listener.events[1].data.find("<userID>860000001</userID>"));
  // The sign-on reply's cookie and server time are kept; sign-on replies are never stored.
  EXPECT_EQ(u"PORTALSESSION=05E55101; Path=/", env.app.GetCookie());
  EXPECT_EQ(u"2024-03-15 10:30:00", env.app.GetServerTime());
  EXPECT_TRUE(env.listener.events[1].file.empty());
}

// The same GetCatalogList call is made four times: stored, answered from the file, failed as
// stale, then refreshed. Changing the portal's reply to "second" early on makes the source of each
// answer visible in its text.
TEST(PortalChannel, StoredRepliesAreReusedForTwoHours) {
  PortalEnv env;
  env.portal.SetReply("getCatalogList", WithCode(0, "<R>first</R>"));
  env.channel->GetCatalogList(&env.listener, u"1", nullptr, 1, 0, 1);
  env.Run();
  env.portal.SetReply("getCatalogList", WithCode(0, "<R>second</R>"));
  env.channel->GetCatalogList(&env.listener, u"1", nullptr, 1, 0, 1);  // answered from the file
  // No Run separates the second call from this check, so a stored reply has to reach the listener
  // before GetCatalogList returns.
  ASSERT_EQ(2u, env.listener.events.size());
  EXPECT_EQ(1u, env.portal.RequestCount());
  const std::u16string file = env.listener.events[0].file;
  EXPECT_EQ(file, env.listener.events[1].file);
  EXPECT_EQ("<R>first</R>", env.listener.events[1].data);
  // A find result of 0 means the path begins with the cache folder, not merely that it contains
  // it.
  EXPECT_EQ(0u, file.find(env.CacheFolder()));
  EXPECT_EQ(u".cache", file.substr(file.size() - 6));

  // cacheMode 2 counts a fresh file as the answer without delivering it.
  env.portal.SetReply("getCatalogInfo", WithCode(0, "<R>info</R>"));
  // This call fills the store. The later one differs just in passing 2 as cacheMode, so the
  // missing event comes from the mode and not from a different key.
  env.channel->GetCatalogInfo(&env.listener, u"C", nullptr, 0, 1, 0, 0, 1);
  env.Run();
  size_t before = env.listener.events.size();
  EXPECT_EQ(1, env.channel->GetCatalogInfo(&env.listener, u"C", nullptr, 0, 1, 2, 0, 1));
  EXPECT_EQ(before, env.listener.events.size());

  // Three hours later the request goes out; a failed refresh leaves the old reply on disk.
  SetFileAge(file, 3 * 3600);
  // Three hours is 10800 seconds against a limit of 7200, so the file is stale. The pushed fault
  // is used up by one request, which is why the later refresh succeeds without any reset.
  Faults drop;
  drop.drop = true;
  env.portal.PushFaults(drop);
  size_t hits = env.portal.RequestCount();
  env.channel->GetCatalogList(&env.listener, u"1", nullptr, 1, 0, 1);
  env.Run();
  EXPECT_EQ(hits + 1, env.portal.RequestCount());
  EXPECT_EQ(EPortal_Failed, env.listener.events.back().event);
  std::vector<uint8_t> bytes;
  // The file has to be read back from disk because the failed event says nothing about what the
  // store still holds.
  ASSERT_TRUE(portal_support::ReadFileBytes(file, &bytes));
  EXPECT_EQ("<R>first</R>", std::string(bytes.begin(), bytes.end()));
  // A dropped transfer must leave no temporary file next to the stored reply.
  EXPECT_FALSE(Exists(file + u".tmp"));

  // The failed attempt did not renew the file's age, so this call goes to the portal again and its
  // reply replaces the stored text.
  env.channel->GetCatalogList(&env.listener, u"1", nullptr, 1, 0, 1);
  env.Run();
  EXPECT_EQ("<R>second</R>", env.listener.events.back().data);
  ASSERT_TRUE(portal_support::ReadFileBytes(file, &bytes));
  EXPECT_EQ("<R>second</R>", std::string(bytes.begin(), bytes.end()));
}

// Two paths are covered: getUserInfo is answered from memory, while getSkinList also stores its
// reply. For the second, both the delivered data and the bytes on disk must be the inflated text,
// so a later cache hit needs no inflating.
TEST(PortalChannel, GzipRepliesAreInflatedInMemoryAndInFiles) {
  PortalEnv env;
  env.portal.SetGzipAll(true);
  env.channel->GetUserInfo(&env.listener, 0, 1);
  env.Run();
  ASSERT_EQ(EPortal_Reply, env.listener.events.back().event);
  EXPECT_NE(std::string::npos, env.listener.events.back().data.find("<GetUserInfoRsp>"));

  env.portal.SetReply("getSkinList", WithCode(0, "<R>skins</R>"));
  env.channel->GetSkinList(&env.listener, 0, 0, 1);
  env.Run();
  ASSERT_EQ(EPortal_Reply, env.listener.events.back().event);
  EXPECT_EQ("<R>skins</R>", env.listener.events.back().data);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(portal_support::ReadFileBytes(env.listener.events.back().file, &bytes));
  EXPECT_EQ("<R>skins</R>", std::string(bytes.begin(), bytes.end()));

  // A memory reply that claims gzip but is not: a failure, never silence.
  env.portal.SetGzipAll(false);
  Reply bad = WithCode(0, "not gzip");
  // The header alone marks the body as gzip; the plain text under it then makes inflating fail.
  // Progress is on for this call, so the failure also shows a message.
  bad.headers = {{"Encoding-Type", "gzip"}};
  env.portal.SetReply("getUserInfo", bad);
  env.channel->GetUserInfo(&env.listener, 1, 1);
  env.Run();
  EXPECT_EQ(EPortal_Failed, env.listener.events.back().event);
  EXPECT_EQ(u"网络连接失败", env.app.LastText());
}

TEST(PortalChannel, RedirectionsAreFollowedWithoutPortalHeaders) {
  PortalEnv env;
  // A cookie is set beforehand so that its absence from the redirected request means it was
  // withheld, not that there was none to send.
  env.app.SetCookie(u"S=1", 3);
  Reply moved;
  moved.faults.redirectTo = env.portal.BaseUrl() + "/files/alphabet.bin";
  env.portal.SetReply("getUserInfo", moved);
  env.channel->GetUserInfo(&env.listener, 0, 1);
  env.Run();
  auto journal = env.portal.Journal();
  // The journal holds the original request at index 0 and the followed redirection at index 1.
  ASSERT_EQ(2u, journal.size());
  EXPECT_EQ("/files/alphabet.bin", journal[1].target);
  for (const char* name : {"Action", "Cookie", "user-id", "ClientHash", "Client-Agent"}) {
    EXPECT_FALSE(journal[1].HasHeader(name)) << name;
  }
  ASSERT_EQ(1u, env.listener.events.size());
  EXPECT_EQ(EPortal_Reply, env.listener.events[0].event);
  // The event still carries the type of the request the caller made, even though the data came
  // from the redirection's target.
  EXPECT_EQ(RT_GET_USER_INFO, env.listener.events[0].requestType);
  EXPECT_EQ("0123456789abcdefghijklmnopqrstuvwxyz", env.listener.events[0].data);

  // A redirected file download still lands in its destination file.
  Faults redirect;
  redirect.redirectTo = env.portal.BaseUrl() + "/files/alphabet.bin";
  // The fault applies to the next request alone, so the download is redirected once and the
  // followed request is served normally.
  env.portal.PushFaults(redirect);
  std::u16string folder = env.DataFolder();
  std::u16string url = portal_support::Utf8ToUtf16(env.portal.BaseUrl() + "/files/cover one.png");
  env.channel->DownloadImage(&env.listener, url.c_str(), folder.c_str(), 0, 0, 1);
  env.Run();
  // Two entries remain from the first half of the test, so index 2 is the download's first
  // request. The space in "cover one.png" goes out as a plus sign.
  EXPECT_EQ("/files/cover+one.png", env.portal.Journal()[2].target);
  // The file name is derived from the URL the caller gave, not from the redirection's target. That
  // lets the repeated call below find the file without asking the portal.
  std::u16string destination = folder + u"\\" + portal_support::MakeCrc32Name(url) + u".img";
  ASSERT_EQ(EPortal_Reply, env.listener.events.back().event);
  EXPECT_EQ(destination, env.listener.events.back().file);
  EXPECT_FALSE(env.listener.events.back().hasData);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(portal_support::ReadFileBytes(destination, &bytes));
  // The target's 10 digits and 26 letters make 36 bytes, so the file holds the redirected content
  // in full.
  EXPECT_EQ(36u, bytes.size());
  EXPECT_FALSE(Exists(destination + u".tmp"));
  // Already on disk: answered at once, nothing sent.
  size_t hits = env.portal.RequestCount();
  env.channel->DownloadImage(&env.listener, url.c_str(), folder.c_str(), 0, 0, 1);
  EXPECT_EQ(hits, env.portal.RequestCount());
  EXPECT_EQ(destination, env.listener.events.back().file);
  // The cookie came from no portal operation: it stays as it was.
  EXPECT_EQ(u"S=1", env.app.GetCookie());
}

// Some texts embed the code itself, as 404, 7039 and 4004 show, while 5555 gets the general
// unknown-error text. 3103 and 3105 share a text but differ in mode, so the mode cannot be derived
// from the text.
TEST(PortalChannel, ResultCodeTableSamples) {
  struct Case {
    int code;
    const char16_t* text;
    int mode;
  } cases[] = {
      {0, u"成功", 1},
      {3, u"用户系统忙,稍后再试.", 1},
      {2011, u"尚未绑定墨舟阅读器", 1},
      {2017, u"重复记录", 1},
      {2023, u"您已成功办理，无需重复订购", 1},
      {2008, u"网络异常,请稍后重试", 1},
      {404, u"网络异常(404),请稍后重试", 1},
      {7039, u"网络异常(7039),请稍后重试", 1},
      {4004, u"网络异常(4004),请稍后重试.", 1},
      {3103, u"本书签不存在,请刷新", 2},
      {3105, u"本书签不存在,请刷新", 1},
      {3119, u"资费查询失败,请稍后重试", 2},
      {3114, u"", 1},
      {4002, u"用户注册失败,请稍后重试", 1},
      {6406, u"解绑请求已受理,请稍后查收解绑消息.", 1},
      {7004, u"添加收藏失败,请稍后重试", 1},
      {7033, u"请输入青禾通信手机号码", 1},
      {5555, u"未知服务器错误", 1},
  };
  for (const auto& c : cases) {
    // The mode is reset for each row so that a 2 from the row before cannot carry over.
    int mode = 1;
    EXPECT_EQ(std::u16string(c.text), GetResultMessage(c.code, &mode)) << c.code;
    EXPECT_EQ(c.mode, mode) << c.code;
    EXPECT_EQ(std::u16string(c.text), GetResultText(c.code)) << c.code;
  }
}

// The outcome depends on operation, HTTP status, result code and progress together. Code 2017
// passes for op 60 but fails for op 22; a 404 uses its result code when it has one and otherwise
// counts as a connection failure; a 401 without a code is treated as code 401.
TEST(PortalChannel, ResultCodesDecideTheEventAndTheMessage) {
  struct Case {
    const char* name;
    const char* action;
    int status, code, showProgress;
    int event;
    const char16_t* message;  // null: none shown
    // 3000 stands for a message that closes by itself after that many milliseconds; 0 stands for a
    // box that waits for its button.
    int timedMs;
  } cases[] = {
      {"2017 passes for op 60", "subscribeContent2", 200, 2017, 1, EPortal_Reply, nullptr, 0},
      {"2017 fails for op 22", "getContentInfo", 200, 2017, 1, EPortal_Failed, u"重复记录", 3000},
      {"404 without code", "getContentInfo", 404, -1, 1, EPortal_Failed, u"网络连接失败", 0},
      {"404 with 3107", "getContentInfo", 404, 3107, 1, EPortal_Failed, u"请求失败,请稍后重试", 3000},
      {"3103 in a box", "getContentInfo", 200, 3103, 1, EPortal_Failed, u"本书签不存在,请刷新", 0},
      {"4001 without progress", "getContentInfo", 200, 4001, 0, EPortal_Reply, nullptr, 0},
      {"401 is code 401", "getContentInfo", 401, -1, 1, EPortal_Failed, u"网络异常(401),请稍后重试", 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new environment per row keeps stored replies, messages and events of one case out of the
    // next.
    PortalEnv env;
    env.portal.SetReply(c.action, WithCode(c.code, "<R/>", c.status));
    if (std::string(c.action) == "subscribeContent2") {
      env.channel->SubscribeContent2(&env.listener, u"P", u"B", u"CH", nullptr, nullptr, 0, nullptr, c.showProgress, 1);
    } else {
      env.channel->GetContentInfo(&env.listener, u"B1", nullptr, -1, -1, 0, c.showProgress, 1);
    }
    // The wait message is shown during the call itself, before Run, and so takes index 0 of the
    // recorded messages.
    if (c.showProgress) {
      ASSERT_FALSE(env.app.messages.empty());
      EXPECT_EQ(u"请稍候", env.app.messages[0].text);
    }
    env.Run();
    ASSERT_EQ(1u, env.listener.events.size());
    EXPECT_EQ(c.event, env.listener.events[0].event);
    // The wait message is counted apart from the result message. The op 22 row expects 1 + 1 = 2
    // messages, the op 60 row 1, and the 4001 row without progress 0.
    size_t shown = c.showProgress ? 1u : 0u;
    if (c.message) {
      ASSERT_EQ(shown + 1, env.app.messages.size());
      EXPECT_EQ(std::u16string(c.message), env.app.messages.back().text);
      EXPECT_EQ(c.timedMs, env.app.messages.back().timedMs);
      if (!c.timedMs) {
        EXPECT_EQ(u"确定", env.app.messages.back().left);
      }
    } else {
      EXPECT_EQ(shown, env.app.messages.size());
    }
  }
}

TEST(PortalChannel, StoredRepliesKeepOnlyPassingCodes) {
  PortalEnv env;
  // An error reply without progress reaches the listener but is not kept as a fresh answer.
  env.portal.SetReply("getSkinList", WithCode(4001, "<R>error</R>"));
  // Progress is off, which is what turns code 4001 into a delivered reply instead of a failure.
  env.channel->GetSkinList(&env.listener, 1, 0, 1);
  env.Run();
  EXPECT_EQ(EPortal_Reply, env.listener.events.back().event);
  EXPECT_FALSE(Exists(env.listener.events.back().file));
  env.portal.SetReply("getSkinList", WithCode(0, "<R>ok</R>"));
  env.channel->GetSkinList(&env.listener, 1, 0, 1);
  env.Run();
  // A count of 2 shows that the second call went to the portal; had the error been stored, it
  // would have been answered from disk.
  EXPECT_EQ(2u, env.portal.RequestCount());
  EXPECT_EQ("<R>ok</R>", env.listener.events.back().data);

  // An order prompt (2016) is delivered with its bytes and then not kept.
  env.portal.SetReply("getContentInfo", WithCode(2016, "<R>offer</R>"));
  env.channel->GetContentInfo(&env.listener, u"B1", nullptr, -1, -1, 1, 1, 1);
  env.Run();
  EXPECT_EQ(EPortal_Reply, env.listener.events.back().event);
  EXPECT_EQ("<R>offer</R>", env.listener.events.back().data);
  EXPECT_FALSE(Exists(env.listener.events.back().file));
}

// The search word has to take part in the cache key. Searching 雪, 灯塔 and 雪 again costs two
// requests, and the third answer names the same file as the first.
TEST(PortalChannel, SearchesWithDifferentWordsAreDifferentReplies) {
  PortalEnv env;
  env.portal.SetReply("searchContent", WithCode(0, "<R>found</R>"));
  env.channel->SearchContent(&env.listener, u"雪", u"1", 1, 10, nullptr, 6, 1, 0, 1);
  env.Run();
  env.channel->SearchContent(&env.listener, u"灯塔", u"1", 1, 10, nullptr, 6, 1, 0, 1);
  env.Run();
  EXPECT_EQ(2u, env.portal.RequestCount());
  env.channel->SearchContent(&env.listener, u"雪", u"1", 1, 10, nullptr, 6, 1, 0, 1);
  env.Run();
  EXPECT_EQ(2u, env.portal.RequestCount());
  EXPECT_EQ(env.listener.events[0].file, env.listener.events[2].file);
  EXPECT_NE(env.listener.events[0].file, env.listener.events[1].file);
}

TEST(PortalChannel, RefusedSendIsReportedAtOnce) {
  PortalEnv env;
  host::SetConnectionRefusedForTest(true);  // the engine cannot open its connection
  // The failure is reported before the call returns, so no Run is needed, and the return value is
  // 0 as well.
  EXPECT_EQ(0, env.channel->GetUserInfo(&env.listener, 1, 1));
  ASSERT_EQ(1u, env.listener.events.size());
  EXPECT_EQ(EPortal_Failed, env.listener.events[0].event);
  EXPECT_EQ(u"网络连接失败", env.app.LastText());
  // The request type must fall back to 0, or the channel would still appear to have a request in
  // progress.
  EXPECT_EQ(0, env.channel->GetRequestType());
}

// The first reply is stored in a file and the second is not, so a file path or body left over from
// the first request would show up in the second event.
TEST(PortalChannel, QueuedRequestsKeepTheirOwnReplies) {
  PortalEnv env;
  env.portal.SetReply("getContentInfo", WithCode(0, "<R>content</R>"));
  env.portal.SetReply("getUserInfo", WithCode(0, "<R>user</R>"));
  Faults slow;
  // The stall keeps the first request in progress while the second is added.
  slow.stallMs = 200;
  env.portal.PushFaults(slow);
  env.channel->GetContentInfo(&env.listener, u"B1", nullptr, -1, -1, 0, 0, 1);
  env.channel->GetUserInfo(&env.listener, 0, 0);  // queued behind, not cancelling it
  env.Run();
  ASSERT_EQ(2u, env.listener.events.size());
  EXPECT_EQ(RT_GET_CONTENT_INFO, env.listener.events[0].requestType);
  EXPECT_EQ("<R>content</R>", env.listener.events[0].data);
  EXPECT_FALSE(env.listener.events[0].file.empty());
  EXPECT_EQ(RT_GET_USER_INFO, env.listener.events[1].requestType);
  EXPECT_EQ("<R>user</R>", env.listener.events[1].data);
  EXPECT_TRUE(env.listener.events[1].file.empty());
}

TEST(PortalChannel, ANewerRequestCancelsTheOldOneSilently) {
  PortalEnv env;
  RecordingListener old;
  Faults slow;
  slow.delayMs = 300;
  env.portal.PushFaults(slow);
  env.channel->GetUserInfo(&old, 0, 1);
  // Waiting until the portal has seen the request makes sure a request already sent is cancelled,
  // not one still waiting to go out.
  ASSERT_TRUE(env.RunUntil([&] { return env.portal.RequestCount() >= 1; }));
  env.channel->CheckUpdate(&env.listener, 0, 1);
  env.Run();
  // The replaced request's listener gets no event at all, not even a cancelled one, unlike the
  // time-out case below.
  EXPECT_TRUE(old.events.empty());
  ASSERT_EQ(1u, env.listener.events.size());
  EXPECT_EQ(RT_CHECK_UPDATE, env.listener.events[0].requestType);
}

TEST(PortalChannel, WaitMessageTimeOutCancelsTheRequest) {
  PortalEnv env;
  Faults slow;
  slow.delayMs = 300;
  env.portal.PushFaults(slow);
  env.channel->GetSkinList(&env.listener, 0, 1, 1);  // op 35: the wait box offers "取消"
  ASSERT_EQ(1u, env.app.messages.size());
  EXPECT_EQ(u"取消", env.app.messages[0].right);
  // The time-out comes while the portal is still holding the request.
  ASSERT_TRUE(env.RunUntil([&] { return env.portal.RequestCount() >= 1; }));
  // Event 4 is the wait box's time-out. It ends the request with one cancelled event, and the
  // following Run must not add the late reply to it.
  env.channel->OnWaitDialogEvent(4);
  env.Run();
  ASSERT_EQ(1u, env.listener.events.size());
  EXPECT_EQ(EPortal_Cancelled, env.listener.events[0].event);
  EXPECT_EQ(u"由于网络繁忙,请求超时,请稍候重试!", env.app.LastText());
  EXPECT_EQ(-1, env.channel->GetWaitState());
  // A null label means that this operation's wait box offers no cancel button.
  EXPECT_EQ(nullptr, CPortalChannel::GetCancelLabel(RT_PRESENT_BOOK));
}

TEST(PortalChannel, HeaderTextsAreKeptWithinTheirLimits) {
  PortalEnv env;
  Reply r = WithCode(0, "<R/>");
  r.headers = {{"TimeStamp", "2024010112000000000000000000000000000099"}, {"Request-URL", "http://elsewhere/p"},
               {"Set-Cookie", "NEW=2"}};
  env.portal.SetReply("checkUpdate", r);
  env.channel->CheckUpdate(&env.listener, 0, 1);
  env.Run();
  // The oversized time stamp is cut, not rejected: its leading part is kept and the closing 99 is
  // lost. The two shorter headers come through whole.
  EXPECT_EQ(u"20240101120000000000000000000000", env.app.GetServerTime());
  EXPECT_EQ(u"http://elsewhere/p", env.app.GetRequestUrl());
  EXPECT_EQ(u"NEW=2", env.app.GetCookie());
}

TEST(PortalChannel, FilesStayInsideTheDeviceRoot) {
  PortalEnv env;
  // A target above the device root is refused: the reply fails and nothing is written out there.
  std::u16string url = portal_support::Utf8ToUtf16(env.portal.BaseUrl() + "/files/alphabet.bin");
  env.channel->DownloadImage(&env.listener, url.c_str(), u"\\..\\escaped.img", 1, 0, 1);
  env.Run();
  ASSERT_EQ(1u, env.listener.events.size());
  EXPECT_EQ(EPortal_Failed, env.listener.events[0].event);
  const std::string outside = env.device.root().path() + "/../escaped.img";
  // The temporary name is checked too, since a refusal that came after the download had begun
  // would leave that file behind.
  EXPECT_NE(0, ::access((outside + ".tmp").c_str(), F_OK));
  EXPECT_NE(0, ::access(outside.c_str(), F_OK));

  // Device paths find their files without regard to case, as the program spells them.
  env.portal.SetReply("getSkinList", WithCode(0, "<R>skins</R>"));
  env.channel->GetSkinList(&env.listener, 0, 0, 1);
  env.Run();
  std::u16string file = env.listener.events.back().file;
  ASSERT_FALSE(file.empty());
  // Only a to z are changed; separators, digits and the dot stay, so the path differs from the
  // stored one in case alone.
  for (auto& c : file) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
  EXPECT_TRUE(Exists(file));
}

TEST(PortalCacheKeys, MakeCacheKeyIsTheCrcOfTheTextWhenItFits) {
  // The buffer is prefilled so that old contents cannot pass for a result. Eight hex digits and
  // the terminator need all nine places.
  char16_t key[9] = u"zzzzzzzz";
  EXPECT_EQ(1, MakeCacheKey(u"abc", key, 9));
  EXPECT_EQ(u"352441C2", std::u16string(key));
  char16_t small[8] = u"unchang";
  EXPECT_EQ(0, MakeCacheKey(u"abc", small, 8));  // no room for the terminator
  // A refused call must leave the caller's buffer as it was, without a partial key.
  EXPECT_EQ(u"unchang", std::u16string(small));
  EXPECT_EQ(0, MakeCacheKey(nullptr, key, 9));
  EXPECT_EQ(0, MakeCacheKey(u"abc", nullptr, 9));
}

// The key names the folder where the channel stores the getContentInfo reply of the same arguments.
TEST(PortalCacheKeys, ContentInfoKeyNamesTheStoredReplyOfThatRequest) {
  PortalEnv env;
  struct Case {
    const char16_t* content;
    const char16_t* catalog;
    int count;
  } cases[] = {{u"B1", nullptr, -1}, {u"B1", u"CAT10", -1}, {u"B 2&x=1", u"C/1", 5}, {u"B1", nullptr, 3}};
  // Four distinct keys also mean that no row is answered from the file another row stored.
  std::set<std::u16string> keys;
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.content) + " " + (c.catalog ? U8(c.catalog) : "-") + " " + std::to_string(c.count));
    env.portal.SetReply("getContentInfo", WithCode(0, "<R>info</R>"));
    ASSERT_EQ(1, env.channel->GetContentInfo(&env.listener, c.content, c.catalog, c.count, -1, 1, 0, 1));
    env.Run();
    ASSERT_FALSE(env.listener.events.empty());
    const std::u16string file = env.listener.events.back().file;
    char16_t key[9];
    ASSERT_EQ(1, MakeContentInfoCacheKey(c.content, key, 9, c.catalog, c.count));
    // The key must be the folder directly below the cache folder, closed by a backslash, so a
    // longer folder name that merely starts with the key does not match.
    EXPECT_EQ(0u, file.find(env.CacheFolder() + u"\\" + key + u"\\")) << U8(file);
    keys.insert(key);
  }
  // Rows 1 and 2 differ only in catalog and rows 1 and 4 only in count, so leaving either out of
  // the key would shrink the set below four.
  EXPECT_EQ(keys.size(), 4u);  // every argument takes part
  char16_t key[9];
  // The size passed is 8 although the array has 9 places, because the limit that counts is the
  // stated one.
  EXPECT_EQ(0, MakeContentInfoCacheKey(u"B1", key, 8, nullptr, -1));
  EXPECT_EQ(0, MakeContentInfoCacheKey(nullptr, key, 9, nullptr, -1));
}

}  // namespace
