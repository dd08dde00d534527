// quillmere_bench: runs every benchmark with repetitions, then prints each of ours against its peer from
// the same run as a ratio of medians, beside its goal. Any Google Benchmark flag may be added.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_rows.h"
#include "bench_stage.h"
#include "kit/run_error.h"

namespace {

using namespace bench::rows;

// Ours against the fastest of its peers. Bounded: our time is at most `limit` times the peer's.
// Speed-up: the peer's time is at least `limit` times ours. Reference: a speed-up shown with no goal.
struct Goal {
  enum Kind { Bounded, SpeedUp, Reference };
  const char* what;
  const char* ours;
  std::vector<const char*> peers;
  Kind kind;
  double limit;
};

const std::vector<Goal> goals{
    {"drawView, dense four-layer view", DrawView, {DrawViewMemcpy}, Goal::Bounded, 2.0},
    {"  the same, the roofs hidden", DrawViewRoofless, {DrawViewRooflessMemcpy}, Goal::Bounded, 2.0},
    {"putBlock, 32 x 32 opaque", PutBlock, {PutBlockSdl}, Goal::SpeedUp, 2.0},
    {"putSprite, 32 x 32 colour-keyed", PutSprite, {PutSpriteSdlKey, PutSpriteSdlRle}, Goal::SpeedUp, 2.0},
    {"blockHitTest vs per-pixel loop", HitTest, {HitTestLoop}, Goal::SpeedUp, 10.0},
    {"blockHitTest vs bitmask rows", HitTest, {HitTestBitmask}, Goal::SpeedUp, 1.0},
    {"  (bitmask rows made beforehand)", HitTest, {HitTestBitmaskBeforehand}, Goal::Reference, 0.0},
    {"composeDisplay", Compose, {ComposeSdl}, Goal::SpeedUp, 1.5},
    {"drawPcxFile, 640 x 480 stat2.pcx", Pcx, {PcxSdl}, Goal::SpeedUp, 2.0},
    {"TextNumberReader, demo.map", Numbers, {NumbersFromChars}, Goal::Bounded, 2.0},
};

// The console report as usual, and each benchmark's median real time (seconds) kept for the table.
// Without repetitions there is no median; the single run's time stands in for it.
class MedianKeeper : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = seconds;
        fromMedian_[name] = true;
      } else if (run.run_type == Run::RT_Iteration && !fromMedian_[name]) {
        medians_[name] = seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  const double* median(const std::string& name) const {
    const auto it = medians_.find(name);
    return it == medians_.end() ? nullptr : &it->second;
  }

private:
  std::map<std::string, double> medians_;
  std::map<std::string, bool> fromMedian_;
};

void printGoal(const Goal& goal, const MedianKeeper& keeper) {
  const double* ours = keeper.median(goal.ours);
  const char* bestName = nullptr;
  const double* best = nullptr;
  for (const char* peer : goal.peers) {
    const double* t = keeper.median(peer);
    if (t != nullptr && (best == nullptr || *t < *best)) best = t, bestName = peer;
  }
  if (ours == nullptr || best == nullptr) {
    std::printf("%-36s | not measured in this run\n", goal.what);
    return;
  }
  const bool bounded = goal.kind == Goal::Bounded;
  const double ratio = bounded ? *ours / *best : *best / *ours;
  std::printf("%-36s | %10.2f us | %10.2f us %-44s | %6.2f x %-7s | ", goal.what, *ours * 1e6, *best * 1e6,
              bestName, ratio, bounded ? "time" : "faster");
  if (goal.kind == Goal::Reference) {
    std::printf("(no goal)\n");
    return;
  }
  const bool met = bounded ? ratio <= goal.limit : ratio >= goal.limit;
  std::printf("%s %.1f x | %s\n", bounded ? "<=" : ">=", goal.limit, met ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  // Repetitions by default, so every figure is a median; flags given on the command line come later
  // and so win.
  std::vector<char*> args{argv[0]};
  std::string defaults[] = {"--benchmark_repetitions=7", "--benchmark_report_aggregates_only=true",
                            "--benchmark_min_time=0.2"};
  for (std::string& flag : defaults) args.push_back(flag.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

  try {
    bench::setUpStage();
  } catch (const kit::RunError& error) {
    std::fprintf(stderr, "quillmere_bench: %s\n", error.what());
    return 1;
  }
  MedianKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  benchmark::Shutdown();

  std::printf("\nRatios of medians, each against its peer from this run:\n");
  std::printf("%-36s | %13s | %13s %-44s | %-16s | %-9s |\n", "row", "ours", "peer", "(fastest peer)",
              "ratio", "goal");
  for (const Goal& goal : goals) printGoal(goal, keeper);
  return 0;
}
