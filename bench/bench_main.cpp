// The bench program: Google Benchmark's main, and the fresh processes in
// which a case's first run is timed.
#include <benchmark/benchmark.h>

#include "first_run.h"

int main(int argc, char** argv) {
  if (wyndra::bench::is_first_run_process(argc, argv))
    return wyndra::bench::run_first_run_process(argc, argv);
  wyndra::bench::register_first_run_benchmarks(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
