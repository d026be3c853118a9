// The channel against a hostile portal: bodies without end or with lying lengths, gzip bombs, header
// values with CR or LF, and picture lists naming files of the program's own. Each case must end as a
// clear failure, leave no partial file and change nothing the answer had no right to change.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

#include "core/ptr_array.h"
#include "host/paths.h"
#include "platform/pal.h"
#include "test_support.h"

namespace {

using portal_tool::Faults;
using portal_tool::Reply;

// Every reply ceiling lowered for one test, so that an endless body ends after 64 KB.
struct SmallCeilings {
  SmallCeilings() { portal_support::SetReplyCeilingForTest(64 * 1024); }
  ~SmallCeilings() { portal_support::SetReplyCeilingForTest(0); }
};

std::string GzipOf(const std::string& data) {
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// The regular files under a device folder, as Linux paths.
std::vector<std::string> FilesUnder(const std::u16string& folder) {
  std::vector<std::string> out;
  std::string path;
  if (!host::MapPath(folder.c_str(), &path) || !std::filesystem::exists(path)) return out;
  for (auto& e : std::filesystem::recursive_directory_iterator(path))
    if (e.is_regular_file()) out.push_back(e.path().string());
  return out;
}

enum Send { kMemory, kStored, kPicture };

TEST(HostileReplies, BodiesPastTheirCeilingFailAndLeaveNoFile) {
  SmallCeilings ceilings;
  Reply endless;
  endless.body = "<Response>";
  endless.faults.endless = true;
  endless.faults.noLength = true;
  Reply endlessWithLength = endless;
  endlessWithLength.faults.noLength = false;
  endlessWithLength.faults.lengthDelta = 50 << 20;  // announces 50 MB more than the first bytes
  Reply hugeLength;
  hugeLength.body = "<R/>";
  hugeLength.faults.lengthDelta = int64_t{1} << 40;
  Reply bomb;  // 1 MB of zeros that gzip to about a kilobyte: the inflated size is what counts
  bomb.body = GzipOf(std::string(1 << 20, '\0'));
  bomb.headers = {{"Encoding-Type", "gzip"}};
  Reply garbage;
  garbage.body = "\x01\x02 no document \xff";
  Reply notGzip;
  notGzip.body = "not gzip at all";
  notGzip.headers = {{"Encoding-Type", "gzip"}};
  struct Case {
    const char* name;
    Send send;
    Reply reply;
    int unusable;  // the channel names the answer as no document (the listener may say so in its words)
  } cases[] = {
      {"endless, no length, in memory", kMemory, endless, 0},
      {"endless, no length, stored", kStored, endless, 0},
      {"endless, no length, picture", kPicture, endless, 0},
      {"endless, lying length, stored", kStored, endlessWithLength, 0},
      {"announced length past the ceiling", kMemory, hugeLength, 0},
      {"gzip bomb in memory", kMemory, bomb, 0},
      {"gzip bomb stored", kStored, bomb, 0},
      {"stored reply that does not inflate", kStored, notGzip, 0},
      {"stored reply that is no document", kStored, garbage, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortalEnv env;
    std::u16string url = portal_support::Utf8ToUtf16(env.portal.BaseUrl() + "/pictures/p1.png");
    std::u16string pictures = env.DataFolder() + u"\\pictures";
    portal_support::CreateFolder(pictures);
    if (c.send == kPicture) {
      env.portal.SetReply("/pictures/p1.png", c.reply);
      env.channel->DownloadImage(&env.listener, url.c_str(), pictures.c_str(), 0, 1, 1);
    } else if (c.send == kStored) {
      env.portal.SetReply("getSkinList", c.reply);
      env.channel->GetSkinList(&env.listener, 0, 1, 1);
    } else {
      env.portal.SetReply("getUserInfo", c.reply);
      env.channel->GetUserInfo(&env.listener, 1, 1);
    }
    env.Run();
    ASSERT_EQ(1u, env.listener.events.size());
    EXPECT_EQ(EPortal_Failed, env.listener.events[0].event);
    EXPECT_EQ(c.unusable, env.channel->WasReplyUnusable());
    // The failure is shown like any other.
    EXPECT_TRUE(env.app.LastText() == u"网络连接失败" || env.app.LastText() == u"服务器错误") << U8(env.app.LastText());
    // Neither a partial nor a stored reply is left, in the cache or beside the pictures.
    EXPECT_EQ(FilesUnder(env.CacheFolder()), std::vector<std::string>());
    EXPECT_EQ(FilesUnder(pictures), std::vector<std::string>());
  }
}

TEST(HostileReplies, HeaderValuesWithLineBreaksAreNotTaken) {
  PortalEnv env;
  env.app.SetCookie(u"S=1", 3);
  Reply split;
  split.faults.raw =
      "HTTP/1.0 200 OK\r\nresult-code: 0\r\nSet-Cookie: EVIL=1\rX-Injected: 1\r\nContent-Length: 4\r\n"
      "Connection: close\r\n\r\n<R/>";
  env.portal.SetReply("checkUpdate", split);
  env.channel->CheckUpdate(&env.listener, 0, 1);
  env.Run();
  ASSERT_EQ(1u, env.listener.events.size());
  EXPECT_EQ(EPortal_Reply, env.listener.events[0].event);
  EXPECT_EQ(u"S=1", env.app.GetCookie());

  // The next request carries the old cookie and nothing else the answer tried to add.
  env.channel->GetUserInfo(&env.listener, 0, 1);
  env.Run();
  auto journal = env.portal.Journal();
  ASSERT_EQ(2u, journal.size());
  EXPECT_EQ("S=1", journal[1].Header("Cookie"));
  EXPECT_FALSE(journal[1].HasHeader("X-Injected"));

  // A header block that would split never leaves: the listener hears the failure at once.
  tagRequestInfo info{};
  info.extraHeaders = u"X-Extra:1\rX-Injected:1\r\n";
  info.cancelPending = 1;
  EXPECT_EQ(0, env.channel->SendRequest(u"getUserInfo", nullptr, 0, RT_GET_USER_INFO, 0, 0, &info, 1, 0));
  EXPECT_EQ(EPortal_Failed, env.listener.events.back().event);
  EXPECT_EQ(2u, env.portal.RequestCount());
}

TEST(HostileReplies, FileEntriesOfPictureListsTouchOnlyTheProgramsOwnPictures) {
  PortalEnv env;
  std::u16string data = env.DataFolder();
  std::u16string pictures = data + u"\\pictures";
  ASSERT_TRUE(portal_support::CreateFolder(pictures));
  // Empty files the list names: a lock file and a settings file of the data folder, one of the
  // picture folder under a name the program never gives, and an empty picture of the program's own.
  for (const std::u16string& file : {data + u"\\lectoria.lock", data + u"\\userid.txt", pictures + u"\\notes.txt",
                                     pictures + u"\\0A1B2C3D.img"}) {
    ASSERT_EQ(1, PalWriteFile(file.c_str(), "", 0, 0, 0, 0));
  }
  const char16_t* entries[] = {u"file://lectoria.lock", u"file://userid.txt", u"file://notes.txt",
                               u"file://..\\lectoria.lock", u"file://0A1B2C3D.img"};
  CPtrArray list;
  for (const char16_t* e : entries) list.Add(const_cast<char16_t*>(e));
  int index = 0;
  EXPECT_EQ(0, env.channel->DownloadNextImage(&env.listener, &index, &list, pictures.c_str(), 0, 1));
  EXPECT_EQ(5, index);
  EXPECT_EQ(0u, env.portal.RequestCount());
  EXPECT_TRUE(Exists(data + u"\\lectoria.lock"));
  EXPECT_TRUE(Exists(data + u"\\userid.txt"));
  EXPECT_TRUE(Exists(pictures + u"\\notes.txt"));
  EXPECT_FALSE(Exists(pictures + u"\\0A1B2C3D.img"));
  list.RemoveAll();
}

}  // namespace

namespace {

// A byte range is bounded by the range asked, not by the 64 MB of a content piece: a gzip bomb sent
// for it fails at the range's size, and a whole file sent instead is kept only up to the range's end.
TEST(HostileReplies, ARangedReplyIsBoundedByTheRangeAsked) {
  struct Case {
    const char* name;
    std::string body;
    bool gzip;
    bool ignoreRange;
    int event;
    size_t kept;
  } cases[] = {
      {"gzip bomb", GzipOf(std::string(32 << 20, '\0')), true, false, EPortal_Failed, 0},
      {"whole file for a range", std::string(1 << 20, 'x'), false, true, EPortal_Reply, 20480 + 20480 / 64 + 64},
      {"the range itself", std::string(1 << 20, 'x'), false, false, EPortal_Reply, 20480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortalEnv env;
    Reply reply;
    reply.body = c.body;
    reply.ignoreRange = c.ignoreRange;
    reply.resultCode = -1;
    if (c.gzip) reply.headers = {{"Encoding-Type", "gzip"}};
    env.portal.SetReply("/content/comic/bomb.qx", reply);
    std::u16string url = portal_support::Utf8ToUtf16(env.portal.BaseUrl() + "/content/comic/bomb.qx");
    tagRequestInfo info{};
    info.extraHeaders = u"Range: bytes=0-20479\r\n";
    env.channel->SetListener(&env.listener);
    ASSERT_EQ(1, env.channel->SendRequest(nullptr, url.c_str(), 0, RT_RANGE_DOWNLOAD, 0, 0, &info, 1, 0));
    env.Run();
    ASSERT_EQ(1u, env.listener.events.size());
    EXPECT_EQ(c.event, env.listener.events[0].event);
    if (c.event == EPortal_Reply) {
      EXPECT_EQ(c.kept, env.listener.events[0].data.size());
    }
  }
}

}  // namespace
