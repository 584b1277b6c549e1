/*
 * Draws the winding of one or more payout files in the main window as lines, markers or filled
 * bands. winding_animation is a coroutine: each co_yield hands a question, a settings request or a
 * wait to the paused drawing, and the answers decide whether it goes on. Circuit slots are used in
 * pairs, the fibre point at k and its payout point at k + 1, so the loops step by 2. Turned views
 * overwrite the shared rotation that the projection helpers read, while the view angles keep the
 * user's direction.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "base/edit_format.h"
#include "base/session.h"
#include "base/text_output.h"
#include "graphics/drawing_primitives.h"
#include "graphics/graphics_commands.h"
#include "graphics/views2d/band_drawing.h"
#include "graphics/views2d/paused_drawing.h"
#include "graphics/views2d/view_projection.h"
#include "payout/payout_reader.h"

namespace wyndra {
namespace {

constexpr int kMsgContinue = 77;   // "Continue"
constexpr int kMsgAllBands = 177;  // "Draw all bands?"
constexpr int kMsgNextBand = 178;  // "Draw Next band?"
constexpr int kYes = 1;
constexpr int kTurnedPassesType = 42;   // passes drawn turned by the payout angle
constexpr int kShiftedPassesType = 19;  // passes drawn shifted along X
constexpr int kInheritedWidthType = 27;
constexpr double kMarkerDivisor = 250.0;
constexpr float kSecondsPerDay = 86400.0f;

enum Choice : int {
  kFibreLine = 1,
  kFibreLineMarks = 2,
  kPayoutPathMarks = 3,
  kFibreAndPayout = 4,
  kPayoutMarks = 5,
  kPointLines = 6,
  kBands = 7,
};

bool between_planes(const Session& session, double x) {
  const auto& g = session.graphics;
  return g.clip_planes_on != 1 || between_clip_planes(session, x);
}

// The index is clamped, so a look ahead such as k + 3 cannot leave the array.
const Vec3& slot(const Session& session, int k) {
  return session.payout.path_xyz[static_cast<std::size_t>(std::clamp(k, 0, kPathCapacity))];
}

// A line with either end outside the clip planes is left out whole, not cut at the plane.
void line_if_between(Session& session, const Vec3& a, const Vec3& b) {
  if (between_planes(session, a[0]) && between_planes(session, b[0])) draw_view_line(session, a, b);
}

void marker(Session& session, const Vec3& p, float half_size) {
  const ViewPoint v = project(session, p);
  draw_square_marker(session, session.path.marker_colour, v.x, v.y, half_size, 1);
}

void fresh_path_pen(Session& session) {
  select_pen(session, 1, session.graphics.path_colour);
}

// With step_size 3 and k running 1, 3, 5, 7, k / 2 is 0, 1, 2, 3, so it stops at 1 and 7. The max
// keeps a step size of 0 from dividing by zero.
bool step_stop(const Session& session, int k) {
  const auto& g = session.graphics;
  return session.program.view_2d.draw_in_steps == 1 &&
         (k / 2) % std::max(1, g.views2d.step_size) == 0;
}

// The second number is the pair at the far end of the segment just drawn: k = 5 joins slots 5 and
// 7, and (5 + 3) / 2 = 4 is the pair in slots 7 and 8.
void write_path_index(Session& session, int k) {
  const std::string line = "Path Index" + format_int("(I6)", k).value_or("******") +
                           ", Fib/Pay Index" + format_int("(I6)", (k + 3) / 2).value_or("******") +
                           " ";
  text_window_write(session, line);
}

float seconds_of_day(Session& session) {
  const platform::DateTime t = session.host.system().local_time();
  return static_cast<float>(t.hour * 3600 + t.minute * 60 + t.second) +
         static_cast<float>(t.millisecond) / 1000.0f;
}

// The references taken here live across every pause, so the session must outlive the task, and the
// drawing must be stopped before the store is replaced.
DrawingTask winding_animation(Session& session) {
  GraphicsState& g = session.graphics;
  Views2dState& v = g.views2d;
  PayoutState& path = session.payout;
  v.view_file_index = 1;
  DRAMAN(session);
  if (v.payout_display_choice <= 0 || v.view_file_count < 1) co_return;
  const int files = std::min(v.view_file_count, kViewFileCapacity);
  int first_elements = 0;
  for (int i = 1; i <= files; ++i) {
    v.view_file_index = i;
    // A single file was read in full before the drawing started; a list has only had its headers
    // read, so each of its files is loaded here in turn.
    if (files > 1) {
      // The file is read from the message loop, so that its reader's
      // messages never open during a paint.
      co_yield DrawingPause{DrawingPause::Kind::wait, 0, 0, 0, 0};
      const ViewFileRecord& record = v.view_file_list[static_cast<std::size_t>(i - 1)];
      session.program.payout_file_name = record.payout_file_name;
      session.program.reapay_count = 0;
      if (read_pay(session, kReadPayAll) != 0) co_return;
      // A type 27 file takes the width recorded for the file before it in the list: file 3 uses
      // entry 1, which is file 2.
      if (i > 1 && session.payout.payout_type == kInheritedWidthType)
        path.band_width =
            static_cast<float>(v.view_file_list[static_cast<std::size_t>(i - 2)].band_width);
      if (i == 1)
        first_elements = session.mandrel.NOELEM;
      else
        session.mandrel.NOELEM = first_elements;
    }
    // path_count indexes circuit_table below, so it is checked first. A failure ends the whole
    // drawing, later files included.
    if (path.path_count < 1 || path.path_count > kCircuitCapacity ||
        path.circuit_table[1].count == 0)
      co_return;
    const CircuitRecord& circuit = path.circuit_table[static_cast<std::size_t>(path.path_count)];
    int first = circuit.first;
    int last = std::min(circuit.first + circuit.count - 1, kPathCapacity);
    // The limits may come in either order, and even slots move up to the next odd one so that k
    // stays on a fibre point: 40 and 11 become 11 to 41. The result is then cut to the circuit.
    if (v.draw_range_from >= 0 && v.draw_range_to > 0) {
      int lo = std::min(v.draw_range_from, v.draw_range_to);
      int hi = std::max(v.draw_range_from, v.draw_range_to);
      if (lo % 2 == 0) ++lo;
      if (hi % 2 == 0) ++hi;
      first = std::max(first, lo);
      last = std::min(last, hi);
    }
    const auto& w = session.program.view_2d.window;
    // Marker size follows the window: a width of 500 gives a half size of 2.
    const auto s = static_cast<float>((w[2] - w[0]) / kMarkerDivisor);
    fresh_path_pen(session);
    const int choice = v.payout_display_choice;
    const int type = session.payout.payout_type;
    const bool mesh = session.mandrel.mesh_mandrel == 1;

    if (choice == kPayoutMarks || choice == kPointLines) {
      for (int k = first; k <= last - 1; k += 2) {
        const Vec3& e = slot(session, k + 1);
        const Vec3& p = slot(session, k);
        // Takes the payout point's angle about X off the view, so the view follows it round: y =
        // 0, z = 1 gives a turn of -pi/2. Adding this to the first angle works because the X turn
        // is applied first.
        const double turn = -std::atan2(e[2], e[1]);
        std::array<float, 3> turned = session.program.view_2d.angles;
        turned[0] = static_cast<float>(turned[0] + turn);
        session.program.view_2d.rotation = view_rotation_2d(turned);
        if (mesh) {
          // DRAMAN runs with the turned angles in place; they are put back at once, or the turns
          // would add up from point to point.
          const std::array<float, 3> kept = session.program.view_2d.angles;
          session.program.view_2d.view_hold = 1;
          session.program.view_2d.angles = turned;
          DRAMAN(session);
          session.program.view_2d.angles = kept;
          session.program.view_2d.view_hold = 0;
          fresh_path_pen(session);
          const float now = seconds_of_day(session);
          if (v.anim_interval_start <= 0.0f) {
            v.anim_interval_start = now;
          } else {
            // The clock restarts at midnight: a start of 86395 and a present time of 3 give
            // -86392, corrected to 8 seconds.
            float elapsed = now - v.anim_interval_start;
            while (elapsed < 0.0f) elapsed += kSecondsPerDay;
            if (elapsed >= v.anim_interrupt_seconds) {
              const DrawingPause answer =
                  co_yield DrawingPause{DrawingPause::Kind::settings, 0, 0, 0, 0};
              // The interval restarts after the answer, so time spent in the dialog does not count
              // towards the next offer.
              float start = seconds_of_day(session);
              while (start < 0.0f) start += kSecondsPerDay;
              v.anim_interval_start = start;
              if (answer.answer < 0) break;
            }
          }
        }
        if (choice == kPointLines) draw_view_line(session, p, e);
        marker(session, e, s);
        if (mesh) co_yield DrawingPause{DrawingPause::Kind::wait, 0, v.anim_draw_delay_ms, 0, 0};
        if (step_stop(session, k) && (co_yield ask_question(kMsgContinue)).answer != kYes) break;
      }
    } else if (choice == kBands) {
      // An earlier file may have left the rotation turned, so it is rebuilt from the view angles.
      set_view_matrix(session);
      std::array<float, 3> angles = session.program.view_2d.angles;
      double shift = 0.0;
      const int passes = path.no_passes;
      const bool ask_between = passes > 1 && (!mesh || type == kTurnedPassesType);
      bool all_bands = false;
      bool stopped = false;
      for (int pass = 1; pass <= passes && !stopped; ++pass) {
        for (int k = first; k <= last - 2; k += 2) {
          int status = 0;
          DRWBND(session, 0, k, kBandFilled, 1, nullptr, shift, 0.0, status);
          // A nonzero status ends all passes without asking, since the question is reached only
          // when the status is 0.
          if (status != 0 ||
              (step_stop(session, k) && (co_yield ask_question(kMsgNextBand)).answer != kYes)) {
            stopped = true;
            break;
          }
        }
        if (stopped) break;
        // Yes to all bands after the first pass silences the later questions; otherwise each
        // further pass needs its own Yes.
        if (ask_between) {
          if (pass == 1) {
            all_bands = (co_yield ask_question(kMsgAllBands)).answer == kYes;
            if (!all_bands && (co_yield ask_question(kMsgNextBand)).answer != kYes) break;
          } else if (!all_bands && (co_yield ask_question(kMsgNextBand)).answer != kYes) {
            break;
          }
        }
        if (type == kShiftedPassesType) {
          // The shift grows by the X distance between the ends of the whole circuit, not of the
          // chosen range: ends at 100 and 350 put the passes at 0, 250 and 500.
          shift +=
              slot(session, circuit.first + circuit.count - 1)[0] - slot(session, circuit.first)[0];
        } else {
          angles[0] -= session.payout.file.payout_angt;
          session.program.view_2d.rotation = view_rotation_2d(angles);
        }
      }
    } else if (choice >= kFibreLine && choice <= kFibreAndPayout) {
      const int passes = type == kTurnedPassesType ? path.no_passes : 1;
      // The loop marks only the payout point at k + 3, so the first one is marked here.
      if (choice == kFibreLineMarks || choice == kPayoutPathMarks)
        marker(session, slot(session, first + 1), s);
      bool stopped = false;
      for (int pass = 1; pass <= passes && !stopped; ++pass) {
        std::array<float, 3> angles = session.program.view_2d.angles;
        // The turn is worked out afresh from the view angles: pass 1 is not turned and pass 3 is
        // turned by twice payout_angt.
        angles[0] += static_cast<float>(pass - 1) * session.payout.file.payout_angt;
        session.program.view_2d.rotation = view_rotation_2d(angles);
        // Each step reads up to slot k + 3, hence the limit: slots 1 to 8 give k = 1, 3, 5.
        for (int k = first; k <= last - 3; k += 2) {
          fresh_path_pen(session);
          if (choice != kPayoutPathMarks)
            line_if_between(session, slot(session, k), slot(session, k + 2));
          if (choice != kFibreLine && between_planes(session, slot(session, k + 3)[0]))
            marker(session, slot(session, k + 3), s);
          if (choice == kPayoutPathMarks || choice == kFibreAndPayout)
            line_if_between(session, slot(session, k + 1), slot(session, k + 3));
          if (step_stop(session, k)) {
            write_path_index(session, k);
            if ((co_yield ask_question(kMsgContinue)).answer != kYes) {
              stopped = true;
              break;
            }
          }
        }
      }
    }
    // Stopping inside a file ends only that file's drawing; this question decides whether the next
    // one is read.
    if (files > 1 && i < files && (co_yield ask_question(kMsgContinue)).answer != kYes) co_return;
  }
}

}  // namespace

void animate_winding_2d(Session& session) {
  start_paused_drawing(session, winding_animation(session));
}

}  // namespace wyndra
