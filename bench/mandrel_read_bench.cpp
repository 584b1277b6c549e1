// Reading speed of the mandrel file reader on a FETXT mesh of 100,000 nodes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/edit_format.h"
#include "base/session.h"
#include "mandrel/mandrel_reader.h"
#include "platform/fake/fake_host.h"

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
  for (auto _ : state) {
    session.mandrel.mandrel_file_name = "mesh.mnd";
    int ask_name = 0;
    int status = 0;
    read_mnd(session, 0, ask_name, status);
    if (status != 0 || session.mandrel.IPTOT != kAround * kRings)
      state.SkipWithError("mesh not read");
  }
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) *
                          static_cast<long long>(mesh.size()));
  fs::current_path(saved);
  fs::remove_all(folder);
}
BENCHMARK(BM_ReadFetxtMesh)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wyndra
