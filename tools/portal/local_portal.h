// The local portal: a small HTTP server that answers the client's portal operations from fixture files
// or from replies set by a test, serves content files with byte ranges, journals every request exactly
// as it arrived and misbehaves on demand (delays, stalls, short bodies, dropped connections, redirects).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace portal_tool {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Ways to misbehave while answering one request.
struct Faults {
  int delayMs = 0;            // wait this long before answering
  int stallMs = 0;            // send half of the body, then wait this long before the rest
  long shortBody = -1;        // send the body only up to this offset, then close the connection
  bool drop = false;          // close the connection without answering at all
  long lengthDelta = 0;       // Content-Length announces the body size plus this
  bool noLength = false;      // no Content-Length: the body ends when the connection closes
  std::string redirectTo;     // answer 302 with this Location instead of the reply
  bool ignoreRange = false;   // answer a range request with the whole body and status 200
  bool endless = false;       // after the body, filler bytes follow until the client gives up
  std::string raw;            // written to the connection verbatim instead of an answer (any header
                              // bytes at all, CR and LF inside values included), then closed

  bool Any() const {
    return delayMs || stallMs || shortBody >= 0 || drop || lengthDelta || noLength || !redirectTo.empty() ||
           ignoreRange || endless || !raw.empty();
  }
};

// One part of a multipart resource reply.
struct MultipartPart {
  std::string url;
  std::string contentType;
  std::string data;
  bool withLength = true;     // write the part's Content-Length line
};

// A reply to one portal operation or content path.
struct Reply {
  int status = 200;
  int resultCode = 0;         // -1: no result-code header
  std::string body;
  HeaderList headers;         // further headers in order (Set-Cookie, TimeStamp, Request-URL, ...)
  bool gzip = false;          // gzip the body and say so with "Encoding-Type: gzip"
  std::vector<MultipartPart> parts;  // when not empty the body is a multipart/mixed of these
  std::string boundary = "LectoriaPortalBoundary";
  Faults faults;
  bool ignoreRange = false;   // answer a ranged request with 200 and the whole body
  bool bareRangeError = false; // a 416 carries no Encoding-Type header, as a plain file server's
};

// One request as it arrived: request line, header lines in their order, body.
struct JournalEntry {
  std::string method;
  std::string target;         // as written on the request line
  std::string version;
  std::string path;           // the target's path, without scheme, host and query
  std::string query;          // the text after '?', empty when none
  HeaderList headers;
  std::string body;

  // The first header of that name (case-insensitive), or "" when absent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
  // The query value of a key, "" when absent.
  std::string Param(const std::string& key) const;
};

// Reads "<dir>/<name>.xml" and its optional "<dir>/<name>.hdr" sidecar into a reply.
// Sidecar lines: "status: N", "result-code: N" (or "none"), "gzip: yes", "delay: ms", "stall: ms",
// "short-body: n", "drop: yes", "length-delta: n", "no-length: yes", "redirect: URL", "endless: yes",
// "raw: FILE" (the whole answer, head and body, read from FILE beside the fixture),
// "part: URL CONTENT-TYPE FILE" (a multipart part read from FILE beside the fixture),
// "boundary: B", "ignore-range: yes"; any other "Name: value" line is sent as a header, in order. Lines starting with '#'
// are comments. Returns false when neither file exists.
bool LoadFixture(const std::string& dir, const std::string& name, Reply* reply);

// Writes one journal entry as a line of JSON.
std::string JournalLine(const JournalEntry& entry);

class LocalPortal {
 public:
  // The fixture folder holds "<action>[.<selector>].xml" files with optional ".hdr" sidecars and a
  // "content/" folder for plain files.
  explicit LocalPortal(std::string fixtureDir = DefaultFixtureDir());
  ~LocalPortal();
  LocalPortal(const LocalPortal&) = delete;
  LocalPortal& operator=(const LocalPortal&) = delete;

  // Listens on host:port (0 picks a free port) in a thread of its own; returns the port, -1 on failure.
  int Start(int port = 0, const std::string& host = "127.0.0.1");
  // Wakes every stalled answer, stops listening and waits for the server thread.
  void Stop();

  int Port() const;
  std::string BaseUrl() const;    // "http://127.0.0.1:<port>"
  std::string PortalUrl() const;  // BaseUrl() + "/pagoro/portalapi"

  // A reply for an action, or for a content path starting with '/'; wins over fixture files.
  void SetReply(const std::string& route, Reply reply);
  void ClearReplies();
  // A reply for the next request of that action only (a queue: one entry per request); wins over
  // SetReply and the fixtures.
  void PushReply(const std::string& route, Reply reply);
  // Faults for the next request only (a queue: one entry per request).
  void PushFaults(Faults faults);
  // Serves "/skins/<file>" from <dir>/<skins root of the screen size>/<file> (the generated skin
  // packages) when the fixtures hold no such content file.
  void SetSkinOffer(const std::string& dir, int width, int height);
  // Gzip every portal reply.
  void SetGzipAll(bool on);
  // The "TimeStamp" header of every portal answer whose reply sets none (empty: no header). The demo
  // portal's date is fixed, so the months of its consumption history are always the same.
  static constexpr const char* kDemoServerTime = "2024-03-15 10:30:00";
  void SetServerTime(const std::string& text);
  // Answer ranged requests for content with 200 and the whole file, as a server without ranges does.
  void SetIgnoreRanges(bool on);
  // The first user id handed out on registration (later ones count up).
  void SetFirstUserId(long long id);
  // Appends every request as a JSON line to this file (empty: no file).
  void SetJournalFile(const std::string& path);

  std::vector<JournalEntry> Journal() const;
  size_t RequestCount() const;
  void ClearJournal();
  // The requests since the journal was cleared for which the portal had nothing to give: portal
  // operations without a set reply or fixture ("<action>?<query>") and content paths it lacks.
  std::vector<std::string> Unanswered() const;
  // Waits until at least n requests have been answered (or dropped); false on time-out.
  bool WaitForRequests(size_t n, int timeoutMs) const;

  static std::string DefaultFixtureDir();

 private:
  void WaitUntilListening() const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace portal_tool
