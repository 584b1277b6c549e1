/*
 * Draws the simulation window and answers its resize, mouse, double-click and key events, with the
 * session holding the state they share. The playback mode decides what works: in 3 a paint poses
 * the payout head for the current slot and moves on to the next slot, in 1 the mouse turns, pans
 * and zooms the view, and in 2 a double click picks a point. A paint runs in a fixed order: head
 * frame list, registered display lists, caption, optional capture, buffer swap, slot advance. The
 * view rotation lives only in the GL model-view matrix, so drawing code must leave that matrix as
 * it found it.
 */
#include "graphics/gl/simulation_window.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/help_topics.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/frame_capture.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/graphics_commands.h"
#include "post/kinematics/head_kinematics.h"
#include "post/post_commands.h"

namespace wyndra {
namespace {

constexpr double kToDegrees = 57.2957795130823;
constexpr int kSlotField = 1000;     // options dialog: current slot number
constexpr int kSlotTrackbar = 1014;  // options dialog: playback position
// The shortest wait between two playback frames; the user's own delay is added to it.
constexpr int kFrameDelayMs = 20;

// The text is brought to exactly 80 characters, padded with blanks when shorter and cut when
// longer.
std::string caption_text() {
  std::string text = std::string("Winding Simulation: ") + kSimulationCaptionAddress;
  text.resize(80, ' ');
  return text;
}

// Does nothing when the options dialog is closed or lacks the field, so callers need not check
// first.
void show_slot(Session& session) {
  auto& dialog = session.graphics.gl3d.window.options_dialog;
  if (dialog && dialog->find(kSlotField))
    dialog->set_text(kSlotField, std::to_string(session.graphics.gl3d.playback.playback_slot));
}

// The allocator's return value becomes the new capture state, so the flag and the buffer change
// together.
void capture_off_if_on(Session& session) {
  auto& frame = session.graphics.gl3d.frame;
  if (frame.frame_capture_on) frame.frame_capture_on = capture_buffer_alloc(session, 0);
}

// Replaces the projection outright instead of multiplying onto it. It ends in model-view mode,
// which callers rely on: the matrix calls that follow must not land on the projection.
void load_projection(const std::array<double, 6>& o) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(o[0], o[1], o[2], o[3], o[4], o[5]);
  glMatrixMode(GL_MODELVIEW);
}

// Slots start at 1, since index 0 stands for "not found" in lookups, and next_free is one past the
// last used slot.
void draw_registry(Session& session) {
  const auto& gl3d = session.graphics.gl3d;
  const DisplayListRegistry& registry = gl3d.registry;
  for (int i = 1; i < registry.next_free; ++i) {
    const DisplayListEntry& e = registry.entries[static_cast<std::size_t>(i)];
    if (e.shown == 0) continue;
    // Pushed per entry, so that one entry's rotation does not carry over to the next.
    glPushMatrix();
    glColor3d(e.colour[0], e.colour[1], e.colour[2]);
    glLineWidth(e.line_width);
    // Entries that rotate take the mandrel angle of the last posed frame. glRotated wants degrees,
    // which is what compose_frame leaves in sim_pose_angles once a head is posed.
    if (e.rotates && gl3d.frame.frame_list != 0) glRotated(gl3d.frame.sim_pose_angles[0], 1, 0, 0);
    // The test for 0 keeps an entry without a list from matching a marker list that is itself
    // unset.
    if (e.list != 0 && e.list == gl3d.window.marker_list)
      draw_payout_markers(session);
    else
      glCallList(e.list);
    glPopMatrix();
  }
}

// Swaps in the overlay projection for the text and then puts the view projection back. The push
// and pop keep the user's view rotation, which glLoadIdentity would otherwise wipe out.
void draw_caption(Session& session) {
  const auto& window = session.graphics.gl3d.window;
  glPushMatrix();
  load_projection(window.overlay_ortho);
  glLoadIdentity();
  // glRasterPos fixes the colour of the bitmaps that follow, so lighting must be off and the blue
  // set before it is called.
  glDisable(GL_LIGHTING);
  glColor3d(0, 0, 1);
  glRasterPos4d(4, 4, 0, 1);
  // glCallLists adds this base to each byte of the caption, turning characters into font list
  // numbers; it goes back to 0 so that later calls use plain list numbers.
  glListBase(kCaptionFontBase);
  const std::string caption = caption_text();
  glCallLists(static_cast<GLsizei>(caption.size()), GL_UNSIGNED_BYTE, caption.data());
  glListBase(0);
  glEnable(GL_LIGHTING);
  check_gl_error(session, "display_01c");
  load_projection(window.view_ortho);
  glPopMatrix();
  check_gl_error(session, "display_02");
}

// The frame into the capture buffer and on to its BMP file: while playing
// the next movie frame, numbered in the order captured (a playback that
// wraps past the last record goes on numbering), else the single capture
// img000001.bmp.
void capture_frame(Session& session) {
  auto& gl3d = session.graphics.gl3d;
  auto& frame = gl3d.frame;
  const int w = gl3d.window.width;
  const int h = gl3d.window.height;
  // glReadPixels writes four bytes per pixel straight into the buffer, so a size that does not
  // match the window would overrun it. A 640 by 480 window needs 1228800.
  if (w < 1 || h < 1 ||
      frame.capture_buffer.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
    return;
  const bool playing = gl3d.playback.playback_mode == 3;
  if (playing && frame.next_movie_frame > kLastMovieFrame) {
    show_error_text(session, "The movie frames have reached mov" + int_to_text(kLastMovieFrame) +
                                 ".bmp, frame capture ended");
    frame.frame_capture_on = capture_buffer_alloc(session, 0);
    return;
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  check_gl_error(session, "display_04");
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, frame.capture_buffer.data());
  check_gl_error(session, "display_05");
  // I6.6 pads with zeros to six digits: movie frame 12 becomes mov000012.bmp. A single capture
  // uses the capture flag itself, which is 1 here.
  std::string number =
      int_to_cstring(playing ? frame.next_movie_frame : frame.frame_capture_on, "(I6.6)");
  // A trailing NUL would otherwise end up in the middle of the file name, before ".bmp".
  if (!number.empty() && number.back() == '\0') number.pop_back();
  const std::string name = (playing ? "mov" : "img") + number + ".bmp";
  int status = 0;
  write_bmp_file(session, frame.capture_buffer, w, h, name, status);
  // A frame that cannot be written would leave a gap in the movie, and every
  // later one would most likely fail alike: the user hears of the first and
  // the capture ends there.
  if (status != 0) {
    show_error_text(session, "Cannot write frame " + name + ", frame capture ended");
    frame.frame_capture_on = capture_buffer_alloc(session, 0);
    return;
  }
  // Counted only after a successful write, so the numbers on disk have no gaps.
  if (playing) ++frame.next_movie_frame;
  if (!playing) frame.frame_capture_on = capture_buffer_alloc(session, 0);
}

// The next slot of the playback, wrapping at the ends of the range and kept
// on a multiple of the step.
void advance_slot(PlaybackState& p) {
  // With step 2 and a range of 1 to 9, slot 8 goes to 10, wraps to 1, and is then moved to 2 to be
  // even again. The check for a zero step avoids a division by zero in the remainder.
  int s = p.playback_direction == -1 ? p.playback_slot - p.playback_step
                                     : p.playback_slot + p.playback_step;
  if (s > p.playback_last) s = p.playback_first;
  if (s < p.playback_first) s = p.playback_last;
  if (p.playback_step != 0 && s % p.playback_step != 0) s += 1;
  p.playback_slot = s;
}

// A zero result means "no direction", which callers test for. The negated comparison also catches
// NaN, and an infinite length is refused too.
Vec3 unit_or_zero(const Vec3& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(length > 0) || !std::isfinite(length)) return {0, 0, 0};
  return {v[0] / length, v[1] / length, v[2] / length};
}

void line(const Vec3& a, const Vec3& b) {
  glVertex3d(a[0], a[1], a[2]);
  glVertex3d(b[0], b[1], b[2]);
}

}  // namespace

// Finds where the head stands and how it is turned, in radians, for a free fibre running from Q to
// the eye P along unit vector D, with N the surface normal at Q. Returns false when type 4 fails
// as well; position and angles are then not to be used. The fallback to type 4 is stored in the
// playback, so it lasts beyond this call.
bool pose_payout_head(Session& session, PlaybackState& playback, const Vec3& P, const Vec3& D,
                      const Vec3& N, const Vec3& Q, Vec3& position, Vec3& angles) {
  const SmValues& sm = session.post.sm;
  const auto pose = [&](int machine_type) {
    int status = 0;
    if (machine_type == 11) {
      // The cylindrical-axis winder's kinematics give its axis values (arm
      // angle in degrees, arm length), not a point. The arm swings about the
      // z axis through its centre (the origin here) in the plane the
      // mandrel's turn by A takes the eye into: the eye stands at the arm's
      // end, and the head, carried by the arm, is turned by the arm's angle
      // about Z before its roll about Y.
      Vec3 axes{};
      payout_eye_transform(session, P, D, N, 0, 0, 0, sm.eye_yaw_limit, 11, axes, angles, status);
      if (status == 0) {
        const double c = std::cos(angles[0]);
        const double s = std::sin(angles[0]);
        // P is turned by the mandrel angle about X, then the arm angle is taken from the +Y axis.
        // For P = (100, 300, 0) and angle 0 the position stays the same and the turn about Z is
        // -atan2(100, 300), about -18.4 degrees, which points the turned Y axis at the eye.
        position = {P[0], P[1] * c - P[2] * s, P[1] * s + P[2] * c};
        angles[2] = -std::atan2(position[0], position[1]);
      }
    } else {
      double kappa = 0;
      Vec3 twist{};
      const int negative = session.payout.file.payout_angt <= 0 ? 1 : 0;
      trans_all(session, position, angles, kappa, twist, P, D, N, Q, playback.sim_transform_angle,
                sm.ax5_zoffset, negative, sm.eye_yaw_limit, machine_type, status, false);
    }
    // Type 10's head keeps its fixed turn about Y.
    if (status == 0 && machine_type == 10) angles[1] = 1.570625f;
    return status == 0;
  };
  if (pose(playback.sim_machine_type)) return true;
  // A point the type's kinematics refuse (they said why) is posed as type
  // 4, as every later one is: never with what a refused call left behind.
  if (playback.sim_machine_type == 4) return false;
  playback.sim_machine_type = 4;
  return pose(4);
}

// Lifts a pointer offset from the window centre onto a sphere of radius r, or further out onto a
// hyperbola, so that points beyond the sphere still have a depth. The two meet at r / sqrt(2),
// where both give r / sqrt(2). For r = 100, a distance of 60 gives 80 and a distance of 200 gives
// 5000 / 200 = 25.
double trackball_depth(double r, double x, double y) {
  const double d = std::sqrt(x * x + y * y);
  if (d < r * 0.7071067811865476) return std::sqrt(r * r - d * d);
  const double t = r / 1.4142135623730951;
  return t * t / d;
}

// Rebuilds the frame list for the current slot: the head at its pose and the free fibre with its
// band edges. The list is only recorded here and is drawn by simulation_paint. Each early return
// must close the list first, or later GL calls would be recorded into it; the frame then simply
// shows no head.
void compose_frame(Session& session) {
  auto& gl3d = session.graphics.gl3d;
  auto& frame = gl3d.frame;
  auto& playback = gl3d.playback;
  // The old list is freed before a new one is made, or each played frame would leave one behind.
  if (frame.frame_list != 0) glDeleteLists(frame.frame_list, 1);
  frame.frame_list = glGenLists(1);
  glNewList(frame.frame_list, GL_COMPILE);
  const int head0 = find_display_list(session, "Payout Head0");
  const int head1 = find_display_list(session, "Payout Head1");
  const int s = playback.playback_slot;
  // Without head lists, or without a fibre point before the eye slot, there
  // is nothing to pose.
  if ((head0 == 0 && head1 == 0) || s < 2 || s > kPathCapacity) {
    glEndList();
    return;
  }
  const PayoutState& path = session.payout;
  // The eye point sits in slot s and the fibre point it belongs to in slot s - 1, which is why s
  // must be at least 2.
  const Vec3 P = path.path_xyz[static_cast<std::size_t>(s)];
  const Vec3 Q = path.path_xyz[static_cast<std::size_t>(s - 1)];
  const Vec3 N = path.path_normal[static_cast<std::size_t>(s - 1)];
  const Vec3 D = unit_or_zero({P[0] - Q[0], P[1] - Q[1], P[2] - Q[2]});
  if (D == Vec3{0, 0, 0}) {  // no free fibre: no direction to pose the head by
    glEndList();
    return;
  }

  // A point no kinematics can pose has no head to draw.
  if (!pose_payout_head(session, playback, P, D, N, Q, frame.sim_head_position,
                        frame.sim_pose_angles)) {
    glEndList();
    return;
  }

  Vec3& angles = frame.sim_pose_angles;
  const double h = 0.5 * session.payout.band_width;
  // N x D is the direction across the band at the fibre point. It vanishes when the fibre leaves
  // along the normal, and then only the centre line is drawn.
  const Vec3 B = unit_or_zero(
      {N[1] * D[2] - N[2] * D[1], N[2] * D[0] - N[0] * D[2], N[0] * D[1] - N[1] * D[0]});
  const bool band_edges = B != Vec3{0, 0, 0};
  // The z axis turned by the Y angle about Y, the Z angle about Z, then by
  // -A about X.
  Vec3 u{std::sin(angles[1]), 0, std::cos(angles[1])};
  u = {u[0] * std::cos(angles[2]) - u[1] * std::sin(angles[2]),
       u[0] * std::sin(angles[2]) + u[1] * std::cos(angles[2]), u[2]};
  u = {u[0], u[1] * std::cos(-angles[0]) - u[2] * std::sin(-angles[0]),
       u[1] * std::sin(-angles[0]) + u[2] * std::cos(-angles[0])};
  // Must follow the sines and cosines above, which need radians; glRotated here and in
  // draw_registry needs degrees.
  for (double& a : angles) a *= kToDegrees;

  const Vec3& E = frame.sim_head_position;
  glPushMatrix();
  glTranslated(E[0], E[1], E[2]);
  // Head1 is drawn after the Z turn only, while Head0 also takes the Y turn below, so the order of
  // these calls decides which part rolls.
  glRotated(angles[2], 0, 0, 1);
  if (head1 != 0) {
    const DisplayListEntry& e = gl3d.registry.entries[static_cast<std::size_t>(head1)];
    glColor3d(e.colour[0], e.colour[1], e.colour[2]);
    glCallList(e.list);
  }
  glRotated(angles[1], 0, 1, 0);
  if (head0 != 0) {
    const DisplayListEntry& e = gl3d.registry.entries[static_cast<std::size_t>(head0)];
    glColor3d(e.colour[0], e.colour[1], e.colour[2]);
    glCallList(e.list);
  }
  glPopMatrix();
  glPushMatrix();
  // P and Q are stored in the mandrel's own frame, so the fibre is turned with the mandrel to meet
  // the head, which is placed in the machine frame.
  glRotated(angles[0], 1, 0, 0);
  glBegin(GL_LINES);
  line(P, Q);
  if (band_edges) {
    line({Q[0] - h * B[0], Q[1] - h * B[1], Q[2] - h * B[2]},
         {P[0] + h * u[0], P[1] + h * u[1], P[2] + h * u[2]});
    line({Q[0] + h * B[0], Q[1] + h * B[1], Q[2] + h * B[2]},
         {P[0] - h * u[0], P[1] - h * u[1], P[2] - h * u[2]});
  }
  glEnd();
  glPopMatrix();
  glEndList();
}

// Draws one frame and, while playing, prepares the next. Nothing happens without a current GL
// context.
void simulation_paint(Session& session) {
  auto& gl3d = session.graphics.gl3d;
  if (!gl_make_current(session)) return;
  platform::GlWindow& gl = session.host.gl_window();
  if (!gl3d.window.focus_given) {
    gl3d.window.focus_given = true;
    gl.take_focus();
  }
  check_gl_error(session, "display_01");
  glEnable(GL_DEPTH_TEST);
  // glClear leaves the depth buffer alone while depth writes are masked, so this has to come
  // before the clear.
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glDepthRange(0, 1);
  glClearColor(1, 1, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PlaybackState& playback = gl3d.playback;
  if (playback.playback_mode == 3) compose_frame(session);
  // The list outlives playback, so the last posed head stays on screen after playing stops.
  if (gl3d.frame.frame_list != 0) {
    glPushMatrix();
    glCallList(gl3d.frame.frame_list);
    glPopMatrix();
  }
  draw_registry(session);
  check_gl_error(session, "display_01b");
  draw_caption(session);
  // Read before the swap, because the back buffer's content is undefined afterwards.
  if (gl3d.frame.frame_capture_on == 1) capture_frame(session);
  gl.swap_buffers();

  if (playback.playback_mode != 3) return;
  auto& dialog = gl3d.window.options_dialog;
  if (dialog && dialog->find(kSlotTrackbar))
    dialog->set_position(kSlotTrackbar, playback.playback_slot);
  // A non-zero direction asks for a single step: this frame is shown, its slot number goes to the
  // dialog, and the mode falls back to 1. The slot still advances below, ready for the next step.
  if (playback.playback_direction != 0) {
    playback.playback_mode = 1;
    show_slot(session);
  }
  advance_slot(playback);
  // The next frame comes from the host's timer, so that keys and the dialog
  // are served between frames.
  if (playback.playback_mode == 3)
    gl.schedule_paint(kFrameDelayMs + std::max(playback.playback_delay_ms, 0));
}

// The new size is stored first, as capture_frame compares its buffer with it; a capture that is on
// therefore asks for a new buffer here.
void simulation_resize(Session& session, int width, int height) {
  auto& gl3d = session.graphics.gl3d;
  gl3d.window.width = width;
  gl3d.window.height = height;
  if (gl_make_current(session)) glViewport(0, 0, width, height);
  gl_projection_setup(session);
  if (gl3d.frame.frame_capture_on) gl3d.frame.frame_capture_on = capture_buffer_alloc(session, 1);
  gl_post_paint(session);
}

// Middle, or left and right together, zooms; left alone turns the scene; right alone pans. It
// works only in mode 1.
void simulation_mouse_move(Session& session, int x, int y, int buttons) {
  auto& gl3d = session.graphics.gl3d;
  if (gl3d.playback.playback_mode != 1) return;
  GlWindowState& w = gl3d.window;
  auto& last = gl3d.frame.last_mouse_position;
  const int dx = x - last[0];
  const int dy = y - last[1];
  if (dx == 0 && dy == 0) return;
  const bool left = (buttons & platform::gl_left) != 0;
  const bool right = (buttons & platform::gl_right) != 0;
  const bool middle = (buttons & platform::gl_middle) != 0;
  const bool moved = left || right || middle;
  if (!gl_make_current(session)) return;
  if (middle || (left && right)) {
    // The exponential makes opposite drags cancel out: 10 pixels down scales the visible volume by
    // about 1.105, 10 up by about 0.905. A larger volume makes the scene look smaller.
    w.view_zoom *= std::exp(0.01 * dy);
  } else if (left) {
    const int cx = w.width / 2;
    const int cy = w.height / 2;
    const double r = w.trackball_radius;
    const double ox = last[0] - cx;
    const double oy = last[1] - cy;
    const double nx = x - cx;
    const double ny = y - cy;
    const Vec3 v_old{ox, oy, trackball_depth(r, ox, oy)};
    const Vec3 v_new{nx, ny, trackball_depth(r, nx, ny)};
    const Vec3 axis{v_old[1] * v_new[2] - v_old[2] * v_new[1],
                    v_old[2] * v_new[0] - v_old[0] * v_new[2],
                    v_old[0] * v_new[1] - v_old[1] * v_new[0]};
    const Vec3 d{v_new[0] - v_old[0], v_new[1] - v_old[1], v_new[2] - v_old[2]};
    // Half the chord over the radius is the sine of half the turn: a chord of 100 on r = 100 gives
    // 0.5, so a turn of 60 degrees. Points off the sphere can lie more than 2r apart, and the
    // clamp keeps asin within its domain.
    const double t =
        std::clamp(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / (2 * r), -1.0, 1.0);
    const double angle = -2 * std::asin(t) * 57.29578f;
    // Parallel vectors give no axis to turn about, and a NaN angle would spoil the matrix for
    // good, since turns accumulate in it.
    if (axis != Vec3{0, 0, 0} && std::isfinite(angle)) {
      const Vec3& c = w.scene_centre;
      glMatrixMode(GL_MODELVIEW);
      // Shifting to the scene centre and back makes the scene turn about that point instead of the
      // origin.
      glTranslated(c[0], c[1], c[2]);
      glRotated(angle, axis[0], axis[1], axis[2]);
      glTranslated(-c[0], -c[1], -c[2]);
    }
  } else if (right) {
    // The visible volume moves against the pointer so that the scene follows it: with a pixel size
    // of 0.5, dragging 10 pixels right pans by -10. The sign differs for y because window y runs
    // downwards.
    w.view_pan[0] =
        static_cast<float>(w.view_pan[0] - 2 * static_cast<float>(w.pixel_size[0]) * dx);
    w.view_pan[1] =
        static_cast<float>(w.view_pan[1] + 2 * static_cast<float>(w.pixel_size[1]) * dy);
  }
  // Recorded even when no button is down, so that the next drag starts at the pointer and does not
  // jump.
  last = {x, y};
  if (!moved) return;
  auto& o = w.view_ortho;
  o[0] += w.view_pan[0];
  o[1] += w.view_pan[0];
  o[2] += w.view_pan[1];
  o[3] += w.view_pan[1];
  // Scales the left/right and bottom/top pairs about their centres and leaves near and far alone.
  // A range of 0 to 100 with zoom 1.1 becomes -5 to 105.
  for (int i = 0; i < 4; i += 2) {
    const double centre = 0.5 * (o[i] + o[i + 1]);
    const double half = 0.5 * (o[i + 1] - o[i]) * w.view_zoom;
    o[i] = centre - half;
    o[i + 1] = centre + half;
  }
  w.pixel_size[0] *= w.view_zoom;
  w.pixel_size[1] *= w.view_zoom;
  // Pan and zoom are now part of view_ortho, so they go back to neutral or the next move would
  // apply them again.
  w.view_pan = {0, 0};
  w.view_zoom = 1;
  load_projection(o);
  gl_post_paint(session);
}

// Turns the clicked pixel into a scene point by reading its depth and undoing the current
// matrices. The point is stored, written to the text window and announced to a dialog waiting for
// it.
void simulation_double_click(Session& session, int x, int y) {
  auto& gl3d = session.graphics.gl3d;
  if (gl3d.playback.playback_mode != 2 || !gl_make_current(session)) return;
  GLdouble model[16];
  GLdouble projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Window y counts from the top and GL's from the bottom: in a viewport 600 high, y = 100 becomes
  // 500.
  const int flipped = viewport[3] - y;
  GLfloat depth = 0;
  glReadPixels(x, flipped, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  Vec3& p = gl3d.frame.gl_pick_point;
  gluUnProject(x, flipped, depth, model, projection, viewport, &p[0], &p[1], &p[2]);
  std::string text;
  for (int i = 0; i < 3; ++i) {
    std::string v = real_to_cstring(p[static_cast<std::size_t>(i)], "(F0.3)");
    if (!v.empty() && v.back() == '\0') v.pop_back();
    if (i > 0) text += ' ';
    text += v;
  }
  text_window_write(session, text);
  auto& frame = gl3d.frame;
  // Only a weak reference is kept, so the dialog may be gone by now; locking it keeps it alive
  // through the command call.
  const std::shared_ptr<platform::Dialog> target = frame.gl_pick_window.lock();
  if (target && frame.gl_pick_command != 0) {
    const int command = frame.gl_pick_command;
    // Cleared before the command is sent, so that a new pick requested by its handler is not wiped
    // out. Each request is answered once.
    frame.gl_pick_window.reset();
    frame.gl_pick_command = 0;
    target->command(command, 0);
  }
}

// Q closes the window, P switches to picking, Z to moving the view, and H shows help. Leaving mode
// 3 stops playback, because simulation_paint then schedules no further frame, and P and Z also end
// a running capture.
void simulation_char(Session& session, int character) {
  auto& gl3d = session.graphics.gl3d;
  switch (character) {
    case 'q':
    case 'Q':
      gl3d.frame.frame_capture_on = capture_buffer_alloc(session, 0);
      gl_window_destroy(session);
      return;
    case 'p':
    case 'P':
      gl3d.playback.playback_mode = 2;
      show_slot(session);
      capture_off_if_on(session);
      return;
    case 'z':
    case 'Z':
      gl3d.playback.playback_mode = 1;
      show_slot(session);
      capture_off_if_on(session);
      return;
    case 'h':
    case 'H':
      show_help_topic(session, 35);
      return;
    default:
      return;
  }
}

}  // namespace wyndra
