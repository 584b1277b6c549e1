// Speed of a sphere layer's coverage table when the layer swings between two
// angles: the band laid along its circuit, latitude by latitude, against the
// same table from the same circuit by the closed form of the band about each
// of its arcs (laid_band_floor.h), checked to agree before it is timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "designs/axisymmetric/sphere/laid_coverage.h"
#include "designs/axisymmetric/sphere/sphere_coverage.h"
#include "first_run.h"
#include "laid_band_floor.h"

namespace wyndra {
namespace {

constexpr double kRadius = 100;
constexpr int kPoints = 99;  // the most a circuit takes
// The band count only scales the table; the circuit advances one band.
constexpr int kBands = 31;
constexpr double kAdvance = -2 * M_PI / kBands;

// The first layer of a sphere 100 with openings 20 (X+) and 60 (X-): the
// circuit's points from the X+ angle to the X- one and back, turned on round
// the axis by the advance as they go.
std::vector<Vec3> swinging_circuit(double band_width) {
  const double hb = band_width / (2 * kRadius);
  const double plus = std::asin(0.2) + hb;
  const double minus = std::asin(0.6) + hb;
  const int half = kPoints / 2;
  const double rate = (minus - plus) / half;
  std::vector<Vec3> points;
  for (int i = 1; i <= kPoints + 1; ++i) {
    const double psi = i <= half + 1 ? plus + (i - 1) * rate : minus - (i - (half + 1)) * rate;
    const double theta = (i - 1) * 2 * M_PI / kPoints;
    const double o = kAdvance * (i - 1) / kPoints;
    const double y = kRadius * std::sin(theta);
    const double z = kRadius * std::cos(theta) * std::sin(psi);
    points.push_back({kRadius * std::cos(theta) * std::cos(psi), y * std::cos(o) - z * std::sin(o),
                      y * std::sin(o) + z * std::cos(o)});
  }
  return points;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Where the floor's table parts from the command's: the largest difference
// of coverage (in band layers) and of angle (degrees) over the latitudes.
struct Parting {
  double coverage = 0;
  double angle = 0;
};
Parting parting(const LaidCoverage& laid, const std::vector<LatitudeCover>& floor) {
  Parting most;
  for (int i = 1; i <= kLatitudes; ++i) {
    const LatitudeCover& f = floor[static_cast<std::size_t>(i - 1)];
    most.coverage = std::max(most.coverage, std::fabs(laid.at(i).coverage - f.coverage));
    most.angle = std::max(most.angle, std::fabs(laid.at(i).angle - f.angle));
  }
  return most;
}

// Whether the floor makes the command's table. The command lays the band by
// sampling its centre line, so it parts from the closed form a little: by
// some hundredths of a layer where the latitude just grazes the band. The
// angle both take from the arc where it crosses the latitude.
bool floor_agrees(const std::vector<Vec3>& circuit, double hb) {
  const Parting p = parting(LaidCoverage(circuit, hb, kBands, kAdvance),
                            bench::laid_band_floor(circuit, hb, kBands, kAdvance));
  return p.coverage <= 0.005 * kBands && p.angle <= 1e-6;
}

// Argument: the band width, tenths of a millimetre (100: 10 mm; 1: 0.1 mm,
// whose centre line is sampled a hundred times as finely).
void BM_SphereLayerCoverage(benchmark::State& state) {
  const double band_width = static_cast<double>(state.range(0)) / 10;
  const double hb = band_width / (2 * kRadius);
  const std::vector<Vec3> circuit = swinging_circuit(band_width);
  double laid_seconds = 0;
  double floor_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const LaidCoverage laid(circuit, hb, kBands, kAdvance);
    double sum = 0;
    for (int i = 1; i <= kLatitudes; ++i) sum += laid.at(i).coverage;
    benchmark::DoNotOptimize(sum);
    laid_seconds += seconds_since(start);
    state.PauseTiming();
    const auto floor_start = std::chrono::steady_clock::now();
    double floor_sum = 0;
    for (const LatitudeCover& row : bench::laid_band_floor(circuit, hb, kBands, kAdvance))
      floor_sum += row.coverage;
    benchmark::DoNotOptimize(floor_sum);
    floor_seconds += seconds_since(floor_start);
    if (!(sum > 0)) state.SkipWithError("no coverage");
    state.ResumeTiming();
  }
  if (floor_seconds > 0) state.counters["floor_ratio"] = laid_seconds / floor_seconds;
  const Parting p = parting(LaidCoverage(circuit, hb, kBands, kAdvance),
                            bench::laid_band_floor(circuit, hb, kBands, kAdvance));
  state.counters["floor_coverage_apart"] = p.coverage;
  state.counters["floor_angle_apart"] = p.angle;
}
BENCHMARK(BM_SphereLayerCoverage)->Arg(100)->Arg(1)->Unit(benchmark::kMicrosecond);

// Checks, before the rounds, that the floor makes the table of the case's
// circuit.
std::function<bool(const std::filesystem::path&)> floor_check(int tenths) {
  return [tenths](const std::filesystem::path&) {
    const double band_width = tenths / 10.0;
    return floor_agrees(swinging_circuit(band_width), band_width / (2 * kRadius));
  };
}

// The table's first run in a fresh process, the circuit made, and its
// floor's, which is checked to make the same table before the rounds.
bool register_coverage_first_runs() {
  for (const int tenths : {100, 1})
    bench::register_first_run({.name = "BM_SphereLayerCoverage/" + std::to_string(tenths),
                               .variants = {"command", "floor"},
                               .prepare = floor_check(tenths),
                               .run = [tenths](bench::FirstRun& run) {
                                 const double band_width = tenths / 10.0;
                                 const double hb = band_width / (2 * kRadius);
                                 const std::vector<Vec3> circuit = swinging_circuit(band_width);
                                 double sum = 0;
                                 if (run.variant() == "floor") {
                                   run.time([&] {
                                     for (const LatitudeCover& row :
                                          bench::laid_band_floor(circuit, hb, kBands, kAdvance))
                                       sum += row.coverage;
                                     return sum > 0;
                                   });
                                 } else {
                                   run.time([&] {
                                     const LaidCoverage laid(circuit, hb, kBands, kAdvance);
                                     for (int i = 1; i <= kLatitudes; ++i)
                                       sum += laid.at(i).coverage;
                                     return sum > 0;
                                   });
                                 }
                                 benchmark::DoNotOptimize(sum);
                               }});
  return true;
}
const bool coverage_first_runs_registered = register_coverage_first_runs();

}  // namespace
}  // namespace wyndra
