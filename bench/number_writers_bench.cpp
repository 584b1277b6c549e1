// The two ways the floors can write a line of numbers, on the same numbers
// under the same layout: the program's edit-format writer and std::to_chars
// field by field (floor_text.h). A floor takes whichever writes its bytes
// with fewer instructions; run the first runs with --wyndra_callgrind to
// count them.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/edit_format.h"
#include "first_run.h"
#include "floor_text.h"

namespace wyndra {
namespace {

constexpr int kLines = 200000;

// Nine numbers a line as the path writers meet them: a point on a wound
// surface (hundreds of millimetres), a unit direction and a unit normal.
using Values = std::array<double, 9>;

std::vector<Values> make_values() {
  std::vector<Values> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    const double t = i * 0.0137;
    const double r = 150.0 + 20.0 * std::sin(t * 0.37);
    lines.push_back({1200.0 * std::sin(t * 0.05), r * std::sin(t), r * std::cos(t),
                     0.6 * std::cos(t), 0.8 * std::cos(t), std::sin(t), 0.05 * std::cos(t * 0.4),
                     std::sin(t), std::cos(t)});
  }
  return lines;
}

struct Layout {
  const char* name;
  const char* format;
  // The same bytes by std::to_chars.
  std::function<void(std::string&, int, const Values&)> by_to_chars;
  // The values the format takes from the line's number and its values.
  std::function<bool(const EditFormat&, std::string&, int, const Values&)> by_edit_format;
};

// The lines of the floors that write numbers: the emitter's two lines, the
// fibre path file's point on a mesh, and a thickness row. Not the payout
// writer's first line: std::to_chars (put_general) writes G editing's zero
// and values under 0.1 otherwise, so only the program's writer writes it.
const std::vector<Layout>& layouts() {
  static const std::vector<Layout> all{
      {"emitted_line1", "(3E13.5,6F11.7)",
       [](std::string& out, int, const Values& v) {
         for (int k = 0; k < 3; ++k) bench::put_exponent(out, v[k], 5, 13);
         for (int k = 3; k < 9; ++k) bench::put_fixed(out, v[k], 7, 11);
       },
       [](const EditFormat& f, std::string& out, int, const Values& v) {
         return f(out, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
       }},
      {"eye_line", "(5E13.5)",
       [](std::string& out, int, const Values& v) {
         for (int k = 0; k < 5; ++k) bench::put_exponent(out, v[k], 5, 13);
       },
       [](const EditFormat& f, std::string& out, int, const Values& v) {
         return f(out, v[0], v[1], v[2], v[3], v[4]);
       }},
      {"fibre_point", "(I5,3E19.11,6E19.11)",
       [](std::string& out, int n, const Values& v) {
         bench::put_int(out, n, 5);
         for (const double x : v) bench::put_exponent(out, x, 11, 19);
       },
       [](const EditFormat& f, std::string& out, int n, const Values& v) {
         return f(out, n, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
       }},
      {"thickness_row", "(F15.5,4F11.5)",
       [](std::string& out, int, const Values& v) {
         bench::put_fixed(out, v[0], 5, 15);
         for (int k = 1; k < 5; ++k) bench::put_fixed(out, v[k], 5, 11);
       },
       [](const EditFormat& f, std::string& out, int, const Values& v) {
         return f(out, v[0], v[1], v[2], v[3], v[4]);
       }},
  };
  return all;
}

// Every line written one way into out; false when the format refused one.
bool write_lines(const Layout& layout, const EditFormat* format, const std::vector<Values>& lines,
                 std::string& out) {
  out.clear();
  int n = 0;
  for (const Values& v : lines) {
    ++n;
    if (format != nullptr) {
      if (!layout.by_edit_format(*format, out, n % 100000, v)) return false;
    } else {
      layout.by_to_chars(out, n % 100000, v);
    }
    out.push_back('\n');
  }
  return true;
}

// Arguments: the layout, and 0 for the edit-format writer, 1 for std::to_chars.
void BM_NumberWriters(benchmark::State& state) {
  const Layout& layout = layouts()[static_cast<std::size_t>(state.range(0))];
  const bool to_chars = state.range(1) == 1;
  state.SetLabel(std::string(layout.format) + (to_chars ? " to_chars" : " edit format"));
  const std::vector<Values> lines = make_values();
  const EditFormat format = *EditFormat::compile(layout.format);
  std::string out;
  out.reserve(std::size_t{kLines} * 200);
  for (auto _ : state) {
    if (!write_lines(layout, to_chars ? nullptr : &format, lines, out))
      state.SkipWithError("format refused the values");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_NumberWriters)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 3, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Each layout's lines written once in a fresh process, each way; the two
// are checked to write the same bytes before the rounds.
bool register_writer_first_runs() {
  for (std::size_t i = 0; i < layouts().size(); ++i)
    bench::register_first_run({.name = "BM_NumberWriters/" + std::to_string(i),
                               .variants = {"edit_format", "to_chars"},
                               .prepare =
                                   [i](const std::filesystem::path&) {
                                     const Layout& layout = layouts()[i];
                                     const std::vector<Values> lines = make_values();
                                     const EditFormat format = *EditFormat::compile(layout.format);
                                     std::string a;
                                     std::string b;
                                     return write_lines(layout, &format, lines, a) &&
                                            write_lines(layout, nullptr, lines, b) && a == b;
                                   },
                               .run =
                                   [i](bench::FirstRun& run) {
                                     const Layout& layout = layouts()[i];
                                     const std::vector<Values> lines = make_values();
                                     const EditFormat format = *EditFormat::compile(layout.format);
                                     std::string out;
                                     out.reserve(std::size_t{kLines} * 200);
                                     const EditFormat* way =
                                         run.variant() == "edit_format" ? &format : nullptr;
                                     run.time([&] { return write_lines(layout, way, lines, out); });
                                     benchmark::DoNotOptimize(out.data());
                                   }});
  return true;
}
const bool writer_first_runs_registered = register_writer_first_runs();

}  // namespace
}  // namespace wyndra
