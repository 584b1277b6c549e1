#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "../support/scratch_folder.h"
#include "base/session.h"
#include "mandrel/point_database.h"
#include "payout/payout_types.h"
#include "platform/fake/fake_host.h"
#include "shell/connect_layers.h"
#include "shell/main_window_procedure.h"
#include "shell/startup.h"

namespace wyndra::testing {

using platform::CanvasItem;

// One payout record: the fibre point with its direction and normal, and the
// payout eye.
struct PayRecord {
  Vec3 fibre{};
  Vec3 eye{};
  Vec3 normal{0, 0, 1};
};

// A session on the scripted host with its main window, working in a
// scratch folder, client area 1000 x 500.
class Views2dTest : public ::testing::Test {
 protected:
  Views2dTest() {
    startup_init(session);
    connect_higher_layers(session);
    host.window.create("Wyndra", procedure);
    set_client(1000, 500);
    std::filesystem::current_path(folder.path());
  }
  // Every dialog met its script: none left open, none without one.
  void TearDown() override {
    for (const auto& fault : host.dialog_host.faults) ADD_FAILURE() << fault;
  }
  void set_client(int width, int height) {
    session.program.window.client_rect = {0, 0, width, height};
    host.window.canvas().client_size = {width, height};
  }
  const std::vector<CanvasItem>& items() { return host.window.canvas().items(); }
  // Items of a kind drawn with a pen (lines) or filled with a colour.
  int lines_in(platform::Colour pen, platform::PenStyle style = platform::PenStyle::solid) {
    int n = 0;
    for (const auto& item : items())
      if (item.kind == CanvasItem::Kind::polyline && item.pen == pen && item.pen_style == style)
        ++n;
    return n;
  }
  int fills_in(platform::Colour colour) {
    int n = 0;
    for (const auto& item : items())
      if (item.kind == CanvasItem::Kind::polygon && item.filled && item.fill == colour) ++n;
    return n;
  }
  std::string path(const std::string& name) { return (folder / name).string(); }
  void write(const std::string& name, const std::string& text) {
    ScratchFolder::write(folder / name, text);
  }

  // An X,R mandrel file: a cylinder of the radius from x0 to x1, in an
  // envelope 30 further out.
  void write_xr_mandrel(const std::string& name, double x0, double x1, double radius) {
    const auto f = [](double v) { return fixed(v, 3); };
    const std::string text = "XRDATA\n0\n2\n" + f(x0) + " " + f(radius) + " 0 0\n" + f(x1) + " " +
                             f(radius) + " 0 0\n2\n" + f(x0 - 10) + " " + f(radius + 30) +
                             " 0 0\n" + f(x1 + 10) + " " + f(radius + 30) + " 0 0\n";
    write(name, text);
  }

  // A payout file of the type on the mandrel, with its records.
  void write_payout(const std::string& name, int type, const std::string& mandrel,
                    const std::vector<PayRecord>& records, int passes = 1, float band_width = 10.0f,
                    float angle = 0.0f, int elements_per_rev = 24) {
    const bool normals = payout_type_has(kThirdVector, type).value_or(false);
    std::string text;
    char line[300];
    std::snprintf(line, sizeof line, "%6d 0 0 0 0 0 0\n %s\n%6d%6d", type, mandrel.c_str(), passes,
                  elements_per_rev);
    text += line;
    text += exponent(15.0, 6, 14) + exponent(band_width, 6, 14) + exponent(angle, 6, 14) + "\n";
    text += "$PAY-VERSION=9.31\n";
    std::snprintf(line, sizeof line, "%11zu\n", records.size());
    text += line;
    Vec3 previous = records.empty() ? Vec3{} : records.front().fibre;
    for (const PayRecord& r : records) {
      const Vec3 d = {r.eye[0] - r.fibre[0], r.eye[1] - r.fibre[1], r.eye[2] - r.fibre[2]};
      const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (int k = 0; k < 3; ++k) text += exponent(r.fibre[k], 5, 13);
      for (int k = 0; k < 3; ++k) text += fixed(d[k] / length, 7, 11);
      if (normals)
        for (int k = 0; k < 3; ++k) text += fixed(r.normal[k], 7, 11);
      const double step =
          std::hypot(r.fibre[0] - previous[0], r.fibre[1] - previous[1], r.fibre[2] - previous[2]);
      text += "\n";
      for (int k = 0; k < 3; ++k) text += exponent(r.eye[k], 5, 13);
      text += exponent(length, 5, 13) + exponent(step, 5, 13) + "\n";
      previous = r.fibre;
    }
    write(name, text);
  }

  // A helix of records on a cylinder of radius 50 about X, eyes 15 further out.
  static std::vector<PayRecord> helix(int count, double x0 = 20.0, double pitch = 5.0) {
    std::vector<PayRecord> out;
    for (int i = 0; i < count; ++i) {
      const double a = 0.3 * i;
      const Vec3 n = {0, std::sin(a), std::cos(a)};
      out.push_back(
          {{x0 + pitch * i, 50 * n[1], 50 * n[2]}, {x0 + pitch * i, 65 * n[1], 65 * n[2]}, n});
    }
    return out;
  }

  // A mesh cylinder of radius 10 about X from X 0 to 100: rings of eight
  // nodes, eight quadrilaterals facing outward.
  void mesh_cylinder() {
    MandrelState& m = session.mandrel;
    m.mesh_mandrel = 1;
    for (int ring = 0; ring < 2; ++ring)
      for (int j = 0; j < 8; ++j) {
        const double a = 2 * 3.14159265358979 * j / 8;
        add_mesh_node(session, ring * 8 + j + 1, {100.0 * ring, 10 * std::sin(a), 10 * std::cos(a)},
                      0.0);
      }
    for (int j = 0; j < 8; ++j) {
      const int a = j + 1;
      const int b = (j + 1) % 8 + 1;
      m.element_nodes[static_cast<std::size_t>(j)] = {a, a + 8, b + 8, b};
    }
    m.element_count = 8;
    m.NOPNT = 16;
    m.IPTOT = 16;
  }

  platform::fake::FakeHost host;
  Session session{host};
  MainWindowProcedure procedure{session};
  ScratchFolder folder;
};

}  // namespace wyndra::testing
