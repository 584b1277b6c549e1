// Speed of path stepping on a full element table and of the fibre path file
// at the size of the fibre path store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/edit_format.h"
#include "base/session.h"
#include "base/vector_math.h"
#include "base/zeroed_table.h"
#include "first_run.h"
#include "floor_text.h"
#include "line_file.h"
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

// ---- the floor of the steps ----
//
// A straight line across each patch in its own plane, as any geodesic
// stepper on a mesh of flat-taken patches must do: the patch's normal, the
// direction laid into its plane, the crossing with each of its other edges,
// the nearest one taken and the neighbour across it looked up in a table
// made beforehand (as the command makes its edge-to-patch map before it
// steps). Each step's point, patch normal and patch go into tables of fresh
// zeroed pages, as the fibre path store keeps them for a mesh mandrel: the
// first run takes those pages as the command does.
struct TorusFloor {
  std::vector<Vec3> nodes;                    // by node number - 1
  std::vector<std::array<int, 4>> corners;    // node indexes of each patch
  std::vector<std::array<int, 4>> neighbour;  // the patch across edge k (corners k, k + 1)
};

TorusFloor torus_floor() {
  TorusFloor t;
  t.nodes.resize(kAround * kTube);
  for (int i = 0; i < kAround; ++i)
    for (int j = 0; j < kTube; ++j) {
      const double u = 2 * M_PI * i / kAround;
      const double v = 2 * M_PI * j / kTube;
      const double rho = kMajor + kMinor * std::cos(v);
      t.nodes[static_cast<std::size_t>(torus_node(i, j) - 1)] = {
          kMinor * std::sin(v), rho * std::sin(u), rho * std::cos(u)};
    }
  std::map<std::pair<int, int>, std::vector<int>> by_edge;
  for (int i = 0; i < kAround; ++i)
    for (int j = 0; j < kTube; ++j) {
      const std::array<int, 4> c{torus_node(i, j + 1) - 1, torus_node(i, j) - 1,
                                 torus_node(i + 1, j) - 1, torus_node(i + 1, j + 1) - 1};
      const int e = static_cast<int>(t.corners.size());
      t.corners.push_back(c);
      for (int k = 0; k < 4; ++k)
        by_edge[std::minmax(c[static_cast<std::size_t>(k)],
                            c[static_cast<std::size_t>((k + 1) % 4)])]
            .push_back(e);
    }
  t.neighbour.resize(t.corners.size());
  for (std::size_t e = 0; e < t.corners.size(); ++e)
    for (std::size_t k = 0; k < 4; ++k) {
      const auto& two = by_edge[std::minmax(t.corners[e][k], t.corners[e][(k + 1) % 4])];
      t.neighbour[e][k] = two[0] == static_cast<int>(e) ? two[1] : two[0];
    }
  return t;
}

// Steps from the middle of the edge of nodes (0, 0) and (1, 0) into patch
// (0, 0) along d; true when all the steps were made.
bool floor_steps(const TorusFloor& t, Vec3 d, int steps, Vec3* points, Vec3* normals,
                 int* patches) {
  const Vec3& a0 = t.nodes[static_cast<std::size_t>(torus_node(0, 0) - 1)];
  const Vec3& b0 = t.nodes[static_cast<std::size_t>(torus_node(1, 0) - 1)];
  Vec3 p{(a0[0] + b0[0]) / 2, (a0[1] + b0[1]) / 2, (a0[2] + b0[2]) / 2};
  int patch = 0;
  int entry = 1;  // corners 1 and 2: nodes (0, 0) and (1, 0)
  for (int step = 0; step < steps; ++step) {
    const auto& c = t.corners[static_cast<std::size_t>(patch)];
    const auto node = [&](int k) -> const Vec3& {
      return t.nodes[static_cast<std::size_t>(c[static_cast<std::size_t>(k % 4)])];
    };
    Vec3 n = vec::cross(vec::sub(node(2), node(0)), vec::sub(node(3), node(1)));
    const double ln = std::sqrt(vec::dot(n, n));
    for (double& x : n) x /= ln;
    const double dn = vec::dot(d, n);
    for (std::size_t k = 0; k < 3; ++k) d[k] -= dn * n[k];
    const double ld = std::sqrt(vec::dot(d, d));
    for (double& x : d) x /= ld;
    int exit = -1;
    double best = 0;
    double at = 0;
    for (int k = 0; k < 4; ++k) {
      if (k == entry) continue;
      const Vec3 edge = vec::sub(node(k + 1), node(k));
      const Vec3 to = vec::sub(node(k), p);
      const double den = vec::dot(vec::cross(d, edge), n);
      if (den == 0) continue;
      const double along = vec::dot(vec::cross(to, edge), n) / den;
      const double u = vec::dot(vec::cross(to, d), n) / den;
      if (along > 0 && u >= -1e-9 && u <= 1 + 1e-9 && (exit < 0 || along < best)) {
        exit = k;
        best = along;
        at = std::clamp(u, 0.0, 1.0);
      }
    }
    if (exit < 0) return false;
    const Vec3 edge = vec::sub(node(exit + 1), node(exit));
    for (std::size_t k = 0; k < 3; ++k) p[k] = node(exit)[k] + at * edge[k];
    points[step] = p;
    normals[step] = n;
    patches[step] = patch + 1;
    const int next = t.neighbour[static_cast<std::size_t>(patch)][static_cast<std::size_t>(exit)];
    const auto& nc = t.corners[static_cast<std::size_t>(next)];
    for (int k = 0; k < 4; ++k)  // the same edge, seen from the next patch
      if (std::minmax(nc[static_cast<std::size_t>(k)], nc[static_cast<std::size_t>((k + 1) % 4)]) ==
          std::minmax(c[static_cast<std::size_t>(exit)],
                      c[static_cast<std::size_t>((exit + 1) % 4)]))
        entry = k;
    patch = next;
  }
  return true;
}

// The steps' first run in a fresh process, the torus made and its map
// built, and the floor's.
const bool step_first_runs_registered = bench::register_first_run(
    {.name = "BM_GeodesicSteps100k",
     .variants = {"command", "floor"},
     .prepare = {},
     .run = [](bench::FirstRun& run) {
       constexpr int kSteps = 100000;
       platform::fake::FakeHost host;
       Session session(host);
       make_torus(session);
       start_on_torus(session);
       if (run.variant() == "floor") {
         const TorusFloor torus = torus_floor();
         const Vec3 d = session.payout.circuit_start_dir[1];
         ZeroedTable<Vec3> points(kSteps);
         ZeroedTable<Vec3> normals(kSteps);
         ZeroedTable<int> patches(kSteps);
         run.time([&] {
           return floor_steps(torus, d, kSteps, points.data(), normals.data(), patches.data());
         });
         benchmark::DoNotOptimize(points[kSteps - 1]);
         return;
       }
       int status = 0;
       FRICTN(session, status);  // builds the edge-to-patch map
       start_on_torus(session);
       run.time([&] {
         for (int i = 0; i < kSteps; ++i) {
           FRICTN(session, status);
           if (status != kStepAdded) return false;
         }
         return true;
       });
       benchmark::DoNotOptimize(session.payout.path_xyz[kSteps + 1]);
     }});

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

// Writes the path store as the fibre file `name`; whether it was written.
bool write_store_as(Session& session, const char* name) {
  session.program.fibre_file_name = name;
  int status = 0;
  write_fib_file(session, 0, status);
  return status == 0;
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
  if (!write_store_as(session, "bench.fib")) state.SkipWithError("write failed");
  int status = 0;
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

// ---- the floors of the fibre path file ----

// The header lines of a file, as many as asked.
std::string first_lines(const std::string& path, int count) {
  bench::LineFile file(path);
  std::string header;
  std::string_view line;
  for (int i = 0; i < count && file.next(line); ++i) header.append(line).push_back('\n');
  return header;
}

// The write's floor: the header's lines as the command wrote them, then
// every point "(I5,3E19.11,6E19.11)" by the program's own writer (fewer
// instructions for this line than std::to_chars: BM_NumberWriters), its
// direction from the point before it, the circuits' count lines where the layout has them, into
// a fixed buffer written out block by block; fsync and a rename into place.
bool write_fibre_floor(const Session& session, bool mesh, const std::string& header,
                       const std::string& path) {
  const PayoutState& store = session.payout;
  const EditFormat point_line = *EditFormat::compile("(I5,3E19.11,6E19.11)");
  bench::SyncedFile file(path);
  std::string& out = file.buffer();
  file.append(header);
  for (int k = mesh ? 1 : store.path_count; k <= store.path_count; ++k) {
    const CircuitRecord& c = store.circuit_table[static_cast<std::size_t>(k)];
    if (mesh) {
      bench::put_int(out, k, 12);
      out.push_back('\n');
      bench::put_int(out, c.count, 12);
      out.push_back('\n');
    }
    for (int i = c.first; i < c.first + c.count; ++i) {
      const auto at = static_cast<std::size_t>(i);
      const Vec3 d = i == c.first ? store.circuit_start_dir[static_cast<std::size_t>(k)]
                                  : vec::unit(vec::sub(store.path_xyz[at], store.path_xyz[at - 1]));
      const Vec3& p = store.path_xyz[at];
      const Vec3& n = store.path_normal[at];
      if (mesh)
        point_line(out, store.path_element[at], p[0], p[1], p[2], d[0], d[1], d[2], n[0], n[1],
                   n[2]);
      else
        point_line(out, store.path_element[at], p[0], p[1], p[2], d[0], d[1], d[2]);
      out.push_back('\n');
      file.line_done();
    }
  }
  return file.commit();
}

// The header lines before the first circuit: type, mandrel and a count line.
constexpr int kFibreHeaderLines = 3;

// The read's floor: the mandrel file's numbers, then the fibre path file in
// large blocks, every number of every point converted with std::from_chars
// and the point, its element and (on a mesh) its normal put in the store.
bool read_fibre_floor(Session& session, bool mesh) {
  benchmark::DoNotOptimize(bench::number_sum(mesh ? "tri.mnd" : "cyl.mnd"));
  bench::LineFile file("bench.fib");
  std::string_view line;
  int type = 0;
  if (!file.next(line) || !bench::take_number(line, type) || !file.next(line)) return false;
  PayoutState& store = session.payout;
  int circuits = 1;
  int count = 0;
  if (!file.next(line)) return false;
  if (mesh) {
    if (!bench::take_number(line, circuits)) return false;
  } else if (!bench::take_number(line, count) || !bench::take_number(line, count)) {
    return false;
  }
  int slot = 1;
  for (int k = 1; k <= circuits; ++k) {
    if (mesh) {
      int number = 0;
      if (!file.next(line) || !bench::take_number(line, number) || !file.next(line) ||
          !bench::take_number(line, count))
        return false;
    }
    store.circuit_table[static_cast<std::size_t>(k)] = {slot, count};
    for (int i = 0; i < count; ++i, ++slot) {
      const auto at = static_cast<std::size_t>(slot);
      double v[9];
      if (!file.next(line) || !bench::take_number(line, store.path_element[at])) return false;
      for (int j = 0; j < (mesh ? 9 : 6); ++j)
        if (!bench::take_number(line, v[j])) return false;
      store.path_xyz[at] = {v[0], v[1], v[2]};
      if (i == 0) store.circuit_start_dir[static_cast<std::size_t>(k)] = {v[3], v[4], v[5]};
      if (mesh) store.path_normal[at] = {v[6], v[7], v[8]};
    }
  }
  store.path_count = circuits;
  return type > 0;
}

// The first write and the first read of a fresh process, the store filled
// (for the read, the file written beforehand), and their floors'; the
// write's floor is checked to write the same bytes before the rounds.
bool register_first_runs() {
  for (const bool mesh : {false, true}) {
    const std::string layout = mesh ? "1" : "0";
    bench::register_first_run(
        {.name = "BM_WriteFibreFile200k/" + layout,
         .variants = {"command", "floor"},
         .prepare =
             [mesh](const std::filesystem::path&) {
               platform::fake::FakeHost host;
               Session session(host);
               fill_store(session, mesh);
               return write_store_as(session, "reference.fib") &&
                      write_fibre_floor(session, mesh,
                                        first_lines("reference.fib", kFibreHeaderLines),
                                        "floor.fib") &&
                      bench::whole_file("reference.fib") == bench::whole_file("floor.fib");
             },
         .run =
             [mesh](bench::FirstRun& run) {
               platform::fake::FakeHost host;
               Session session(host);
               fill_store(session, mesh);
               if (run.variant() == "floor") {
                 const std::string header = first_lines("reference.fib", kFibreHeaderLines);
                 return run.time(
                     [&] { return write_fibre_floor(session, mesh, header, "bench.fib"); });
               }
               run.time([&] { return write_store_as(session, "bench.fib"); });
             }});
    bench::register_first_run({.name = "BM_ReadFibreFile200k/" + layout,
                               .variants = {"command", "floor"},
                               .prepare =
                                   [mesh](const std::filesystem::path&) {
                                     platform::fake::FakeHost host;
                                     Session session(host);
                                     fill_store(session, mesh);
                                     return write_store_as(session, "bench.fib");
                                   },
                               .run =
                                   [mesh](bench::FirstRun& run) {
                                     platform::fake::FakeHost host;
                                     Session session(host);
                                     const int circuits = mesh ? 100 : 1;
                                     if (run.variant() == "floor")
                                       return run.time([&] {
                                         return read_fibre_floor(session, mesh) &&
                                                session.payout.path_count == circuits;
                                       });
                                     session.program.fibre_file_name = "bench.fib";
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
