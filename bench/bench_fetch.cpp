// Downloads over loopback: Fetchor against the curl program on the same URLs in the same run.
// Bulk bodies of 1 MB and 100 MB, 100 small requests one after the other, and one small request
// end to end beside libcurl in the same process (the curl program's start-up would hide it). The
// small request is also timed in pairs, libcurl and Fetchor back to back in turn, so that a loaded
// machine slows both alike; its closing line gives the medians of those pairs. Every side makes one
// untimed request first (libcurl's global set-up, Fetchor's access point and worker).
// Each run reports the whole time from queueing to the final event and the body's streaming rate
// (first header to last byte; for the curl program its own start-transfer to total time, which
// leaves its start-up out). Each Fetchor run follows its baseline and prints x_baseline, its
// time per request over the baseline's from the same run. The small requests also count the
// context switches of the whole process (server threads included) per request. At the end one
// line per pair puts the ratio beside its goal.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "downloader/downloader.h"
#include "host/queue.h"
#include "support/loopback_http_server.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

loopback::Server& Server() {
  static loopback::Server* server = [] {
    auto* s = new loopback::Server;
    s->Start();
    loopback::Response big;
    big.generatedLength = 100 << 20;
    s->Route("/100mb", big);
    loopback::Response mid;
    mid.generatedLength = 1 << 20;
    s->Route("/1mb", mid);
    loopback::Response small;
    small.body = std::string(200, 's');
    s->Route("/small", small);
    return s;
  }();
  return *server;
}

// Counts the body and notes when the headers and the last byte arrived.
class Sink : public IDownLoadObserver {
 public:
  void OnDownloadEvent(int code, void*, int length, int, int) override {
    if (code == EDl_Data) {
      bytes += length;
      lastByte = Clock::now();
    } else if (code >= 17 || code == EDl_ContentLength) {
      if (!headersSeen) headers = Clock::now();
      headersSeen = true;
    } else {
      finals.fetch_add(1);
      finalCode = code;
    }
  }
  void Reset() {
    bytes = 0;
    headersSeen = false;
    finals = 0;
  }
  int64_t bytes = 0;
  bool headersSeen = false;
  Clock::time_point headers, lastByte;
  std::atomic<int> finals{0};
  int finalCode = 0;
};

struct Fetchor {
  Fetchor() {
    host::UseRealClock();
    window = host::CreateWindow([](host::Window*, uint32_t, host::WPARAM, host::LPARAM) -> intptr_t {
      return 0;
    });
    downloader.CreateDownloadInstance(window, 111, &sink);
  }
  ~Fetchor() { downloader.DestroyDownloadInstance(); }
  // Queues the requests and runs the message loop until each has had its final event.
  bool Run(const std::string& path, int count) {
    sink.Reset();
    std::u16string url;
    for (char c : Server().Url(path)) url += static_cast<char16_t>(c);
    for (int i = 0; i < count; ++i)
      if (!downloader.AddNewDownload(url.c_str(), {}, IDownLoadObserver::EMethod_Get, nullptr,
                                     nullptr, nullptr, 0, 0))
        return false;
    host::Message message;
    while (sink.finals < count && host::GetMessage(&message)) host::DispatchMessage(message);
    return sink.finalCode == IDownLoadObserver::EDl_Finished;
  }
  host::Window* window;
  Sink sink;
  CDownloader downloader;
};

// Voluntary and involuntary context switches of the process so far (every thread).
long ContextSwitches() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw + usage.ru_nivcsw;
}

// What the closing lines compare: per benchmark, milliseconds per request and the body rate.
struct Figures {
  double msPerRequest = 0;
  double bodyMBps = 0;
};
std::map<std::string, Figures>& Results() {
  static std::map<std::string, Figures> results;
  return results;
}

// Milliseconds per request of each baseline run, by path and count.
std::map<std::string, double>& BaselineMs() {
  static std::map<std::string, double> times;
  return times;
}
std::string Key(const char* path, int count) { return std::string(path) + "*" + std::to_string(count); }

void ReportRatio(benchmark::State& state, const char* path, int count, double msPerRequest) {
  auto it = BaselineMs().find(Key(path, count));
  if (it != BaselineMs().end() && it->second > 0) state.counters["x_baseline"] = msPerRequest / it->second;
}

void FetchorBody(benchmark::State& state, const char* path, int count) {
  Fetchor fetchor;
  if (!fetchor.Run(path, 1)) state.SkipWithError("transfer failed");
  double bodySeconds = 0, total = 0;
  int64_t bytes = 0;
  const long switches = ContextSwitches();
  for (auto _ : state) {
    auto start = Clock::now();
    if (!fetchor.Run(path, count)) state.SkipWithError("transfer failed");
    total += std::chrono::duration<double>(Clock::now() - start).count();
    bodySeconds += std::chrono::duration<double>(fetchor.sink.lastByte - fetchor.sink.headers).count();
    bytes += fetchor.sink.bytes;
  }
  state.SetBytesProcessed(bytes);
  double ms = 1000 * total / (state.iterations() * count);
  state.counters["ms_per_request"] = ms;
  state.counters["switches_per_request"] =
      double(ContextSwitches() - switches) / double(state.iterations() * count);
  Figures& figures = Results()["ours " + Key(path, count)];
  figures.msPerRequest = ms;
  if (count == 1 && bodySeconds > 0) {
    figures.bodyMBps = bytes / bodySeconds / (1 << 20);
    state.counters["body_MBps"] = figures.bodyMBps;
  }
  ReportRatio(state, path, count, ms);
}

// Runs the curl program on the URLs; returns its "time_starttransfer time_total" sums.
bool RunCurl(const std::vector<std::string>& urls, double* bodySeconds) {
  std::string out = "/tmp/bench_fetch_curl_" + std::to_string(getpid());
  std::vector<std::string> args = {"/usr/bin/curl", "-s", "--http1.0", "--noproxy", "*",
                                   "-o", "/dev/null", "-w", "%{time_starttransfer} %{time_total}\\n"};
  for (size_t i = 0; i < urls.size(); ++i) {
    if (i) {
      args.push_back("-o");
      args.push_back("/dev/null");
    }
    args.push_back(urls[i]);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  FILE* f = std::fopen(out.c_str(), "r");
  double first = 0, all = 0;
  *bodySeconds = 0;
  while (f && std::fscanf(f, "%lf %lf", &first, &all) == 2) *bodySeconds += all - first;
  if (f) std::fclose(f);
  std::remove(out.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void CurlBody(benchmark::State& state, const char* path, int count, int64_t length) {
  std::vector<std::string> urls(count, Server().Url(path));
  double bodySeconds = 0, total = 0;
  for (auto _ : state) {
    double body = 0;
    auto start = Clock::now();
    if (!RunCurl(urls, &body)) state.SkipWithError("curl failed");
    total += std::chrono::duration<double>(Clock::now() - start).count();
    bodySeconds += body;
  }
  state.SetBytesProcessed(state.iterations() * count * length);
  double ms = 1000 * total / (state.iterations() * count);
  state.counters["ms_per_request"] = ms;
  BaselineMs()[Key(path, count)] = ms;
  Figures& figures = Results()["base " + Key(path, count)];
  figures.msPerRequest = ms;
  if (count == 1 && bodySeconds > 0) {
    figures.bodyMBps = state.iterations() * length / bodySeconds / (1 << 20);
    state.counters["body_MBps"] = figures.bodyMBps;
  }
}

size_t Discard(char*, size_t size, size_t count, void* bytes) {
  *static_cast<int64_t*>(bytes) += static_cast<int64_t>(size * count);
  return size * count;
}

// One request through libcurl in this process: a fresh handle, HTTP/1.0.
bool LibcurlRequest(const std::string& url, int64_t* bytes) {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, bytes);
  bool ok = curl_easy_perform(easy) == CURLE_OK;
  curl_easy_cleanup(easy);
  return ok;
}

// One request at a time through libcurl in this process.
void LibcurlBody(benchmark::State& state, const char* path) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::string url = Server().Url(path);
  double total = 0;
  int64_t bytes = 0;
  if (!LibcurlRequest(url, &bytes)) state.SkipWithError("libcurl failed");
  bytes = 0;
  const long switches = ContextSwitches();
  for (auto _ : state) {
    auto start = Clock::now();
    if (!LibcurlRequest(url, &bytes)) state.SkipWithError("libcurl failed");
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.SetBytesProcessed(bytes);
  double ms = 1000 * total / state.iterations();
  state.counters["ms_per_request"] = ms;
  state.counters["switches_per_request"] =
      double(ContextSwitches() - switches) / double(state.iterations());
  BaselineMs()[Key(path, 1)] = ms;
  Results()["base " + Key(path, 1)].msPerRequest = ms;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The small request in pairs: libcurl and Fetchor back to back, each going first in turn.
struct PairFigures {
  double oursMs = 0, baseMs = 0, ratio = 0;
  size_t pairs = 0;
};
PairFigures& SmallPair() {
  static PairFigures figures;
  return figures;
}

void SmallPairBody(benchmark::State& state) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  Fetchor fetchor;
  std::string url = Server().Url("/small");
  int64_t bytes = 0;
  if (!LibcurlRequest(url, &bytes) || !fetchor.Run("/small", 1))
    state.SkipWithError("warm-up failed");
  std::vector<double> ours, base, ratios;
  auto timeOurs = [&] {
    auto start = Clock::now();
    if (!fetchor.Run("/small", 1)) state.SkipWithError("transfer failed");
    ours.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  };
  auto timeBase = [&] {
    auto start = Clock::now();
    if (!LibcurlRequest(url, &bytes)) state.SkipWithError("libcurl failed");
    base.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  };
  for (auto _ : state) {
    if (ours.size() % 2) {
      timeOurs();
      timeBase();
    } else {
      timeBase();
      timeOurs();
    }
    ratios.push_back(ours.back() / base.back());
  }
  PairFigures& figures = SmallPair();
  figures.oursMs = Median(ours);
  figures.baseMs = Median(base);
  figures.ratio = figures.oursMs / figures.baseMs;
  figures.pairs = ours.size();
  state.counters["ours_median_ms"] = figures.oursMs;
  state.counters["libcurl_median_ms"] = figures.baseMs;
  state.counters["x_baseline"] = figures.ratio;
  state.counters["median_pair_ratio"] = Median(ratios);
}

// The closing lines: each pair's ratio beside its goal.
void PrintRatios() {
  auto find = [](const std::string& name) -> const Figures* {
    auto it = Results().find(name);
    return it == Results().end() ? nullptr : &it->second;
  };
  std::printf("\n");
  if (SmallPair().pairs)
    std::printf("small request end to end, medians of %zu back-to-back pairs: ours %.3f ms, libcurl "
                "in process %.3f ms; time ratio %.2f (goal 1.20 at most)\n",
                SmallPair().pairs, SmallPair().oursMs, SmallPair().baseMs, SmallPair().ratio);
  if (const Figures *ours = find("ours /small*1"), *base = find("base /small*1"); ours && base)
    std::printf("small request end to end, means of separate runs: ours %.3f ms, libcurl in process "
                "%.3f ms; time ratio %.2f\n",
                ours->msPerRequest, base->msPerRequest, ours->msPerRequest / base->msPerRequest);
  struct Body {
    const char* label;
    const char* ours;
    const char* theirs;
    const char* goal;
  };
  const Body bodies[] = {
      {"1 MB body", "ours /1mb*1", "base /1mb*1", "no goal set"},
      {"100 MB body", "ours /100mb*1", "base /100mb*1", "goal 0.80 at least"},
  };
  for (const Body& b : bodies) {
    const Figures *ours = find(b.ours), *base = find(b.theirs);
    if (!ours || !base || base->bodyMBps <= 0) continue;
    std::printf("%s: ours %.0f MB/s, curl program %.0f MB/s; rate ratio %.2f (%s); whole time "
                "%.2f ms against %.2f ms (curl's start-up included)\n",
                b.label, ours->bodyMBps, base->bodyMBps, ours->bodyMBps / base->bodyMBps, b.goal,
                ours->msPerRequest, base->msPerRequest);
  }
  if (const Figures *ours = find("ours /small*100"), *base = find("base /small*100"); ours && base)
    std::printf("100 small requests: ours %.3f ms, curl program %.3f ms per request; time ratio %.2f "
                "(no goal set; one curl start-up spread over the 100)\n",
                ours->msPerRequest, base->msPerRequest, ours->msPerRequest / base->msPerRequest);
}

void BM_Libcurl_Small(benchmark::State& s) { LibcurlBody(s, "/small"); }
void BM_Fetchor_Small(benchmark::State& s) { FetchorBody(s, "/small", 1); }
void BM_SmallPair(benchmark::State& s) { SmallPairBody(s); }
void BM_Fetchor_1MB(benchmark::State& s) { FetchorBody(s, "/1mb", 1); }
void BM_Curl_1MB(benchmark::State& s) { CurlBody(s, "/1mb", 1, 1 << 20); }
void BM_Fetchor_100MB(benchmark::State& s) { FetchorBody(s, "/100mb", 1); }
void BM_Curl_100MB(benchmark::State& s) { CurlBody(s, "/100mb", 1, 100 << 20); }
void BM_Fetchor_100Small(benchmark::State& s) { FetchorBody(s, "/small", 100); }
void BM_Curl_100Small(benchmark::State& s) { CurlBody(s, "/small", 100, 200); }

// Each baseline runs first so that the Fetchor run after it can print the ratio.
BENCHMARK(BM_Libcurl_Small)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_Fetchor_Small)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_SmallPair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(400);
BENCHMARK(BM_Curl_1MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Fetchor_1MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Curl_100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Fetchor_100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Curl_100Small)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Fetchor_100Small)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The connection check keeps its access point in the device's registry: a folder of its own
  // unless one is given, never the user's data.
  std::string root;
  const char* given = std::getenv("LECTORIA_DEVICE_ROOT");
  if (!given || !*given) {
    char folder[] = "/tmp/bench_fetch_root_XXXXXX";
    if (!mkdtemp(folder)) return 1;
    root = folder;
    setenv("LECTORIA_DEVICE_ROOT", folder, 1);
  }
  benchmark::RunSpecifiedBenchmarks();
  PrintRatios();
  benchmark::Shutdown();
  if (!root.empty()) std::filesystem::remove_all(root);
  return 0;
}
