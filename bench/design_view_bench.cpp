// A design run from its menu up to the view of the payout it wrote, on the
// fake host: the largest winding of each kind of design that shows its payout
// afterwards (each within the payout's 99,999 points).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../tests/designs/shaped/shaped_sheets.h"
#include "base/file_save.h"
#include "base/session.h"
#include "designs/axisymmetric/endcap/vessel_endcap_dialog.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "designs/shaped/duct/mbd_parameters.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "designs/shaped/tee/t_winding_dialog.h"
#include "first_run.h"
#include "floor_text.h"
#include "graphics/graphics_commands.h"
#include "line_file.h"
#include "payout/emitter_state.h"
#include "payout/payout_writer.h"
#include "payout_lines.h"
#include "platform/fake/fake_host.h"
#include "shell/main_window_procedure.h"
#include "shell/startup.h"
#include "thread_time.h"

namespace wyndra {
namespace {

constexpr int kBandPatternList = 1046;
constexpr int kValueEdit = 1036;
constexpr int kNo = 2;

std::string data(const std::string& name) {
  std::ifstream in(std::string(WYNDRA_BENCH_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program started on the fake host in a folder of its own.
struct Program {
  Program()
      : folder(std::filesystem::temp_directory_path() /
               ("wyndra_bench_design_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder);
    saved = std::filesystem::current_path();
    started = start_program(session, {(folder / "wyndra").string()}, procedure);
    std::filesystem::current_path(folder);
  }
  ~Program() {
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(folder);
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
  }
  void sheet(const std::map<int, std::string>& rows, int button) {
    host.dialog_host.queue([rows, button](platform::Dialog& d) {
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(button);
    });
  }
  void fields(const std::map<int, std::string>& boxes, int button) {
    host.dialog_host.queue([boxes, button](platform::Dialog& d) {
      for (const auto& [box, text] : boxes) d.user_set_text(box, text);
      d.user_click(button);
    });
  }
  void click(int button) {
    host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  void choose(const std::string& name) { host.files.queue((folder / name).string()); }
  void first_pattern() {
    host.dialog_host.queue([](platform::Dialog& d) {
      d.user_select(kBandPatternList, 0);
      d.user_click(platform::id_ok);
    });
  }
  void enter(const std::string& text) {
    host.dialog_host.queue([text](platform::Dialog& d) {
      d.user_set_text(kValueEdit, text);
      d.user_click(platform::id_ok);
    });
  }

  std::filesystem::path folder;
  std::filesystem::path saved;
  platform::fake::FakeHost host;
  Session session{host};
  MainWindowProcedure procedure{session};
  int started = -1;
};

// A pipe of length and wind angle given, points 5 degrees apart.
void pipe(Program& p, const std::string& length, const std::string& angle) {
  p.sheet(
      {{1, "50"}, {2, "100"}, {3, "0"}, {4, length}, {5, angle}, {6, "0.2"}, {7, "3"}, {8, "5"}},
      kSheetCalculate);
  p.choose("pipe.par");
  p.first_pattern();
  p.procedure.on_command(304);
}

// The vessel with end caps of the test data (radius 100, wound at 45
// degrees with a 10 wide band, a spherical left cap) with its cylinder
// length set; closed gives it a spherical right cap, else its right end is
// open.
void end_caps(Program& p, const std::string& length, bool closed) {
  p.host.dialog_host.queue([length, closed](platform::Dialog& d) {
    d.user_click(vessel_id::open);
    d.user_set_text(vessel_value_box(2), length);
    if (closed) d.user_select(vessel_id::right_cap, 0);
    d.user_click(vessel_id::calculate);
  });
  p.choose("tank.par");
  p.first_pattern();
  p.procedure.on_command(301);
}

// The cylinder lengths of the largest cases: the open-ended vessel near the
// payout's 99,999 points; the closed vessel as long as its mesh holds it (it
// must end within X +-16384, its caps included); the automated design as long
// as its track still finds a repeatable pattern.
constexpr int kAutomatedLength = 15000;
constexpr const char* kOpenVesselLength = "760000";
constexpr const char* kClosedVesselLength = "32000";

// A cylinder of radius 50 and the length given, with profile points at the
// stations of the automated design (20 from either end and the middle), and
// that design's parameter file: hoops at the outer stations, 45 degrees in
// the middle.
std::string cylinder(int length) {
  const auto x = [](int v) { return std::to_string(v) + ".0"; };
  return "XRDATA\n 0\n 5\n 0.0 50.0 0 0\n 20.0 50.0 0 0\n " + x(length / 2) + " 50.0 0 0\n " +
         x(length - 20) + " 50.0 0 0\n " + x(length) +
         " 50.0 0 0\n 4\n-20.0 0.0 0 0\n 0.0 120.0 0 0\n " + x(length) + " 120.0 0 0\n " +
         x(length + 20) + " 0.0 0 0\n";
}
std::string automated_par(int length) {
  return "AUTOFIB\ncyl.mnd\n60\n0.3\n10.0\n3\n 20.0 90.0\n" + std::to_string(length / 2) +
         ".0 45.0\n" + std::to_string(length - 20) + ".0 90.0\n";
}

struct Design {
  const char* name;
  std::function<void(Program&)> prepare;  // files the design reads, once
  std::function<void(Program&)> run;
  std::string payout;
};

const std::vector<Design>& designs() {
  static const std::vector<Design> all{
      {"pipe", {}, [](Program& p) { pipe(p, "450000", "10"); }, "pipe.PAY"},
      {"hoop",
       {},
       [](Program& p) {
         p.sheet({{1, "50"}, {2, "80"}, {3, "0"}, {4, "2200"}, {5, "1"}}, kSheetCalculate);
         p.choose("hoop.par");
         p.procedure.on_command(305);
       },
       "hoop.PAY"},
      {"reducer",
       {},
       [](Program& p) {
         const char* texts[] = {"40", "50",    "20000", "30000", "60000", "20",  "10", "2",
                                "1",  "50000", "30",    "40",    "0.3",   "600", "1"};
         std::map<int, std::string> boxes;
         for (std::size_t i = 0; i < kReducerFieldIds.size(); ++i)
           boxes[kReducerFieldIds[i]] = texts[i];
         p.fields(boxes, reducer_id::calculate);
         p.choose("red.par");
         p.procedure.on_command(315);
       },
       "red.pay"},
      {"elbow",
       {},
       [](Program& p) {
         p.sheet({{1, "50"},
                  {2, "200"},
                  {3, "90"},
                  {4, "300"},
                  {5, "-100"},
                  {6, "24"},
                  {7, "0.6"},
                  {8, "1"},
                  {9, "100"},
                  {10, "0.2"},
                  {11, "60"},
                  {12, "1"},
                  {13, "0"},
                  {14, "30"}},
                 kSheetCalculate);
         p.choose("bend.par");
         p.procedure.on_command(310);
       },
       "bend.PAY"},
      {"plate",
       {},
       [](Program& p) {
         p.sheet({{1, "19"},
                  {2, "2"},
                  {3, "85"},
                  {4, "2900"},
                  {5, "2.5"},
                  {6, "20"},
                  {7, "3000"},
                  {8, "10"},
                  {9, "20"},
                  {10, "15"},
                  {11, "10"},
                  {12, "0"}},
                 kSheetCalculate);
         p.click(3);  // "Save Plate Data?" Yes
         p.choose("job.par");
         p.procedure.on_command(309);
       },
       "JOB.PAY"},
      {"duct", [](Program& p) { p.write("spine.mnd", data("mandrel/spine_mnd.mnd")); },
       [](Program& p) {
         const std::map<std::string, std::string> values{
             {"$MBD_GMAN", "spine.mnd"},  {"$MBD_WIND_ANG", "45"},     {"$MBD_FRIC_COEF", "0.2"},
             {"$MBD_BANDWIDTH", "0.1"},   {"$MBD_ANGLE_STEP", "0.05"}, {"$MBD_START_ORIEN", "0"},
             {"$MBD_POS_START", "20"},    {"$MBD_POS_END", "180"},     {"$MBD_END1_DWELL", "30"},
             {"$MBD_END2_DWELL", "40"},   {"$MBD_BPAT_CALC", "0"},     {"$MBD_MANDREL_DIR", "1"},
             {"$MBD_CLEARANCE_TYP", "0"}, {"$MBD_YAW_RADIUS", "300"},  {"$MBD_YAW_CROSS_OFST", ""},
             {"$MBD_FIBRE_LENGTH", "50"}, {"$MBD_RETURN_PATH", "1"},
         };
         p.host.dialog_host.queue([values](platform::Dialog& d) {
           testing::type_duct_values(d, values);
           d.user_click(mbd_id::calculate);
         });
         p.choose("duct.par");
         p.procedure.on_command(325);
       },
       "duct.pay"},
      {"tee", [](Program& p) { p.write("tee.mnd", data("mandrel/mesh_fetxt.mnd")); },
       [](Program& p) {
         // The pipe it converts is made afresh: the conversion replaces it.
         pipe(p, "6000", "45");
         p.click(t_winding_id::convert);
         p.choose("pipe.PAY");
         p.enter("70");
         p.choose("tee.mnd");
         p.click(kNo);                  // no sphere
         p.click(platform::id_cancel);  // offset 0
         p.click(platform::id_cancel);  // the T winding dialog closed
         p.procedure.on_command(323);
       },
       "pipe.PAY"},
      {"spar", [](Program& p) { p.write("spar_pair.mnd", data("designs/spar/spar_pair.mnd")); },
       [](Program& p) {
         namespace id = spar_id;
         p.click(id::low_angle_end_plate);
         const std::map<int, std::string> boxes{
             {id::start_x, "0"},        {id::finish_x, "1000"},
             {id::min_arc, "0.45"},     {id::end_plane_1, "-10"},
             {id::end_plane_2, "1010"}, {id::band_width, "25"},
             {id::wind_angle, "65"},    {id::dxf_name, "spar_pair.mnd"},
             {id::dome_length, "40"},   {id::dwell_hold_radius, "100"},
             {id::dome_sections, "3"},  {id::shaft_radius, "10"},
             {id::shaft_length, "20"}};
         p.host.dialog_host.queue([&p, boxes](platform::Dialog& d) {
           for (const auto& [box, text] : boxes) d.user_set_text(box, text);
           p.choose("job.par");
           d.user_click(id::calculate);
         });
         p.first_pattern();
         p.click(id::cancel);
         p.procedure.on_command(317);
       },
       "job.PAY"},
      {"dome vessel",
       {},
       [](Program& p) {
         // The longest cylinder whose circuit the payout still holds.
         p.sheet({{1, "20"},
                  {2, "138434"},
                  {3, "4"},
                  {4, "80"},
                  {5, "1"},
                  {6, "50"},
                  {7, "20"},
                  {8, "10"},
                  {9, "30"},
                  {10, "40"},
                  {11, "0"},
                  {12, "200"},
                  {13, "8"},
                  {14, "0.2"},
                  {15, "1"}},
                 kSheetCalculate);
         p.choose("vessel.par");
         p.first_pattern();
         p.procedure.on_command(302);
       },
       "vessel.PAY"},
      {"automated",
       [](Program& p) {
         p.write("cyl.mnd", cylinder(kAutomatedLength));
         p.write("auto.par", automated_par(kAutomatedLength));
       },
       [](Program& p) {
         p.choose("auto.par");
         p.first_pattern();
         p.procedure.on_command(321);
       },
       "auto.PAY"},
      {"vessel with an open end",
       [](Program& p) { p.write("tank.par", data("designs/endcap/open_right_end.par")); },
       [](Program& p) { end_caps(p, kOpenVesselLength, false); }, "tank.pay"},
      {"vessel with two caps",
       [](Program& p) { p.write("tank.par", data("designs/endcap/open_right_end.par")); },
       [](Program& p) { end_caps(p, kClosedVesselLength, true); }, "tank.PAY"},
  };
  return all;
}

// Why the design's run did not end in the view of its payout; empty when it
// did.
std::string not_shown(const Design& design, Program& program) {
  if (program.host.dialog_host.faults.empty() &&
      program.session.program.payout_file_name == design.payout &&
      program.session.program.display_mode == 4)
    return {};
  const auto lines = program.host.text.lines();
  std::string why = "design not shown: " + (lines.empty() ? std::string() : lines.back());
  // The design's own reason, when it logged one: the host's line may only say
  // that a scripted answer met another dialog.
  const std::string log = bench::whole_file(program.session.program.log_path);
  if (const std::size_t at = log.rfind("Error:"); at != std::string::npos)
    why += " (" + log.substr(at, log.find('\n', at) - at) + ")";
  return why;
}

// Every point of the store, fibre and eye, turned onto the screen's plane
// and scaled, as any drawing of the path must.
float screen_points(const PayoutState& store, int slots) {
  const double c = std::cos(0.3);
  const double s = std::sin(0.3);
  float sum = 0;
  for (int k = 1; k <= slots; ++k) {
    const Vec3& p = store.path_xyz[static_cast<std::size_t>(k)];
    sum += static_cast<float>(0.01 * (c * p[0] - s * p[1])) +
           static_cast<float>(0.01 * (s * p[0] + c * p[1] + p[2]));
  }
  return sum;
}

// ---- the floor of a design ----
//
// What the design's run must do with the files it reads and writes, and
// with the view: read the numbers of every file it reads (the inputs its
// set-up wrote), write every file it writes, the payout's point lines
// formatted from their numbers by the fastest writer of those layouts, each
// synced and renamed into place, and put every record's points in the store
// and on the screen. The winding's own geometry (the path on the mandrel,
// the eye points) is left out: each kind of design has its own, with no
// common closed form to stand for it, so the ratio is the run over its
// input, output and view.

// The regular files of a folder, name to bytes.
std::map<std::string, std::string> folder_files(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = bench::whole_file(entry.path().string());
  return files;
}

// Where the prepared folder lists the design's files, and keeps what it wrote.
constexpr const char* kInputList = "inputs";
constexpr const char* kOutputList = "outputs";
std::string written_copy(const std::string& name) {
  return "written." + name;
}

struct DesignFloor {
  std::vector<std::string> inputs;
  std::vector<std::pair<std::string, std::string>> outputs;  // name, bytes
  std::string payout_name;
  std::optional<bench::PayoutLines> payout;
};

// The design's files as the prepared folder lists them; nullopt without its
// payout.
std::optional<DesignFloor> load_design_floor(const Design& design,
                                             const std::filesystem::path& prepared) {
  DesignFloor floor;
  std::ifstream inputs(prepared / kInputList);
  for (std::string name; std::getline(inputs, name);) floor.inputs.push_back(name);
  std::ifstream outputs(prepared / kOutputList);
  for (std::string name; std::getline(outputs, name);) {
    const std::string copy = (prepared / written_copy(name)).string();
    if (name == design.payout) {
      floor.payout_name = name;
      floor.payout = bench::PayoutLines::read(copy);
    } else {
      floor.outputs.emplace_back(name, bench::whole_file(copy));
    }
  }
  if (!floor.payout) return std::nullopt;
  return floor;
}

// The floor's run, in the program's folder; the records it put in the store.
int design_floor(const DesignFloor& floor, Session& session) {
  double read = 0;
  for (const std::string& name : floor.inputs) read += bench::number_sum(name);
  benchmark::DoNotOptimize(read);
  for (const auto& [name, bytes] : floor.outputs)
    if (!bench::write_synced(name, bytes)) return -1;
  bench::SyncedFile payout(floor.payout_name);
  floor.payout->write(payout);
  if (!payout.commit()) return -1;
  PayoutState& store = session.payout;
  int slot = 1;
  const int records =
      floor.payout->for_each_record([&](const Vec3& fibre, const Vec3& third, const Vec3& eye) {
        const auto s = static_cast<std::size_t>(slot);
        store.path_xyz[s] = fibre;
        store.path_normal[s] = third;
        store.path_xyz[s + 1] = eye;
        slot += 2;
      });
  store.circuit_table[1] = {1, 2 * records};
  const float drawn = screen_points(store, 2 * records);
  benchmark::DoNotOptimize(drawn);
  return records;
}

// What running the design once to make its floor came to: why the command
// failed (empty when it did not), and whether the floor was made.
struct FloorMade {
  std::string command_failed;
  bool floor = false;
};

// Runs the design once in program (its set-up first) and keeps the files
// the set-up wrote (its inputs) and those the run wrote in prepared, with
// their lists; checks that the floor writes the payout's bytes and stores as
// many records as the view.
FloorMade prepare_design_floor(const Design& design, Program& program,
                               const std::filesystem::path& prepared) {
  const auto started = folder_files(program.folder);
  if (design.prepare) design.prepare(program);
  const auto before = folder_files(program.folder);
  design.run(program);
  if (std::string why = not_shown(design, program); !why.empty()) return {std::move(why)};
  const auto after = folder_files(program.folder);
  {
    std::ofstream inputs(prepared / kInputList);
    for (const auto& [name, bytes] : before)
      if (!started.contains(name) || started.at(name) != bytes) inputs << name << '\n';
    std::ofstream outputs(prepared / kOutputList);
    for (const auto& [name, bytes] : after) {
      const auto was = before.find(name);
      if (was != before.end() && was->second == bytes) continue;
      outputs << name << '\n';
      std::ofstream(prepared / written_copy(name), std::ios::binary) << bytes;
    }
  }
  const std::optional<DesignFloor> floor = load_design_floor(design, prepared);
  if (!floor || !after.contains(design.payout)) return {};
  const std::string rewritten = (prepared / "rewritten").string();
  bench::SyncedFile file(rewritten);
  floor->payout->write(file);
  return {{},
          file.commit() && bench::whole_file(rewritten) == after.at(design.payout) &&
              floor->payout->for_each_record([](const Vec3&, const Vec3&, const Vec3&) {}) ==
                  program.session.payout.circuit_table[1].count / 2};
}

// The time from the menu command to the payout shown; records: the payout's
// point records as the view loaded them; floor_ratio: the run over its
// floor, as many runs of each in the same program, the files of the first.
void BM_DesignToItsView(benchmark::State& state) {
  const Design& design = designs()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(design.name);
  Program program;
  if (program.started != 0) return state.SkipWithError("program not started");
  const std::filesystem::path prepared = program.folder.string() + "_floor";
  std::filesystem::create_directories(prepared);
  const FloorMade made = prepare_design_floor(design, program, prepared);
  if (!made.command_failed.empty()) {
    std::filesystem::remove_all(prepared);
    return state.SkipWithError(made.command_failed.c_str());
  }
  // Without its floor the command is still timed; only the ratio is left out.
  const std::optional<DesignFloor> floor =
      made.floor ? load_design_floor(design, prepared) : std::nullopt;
  std::filesystem::remove_all(prepared);
  double command_seconds = 0;
  for (auto _ : state) {
    const double start = bench::process_seconds();
    design.run(program);
    command_seconds += bench::process_seconds() - start;
    if (const std::string why = not_shown(design, program); !why.empty()) {
      state.SkipWithError(why.c_str());
      break;
    }
  }
  state.counters["records"] = program.session.payout.circuit_table[1].count / 2;
  state.counters["from_memory"] = program.session.payout.file.points_from_memory;
  if (!floor) return;
  double floor_seconds = 0;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    const double start = bench::process_seconds();
    const int records = design_floor(*floor, program.session);
    floor_seconds += bench::process_seconds() - start;
    if (records <= 0) return state.SkipWithError("the floor did not run");
  }
  if (floor_seconds > 0) state.counters["floor_ratio"] = command_seconds / floor_seconds;
}
BENCHMARK(BM_DesignToItsView)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

// Each design's first run in a fresh process, the program started, and its
// floor's.
bool register_design_first_runs() {
  for (std::size_t i = 0; i < designs().size(); ++i)
    bench::register_first_run(
        {.name = "BM_DesignToItsView/" + std::to_string(i),
         .variants = {"command", "floor"},
         .prepare =
             [i](const std::filesystem::path& folder) {
               Program program;
               return program.started == 0 &&
                      prepare_design_floor(designs()[i], program, folder).floor;
             },
         .run =
             [i](bench::FirstRun& run) {
               const Design& design = designs()[i];
               Program program;
               if (program.started != 0) return run.fail("program not started");
               if (design.prepare) design.prepare(program);
               if (run.variant() == "floor") {
                 const std::optional<DesignFloor> floor = load_design_floor(design, run.folder());
                 if (!floor) return run.fail("the design's files were not prepared");
                 return run.time([&] { return design_floor(*floor, program.session) > 0; });
               }
               run.time([&] {
                 design.run(program);
                 return not_shown(design, program).empty();
               });
             }});
  return true;
}
const bool design_first_runs_registered = register_design_first_runs();

// The view after a design alone, of a 90,000-record helix on a cylinder
// just written: 0 reads the file back, 1 takes the records its writer kept.
// The store holds the design's path, as a design leaves it.
constexpr int kHelixRecords = 90000;

// The helix's payout HELIX.PAY on the cylinder CYL.MND, its records kept.
bool write_helix(Program& program, KeptPayRecords& kept) {
  Session& session = program.session;
  program.write("CYL.MND", "XRDATA\n0\n2\n0 50 0 0\n40000 50 0 0\n2\n-10 80 0 0\n40010 80 0 0\n");
  FileSave pay(session);
  if (!pay.open("HELIX.PAY")) return false;
  PayoutHeader header;
  header.no_passes = 1;
  header.clearance = 30;
  header.band_width = 5;
  header.angt = 360;
  header.point_count = kHelixRecords;
  header.mandrel_name = "CYL.MND";
  header.type = 23;
  if (!RHED(session, pay, header, nullptr)) return false;
  int status = 0;
  for (int k = 0; k < kHelixRecords; ++k) {
    const double t = 0.01 * k;
    const Vec3 fibre{0.4 * k, 50 * std::cos(t), 50 * std::sin(t)};
    const Vec3 direction{0.6, -0.8 * std::sin(t), 0.8 * std::cos(t)};
    const Vec3 normal{0, std::cos(t), std::sin(t)};
    const Vec3 eye{fibre[0], 80 * std::cos(t), 80 * std::sin(t)};
    write_emitted_pay_record(session, pay, eye, fibre, direction, normal, 30, 0.5 * k, status,
                             &kept);
  }
  return status == 0 && pay.commit();
}

// The store as the design leaves it.
void design_path_in_store(Session& session) {
  session.program.payout_file_name = "HELIX.PAY";
  session.payout.path_count = 1;
  session.payout.circuit_table[1] = {1, 2 * kHelixRecords};
  for (int s = 1; s <= 2 * kHelixRecords; ++s)
    session.payout.path_xyz[static_cast<std::size_t>(s)] = {0.2 * s, 50, 0};
}

void view_helix(Session& session, bool from_kept, const KeptPayRecords& kept) {
  if (from_kept)
    view_written_payout(session, kept);
  else
    view_pay_file(session, 1);
}

void BM_ViewOfAPayoutJustWritten(benchmark::State& state) {
  Program program;
  if (program.started != 0) state.SkipWithError("program not started");
  Session& session = program.session;
  KeptPayRecords kept;
  if (!write_helix(program, kept)) state.SkipWithError("payout not written");
  for (auto _ : state) {
    state.PauseTiming();
    design_path_in_store(session);
    state.ResumeTiming();
    view_helix(session, state.range(0) == 1, kept);
    if (session.payout.circuit_table[1].count != 2 * kHelixRecords) {
      state.SkipWithError("payout not shown");
      break;
    }
  }
  state.counters["records"] = kHelixRecords;
}
BENCHMARK(BM_ViewOfAPayoutJustWritten)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor of the view: the mandrel's numbers and every record's fibre
// point, third vector and eye converted with std::from_chars into the store
// (1: copied from the kept records), then every point put on the screen.
bool view_floor(Session& session, bool from_kept, const KeptPayRecords& kept) {
  PayoutState& store = session.payout;
  const double mandrel_sum = bench::number_sum("CYL.MND");
  int records = 0;
  if (from_kept) {
    for (const KeptPayRecord& r : kept.records) {
      const auto s = static_cast<std::size_t>(2 * records + 1);
      store.path_xyz[s] = r.fibre;
      store.path_normal[s] = r.third;
      store.path_xyz[s + 1] = r.eye;
      ++records;
    }
  } else {
    bench::LineFile pay("HELIX.PAY");
    std::string_view line;
    if (!bench::skip_payout_header(pay, line)) return false;
    while (pay.next(line)) {
      double v[9];
      for (double& x : v)
        if (!bench::take_number(line, x)) return false;
      if (!pay.next(line)) return false;
      double w[3];
      for (double& x : w)
        if (!bench::take_number(line, x)) return false;
      const auto s = static_cast<std::size_t>(2 * records + 1);
      store.path_xyz[s] = {v[0], v[1], v[2]};
      store.path_normal[s] = {v[6], v[7], v[8]};
      store.path_xyz[s + 1] = {w[0], w[1], w[2]};
      ++records;
    }
  }
  store.circuit_table[1] = {1, 2 * records};
  const float drawn = screen_points(store, 2 * records);
  benchmark::DoNotOptimize(drawn);
  benchmark::DoNotOptimize(mandrel_sum);
  return records == kHelixRecords;
}

// The view's first run in a fresh process, the program started and the
// payout just written, and its floor's.
bool register_view_first_runs() {
  for (const bool from_kept : {false, true})
    bench::register_first_run(
        {.name = std::string("BM_ViewOfAPayoutJustWritten/") + (from_kept ? "1" : "0"),
         .variants = {"command", "floor"},
         .prepare = {},
         .run = [from_kept](bench::FirstRun& run) {
           Program program;
           if (program.started != 0) return run.fail("program not started");
           KeptPayRecords kept;
           if (!write_helix(program, kept)) return run.fail("payout not written");
           Session& session = program.session;
           design_path_in_store(session);
           if (run.variant() == "floor")
             return run.time([&] { return view_floor(session, from_kept, kept); });
           run.time([&] {
             view_helix(session, from_kept, kept);
             return session.payout.circuit_table[1].count == 2 * kHelixRecords;
           });
         }});
  return true;
}
const bool view_first_runs_registered = register_view_first_runs();

}  // namespace
}  // namespace wyndra
