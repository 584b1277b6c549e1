#include "graphics/gl/gl_window.h"

#include <GL/gl.h>

#include <algorithm>

#include "base/last_resort.h"
#include "base/session.h"
#include "graphics/drawing_primitives.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/frame_capture.h"
#include "graphics/gl/simulation_window.h"
#include "graphics/graphics_commands.h"
#include "platform/renderer_memory.h"

namespace wyndra {
namespace {

const char* gl_error_name(GLenum code) {
  switch (code) {
    case GL_INVALID_ENUM:
      return " GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return " GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return " GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
      return " GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
      return " GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
      return " GL_OUT_OF_MEMORY";
    default:
      return " GL_ERR_UNKOWN";
  }
}

// The caption font: the host renders the glyphs, the lists draw them as
// bitmaps at the raster position.
void build_caption_font(Session& session) {
  const std::vector<platform::GlyphBitmap> glyphs =
      session.host.gl_window().font_glyphs("Courier New", 32, 700, kCaptionFontGlyphs);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int c = 0; c < kCaptionFontGlyphs; ++c) {
    glNewList(kCaptionFontBase + static_cast<unsigned>(c), GL_COMPILE);
    if (static_cast<std::size_t>(c) < glyphs.size()) {
      const platform::GlyphBitmap& g = glyphs[static_cast<std::size_t>(c)];
      const bool whole = g.width > 0 && g.height > 0 &&
                         g.bits.size() >= static_cast<std::size_t>((g.width + 7) / 8 * g.height);
      // A blank is one clear pixel: an empty bitmap in a list is refused by
      // some drivers.
      static const std::uint8_t clear = 0;
      if (whole)
        glBitmap(g.width, g.height, g.origin_x, g.origin_y, g.advance, 0, g.bits.data());
      else
        glBitmap(1, 1, 0, 0, g.advance, 0, &clear);
    }
    glEndList();
  }
}

// A list left open by work that was stopped would take every later drawing
// call into it; the playback that was going on ends.
void after_stopped_work(Session& session) {
  session.graphics.gl3d.playback.playback_mode = 1;
  if (!gl_make_current(session)) return;
  GLint open_list = 0;
  glGetIntegerv(GL_LIST_INDEX, &open_list);
  if (open_list != 0) glEndList();
}

// The window's events reach the system through the last-resort catch, as a
// menu command does: an exception in one ends that event's work, not the
// program.
void connect_window_events(Session& session) {
  platform::GlWindow& gl = session.host.gl_window();
  gl.on_paint = [&session] {
    if (!run_guarded(session, "The 3D window's paint", [&] { simulation_paint(session); }))
      after_stopped_work(session);
  };
  gl.on_resize = [&session](int width, int height) {
    run_guarded(session, "The 3D window's resizing",
                [&] { simulation_resize(session, width, height); });
  };
  gl.on_mouse_move = [&session](int x, int y, int buttons) {
    run_guarded(session, "The 3D window's mouse handling",
                [&] { simulation_mouse_move(session, x, y, buttons); });
  };
  gl.on_double_click = [&session](int x, int y) {
    if (!run_guarded(session, "The 3D window's pick",
                     [&] { simulation_double_click(session, x, y); }))
      after_stopped_work(session);
  };
  gl.on_char = [&session](int character) {
    if (!run_guarded(session, "The 3D window's key handling",
                     [&] { simulation_char(session, character); }))
      after_stopped_work(session);
  };
  gl.on_close = [&session] {
    run_guarded(session, "The 3D window's closing", [&] { gl_window_destroy(session); });
  };
}

}  // namespace

void CREATEOPENGLWINDOW(Session& session, std::string_view title, int x, int y, int width,
                        int height) {
  auto& window = session.graphics.gl3d.window;
  std::string caption(title);
  while (!caption.empty() && caption.back() == ' ') caption.pop_back();
  platform::GlWindow& gl = session.host.gl_window();
  connect_window_events(session);
  window.open = false;
  if (!gl.open(caption, {x, y, x + width, y + height}) || !gl.make_current()) {
    gl.close();
    session.host.dialogs().message_box("CreateWindow() failed:  Cannot create a window.", "Error",
                                       platform::BoxIcon::error);
    return;
  }
  window.open = true;
  window.focus_given = false;
  window.width = width;
  window.height = height;
  const platform::Size actual = gl.size();
  if (actual.width > 0 && actual.height > 0) {
    window.width = actual.width;
    window.height = actual.height;
  }
  glViewport(0, 0, window.width, window.height);
  check_gl_error(session, "wglUseFontBitmaps");
  build_caption_font(session);
  reset_display_list_registry(session);
  window.scene_extent_known = 0;
  window.marker_shape_list = 0;
  window.arrow_shape_list = 0;
  window.marker_list = 0;
  window.marker_centres.clear();
}

bool gl_window_open(const Session& session) {
  return session.graphics.gl3d.window.open;
}

bool gl_make_current(Session& session) {
  return gl_window_open(session) && session.host.gl_window().make_current();
}

void gl_window_destroy(Session& session) {
  auto& gl3d = session.graphics.gl3d;
  platform::GlWindow& gl = session.host.gl_window();
  if (!gl3d.window.open) {
    if (gl.is_open()) gl.close();
    return;
  }
  // The markers of the window's scene go with it.
  std::vector<Vec3>().swap(gl3d.window.marker_centres);
  gl3d.window.marker_list = 0;
  // The dialog ends first: its host notes where the user left it as it
  // closes, and that is where the next one opens.
  auto closing = std::move(gl3d.window.options_dialog);
  gl3d.window.options_dialog.reset();
  if (closing && !closing->ended()) closing->end(0);
  gl3d.window.options_dialog_position =
      closing ? std::array<int, 2>{closing->placement.left, closing->placement.top}
              : std::array<int, 2>{5, 5};
  if (closing) gl3d.window.options_dialog_left = true;
  gl.close();
  gl3d.window.open = false;
  // The main window paints its own view again now that the 3D one is gone.
  redraw_main_window(session);
  // The lists died with the context: a frame list kept would name a list
  // of the next context.
  gl3d.frame.frame_list = 0;
  gl3d.frame.frame_capture_on = capture_buffer_alloc(session, 0);
  // Last, once the window's context and buffers are freed: what they took
  // goes back to the system.
  platform::release_freed_memory();
}

void gl_projection_setup(Session& session) {
  auto& w = session.graphics.gl3d.window;
  const int width = std::max(w.width, 1);
  const int height = std::max(w.height, 1);
  w.trackball_radius = 0.5 * std::min(width, height);
  Vec3 c{0, 0, 0};
  double r = 20000;
  if (w.scene_extent_known) {
    c = w.scene_centre;
    r = w.scene_radius;
  }
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const double x_factor = aspect < 1 ? 1.0 : aspect;
  const double y_factor = aspect < 1 ? 1.0 / aspect : 1.0;
  const double zoom = w.view_zoom;
  w.view_ortho[0] = (c[0] - 2 * r + w.view_pan[0]) * zoom * x_factor;
  w.view_ortho[1] = (c[0] + 2 * r + w.view_pan[0]) * zoom * x_factor;
  w.view_ortho[2] = (c[1] - 2 * r + w.view_pan[1]) * zoom * y_factor;
  w.view_ortho[3] = (c[1] + 2 * r + w.view_pan[1]) * zoom * y_factor;
  w.view_ortho[4] = -(2 * r * 1.1f);
  w.view_ortho[5] = 2 * r * 1.1f;
  w.pixel_size = {(w.view_ortho[1] - w.view_ortho[0]) / width,
                  (w.view_ortho[3] - w.view_ortho[2]) / height};
  if (gl_make_current(session)) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(w.view_ortho[0], w.view_ortho[1], w.view_ortho[2], w.view_ortho[3], w.view_ortho[4],
            w.view_ortho[5]);
    check_gl_error(session, "INIT1");
    glMatrixMode(GL_MODELVIEW);
    check_gl_error(session, "INIT2");
  }
  w.overlay_ortho = {0, static_cast<double>(w.width), 0, static_cast<double>(w.height), -1, 1};
}

void check_gl_error(Session& session, std::string_view tag) {
  // A context without an error state answers GL_INVALID_OPERATION forever
  // on some drivers: stop after a bounded number.
  for (int i = 0; i < 64; ++i) {
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR) return;
    std::string line = " gl error in ";
    line += tag;
    line += gl_error_name(code);
    session.program.log.write_line(line);
  }
}

void gl_post_paint(Session& session) {
  // Posted, not painted here: the paint comes from the host's event loop
  // once the command that asked for it has returned.
  if (gl_window_open(session)) session.host.gl_window().schedule_paint(0);
}

KeptView::KeptView() {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

KeptView::~KeptView() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace wyndra
