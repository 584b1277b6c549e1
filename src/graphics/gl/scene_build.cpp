/*
 * Replaces the 3D window with a new one and fills it. build_3d_scene creates the window, logs the
 * driver, compiles the lists of the chosen scene and then sets the GL state, lighting and
 * projection before the paint. GL calls act on whichever context is current, so it is made current
 * once after creation and again before the state is set; if either fails, the build ends there.
 */
#include "graphics/gl/scene_build.h"

#include <GL/gl.h>

#include <string>

#include "base/session.h"
#include "base/text_output.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/payout_head.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/graphics_commands.h"
#include "mandrel/mandrel_commands.h"

namespace wyndra {
namespace {

void log_driver_strings(Session& session) {
  const struct {
    const char* label;
    GLenum name;
  } strings[] = {{"OpenGL Vendor: ", GL_VENDOR},
                 {"OpenGL Renderer: ", GL_RENDERER},
                 {"OpenGL Version: ", GL_VERSION}};
  for (const auto& s : strings) {
    // glGetString gives null on an error, which a std::string must not be built from.
    const auto* value = reinterpret_cast<const char*>(glGetString(s.name));
    std::string text = value ? value : "";
    if (text.size() > 256) text.resize(256);
    text_window_write(session, s.label);
    text_window_write(session, text);
    session.program.log.write_line(std::string(" ") + s.label + text);
  }
}

void payout_scene(Session& session) {
  mandrel_display_list(session);
  payout_head_lists(session);
  payout_path_lists(session);
  path_limits_list(session);
  bands_list(session);
  // The size is a factor, not a length: 2.5 makes the x axis reach 200 * 2.5 = 500 mm each way,
  // and the 5.0 of the fibre path scene 1000 mm.
  origin_axes_list(session, scene_length(session, 2.5));
  int status = 0;
  stl_import(session, 0, status);  // the static scene
}

void fibre_path_scene(Session& session) {
  mandrel_display_list(session);
  if (session.payout.path_count > 0) fibre_path_list(session);
  origin_axes_list(session, scene_length(session, 5.0));
  // Has to run before the swap, which empties the rings this list is compiled from.
  path_limits_list(session);
  // The rings show in one build only.
  std::vector<std::array<double, 3>>().swap(session.path.join_path_limits);
}

void lighting_and_material() {
  const GLfloat black[] = {0, 0, 0, 1};
  const GLfloat white[] = {1, 1, 1, 1};
  // The last 0 makes the light directional. The flat marker discs of scene_lists.cpp depend on it:
  // with a positioned light they give way to spheres.
  const GLfloat along_z[] = {0, 0, 1, 0};
  const GLfloat ambient[] = {0.7f, 0.7f, 0.7f, 1};
  const GLfloat diffuse[] = {0.8f, 0.8f, 0.8f, 1};
  glLightfv(GL_LIGHT0, GL_AMBIENT, black);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, white);
  glLightfv(GL_LIGHT0, GL_POSITION, along_z);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 100);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // From here glColor drives ambient and diffuse, GL's default for colour material, so the lists
  // show their own colours; specular and shininess stay as set above.
  glEnable(GL_COLOR_MATERIAL);
}

}  // namespace

void build_3d_scene(Session& session, int mode) {
  if (gl_window_open(session)) gl_window_destroy(session);
  CREATEOPENGLWINDOW(session, kGlWindowTitle, 100, 100, 900, 700);
  if (!gl_make_current(session)) return;
  log_driver_strings(session);
  if (mode == 4)
    payout_scene(session);
  else if (mode == 2)
    fibre_path_scene(session);

  if (!session.graphics.gl3d.window.options_dialog) open_graphics_options_dialog(session);
  // Dialogs and text output may have let the host make another context
  // current.
  if (!gl_make_current(session)) return;
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glShadeModel(GL_SMOOTH);
  check_gl_error(session, "zpr_demo_01");
  lighting_and_material();
  check_gl_error(session, "zpr_demo_02");
  gl_projection_setup(session);
  gl_post_paint(session);
}

}  // namespace wyndra
