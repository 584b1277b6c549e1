#pragma once

// A designer's sweep down the chain: each case in a folder of its own, its
// payout or control file posted with the machine configuration that ships
// (datum 3, payout eye length 10, the feed rates as configured, the
// summary, no editor) and the NC program replayed by the tests' own winder,
// held to the payouts (nc_chain_check.h) and to a mandrel turning one way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../post/nc_chain_check.h"
#include "../post/post_run_fixture.h"
#include "../support/text_lines.h"

namespace wyndra::testing {

inline const std::string kShippedMachine =
    std::string(WYNDRA_TEST_DATA_DIR) + "/../../data/program/default.sm";

// Half a unit of the last digit an E13.5 field keeps of v.
inline double e13_digit(double v) {
  if (v == 0) return 0;
  return 5e-6 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) + 1);
}
// How far a point written E13.5 may lie from where it was.
inline double written_off(const Vec3& p) {
  return std::hypot(e13_digit(p[0]), e13_digit(p[1]), e13_digit(p[2]));
}

class SweepChain : public PostRunFixture {
 protected:
  // A fresh folder of the case's own, made the working folder.
  std::filesystem::path fresh(const std::string& name) {
    const std::filesystem::path here = folder() / name;
    std::filesystem::create_directories(here);
    std::filesystem::current_path(here);
    session.program.current_folder = here.string();
    return here;
  }

  // Posts a payout or control file on the shipped machine into CHAIN.PRG
  // beside it.
  void post(const std::filesystem::path& input) {
    EXPECT_EQ(read_config_file(kShippedMachine), 0);
    host.files.queue(input.string());
    host.files.queue((input.parent_path() / "CHAIN.PRG").string());
    answer_value(3);
    answer_value(10);
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(kNoButton); });
    run(5);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    host.dialog_host.drop_pending();
  }

  // The items of a payout posted alone, or of a control file, with the
  // runs each makes.
  static std::vector<ChainItem> items_of(const std::filesystem::path& input) {
    const std::string extension = input.extension().string();
    if (extension != ".CTL" && extension != ".ctl") {
      ChainPayout pay = ChainPayout::read(input);
      const int passes = pay.passes;
      return {{std::move(pay), passes}};
    }
    const std::vector<std::string> lines = text_lines(read_text(input.string()));
    std::vector<ChainItem> items;
    for (int i = 0; i < std::stoi(lines.at(0)); ++i) {
      const int repeats = std::stoi(lines.at(static_cast<std::size_t>(1 + 2 * i)));
      ChainPayout pay =
          ChainPayout::read(input.parent_path() / lines.at(static_cast<std::size_t>(2 + 2 * i)));
      const int runs = repeats * pay.passes;
      items.push_back({std::move(pay), runs});
    }
    return items;
  }

  struct Posted {
    ChainReport report;
    // The largest turn of the mandrel in a move, each way (degrees).
    double forward = 0;
    double back = 0;
  };
  // Posts the input, asking nothing more and saying nothing, replays the
  // program and holds it to the payouts.
  Posted post_and_check(const std::filesystem::path& input) {
    host.dialog_host.boxes.clear();
    post(input);
    std::string shown;
    for (const auto& box : host.dialog_host.boxes) shown += box.text + "\n";
    EXPECT_TRUE(host.dialog_host.boxes.empty()) << shown;
    Posted posted;
    const auto& outputs = session.post.run.output_file_list;
    if (outputs.size() != 1) {
      posted.report.faults.push_back("no NC program written");
      posted.report.fault_count = 1;
      return posted;
    }
    NcReplay nc(text_lines(read_text((input.parent_path() / outputs.back()).string())));
    std::string fault;
    EXPECT_TRUE(nc.run(fault)) << fault;
    for (const auto& move : nc.moves()) {
      posted.forward = std::max(posted.forward, move.to[0] - move.from[0]);
      posted.back = std::max(posted.back, move.from[0] - move.to[0]);
    }
    ChainMachine m;
    m.datum = session.post.run.datum_x;
    m.eye_length = session.post.run.eye_length;
    posted.report = check_chain(nc, items_of(input), m);
    return posted;
  }
};

}  // namespace wyndra::testing
