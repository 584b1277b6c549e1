/*
 * Measures what a piece of work costs in a newly started process and reports it through Google
 * Benchmark. The same executable plays both parts. As the benchmark, it prepares a folder for a
 * case, starts a program for each variant with options naming case, variant and folder, and sums
 * the figures that come back. As the fresh process, it finds the case, enters that folder, times
 * the work once and writes a result line to a pipe. The wording of that line and the exit status
 * are the contract between the two parts, so FirstRun::time and run_fresh must change together.
 */
#include "first_run.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>

// Passed to the spawn calls, so the fresh process runs in the benchmark's own environment.
extern char** environ;

// The timed part of a fresh process, a function of its own so that
// callgrind counts it alone (--toggle-collect).
extern "C" __attribute__((noinline)) bool wyndra_first_run_timed_part(
    const std::function<bool()>* work) {
  return (*work)();
}

namespace wyndra::bench {
namespace {

constexpr std::string_view kCaseOption = "--wyndra_first_run=";
constexpr std::string_view kVariantOption = "--wyndra_variant=";
constexpr std::string_view kFolderOption = "--wyndra_folder=";
constexpr std::string_view kCallgrindOption = "--wyndra_callgrind";
constexpr std::string_view kBeforeOption = "--wyndra_before=";
// Both sides rely on this number: run_fresh puts the pipe's write end here and report writes to
// it, which leaves stdout and stderr free for other output.
constexpr int kResultFd = 3;  // where the fresh process writes its figures

// A function-local static, because cases are registered from initialisers in other source files,
// whose order against this one is not fixed. A plain global might not be constructed yet.
std::vector<FirstRunCase>& cases() {
  static std::vector<FirstRunCase> all;
  return all;
}

// ---- in the fresh process ----

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in kB; -1 when missing.
long status_kb(std::string_view key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key)) return std::atol(line.c_str() + key.size());
  return -1;
}

// Sets the peak resident size back to the present one.
void reset_peak_rss() {
  // Without this, VmHWM could still hold a higher peak from untimed set-up, such as input built
  // and dropped before the clocks start.
  std::ofstream("/proc/self/clear_refs") << "5";
}

double process_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Goes straight to the descriptor with no stream buffer, so the line survives the _Exit in
// FirstRun::fail.
void report(const std::string& text) {
  const std::string line = text + "\n";
  if (::write(kResultFd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    std::fprintf(stderr, "first run: the result did not reach the benchmark\n");
}

// The value after the first argument that starts with name. It points into argv, and a missing
// option and an empty value both give an empty view.
std::string_view option(int argc, char** argv, std::string_view name) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg.starts_with(name)) return arg.substr(name.size());
  }
  return {};
}

// ---- in the benchmark ----

struct Figures {
  double wall = 0;  // seconds
  double cpu = 0;   // seconds of the processor, all threads
  double faults = 0;
  double peak_kb = 0;    // resident peak at the end of the timed part
  double growth_kb = 0;  // how far it rose above the resident size at its start
  // Stays negative when callgrind did not count, so that "not measured" differs from a count of
  // zero.
  double instructions = -1;
};

struct Options {
  bool callgrind = false;
  std::string before;  // a bench program of the code before a change
};

// The number following the first occurrence of key, blanks skipped; parsing stops at the first
// character that does not fit. With key " cpu=", "ok wall=0.5 cpu=0.4 faults=12" gives 0.4.
std::optional<double> number_after(std::string_view text, std::string_view key) {
  const auto at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  double value = 0;
  const char* start = text.data() + at + key.size();
  while (start < text.data() + text.size() && *start == ' ') ++start;
  if (std::from_chars(start, text.data() + text.size(), value).ec != std::errc())
    return std::nullopt;
  return value;
}

// The instructions callgrind counted, from the totals line of its output.
std::optional<double> callgrind_total(const std::string& file) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("totals:") || line.starts_with("summary:")) return number_after(line, ":");
  return std::nullopt;
}

std::filesystem::path self_program() {
  return std::filesystem::read_symlink("/proc/self/exe");
}

// Starts program afresh for one variant of the case and takes its figures;
// an error text when it gave none.
std::optional<Figures> run_fresh(const std::string& program, const FirstRunCase& c,
                                 const std::string& variant, const std::filesystem::path& folder,
                                 const Options& options, std::string& error) {
  const std::string callgrind_out = (std::filesystem::temp_directory_path() /
                                     ("wyndra_first_run_" + std::to_string(::getpid()) + ".cg"))
                                        .string();
  std::vector<std::string> args;
  if (options.callgrind) {
    // Collection starts switched off and is toggled by the function's unmangled name. Renaming
    // that function without changing this option would leave the work uncounted.
    args = {"valgrind",
            "--tool=callgrind",
            "-q",
            "--collect-atstart=no",
            "--toggle-collect=wyndra_first_run_timed_part",
            "--callgrind-out-file=" + callgrind_out};
  }
  args.push_back(program);
  args.push_back(std::string(kCaseOption) + c.name);
  args.push_back(std::string(kVariantOption) + variant);
  args.push_back(std::string(kFolderOption) + folder.string());
  // Pointers are taken only once args is complete: a later push_back could move the strings and
  // leave these dangling.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  // Close-on-exec keeps both original ends out of the new program; the copy made on kResultFd does
  // not carry the flag and stays open there.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    error = "no pipe";
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], kResultFd);
  pid_t pid = 0;
  // Valgrind is looked up on PATH, while the bench program is started by its exact path.
  const int spawned = options.callgrind
                          ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                          : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // The benchmark's own write end is closed by now; otherwise read would never see the end of the
  // pipe. Reading to the end before waitpid also means the child cannot block on a full pipe.
  std::string text;
  if (spawned == 0) {
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  if (spawned != 0) {
    error = "could not start " + args.front();
    return std::nullopt;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Both tests are needed: a process that timed its work and then failed has already written an
  // "ok " line, but exits with 2.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !text.starts_with("ok ")) {
    error = variant + " in a fresh process: " + (text.empty() ? "no result" : text);
    if (!error.empty() && error.back() == '\n') error.pop_back();
    return std::nullopt;
  }
  Figures f;
  f.wall = number_after(text, " wall=").value_or(0);
  f.cpu = number_after(text, " cpu=").value_or(0);
  f.faults = number_after(text, " faults=").value_or(0);
  f.peak_kb = number_after(text, " peak_kb=").value_or(0);
  f.growth_kb = number_after(text, " growth_kb=").value_or(0);
  if (options.callgrind) {
    f.instructions = callgrind_total(callgrind_out).value_or(-1);
    std::filesystem::remove(callgrind_out);
  }
  return f;
}

// The folder of the case whose files are prepared; one at a time, removed
// when another case prepares or the program ends.
class PreparedFolder {
 public:
  ~PreparedFolder() { clear(); }
  const std::filesystem::path* get(const FirstRunCase& c) {
    // The name is recorded only after a successful prepare, so a failed case is prepared anew at
    // the next request. Repetitions of one case share the folder.
    if (name_ == c.name && !path_.empty()) return &path_;
    clear();
    std::string tag;
    for (const char ch : c.name) tag += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    path_ = std::filesystem::temp_directory_path() /
            ("wyndra_first_run_" + std::to_string(::getpid()) + "_" + tag);
    std::filesystem::create_directories(path_);
    // The case prepares with the folder as current directory, the same one the fresh process
    // enters, so relative file names mean the same files in both.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    const bool prepared = !c.prepare || c.prepare(path_);
    std::filesystem::current_path(saved);
    if (!prepared) {
      clear();
      return nullptr;
    }
    name_ = c.name;
    return &path_;
  }

 private:
  void clear() {
    if (!path_.empty()) {
      // The error code form does not throw on a failed removal, which matters because the
      // destructor comes through here.
      std::error_code ec;
      std::filesystem::remove_all(path_, ec);
    }
    path_.clear();
    name_.clear();
  }
  std::string name_;
  std::filesystem::path path_;
};

PreparedFolder& prepared_folder() {
  static PreparedFolder folder;
  return folder;
}

// The sums of one program's figures over the rounds, a variant each.
using Sums = std::map<std::string, Figures>;

void add(Figures& sum, const Figures& f) {
  sum.wall += f.wall;
  sum.cpu += f.cpu;
  sum.faults += f.faults;
  sum.peak_kb += f.peak_kb;
  sum.growth_kb += f.growth_kb;
  // The sum starts at -1, the mark for "not counted", so it is raised to 0 before adding: counts
  // of 500 and 700 give 500, then 1200.
  sum.instructions = f.instructions < 0 ? -1 : std::max(sum.instructions, 0.0) + f.instructions;
}

void run_rounds(benchmark::State& state, const FirstRunCase& c, const Options& options) {
  const std::filesystem::path* folder = prepared_folder().get(c);
  if (folder == nullptr) return state.SkipWithError("the case's files were not prepared");
  const std::string after = self_program().string();
  std::vector<std::string> programs{after};
  // The earlier program gets the same case, variant and folder options, and files prepared by this
  // one. It must know the same names, or the whole benchmark is skipped with an error.
  if (!options.before.empty()) programs.push_back(options.before);
  std::map<std::string, Sums> sums;  // by program
  long round = 0;
  for (auto _ : state) {
    // Old and new code by turns, so that neither always runs first.
    std::vector<std::string> order = programs;
    if (round++ % 2 == 1) std::reverse(order.begin(), order.end());
    double command_wall = 0;
    for (const std::string& program : order)
      for (const std::string& variant : c.variants) {
        std::string error;
        const std::optional<Figures> f = run_fresh(program, c, variant, *folder, options, error);
        if (!f) return state.SkipWithError(error.c_str());
        add(sums[program][variant], *f);
        if (program == after && variant == c.variants.front()) command_wall = f->wall;
      }
    // The reported time is the command's wall time as measured inside the fresh process of this
    // program, so starting processes and running the other variants stay out of it.
    state.SetIterationTime(command_wall);
  }
  const auto rounds = static_cast<double>(state.iterations());
  // With no round finished there is nothing to divide by, and the lookups by variant below would
  // throw.
  if (rounds == 0) return;
  const std::string& command = c.variants.front();
  const auto put = [&](const std::string& prefix, const Sums& s) {
    const Figures& cmd = s.at(command);
    state.counters[prefix + "cpu_ms"] = 1e3 * cmd.cpu / rounds;
    state.counters[prefix + "faults"] = cmd.faults / rounds;
    state.counters[prefix + "peak_MB"] = cmd.peak_kb / 1024 / rounds;
    state.counters[prefix + "growth_MB"] = cmd.growth_kb / 1024 / rounds;
    if (cmd.instructions >= 0) state.counters[prefix + "instructions"] = cmd.instructions / rounds;
    // The first variant is the command and later ones are what it is compared with. Ratios use the
    // sums, as the round count cancels out: 30 ms against 20 ms gives 1.5.
    for (std::size_t v = 1; v < c.variants.size(); ++v) {
      const Figures& floor = s.at(c.variants[v]);
      const std::string name = prefix + c.variants[v];
      state.counters[name + "_cpu_ms"] = 1e3 * floor.cpu / rounds;
      state.counters[name + "_faults"] = floor.faults / rounds;
      state.counters[name + "_peak_MB"] = floor.peak_kb / 1024 / rounds;
      if (floor.cpu > 0) state.counters[name + "_ratio"] = cmd.cpu / floor.cpu;
      if (floor.wall > 0) state.counters[name + "_ratio_wall"] = cmd.wall / floor.wall;
      if (cmd.instructions >= 0 && floor.instructions > 0)
        state.counters[name + "_instruction_ratio"] = cmd.instructions / floor.instructions;
    }
  };
  put("", sums[after]);
  if (!options.before.empty()) {
    const Sums& before = sums[options.before];
    put("before_", before);
    const Figures& now = sums[after].at(command);
    const Figures& then = before.at(command);
    // Below 1 means the present code uses less: 45 ms now against 50 ms before gives 0.9.
    if (then.cpu > 0) state.counters["over_before"] = now.cpu / then.cpu;
    if (now.instructions >= 0 && then.instructions > 0)
      state.counters["over_before_instructions"] = now.instructions / then.instructions;
  }
}

double least(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
double most(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

}  // namespace

void FirstRun::time(const std::function<bool()>& work) {
  // One process gives one first run; a second timing would find caches and memory already warm.
  if (timed_) return fail("timed twice");
  timed_ = true;
  // The order matters: the peak is reset before the starting size is read, and the clocks are read
  // closest to the work, so that reading /proc falls outside the times and fault counts.
  reset_peak_rss();
  const long rss_start = status_kb("VmRSS:");
  rusage usage_start{};
  ::getrusage(RUSAGE_SELF, &usage_start);
  const double cpu_start = process_seconds();
  const auto wall_start = std::chrono::steady_clock::now();
  const bool done = wyndra_first_run_timed_part(&work);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  const double cpu = process_seconds() - cpu_start;
  rusage usage_end{};
  ::getrusage(RUSAGE_SELF, &usage_end);
  const long peak = status_kb("VmHWM:");
  if (!done) return fail(variant_ + " did not do its job");
  const long faults =
      (usage_end.ru_minflt - usage_start.ru_minflt) + (usage_end.ru_majflt - usage_start.ru_majflt);
  char text[256];
  // Growth is the peak less the resident size at the start: 65000 kB against 40000 kB gives 25000,
  // even if the work has freed that memory again.
  std::snprintf(text, sizeof text, "ok wall=%.9f cpu=%.9f faults=%ld peak_kb=%ld growth_kb=%ld",
                wall, cpu, faults, peak, peak - rss_start);
  report(text);
}

void FirstRun::fail(const std::string& why) {
  report("failed: " + why);
  // Ends the process at once, without destructors or exit handlers, so callers need no path for
  // carrying on after a failure.
  std::_Exit(2);
}

bool register_first_run(FirstRunCase first_run) {
  cases().push_back(std::move(first_run));
  // The result exists so that a namespace-scope constant can be initialised by this call, which
  // registers the case before main.
  return true;
}

bool is_first_run_process(int argc, char** argv) {
  return !option(argc, argv, kCaseOption).empty();
}

int run_first_run_process(int argc, char** argv) {
  const std::string_view name = option(argc, argv, kCaseOption);
  const auto found = std::find_if(cases().begin(), cases().end(),
                                  [&](const FirstRunCase& c) { return c.name == name; });
  if (found == cases().end()) {
    report("failed: no case " + std::string(name));
    return 2;
  }
  const std::string variant(option(argc, argv, kVariantOption));
  if (std::find(found->variants.begin(), found->variants.end(), variant) == found->variants.end()) {
    report("failed: no variant " + variant);
    return 2;
  }
  FirstRun run(variant, std::string(option(argc, argv, kFolderOption)));
  std::error_code ec;
  // Must come before the case runs, since it may open its prepared files by relative name.
  std::filesystem::current_path(run.folder(), ec);
  if (ec) run.fail("no folder " + run.folder().string());
  found->run(run);
  // A case that returns without calling time has sent no figures, so it is turned into a reported
  // failure.
  if (!run.timed()) run.fail(variant + " was not timed");
  return 0;
}

void register_first_run_benchmarks(int& argc, char** argv) {
  Options options;
  // Compacts argv in place, keeping the program name and dropping the two options handled here, so
  // that later parsing of the arguments does not meet them.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == kCallgrindOption)
      options.callgrind = true;
    else if (arg.starts_with(kBeforeOption))
      options.before = std::filesystem::absolute(arg.substr(kBeforeOption.size())).string();
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  // The benchmarks keep references to the elements of cases(), so a case registered after this
  // loop could move the vector's storage and leave them dangling. Options is a local and is
  // captured by copy.
  for (const FirstRunCase& c : cases()) {
    benchmark::RegisterBenchmark(
        (c.name + "/first_run").c_str(),
        [&c, options](benchmark::State& state) { run_rounds(state, c, options); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", least)
        ->ComputeStatistics("max", most);
  }
}

}  // namespace wyndra::bench
