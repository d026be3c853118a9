// Loopback HTTP server for transfer tests: one thread per connection, answers from the route
// table, faults injected per route. Every connection is closed after its answer.
#include "loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace loopback {
namespace {

// Serves canned HTTP answers on the loopback address. Start binds a socket and launches the accept
// thread, which gives each connection a worker running Serve; that reads one request, records it,
// copies the matching route's response and sends it with the faults it asks for. The mutex guards
// the routes, recorded requests, open sockets and worker list, while the stopping flag ends the
// loops. Stop must finish the accept thread before it collects the workers.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a departed client into a false return instead of a signal that would end the test process.
bool SendAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Byte i of a generated body is 'a' + i % 26; copied from a repeating pattern.
void FillGenerated(char* out, int64_t offset, size_t length) {
  // The 26 extra bytes let a full 65536-byte copy start at any letter: the largest start, 25, ends
  // at 65561, within the 65562 bytes.
  static const std::string pattern = [] {
    std::string p(65536 + 26, 0);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<char>('a' + i % 26);
    return p;
  }();
  while (length > 0) {
    size_t n = std::min<size_t>(length, 65536);
    // Reducing the offset modulo 26 keeps the letters continuous across chunks: offset 65536
    // starts at 16, the letter 'q'.
    std::memcpy(out, pattern.data() + offset % 26, n);
    out += n;
    offset += static_cast<int64_t>(n);
    length -= n;
  }
}

}  // namespace

std::string GeneratedBody(int64_t length) {
  std::string body(static_cast<size_t>(length), 0);
  FillGenerated(&body[0], 0, body.size());
  return body;
}

// The first of several equal names wins. The pointer refers into this request's headers and is
// null when the name is absent.
const std::string* Request::Header(const std::string& name) const {
  for (const auto& h : headers)
    if (EqualsNoCase(h.first, name)) return &h.second;
  return nullptr;
}

Server::Server() = default;
Server::~Server() { Stop(); }

bool Server::Start(bool ipv6) {
  ipv6_ = ipv6;
  listenFd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  // Zeroing leaves the port at 0, so bind picks a free one and getsockname has to read it back.
  sockaddr_storage address{};
  socklen_t size;
  if (ipv6) {
    auto* a6 = reinterpret_cast<sockaddr_in6*>(&address);
    a6->sin6_family = AF_INET6;
    a6->sin6_addr = in6addr_loopback;
    size = sizeof(sockaddr_in6);
  } else {
    auto* a4 = reinterpret_cast<sockaddr_in*>(&address);
    a4->sin_family = AF_INET;
    a4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    size = sizeof(sockaddr_in);
  }
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listenFd_, 64) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  // Cleared before the thread starts; after an earlier Stop the accept loop would otherwise end at
  // once.
  stopping_ = false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void Server::Stop() {
  // Makes a repeated Stop, or the destructor after an explicit Stop, do nothing.
  if (listenFd_ < 0) return;
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  ::close(listenFd_);
  listenFd_ = -1;
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Shutting the sockets down wakes workers blocked in recv or send.
    for (int fd : openFds_) ::shutdown(fd, SHUT_RDWR);
    workers.swap(workers_);
  }
  // Joined outside the lock, because each worker takes the mutex to deregister its socket before
  // it ends; joining while holding it would deadlock.
  for (std::thread& t : workers) t.join();
}

std::string Server::Url(const std::string& path) const {
  return std::string(ipv6_ ? "http://[::1]:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

void Server::Route(const std::string& path, const Response& response) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = response;
}

std::vector<Request> Server::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t Server::RequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

void Server::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 50 ms timeout brings the loop back to the stopping flag even when nobody connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) {
      ::close(fd);
      break;
    }
    // Registered before its worker starts, so Stop can reach the socket and Serve can remove it.
    // Finished threads stay in workers_ until Stop joins them.
    openFds_.push_back(fd);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

// Keeps a stalled connection open, discarding what arrives, until the client leaves or the server
// stops. The result is false either way.
bool Server::Hold(int fd) {
  char scratch[256];
  while (!stopping_) {
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, 20);
    if (ready > 0) {
      ssize_t n = ::recv(fd, scratch, sizeof(scratch), 0);
      if (n <= 0) return false;  // the client left
    }
  }
  return false;
}

void Server::Serve(int fd) {
  // Read the request head, then a body of Content-Length bytes.
  std::string data;
  char buffer[8192];
  size_t headEnd = std::string::npos;
  while (headEnd == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (stopping_) break;
    if (::poll(&p, 1, 50) <= 0) continue;
    ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
    if (data[0] < 'A' || data[0] > 'Z') break;  // not HTTP (a TLS hello, say): hang up
    // Searches all the data so far, since the blank line may be split between two reads.
    headEnd = data.find("\r\n\r\n");
  }
  Request request;
  Response response;
  bool valid = headEnd != std::string::npos;
  if (valid) {
    std::string head = data.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    // For "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so the target is the 4 characters from 4.
    // With fewer than two spaces the three fields stay empty.
    size_t s1 = first.find(' '), s2 = first.rfind(' ');
    if (s1 != std::string::npos && s2 != s1) {
      request.method = first.substr(0, s1);
      request.target = first.substr(s1 + 1, s2 - s1 - 1);
      request.version = first.substr(s2 + 1);
    }
    // pos stands on the line break before each header, hence the step of 2. A line without a colon
    // is dropped.
    for (size_t pos = lineEnd; pos != std::string::npos && pos < head.size();) {
      pos += 2;
      size_t end = head.find("\r\n", pos);
      std::string line = head.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        request.headers.emplace_back(line.substr(0, colon), line.substr(v));
      }
      pos = end;
    }
    // The reads for the head may already have brought in part of the body.
    request.body = data.substr(headEnd + 4);
    if (const std::string* length = request.Header("Content-Length")) {
      size_t want = static_cast<size_t>(std::strtoull(length->c_str(), nullptr, 10));
      while (request.body.size() < want && !stopping_) {
        ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        request.body.append(buffer, static_cast<size_t>(n));
      }
    }
    std::string path = request.target;
    // An absolute-form target names the path after the authority.
    if (path.compare(0, 7, "http://") == 0) {
      size_t slash = path.find('/', 7);
      path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    // Routes match without the query, so "/book?x=1" finds "/book"; the recorded target keeps it.
    path = path.substr(0, path.find('?'));
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before any answer is sent, so a client holding its answer can already be found in
    // Requests().
    requests_.push_back(request);
    auto route = routes_.find(path);
    if (route != routes_.end()) {
      // A copy, so Route can replace the entry while this answer is being sent.
      response = route->second;
    } else {
      response.status = 404;
      response.reason = "Not Found";
      response.body = "not found";
    }
  }

  if (valid && !response.closeWithoutAnswer) {
    if (response.delayBeforeHeadersMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(response.delayBeforeHeadersMs));
    if (response.stallBeforeHeaders) {
      Hold(fd);
    } else {
      // A generated length of 0 or more takes precedence over the body text.
      int64_t total = response.generatedLength >= 0 ? response.generatedLength
                                                    : static_cast<int64_t>(response.body.size());
      int64_t start = 0;
      int status = response.status;
      std::string reason = response.reason;
      HeaderList extra;
      const std::string* range = request.Header("Range");
      if (response.honourRange && range && range->compare(0, 6, "bytes=") == 0) {
        // Only the start of the range counts: "bytes=100-199" on 1000 bytes gives start 100,
        // length 900 and "bytes 100-999/1000". Capping at total keeps length from going negative.
        start = std::min<int64_t>(std::strtoll(range->c_str() + 6, nullptr, 10), total);
        status = 206;
        reason = "Partial Content";
        extra.emplace_back("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                std::to_string(total - 1) + "/" +
                                                std::to_string(total));
      }
      int64_t length = total - start;
      std::string head = "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\n";
      for (const auto& h : response.headers) head += h.first + ": " + h.second + "\r\n";
      for (const auto& h : extra) head += h.first + ": " + h.second + "\r\n";
      // The announced length may differ from what is sent, to imitate a truncated transfer;
      // without the header, the close marks the end.
      if (response.sendContentLength)
        head += "Content-Length: " +
                std::to_string(response.announcedLength >= 0 ? response.announcedLength : length) +
                "\r\n";
      head += "Connection: close\r\n\r\n";
      bool ok = SendAll(fd, head.data(), head.size());
      // The stall point counts body bytes after the range start and is capped at the length.
      int64_t limit = response.stallAfterBytes >= 0 ? std::min(response.stallAfterBytes, length)
                                                    : length;
      std::vector<char> chunk(65536);
      for (int64_t sent = 0; ok && sent < limit && !stopping_;) {
        size_t n = static_cast<size_t>(std::min<int64_t>(limit - sent, chunk.size()));
        if (response.generatedLength >= 0)
          FillGenerated(chunk.data(), start + sent, n);
        else
          std::memcpy(chunk.data(), response.body.data() + start + sent, n);
        ok = SendAll(fd, chunk.data(), n);
        sent += static_cast<int64_t>(n);
      }
      // A stall route holds the connection even if the whole body has gone out.
      if (ok && response.stallAfterBytes >= 0) Hold(fd);
    }
  }
  ::shutdown(fd, SHUT_WR);
  {
    // Deregistered before closing, because the system may reuse the number and Stop would then
    // shut down an unrelated socket.
    std::lock_guard<std::mutex> lock(mutex_);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
  }
  ::close(fd);
}

}  // namespace loopback
