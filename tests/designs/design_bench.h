#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../support/numbers.h"
#include "../support/scratch_folder.h"
#include "base/session.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "platform/fake/fake_host.h"

namespace wyndra::testing {

// A fresh session on the fake host working in a scratch folder.
class DesignBench : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::current_path(folder.path()); }

  // Copies a fixture of tests/data/designs into the working folder.
  void use_fixture(const std::string& name) {
    ScratchFolder::write(
        folder / name, ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/" + name));
  }
  std::string path_of(const std::string& name) const { return (folder / name).string(); }
  bool wrote(std::string_view line) const {
    const auto all = host.text.lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  std::vector<std::string> files() const { return files_in(folder.path()); }
  static std::vector<std::string> files_in(const std::filesystem::path& where) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(where))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The last text-window line holding a name with this extension, letters
  // compared without regard to case; empty when there is none.
  std::string last_line_naming(std::string extension) const {
    const auto lower = [](std::string text) {
      std::transform(text.begin(), text.end(), text.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      return text;
    };
    extension = lower(extension);
    const auto all = host.text.lines();
    for (auto line = all.rbegin(); line != all.rend(); ++line)
      if (lower(*line).find(extension) != std::string::npos) return *line;
    return {};
  }

  // The next sheet: each row's text typed in, then the button clicked.
  void fill_sheet(std::map<int, std::string> rows, int button) {
    host.dialog_host.queue([rows, button](platform::Dialog& d) {
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(button);
    });
  }
  // The next sheet's row texts as shown, then the button clicked.
  void capture_sheet(std::vector<std::string>& shown, int button) {
    host.dialog_host.queue([&shown, button](platform::Dialog& d) {
      for (int row = 1; row <= 18; ++row)
        if (d.at(formwiz_row_edit(row)).visible) shown.push_back(d.text(formwiz_row_edit(row)));
      d.user_click(button);
    });
  }
  void click_next_dialog(int button) {
    host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  // The band pattern dialog: the first pattern of the list, then OK.
  void take_first_pattern() {
    host.dialog_host.queue([](platform::Dialog& d) {
      d.user_select(1046, 0);
      d.user_click(platform::id_ok);
    });
  }
  int count_shown(int dialog) const {
    const auto& shown = host.dialog_host.shown;
    return static_cast<int>(std::count(shown.begin(), shown.end(), dialog));
  }

  ScratchFolder folder;
  platform::fake::FakeHost host;
  Session session{host};
};

// A design bench whose log is wyndra.log in the scratch folder, where a
// test reads what was logged.
class LoggedDesignBench : public DesignBench {
 protected:
  void SetUp() override {
    DesignBench::SetUp();
    session.program.log_path = path_of("wyndra.log");
    session.program.log.open(session.program.log_path);
  }
};

// A payout file as the designs write it: header, variables, point records.
struct PayoutFile {
  int type = 0;
  int passes = 0;
  std::map<std::string, std::string> vars;  // "$KEY=" -> value text
  long long stated_count = -1;
  struct Point {
    double x, y, z;
  };
  std::vector<Point> fibre;      // fibre point of every record
  std::vector<Point> direction;  // the fibre's direction there
  std::vector<Point> eye;        // and its eye point
  std::vector<double> free_length;
  std::vector<std::string> annotations;

  static PayoutFile read(const std::filesystem::path& path) {
    PayoutFile pay;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    pay.type = std::stoi(line);
    std::getline(in, line);  // mandrel name
    std::getline(in, line);
    pay.passes = std::stoi(line);
    while (std::getline(in, line) && line.starts_with("$")) {
      const auto eq = line.find('=');
      pay.vars[line.substr(0, eq + 1)] = line.substr(eq + 1);
    }
    pay.stated_count = std::stoll(line);
    while (std::getline(in, line)) {
      if (line.starts_with("ANR")) {
        pay.annotations.push_back(line);
        continue;
      }
      // The fibre point and its direction, the first six of the line.
      double v[6] = {};
      std::size_t used = 0;
      for (std::size_t k = 0, at = 0; k < 6; ++k, at += used)
        v[k] = read_double(std::string_view(line).substr(std::min(at, line.size())), &used);
      pay.fibre.push_back({v[0], v[1], v[2]});
      pay.direction.push_back({v[3], v[4], v[5]});
      std::getline(in, line);  // the eye line: eye point, free length, running length
      Point e{};
      std::size_t at = 0;
      e.x = read_double(line, &used);
      at = used;
      e.y = read_double(line.substr(at), &used);
      at += used;
      e.z = read_double(line.substr(at), &used);
      at += used;
      pay.eye.push_back(e);
      pay.free_length.push_back(read_double(line.substr(at)));
    }
    // Every design states the count of the records it wrote: a reader trusts it.
    EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()))
        << path << ": the header's point count and the records disagree";
    return pay;
  }
  double var(const std::string& key) const { return read_double(vars.at(key)); }
  // Rotation of point i about the axis, radians.
  double phi(std::size_t i) const { return std::atan2(fibre[i].y, fibre[i].z); }
  // Axial advance per turn of the helix between x0 and x1, one value for
  // each way that crosses it (towards +X first; the records hold five
  // digits, so the advance is taken over the whole stretch).
  std::vector<double> leads(double x0, double x1) const {
    std::array<double, 2> dx{};
    std::array<double, 2> dphi{};
    for (std::size_t i = 1; i < fibre.size(); ++i) {
      const auto& a = fibre[i - 1];
      const auto& b = fibre[i];
      if (a.x < x0 || a.x > x1 || b.x < x0 || b.x > x1 || std::fabs(b.x - a.x) < 1e-6) continue;
      double d = phi(i) - phi(i - 1);
      while (d > M_PI) d -= 2 * M_PI;
      while (d < -M_PI) d += 2 * M_PI;
      const std::size_t way = b.x > a.x ? 0 : 1;
      dx[way] += b.x - a.x;
      dphi[way] += d;
    }
    std::vector<double> found;
    for (std::size_t way = 0; way < 2; ++way)
      if (dphi[way] != 0) found.push_back(std::fabs(dx[way] / dphi[way]) * 2 * M_PI);
    return found;
  }
  // The rotation summed from the first record to the last, degrees.
  double summed_rotation() const {
    double sum = 0;
    for (std::size_t i = 1; i < fibre.size(); ++i) {
      double d = phi(i) - phi(i - 1);
      while (d > M_PI) d -= 2 * M_PI;
      while (d < -M_PI) d += 2 * M_PI;
      sum += d;
    }
    return sum * 180 / M_PI;
  }
};

}  // namespace wyndra::testing
