// Writing speed of the edit-format writer on fibre-path-style records.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/edit_format.h"
#include "first_run.h"
#include "floor_text.h"

namespace wyndra {
namespace {

constexpr int kRecords = 200000;

struct PathPoint {
  double x, y, z, nx, ny, nz;
};

std::vector<PathPoint> make_points() {
  std::vector<PathPoint> points;
  points.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    const double t = i * 0.001;
    const double r = 150.0 + 20.0 * std::sin(t * 0.37);
    points.push_back({1200.0 * std::sin(t * 0.05), r * std::sin(t), r * std::cos(t),
                      0.1 * std::cos(t * 0.05), std::sin(t), std::cos(t)});
  }
  return points;
}

// 200,000 records "(I5,3F12.4,3E14.6)", one line each, into one buffer.
void BM_FibrePathRecords(benchmark::State& state) {
  const std::vector<PathPoint> points = make_points();
  const EditFormat format = *EditFormat::compile("(I5,3F12.4,3E14.6)");
  std::string out;
  // A file writer flushes its buffer as it goes; reserving keeps buffer growth out of the figure.
  out.reserve(std::size_t{kRecords} * 96);
  for (auto _ : state) {
    out.clear();
    for (int i = 0; i < kRecords; ++i) {
      const PathPoint& p = points[static_cast<std::size_t>(i)];
      format(out, i + 1, p.x, p.y, p.z, p.nx, p.ny, p.nz);
      out.push_back('\n');
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(out.size()));
}
BENCHMARK(BM_FibrePathRecords)->Unit(benchmark::kMillisecond);

// The records under the format compiled for this run, and the floor: the same bytes by
// std::to_chars, field by field.
std::string formatted_records(const std::vector<PathPoint>& points) {
  const EditFormat format = *EditFormat::compile("(I5,3F12.4,3E14.6)");
  std::string out;
  out.reserve(std::size_t{kRecords} * 96);
  for (int i = 0; i < kRecords; ++i) {
    const PathPoint& p = points[static_cast<std::size_t>(i)];
    format(out, i + 1, p.x, p.y, p.z, p.nx, p.ny, p.nz);
    out.push_back('\n');
  }
  return out;
}

std::string floor_records(const std::vector<PathPoint>& points) {
  std::string out;
  out.reserve(std::size_t{kRecords} * 96);
  for (int i = 0; i < kRecords; ++i) {
    const PathPoint& p = points[static_cast<std::size_t>(i)];
    bench::put_int(out, i + 1, 5);
    for (const double v : {p.x, p.y, p.z}) bench::put_fixed(out, v, 4, 12);
    for (const double v : {p.nx, p.ny, p.nz}) bench::put_exponent(out, v, 6, 14);
    out.push_back('\n');
  }
  return out;
}

// The records' first run in a fresh process, the points made; the floor is checked to write the
// same bytes before the rounds.
const bool first_runs_registered = bench::register_first_run(
    {.name = "BM_FibrePathRecords",
     .variants = {"command", "floor"},
     .prepare =
         [](const std::filesystem::path&) {
           const std::vector<PathPoint> points = make_points();
           return formatted_records(points) == floor_records(points);
         },
     .run =
         [](bench::FirstRun& run) {
           const std::vector<PathPoint> points = make_points();
           std::string out;
           run.time([&] {
             out = run.variant() == "floor" ? floor_records(points) : formatted_records(points);
             return out.size() > std::size_t{kRecords} * 80;
           });
           benchmark::DoNotOptimize(out.data());
         }});

// The one-shot helper, as dialogs and messages use it: compile and write one value each call.
void BM_FormatRealOneShot(benchmark::State& state) {
  double x = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(format_real("(F10.3)", x));
    x += 0.37;
  }
}
BENCHMARK(BM_FormatRealOneShot);

}  // namespace
}  // namespace wyndra
