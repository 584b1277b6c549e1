// The menu commands of the 3D Graphics Options dialog that hold a dialogue
// of their own: the selected-point listing, the payout range, the adjustment
// loop, the cloud-point import and the deletion of movie frames.

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/edit_format.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "base/warnings.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/frame_capture.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/tools3d/options_dialog.h"
#include "graphics/tools3d/tool_geometry.h"
#include "graphics/tools3d/tools3d.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

// Runs commands that question the user, change the session's 3D tool state and rebuild the OpenGL
// display lists drawn from it. Point numbers tie the data together: point p has its fibre position
// in store slot 2p - 1 and its payout position in slot 2p, and a selected-point record carries p
// along with its adjustment. The adjustment loop changes such a record, then redraws the marks and
// prints the listing. The range selection and the cloud import share one pair of range bounds.
// Deleting frames stands apart and works on the current folder alone.
constexpr int kYes = 1;
// Used in place of a message number when the question's wording has first been put into the
// catalogue's custom text.
constexpr int kCustomMessage = -1;
constexpr std::size_t kQuestionLength = 80;

// Asks a whole number, showing the value; a cancel leaves it. false after a
// cancel.
bool ask_whole_number(Session& session, int message, int& value) {
  // Works on a copy, so value stays untouched until the answer is accepted; the entry is then
  // rounded to a whole number.
  double entered = value;
  int status = 0;
  ask_value(session, 1, message, 0, 1, entered, status, 0);
  if (status != 0) return false;
  value = nint(entered);
  return true;
}

void adjusted_points_list(Session& session) {
  const Tools3dState& tools = session.graphics.gl3d.tools;
  const double radius = scene_length(session, 8.0);
  if (!gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list =
      named_display_list(session, "AdjPts Pay Mark", {0.15f, 0.7f, 0.4f}, 3, 'V', 1);
  // Fetched before glNewList, because OpenGL does not allow one list to be opened while another is
  // being compiled.
  const MarkerShape sphere = marker_sphere_shape(session);
  glNewList(list, GL_COMPILE);
  // The list is opened and closed even when nothing qualifies, so compiling over an old list
  // empties it and removes marks of points no longer adjusted.
  for (int i = 0; sphere.list != 0 && i < tools.selected_point_count; ++i) {
    const SelectedPoint& p = tools.selected_points[static_cast<std::size_t>(i)];
    if (p.adjusted != 1) continue;
    sphere_at(sphere, p.adjusted_xyz, radius);
    // A point without a payout slot keeps its sphere but gets no line.
    if (const Vec3* pay = store_slot(session, 2 * p.point)) line_between(p.adjusted_xyz, *pay);
  }
  glEndList();
}

void cloud_point_lists(Session& session, int first, int last) {
  const double radius = scene_length(session, 8.0);
  std::vector<Vec3> nodes;
  // Both ends are included, and node order matters: the connector strip below joins the points in
  // this sequence.
  for (int n = first; n <= last; ++n) {
    Vec3 p{};
    double value = 0;
    dNODPT(session, n, p, value);
    nodes.push_back(p);
  }
  if (!gl_make_current(session)) return;
  const KeptView kept_view;
  unsigned list = named_display_list(session, "Cloud Point Markers", {1, 1, 0}, 1, 'V', 1);
  const MarkerShape sphere = marker_sphere_shape(session);
  glNewList(list, GL_COMPILE);
  for (const Vec3& p : nodes) sphere_at(sphere, p, radius);
  glEndList();
  glLoadIdentity();
  list = named_display_list(session, "Cloud Pt Connectors", {0, 1, 1}, 1, 'V', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (const Vec3& p : nodes) glVertex3d(p[0], p[1], p[2]);
  glEnd();
  glEndList();
}

// The matrix is stored column by column, so (1, 0, 0) gives m[0], m[1], m[2]. There is no shift,
// so a zero vector stays zero.
Vec3 in_file_frame(const Session& session, const Vec3& p) {
  const Mat3& m = session.mandrel.pay_transform_inverse;
  return {m[0] * p[0] + m[3] * p[1] + m[6] * p[2], m[1] * p[0] + m[4] * p[1] + m[7] * p[2],
          m[2] * p[0] + m[5] * p[1] + m[8] * p[2]};
}

}  // namespace

void list_selected_points(Session& session) {
  // Compiled once and reused by later calls. I6.6 prints point 42 as 000042.
  static const auto adjusted_format =
      EditFormat::compile("(1X,I6.6,3(1X,A3,3(1X,F9.3)),1X,A3,F9.3)");
  static const auto plain_format = EditFormat::compile("(1X,I6.6,3(1X,A3,3(1X,F9.3)))");
  const Tools3dState& tools = session.graphics.gl3d.tools;
  for (int i = 0; i < tools.selected_point_count; ++i) {
    const SelectedPoint& s = tools.selected_points[static_cast<std::size_t>(i)];
    // Point 5 has its fibre position in slot 9 and its payout position in slot 10. A slot that
    // does not exist is listed as zeros.
    const Vec3* fibre = store_slot(session, 2 * s.point - 1);
    const Vec3* payout = store_slot(session, 2 * s.point);
    const Vec3 f = in_file_frame(session, fibre ? *fibre : Vec3{});
    const Vec3 p = in_file_frame(session, payout ? *payout : Vec3{});
    std::string line;
    if (s.adjusted == 1) {
      const Vec3 a = in_file_frame(session, s.adjusted_xyz);
      (*adjusted_format)(line, s.point, "Fib", f[0], f[1], f[2], "Pay", p[0], p[1], p[2], "New",
                         a[0], a[1], a[2], "Adj", s.distance);
    } else {
      (*plain_format)(line, s.point, "Fib", f[0], f[1], f[2], "Pay", p[0], p[1], p[2]);
    }
    if (line.size() > 256) line.resize(256);
    line.erase(line.find_last_not_of(' ') + 1);
    text_window_write(session, line);
    session.program.log.write_line(line);
  }
}

void payout_range_selection(Session& session) {
  Tools3dState& tools = session.graphics.gl3d.tools;
  // The results are ignored on purpose of the flow: a cancel keeps that bound, and the other one
  // is still asked for.
  ask_whole_number(session, 712, tools.point_range_first);
  ask_whole_number(session, 713, tools.point_range_last);
  const int first = tools.point_range_first;
  const int last = tools.point_range_last;
  // A range such as 5 to 3, or one starting below 1, gives 0. The list builders are called all the
  // same and receive this flag.
  const int valid = first >= 1 && last >= 1 && first <= last ? 1 : 0;
  auto& registry = session.graphics.gl3d.registry;
  // Holds the shown flags by registry index, from 1 up, so that rebuilding the lists does not
  // change what the user had switched on or off.
  std::array<int, kRegistryCapacity + 1> saved{};
  for (int i = 1; i < registry.next_free; ++i)
    saved[static_cast<std::size_t>(i)] = registry.entries[static_cast<std::size_t>(i)].shown;
  payout_markers_range_list(session, first, valid, last);
  payout_range_lists(session, first, valid, last);
  // next_free is read again here. An entry added by the builders has a saved flag of 0 and
  // therefore starts hidden.
  for (int i = 1; i < registry.next_free; ++i)
    registry.entries[static_cast<std::size_t>(i)].shown = saved[static_cast<std::size_t>(i)];
  refresh_list_check_boxes(session);
}

// Repeats until the number prompt is cancelled or no selected points are left. Every other cancel
// or failure goes back to the number prompt.
void adjust_payout_points_command(Session& session) {
  Tools3dState& tools = session.graphics.gl3d.tools;
  for (;;) {
    if (tools.selected_point_count == 0) {
      console_write_msg(session, 709);  // "No Points to adjust"
      refresh_list_check_boxes(session);
      return;
    }
    if (!ask_whole_number(session, 704, tools.adjust_point_number)) {
      refresh_list_check_boxes(session);
      return;
    }
    SelectedPoint* record = nullptr;
    for (int i = 0; i < tools.selected_point_count && !record; ++i)
      if (tools.selected_points[static_cast<std::size_t>(i)].point == tools.adjust_point_number)
        record = &tools.selected_points[static_cast<std::size_t>(i)];
    // A number that is not among the selected points is asked for again.
    if (!record) continue;
    bool removed = false;
    // A point already adjusted is first offered for reset. Yes clears the record down to its point
    // number and skips the distance; any other answer goes on to a new distance.
    if (record->adjusted == 1) {
      int answer = 0;
      ask_yes_no(session, 748, answer, 0);
      if (answer == kYes) {
        *record = SelectedPoint{.point = record->point};
        removed = true;
      }
    }
    if (!removed) {
      double distance = tools.adjust_distance;
      int status = 0;
      ask_value(session, 0, 705, 0, 1, distance, status, 0);
      if (status != 0) continue;
      // Stored before the adjustment is tried, so the same distance is offered next time even if
      // this attempt fails.
      tools.adjust_distance = distance;
      if (adjust_payout_point(session, tools.adjust_point_number, distance) != 0) continue;
    }
    // Also reached after a reset, so the old mark disappears and the listing shows the point
    // without its adjustment.
    adjusted_points_list(session);
    list_selected_points(session);
  }
}

void import_cloud_points_command(Session& session) {
  Tools3dState& tools = session.graphics.gl3d.tools;
  // Has to be taken before the import changes the total: if IPTOT grows from 100 to 130, the new
  // points are 101 to 130.
  tools.point_range_first = session.mandrel.IPTOT + 1;
  int status = 0;
  read_csv_frame(session, 1, status);
  if (status == 0) {
    tools.point_range_last = session.mandrel.IPTOT;
    cloud_point_lists(session, tools.point_range_first, tools.point_range_last);
  }
  refresh_list_check_boxes(session);
}

void delete_movie_frames(Session& session) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  std::string pattern = (folder / "mov??????.bmp").string();
  // The pattern is only shown to the user; movie_frame_number decides which files are taken, so
  // shortening it does not affect the deletion.
  if (pattern.size() > 256) pattern.resize(256);
  show_error_text(session, "Deleting Files > " + pattern);
  // The frames: mov, six digits, .bmp.
  std::vector<std::filesystem::path> frames;
  // Paths are collected first and removed later, so the folder does not change during the walk and
  // the question can give the count. A folder that cannot be opened yields no entries and ends in
  // the message below.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (!movie_frame_number(name)) continue;
    if (entry.is_regular_file(error)) frames.push_back(entry.path());
  }
  if (frames.empty()) {
    text_window_write(session, "delete failed");
    return;
  }
  std::string question = "Delete the " + std::to_string(frames.size()) + " movie frame files?";
  if (question.size() > kQuestionLength) question.resize(kQuestionLength);
  // Must be set before the question is asked, since kCustomMessage carries no wording of its own.
  session.program.catalogue.custom_message_text = question;
  int answer = 0;
  ask_yes_no(session, kCustomMessage, answer, 0);
  if (answer != kYes) {
    text_window_write(session, "delete failed");
    return;
  }
  bool failed = false;
  // One file that cannot be removed does not stop the rest; the failure is reported once at the
  // end.
  for (const auto& frame : frames)
    if (session.host.file_system().remove(frame.string()) != 0) failed = true;
  if (failed) text_window_write(session, "delete failed");
}

}  // namespace wyndra
