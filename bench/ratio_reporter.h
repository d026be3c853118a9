// The console table as usual, and each run's time kept by name, so that a benchmark program can print
// each of its pairs (our run over its baseline's run) as one ratio beside its goal at the end. With
// --benchmark_repetitions the median of the repetitions is used.
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct RatioPair {
  const char* label;
  const char* ours;    // run names as the console table prints them
  const char* theirs;
  const char* baseline;  // what the ratio is taken to, as printed
  double goal;           // at or below; 0 prints the ratio with no goal (for scale only)
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<RatioPair> pairs)
      : benchmark::ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None), m_pairs(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = run.run_name.str();
      if (median || !m_fromMedian[name]) m_seconds[name] = run.GetAdjustedCPUTime();
      if (median) m_fromMedian[name] = true;
    }
  }

  void PrintRatios() const {
    for (const RatioPair& p : m_pairs) {
      auto a = m_seconds.find(p.ours), b = m_seconds.find(p.theirs);
      if (a == m_seconds.end() || b == m_seconds.end() || b->second <= 0) continue;
      const double ratio = a->second / b->second;
      char shown[32];
      std::snprintf(shown, sizeof shown, ratio < 0.1 ? "%.3f" : "%.2f", ratio);
      if (p.goal > 0) {
        std::printf("%s: ratio to %s %s (goal %.2f)%s\n", p.label, p.baseline, shown, p.goal,
                    ratio <= p.goal ? "" : "  NOT MET");
      } else {
        std::printf("%s: ratio to %s %s (for scale, no goal)\n", p.label, p.baseline, shown);
      }
    }
  }

 private:
  std::vector<RatioPair> m_pairs;
  std::map<std::string, double> m_seconds;
  std::map<std::string, bool> m_fromMedian;
};

// Runs the benchmarks named on the command line and prints the pairs' ratios after the table.
inline int RunWithRatios(int argc, char** argv, std::vector<RatioPair> pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
