// A whole book through the download store: the download queue with its downloader fetches a 20 MiB
// book from the local portal on loopback into a device root, beside the curl program writing the
// same URL into a file followed by one fsync of that file, in the same run, the two taking turns.
// Each side's time runs from the request to the book on the disk (for the queue: the task recorded
// complete). Prints the medians, ours over the baseline's (goal 1.3), and how many times the store
// asked the disk to put a file's data down per MiB of the book (goal 5 at most).
// Usage: bench_download [rounds] (5 by default).
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "downloader/downloader.h"
#include "download_store/download_queue.h"
#include "host/paths.h"
#include "host/queue.h"
#include "host/text.h"
#include "platform/pal.h"
#include "tests/support/quiet_download_host.h"
#include "tools/portal/local_portal.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBookBytes = 20 << 20;
const char16_t* kData = u"\\Lectoria";

using QuietHost = QuietDownloadHost;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// curl -o FILE URL, then one fsync of FILE; false when curl failed.
bool CurlAndSync(const std::string& url, const std::string& file) {
  std::vector<std::string> args = {"/usr/bin/curl", "-s", "--noproxy", "*", "-o", file, url};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

struct Ours {
  double seconds = 0;
  int64_t syncs = 0;
  bool whole = false;
};

// One download of the book by the store, from an empty device root.
Ours StoreDownload(host::Window* window, const std::string& url8, const std::string& root) {
  PalDeletePath(u"\\books", 1);
  PalDeletePath(kData, 1);
  PalCreateFolder(kData);
  QuietHost hostSide;
  CDownloadedBooksList books(kData, &hostSide);
  CDownloader downloader;
  Ours out;
  {
    CDownloadQueue queue(kData, &hostSide, nullptr);
    if (downloader.CreateDownloadInstance(window, 108, &queue) != 1) return out;
    queue.SetSession(&downloader);
    queue.Open(nullptr);
    books.Open(nullptr);
    const std::u16string url = host::Utf8ToUtf16(url8);
    tagDownloadRequest r{};
    r.size = kBookBytes;
    r.url = url.c_str();
    r.contentID = u"BENCH";
    r.fileKind = u"application/octet-stream";
    const int64_t syncsBefore = PalFileSyncCount();
    const auto start = Clock::now();
    queue.AddRequest(&r);
    while (queue.IsRunning() && Clock::now() - start < std::chrono::seconds(120)) host::AdvanceClock(2);
    out.seconds = Seconds(Clock::now() - start);
    out.syncs = PalFileSyncCount() - syncsBefore;
    out.whole = books.Count() == 1;
    downloader.DestroyDownloadInstance();
  }
  struct stat st;
  out.whole = out.whole && ::stat((root + "/books/BENCH.kyt").c_str(), &st) == 0 && st.st_size == kBookBytes;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lectoria-bench-XXXXXX";
  if (!mkdtemp(&pattern[0])) return 1;
  const std::string root = pattern;
  host::SetDeviceRoot(root);
  host::UseRealClock();
  host::Window* window =
      host::CreateWindow([](host::Window*, uint32_t, host::WPARAM, host::LPARAM) -> intptr_t { return 0; });

  portal_tool::LocalPortal portal;
  if (portal.Start() <= 0) return 1;
  portal_tool::Reply reply;
  reply.resultCode = -1;
  reply.body.resize(kBookBytes);
  uint32_t x = 12345;
  for (char& c : reply.body) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  portal.SetReply("/files/BENCH.kyt", reply);
  const std::string url = portal.BaseUrl() + "/files/BENCH.kyt";
  const std::string curlFile = root + "/curl.kyt";

  // One untimed run of each first (libcurl opened, the portal's threads and the page cache warm).
  CurlAndSync(url, curlFile);
  StoreDownload(window, url, root);

  std::vector<double> ours, baseline, syncsPerMiB;
  bool whole = true;
  for (int i = 0; i < rounds; ++i) {
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == (i % 2 == 0)) {
        auto start = Clock::now();
        if (!CurlAndSync(url, curlFile)) {
          std::fprintf(stderr, "bench_download: curl failed\n");
          return 1;
        }
        baseline.push_back(Seconds(Clock::now() - start));
        ::unlink(curlFile.c_str());
      } else {
        Ours o = StoreDownload(window, url, root);
        whole = whole && o.whole;
        ours.push_back(o.seconds);
        syncsPerMiB.push_back(static_cast<double>(o.syncs) / (kBookBytes >> 20));
      }
    }
  }
  double a = Median(ours), b = Median(baseline);
  std::printf("book of %d MiB, %d rounds, medians\n", kBookBytes >> 20, rounds);
  std::printf("  store (queue + downloader)  %8.1f ms  %6.1f MiB/s  %.2f syncs/MiB  %s\n", a * 1000,
              (kBookBytes >> 20) / a, Median(syncsPerMiB), whole ? "book whole" : "BOOK NOT WHOLE");
  std::printf("  curl -o + fsync             %8.1f ms  %6.1f MiB/s\n", b * 1000, (kBookBytes >> 20) / b);
  std::printf("ratio to curl+fsync %.2f (goal 1.3); syncs per MiB %.2f (goal 5)\n", a / b, Median(syncsPerMiB));
  portal.Stop();
  host::SetDeviceRoot("");
  std::string rm = "rm -rf '" + root + "'";
  (void)std::system(rm.c_str());
  return whole ? 0 : 1;
}
