/*
 * Compiles two display lists for the path tools and runs the handover of a picked point. Either
 * list function needs an open window and a current context, and does nothing without them. The
 * pick has two halves that share state in gl3d: path_tool_point_pick stores the receiver and
 * command and switches the playback mode, and path_tool_picked_point fetches the point and undoes
 * all three settings.
 */
#include "graphics/gl/path_tool_lists.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "base/session.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_lists.h"

namespace wyndra {
namespace {

constexpr int kPickMode = 2;  // the double click goes to the waiting dialog
constexpr int kNormalMode = 1;

Vec3 along(const Vec3& p, const Vec3& d, double s) {
  return {p[0] + s * d[0], p[1] + s * d[1], p[2] + s * d[2]};
}

}  // namespace

void path_tool_fibre_path_list(Session& session) {
  if (!gl_window_open(session) || !gl_make_current(session)) return;
  fibre_path_list(session);
  check_gl_error(session, "fibre path list");
  gl_post_paint(session);
}

void path_tool_start_data_list(Session& session, const Vec3& point, const Vec3& direction) {
  if (!gl_window_open(session) || !gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list = named_display_list(session, "Start Data", {0, 1, 0}, 1.0f, 'V', 1);
  // Zero is no valid list name for glNewList, so nothing is compiled or painted.
  if (list == 0) return;
  glNewList(list, GL_COMPILE);
  // Without a quadric the list is still closed below, only empty.
  if (GLUquadric* quadric = gluNewQuadric()) {
    const Vec3 shaft_end = along(point, direction, 40.0);
    gl_cylinder(quadric, 5.0, 5.0, point, shaft_end);
    gl_cylinder(quadric, 10.0, 0.0, shaft_end, along(point, direction, 50.0));
    gluDeleteQuadric(quadric);
  }
  glEndList();
  check_gl_error(session, "start data list");
  gl_post_paint(session);
}

void path_tool_point_pick(Session& session, std::shared_ptr<platform::Dialog> receiver,
                          int command) {
  auto& gl3d = session.graphics.gl3d;
  gl3d.playback.playback_mode = kPickMode;
  gl3d.frame.gl_pick_window = receiver;
  gl3d.frame.gl_pick_command = command;
}

bool path_tool_picked_point(Session& session, Vec3& point) {
  auto& gl3d = session.graphics.gl3d;
  point = gl3d.frame.gl_pick_point;
  gl3d.playback.playback_mode = kNormalMode;
  gl3d.frame.gl_pick_window.reset();
  gl3d.frame.gl_pick_command = 0;
  return true;
}

}  // namespace wyndra
