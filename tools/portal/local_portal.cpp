// The local portal server: cpp-httplib for parsing and answering, with our own connection handling so
// that every request is journaled byte-exact (header order included) and faults can be injected.
#include "tools/portal/local_portal.h"

#include "tools/fixtures/package_writer.h"
#include "tools/portal/demo_books.h"

#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#ifndef LECTORIA_PORTAL_FIXTURES
// Answers HTTP requests on a local socket from replies set in memory, fixture files and generated
// content, and journals each request it handles. CapturingServer runs a connection through a
// CaptureStream, whose captured bytes Impl::Handle turns into a journal entry before it looks for
// an answer. A request with an Action header goes to FindPortalReply, any other to
// FindContentReply; faults, gzip, ranges and headers are then applied to the Reply found. The
// handler runs on server threads while the owner calls the setters, so one mutex guards the
// replies, queues, settings and journal. Stop must wake paused handlers before it joins the server
// thread.
#define LECTORIA_PORTAL_FIXTURES "tools/portal/fixtures"
#endif

namespace portal_tool {
namespace {

// Used for header names, which HTTP compares without regard to case. The casts matter because
// tolower is undefined for a negative char.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// A string of blanks only leaves b equal to e, so the result is empty.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return s.substr(b, e - b);
}

// Leaves *out untouched when the file cannot be opened, which lets callers try one source after
// another on the same buffer. An empty file counts as read and gives an empty string.
bool ReadWholeFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

// The demo catalogue's package books, written when first asked for (no binary book is stored).
bool DemoPackageBook(const std::string& path, std::string* body) {
  // Both packages are written on the first call, whichever is asked for. C++ initialises a static
  // local once even if two server threads arrive together.
  static const std::map<std::string, std::string> books = {
      {"/files/B1003.rm", fixtures::WritePackage(fixtures::SampleBook(1, "纸船与河流"))},
      {"/files/B1004.rm", fixtures::WritePackage(fixtures::SampleBook(2, "青石巷"))},
  };
  auto it = books.find(path);
  if (it == books.end()) return false;
  *body = it->second;
  return true;
}

// A fixture or content name part may hold only these characters, so no request can reach outside
// the fixture folder.
bool SafeNamePart(const std::string& s) {
  // A dot is refused as well: fixture names join their parts with dots, so a value can neither add
  // a part nor bring its own extension.
  if (s.empty() || s.size() > 128) return false;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  }
  return true;
}

// Returns -1 for anything but a hex digit, which tells PercentDecode to leave a malformed escape
// as it is.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns "%41+b" into "A b": 4 * 16 + 1 is 65, the letter A. An escape that is cut off at the end
// or holds other characters is copied unchanged.
std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else if (s[i] == '+') {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

// The value of one key of a query string ("a=1&b=2"), percent-decoded; empty when absent. Only ids
// the fixture names may hold are returned.
std::string QueryValue(const std::string& query, const std::string& key) {
  size_t at = 0;
  while (at <= query.size()) {
    size_t amp = query.find('&', at);
    const std::string item = query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
    // The comparison is tied to the start of the item and includes the "=", so the key "Id" does
    // not match "contentId=5". The first match decides: if its value is refused, later items with
    // the same key are not tried.
    if (item.compare(0, key.size() + 1, key + "=") == 0) {
      const std::string value = PercentDecode(item.substr(key.size() + 1));
      return SafeNamePart(value) ? value : std::string();
    }
    if (amp == std::string::npos) break;
    at = amp + 1;
  }
  return std::string();
}

std::string Gzip(const std::string& data) {
  z_stream zs{};
  // Window bits of 31 mean 15 for the largest window plus 16, which asks zlib for a gzip header
  // and trailer instead of its own.
  if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::string();
  std::string out;
  // deflateBound gives the worst-case size for this stream, so the single Z_FINISH call below has
  // room for all of its output and no loop is needed.
  out.resize(deflateBound(&zs, static_cast<uLong>(data.size())) + 32);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  // Cuts the buffer from its worst-case size to the bytes really written.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// The search text must not be empty, since an empty one matches at every position and the loop
// would not end.
void ReplaceAll(std::string* s, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = s->find(from, pos)) != std::string::npos) {
    s->replace(pos, from.size(), to);
    // Moves past the inserted text, so a replacement that contains the search text is not replaced
    // again.
    pos += to.size();
  }
}

// Bytes from 0x80 up pass through unchanged, so UTF-8 text stays readable. Line breaks are
// escaped, which keeps a journal entry on one line of the journal file.
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Splits "http://host:port/path?query" or "/path?query" into path and query.
void SplitTarget(const std::string& target, std::string* path, std::string* query) {
  std::string t = target;
  size_t scheme = t.find("://");
  if (scheme != std::string::npos && scheme < t.find('/')) {
    size_t slash = t.find('/', scheme + 3);
    t = slash == std::string::npos ? "/" : t.substr(slash);
  }
  size_t q = t.find('?');
  *path = q == std::string::npos ? t : t.substr(0, q);
  *query = q == std::string::npos ? std::string() : t.substr(q + 1);
}

// The connection stream: reads and writes the socket directly and keeps every byte read, so the
// request handler can journal the request exactly as it arrived.
class CaptureStream : public httplib::Stream {
 public:
  // Takes the timeouts in httplib's seconds and microseconds and keeps them in milliseconds, as
  // poll wants them: 5 s and 0 us become 5000.
  CaptureStream(int fd, time_t readSec, time_t readUsec, time_t writeSec, time_t writeUsec)
      : fd_(fd),
        readMs_(static_cast<int>(readSec * 1000 + readUsec / 1000)),
        writeMs_(static_cast<int>(writeSec * 1000 + writeUsec / 1000)) {}

  bool is_readable() const override { return Wait(POLLIN, readMs_); }
  // Once drop is set, this and write both refuse, so whatever httplib still tries to send for the
  // request does not reach the socket.
  bool is_writable() const override { return !drop && Wait(POLLOUT, writeMs_); }

  // Returns -1 when nothing arrives within the read timeout and 0 when the peer has closed. Only
  // bytes really received are added to the capture.
  ssize_t read(char* ptr, size_t size) override {
    if (!is_readable()) return -1;
    ssize_t n = ::recv(fd_, ptr, size, 0);
    if (n > 0) captured.append(ptr, static_cast<size_t>(n));
    return n;
  }

  // Sends the whole buffer or reports -1. send may take only a part, so the loop goes on from
  // where it stopped, with a fresh timeout for each piece.
  ssize_t write(const char* ptr, size_t size) override {
    if (drop) return -1;
    size_t done = 0;
    while (done < size) {
      if (!Wait(POLLOUT, writeMs_)) return -1;
      // MSG_NOSIGNAL makes a send to a closed connection fail with an error; without it the
      // SIGPIPE signal would by default end the whole process.
      ssize_t n = ::send(fd_, ptr + done, size - done, MSG_NOSIGNAL);
      if (n <= 0) return -1;
      done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
  socket_t socket() const override { return fd_; }

  // Holds head and body together, in the order received; ParseHead cuts the head off at the first
  // blank line.
  std::string captured;
  // Set by the request handler when the client must get nothing, or nothing more than the raw
  // bytes already sent.
  bool drop = false;

 private:
  // A signal can interrupt poll, so that case is tried again, with the full timeout each time.
  bool Wait(short events, int ms) const {
    pollfd p{fd_, events, 0};
    int r;
    do {
      r = ::poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    // A hang-up counts as ready, so the recv or send that follows finds out about it at once
    // instead of the wait being reported as a timeout.
    return r > 0 && (p.revents & (events | POLLHUP)) != 0;
  }

  // On failure the address is empty and the port -1. sockaddr_storage is large enough for both
  // address families, and the family found decides how it is read.
  void Address(bool peer, std::string& ip, int& port) const {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    int r = peer ? ::getpeername(fd_, reinterpret_cast<sockaddr*>(&ss), &len)
                 : ::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len);
    ip.clear();
    port = -1;
    if (r != 0) return;
    char buf[INET6_ADDRSTRLEN] = {0};
    if (ss.ss_family == AF_INET) {
      auto* a = reinterpret_cast<sockaddr_in*>(&ss);
      inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf);
      port = ntohs(a->sin_port);
    } else if (ss.ss_family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
      inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf);
      port = ntohs(a->sin6_port);
    }
    ip = buf;
  }

  int fd_;
  int readMs_;
  int writeMs_;
};

// httplib hands a handler only the request and the response, so the stream reaches Impl::Handle
// through this pointer. It is per thread because connections are served side by side, and it is
// set only while process_request runs.
thread_local CaptureStream* t_stream = nullptr;

// The server with our own per-connection loop: one request per connection, then close, as an
// HTTP/1.0 peer expects.
class CapturingServer : public httplib::Server {
 private:
  bool process_and_close_socket(socket_t sock) override {
    {
      // The inner block ends the stream's life before the socket is closed, and t_stream is reset
      // first so it does not point at a dead object.
      CaptureStream strm(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_);
      t_stream = &strm;
      bool closed = false;
      process_request(strm, true, closed, nullptr);
      t_stream = nullptr;
    }
    // Half-close, then drain what the peer still sends, so the answer is not lost to a reset.
    ::shutdown(sock, SHUT_WR);
    char buf[1024];
    // The deadline is checked between polls of 50 ms, so a silent peer that stays connected holds
    // this thread for roughly 200 to 250 ms. A peer that closes makes recv return 0 and ends the
    // wait at once.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{sock, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      if (::recv(sock, buf, sizeof buf, 0) <= 0) break;
    }
    ::close(sock);
    return true;
  }
};

// Parses the captured request head into the journal entry.
void ParseHead(const std::string& raw, JournalEntry* e) {
  size_t end = raw.find("\r\n\r\n");
  size_t endLf = raw.find("\n\n");
  // The blank line may be written with CRLF or with bare LF; whichever comes first ends the head.
  // If there is none, all the captured bytes are taken as head.
  if (end == std::string::npos || (endLf != std::string::npos && endLf < end)) end = endLf;
  std::string head = end == std::string::npos ? raw : raw.substr(0, end);
  std::istringstream in(head);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      // Splitting at the first and the last space keeps a target that itself holds spaces: "GET /a
      // b HTTP/1.0" gives the target "/a b". With fewer than two spaces the method stays empty,
      // which makes Handle fall back to httplib's own parsing.
      size_t a = line.find(' ');
      size_t b = line.rfind(' ');
      if (a != std::string::npos && b != std::string::npos && b > a) {
        e->method = line.substr(0, a);
        e->target = line.substr(a + 1, b - a - 1);
        e->version = line.substr(b + 1);
      }
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // A list rather than a map, so the order of the headers, repeated names and the spelling of
    // each name are kept.
    e->headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
  }
}

}  // namespace

// Returns the first header of that name. An absent header and one with an empty value both give an
// empty string; HasHeader tells them apart.
std::string JournalEntry::Header(const std::string& name) const {
  for (const auto& h : headers) {
    if (EqualsNoCase(h.first, name)) return h.second;
  }
  return std::string();
}

// Handle decides by this whether a request is a portal operation, so an Action header with an
// empty value still counts as one.
bool JournalEntry::HasHeader(const std::string& name) const {
  for (const auto& h : headers) {
    if (EqualsNoCase(h.first, name)) return true;
  }
  return false;
}

// Returns the value as it stands in the address, without percent-decoding, unlike QueryValue. A
// key without "=" gives an empty string, as does a missing key.
std::string JournalEntry::Param(const std::string& key) const {
  size_t pos = 0;
  while (pos <= query.size()) {
    size_t amp = query.find('&', pos);
    std::string item = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    size_t eq = item.find('=');
    if (item.substr(0, eq) == key) return eq == std::string::npos ? std::string() : item.substr(eq + 1);
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  return std::string();
}

// Headers are written as an array of [name, value] pairs, because a JSON object would not keep
// their order or repeated names dependably.
std::string JournalLine(const JournalEntry& e) {
  std::string out = "{\"method\":" + JsonString(e.method) + ",\"target\":" + JsonString(e.target) +
                    ",\"version\":" + JsonString(e.version) + ",\"headers\":[";
  for (size_t i = 0; i < e.headers.size(); ++i) {
    if (i) out += ",";
    out += "[" + JsonString(e.headers[i].first) + "," + JsonString(e.headers[i].second) + "]";
  }
  out += "],\"body\":" + JsonString(e.body) + "}";
  return out;
}

// The fixture file name of an action: the action itself, or the plainer name the fixtures use for it.
std::string FixtureBaseName(const std::string& action) {
  // The other name applies to files only: replies set by PushReply or SetReply are looked up under
  // the action the client sent.
  static const std::pair<const char*, const char*> kRenamed[] = {{"getSpecifiedRank", "getRankContent"}};
  for (const auto& r : kRenamed)
    if (action == r.first) return r.second;
  return action;
}

// A fixture is a body file (.xml), a settings file (.hdr) or both. Settings that are not named
// keep the values the caller's Reply already has, so callers pass a fresh one for each attempt.
bool LoadFixture(const std::string& dir, const std::string& name, Reply* reply) {
  std::string base = dir + "/" + name;
  bool haveBody = ReadWholeFile(base + ".xml", &reply->body);
  std::string sidecar;
  bool haveSidecar = ReadWholeFile(base + ".hdr", &sidecar);
  if (!haveBody && !haveSidecar) return false;
  std::istringstream in(sidecar);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // Splitting at the first colon lets a value hold more of them, as a redirect address does.
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = Trim(line.substr(0, colon));
    std::string value = Trim(line.substr(colon + 1));
    // Any other word, a misspelt one included, means no.
    bool yes = value == "yes" || value == "1" || value == "true";
    if (EqualsNoCase(key, "status")) {
      reply->status = std::atoi(value.c_str());
    } else if (EqualsNoCase(key, "result-code")) {
      // The word "none" gives -1, for which Handle sends no result-code header; 0 is a code like
      // any other and is sent.
      reply->resultCode = value == "none" ? -1 : std::atoi(value.c_str());
    } else if (EqualsNoCase(key, "gzip")) {
      reply->gzip = yes;
    } else if (EqualsNoCase(key, "delay")) {
      reply->faults.delayMs = std::atoi(value.c_str());
    } else if (EqualsNoCase(key, "stall")) {
      reply->faults.stallMs = std::atoi(value.c_str());
    } else if (EqualsNoCase(key, "short-body")) {
      // Zero has a meaning here: the fault is on for any value from 0 up, so 0 announces the body
      // but sends none of it.
      reply->faults.shortBody = std::atol(value.c_str());
    } else if (EqualsNoCase(key, "drop")) {
      reply->faults.drop = yes;
    } else if (EqualsNoCase(key, "length-delta")) {
      reply->faults.lengthDelta = std::atol(value.c_str());
    } else if (EqualsNoCase(key, "no-length")) {
      reply->faults.noLength = yes;
    } else if (EqualsNoCase(key, "redirect")) {
      reply->faults.redirectTo = value;
    } else if (EqualsNoCase(key, "ignore-range")) {
      reply->ignoreRange = yes;
    } else if (EqualsNoCase(key, "endless")) {
      reply->faults.endless = yes;
    } else if (EqualsNoCase(key, "raw")) {
      // Limits the name to a file directly in the fixture folder; a line that breaks this is
      // skipped.
      if (value.find('/') != std::string::npos || value.find("..") != std::string::npos) continue;
      ReadWholeFile(dir + "/" + value, &reply->faults.raw);
    } else if (EqualsNoCase(key, "boundary")) {
      reply->boundary = value;
    } else if (EqualsNoCase(key, "part")) {
      std::istringstream words(value);
      MultipartPart part;
      std::string file;
      // The value is three words parted by blanks: address, content type and file name. None of
      // them can hold a blank.
      words >> part.url >> part.contentType >> file;
      // Part files sit beside the fixture; their names cannot leave the folder.
      if (file.find('/') != std::string::npos || file.find("..") != std::string::npos) continue;
      ReadWholeFile(dir + "/" + file, &part.data);
      // As soon as a reply has one part, Handle builds a multipart body from the parts and sends
      // that instead of the .xml text.
      reply->parts.push_back(part);
    } else {
      // Any key not known above becomes a response header with its spelling kept. A "TimeStamp"
      // line therefore replaces the server time Handle would add.
      reply->headers.emplace_back(key, value);
    }
  }
  return true;
}

// Holds the server, its settings and the request handling. Fixture folder, host and port are set
// before the server thread starts and read by handlers without a lock; the changeable state is
// reached under the mutex.
struct LocalPortal::Impl {
  std::string fixtureDir;
  std::string skinOfferDir;   // generated skin packages, one folder per skins root
  // Changed together with skinOfferDir under the mutex, although both are declared above it.
  std::string skinsRoot = "Skins_240_320";
  CapturingServer server;
  std::thread thread;
  // Atomic because the server thread sets it while WaitUntilListening polls it without the mutex.
  std::atomic<bool> listenEnded{false};
  int port = -1;
  std::string host = "127.0.0.1";

  // Mutable so that const queries such as Journal and WaitForRequests can lock it. It is not
  // recursive: a method that holds it must not call another that takes it.
  mutable std::mutex mutex;
  // Two kinds of waiter share it: Pause waits for stopping, WaitForRequests for the journal to
  // grow. That is why it is signalled with notify_all.
  mutable std::condition_variable cv;
  bool stopping = false;
  // One map for two kinds of key: an action name for portal operations and a path beginning with
  // "/" for content, such as "/files/M2001001.cmc".
  std::map<std::string, Reply> replies;
  // Replies that are used up, first in first out for each action. They go before the lasting ones
  // in replies.
  std::map<std::string, std::deque<Reply>> onceReplies;
  // Each request takes one entry from the front, whatever it asks for, so the order of requests
  // decides which of them is disturbed.
  std::deque<Faults> faultQueue;
  bool gzipAll = false;
  // An empty text leaves the TimeStamp header out.
  std::string serverTime = LocalPortal::kDemoServerTime;
  bool ignoreRanges = false;
  long long nextUserId = 860000001;
  // Counts sign-ons, so that each made-up session cookie differs from the one before.
  long long sessions = 0;
  std::string journalFile;
  std::vector<JournalEntry> journal;
  // Requests no reply was found for: "action?query" for a portal operation, the path for content.
  std::vector<std::string> unanswered;

  // Waits for the given time or until the server stops.
  void Pause(int ms) {
    std::unique_lock<std::mutex> lock(mutex);
    // The wait gives up the mutex, so other requests go on during a pause. The condition is tested
    // first, so a pause begun after Stop has set the flag ends at once.
    cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
  }

  // List and file are written under one lock, so both have the same order and lines do not mix.
  // The file is opened anew for each entry, so a finished line can be read from outside straight
  // away.
  void Record(const JournalEntry& e) {
    std::lock_guard<std::mutex> lock(mutex);
    journal.push_back(e);
    if (!journalFile.empty()) {
      std::ofstream out(journalFile, std::ios::app | std::ios::binary);
      out << JournalLine(e) << "\n";
    }
    cv.notify_all();
  }

  // The reply to a portal operation: a reply set by a test, else the most specific fixture file.
  bool FindPortalReply(const JournalEntry& e, const std::string& action, Reply* reply) {
    {
      // The lock covers only the two maps and is released before any fixture file is read, so slow
      // disk work does not hold up other requests.
      std::lock_guard<std::mutex> lock(mutex);
      auto once = onceReplies.find(action);
      if (once != onceReplies.end() && !once->second.empty()) {
        *reply = once->second.front();
        once->second.pop_front();
        return true;
      }
      auto it = replies.find(action);
      if (it != replies.end()) {
        *reply = it->second;
        return true;
      }
    }
    // From here on the action becomes part of a file name. Replies set in memory were matched
    // above and may have any name.
    if (!SafeNamePart(action)) return false;
    std::vector<std::string> values;
    bool allSafe = true;
    size_t pos = 0;
    // Collects the values of the query in order, as they stand. An empty value or one with other
    // characters, a percent escape for instance, is left out and also rules out the joined name
    // below.
    while (!e.query.empty() && pos <= e.query.size()) {
      size_t amp = e.query.find('&', pos);
      std::string item = e.query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
      size_t eq = item.find('=');
      std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
      if (SafeNamePart(value)) {
        values.push_back(value);
      } else {
        allSafe = false;
      }
      if (amp == std::string::npos) break;
      pos = amp + 1;
    }
    // Fixture files are named after their action, except where a table below gives another name.
    const std::string base = FixtureBaseName(action);
    std::vector<std::string> names;
    // A portal address with a leading folder ("/<scenario>/pagoro/portalapi") picks the scenario's
    // reply "<action>.<scenario>" first, so demo runs can choose one by the address alone.
    size_t api = e.path.find("/pagoro/portalapi");
    // The position must be above 1 for a folder name to fit in front: in "/slow/pagoro/portalapi"
    // it is 5, and the four characters after the first slash are the scenario "slow".
    if (api != std::string::npos && api > 1 && e.path[0] == '/') {
      std::string scenario = e.path.substr(1, api - 1);
      if (SafeNamePart(scenario)) names.push_back(base + "." + scenario);
    }
    // A later part of a chapter is named after the chapter and the part ("<chapter>_<part>"), as the
    // client's chapter cache names it; part 0 is the chapter's own reply.
    {
      std::string chapter, part;
      size_t at = 0;
      while (!e.query.empty() && at <= e.query.size()) {
        size_t amp = e.query.find('&', at);
        std::string item = e.query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        // Ten is the length of both "chapterId=" and "pageOrder=".
        if (item.compare(0, 10, "chapterId=") == 0) chapter = item.substr(10);
        if (item.compare(0, 10, "pageOrder=") == 0) part = item.substr(10);
        if (amp == std::string::npos) break;
        at = amp + 1;
      }
      // With chapterId=C5 and pageOrder=2 the name ends in ".C5_2". A part of "-1" is treated like
      // "0" and adds no name.
      if (!chapter.empty() && !part.empty() && part != "0" && part != "-1" && SafeNamePart(chapter) &&
          SafeNamePart(part))
        names.push_back(base + "." + chapter + "_" + part);
    }
    // From the most specific name to the plainest: the values B1 and 7 give ".B1.7", then ".B1",
    // then ".7", then the bare action name. A single value needs no joined name, as it would be
    // the same as its own.
    if (allSafe && values.size() > 1) {
      std::string joined = base;
      for (const auto& v : values) joined += "." + v;
      names.push_back(joined);
    }
    for (const auto& v : values) names.push_back(base + "." + v);
    names.push_back(base);
    // Stands before the fixture loop, because the plain searchContent fixture would otherwise
    // answer each search. Keywords that SearchReply declines go on to the files.
    if (action == "searchContent" && SearchReply(e, reply)) return true;
    for (const auto& n : names) {
      // A fresh Reply for each name, so that nothing of one attempt is carried into the next. The
      // first fixture that exists wins.
      Reply r;
      if (LoadFixture(fixtureDir, n, &r)) {
        *reply = r;
        return true;
      }
    }
    // A chapter of a listed book without a reply of its own is made from the book's list.
    if (action == "getChapterInfo2") {
      Reply r;
      // QueryValue gives an empty string for a missing or refused id, so only text that may stand
      // in a file name is passed on.
      if (DemoListedChapter(fixtureDir, QueryValue(e.query, "contentId"), QueryValue(e.query, "chapterId"),
                            QueryValue(e.query, "pageOrder"), &r.body)) {
        *reply = r;
        return true;
      }
    }
    return false;
  }

  // The text of the first <tag> element of a request or reply body, with the XML escapes undone.
  static std::string TagText(const std::string& body, const std::string& tag) {
    // The opening tag must match exactly, so an element with attributes is not found. A missing
    // end tag gives an empty string too.
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    size_t start = body.find(open);
    if (start == std::string::npos) return std::string();
    start += open.size();
    size_t end = body.find(close, start);
    if (end == std::string::npos) return std::string();
    std::string raw = body.substr(start, end - start), text;
    static const std::pair<const char*, char> escapes[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    // One pass from left to right, so text that was escaped twice is undone once: "&amp;lt;"
    // becomes "&lt;" and not "<".
    for (size_t i = 0; i < raw.size(); ++i) {
      bool done = false;
      for (const auto& esc : escapes) {
        const size_t n = std::strlen(esc.first);
        if (raw.compare(i, n, esc.first) == 0) {
          text += esc.second;
          // One less than the length of the escape, because the loop adds the last step itself.
          i += n - 1;
          done = true;
          break;
        }
      }
      if (!done) text += raw[i];
    }
    return text;
  }

  // searchContent: the demo items (the getContentInfo fixtures) whose name, author or description hold
  // the keyword, one page of them from the request's start and count. A keyword naming an edge case
  // ("edge_...") or a scenario is left to the fixture files.
  bool SearchReply(const JournalEntry& e, Reply* reply) {
    const std::string keyword = TagText(e.body, "searchContent");
    // Returning false hands the search on to the fixture files, which is also what an empty or
    // missing keyword gets.
    if (keyword.empty() || keyword.rfind("edge_", 0) == 0 || keyword == "endless") return false;
    int start = std::atoi(TagText(e.body, "start").c_str()), count = std::atoi(TagText(e.body, "count").c_str());
    // Positions count from 1. A missing number reads as 0 and so becomes 1 here; a count outside 1
    // to 100 becomes 10.
    if (start < 1) start = 1;
    if (count < 1 || count > 100) count = 10;
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields no entries instead of an
    // exception, and the search then finds nothing.
    for (const auto& entry : std::filesystem::directory_iterator(fixtureDir, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("getContentInfo.", 0) != 0 || name.size() < 20 || name.compare(name.size() - 4, 4, ".xml") != 0)
        continue;
      // The prefix has 15 characters and ".xml" has 4, hence 19 in all and at least 20 with an id.
      // "getContentInfo.B1003.xml" has 24, which leaves the 5 characters "B1003".
      const std::string id = name.substr(15, name.size() - 19);
      // A further dot marks a name with more than one part after the action; only the plain one-id
      // fixtures are listed.
      if (id.find('.') != std::string::npos || id.rfind("edge_", 0) == 0 || id == "endless") continue;
      files.push_back(name);
    }
    // The folder is read in no set order, so without sorting an item could appear on two pages or
    // on none.
    std::sort(files.begin(), files.end());
    std::vector<std::string> items;
    for (const auto& name : files) {
      std::string text;
      if (!ReadWholeFile(fixtureDir + "/" + name, &text)) continue;
      const std::string id = TagText(text, "contentID"), title = TagText(text, "contentName"),
                        authorId = TagText(text, "authorID"), author = TagText(text, "authorName"),
                        description = TagText(text, "description");
      // A plain comparison of bytes: upper and lower case differ, and a keyword matches anywhere
      // inside the text.
      if (title.find(keyword) == std::string::npos && author.find(keyword) == std::string::npos &&
          description.find(keyword) == std::string::npos)
        continue;
      // TagText has undone the escapes, so they must be put back before the text goes into new
      // XML. In element text "&" and "<" are the ones that would break it here.
      auto esc = [](const std::string& v) {
        std::string out;
        for (char c : v) out += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
        return out;
      };
      items.push_back("<ContentInfo><contentID>" + esc(id) + "</contentID><name>" + esc(title) + "</name><authorID>" +
                      esc(authorId) + "</authorID><authorName>" + esc(author) + "</authorName><description>" +
                      esc(description) + "</description></ContentInfo>");
    }
    Reply r;
    // The searchContent fixture still supplies status, headers and faults; its body is replaced
    // below.
    if (!LoadFixture(fixtureDir, "searchContent", &r)) r = Reply();
    r.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Response><SearchContentRsp><totalRecordCount>" +
             std::to_string(items.size()) + "</totalRecordCount><ContentInfoList>";
    // Start 11 with count 10 covers the indexes 10 to 19. A start past the last match gives an
    // empty list with the true total.
    for (size_t i = static_cast<size_t>(start - 1); i < items.size() && i < static_cast<size_t>(start - 1 + count); ++i)
      r.body += items[i];
    r.body += "</ContentInfoList></SearchContentRsp></Response>\n";
    *reply = r;
    return true;
  }

  // getResources without a set reply: one multipart part per requested URL whose path names a file
  // of the content folder (other URLs are left out, as the portal leaves out what it lacks).
  bool ResourceReply(const JournalEntry& e, Reply* reply) {
    *reply = Reply();
    size_t pos = 0;
    while ((pos = e.body.find("<url>", pos)) != std::string::npos) {
      // Five is the length of "<url>"; the 6 added further down is the length of "</url>".
      size_t start = pos + 5, end = e.body.find("</url>", start);
      if (end == std::string::npos) break;
      std::string url = e.body.substr(start, end - start);
      pos = end + 6;
      std::string decoded;
      // Addresses in XML carry their "&" as "&amp;"; this is the one escape undone here.
      for (size_t i = 0; i < url.size(); ++i) {
        if (url.compare(i, 5, "&amp;") == 0) {
          decoded += '&';
          i += 4;
        } else {
          decoded += url[i];
        }
      }
      size_t scheme = decoded.find("://");
      // Skips the two slashes of the scheme, so the first slash found begins the path. Without a
      // scheme the first slash of the text is taken, and an address with no path is left out.
      size_t slash = decoded.find('/', scheme == std::string::npos ? 0 : scheme + 3);
      if (slash == std::string::npos) continue;
      // A stand-alone entry with just path and query, used for the lookup; it is not journaled.
      JournalEntry file;
      SplitTarget(decoded.substr(slash), &file.path, &file.query);
      Reply content;
      if (!FindContentReply(file, &content)) continue;
      MultipartPart part;
      // The part carries the address as the client asked for it, unescaped, so that the client can
      // match the parts to its requests.
      part.url = decoded;
      part.contentType = "image/png";
      part.data = content.body;
      reply->parts.push_back(std::move(part));
    }
    // With no part found the result is false, and Handle answers as for an unknown action.
    return !reply->parts.empty();
  }

  bool FindContentReply(const JournalEntry& e, Reply* reply) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Replies set in memory are matched against the path exactly as sent; decoding happens only
      // afterwards, for the files.
      auto it = replies.find(e.path);
      if (it != replies.end()) {
        *reply = it->second;
        return true;
      }
    }
    std::string path = PercentDecode(e.path);
    // A zero byte would end the file name early in the system call, so the file opened would not
    // be the one checked here.
    if (path.empty() || path[0] != '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos) {
      return false;
    }
    std::istringstream parts(path);
    std::string segment;
    while (std::getline(parts, segment, '/')) {
      // The check runs on the decoded path, so "%2e%2e" is caught just like "..". Names that
      // merely contain two dots are allowed.
      if (segment == "..") return false;
    }
    std::string file = fixtureDir + "/content" + path;
    // The sources are tried in order and the first that has the path fills the body: content
    // folder, package books, chapter pictures. A file in the content folder therefore hides a
    // generated one.
    if (!ReadWholeFile(file, &reply->body) && !DemoPackageBook(path, &reply->body) &&
        !DemoChapterPicture(path, &reply->body)) {
      // The skins on offer are generated per skins root; the root follows the portal's screen.
      std::string root;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!skinOfferDir.empty()) root = skinOfferDir + "/" + skinsRoot;
      }
      // Seven is the length of "/skins/"; cutting at 6 keeps the second slash, so "/skins/a.bin"
      // is read from root + "/a.bin".
      if (root.empty() || path.compare(0, 7, "/skins/") != 0 ||
          !ReadWholeFile(root + path.substr(6), &reply->body)) {
        return false;
      }
    }
    // Content is not a portal operation: -1 keeps the result-code header off.
    reply->resultCode = -1;
    reply->headers.emplace_back("Content-Type", "application/octet-stream");
    return true;
  }

  // Runs on a server thread, possibly several at once. The order is fixed: journal, find the
  // reply, sign on, faults that replace the answer, body, gzip, range, headers, and last the
  // faults that disturb sending.
  void Handle(const httplib::Request& req, httplib::Response& res) {
    JournalEntry e;
    if (t_stream) ParseHead(t_stream->captured, &e);
    // Falls back to httplib's view of the request when the first line could not be split; the
    // headers then come in httplib's order, not as received.
    if (e.method.empty()) {
      e.method = req.method;
      e.target = req.target;
      e.version = req.version;
      for (const auto& h : req.headers) e.headers.emplace_back(h.first, h.second);
    }
    SplitTarget(e.target, &e.path, &e.query);
    e.body = req.body;
    // Journaled before any delay or fault, so WaitForRequests also sees a request that is dropped
    // or still being held back.
    Record(e);

    Faults faults;
    bool haveFaults = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!faultQueue.empty()) {
        faults = faultQueue.front();
        faultQueue.pop_front();
        haveFaults = true;
      }
    }

    std::string action = e.Header("Action");
    std::string userId = e.Header("user-id");
    Reply reply;
    bool portal = e.HasHeader("Action");
    if (portal) {
      // ResourceReply is tried only when neither a set reply nor a fixture answers getResources.
      if (!FindPortalReply(e, action, &reply) && !(action == "getResources" && ResourceReply(e, &reply))) {
        reply = Reply();
        reply.resultCode = 2007;
        // This lock lasts to the end of the block. SignOn takes the same mutex, so its call has to
        // stay outside.
        std::lock_guard<std::mutex> lock(mutex);
        unanswered.push_back(action + "?" + e.query);
        reply.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response></Response>";
      }
      // Must come before the placeholders are filled in, because a registering client gets its new
      // id here and {{userID}} has to show it.
      if (action == "authenticate4") SignOn(&reply, &userId);
    } else if (!FindContentReply(e, &reply)) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        unanswered.push_back(e.path);
      }
      reply = Reply();
      reply.status = 404;
      reply.resultCode = -1;
    }
    // A queued fault set replaces the reply's own faults as a whole; the two are not merged.
    if (!haveFaults) faults = reply.faults;

    if (faults.drop) {
      // The status below is for httplib only. The stream refuses all writes, so the client sees
      // the connection close without an answer.
      if (t_stream) t_stream->drop = true;
      res.status = 500;
      return;
    }
    if (faults.delayMs > 0) Pause(faults.delayMs);
    if (!faults.raw.empty()) {
      // The answer exactly as given; httplib writes nothing after it.
      std::string raw = faults.raw;
      ReplaceAll(&raw, "{{userID}}", userId);
      ReplaceAll(&raw, "{{port}}", std::to_string(port));
      if (t_stream) {
        t_stream->write(raw.data(), raw.size());
        // Set after the write, because the stream would refuse the raw bytes as well.
        t_stream->drop = true;
      }
      res.status = 500;
      return;
    }
    if (!faults.redirectTo.empty()) {
      res.status = 302;
      res.set_header("Location", faults.redirectTo);
      res.set_content("", "text/plain");
      return;
    }

    // The port may be chosen only at start, so fixtures write {{base}} or {{port}} wherever they
    // point back at this server.
    std::string base = "http://" + host + ":" + std::to_string(port);
    auto substitute = [&](std::string* s) {
      ReplaceAll(s, "{{userID}}", userId);
      ReplaceAll(s, "{{port}}", std::to_string(port));
      ReplaceAll(s, "{{base}}", base);
    };

    std::string body = reply.body;
    // Must come before compression and before the length is taken, since it changes both the bytes
    // and their number.
    substitute(&body);
    std::string contentType = portal ? "text/xml; charset=UTF-8" : "application/octet-stream";
    // Replaces the text body with one section per part. This comes after the placeholders are
    // filled in, so part data goes out unchanged.
    if (!reply.parts.empty()) {
      body.clear();
      for (const auto& p : reply.parts) {
        body += "--" + reply.boundary + "\n";
        body += "Content-URL:" + p.url + "\n";
        body += "Content-Type:" + p.contentType + "\n";
        if (p.withLength) body += "Content-Length:" + std::to_string(p.data.size()) + "\n";
        body += "\n" + p.data + "\n";
      }
      body += "--" + reply.boundary + "--";
      contentType = "multipart/mixed; boundary=" + reply.boundary;
    }
    bool gzip = reply.gzip;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (gzipAll && portal) gzip = true;
    }
    if (gzip) {
      // Compresses ahead of the range handling, so ranges and lengths count compressed bytes.
      body = Gzip(body);
      // The header is not the standard Content-Encoding, so an ordinary HTTP library will not
      // unpack the body by itself.
      res.set_header("Encoding-Type", "gzip");
    }

    // A range of a whole answer is a partial answer; httplib cuts the body to the range. A server that
    // ignores ranges answers 200 with everything.
    bool ignoreRange = reply.ignoreRange || faults.ignoreRange;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // The portal-wide switch touches content only; a reply or a fault can ignore ranges for
      // portal operations too.
      if (ignoreRanges && !portal) ignoreRange = true;
    }
    // A range that starts at or past the end of the answer cannot be met: 416, no body, and the
    // whole length named, as a server answers a client that already holds everything.
    if (reply.status == 200 && !ignoreRange && req.ranges.size() == 1 && req.ranges[0].first >= 0 &&
        static_cast<size_t>(req.ranges[0].first) >= body.size() && reply.parts.empty()) {
      // Without this httplib would try to apply the range to the empty body set below.
      const_cast<httplib::Request&>(req).ranges.clear();
      if (reply.bareRangeError) res.headers.erase("Encoding-Type");
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(body.size()));
      res.set_content("", "text/plain");
      return;
    }
    // Only a reply that would be 200 turns into 206; an error status stays as it is even when a
    // range was asked for.
    res.status = reply.status == 200 && !req.ranges.empty() && !ignoreRange ? 206 : reply.status;
    // httplib cuts every body to the request's ranges; a server that ignores them must drop them. The
    // request belongs to the server's connection loop, which reads nothing of it after this handler.
    if (ignoreRange) const_cast<httplib::Request&>(req).ranges.clear();
    if (reply.resultCode >= 0) res.set_header("result-code", std::to_string(reply.resultCode));
    // Every portal answer carries the server's time unless its reply names one itself.
    bool hasTime = false;
    for (const auto& h : reply.headers) hasTime |= EqualsNoCase(h.first, "TimeStamp");
    if (portal && !hasTime) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!serverTime.empty()) res.set_header("TimeStamp", serverTime);
    }
    // Each header is copied because the placeholders are filled in within its value. The content
    // type is set aside, as the calls that attach the body take it as an argument.
    for (auto h : reply.headers) {
      substitute(&h.second);
      if (EqualsNoCase(h.first, "Content-Type")) {
        contentType = h.second;
      } else {
        res.set_header(h.first, h.second);
      }
    }

    // With none of these faults httplib sends the body itself, range included. Otherwise the
    // providers below control each write.
    bool bodyFaults = faults.stallMs > 0 || faults.shortBody >= 0 || faults.lengthDelta != 0 || faults.noLength ||
                      faults.endless;
    if (!bodyFaults) {
      res.set_content(body, contentType);
      return;
    }
    // httplib calls the provider after this handler has returned, so the body must be owned by the
    // callbacks and not by this function.
    auto shared = std::make_shared<std::string>(std::move(body));
    size_t sendBytes = shared->size();
    // A limit at or above the body's size cuts nothing, but cutShort still holds and the
    // connection ends as a broken one.
    if (faults.shortBody >= 0 && static_cast<size_t>(faults.shortBody) < sendBytes) {
      sendBytes = static_cast<size_t>(faults.shortBody);
    }
    int stallMs = faults.stallMs;
    bool cutShort = faults.shortBody >= 0;
    bool endless = faults.endless;
    // Writes the body from offset on (a range asks for a later start), cut at sendBytes.
    auto write = [this, shared, sendBytes, stallMs, endless](httplib::DataSink& sink, size_t offset) {
      if (offset < sendBytes) {
        size_t count = sendBytes - offset;
        // A stall comes halfway: of 10 bytes 5 are sent, then the pause, then the other 5. With a
        // single byte the half is 0 and the pause comes before it.
        size_t half = stallMs > 0 ? count / 2 : count;
        if (half > 0 && !sink.write(shared->data() + offset, half)) return false;
        if (stallMs > 0) Pause(stallMs);
        if (count > half && !sink.write(shared->data() + offset + half, count - half)) return false;
      }
      if (endless) {
        // Filler until the client closes the connection or the server stops.
        static const std::string filler(64 * 1024, 'x');
        for (;;) {
          {
            // Looked at in each round, for otherwise a client that keeps reading would hold this
            // thread and Stop would wait for it without end.
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) return false;
          }
          if (!sink.write(filler.data(), filler.size())) return false;
        }
      }
      return true;
    };
    if (faults.noLength) {
      res.set_content_provider(contentType, [write, cutShort](size_t offset, httplib::DataSink& sink) {
        if (offset > 0) return false;
        if (!write(sink, 0)) return false;
        if (cutShort) return false;
        // Tells httplib that the body is complete. When it was cut short, false is returned before
        // this, so the transfer ends as a failure.
        sink.done();
        return true;
      });
      return;
    }
    // With 100 bytes and a delta of 20 the answer announces 120. After 100 are written httplib
    // asks again, gets false and closes, so the client misses 20.
    long long declared = static_cast<long long>(shared->size()) + faults.lengthDelta;
    if (declared < 0) declared = 0;
    // Shared, because the callback may be copied and all copies must know that the body has been
    // written.
    auto asked = std::make_shared<bool>(false);
    res.set_content_provider(static_cast<size_t>(declared), contentType,
                             [write, cutShort, asked](size_t offset, size_t, httplib::DataSink& sink) {
                               // Everything is written on the first call; being asked again means
                               // the announced length was longer than the body: close instead.
                               if (*asked) return false;
                               *asked = true;
                               if (!write(sink, offset)) return false;
                               // False after a cut body ends the connection instead of letting
                               // httplib ask for the missing bytes.
                               return !cutShort;
                             });
  }

  // Sign-on: a registering client (user id "0" or none) gets a new id; every sign-on gets a session
  // cookie unless the reply names one.
  void SignOn(Reply* reply, std::string* userId) {
    std::lock_guard<std::mutex> lock(mutex);
    // Changes the caller's variable too, so the reply to this very request can name the new id.
    if (userId->empty() || *userId == "0") *userId = std::to_string(nextUserId++);
    bool hasCookie = false;
    for (const auto& h : reply->headers) {
      if (EqualsNoCase(h.first, "Set-Cookie")) hasCookie = true;
    }
    if (!hasCookie) {
      char buf[64];
      // The counter is raised first and added to a fixed base, so the first session reads 05E55101
      // and the second 05E55102.
      std::snprintf(buf, sizeof buf, "PORTALSESSION=%08llX; Path=/", 0x5E55100ULL + static_cast<unsigned long long>(++sessions));
      reply->headers.emplace_back("Set-Cookie", buf);
    }
  }
};

// The handler keeps a plain pointer to Impl. That holds because the server is a member of Impl and
// cannot outlive it.
LocalPortal::LocalPortal(std::string fixtureDir) : impl_(new Impl) {
  impl_->fixtureDir = std::move(fixtureDir);
  Impl* impl = impl_.get();
  auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->Handle(req, res); };
  // One handler takes any path for the four methods; the choice between portal and content is made
  // in Handle, by the Action header.
  impl->server.Get(".*", handler);
  impl->server.Post(".*", handler);
  impl->server.Put(".*", handler);
  impl->server.Delete(".*", handler);
  // These timeouts reach CaptureStream through the server's members and limit each single wait on
  // the socket, not a whole request.
  impl->server.set_read_timeout(5, 0);
  impl->server.set_write_timeout(5, 0);
}

// Destroying a thread object that has not been joined ends the program, so the server is stopped
// first.
LocalPortal::~LocalPortal() { Stop(); }

// Returns the port in use, or -1 when it cannot be bound. While the server runs, a further call
// changes nothing and returns the present port, whatever arguments it gets.
int LocalPortal::Start(int port, const std::string& host) {
  if (impl_->thread.joinable()) return impl_->port;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Set back for a start after a Stop; otherwise pauses and endless bodies would end at once.
    impl_->stopping = false;
  }
  impl_->host = host;
  // Port 0 lets the system choose a free port. Binding happens here and not on the thread, so the
  // port is known and failure can be reported to the caller.
  if (port == 0) {
    impl_->port = impl_->server.bind_to_any_port(host);
  } else {
    impl_->port = impl_->server.bind_to_port(host, port) ? port : -1;
  }
  if (impl_->port <= 0) {
    impl_->port = -1;
    return -1;
  }
  // Cleared before the thread exists, since clearing it later could wipe out the thread's own
  // signal.
  impl_->listenEnded = false;
  impl_->thread = std::thread([this] {
    impl_->server.listen_after_bind();
    impl_->listenEnded = true;
  });
  // The server only honours stop() once its accept loop runs: a Stop() that came earlier would be
  // ignored and the join would wait forever. Return only when the loop is up.
  WaitUntilListening();
  return impl_->port;
}

// Also ends when the accept loop has already returned, for example because listening failed;
// waiting for is_running alone could then last forever.
void LocalPortal::WaitUntilListening() const {
  while (!impl_->server.is_running() && !impl_->listenEnded) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Does nothing when the server is not running, so it may be called twice. Journal and replies are
// kept and can still be read afterwards.
void LocalPortal::Stop() {
  if (!impl_->thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Set before the server is stopped: handlers in Pause or in an endless body look at this flag,
    // and the join below waits for them.
    impl_->stopping = true;
  }
  impl_->cv.notify_all();
  WaitUntilListening();
  impl_->server.stop();
  impl_->thread.join();
}

// Gives -1 until a start has succeeded; after Stop it still names the last port.
int LocalPortal::Port() const { return impl_->port; }
std::string LocalPortal::BaseUrl() const { return "http://" + impl_->host + ":" + std::to_string(impl_->port); }
std::string LocalPortal::PortalUrl() const { return BaseUrl() + "/pagoro/portalapi"; }

// Queues a reply for one use. Several for the same route are given out in the order they were
// pushed.
void LocalPortal::PushReply(const std::string& route, Reply reply) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->onceReplies[route].push_back(std::move(reply));
}

// Replaces an earlier reply for the route and serves it for any number of requests, until it is
// replaced or cleared.
void LocalPortal::SetReply(const std::string& route, Reply reply) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->replies[route] = std::move(reply);
}

// Also removes content registered by path, such as the generated comics and magazines. Queued
// faults stay.
void LocalPortal::ClearReplies() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->replies.clear();
  impl_->onceReplies.clear();
}

void LocalPortal::PushFaults(Faults faults) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faultQueue.push_back(std::move(faults));
}

void LocalPortal::SetSkinOffer(const std::string& dir, int width, int height) {
  static const struct {
    int w, h;
    const char* root;
  } kRoots[] = {{320, 240, "Skins_320_240"}, {240, 320, "Skins_240_320"}, {240, 400, "Skins_240_400"},
                {320, 480, "Skins_320_480"}, {800, 480, "Skins_800_480"}, {360, 640, "Skins_360_640"},
                {480, 640, "Skins_480H"},    {480, 720, "Skins_480_720"}, {480, 800, "Skins_480H"}};
  std::string root = "Skins";
  // Sizes must match exactly. 480x640 and 480x800 share "Skins_480H"; a size not in the table uses
  // "Skins".
  for (const auto& r : kRoots)
    if (r.w == width && r.h == height) root = r.root;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->skinOfferDir = dir;
  impl_->skinsRoot = root;
}

void LocalPortal::SetGzipAll(bool on) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->gzipAll = on;
}

void LocalPortal::SetServerTime(const std::string& text) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->serverTime = text;
}

void LocalPortal::SetIgnoreRanges(bool on) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->ignoreRanges = on;
}

void LocalPortal::SetFirstUserId(long long id) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->nextUserId = id;
}

void LocalPortal::SetJournalFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->journalFile = path;
}

// Returns a copy made under the lock, so the caller can go through it while further requests
// arrive.
std::vector<JournalEntry> LocalPortal::Journal() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->journal;
}

size_t LocalPortal::RequestCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->journal.size();
}

// Restarts the count that WaitForRequests compares with and forgets the unanswered requests too.
// Lines already in the journal file stay there.
void LocalPortal::ClearJournal() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->journal.clear();
  impl_->unanswered.clear();
}

std::vector<std::string> LocalPortal::Unanswered() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->unanswered;
}

// Waits until the journal holds n entries in all since it was last cleared, not n further ones.
// Returns false if the time runs out first.
bool LocalPortal::WaitForRequests(size_t n, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return impl_->journal.size() >= n; });
}

// The build can set the folder by defining the macro; the fallback is a relative path and so
// depends on the working directory.
std::string LocalPortal::DefaultFixtureDir() { return LECTORIA_PORTAL_FIXTURES; }

}  // namespace portal_tool
