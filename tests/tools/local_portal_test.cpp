// The local portal: routing by action, fixtures and sidecars, sign-on ids and cookies, content files
// with byte ranges, the request journal and the injected faults, spoken to over raw sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tools/portal/local_portal.h"

namespace {

using portal_tool::Faults;
using portal_tool::LocalPortal;
using portal_tool::Reply;

// Drives a LocalPortal over loopback with hand-written HTTP requests and checks its replies,
// journal and injected faults. Exchange sends one request on a fresh connection, reads until the
// server closes, and parses the bytes into a RawResponse. Its any flag stays false when no
// complete header block arrived. Header names are stored in lower case, so look-ups must be in
// lower case too, and an absent header reads as an empty string. Each test starts its own portal,
// with fixtures from a TempDir where it needs particular ones.
struct RawResponse {
  bool any = false;
  int status = 0;
  std::multimap<std::string, std::string> headers;
  std::string body;
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

std::string Lower(std::string s) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char above 127 can give.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Sends the bytes as they are and reads until the server closes.
RawResponse Exchange(int port, const std::string& request) {
  RawResponse r;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return r;
  }
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string raw;
  char buf[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The limit of 10 seconds is for each wait, not for the whole reply. On a time-out or error
    // the loop ends and whatever has arrived is still parsed.
    if (::poll(&p, 1, 10000) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    raw.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  size_t end = raw.find("\r\n\r\n");
  // Without a blank line there is no complete header block, so the result keeps any = false. The
  // "drop" fault case relies on this.
  if (end == std::string::npos) return r;
  r.any = true;
  r.body = raw.substr(end + 4);
  std::string head = raw.substr(0, end);
  size_t pos = head.find("\r\n");
  // Takes the three characters after the first space: in "HTTP/1.0 200 OK" the space is at 8, so
  // the substring at 9 is "200".
  r.status = std::atoi(head.substr(head.find(' ') + 1, 3).c_str());
  while (pos != std::string::npos) {
    // pos stands on the line break before a header, and next on the one after it. The last header
    // has no break after it, because head was cut before the blank line; next is then npos, which
    // takes the rest of the text and ends the loop.
    size_t next = head.find("\r\n", pos + 2);
    std::string line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value[0] == ' ') value.erase(0, 1);
      r.headers.emplace(Lower(line.substr(0, colon)), value);
    }
    pos = next;
  }
  return r;
}

std::string Gunzip(const std::string& in) {
  z_stream zs{};
  // In zlib, 31 is 15 window bits plus 16, which makes inflate expect a gzip header and trailer
  // instead of the zlib wrapper.
  inflateInit2(&zs, 31);
  // The single inflate call below has to fit everything in this buffer: 100 bytes in give 2024
  // bytes of room. Output that does not fit misses Z_STREAM_END and comes back as the "<bad gzip>"
  // marker.
  std::string out(in.size() * 10 + 1024, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return rc == Z_STREAM_END ? out : std::string("<bad gzip>");
}

// The query is appended to the path as it is, so it must bring its own "?" or be empty. The action
// travels in a header, not in the target.
std::string PortalGet(const std::string& action, const std::string& query, const std::string& userId = "7") {
  return "GET /pagoro/portalapi" + query + " HTTP/1.0\r\nAccept: */*\r\nClient-Agent:X\r\nAction:" + action +
         "\r\nuser-id:" + userId + "\r\n\r\n";
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/lectoria-portal-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& text) const {
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before a portal can read it. Binary mode keeps the bytes unchanged.
    std::ofstream(path_ + "/" + name, std::ios::binary) << text;
  }

 private:
  std::string path_;
};

TEST(LocalPortal, SignOnAssignsIdsAndCookiesAndJournalsHeadersInOrder) {
  LocalPortal portal;
  portal.SetFirstUserId(500);
  ASSERT_GT(portal.Start(), 0);
  const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request><Authenticate4Req/></Request>";
  std::string request = "POST /pagoro/portalapi HTTP/1.0\r\nAccept: */*\r\nEncoding-Type: gzip\r\n"
                        "Client-Agent:PAGORO\r\nAPIVersion:1.0.0\r\nContent-Type:application/xml\r\n"
                        "Action:authenticate4\r\nuser-id:0\r\nContent-Length:" +
                        std::to_string(body.size()) + "\r\n\r\n" + body;
  RawResponse first = Exchange(portal.Port(), request);
  // The same bytes are sent twice. With user-id 0 each sign-on gets the next free id, 500 and then
  // 501, and a cookie of its own.
  RawResponse second = Exchange(portal.Port(), request);
  ASSERT_EQ(200, first.status);
  EXPECT_EQ("0", first.Header("result-code"));
  EXPECT_EQ("2024-03-15 10:30:00", first.Header("timestamp"));
  EXPECT_NE(std::string::npos, first.Header("set-cookie").find("PORTALSESSION="));
  EXPECT_NE(first.Header("set-cookie"), second.Header("set-cookie"));
  EXPECT_NE(std::string::npos, first.body.find("<userID>500</userID>"));
  EXPECT_NE(std::string::npos, second.body.find("<userID>501</userID>"));

  // A known user keeps the id.
  std::string signIn = request;
  // The 9 is the length of "user-id:0". Only a header changes, so the Content-Length computed from
  // the body still holds.
  signIn.replace(signIn.find("user-id:0"), 9, "user-id:4711");
  EXPECT_NE(std::string::npos, Exchange(portal.Port(), signIn).body.find("<userID>4711</userID>"));

  auto journal = portal.Journal();
  ASSERT_EQ(3u, journal.size());
  EXPECT_EQ("POST", journal[0].method);
  EXPECT_EQ("/pagoro/portalapi", journal[0].target);
  EXPECT_EQ("HTTP/1.0", journal[0].version);
  // Compares the names in the order and spelling they were sent, which the journal must keep,
  // while the look-up of "apiversion" below shows that finding a header ignores case.
  std::vector<std::string> names;
  for (const auto& h : journal[0].headers) names.push_back(h.first);
  EXPECT_EQ((std::vector<std::string>{"Accept", "Encoding-Type", "Client-Agent", "APIVersion", "Content-Type",
                                      "Action", "user-id", "Content-Length"}),
            names);
  EXPECT_EQ("1.0.0", journal[0].Header("apiversion"));
  EXPECT_EQ(body, journal[0].body);
}

TEST(LocalPortal, RoutesByActionToTheMostSpecificFixture) {
  TempDir dir;
  // Three fixtures compete for one action. A request with C1 and B7 gets the file naming both, C9
  // with B7 falls back to the one naming only B7, and B8 alone falls back to the plain one.
  dir.Write("getContentInfo.xml", "<R>plain</R>");
  dir.Write("getContentInfo.B7.xml", "<R>by content</R>");
  dir.Write("getContentInfo.C1.B7.xml", "<R>by both</R>");
  dir.Write("getChapterInfo2.xml", "<R>chapter</R>");
  // The .hdr sidecar changes the reply that goes with the .xml of the same name: it sets the
  // status and the result code and adds headers. The {{base}} mark is replaced by the portal's
  // base URL, which the request-url check below confirms.
  dir.Write("getChapterInfo2.hdr",
            "# a failing reply\nstatus: 404\nresult-code: 3107\nRequest-URL: {{base}}/moved\nX-Order: 1\n");
  // The word "none" leaves the result-code header out altogether, and "gzip: yes" compresses the
  // body and announces it in encoding-type.
  dir.Write("getSkinList.hdr", "result-code: none\ngzip: yes\n");
  dir.Write("getSkinList.xml", "<R>zipped</R>");
  LocalPortal portal(dir.path());
  ASSERT_GT(portal.Start(), 0);
  const int port = portal.Port();

  struct Case {
    std::string action, query;
    int status;
    std::string resultCode, body;
  } cases[] = {
      {"getContentInfo", "?catalogId=C1&contentId=B7", 200, "0", "<R>by both</R>"},
      {"getContentInfo", "?catalogId=C9&contentId=B7", 200, "0", "<R>by content</R>"},
      {"getContentInfo", "?contentId=B8", 200, "0", "<R>plain</R>"},
      {"getContentInfo", "?contentId=../../etc", 200, "0", "<R>plain</R>"},
      {"getChapterInfo2", "?contentId=B7", 404, "3107", "<R>chapter</R>"},
      {"noSuchAction", "", 200, "2007", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response></Response>"},
      {"../getSkinList", "", 200, "2007", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response></Response>"},
  };
  // The cases with "../" show how path parts are treated: in a content id they match no specific
  // fixture, so the plain one answers; in an action they count as an unknown action, which gets
  // code 2007 and an empty Response, still with status 200.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action + c.query);
    RawResponse r = Exchange(port, PortalGet(c.action, c.query));
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.resultCode, r.Header("result-code"));
    EXPECT_EQ(c.body, r.body);
  }
  RawResponse failing = Exchange(port, PortalGet("getChapterInfo2", ""));
  EXPECT_EQ(portal.BaseUrl() + "/moved", failing.Header("request-url"));
  EXPECT_EQ("1", failing.Header("x-order"));

  RawResponse zipped = Exchange(port, PortalGet("getSkinList", ""));
  EXPECT_EQ("gzip", zipped.Header("encoding-type"));
  EXPECT_EQ("", zipped.Header("result-code"));
  EXPECT_EQ("<R>zipped</R>", Gunzip(zipped.body));

  // A reply set in-process wins over the files; absolute-form targets route the same way.
  Reply set;
  set.resultCode = 2016;
  set.body = "<R>set</R>";
  set.headers = {{"Set-Cookie", "a=b"}, {"TimeStamp", "20991231235959"}};
  portal.SetReply("getContentInfo", set);
  RawResponse r = Exchange(port, "GET " + portal.PortalUrl() + "?contentId=B7 HTTP/1.0\r\nAction:getContentInfo\r\n\r\n");
  EXPECT_EQ("2016", r.Header("result-code"));
  EXPECT_EQ("a=b", r.Header("set-cookie"));
  EXPECT_EQ("<R>set</R>", r.body);
  // The request line held a full URL, yet the journal's path is only the path part, without host
  // or query. Param reads the query separately.
  EXPECT_EQ("/pagoro/portalapi", portal.Journal().back().path);
  EXPECT_EQ("B7", portal.Journal().back().Param("contentId"));
}

TEST(LocalPortal, ServesContentFilesWithRanges) {
  LocalPortal portal;
  ASSERT_GT(portal.Start(), 0);
  struct Case {
    std::string target, range;
    int status;
    std::string body;
  } cases[] = {
      {"/files/alphabet.bin", "", 200, "0123456789abcdefghijklmnopqrstuvwxyz"},
      {"/files/alphabet.bin", "bytes=30-", 206, "uvwxyz"},
      {"/files/alphabet.bin", "bytes=2-5", 206, "2345"},
      {"/files/%61lphabet.bin", "", 200, "0123456789abcdefghijklmnopqrstuvwxyz"},
      {"/files/missing.bin", "", 404, ""},
      {"/files/../../authenticate4.xml", "", 404, ""},
  };
  // The file has 36 bytes, so offset 30 is "u" and "bytes=30-" gives the last six. Both ends of a
  // range count: "bytes=2-5" gives four bytes. "%61" decodes to "a" and finds the same file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target + " " + c.range);
    std::string req = "GET " + c.target + " HTTP/1.0\r\n";
    if (!c.range.empty()) req += "Range: " + c.range + "\r\n";
    RawResponse r = Exchange(portal.Port(), req + "\r\n");
    EXPECT_EQ(c.status, r.status);
    // Only the status of a 404 is checked; its body is left open.
    if (c.status != 404) {
      EXPECT_EQ(c.body, r.body);
    }
  }
  // The last position is inclusive and the total follows the slash: 30 to 35 out of 36 bytes.
  EXPECT_EQ("bytes 30-35/36", Exchange(portal.Port(), "GET /files/alphabet.bin HTTP/1.0\r\nRange: bytes=30-\r\n\r\n")
                                  .Header("content-range"));
}

TEST(LocalPortal, InjectsFaults) {
  LocalPortal portal;
  ASSERT_GT(portal.Start(), 0);
  const std::string full = "0123456789abcdefghijklmnopqrstuvwxyz";
  struct Case {
    const char* name;
    Faults faults;
    bool answered;
    int status;
    std::string contentLength;  // "-" when the header must be absent
    std::string body;
  };
  Faults drop, shortBody, longer, shorter, noLength, stall, delay, redirect;
  drop.drop = true;
  shortBody.shortBody = 10;
  // A delta changes only the announced length, 36 + 5 = 41 here and 36 - 6 = 30 below. The body
  // still arrives whole, because Exchange reads to the close and ignores Content-Length.
  longer.lengthDelta = 5;
  shorter.lengthDelta = -6;
  noLength.noLength = true;
  stall.stallMs = 50;
  delay.delayMs = 20;
  redirect.redirectTo = portal.BaseUrl() + "/files/other.bin";
  Case cases[] = {
      {"drop", drop, false, 0, "", ""},
      {"short body", shortBody, true, 200, "36", full.substr(0, 10)},
      {"length longer than body", longer, true, 200, "41", full},
      {"length shorter than body", shorter, true, 200, "30", full},
      {"no length", noLength, true, 200, "-", full},
      {"stall mid-body", stall, true, 200, "36", full},
      {"delay", delay, true, 200, "36", full},
      {"redirect", redirect, true, 302, "0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    portal.PushFaults(c.faults);
    RawResponse r = Exchange(portal.Port(), "GET /files/alphabet.bin HTTP/1.0\r\n\r\n");
    EXPECT_EQ(c.answered, r.any);
    // A dropped connection leaves no status, headers or body to compare.
    if (!c.answered) continue;
    EXPECT_EQ(c.status, r.status);
    if (c.contentLength == "-") {
      // Counts the key instead of calling Header, which would return an empty string both for an
      // absent header and for an empty one.
      EXPECT_EQ(0u, r.headers.count("content-length"));
    } else {
      EXPECT_EQ(c.contentLength, r.Header("content-length"));
    }
    EXPECT_EQ(c.body, r.body);
  }
  // Faults apply to one request each: the next one is answered normally.
  EXPECT_EQ(full, Exchange(portal.Port(), "GET /files/alphabet.bin HTTP/1.0\r\n\r\n").body);
  // A stalled answer does not hold up stopping the server.
  Faults longStall;
  longStall.delayMs = 60000;
  portal.PushFaults(longStall);
  // Exchange blocks until the reply ends, so it runs in its own thread while this one stops the
  // portal.
  std::thread client([&] { Exchange(portal.Port(), "GET /files/alphabet.bin HTTP/1.0\r\n\r\n"); });
  ASSERT_TRUE(portal.WaitForRequests(portal.RequestCount() + 1, 5000));
  portal.Stop();
  // The thread uses portal by reference, so it must finish before portal goes out of scope;
  // destroying a thread that was not joined would also end the program.
  client.join();
}

TEST(LocalPortal, MultipartRepliesAndJournalFile) {
  TempDir dir;
  // The explicit length of 5 keeps the zero byte and the byte after it; built from the literal
  // alone, the string would stop after "PNG".
  dir.Write("a.png", std::string("PNG\0\x01", 5));
  // Each part line gives a URL, a content type and a fixture file. The second one names "../x",
  // and the expected reply holds the first part only.
  dir.Write("getResources.hdr", "boundary: BB\npart: http://h/a.png image/png a.png\npart: http://h/b.png image/png ../x\n");
  LocalPortal portal(dir.path());
  portal.SetJournalFile(dir.path() + "/journal.jsonl");
  ASSERT_GT(portal.Start(), 0);
  RawResponse r = Exchange(portal.Port(), "POST /p HTTP/1.0\r\nAction:getResources\r\nContent-Length:3\r\n\r\n<a>");
  EXPECT_EQ("multipart/mixed; boundary=BB", r.Header("content-type"));
  EXPECT_EQ("--BB\nContent-URL:http://h/a.png\nContent-Type:image/png\nContent-Length:5\n\n" +
                std::string("PNG\0\x01", 5) + "\n--BB--",
            r.body);
  portal.Stop();
  std::ifstream in(dir.path() + "/journal.jsonl");
  std::string line;
  std::getline(in, line);
  // Headers are logged as a list of pairs, not as an object, so their order is kept.
  EXPECT_EQ("{\"method\":\"POST\",\"target\":\"/p\",\"version\":\"HTTP/1.0\",\"headers\":[[\"Action\",\"getResources\"],"
            "[\"Content-Length\",\"3\"]],\"body\":\"<a>\"}",
            line);
}

TEST(LocalPortal, StopsAtOnceEvenRightAfterStart) {
  // A stop that reaches the server before its accept loop runs must still end it.
  for (int i = 0; i < 20; ++i) {
    // Each round uses a new portal, because whether the stop comes before the accept loop depends
    // on thread timing; twenty rounds raise the chance of meeting that order.
    portal_tool::LocalPortal portal;
    ASSERT_GT(portal.Start(), 0);
    portal.Stop();
  }
}

}  // namespace
