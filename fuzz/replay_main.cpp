// Replays saved inputs through a fuzz target without libFuzzer: every file
// named, and every file under every folder named, once each in name order.
// A sanitizer report or a crash fails the run, and so does an input that runs
// longer than the timeout (a hang is a finding). The timeout counts the
// processor time the input takes, so a machine loaded by other work does not
// turn a slow input into a finding; an input that waits without working is
// stopped at ten times the timeout on the clock. Missing folders are skipped,
// since a target may have no findings yet; but a target must have inputs.
// With --warm the first input is run once more before them, untimed: what a
// run makes once (a GL context, its compiled shaders) is then not counted
// against an input, and the timeout can bound the work an input itself does.
//
// The timeout is in seconds, a decimal fraction allowed (0.4).
//
//   wyndra_fuzz_replay [--timeout SECONDS] [--warm] TARGET PATH...
//   wyndra_fuzz_replay --list
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_target.h"

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

char current_input[4096] = "";

void say_current_input() {
  const char head[] = "\nwyndra_fuzz_replay: the input that failed: ";
  [[maybe_unused]] auto a = ::write(2, head, sizeof head - 1);
  [[maybe_unused]] auto b = ::write(2, current_input, std::strlen(current_input));
  [[maybe_unused]] auto c = ::write(2, "\n", 1);
}

void on_timeout(int) {
  const char text[] = "\nwyndra_fuzz_replay: timeout: the input ran past its time";
  [[maybe_unused]] auto a = ::write(2, text, sizeof text - 1);
  say_current_input();
  ::_exit(70);
}

void on_fatal_signal(int signal) {
  say_current_input();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::vector<fs::path> inputs_under(const std::vector<std::string>& paths) {
  std::vector<fs::path> files;
  for (const auto& name : paths) {
    const fs::path path(name);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
      files.push_back(path);
    } else if (fs::is_directory(path, ec)) {
      for (const auto& entry : fs::recursive_directory_iterator(path))
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
          files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Arms both limits for one input (0 disarms them).
void arm_limits(long milliseconds) {
  itimerval processor_time{};
  processor_time.it_value.tv_sec = static_cast<time_t>(milliseconds / 1000);
  processor_time.it_value.tv_usec = static_cast<suseconds_t>(milliseconds % 1000 * 1000);
  ::setitimer(ITIMER_PROF, &processor_time, nullptr);
  ::alarm(milliseconds > 0 ? static_cast<unsigned>((10 * milliseconds + 999) / 1000) : 0);
}

// The timeout in milliseconds from seconds as written, whatever the locale;
// none when it is not a number of seconds above 0 and at most a day.
std::optional<long> timeout_milliseconds(const std::string& text) {
  double seconds = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seconds);
  if (error != std::errc{} || stop != end || !(seconds > 0) || seconds > 86400) return std::nullopt;
  return std::max(1L, std::lround(seconds * 1000));
}

int usage() {
  std::fprintf(stderr,
               "usage: wyndra_fuzz_replay [--timeout SECONDS] [--warm] TARGET PATH...\n"
               "       wyndra_fuzz_replay --list\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using wyndra::fuzz::targets;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--list") {
    for (const auto& target : targets())
      std::printf("%.*s\n", int(target.name.size()), target.name.data());
    return 0;
  }
  long timeout = 60 * 1000;
  bool warm = false;
  // The options, in any order, before the target's name.
  while (!args.empty() && args[0].starts_with("--")) {
    if (args[0] == "--warm") {
      warm = true;
      args.erase(args.begin());
      continue;
    }
    if (args[0] != "--timeout") {
      std::fprintf(stderr, "wyndra_fuzz_replay: no option %s\n", args[0].c_str());
      return usage();
    }
    if (args.size() < 2) {
      std::fprintf(stderr, "wyndra_fuzz_replay: --timeout is missing its seconds\n");
      return 2;
    }
    const std::optional<long> given = timeout_milliseconds(args[1]);
    if (!given) {
      std::fprintf(stderr,
                   "wyndra_fuzz_replay: --timeout %s is not a number of seconds above 0 and at "
                   "most a day\n",
                   args[1].c_str());
      return 2;
    }
    timeout = *given;
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usage();
  const auto found = std::find_if(targets().begin(), targets().end(),
                                  [&](const auto& target) { return target.name == args[0]; });
  if (found == targets().end()) {
    std::fprintf(stderr, "wyndra_fuzz_replay: no target %s\n", args[0].c_str());
    return 2;
  }
  const std::vector<fs::path> files = inputs_under({args.begin() + 1, args.end()});
  if (files.empty()) {
    std::fprintf(stderr, "wyndra_fuzz_replay: %s has no inputs to replay\n", args[0].c_str());
    return 1;
  }

  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(say_current_input);
  std::signal(SIGALRM, on_timeout);
  std::signal(SIGPROF, on_timeout);
  std::signal(SIGSEGV, on_fatal_signal);
  std::signal(SIGABRT, on_fatal_signal);
  std::signal(SIGFPE, on_fatal_signal);
  std::size_t skipped = 0;
  const wyndra::fuzz::Runner run = found->start();
  if (warm) {
    std::snprintf(current_input, sizeof current_input, "%s", files.front().c_str());
    const std::string bytes = read_file(files.front());
    if (bytes.size() <= wyndra::fuzz::kMaxInputBytes) run(bytes);
  }
  for (const auto& file : files) {
    std::snprintf(current_input, sizeof current_input, "%s", file.c_str());
    const std::string bytes = read_file(file);
    if (bytes.size() > wyndra::fuzz::kMaxInputBytes) {
      ++skipped;
      continue;
    }
    arm_limits(timeout);
    run(bytes);
    arm_limits(0);
  }
  std::printf("%s: %zu inputs replayed", args[0].c_str(), files.size() - skipped);
  if (skipped > 0) std::printf(", %zu over the size cap skipped", skipped);
  std::printf("\n");
  return 0;
}
