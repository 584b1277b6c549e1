// Speed of path stepping on a full element table and of the fibre path file
// at the size of the fibre path store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/session.h"
#include "first_run.h"
#include "mandrel/point_database.h"
#include "path/fibre_path_file.h"
#include "path/friction_step.h"
#include "path/patch_mesh.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

// A torus about the X axis: 200 x 160 = 32,000 quadrilaterals and no free
// edge, so a geodesic runs on as long as it is asked to.
constexpr int kAround = 200;
constexpr int kTube = 160;
constexpr double kMajor = 400;
constexpr double kMinor = 120;

int torus_node(int i, int j) {
  return (i % kAround) * kTube + (j % kTube) + 1;
}

void make_torus(Session& session) {
  MandrelState& m = session.mandrel;
  reset_mesh_nodes(m);
  m.mesh_mandrel = 1;
  for (int i = 0; i < kAround; ++i)
    for (int j = 0; j < kTube; ++j) {
      const double u = 2 * M_PI * i / kAround;
      const double v = 2 * M_PI * j / kTube;
      const double rho = kMajor + kMinor * std::cos(v);
      add_mesh_node(session, torus_node(i, j),
                    {kMinor * std::sin(v), rho * std::sin(u), rho * std::cos(u)}, 0);
    }
  m.NOPNT = m.IPTOT = kAround * kTube;
  int e = 0;
  for (int i = 0; i < kAround; ++i)
    for (int j = 0; j < kTube; ++j) {
      m.element_nodes[static_cast<std::size_t>(e)] = {
          torus_node(i, j + 1), torus_node(i, j), torus_node(i + 1, j), torus_node(i + 1, j + 1)};
      m.element_property[static_cast<std::size_t>(e)] = 1;
      ++e;
    }
  m.element_count = e;
}

// Circuit 1 starts on the edge from node (0, 0) to node (1, 0), into the
// patch (0, 0), at 40 degrees to that edge.
void start_on_torus(Session& session) {
  PathState& path = session.path;
  const Vec3 a = node_point(session, torus_node(0, 0));
  const Vec3 b = node_point(session, torus_node(1, 0));
  const Vec3 c = node_point(session, torus_node(0, 1));
  Vec3 along{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double la = std::sqrt(along[0] * along[0] + along[1] * along[1] + along[2] * along[2]);
  for (double& v : along) v /= la;
  Vec3 side{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double s = side[0] * along[0] + side[1] * along[1] + side[2] * along[2];
  for (std::size_t k = 0; k < 3; ++k) side[k] -= s * along[k];
  const double ls = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
  const double angle = 40 * M_PI / 180;
  Vec3 d{};
  for (std::size_t k = 0; k < 3; ++k)
    d[k] = std::cos(angle) * along[k] + std::sin(angle) * side[k] / ls;
  session.payout.path_count = 1;
  session.payout.circuit_table[1] = {1, 1};
  session.payout.path_xyz[1] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
  session.payout.path_element[1] = 1;
  session.payout.circuit_start_dir[1] = d;
  path.step.current_edge = ordered_edge(torus_node(0, 0), torus_node(1, 0));
  path.step.path_direction = d;
  path.step.hoop_start = 0;
  path.friction.path_type = kGeodesicPath;
}

void BM_GeodesicSteps100k(benchmark::State& state) {
  platform::fake::FakeHost host;
  Session session(host);
  make_torus(session);
  start_on_torus(session);
  int status = 0;
  FRICTN(session, status);  // builds the edge-to-patch map
  for (auto _ : state) {
    start_on_torus(session);
    int added = 0;
    for (int i = 0; i < 100000; ++i) {
      FRICTN(session, status);
      if (status != kStepAdded) break;
      ++added;
    }
    if (added != 100000) state.SkipWithError("the path stopped");
    benchmark::DoNotOptimize(session.payout.path_xyz[100001]);
  }
  state.counters["steps/s"] = benchmark::Counter(100000.0 * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GeodesicSteps100k)->Unit(benchmark::kMillisecond);

// A working folder of its own for the file benchmarks.
class BenchFolder {
 public:
  BenchFolder()
      : saved_(std::filesystem::current_path()),
        path_(std::filesystem::temp_directory_path() /
              ("wyndra_path_bench_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~BenchFolder() {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(path_);
  }

 private:
  std::filesystem::path saved_;
  std::filesystem::path path_;
};

// 200,000 points whose mandrel file the reader loads: on a mesh mandrel 100
// circuits of 2,000 points, ten values a point; on an X,R mandrel one
// circuit, seven values a point.
void fill_store(Session& session, bool mesh) {
  std::ofstream("tri.mnd") << " FETXT\n3 1 -1.0\n1 0 0 0\n2 100 0 0\n3 0 100 0\n1 1 2 3\n";
  std::ofstream("cyl.mnd") << "XRDATA\n0\n2\n-1300 150 0 0\n1300 150 0 0\n2\n-1400 200 0 0\n1400 "
                              "200 0 0\n";
  session.mandrel.mandrel_file_name = mesh ? "tri.mnd" : "cyl.mnd";
  session.mandrel.mesh_mandrel = mesh ? 1 : 0;
  session.mandrel.NOELEM = 60;
  PayoutState& path = session.payout;
  session.program.winding_type = mesh ? 22 : 15;
  const int circuits = mesh ? 100 : 1;
  const int count = kPathCapacity / circuits;
  path.path_count = circuits;
  for (int k = 1; k <= circuits; ++k) {
    const int first = (k - 1) * count + 1;
    path.circuit_table[static_cast<std::size_t>(k)] = {first, count};
    path.circuit_start_dir[static_cast<std::size_t>(k)] = {0.6, 0.8, 0};
    for (int i = first; i < first + count; ++i) {
      const double t = i * 0.0137;
      path.path_xyz[static_cast<std::size_t>(i)] = {1200 * std::sin(t * 0.05), 150 * std::sin(t),
                                                    150 * std::cos(t)};
      path.path_normal[static_cast<std::size_t>(i)] = {0, std::sin(t), std::cos(t)};
      path.path_element[static_cast<std::size_t>(i)] = 1;
    }
  }
}

// Argument 1: the mesh layout; 0: the X,R layout.
void BM_WriteFibreFile200k(benchmark::State& state) {
  BenchFolder folder;
  platform::fake::FakeHost host;
  Session session(host);
  const bool mesh = state.range(0) == 1;
  fill_store(session, mesh);
  for (auto _ : state) {
    session.program.fibre_file_name = "bench.fib";
    session.program.winding_type = mesh ? 22 : 15;
    int status = 0;
    write_fib_file(session, 0, status);
    if (status != 0) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_WriteFibreFile200k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadFibreFile200k(benchmark::State& state) {
  BenchFolder folder;
  platform::fake::FakeHost host;
  Session session(host);
  const bool mesh = state.range(0) == 1;
  fill_store(session, mesh);
  session.program.fibre_file_name = "bench.fib";
  int status = 0;
  write_fib_file(session, 0, status);
  for (auto _ : state) {
    read_fib_file(session, 0, status);
    const int circuits = mesh ? 100 : 1;
    if (status != 0 || session.payout.path_count != circuits ||
        session.payout.circuit_table[static_cast<std::size_t>(circuits)].count !=
            kPathCapacity / circuits)
      state.SkipWithError("read failed");
  }
}
BENCHMARK(BM_ReadFibreFile200k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first write and the first read of a fresh process, the store filled
// (for the read, the file written beforehand).
bool register_first_runs() {
  for (const bool mesh : {false, true}) {
    const std::string layout = mesh ? "1" : "0";
    bench::register_first_run({.name = "BM_WriteFibreFile200k/" + layout,
                               .variants = {"command"},
                               .prepare = {},
                               .run = [mesh](bench::FirstRun& run) {
                                 platform::fake::FakeHost host;
                                 Session session(host);
                                 fill_store(session, mesh);
                                 session.program.fibre_file_name = "bench.fib";
                                 run.time([&] {
                                   int status = 0;
                                   write_fib_file(session, 0, status);
                                   return status == 0;
                                 });
                               }});
    bench::register_first_run({.name = "BM_ReadFibreFile200k/" + layout,
                               .variants = {"command"},
                               .prepare =
                                   [mesh](const std::filesystem::path&) {
                                     platform::fake::FakeHost host;
                                     Session session(host);
                                     fill_store(session, mesh);
                                     session.program.fibre_file_name = "bench.fib";
                                     int status = 0;
                                     write_fib_file(session, 0, status);
                                     return status == 0;
                                   },
                               .run =
                                   [mesh](bench::FirstRun& run) {
                                     platform::fake::FakeHost host;
                                     Session session(host);
                                     session.program.fibre_file_name = "bench.fib";
                                     const int circuits = mesh ? 100 : 1;
                                     run.time([&] {
                                       int status = 0;
                                       read_fib_file(session, 0, status);
                                       return status == 0 && session.payout.path_count == circuits;
                                     });
                                   }});
  }
  return true;
}
const bool first_runs_registered = register_first_runs();

}  // namespace
}  // namespace wyndra
