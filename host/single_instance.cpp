// Single-instance lock and command-line hand-over over a Unix socket.
#include "host/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/messages.h"
#include "host/paths.h"

namespace host {

namespace {

// 65,536 bytes, which is 32,768 UTF-16 units.
constexpr size_t kMaxHandoverBytes = 64 * 1024;

// The path must fit in sun_path together with its terminator; a longer one gives false and is
// never truncated, as that would name another file.
bool SocketAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

SingleInstance::~SingleInstance() { Release(); }

// Also runs at the start of Acquire, so it must cope with a half-started or already released
// state: -1 marks a descriptor that is not open.
void SingleInstance::Release() {
  if (listener_.joinable()) {
    // One byte makes the stop pipe readable and wakes the listener from its endless poll. The join
    // comes before the closes below because Listen still uses those descriptors.
    char c = 1;
    (void)!write(stopPipe_[1], &c, 1);
    listener_.join();
  }
  for (int* fd : {&stopPipe_[0], &stopPipe_[1], &listenFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (lockFd_ >= 0) {
    // Removed while the lock is still held; after the unlock, a new first instance could already
    // have its own socket at this path.
    unlink((folder_ + "/.socket").c_str());
    close(lockFd_);  // releases the lock
    lockFd_ = -1;
  }
}

InstanceRole SingleInstance::Acquire(const std::string& folder, Window* target, std::string* error) {
  Release();
  folder_ = folder;
  target_ = target;
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return InstanceRole::kFailed;
  };
  if (!MakeFolderTree(folder)) return fail("cannot create " + folder);
  int fd = open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
  if (fd < 0) return fail("cannot open the lock file in " + folder);
  // The kernel drops the lock when the process ends, even by a crash, so a leftover .lock file
  // does not block the next start.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close may change errno, which fail reads for its message.
    int e = errno;
    close(fd);
    // lockFd_ is still -1 here, so Release in a second instance leaves the first one's socket file
    // alone. folder_ is already set for SendCommandLine.
    if (e == EWOULDBLOCK) return InstanceRole::kSecond;
    errno = e;
    return fail("cannot lock " + folder + "/.lock");
  }
  lockFd_ = fd;

  // The hand-over socket is a convenience: without it this is still the only instance.
  std::string socketPath = folder + "/.socket";
  sockaddr_un addr;
  if (!SocketAddress(socketPath, &addr)) return InstanceRole::kFirst;
  unlink(socketPath.c_str());  // left by an instance that did not end cleanly; we hold the lock
  listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The steps run in order and stop at the first failure. chmod precedes listen, so the mode is
  // set before a client can connect.
  if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      chmod(socketPath.c_str(), kFileMode) != 0 || listen(listenFd_, 4) != 0 || pipe2(stopPipe_, O_CLOEXEC) != 0) {
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    return InstanceRole::kFirst;
  }
  // Started last, as the thread reads listenFd_, stopPipe_ and target_ without a lock.
  listener_ = std::thread([this] { Listen(); });
  return InstanceRole::kFirst;
}

void SingleInstance::Listen() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before the socket, so a stop request wins over a waiting client.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // A sender that stalls is given up on after a second.
    timeval timeout{1, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string data;
    char buffer[4096];
    for (;;) {
      ssize_t n = read(client, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // 0 means the sender closed its end; an error or timeout also ends reading, and the bytes
      // received so far are kept.
      if (n <= 0) break;
      // With 65,000 bytes held and 4,096 just read, room is 536: only those are added and reading
      // stops.
      size_t room = kMaxHandoverBytes - data.size();
      data.append(buffer, std::min(static_cast<size_t>(n), room));
      if (data.size() >= kMaxHandoverBytes) break;
    }
    close(client);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last_ = data;
    }
    handovers_.fetch_add(1);
    // Reached for every accepted connection, even one that sent nothing.
    if (target_) PostMessage(target_, WM_HOST_RAISE, 0, 0);
  }
}

std::string SingleInstance::lastHandover() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

// Needs an earlier Acquire, which sets folder_. An empty command line skips the send loop, but
// connecting alone is enough to wake the first instance.
bool SingleInstance::SendCommandLine(const std::u16string& commandLine) {
  sockaddr_un addr;
  if (!SocketAddress(folder_ + "/.socket", &addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  std::string bytes;
  for (char16_t c : commandLine) {
    // Low byte first whatever the machine's byte order: U+4E2D goes out as 2D 4E.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  size_t sent = 0;
  while (ok && sent < bytes.size()) {
    // send may take only part of the bytes, so the loop resumes at sent.
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else sent += static_cast<size_t>(n);
  }
  close(fd);
  return ok;
}

}  // namespace host
