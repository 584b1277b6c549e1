#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../graphics/views2d_fixture.h"
#include "analysis/thickness/thickness_build_up.h"
#include "analysis/thickness/thickness_dialog.h"
#include "mandrel/mandrel_reader.h"

namespace wyndra::testing {

inline constexpr double kPi = 3.14159265358979;

// A session with its main window, log and scratch files in a folder of the
// test's own, on an X,R cylinder, ready to run the thickness build-up on a
// path put into the store.
class ThicknessTest : public Views2dTest {
 protected:
  ThicknessTest() {
    session.program.log_path = path("wyndra.log");
    session.program.log.open(session.program.log_path);
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir) saved_tmpdir_ = tmpdir;
    use_scratch_dir("tmp");
    session.program.winding_type = 15;
  }
  ~ThicknessTest() override {
    session.program.log.close();
    if (saved_tmpdir_)
      ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

  // Scratch files go to a folder of the test's own, so that it can see
  // what is left there and make the folder fail.
  void use_scratch_dir(const std::string& name) {
    scratch_dir_ = path(name);
    std::filesystem::create_directories(scratch_dir_);
    ::setenv("TMPDIR", scratch_dir_.c_str(), 1);
  }
  const std::string& scratch_dir() const { return scratch_dir_; }
  // A scratch file is held (it has no name in its folder while it is open)
  // or one was left in the folder.
  bool scratch_left() {
    return session.analysis.thickness_scratch.is_open() ||
           !std::filesystem::is_empty(scratch_dir());
  }

  // The cylinder of the radius from X 0 to length, read from its file
  // CYL.MND, so that the mandrel can be read back.
  void cylinder(double radius, double length = 100.0) {
    write_xr_mandrel("CYL.MND", 0.0, length, radius);
    load_mandrel("CYL.MND");
  }
  void load_mandrel(const std::string& name) {
    session.mandrel.mandrel_file_name = name;
    session.mandrel.NOELEM = 36;  // the reader asks for it when it is not set
    int ask = 0;
    int status = 0;
    read_mnd(session, 0, ask, status);
    ASSERT_EQ(status, 0) << name;
  }

  // Puts a path of points into the store as its one circuit.
  void set_path(const std::vector<Vec3>& points, const Vec3& start_direction) {
    PayoutState& p = session.payout;
    for (std::size_t i = 0; i < points.size(); ++i) p.path_xyz[i + 1] = points[i];
    p.circuit_table[1] = {1, static_cast<int>(points.size())};
    p.circuit_start_dir[1] = start_direction;
    p.path_count = 1;
  }

  // A helix on a cylinder of radius r at the winding angle (degrees from
  // the meridian), from x0 over the axial length, in steps of arc length
  // step: the points are (x, r sin phi, r cos phi).
  static std::vector<Vec3> helix_points(double r, double angle_degrees, double x0,
                                        double axial_length, double step) {
    const double a = angle_degrees * kPi / 180.0;
    const int count = static_cast<int>(std::lround(axial_length / (step * std::cos(a)))) + 1;
    std::vector<Vec3> points;
    for (int i = 0; i < count; ++i) {
      const double s = i * step;
      const double phi = s * std::sin(a) / r;
      points.push_back({x0 + s * std::cos(a), r * std::sin(phi), r * std::cos(phi)});
    }
    return points;
  }
  static Vec3 helix_start(double angle_degrees) {
    const double a = angle_degrees * kPi / 180.0;
    return {std::cos(a), std::sin(a), 0.0};
  }
  void helix(double r, double angle_degrees, double x0 = 10.0, double axial_length = 80.0,
             double step = 2.0) {
    set_path(helix_points(r, angle_degrees, x0, axial_length, step), helix_start(angle_degrees));
  }

  // Runs the build-up; the dialog, when it shows, is answered by script.
  int build_up(int interactive = 1, int no_dialog = 0) {
    int status = 99;
    BILDUP(session, interactive, flags[0], flags[1], flags[2], no_dialog, status);
    return status;
  }
  // Answers dialog 139 with the boxes to check (control ids) and OK, the
  // edits typed first (id, text).
  void answer_options(std::vector<int> boxes, std::vector<std::pair<int, std::string>> typed = {}) {
    host.dialog_host.queue([boxes, typed](platform::Dialog& d) {
      EXPECT_EQ(d.number(), kThicknessOptionsDialog);
      for (const auto& [id, text] : typed) d.user_set_text(id, text);
      for (int id : boxes) d.user_check(id, true);
      d.user_click(platform::id_ok);
    });
  }

  std::vector<std::string> lines_of(const std::string& name) {
    std::istringstream in(ScratchFolder::read(folder / name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> log_lines() { return lines_of("wyndra.log"); }
  std::vector<std::string> boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : host.dialog_host.boxes) texts.push_back(box.text);
    return texts;
  }
  bool exists(const std::string& name) { return std::filesystem::exists(folder / name); }

  int flags[3] = {-1, -1, -1};  // write_thk, write_th2, update_mandrel

 private:
  std::optional<std::string> saved_tmpdir_;
  std::string scratch_dir_;
};

}  // namespace wyndra::testing
