#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "../support/bulk_data_check.h"
#include "../support/folder_snapshot.h"
#include "../support/temporary_folder.h"
#include "analysis/analysis_commands.h"
#include "analysis/nastran/nastran_export.h"
#include "analysis/stress/stress_dialog.h"
#include "design_routes.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "mandrel/fe_mesh_writer.h"
#include "mandrel/mandrel_reader.h"
#include "payout/editors/editor_dialog.h"
#include "payout/editors/increments_editor.h"
#include "payout/payout_commands.h"
#include "post/config/sm_reader.h"
#include "post/post_commands.h"
#include "shell/connect_layers.h"

namespace wyndra {
namespace {

using testing::Route;
using testing::ScratchFolder;

using Host = platform::fake::FakeHost;

// full_disk, read_only and target_is_a_folder meet the working folder; the
// scratch faults meet the temporary folder, where a design writes its points
// before the header that counts them.
enum class Fault { full_disk, read_only, target_is_a_folder, full_scratch, read_only_scratch };

constexpr Fault kUserFolderFaults[] = {Fault::full_disk, Fault::read_only,
                                       Fault::target_is_a_folder};
constexpr Fault kAllFaults[] = {Fault::full_disk, Fault::read_only, Fault::target_is_a_folder,
                                Fault::full_scratch, Fault::read_only_scratch};

bool meets_scratch(Fault f) {
  return f == Fault::full_scratch || f == Fault::read_only_scratch;
}

// A writer's sound run: a design's parameter file run as its user runs it,
// or a command of its own, with the files it reads.
struct SoundDesign {
  const char* name;
  std::string file;  // its parameter file, made from a fixture or written here
  int type;          // the design type of the Formwiz dispatcher
  Route route;
  std::vector<std::string> support;  // fixtures of tests/data/designs it reads
  // A command in place of a design, with the file it writes and must name
  // when it fails.
  void (*command)(Session&, Host&, const ScratchFolder&) = nullptr;
  // The file a folder stands in place of (the payout when none is given).
  const char* target = nullptr;
  std::span<const Fault> faults = kUserFolderFaults;
};

struct DiskFault {
  SoundDesign design;
  Fault fault;
};

void PrintTo(const DiskFault& c, std::ostream* out) {
  *out << c.design.name << " " << static_cast<int>(c.fault);
}

std::string data_file(const std::string& name) {
  return ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/" + name);
}

// The commands outside the designs, run as their users run them.
namespace outside_designs {

using testing::kNoButton;
using testing::kYesButton;

constexpr int kEdgeWinding = 12;
constexpr int kValueEntry = 1036;

void answer(Host& host, int button) {
  host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
}

// The finite element mesh of the folder's mesh_fetxt.mnd as the current
// mandrel.
void load_mesh(Session& session) {
  session.mandrel.mandrel_file_name = "mesh_fetxt.mnd";
  int ask = 0;
  int status = 0;
  read_mnd(session, 0, ask, status);
  ASSERT_EQ(status, 0);
}

void save_mesh(Session& session, Host& host, const ScratchFolder& folder) {
  load_mesh(session);
  host.files.queue((folder / "mesh.mnd").string());
  write_fe_mandrel(session);
}

// The deck with no list file and no thickness table.
void export_deck(Session& session, Host& host, const ScratchFolder& folder) {
  load_mesh(session);
  host.files.queue((folder / "deck.bdf").string());
  answer(host, kNoButton);
  host.files.queue(std::nullopt);
  export_nastran_bdf(session, 0);
}

// Millimetres, no list file: the one program chosen.
void convert_mcl(Session& session, Host& host, const ScratchFolder& folder) {
  answer(host, kNoButton);
  answer(host, kNoButton);
  host.files.queue((folder / "helix1.mcl").string());
  host.files.queue(std::nullopt);
  mcl_to_mpf(session);
}

// The configuration viewer's save as saved.sm, not read back.
void save_machine_file(Session& session, Host& host, const ScratchFolder& folder) {
  std::FILE* in = std::fopen((folder / "reference.sm").string().c_str(), "rb");
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(read_sm_file(session, in), 0);  // which closes it
  answer(host, platform::id_ok);
  answer(host, kYesButton);
  host.files.queue((folder / "saved.sm").string());
  answer(host, kNoButton);
  sm_data_dialog_proc(session, 117);
}

// The tube stress report of the sheet's first values and the working
// folder's material database.
void report_stresses(Session& session, Host& host, const ScratchFolder&) {
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(kPipeStresses); });
  answer(host, platform::id_cancel);
  session.analysis.analysis_mode = 1;
  stress_analysis_main(session);
}

// The pole's bending data: a tip of 0.8 and a base wall of 0.01 under a tip
// force of 100.
void report_pole(Session& session, Host& host, const ScratchFolder&) {
  host.dialog_host.queue([](platform::Dialog& d) {
    d.user_set_text(1067, "0.8");
    d.user_set_text(1013, "0.01");
    d.user_set_text(1058, "100");
    d.user_click(kPipeStresses);  // "Pole Calculations"
  });
  answer(host, platform::id_cancel);
  session.analysis.analysis_mode = 2;
  stress_analysis_main(session);
}

// Moves typed into the increments editor and saved as moves.PAY.
void save_increments(Session& session, Host& host, const ScratchFolder& folder) {
  host.dialog_host.queue([](platform::Dialog& d) {
    d.user_click(kEditorAdd);
    d.user_click(kEditorFinish);
    if (!d.ended()) d.end(-5);  // the save failed: the editor stays
  });
  host.dialog_host.queue([](platform::Dialog& d) {
    d.user_set_text(kIncrementFeed, "1000");
    d.user_set_text(kIncrementA, "90");
    d.user_click(platform::id_ok);
  });
  host.files.queue((folder / "moves.PAY").string());
  open_combined_winding_editor(session, 0);
}

// The combined-winding editor's control file opened and saved as saved.CTL.
void save_control_file(Session& session, Host& host, const ScratchFolder& folder) {
  host.dialog_host.queue([](platform::Dialog& d) {
    d.user_click(kEditorOpen);
    d.user_click(kEditorFinish);
    if (!d.ended()) d.end(-5);
  });
  host.files.queue((folder / "plan.ctl").string());
  host.files.queue((folder / "saved.CTL").string());
  open_combined_winding_editor(session, 1);
}

// Edge winding on cyl.mnd from X 10 to 20, tape 4 x 1, free length 30, two
// layers: cyl.PAY.
void wind_edge(Session& session, Host& host, const ScratchFolder& folder) {
  host.files.queue((folder / "cyl.mnd").string());
  for (const char* text : {"10", "20", "0", "4", "1", "30", "2"})
    host.dialog_host.queue([text](platform::Dialog& d) {
      d.user_set_text(kValueEntry, text);
      d.user_click(platform::id_ok);
    });
  answer(host, kNoButton);  // "Change data?"
  std::string name;
  int length = 0;
  formwiz_dispatch(session, kEdgeWinding, name, length, 0, 30);
}

// The tape cone from X 10, R 50 to X 110, R 40, tape 20 x 2 leaning back 10
// degrees, calculated from its sheet as cone.par: cone.PAR, cone.mnd and
// cone.pay.
void wind_tape_cone(Session& session, Host& host, const ScratchFolder& folder) {
  constexpr int kTapeCone = 21;
  const std::map<int, std::string> rows{{1, "10"},    {2, "50"}, {3, "110"}, {4, "40"},
                                        {5, "10"},    {6, "2"},  {7, "20"},  {8, "0.05"},
                                        {9, "-0.02"}, {10, "3"}, {11, "1"}};
  host.dialog_host.queue([rows](platform::Dialog& d) {
    for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
    d.user_click(kSheetCalculate);
  });
  host.files.queue((folder / "cone.par").string());
  std::string name;
  int length = 0;
  formwiz_dispatch(session, kTapeCone, name, length, 0, 30);
}

// The cam's parameter file run from its menu: design.mnd and design.pay.
void wind_cam(Session& session, Host& host, const ScratchFolder& folder) {
  host.files.queue((folder / "design.par").string());
  cam_winding(session);
}

}  // namespace outside_designs

// The writers of the designs and of the commands: the pipe, hoop,
// multi-hoop, multi-layer pipe, reducer, automated, plate, elbow and duct
// designs and the tape cone, their payout, mandrel and parameter files; the finite
// element mesh, the Nastran deck, the tube stress report, the pole's data,
// the MCL conversion and the machine file.
const SoundDesign kSound[] = {
    {"pipe", data_file("pipe1.par"), 4, Route::sheet, {}, nullptr, nullptr, kAllFaults},
    {"hoop",
     "HOOP1  \n 50.0\n 80.0\n 5.0\n 100.0\n 10.0\n 5.0\n 180.0\n 6.0\n -1\n",
     10,
     Route::sheet,
     {},
     nullptr,
     nullptr,
     kAllFaults},
    {"multipipe", data_file("mpipe2.par"), 19, Route::multipipe, {}, nullptr, nullptr, kAllFaults},
    {"reducer", data_file("reducer/red.par"), 20, Route::reducer, {}, nullptr, nullptr, kAllFaults},
    {"plate", data_file("shaped/plate1.par"), 2, Route::plate},
    {"plate_mandrel", data_file("shaped/plate1.par"), 2, Route::plate, {}, nullptr, "DESIGN.MND"},
    {"multihoop", data_file("mhoop.par"), 11, Route::multihoop, {}, nullptr, nullptr, kAllFaults},
    {"multihoop_mandrel", data_file("mhoop.par"), 11, Route::multihoop, {}, nullptr, "design.MND"},
    {"automated", data_file("autofib/auto.par"), 23, Route::batch, {"autofib/cyl.mnd"}},
    {"elbow", data_file("shaped/elbow1.par"), 1, Route::sheet, {}, nullptr, nullptr, kAllFaults},
    {"elbow_mandrel", data_file("shaped/elbow1.par"), 1, Route::sheet, {}, nullptr, "OUT.MND"},
    {"tee_mandrel", data_file("shaped/tee.par"), 0, Route::tee, {}, nullptr, "OUT.MND"},
    {"edge_winding",
     "",
     0,
     Route::sheet,
     {"autofib/cyl.mnd"},
     outside_designs::wind_edge,
     nullptr,
     kAllFaults},
    {"tape_cone", "", 0, Route::sheet, {}, outside_designs::wind_tape_cone, "cone.pay", kAllFaults},
    {"tape_cone_mandrel", "", 0, Route::sheet, {}, outside_designs::wind_tape_cone, "cone.mnd"},
    {"tape_cone_parameters", "", 0, Route::sheet, {}, outside_designs::wind_tape_cone, "cone.PAR"},
    {"cam",
     data_file("shaped/cam.par"),
     0,
     Route::sheet,
     {},
     outside_designs::wind_cam,
     "design.pay",
     kAllFaults},
    {"cam_mandrel",
     data_file("shaped/cam.par"),
     0,
     Route::sheet,
     {},
     outside_designs::wind_cam,
     "design.mnd"},
    {"duct",
     "MBDUCT \n$MBD_GMAN=spine.mnd\n$MBD_WIND_ANG=45\n$MBD_FRIC_COEF=0.2\n$MBD_BANDWIDTH=10\n"
     "$MBD_ANGLE_STEP=10\n$MBD_START_ORIEN=0\n$MBD_POS_START=20\n$MBD_POS_END=180\n"
     "$MBD_END1_DWELL=30\n$MBD_END2_DWELL=40\n$MBD_BPAT_CALC=0\n$MBD_MANDREL_DIR=1\n"
     "$MBD_CLEARANCE_TYP=0\n$MBD_YAW_RADIUS=300\n$MBD_YAW_CROSS_OFST=\n$MBD_FIBRE_LENGTH=50\n"
     "$MBD_RETURN_PATH=0\n",
     0,
     Route::duct,
     {"../mandrel/spine_mnd.mnd>spine.mnd"},
     nullptr,
     nullptr,
     kAllFaults},
    {"fe_mesh",
     "",
     0,
     Route::sheet,
     {"../mandrel/mesh_fetxt.mnd"},
     outside_designs::save_mesh,
     "mesh.mnd"},
    {"nastran",
     "",
     0,
     Route::sheet,
     {"../mandrel/mesh_fetxt.mnd"},
     outside_designs::export_deck,
     "deck.bdf"},
    {"mcl",
     "",
     0,
     Route::sheet,
     {"../post/mcl/helix1.mcl"},
     outside_designs::convert_mcl,
     "helix1.MPF"},
    {"stress_report",
     "",
     0,
     Route::sheet,
     {"../analysis/same/wyndra_material_data.csv"},
     outside_designs::report_stresses,
     "stress_output.txt"},
    {"pole_data",
     "",
     0,
     Route::sheet,
     {"../analysis/same/wyndra_material_data.csv"},
     outside_designs::report_pole,
     "wyndra_pole_data.csv"},
    {"machine_file",
     "",
     0,
     Route::sheet,
     {"../post/reference.sm"},
     outside_designs::save_machine_file,
     "saved.sm"},
    {"increments", "", 0, Route::sheet, {}, outside_designs::save_increments, "moves.PAY"},
    {"control_file",
     "",
     0,
     Route::sheet,
     {"../payout/ctl/plain_two_items.ctl>plan.ctl", "../payout/type15_pipe.pay>PIPE.PAY",
      "../payout/type13_join.pay>JOIN.PAY"},
     outside_designs::save_control_file,
     "saved.CTL"},
};

std::vector<DiskFault> all_cases() {
  std::vector<DiskFault> cases;
  for (const SoundDesign& d : kSound)
    for (const Fault f : d.faults) cases.push_back({d, f});
  return cases;
}

class DesignDiskFault : public testing::DesignRouteBench,
                        public ::testing::WithParamInterface<DiskFault> {
 protected:
  void SetUp() override {
    DesignRouteBench::SetUp();
    connect_higher_layers(session);  // the payout of a traced path
  }
  void TearDown() override {
    std::filesystem::remove_all(scratch_dir);
    DesignRouteBench::TearDown();
  }
  void lay_out(const SoundDesign& d) {
    if (!d.file.empty()) ScratchFolder::write(folder / "design.par", d.file);
    for (const std::string& s : d.support) {
      const auto arrow = s.find('>');
      const std::string from = s.substr(0, arrow);
      const std::string to = arrow == std::string::npos
                                 ? std::filesystem::path(s).filename().string()
                                 : s.substr(arrow + 1);
      ScratchFolder::write(folder / to, data_file(from));
    }
  }
  void forget_what_was_said() {
    host.dialog_host.boxes.clear();
    host.text = platform::fake::FakeTextWindow();  // its lines as well as its writes
    host.dialog_host.drop_pending();
    host.files.drop_pending();
  }
  void run_sound(const SoundDesign& d) {
    if (d.command) {
      d.command(session, host, folder);
    } else {
      run("design.par", d.type, d.route);
    }
  }
  // The temporary folder of the test's own, beside the working folder.
  const std::string scratch_dir = folder.str() + "-tmp";
  testing::TemporaryFolderOverride temporary_folder{scratch_dir};
};

// A sound run first shows what the writer writes; then earlier files of
// those names stand in the folder and the disk fails under the next run:
// full after half of what the run wrote, write-protected, or with a folder
// where the payout (or the command's file) goes. The folder keeps its
// earlier files byte for byte and holds nothing hidden or temporary; a
// command names the file it could not write.
TEST_P(DesignDiskFault, LeavesTheEarlierFilesAndNothingElse) {
  const DiskFault& c = GetParam();
  lay_out(c.design);
  const auto laid = testing::folder_snapshot(folder.path());
  // Outside a batch list's band pattern mode the automated design asks.
  const auto asks_pattern = [&] {
    if (c.design.route == Route::batch) take_first_pattern();
  };
  asks_pattern();
  run_sound(c.design);
  auto written = testing::folder_snapshot(folder.path());
  long long bytes = 0;
  std::string payout;
  for (auto it = written.begin(); it != written.end();) {
    if (laid.count(it->first) && laid.at(it->first) == it->second) {
      it = written.erase(it);
      continue;
    }
    bytes += static_cast<long long>(it->second.size());
    const std::string ext = std::filesystem::path(it->first).extension().string();
    if (ext == ".PAY" || ext == ".pay") payout = it->first;
    ++it;
  }
  if (c.design.target) payout = c.design.target;
  ASSERT_TRUE(written.count(payout)) << "the sound run wrote no " << payout << " but "
                                     << written.size() << " files:\n"
                                     <<
      [&] {
        std::string all;
        for (const auto& [name, bytes_of] : written) all += name + "\n";
        return all;
      }() << everything_said();
  // A deck the sound run wrote reads as a solver reads it.
  for (const auto& [name, text] : written)
    if (std::filesystem::path(name).extension() == ".bdf") {
      EXPECT_EQ(testing::bulk_data_faults(text), std::vector<std::string>{}) << name;
    }

  for (const auto& [name, bytes_of] : written) {
    std::filesystem::remove(folder / name);
    if (laid.count(name)) ScratchFolder::write(folder / name, laid.at(name));
  }
  for (const auto& [name, bytes_of] : written)
    if (!laid.count(name) && !(c.fault == Fault::target_is_a_folder && name == payout))
      ScratchFolder::write(folder / name, "earlier " + name + "\n");
  if (c.fault == Fault::target_is_a_folder) std::filesystem::create_directory(folder / payout);
  const auto before = testing::folder_snapshot(folder.path());
  forget_what_was_said();
  asks_pattern();

  switch (c.fault) {
    case Fault::full_disk:
      host.disk.fill_after(folder.str(), bytes / 2);
      break;
    case Fault::read_only:
      host.disk.make_read_only(folder.str());
      break;
    case Fault::target_is_a_folder:
      break;
    case Fault::full_scratch:
      host.disk.fill_after(scratch_dir, 0);
      break;
    case Fault::read_only_scratch:
      host.disk.make_read_only(scratch_dir);
      break;
  }
  run_sound(c.design);
  host.disk = platform::fake::FakeFileSystem();

  EXPECT_EQ(testing::folder_snapshot(folder.path()), before) << everything_said();
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name[0], '.') << name;
    EXPECT_EQ(name.find("wyndra-"), std::string::npos) << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder / payout) ==
              (c.fault == Fault::target_is_a_folder));
  EXPECT_TRUE(std::filesystem::is_empty(scratch_dir)) << "a scratch file was left";
  // Nothing the fault stopped is said to be created.
  const auto says_created = [](std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text.find("created") != std::string::npos &&
           text.find("will be created") == std::string::npos;
  };
  for (const auto& box : host.dialog_host.boxes) EXPECT_FALSE(says_created(box.text)) << box.text;
  for (const auto& line : host.text.lines()) EXPECT_FALSE(says_created(line)) << line;
  // The file it could not write is named as it is spelled on disk, in a box
  // or the text window's last line: with a folder in its place, the payout
  // (or the command's file); a scratch file by its path in the temporary
  // folder, where the fault lies; else one of the files the run writes.
  const auto names = [&](const std::string& file) {
    const auto in = [&file](const std::string& text) {
      return text.find(file) != std::string::npos;
    };
    bool named = !host.text.lines().empty() && in(host.text.lines().back());
    for (const auto& box : host.dialog_host.boxes) named = named || in(box.text);
    return named;
  };
  bool named = false;
  if (meets_scratch(c.fault)) {
    named = names(scratch_dir + "/");
  } else {
    named = names(payout);
    if (c.fault != Fault::target_is_a_folder)
      for (const auto& [name, bytes_of] : written) named = named || names(name);
  }
  EXPECT_TRUE(named) << everything_said();
}

std::string case_name(const ::testing::TestParamInfo<DiskFault>& c) {
  static const char* const kFaults[] = {"full_disk", "read_only", "target_is_a_folder",
                                        "full_scratch", "read_only_scratch"};
  return std::string(c.param.design.name) + "_" + kFaults[static_cast<int>(c.param.fault)];
}

INSTANTIATE_TEST_SUITE_P(Writers, DesignDiskFault, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace wyndra
