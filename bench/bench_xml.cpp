// XML reading: a 100 KB portal answer, a 1 MB chapter and a 10 MB one, read by our parser into the
// UTF-16 tree (from UTF-16 text, and from UTF-8 bytes including the conversion) beside expat (events
// only), libxml2 and pugixml (trees) on the same bytes in the same run. At the end it prints, per
// input, the ratio of our time to pugixml's for UTF-8 bytes and for UTF-16 text (goal: 1.5 for
// UTF-8); our cost per megabyte at 10 MB over that at 1 MB (goal: 1.3, the long document's tree
// reusing the memory of the one before); and the page faults one 10 MB parse takes when another
// parser ran in between.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <libxml/parser.h>

#include <pugixml.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/xml_document.h"
#include "host/text.h"

namespace {

uint32_t g_seed = 7;
uint32_t Next() { return g_seed = g_seed * 1103515245u + 12345u; }

const char* const kWords[] = {"第一回", "红楼梦", "话说", "the", "reader", "天下大势", "chapter", "之", "月光", "book"};

std::string Words(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += kWords[Next() % 10];
  }
  return s;
}

// A catalogue answer: a result header and a list of content items with attributes and short texts.
std::string PortalAnswer(size_t target) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Response><ResultCode>0</ResultCode><ContentList total=\"999\">\n";
  for (int i = 0; s.size() < target; ++i) {
    s += "  <ContentInfo id=\"" + std::to_string(100000 + i) + "\" type=\"" + std::to_string(Next() % 3) +
         "\" fee=\"" + std::to_string(Next() % 500) + "\">\n";
    s += "    <ContentName>" + Words(3) + "</ContentName>\n";
    s += "    <AuthorName>" + Words(1) + "</AuthorName>\n";
    s += "    <Description>" + Words(12) + " &amp; " + Words(4) + "</Description>\n";
    s += "    <CoverURL>http://127.0.0.1:8080/cover/" + std::to_string(i) + ".jpg</CoverURL>\n";
    s += "  </ContentInfo>\n";
  }
  return s + "</ContentList></Response>\n";
}

// A chapter: one body with tens of thousands of paragraphs, a few pictures and line breaks.
std::string Chapter(size_t target) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html><head><title>第一回</title></head><body>\n";
  for (int i = 0; s.size() < target; ++i) {
    if (i % 50 == 49) {
      s += "<p><img src=\"img/" + std::to_string(i) + ".jpg\" alt=\"picture\"/></p>\n";
    } else {
      s += "<p>" + Words(4) + "</p>\n";
    }
  }
  return s + "</body></html>\n";
}

struct Input {
  std::string utf8;
  std::u16string utf16;
  explicit Input(std::string text) : utf8(std::move(text)) {
    size_t n = 0;
    char16_t* w = host::NewUtf16FromUtf8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), &n);
    utf16.assign(w, n);
    delete[] w;
  }
};

const Input& Answer() {
  static Input in(PortalAnswer(100 * 1024));
  return in;
}
const Input& ChapterInput() {
  static Input in(Chapter(1024 * 1024));
  return in;
}
const Input& LongChapterInput() {
  static Input in(Chapter(10 * 1024 * 1024));
  return in;
}
const Input& Pick(int which) { return which == 0 ? Answer() : which == 1 ? ChapterInput() : LongChapterInput(); }

void SetBytes(benchmark::State& state, const Input& in) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.utf8.size()));
}

void Ours_Utf16(benchmark::State& state) {
  const Input& in = Pick(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CXmlDocument doc;
    if (!doc.Parse(in.utf16.c_str(), static_cast<int>(in.utf16.size()))) state.SkipWithError("no root");
    benchmark::DoNotOptimize(doc.GetRoot());
  }
  SetBytes(state, in);
}

void Ours_Utf8Bytes(benchmark::State& state) {
  const Input& in = Pick(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CXmlDocument doc;
    if (!doc.LoadBytes(reinterpret_cast<const unsigned char*>(in.utf8.data()), in.utf8.size(), 1)) {
      state.SkipWithError("no root");
    }
    benchmark::DoNotOptimize(doc.GetRoot());
  }
  SetBytes(state, in);
}

void Expat(benchmark::State& state) {
  const Input& in = Pick(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const long count = bench::ExpatEvents(in.utf8.data(), in.utf8.size());
    if (count < 0) state.SkipWithError("expat");
    benchmark::DoNotOptimize(count);
  }
  SetBytes(state, in);
}

void LibXml2(benchmark::State& state) {
  const Input& in = Pick(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(in.utf8.data(), static_cast<int>(in.utf8.size()), "in.xml", nullptr, XML_PARSE_NONET);
    if (!doc) state.SkipWithError("libxml2");
    xmlFreeDoc(doc);
  }
  SetBytes(state, in);
}

void PugiXml(benchmark::State& state) {
  const Input& in = Pick(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_buffer(in.utf8.data(), in.utf8.size())) state.SkipWithError("pugixml");
    benchmark::DoNotOptimize(doc.first_child());
  }
  SetBytes(state, in);
}

// Argument 0: the 100 KB portal answer; 1: the 1 MB chapter; 2: the 10 MB chapter.
BENCHMARK(Ours_Utf16)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_Utf8Bytes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Expat)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibXml2)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(PugiXml)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Each side of a round runs for about 20 ms.
constexpr double kRoundSeconds = 0.02;

// Rounds of the two sides back to back, each round giving one ratio: a slow spell of the machine
// (they last seconds on shared hosts) then meets both sides of a round alike. Returns the median
// ratio, with the median times of each side.
double MedianRatio(double (*ours)(const Input&), double (*theirs)(const Input&), const Input& in, double* oursSeconds,
                   double* theirsSeconds) {
  std::vector<double> a, b, r;
  for (int round = 0; round < 11; ++round) {
    a.push_back(ours(in));
    b.push_back(theirs(in));
    r.push_back(a.back() / b.back());
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::sort(r.begin(), r.end());
  *oursSeconds = a[a.size() / 2];
  *theirsSeconds = b[b.size() / 2];
  return r[r.size() / 2];
}

double TimeOursUtf8(const Input& in) {
  return bench::SecondsPerCall([&] {
    CXmlDocument doc;
    doc.LoadBytes(reinterpret_cast<const unsigned char*>(in.utf8.data()), in.utf8.size(), 1);
    benchmark::DoNotOptimize(doc.GetRoot());
  }, kRoundSeconds);
}

double TimeOursUtf16(const Input& in) {
  return bench::SecondsPerCall([&] {
    CXmlDocument doc;
    doc.Parse(in.utf16.c_str(), static_cast<int>(in.utf16.size()));
    benchmark::DoNotOptimize(doc.GetRoot());
  }, kRoundSeconds);
}

double TimePugi(const Input& in) {
  return bench::SecondsPerCall([&] {
    pugi::xml_document doc;
    doc.load_buffer(in.utf8.data(), in.utf8.size());
    benchmark::DoNotOptimize(doc.first_child());
  }, kRoundSeconds);
}

double Megabytes(const Input& in) { return static_cast<double>(in.utf8.size()) / (1024.0 * 1024.0); }

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Per-megabyte cost at 10 MB over that at 1 MB, as the median of rounds timing both back to back.
void PrintScaling(const char* name, double (*time)(const Input&)) {
  const Input& small = ChapterInput();
  const Input& large = LongChapterInput();
  std::vector<double> a, b, r;
  for (int round = 0; round < 9; ++round) {
    a.push_back(time(large) / Megabytes(large));
    b.push_back(time(small) / Megabytes(small));
    r.push_back(a.back() / b.back());
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::sort(r.begin(), r.end());
  std::printf("%s per MB: %.2f ms at 10 MB, %.2f ms at 1 MB; ratio %.2f%s\n", name, a[a.size() / 2] * 1e3,
              b[b.size() / 2] * 1e3, r[r.size() / 2], time == TimeOursUtf8 ? " (goal 1.30)" : "");
}

// Page faults of one 10 MB parse when another parser read the same bytes just before: memory
// that went back to the system between documents costs a fault per page on the next one.
void PrintFaults() {
  const Input& in = LongChapterInput();
  struct Side {
    const char* name;
    void (*parse)(const Input&);
  };
  const Side sides[] = {
      {"ours", [](const Input& i) {
         CXmlDocument doc;
         doc.LoadBytes(reinterpret_cast<const unsigned char*>(i.utf8.data()), i.utf8.size(), 1);
       }},
      {"pugixml", [](const Input& i) {
         pugi::xml_document doc;
         doc.load_buffer(i.utf8.data(), i.utf8.size());
       }},
      {"libxml2", [](const Input& i) {
         xmlFreeDoc(xmlReadMemory(i.utf8.data(), static_cast<int>(i.utf8.size()), "in.xml", nullptr, XML_PARSE_NONET));
       }},
  };
  const int kSides = 3, kRounds = 5;
  std::vector<long> faults[kSides];
  for (int round = 0; round < kRounds + 1; ++round) {
    for (int i = 0; i < kSides; ++i) {
      const long before = PageFaults();
      sides[i].parse(in);
      if (round > 0) faults[i].push_back(PageFaults() - before);  // the first round fills the pools
    }
  }
  std::printf("10 MB chapter, page faults per parse with the others in between (median of %d):", kRounds);
  for (int i = 0; i < kSides; ++i) {
    std::sort(faults[i].begin(), faults[i].end());
    std::printf(" %s %ld%s", sides[i].name, faults[i][faults[i].size() / 2], i == 0 ? " (goal 0)" : "");
  }
  std::printf("\n");
}

void PrintRatios() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 1) load[0] = -1;
  std::printf("load average %.2f\n", load[0]);
  const char* const names[] = {"100 KB portal answer", "1 MB chapter", "10 MB chapter"};
  for (int which = 0; which < 3; ++which) {
    const Input& in = Pick(which);
    double ours = 0, pugi = 0;
    double r8 = MedianRatio(TimeOursUtf8, TimePugi, in, &ours, &pugi);
    std::printf("%s, UTF-8 bytes: ours %.1f us, pugixml %.1f us; ratio %.2f (goal 1.50)\n", names[which], ours * 1e6,
                pugi * 1e6, r8);
    double r16 = MedianRatio(TimeOursUtf16, TimePugi, in, &ours, &pugi);
    std::printf("%s, UTF-16 text: ours %.1f us, pugixml %.1f us; ratio %.2f\n", names[which], ours * 1e6, pugi * 1e6,
                r16);
  }
  PrintScaling("ours, UTF-8 bytes", TimeOursUtf8);
  PrintScaling("pugixml", TimePugi);
  PrintFaults();
}

}  // namespace

// Freed memory stays with the allocator, so every parser is measured without the cost of the
// kernel handing out fresh pages on each iteration (very high on virtual machines). The settings
// hold for every side alike; our reader keeps the memory of its trees in pools of its own (kept
// per thread whatever the allocator does), which the fault line at the end checks.
int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintRatios();
  benchmark::Shutdown();
  return 0;
}
