#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "../support/scratch_folder.h"
#include "base/session.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"
#include "mandrel/mandrel_reader.h"
#include "platform/fake/fake_host.h"
#include "shell/connect_layers.h"
#include "shell/startup.h"

namespace wyndra::testing {

// A session whose program folder and working folder are a scratch folder
// with the log open in it; the 3D window renders off screen through Mesa.
// Every window of a test draws in one Mesa context, met as a fresh one:
// a fresh context takes llvmpipe a second or more under the sanitizers,
// and some tests open dozens of windows.
class Gl3dFixture : public ::testing::Test {
 protected:
  Gl3dFixture() {
    host.gl.kept_context = &kept_context_;
    startup_init(session);
    connect_higher_layers(session);
    std::filesystem::current_path(folder.path());
    session.program.program_folder = folder.str();
    session.program.current_folder = folder.str();
    session.program.arguments = {folder.str() + "/wyndra"};
    session.program.log_path = (folder / "wyndra.log").string();
    session.program.log.open(session.program.log_path);
  }
  ~Gl3dFixture() override {
    host.gl.close();
    session.program.log.close();
  }

  std::string log_text() const {
    std::ifstream in(session.program.log_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  int text_lines_equal_to(const std::string& text) const {
    int n = 0;
    for (const std::string& line : host.text.lines()) n += line == text;
    return n;
  }
  std::vector<std::string> registry_names() const {
    std::vector<std::string> names;
    const auto& r = session.graphics.gl3d.registry;
    for (int i = 1; i < r.next_free; ++i) {
      std::string name = r.entries[static_cast<std::size_t>(i)].name;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      names.push_back(name);
    }
    return names;
  }
  const DisplayListEntry& entry(const std::string& name) const {
    const int i = find_display_list(session, name);
    EXPECT_GT(i, 0) << name;
    return session.graphics.gl3d.registry.entries[static_cast<std::size_t>(std::max(i, 0))];
  }

  // The frame as shown: RGB at window pixel (x, y), y counted from the top.
  std::array<int, 3> pixel(int x, int y) {
    if (frame_.empty()) read_frame();
    const std::size_t at =
        (static_cast<std::size_t>(size_.height - 1 - y) * static_cast<std::size_t>(size_.width) +
         static_cast<std::size_t>(x)) *
        4;
    return {frame_[at], frame_[at + 1], frame_[at + 2]};
  }
  // The frame after the paint that is waiting, if any.
  void read_frame() {
    host.gl.run_scheduled_paint();
    ASSERT_TRUE(host.gl.read_pixels(frame_, size_));
  }
  void forget_frame() { frame_.clear(); }

  // The window pixel (x, y from the top) where the world point shows under
  // the matrices of the last paint.
  std::array<int, 2> projected(const Vec3& p) {
    host.gl.run_scheduled_paint();
    EXPECT_TRUE(host.gl.make_current());
    GLdouble model[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble x = 0, y = 0, z = 0;
    gluProject(p[0], p[1], p[2], model, projection, viewport, &x, &y, &z);
    return {static_cast<int>(std::lround(x - 0.5)),
            viewport[3] - 1 - static_cast<int>(std::lround(y - 0.5))};
  }

  // The vertices a list draws, in its own coordinates (the model-view matrix
  // it is called under is the identity), read back through GL feedback;
  // those of its polygons alone when asked.
  std::vector<Vec3> list_vertices(unsigned list, bool polygons_only = false) {
    EXPECT_TRUE(host.gl.make_current());
    constexpr double kHalf = 5000;
    glPushAttrib(GL_VIEWPORT_BIT | GL_TRANSFORM_BIT | GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glViewport(0, 0, 10000, 10000);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-kHalf, kHalf, -kHalf, kHalf, -kHalf, kHalf);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(list);
    const GLint used = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    EXPECT_GE(used, 0) << "feedback buffer too small";
    std::vector<Vec3> out;
    auto take = [&](GLint& i) {
      out.push_back({buffer[static_cast<std::size_t>(i)] - kHalf,
                     buffer[static_cast<std::size_t>(i) + 1] - kHalf,
                     -(2.0 * buffer[static_cast<std::size_t>(i) + 2] - 1.0) * kHalf});
      i += 3;
    };
    for (GLint i = 0; i < used;) {
      const auto token = static_cast<GLint>(buffer[static_cast<std::size_t>(i++)]);
      if (token == GL_POLYGON_TOKEN) {
        const auto n = static_cast<GLint>(buffer[static_cast<std::size_t>(i++)]);
        for (GLint k = 0; k < n; ++k) take(i);
      } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        if (polygons_only) {
          i += 6;
          continue;
        }
        take(i);
        take(i);
      } else if (token == GL_PASS_THROUGH_TOKEN) {
        ++i;
      } else {
        take(i);
      }
    }
    return out;
  }
  // Lowest and highest coordinates of the vertices.
  static std::array<Vec3, 2> extent(const std::vector<Vec3>& v) {
    std::array<Vec3, 2> box{Vec3{1e30, 1e30, 1e30}, Vec3{-1e30, -1e30, -1e30}};
    for (const Vec3& p : v)
      for (std::size_t i = 0; i < 3; ++i) {
        box[0][i] = std::min(box[0][i], p[i]);
        box[1][i] = std::max(box[1][i], p[i]);
      }
    return box;
  }

  // A cylinder of radius 50 from x = 0 to 100 (read from its mandrel file).
  void read_cylinder_mandrel() {
    write("cyl.mnd", "XRDATA\n0\n2\n0 50.0 0 0\n100.0 50.0 0 0\n2\n-10 80 0 0\n210 80 0 0\n");
    read_mandrel("cyl.mnd");
  }
  void read_mandrel(const std::string& name) {
    session.mandrel.mandrel_file_name = name;
    session.mandrel.NOELEM = 36;  // elements per ring, not asked
    int ask = 0;
    int status = 0;
    read_mnd(session, 0, ask, status);
    ASSERT_EQ(status, 0) << name;
  }
  void write(const std::string& name, const std::string& text) const {
    ScratchFolder::write(folder / name, text);
  }

  // A payout of one circuit: records k = 1..n, fibre point on the cylinder
  // of radius 50 at angle a_k, eye 25 further out along the same radius and
  // 10 further along x.
  void load_payout(int records) {
    for (int k = 1; k <= records; ++k) {
      const double a = 0.3 * k;
      const double x = 10 + 80.0 * k / records;
      session.payout.path_xyz[static_cast<std::size_t>(2 * k - 1)] = {x, 50 * std::sin(a),
                                                                      50 * std::cos(a)};
      session.payout.path_normal[static_cast<std::size_t>(2 * k - 1)] = {0, std::sin(a),
                                                                         std::cos(a)};
      session.payout.path_xyz[static_cast<std::size_t>(2 * k)] = {x + 10, 75 * std::sin(a),
                                                                  75 * std::cos(a)};
    }
    session.payout.circuit_table[1] = {1, 2 * records};
    session.payout.path_count = 1;
    session.payout.band_width = 6;
    session.payout.no_passes = 1;
    session.payout.file.payout_clearance = 25;
  }

  ScratchFolder folder;

 private:
  // Before the host: its window closes into the context before it goes.
  platform::fake::KeptGlContext kept_context_;

 protected:
  platform::fake::FakeHost host;
  Session session{host};

 private:
  std::vector<std::uint8_t> frame_;
  platform::Size size_;
};

}  // namespace wyndra::testing
