#pragma once

// The whole chain as a user meets it: a part designed through the program's
// own commands in a folder of its own, posted with a machine configuration
// and the NC program replayed (nc_chain_check.h). The fixture, and the
// designs the chain tests post.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../designs/shaped/shaped_sheets.h"
#include "../support/nc_replay.h"
#include "../support/numbers.h"
#include "../support/text_lines.h"
#include "base/edit_format.h"
#include "designs/axisymmetric/endcap/endcap_profiles.h"
#include "designs/axisymmetric/endcap/vessel_endcap_dialog.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/shaped/formwiz_shaped.h"
#include "designs/shaped/shaped_commands.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "designs/shaped/tee/pipe_payout_conversion.h"
#include "designs/shaped/tee/tee_mandrel.h"
#include "machine_cases.h"
#include "nc_chain_check.h"
#include "post_run_fixture.h"
#include "shell/connect_layers.h"
#include "shell/menu_commands.h"

namespace wyndra::testing {

class DesignChain : public PostRunFixture {
 public:
  static inline const std::string kShippedMachine =
      std::string(WYNDRA_TEST_DATA_DIR) + "/../../data/program/default.sm";
  static inline const std::string kDesignData = std::string(WYNDRA_TEST_DATA_DIR) + "/designs/";
  static constexpr int kMachineType = 5;  // A-X-Y: the roll leans with the fibre
  static constexpr double kDatum = 3;
  static constexpr double kEyeLength = 10;
  static constexpr int kPatternList = 1046;

  // The designs below drive the session and its host as a user would.
  using PostFixture::host;
  using PostFixture::path;
  using PostFixture::read_text;
  using PostFixture::session;
  using PostFixture::write;
  DesignChain() {
    connect_higher_layers(session);
    connect_shaped_designers(session);
    session.program.window.client_rect = {0, 0, 800, 600};
  }

  // The user's answers.
  void click(int button) {
    host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  void first_pattern() {
    host.dialog_host.queue([](platform::Dialog& d) {
      d.user_select(kPatternList, 0);
      d.user_click(platform::id_ok);
    });
  }
  void sheet(const std::map<int, std::string>& rows, std::vector<int> boxes = {}) {
    host.dialog_host.queue([rows, boxes](platform::Dialog& d) {
      for (int box : boxes) d.user_check(box, true);
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(kSheetCalculate);
    });
  }
  void values(std::vector<std::string> texts) {
    for (const std::string& text : texts)
      host.dialog_host.queue([text](platform::Dialog& d) {
        d.user_set_text(testing::kValueEntry, text);
        d.user_click(platform::id_ok);
      });
  }
  void save_as(const std::string& name) { host.files.queue(path(name)); }
  void copy_design_data(const std::string& from, const std::string& to) {
    write(to, read_text(kDesignData + from));
  }
  std::string formwiz(int type) {
    std::string name(30, ' ');
    int length = 0;
    formwiz_dispatch(session, type, name, length, 0, 30);
    return name;
  }

  // The items of a payout file posted alone, or of a control file.
  std::vector<ChainItem> items_of(const std::string& input) const {
    if (!input.ends_with(".ctl") && !input.ends_with(".CTL")) {
      ChainPayout pay = ChainPayout::read(path(input));
      const int passes = pay.passes;
      return {{std::move(pay), passes}};
    }
    const std::vector<std::string> lines = testing::text_lines(read_text(path(input)));
    std::size_t at = 0;
    const bool spctl = !lines.empty() && lines[0].find("SPCTL") != std::string::npos;
    if (spctl) ++at;
    const int count = std::stoi(lines.at(at++));
    std::vector<ChainItem> items;
    for (int i = 0; i < count; ++i) {
      const int repeats = std::stoi(lines.at(at++));
      std::string name = lines.at(at++);
      name = name.substr(name.find_first_not_of(' '));
      name = name.substr(0, name.find(' '));
      if (spctl) at += 2;
      // The payout as the post-processor opens it: ignoring case.
      std::string file = name;
      for (const auto& entry : std::filesystem::directory_iterator(folder()))
        if (same_name(entry.path().filename().string(), name)) file = entry.path().filename();
      ChainPayout pay = ChainPayout::read(path(file));
      const int runs = repeats * pay.passes;
      items.push_back({std::move(pay), runs});
    }
    return items;
  }
  static bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) !=
          std::toupper(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }

  testing::ChainMachine machine() const {
    testing::ChainMachine m;
    m.datum = session.post.run.datum_x;
    m.eye_length = session.post.run.eye_length;
    return m;
  }

  // Posts the input into the program named on the machine read last, as a
  // user answers: datum 3, payout eye length 10, the feed rates as
  // configured, the summary, no editor.
  void post(const std::string& input, const std::string& program) {
    host.files.queue(path(input));
    host.files.queue(path(program));
    answer_value(kDatum);
    answer_value(kEyeLength);
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(testing::kNoButton); });
    run(kMachineType);
  }

  // Posts the input on the shipped machine (datum 3, payout eye length 10),
  // replays the program and holds it to the input's payouts.
  testing::ChainReport post_and_check(const std::string& input) {
    EXPECT_EQ(read_config_file(kShippedMachine), 0);
    host.dialog_host.boxes.clear();
    post(input, "CHAIN.PRG");
    EXPECT_TRUE(host.dialog_host.faults.empty());
    std::string shown;
    for (const auto& box : host.dialog_host.boxes) shown += box.text + "\n";
    EXPECT_EQ(host.dialog_host.pending(), 0u) << shown;
    return check_program(input);
  }
  // Posts the input on the machine the configuration text describes
  // (datum 3, payout eye length 10) into the program named; the program's
  // lines, none when the run wrote no program.
  std::vector<std::string> post_on(const std::string& config, const std::string& input,
                                   const std::string& program) {
    EXPECT_EQ(read_config(config), 0);
    post(input, program);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    const auto& outputs = session.post.run.output_file_list;
    EXPECT_EQ(outputs.size(), 1u);
    if (outputs.size() != 1) return {};
    return lines_of(outputs.back());
  }
  // Answers a value question after checking that it is the one expected.
  void answer(const std::string& question, double value) {
    host.dialog_host.queue([question, value](platform::Dialog& d) {
      EXPECT_EQ(d.find(1037)->caption.substr(0, question.size()), question);
      d.user_set_text(kValueEntry, format_real("(G0)", value).value());
      d.user_click(platform::id_ok);
    });
  }
  // Posts the input on the machine of a test case, described by the
  // configuration text, into the program named: the case's datum and
  // answers, the feed rates as configured, the summary, no editor. The
  // program's lines, none when the run wrote no program.
  std::vector<std::string> post_on_case(const MachineCase& c, const std::string& config,
                                        const std::string& input, const std::string& program) {
    EXPECT_EQ(read_config(config), 0);
    host.dialog_host.boxes.clear();
    host.files.queue(path(input));
    host.files.queue(path(program));
    answer("Enter mandrel datum (Xdat)", c.datum);
    for (const auto& [question, value] : c.answers) answer(question, value);
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(kNoButton); });
    run(c.machine_type);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    const auto& outputs = session.post.run.output_file_list;
    EXPECT_EQ(outputs.size(), 1u);
    if (outputs.size() != 1) return {};
    return lines_of(outputs.back());
  }

  // Replays the program the run wrote and holds it to the input's payouts.
  testing::ChainReport check_program(const std::string& input) {
    const auto& outputs = session.post.run.output_file_list;
    EXPECT_EQ(outputs.size(), 1u);
    if (outputs.empty()) {
      testing::ChainReport none;
      none.faults.push_back("no NC program written");
      none.fault_count = 1;
      return none;
    }
    NcReplay nc(lines_of(outputs.back()));
    std::string fault;
    EXPECT_TRUE(nc.run(fault)) << fault;
    return testing::check_chain(nc, items_of(input), machine());
  }
};

// A family: its design as a user makes it, leaving the file to post-process.
struct Family {
  const char* name;
  std::function<std::string(DesignChain&)> design;
};

// A section mandrel of a circle of radius 30 and its envelope of 60.
inline std::string circle_section() {
  std::string text = "SECTION   (WYNDRA SPAR)\n     1\n     2\n    36\n";
  char line[120];
  for (double r : {30.0, 60.0}) {
    for (int i = 0; i < 36; ++i) {
      const double t = 2 * M_PI * i / 36;
      std::snprintf(line, sizeof line, "%6d  0.0  ", i + 1);
      text += line + testing::fixed(r * std::sin(t), 9) + "  " +
              testing::fixed(r * std::cos(t), 9) + "\n";
    }
  }
  return text;
}

// A spar's section: the file its outline field names, the test data it
// copies (the circle above when none) and a wind angle its end domes turn
// the fibre at.
struct SparSection {
  const char* file;
  const char* data;
  const char* wind_angle;
};
inline constexpr SparSection kCircleSpar{"circle.mnd", "", "20"};
inline constexpr SparSection kPairSpar{"spar_pair.mnd", "/designs/spar/spar_pair.mnd", "65"};
inline constexpr SparSection kSlotSpar{"slot.dxf", "/mandrel/dxf/sec_snv_r12_slot.dxf", "75"};

inline std::string spar(DesignChain& t, const SparSection& section, bool rotation_plus) {
  t.write(section.file, *section.data
                            ? t.read_text(std::string(WYNDRA_TEST_DATA_DIR) + section.data)
                            : circle_section());
  const std::map<int, std::string> fields{{spar_id::start_x, "0"},
                                          {spar_id::finish_x, "1000"},
                                          {spar_id::min_arc, "20"},
                                          {spar_id::end_plane_1, "-10"},
                                          {spar_id::end_plane_2, "1010"},
                                          {spar_id::band_width, "25"},
                                          {spar_id::wind_angle, section.wind_angle},
                                          {spar_id::dxf_name, section.file},
                                          {spar_id::dome_length, "40"},
                                          {spar_id::dwell_hold_radius, "100"},
                                          {spar_id::dome_sections, "3"},
                                          {spar_id::shaft_radius, "10"},
                                          {spar_id::shaft_length, "20"}};
  t.click(spar_id::low_angle_end_plate);
  t.host.dialog_host.queue([&t, fields, rotation_plus](platform::Dialog& d) {
    for (const auto& [box, text] : fields) d.user_set_text(box, text);
    d.user_check(spar_id::rotation_plus, rotation_plus);
    t.save_as("spar.par");
    d.user_click(spar_id::calculate);
  });
  t.first_pattern();
  t.click(spar_id::cancel);
  t.formwiz(16);
  return "spar.PAY";
}

// The end-cap vessel: R1 100, cylinder 600, as the vessel tests make it.
inline std::string vessel(DesignChain& t, int left, int right) {
  const std::map<int, std::string> rows{{1, "100"}, {2, "600"},  {3, "20"}, {4, "150"}, {5, "60"},
                                        {7, "20"},  {8, "10"},   {9, "30"}, {10, "30"}, {11, "45"},
                                        {12, "10"}, {15, "0.2"}, {16, "1"}};
  t.session.program.design_file_name = "vessel.par";
  t.host.dialog_host.queue([rows, left, right](platform::Dialog& d) {
    for (const auto& [n, text] : rows) d.user_set_text(vessel_value_box(n), text);
    d.user_select(vessel_id::left_cap, left);
    d.user_select(vessel_id::right_cap, right);
    d.user_click(vessel_id::calculate);
  });
  t.first_pattern();
  EXPECT_TRUE(dispatch_menu_command(t.session, 301));
  return left == kCapNone || right == kCapNone ? "vessel.pay" : "vessel.PAY";
}

// A tee (main pipe 100, branch 20) and a pipe payout, the helix given,
// converted onto it as a user does: the circuits kept, no sphere, no offset.
inline std::string tee_pipe(DesignChain& t, testing::Helix helix) {
  TeeValues tee;
  tee.MD = 100;
  tee.MBR = 20;
  tee.MCPL = 200;
  tee.MBCL = 150;
  tee.EC = tee.EB = 300;
  tee.ED = 250;
  tee.EOD = 120;
  t.session.payout.band_width = 10;
  t.save_as("tee.mnd");
  t.save_as("tee_fe.mnd");
  EXPECT_TRUE(tee_mandrel_generate(t.session, tee));
  helix.type = 23;
  helix.return_flags = " 0 1 1 1 1 1";
  t.write("PIPE.PAY", helix.text());
  t.save_as("PIPE.PAY");
  t.click(platform::id_cancel);  // the circuits stay
  t.save_as("tee_fe.mnd");
  t.click(testing::kNoButton);   // no sphere
  t.click(platform::id_cancel);  // no offset
  int status = -9;
  convert_pipe_payfile(t.session, status);
  EXPECT_EQ(status, 0);
  return "PIPE.PAY";
}

inline const std::map<int, std::string> kDomeVessel{
    {1, "200"}, {2, "300"}, {3, "40"}, {4, "30"},   {5, "10"}, {6, "50"},   {7, "20"}, {8, "10"},
    {9, "30"},  {10, "40"}, {11, "0"}, {12, "200"}, {13, "8"}, {14, "0.2"}, {15, "1"}};

inline std::string pipe(DesignChain& t, const std::string& name, const std::string& radius,
                        const std::string& start) {
  t.sheet({{1, radius}, {2, "100"}, {3, start}, {4, "1000"}, {5, "45"}, {6, "0.2"}, {7, "10"}});
  t.save_as(name + ".par");
  t.first_pattern();
  t.formwiz(4);
  return name + ".PAY";
}

inline std::string hoop(DesignChain& t, const std::string& name, const std::string& radius,
                        const std::string& start) {
  t.sheet({{1, radius}, {2, "120"}, {3, start}, {4, "100"}, {5, "10"}});
  t.save_as(name + ".par");
  t.formwiz(10);
  return name + ".PAY";
}

inline std::string dome_circuit(DesignChain& t, const std::string& name) {
  t.sheet(kDomeVessel);
  t.save_as(name + ".par");
  t.first_pattern();
  t.formwiz(7);
  return name + ".PAY";
}

// The elbow of the shaped-design tests' sheet.
inline std::string elbow(DesignChain& t) {
  t.sheet(kElbowSheet);
  t.save_as("bend.par");
  std::string name = "bend.par";
  int length = static_cast<int>(name.size());
  formwiz_dispatch(t.session, 1, name, length, 0, 30);
  return "bend.PAY";
}

}  // namespace wyndra::testing
