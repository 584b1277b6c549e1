// Reading speed of the mandrel file reader on a FETXT mesh of 100,000 nodes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/edit_format.h"
#include "base/session.h"
#include "first_run.h"
#include "floor_text.h"
#include "line_file.h"
#include "mandrel/mandrel_reader.h"
#include "platform/fake/fake_host.h"
#include "thread_time.h"

namespace wyndra {
namespace {

constexpr int kAround = 400;       // nodes round each ring
constexpr int kRings = 250;        // 100,000 nodes
constexpr int kElementRings = 80;  // 32,000 quadrilaterals, the table's size

// A tube mesh written as the FETXT writer writes it.
std::string make_mesh() {
  std::string text = " FETXT\n$IFTYPE=22\n";
  text +=
      std::to_string(kAround * kRings) + " " + std::to_string(kAround * kElementRings) + " -1.0\n";
  const auto node = *EditFormat::compile("(I0,4(1X,ES24.16E3))");
  for (int r = 0; r < kRings; ++r)
    for (int k = 0; k < kAround; ++k) {
      const double a = 6.283185307179586 * k / kAround;
      node(text, r * kAround + k + 1, 2.0 * r, 100.0 * std::sin(a), 100.0 * std::cos(a), 0.0);
      text += '\n';
    }
  const auto element = *EditFormat::compile("(10(1X,I6))");
  for (int r = 0; r < kElementRings; ++r)
    for (int k = 0; k < kAround; ++k) {
      const int a = r * kAround + k + 1;
      const int b = r * kAround + (k + 1) % kAround + 1;
      element(text, 0, a, b, b + kAround, a + kAround);
      text += '\n';
    }
  return text;
}

// ---- the floor of the read ----
//
// What any reader of this mesh must do: read the file in large blocks, step
// over the header, and convert every number with std::from_chars into node
// and element arrays of the mesh's size. No checks beyond a conversion that
// fails, no growing, no messages.
struct FloorMesh {
  std::vector<Vec3> xyz = std::vector<Vec3>(kAround * kRings);
  std::vector<double> value = std::vector<double>(kAround * kRings);
  std::vector<std::array<int, 4>> elements =
      std::vector<std::array<int, 4>>(kAround * kElementRings);
  std::vector<int> property = std::vector<int>(kAround * kElementRings);
};

bool read_floor(const std::string& path, FloorMesh& mesh) {
  bench::LineFile file(path);
  std::string_view line;
  for (int i = 0; i < 2; ++i)  // the word, the winding type
    if (!file.next(line)) return false;
  int nodes = 0;
  int elements = 0;
  if (!file.next(line) || !bench::take_number(line, nodes) || !bench::take_number(line, elements) ||
      nodes != static_cast<int>(mesh.xyz.size()) ||
      elements != static_cast<int>(mesh.elements.size()))
    return false;
  for (int i = 0; i < nodes; ++i) {
    int n = 0;
    Vec3 xyz;
    double value = 0;
    if (!file.next(line) || !bench::take_number(line, n) || !bench::take_number(line, xyz[0]) ||
        !bench::take_number(line, xyz[1]) || !bench::take_number(line, xyz[2]) ||
        !bench::take_number(line, value) || n < 1 || n > nodes)
      return false;
    mesh.xyz[static_cast<std::size_t>(n - 1)] = xyz;
    mesh.value[static_cast<std::size_t>(n - 1)] = value;
  }
  for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
    if (!file.next(line) || !bench::take_number(line, mesh.property[e])) return false;
    for (int& node : mesh.elements[e])
      if (!bench::take_number(line, node)) return false;
  }
  return true;
}

// Whether the floor holds what read_mnd stored, bit for bit.
bool same_mesh(const MandrelState& m, const FloorMesh& mesh) {
  const std::size_t elements = mesh.elements.size();
  return m.IPTOT == static_cast<int>(mesh.xyz.size()) &&
         m.element_count == static_cast<int>(elements) &&
         std::memcmp(m.node_xyz.data(), mesh.xyz.data(), mesh.xyz.size() * sizeof(Vec3)) == 0 &&
         std::memcmp(m.node_value.data(), mesh.value.data(), mesh.value.size() * sizeof(double)) ==
             0 &&
         std::memcmp(&m.element_nodes[0], mesh.elements.data(),
                     elements * sizeof(std::array<int, 4>)) == 0 &&
         std::memcmp(&m.element_property[0], mesh.property.data(), elements * sizeof(int)) == 0;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// read_mnd of the mesh and, untimed between its runs, the floor on the same
// file: floor_ratio is the read's time over the floor's, measured in the
// same run under the same load, and floor_ratio_cpu the same ratio of the
// thread's processor time, which leaves out the waits of a busy machine.
void BM_ReadFetxtMesh(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path saved = fs::current_path();
  const fs::path folder =
      fs::temp_directory_path() / ("wyndra_mandrel_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);
  const std::string mesh = make_mesh();
  if (std::FILE* f = std::fopen("mesh.mnd", "wb")) {
    std::fwrite(mesh.data(), 1, mesh.size(), f);
    std::fclose(f);
  }
  platform::fake::FakeHost host;
  Session session(host);
  FloorMesh floor;
  double read_seconds = 0;
  double floor_seconds = 0;
  double read_cpu = 0;
  double floor_cpu = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double start_cpu = bench::thread_seconds();
    session.mandrel.mandrel_file_name = "mesh.mnd";
    int ask_name = 0;
    int status = 0;
    read_mnd(session, 0, ask_name, status);
    read_seconds += seconds_since(start);
    read_cpu += bench::thread_seconds() - start_cpu;
    state.PauseTiming();
    const auto floor_start = std::chrono::steady_clock::now();
    const double floor_start_cpu = bench::thread_seconds();
    const bool floor_read = read_floor("mesh.mnd", floor);
    floor_seconds += seconds_since(floor_start);
    floor_cpu += bench::thread_seconds() - floor_start_cpu;
    if (status != 0 || session.mandrel.IPTOT != kAround * kRings) {
      state.SkipWithError("mesh not read");
      break;
    }
    if (!floor_read || !same_mesh(session.mandrel, floor)) {
      state.SkipWithError("the floor read other values");
      break;
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) *
                          static_cast<long long>(mesh.size()));
  if (floor_seconds > 0) state.counters["floor_ratio"] = read_seconds / floor_seconds;
  if (floor_cpu > 0) state.counters["floor_ratio_cpu"] = read_cpu / floor_cpu;
  fs::current_path(saved);
  fs::remove_all(folder);
}
BENCHMARK(BM_ReadFetxtMesh)->Unit(benchmark::kMillisecond);

// The read's first run in a fresh process, and the floor's.
const bool first_runs_registered =
    bench::register_first_run({.name = "BM_ReadFetxtMesh",
                               .variants = {"command", "floor"},
                               .prepare =
                                   [](const std::filesystem::path&) {
                                     const std::string mesh = make_mesh();
                                     std::FILE* f = std::fopen("mesh.mnd", "wb");
                                     if (!f) return false;
                                     const bool written =
                                         std::fwrite(mesh.data(), 1, mesh.size(), f) == mesh.size();
                                     return std::fclose(f) == 0 && written;
                                   },
                               .run =
                                   [](bench::FirstRun& run) {
                                     platform::fake::FakeHost host;
                                     Session session(host);
                                     // The floor takes its arrays in the timed part, as the
                                     // reader's tables take their pages when first written.
                                     if (run.variant() == "floor")
                                       return run.time([] {
                                         FloorMesh floor;
                                         return read_floor("mesh.mnd", floor);
                                       });
                                     session.mandrel.mandrel_file_name = "mesh.mnd";
                                     run.time([&] {
                                       int ask_name = 0;
                                       int status = 0;
                                       read_mnd(session, 0, ask_name, status);
                                       return status == 0;
                                     });
                                   }});

}  // namespace
}  // namespace wyndra
