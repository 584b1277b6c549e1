// A command's first run, as a user meets it: once, in a fresh process.
//
// A case names the command and its floors (its variants). Its benchmark,
// "<case>/first_run", starts the bench program afresh for each variant in
// turn, one round an iteration: the fresh process sets up untimed what the
// session holds before the command, runs the variant once timed, and reports
// its processor and wall time, page faults and peak memory. Each floor's
// ratio (command over floor, processor time) stands beside the command's
// figures; run with --benchmark_repetitions=7 for the median and range of
// seven rounds.
//
// Options of the bench program for these benchmarks:
//   --wyndra_callgrind       each fresh process runs under callgrind, which
//                            counts the instructions of the timed part alone
//   --wyndra_before=PROGRAM  each round also runs every variant in PROGRAM,
//                            a bench program built from the code before a
//                            change, the order of the two taken by turns
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wyndra::bench {

// What the fresh process hands its case.
class FirstRun {
 public:
  FirstRun(std::string variant, std::filesystem::path folder)
      : variant_(std::move(variant)), folder_(std::move(folder)) {}

  // The variant to run: the command or one of its floors.
  const std::string& variant() const { return variant_; }
  // The files the case prepared, in the folder the process starts in.
  const std::filesystem::path& folder() const { return folder_; }

  // Runs work once, timed (work returns whether it did its job). Call it
  // once, after the set-up.
  void time(const std::function<bool()>& work);
  // Ends the run without a figure: the set-up failed.
  void fail(const std::string& why);

  bool timed() const { return timed_; }

 private:
  std::string variant_;
  std::filesystem::path folder_;
  bool timed_ = false;
};

struct FirstRunCase {
  std::string name;                   // as the warm benchmark's, "/first_run" is added
  std::vector<std::string> variants;  // the command first ("command"), then its floors
  // Writes the files the case reads into the folder, once for all rounds
  // (in the benchmark's process, untimed); may be empty.
  std::function<bool(const std::filesystem::path& folder)> prepare;
  // In the fresh process, in the folder: the set-up, then run.time(...).
  std::function<void(FirstRun& run)> run;
};

// Registers the case and its benchmark; for a namespace-scope constant.
bool register_first_run(FirstRunCase first_run);

// For the bench program's main. Whether the command line names a case to
// run in this process, as the benchmark starts it; running it gives the exit
// status.
bool is_first_run_process(int argc, char** argv);
int run_first_run_process(int argc, char** argv);
// Takes the options above off the command line and registers the benchmark
// of every case.
void register_first_run_benchmarks(int& argc, char** argv);

}  // namespace wyndra::bench
