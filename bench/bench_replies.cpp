// Long portal lists: a catalogue content list, a chapter list in one volume and a comment page of
// 1,000, 10,000 and 100,000 items, parsed into their records and released, with the default
// allocator settings (no tuning of when freed memory goes back to the system). Times per item
// should stay flat from 1,000 to 100,000 items: the lists grow by five slots at a time, which would make filling them
// quadratic if the readers did not reserve a list's slots in one step (the two append benchmarks
// show both ways up to 100,000 items). Beside them in the same run: our XML reader alone on the same
// text (from UTF-16 text and from the UTF-8 bytes), and expat parsing the same bytes.
// At the end it prints, per reply, the time per item at 100,000 items over the time per item at
// 1,000 (goal: 1.5 at most, time linear in the number of items) and the ratio to expat reading the
// same bytes, each from the median of rounds that follow a warm-up parse: a process reads many
// replies, so that is the steady state. Then, per reply, the first parse of 100,000 items in a
// fresh process over a warm parse in the same process (goal: 2 at most): the first long list a
// user opens should not cost many times the next one. Each fresh process (this program started
// again with --first-parse=<reply>) gives one ratio of CPU times; the line shows the median of several.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/ptr_array.h"
#include "core/xml_document.h"
#include "portal/list_replies.h"
#include "portal/portal_support.h"
#include "portal/reply_frame.h"
#include "portal/reply_records.h"

namespace {

std::string CatalogContentReply(int items) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetCatalogContentRsp>"
                  "<description>长列表</description><catalogType>1</catalogType><isOrder>TRUE</isOrder>"
                  "<totalRecordCount>" + std::to_string(items) + "</totalRecordCount><ContentInfoList>";
  for (int i = 0; i < items; ++i) {
    s += "<ContentInfo><contentID>B" + std::to_string(100000 + i) + "</contentID><contentName>第" + std::to_string(i) +
         "本书</contentName><recommend>推荐语</recommend><image>" + std::to_string(i % 50) + "</image></ContentInfo>";
  }
  return s + "</ContentInfoList></GetCatalogContentRsp></Response>";
}

std::string ChapterListReply(int items) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetChapterListRsp><totalRecordCount>" +
                  std::to_string(items) + "</totalRecordCount><VolumnInfoList><VolumnInfo><volumnName>全一卷</volumnName>"
                  "<ChapterInfoList>";
  for (int i = 0; i < items; ++i) {
    s += "<ChapterInfo><chapterID>C" + std::to_string(i) + "</chapterID><chapterName>第" + std::to_string(i + 1) +
         "章</chapterName><type>1</type></ChapterInfo>";
  }
  return s + "</ChapterInfoList></VolumnInfo></VolumnInfoList></GetChapterListRsp></Response>";
}

std::string CommentReply(int items) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><GetCommentRsp><totalRecordCount>" +
                  std::to_string(items) + "</totalRecordCount><CommentList>";
  for (int i = 0; i < items; ++i) {
    s += "<Comment><commentID>CM" + std::to_string(i) + "</commentID><fromUser>8600" + std::to_string(i) +
         "</fromUser><nickName>读者</nickName><time>2024-03-01</time><content>很好看的一本书。</content>"
         "<flowerValue>3</flowerValue><eggValue>0</eggValue><order>" + std::to_string(i) +
         "</order><isTop>0</isTop><isCream>0</isCream></Comment>";
  }
  return s + "</CommentList></GetCommentRsp></Response>";
}

void Finish(benchmark::State& state, size_t bytes) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_CatalogContent(benchmark::State& state) {
  const std::string reply = CatalogContentReply(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    tagCatalogContent record;
    InitCatalogContent(&record);
    int ok = ParseGetCatalogContentRsp(reply.data(), static_cast<int>(reply.size()), &record);
    benchmark::DoNotOptimize(ok);
    if (record.contents.GetCount() != state.range(0)) state.SkipWithError("wrong item count");
    ReleaseCatalogContent(&record);
  }
  Finish(state, reply.size());
}

void BM_ChapterList(benchmark::State& state) {
  const std::string reply = ChapterListReply(static_cast<int>(state.range(0)));
  const std::u16string text = portal_support::Utf8ToUtf16(reply);
  for (auto _ : state) {
    tagChapterList record;
    InitChapterList(&record);
    int ok = ReadGetChapterListRsp(&record, text.c_str(), static_cast<int>(text.size()));
    benchmark::DoNotOptimize(ok);
    ReleaseChapterList(&record);
  }
  Finish(state, reply.size());
}

void ParseComments(const std::string& reply);

void BM_Comments(benchmark::State& state) {
  const std::string reply = CommentReply(static_cast<int>(state.range(0)));
  for (auto _ : state) ParseComments(reply);
  Finish(state, reply.size());
}

// The list filling alone: appending one item at a time to an array that grows by five slots, as a
// reader without its reservation would.
void BM_GrowByFiveAppend(benchmark::State& state) {
  int mark = 0;
  for (auto _ : state) {
    CPtrArray list(5);
    for (int64_t i = 0; i < state.range(0); ++i) list.Add(&mark);
    benchmark::DoNotOptimize(list.m_ppData);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same with the slots reserved first, as the readers do.
void BM_ReservedAppend(benchmark::State& state) {
  int mark = 0;
  for (auto _ : state) {
    CPtrArray list(5);
    ReserveListSlots(&list, static_cast<int>(state.range(0)));
    for (int64_t i = 0; i < state.range(0); ++i) list.Add(&mark);
    benchmark::DoNotOptimize(list.m_ppData);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Baselines on the same catalogue content reply: our XML reader alone, and expat.
void BM_Baseline_XmlDocumentOnly(benchmark::State& state) {
  const std::string reply = CatalogContentReply(static_cast<int>(state.range(0)));
  const std::u16string text = portal_support::Utf8ToUtf16(reply);
  for (auto _ : state) {
    CXmlDocument document;
    benchmark::DoNotOptimize(document.Parse(text.c_str(), static_cast<int>(text.size())));
  }
  Finish(state, reply.size());
}

void BM_Baseline_XmlDocumentFromBytes(benchmark::State& state) {
  const std::string reply = CatalogContentReply(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CXmlDocument document;
    benchmark::DoNotOptimize(document.LoadBytes(reinterpret_cast<const unsigned char*>(reply.data()), reply.size(), 1));
  }
  Finish(state, reply.size());
}

void BM_Baseline_Expat(benchmark::State& state) {
  const std::string reply = CatalogContentReply(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    int elements = 0;
    XML_SetUserData(parser, &elements);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char**) { ++*static_cast<int*>(data); });
    XML_Parse(parser, reply.data(), static_cast<int>(reply.size()), 1);
    XML_ParserFree(parser);
    benchmark::DoNotOptimize(elements);
  }
  Finish(state, reply.size());
}

void ExpatParse(const std::string& reply) { benchmark::DoNotOptimize(bench::ExpatEvents(reply.data(), reply.size())); }

void ParseComments(const std::string& reply) {
  tagCommentList record;
  InitCommentList(&record);
  benchmark::DoNotOptimize(ParseGetCommentRsp(reply.data(), static_cast<int>(reply.size()), &record));
  ReleaseCommentList(&record);
}

void ParseCatalogContent(const std::string& reply) {
  tagCatalogContent record;
  InitCatalogContent(&record);
  benchmark::DoNotOptimize(ParseGetCatalogContentRsp(reply.data(), static_cast<int>(reply.size()), &record));
  ReleaseCatalogContent(&record);
}

// Median seconds of one call over seven rounds of enough calls to take about 50 ms, after one
// call that is not counted.
double MedianSeconds(void (*parse)(const std::string&), const std::string& reply) {
  parse(reply);
  std::vector<double> rounds;
  for (int round = 0; round < 7; ++round) rounds.push_back(bench::SecondsPerCall([&] { parse(reply); }, 0.05));
  std::sort(rounds.begin(), rounds.end());
  return rounds[rounds.size() / 2];
}

void PrintRatios() {
  struct Reply {
    const char* name;
    std::string (*make)(int);
    void (*parse)(const std::string&);
  };
  const Reply replies[] = {{"comment page", CommentReply, ParseComments},
                           {"catalogue content list", CatalogContentReply, ParseCatalogContent}};
  for (const Reply& r : replies) {
    const std::string small = r.make(1000), large = r.make(100000);
    double perItemSmall = MedianSeconds(r.parse, small) / 1000;
    double perItemLarge = MedianSeconds(r.parse, large) / 100000;
    double expatLarge = MedianSeconds(ExpatParse, large) / 100000;
    std::printf("%s: %.2f us per item at 1,000 items, %.2f us at 100,000; ratio %.2f (goal 1.50); "
                "expat %.2f us at 100,000, ratio to expat %.2f\n",
                r.name, perItemSmall * 1e6, perItemLarge * 1e6, perItemLarge / perItemSmall, expatLarge * 1e6,
                perItemLarge / expatLarge);
  }
}

struct FirstParseReply {
  const char* key;
  const char* name;
  std::string (*make)(int);
  void (*parse)(const std::string&);
};
const FirstParseReply kFirstParseReplies[] = {{"comments", "comment page", CommentReply, ParseComments},
                                              {"catalogue", "catalogue content list", CatalogContentReply,
                                               ParseCatalogContent}};

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// In a fresh process: the first parse of the reply of 100,000 items, then the median of warm
// ones; prints "<first seconds> <warm seconds> <first faults> <warm faults>".
int RunFirstParse(const char* key) {
  for (const FirstParseReply& r : kFirstParseReplies) {
    if (std::strcmp(r.key, key) != 0) continue;
    const std::string reply = r.make(100000);
    // The thread's CPU time (the page faults' work included): a busy machine's waits for a processor
    // would otherwise swamp the ratio.
    auto now = [] {
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    long faults = PageFaults();
    double start = now();
    r.parse(reply);
    const double first = now() - start;
    const long firstFaults = PageFaults() - faults;
    std::vector<double> warm;
    long warmFaults = 0;
    for (int i = 0; i < 5; ++i) {
      faults = PageFaults();
      start = now();
      r.parse(reply);
      warm.push_back(now() - start);
      warmFaults = PageFaults() - faults;
    }
    std::sort(warm.begin(), warm.end());
    std::printf("%.6f %.6f %ld %ld\n", first, warm[warm.size() / 2], firstFaults, warmFaults);
    return 0;
  }
  return 1;
}

// Starts this program again for one first parse; false when it could not be run or read.
bool FirstParseInChild(const char* key, double* first, double* warm, long* firstFaults, long* warmFaults) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string arg = std::string("--first-parse=") + key;
  char self[] = "/proc/self/exe";
  char* argv[] = {self, &arg[0], nullptr};
  pid_t pid = 0;
  const bool spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; spawned && (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  return std::sscanf(out.c_str(), "%lf %lf %ld %ld", first, warm, firstFaults, warmFaults) == 4;
}

void PrintFirstParse() {
  for (const FirstParseReply& r : kFirstParseReplies) {
    std::vector<double> ratios, firsts, warms;
    std::vector<long> faults;
    long warmFaults = 0;
    for (int run = 0; run < 7; ++run) {
      double first = 0, warm = 0;
      long ff = 0;
      if (!FirstParseInChild(r.key, &first, &warm, &ff, &warmFaults)) continue;
      ratios.push_back(first / warm);
      firsts.push_back(first);
      warms.push_back(warm);
      faults.push_back(ff);
    }
    if (ratios.empty()) {
      std::printf("%s: the first-parse process could not be run\n", r.name);
      continue;
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(firsts.begin(), firsts.end());
    std::sort(warms.begin(), warms.end());
    std::sort(faults.begin(), faults.end());
    const size_t m = ratios.size() / 2;
    std::printf("%s, 100,000 items in a fresh process: first parse %.2f us of CPU per item (%ld page faults), warm "
                "%.2f us (%ld); ratio %.2f (goal 2.00), median of %zu processes\n",
                r.name, firsts[m] * 1e6 / 100000, faults[m], warms[m] * 1e6 / 100000, warmFaults, ratios[m],
                ratios.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], "--first-parse=", 14) == 0) return RunFirstParse(argv[1] + 14);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintRatios();
  PrintFirstParse();
  benchmark::Shutdown();
  return 0;
}

BENCHMARK(BM_CatalogContent)->Arg(1000)->Arg(10000)->Arg(100000)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChapterList)->Arg(1000)->Arg(10000)->Arg(100000)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Comments)->Arg(1000)->Arg(10000)->Arg(100000)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrowByFiveAppend)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReservedAppend)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_XmlDocumentOnly)->Arg(1000)->Arg(10000)->Arg(100000)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_XmlDocumentFromBytes)->Arg(1000)->Arg(10000)->Arg(100000)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Expat)->Arg(1000)->Arg(10000)->Arg(100000)->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);

