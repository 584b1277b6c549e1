// The points of a payout file: axis values, increments, filters and blocks.

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/rounding.h"
#include "base/row_vector.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "mandrel/profile_geometry.h"
#include "payout/payout_stream.h"
#include "payout/payout_types.h"
#include "payout/point_record.h"
#include "post/config/sm_registry.h"
#include "post/config/sm_text.h"
#include "post/config/template_blocks.h"
#include "post/feed/feed_rates.h"
#include "post/kinematics/head_kinematics.h"
#include "post/kinematics/kinematics_dump.h"
#include "post/kinematics/kinematics_math.h"
#include "post/kinematics/point_transform.h"
#include "post/kinematics/quaternion_output.h"
#include "post/post_commands.h"
#include "post/run/axis_grid.h"
#include "post/run/lead_move_check.h"
#include "post/run/run_stages.h"
#include "post/run/run_stretches.h"
#include "post/run/velocity_spill.h"
#include "post/templates/block_emission.h"
#include "post/templates/template_expansion.h"

namespace wyndra {
namespace {

using kinematics::kPi;
using kinematics::kTwoPi;

constexpr int kMaxHoopCount = 9;

double distance(const Vec3& a, const Vec3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Whether a template line holds a field whose name holds `name` ("TSW-" for
// the twist): such values are worked out or checked only for a program that
// shows them.
bool templates_write(const SmRegistry& registry, std::string_view name) {
  for (const TemplateBlockDefinition& definition : kTemplateBlockDefinitions) {
    const TemplateBlock* block = find_block_by_code(registry, definition.code);
    if (!block) continue;
    for (const std::string& line : block->lines)
      if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

// Whether the run can show the eye roll. Beside the roll axis it reaches the
// program through the ring carriage of types 8 and 9, the robot-head
// corrections, the twist fields and the kinematics table. The roll axis
// writes offset + roll sum * factor: with a factor of 0 and a finite sum that
// is the offset exactly, unless the offset is -0, whose sign the sum's sign
// would then set.
bool roll_shown(const PostRunState& run, const SmValues& sm, bool twist_written) {
  if (run.machine_type == 8 || run.machine_type == 9) return true;
  if (sm.kuka_mode >= 1 && sm.kuka_mode <= 5) return true;
  if (twist_written) return true;
  if (run.axis_factors[4] != 0.0) return true;
  return sm.axis_offsets[1] == 0.0 && std::signbit(sm.axis_offsets[1]);
}

int count_moving(const AxisArray& increments) {
  int moving = 0;
  for (const double d : increments)
    if (d != 0.0) ++moving;
  return moving;
}

class PointLoop {
 public:
  PointLoop(Session& session, RecordReader& pay)
      : session_(session),
        pay_(pay),
        run_(session.post.run),
        sm_(session.post.sm),
        feed_(session.post.feed),
        anr_(session.payout.file.annotations),
        mandrel_(session.mandrel) {}

  int run();

 private:
  struct Step {
    Vec3 positions;
    double d_mandrel;
    double d_roll;
    double roll_change;  // of the whole point
    double yaw;
    bool last_of_point;
    bool split;  // one of several yaw steps
  };

  // plain: every value of the record was read as a plain number, so finite.
  int point(const PayRecord& record, bool plain);
  int move(const Step& step);
  int write_point(AxisArray increments, bool last_line, bool may_reverse);
  int emit(const AxisArray& increments, bool last_line);
  void not_written(bool last_step_of_point);
  void hold_back(const AxisArray& increments, bool last_step_of_point);
  void take_into_ranges(const AxisArray& values, bool start);
  bool on_the_grids(const AxisArray& values, bool with_increments);
  bool values_on_grids(AxisArray& values, AxisArray& increments);
  bool start_moves_fit();
  std::optional<double> turn_on_to_start(double& angle);
  double yaw_target(double psi);
  int hold_unwritten(AxisArray& increments, AxisArray& values, bool last);
  void refuse_off_grid(int n, const std::string& what, const char* quantity, double number);
  bool last_cycle() const { return !expand_ || run_.cycle == cycles_; }
  int read_error();

  Session& session_;
  RecordReader& pay_;
  PostRunState& run_;
  const SmValues& sm_;
  FeedState& feed_;
  AnnotationState& anr_;
  const MandrelState& mandrel_;

  int k_ = 0;
  int count_ = 0;
  int first_marker_ = 2;
  long long run_counter_ = 0;
  bool expand_ = false;
  int cycles_ = 1;
  bool last_point_ = false;
  double start_mandrel_value_ = 0;    // A at the file's first point, before it went on the grid
  double first_sum_mandrel_ = 0;      // the summed mandrel turn at the first point
  AxisArray held_increments_{};       // what an ANR05 run holds back
  bool held_back_ = false;            // a point's motion waits for the next line written
  AxisArray held_back_increments_{};  // the motion up to the point held back last
  // The most a line may turn the yaw axis (its units, past a grid step);
  // no bound where the yaw's moves are not cut.
  double largest_yaw_move_ = std::numeric_limits<double>::infinity();
  double repeat_ = 0;                // the mandrel turn of the cycles before, in its units
  double mandrel_base_ = 0;          // the mandrel value before its summed turn
  bool twist_written_ = true;        // a template block writes the twist values
  bool start_move_written_ = true;   // a template block writes the start move
  bool free_length_written_ = true;  // a template block writes the free fibre length
  bool roll_shown_ = true;           // anything written depends on the eye roll
  bool normal_read_ = true;          // the surface normal takes part past its finite check
  int sure_segment_ = -1;            // the profile segment last found sure of a finite normal
  std::optional<NormalSegmentSearch> segments_;  // of the mandrel's profile
  std::optional<PointTransform> transform_;      // of the run's machine
  std::optional<bool> third_vector_;  // the payout type's records carry one (a valid type)
  bool quaternion_known_ = false;     // the head quaternion of quaternion_axes_ is in the session
  std::array<double, 2> quaternion_axes_{};
  GridQuotients<kAxisCount> quotients_;  // of the axis values and moves on their grids
  std::array<StandingGridSteps, kAxisCount> standing_;  // each axis's last small grid steps
};

int PointLoop::read_error() {
  const std::string text = get_message_utf8(session_, 57);
  show_error_text(session_, fill_xxx_int(text, "(I10)", static_cast<int>(pay_.record_number())));
  return -1;
}

int PointLoop::run() {
  count_ = run_.point_count;
  expand_ = sm_.expand_nc_loops == 1;
  cycles_ = expand_ ? std::max(1, run_.item_repeats * run_.no_passes) : 1;
  first_marker_ = 2;
  run_counter_ = 0;
  twist_written_ = templates_write(session_.post.sm_registry, "TSW-");
  start_move_written_ = templates_write(session_.post.sm_registry, "SPOS-INC-");
  free_length_written_ = templates_write(session_.post.sm_registry, "FFL");
  const bool dump = session_.post.kinematics.dump_kinematics != 0;
  roll_shown_ = dump || roll_shown(run_, sm_, twist_written_);
  const int type = run_.machine_type;
  normal_read_ = dump || twist_written_ || type == 11 || type == 15 || transform_reads_normal(type);
  segments_.emplace(std::span<const ProfileRow>(mandrel_.MAN), mandrel_.NOPNT);
  transform_.emplace(type, run_.head_angle, sm_.ax5_zoffset, run_.direction_flag, sm_.eye_yaw_limit,
                     twist_written_, false, roll_shown_);
  third_vector_ = payout_type_has(kThirdVector, run_.payout_type);
  if (run_.required_axes[5] == 1 && sm_.max_ax3_incr > 0 && run_.yaw_arm != 0)
    largest_yaw_move_ =
        std::fabs(run_.axis_factors[5]) * sm_.max_ax3_incr + 0.5 / sm_.axis_resolutions[5];
  // The resolutions stay those the machine file set for the whole run, and
  // so do the cycle, its repeat and the mandrel's offsets.
  quotients_.use(sm_.axis_resolutions);
  const AxisArray& f = run_.axis_factors;
  repeat_ = (run_.cycle - 1) * run_.repeat_rotation * f[0];
  mandrel_base_ = sm_.axis_offsets[0] + repeat_ - run_.angle_offset * f[0];
  freeze_template_lookup(session_);
  const ExpandBlock blocks = [this](int code) { SM_PRGLIN(session_, code); };
  std::string_view line;
  long counter = 0;
  PayRecord record;
  for (k_ = 1; k_ <= count_; ++k_) {
    run_.point_index = k_;
    // A read error or an unreadable point ends the run: the program would be cut short.
    // The line is a view into the reader, taken apart before the next line is read; the
    // running length has no part in a move.
    if (read_pay_line(pay_, line, anr_, blocks) != ReadStatus::ok) return read_error();
    // A type that is not valid is told of at every point, as the reader does.
    bool plain = false;
    const int parsed =
        third_vector_
            ? parse_point_record(counter, pay_, line, *third_vector_, record, plain)
            : parse_pay_record(session_, counter, pay_, line, run_.payout_type, record, false);
    if (parsed != 0) return read_error();
    const int status = point(record, plain);
    if (status < 0) return -1;
    if (status == 1) break;
  }
  run_.point_index = 0;
  thaw_template_lookup(session_);
  finish_dump_csv(session_);
  // Each cycle written out turns the mandrel on by the file's own turn: the
  // scanned rotation where the file ends on it, else the turn from its
  // first point (not from the mandrel's zero, where the first point sets
  // the angle).
  // The next cycle starts from the first point's turn again, the repeat
  // adding the cycles before.
  if (expand_ && run_.cycle == 1) {
    const bool on_rotation =
        mandrel_.mesh_mandrel == 0 && payout_ends_on_net_rotation(session_, run_.payout_type);
    run_.repeat_rotation =
        on_rotation ? run_.total_rotation : run_.sum_mandrel - first_sum_mandrel_;
  }
  if (expand_) run_.sum_mandrel = first_sum_mandrel_;
  return 0;
}

int PointLoop::point(const PayRecord& record, bool plain) {
  const int type = run_.machine_type;
  Vec3 C = record.fibre;
  Vec3 D = record.direction;
  Vec3 N = record.third;
  Vec3 E = record.eye;
  double free_length = record.free_length;
  // The fibre turns with its contact point and its eye: a direction left
  // as read would lean the eye and place the eye of types 1 and 9 along a
  // line that no longer joins them.
  if (mandrel_.pay_transform_on == 1) {
    C = vec::row_times(C, mandrel_.pay_transform);
    D = vec::row_times(D, mandrel_.pay_transform);
    N = vec::row_times(N, mandrel_.pay_transform);
    E = vec::row_times(E, mandrel_.pay_transform);
  }
  if (anr_.anr10_flag != 0) {
    anr_.anr10_flag = 0;
    anr_.anr_run_length = 0;
    if (run_counter_ > 0) {
      run_counter_ = 0;
      if (write_point(held_increments_, false, true) < 0) return -1;
    }
  }
  if (sm_.nc_no_merge == 1) anr_.anr_run_length = 0;
  run_.previous_angles = run_.angles;
  run_.previous_positions = run_.positions;

  if ((type == 1 || type == 9) && !JPID(session_, kPostFirstPoint, run_.payout_type))
    line_circle_intersection(C, D, run_.payout_radius, E, free_length);
  // Plain numbers are finite; a turn, the clearance cylinder or a normal
  // worked out may not leave them so.
  bool finite = plain && mandrel_.pay_transform_on != 1 && type != 1 && type != 9;
  if (mandrel_.mesh_mandrel == 0) {
    const std::span<const ProfileRow> profile(mandrel_.MAN);
    Vec3 tangent{};
    if (normal_read_) {
      segments_->normal(session_, N, tangent, C);
      finite = false;
    } else {
      // Only whether the normal is finite can tell: the search runs for its
      // messages, and a normal sure to be finite is left out. Past the
      // transform's check nothing reads the stand-in.
      const int segment = segments_->find(session_, C);
      if (segment >= 0 && segment != sure_segment_ && normal_sure_finite(profile, segment))
        sure_segment_ = segment;
      if (segment < 0 || segment == sure_segment_) {
        N = {0.0, 1.0, 0.0};
      } else {
        normal_on_segment(N, tangent, C, profile, segment);
        finite = false;
      }
    }
  }

  Vec3 P{};
  Vec3 R{};
  int status = 0;
  if (type == 2) {
    payout_eye_angles(session_, C, D, run_.eye_payout_radius, run_.end_planes[0],
                      run_.end_planes[1], P, R, free_length, status);
  } else if (type == 11 || type == 15) {
    P = run_.positions;
    R = run_.angles;
    payout_eye_transform(session_, E, D, N, run_.rotation_centre[0], run_.rotation_centre[1],
                         run_.yaw_arm, sm_.eye_yaw_limit, type, P, R, status);
  } else {
    double kappa = 0;
    (*transform_)(session_, P, R, kappa, run_.twist, E, D, N, C, status, finite);
  }
  if (status != 0) return -1;
  // Only a template field reads the free fibre length.
  if (free_length_written_) run_.free_fibre_length = distance(E, C);
  // Only the robot modes correct the head.
  if (sm_.kuka_mode >= 1 && sm_.kuka_mode <= 5)
    apply_head_corrections(sm_.kuka_mode, P, R, run_.datum_x, run_.rotary_offsets);
  run_.positions = P;
  run_.angles = R;

  const bool first_file = run_.pay_item_index == 1;
  if (k_ == 1 && first_file) {
    run_.eye_range = {P[0], P[1], P[2], P[0], P[1], P[2]};
  } else {
    for (int i = 0; i < 3; ++i) {
      run_.eye_range[static_cast<std::size_t>(i)] =
          std::min(run_.eye_range[static_cast<std::size_t>(i)], P[static_cast<std::size_t>(i)]);
      run_.eye_range[static_cast<std::size_t>(i + 3)] =
          std::max(run_.eye_range[static_cast<std::size_t>(i + 3)], P[static_cast<std::size_t>(i)]);
    }
  }

  const Vec3& R0 = run_.previous_angles;
  double dA = R[0] - R0[0];
  double dB = R[1] - R0[1];
  if (anr_.anr15_flag != 0) {
    const std::string text =
        format_values("(1X,A,I8,I8,3G15.7)", {"correction AB", k_, run_.spf_line, R0[0], dA, D[2]})
            .value_or(" correction AB");
    session_.program.log.write_line(text);
    dA -= std::copysign(kTwoPi, dA);
    dB -= std::copysign(kPi, dB);
    anr_.anr15_flag = 0;
  } else {
    if (std::fabs(dA) > kPi) dA -= std::copysign(kTwoPi, dA);
    if (std::fabs(dB) > kPi) dB -= std::copysign(kTwoPi, dB);
  }
  if (session_.post.kinematics.dump_kinematics != 0) write_dump_csv(session_, k_, R, P, E, C, D, N);
  last_point_ = k_ == count_;
  const double yaw_from = run_.yaw_position;
  const double yaw_to = yaw_target(R[2]);
  const double dC = yaw_to - yaw_from;
  run_.yaw_position = yaw_to;
  if (k_ == 1 && run_.cycle == 1) run_.start_yaw = yaw_to;

  int steps = 1;
  if (run_.required_axes[5] == 1 && k_ != 1 && sm_.max_ax3_incr > 0 && run_.yaw_arm != 0) {
    // As many steps as keep each within the largest: not a thousandth over.
    const double n = std::fabs(dC) / sm_.max_ax3_incr;
    if (n > 1 && n < static_cast<double>(INT_MAX)) steps = static_cast<int>(std::ceil(n));
  }
  const Vec3& P0 = run_.previous_positions;
  Vec3 from = P0;
  // A point of one step, nearly every point, divides by 1: those divisions are left out.
  const bool one_step = steps == 1;
  for (int i = 1; i <= steps; ++i) {
    const double f = one_step ? 1.0 : static_cast<double>(i) / steps;
    Step step{{P0[0] + f * (P[0] - P0[0]), P0[1] + f * (P[1] - P0[1]), P0[2] + f * (P[2] - P0[2])},
              one_step ? dA : dA / steps,
              one_step ? dB : dB / steps,
              dB,
              i == steps ? yaw_to : yaw_from + f * dC,
              i == steps,
              steps > 1};
    // Only a robot's feed runs along the straight line between steps.
    if (sm_.kuka_mode != 0) feed_.linear_move_length = distance(step.positions, from);
    from = step.positions;
    const int result = move(step);
    if (result != 0) return result;
  }
  return 0;
}

void PointLoop::take_into_ranges(const AxisArray& values, bool start) {
  for (int j = 0; j < kAxisCount; ++j) {
    double& low = run_.axis_range[static_cast<std::size_t>(j)];
    double& high = run_.axis_range[static_cast<std::size_t>(j + 6)];
    const double v = values[static_cast<std::size_t>(j)];
    if (start) {
      low = high = v;
    } else {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
}

int PointLoop::move(const Step& step) {
  const int type = run_.machine_type;
  const AxisArray& f = run_.axis_factors;
  const AxisArray& offsets = sm_.axis_offsets;
  const Vec3& P = step.positions;
  double cx = 0;
  double cy = 0;
  // The fibre leaves the payout ring where it bears on it, along its own
  // direction in the ring's plane: the carriage stands that far behind it.
  if (type == 8 || type == 9)
    cx = run_.ring_radius * std::cos(run_.previous_angles[1] + step.roll_change);
  if (run_.required_axes[5] == 1 && type != 15) {
    cx -= run_.yaw_arm * std::sin(step.yaw);
    cy = -(1 - std::cos(step.yaw)) * run_.yaw_arm;
  }
  const bool later_item_start = k_ == 1 && run_.cycle == 1 && run_.pay_item_index > 1;
  if (k_ == 1 && run_.cycle > 1) {
    // A later cycle starts from the first cycle's start, where the cycle
    // before left the sum; the repeat below turns it on by the cycles before.
  } else if (k_ == 1 && sm_.kuka_mode == 0 && JPID(session_, kPostFirstPoint, run_.payout_type))
    run_.sum_mandrel = 0;
  else if (later_item_start)
    run_.sum_mandrel = run_.angles[0];  // the payout's own angle, whatever the items before did
  else
    run_.sum_mandrel += step.d_mandrel;
  run_.sum_roll += step.d_roll;
  if (anr_.anr06_flag != 0) {
    if (run_.sum_roll > kPi)
      run_.sum_roll -= kTwoPi;
    else if (run_.sum_roll < -kPi)
      run_.sum_roll += kTwoPi;
    anr_.anr06_flag = 0;
  }
  AxisArray values{mandrel_base_ + f[0] * run_.sum_mandrel,
                   (cx + P[0]) * f[1] + run_.carriage_offset,
                   (P[1] + run_.eye_length + cy) * f[2] + offsets[4],
                   P[2] * f[3] + offsets[5],
                   offsets[1] + run_.sum_roll * f[4],
                   step.yaw * f[5] + offsets[2]};

  // A hoop point counts once: not again while a merge run holds its points back.
  if (anr_.anr08_flag != 0 && run_counter_ == 0) {
    if (run_.hoop_count < kMaxHoopCount)
      ++run_.hoop_count;
    else
      session_.program.log.write_line("NNHP count exeeds 10");
  }
  if (anr_.anr08_flag != 0) {
    const std::size_t which = run_.hoop_count % 2 == 1 ? 0 : 1;
    run_.hoop_text = sm_.anr08_hoop_action_texts[which].substr(
        0, static_cast<std::size_t>(std::max(0, sm_.anr08_text_lengths[which])));
  } else {
    run_.hoop_text.clear();
  }

  const AxisArray& resolution = sm_.axis_resolutions;
  const bool first_file = run_.pay_item_index == 1;
  if (k_ == 1) {
    if (!on_the_grids(values, false)) return -1;
    const std::optional<double> start_angle =
        later_item_start ? turn_on_to_start(values[0]) : std::nullopt;
    // Turned on to the item's start, the mandrel may pass what its grid holds.
    if (start_angle && !on_the_grids(values, false)) return -1;
    start_mandrel_value_ = values[0];
    first_sum_mandrel_ = run_.sum_mandrel;
    if (run_.cycle == 1) run_.exact_start_values = values;
    take_into_ranges(values, first_file);
    for (int j = 0; j < kAxisCount; ++j)
      values[static_cast<std::size_t>(j)] = value_on_grid(values[static_cast<std::size_t>(j)],
                                                          resolution[static_cast<std::size_t>(j)]);
    if (start_angle) values[0] = *start_angle;
    if (run_.cycle == 1) {
      if (later_item_start)
        check_lead_move(session_, run_.last_output_values,
                        {cx + P[0], P[1] + cy, P[2], run_.sum_roll, step.yaw});
      keep_lead_item(session_);
      run_.axis_start_values = values;
      for (int j = 0; j < kAxisCount; ++j)
        run_.start_move[static_cast<std::size_t>(j)] =
            values[static_cast<std::size_t>(j)] -
            run_.last_output_values[static_cast<std::size_t>(j)];
      if (!start_moves_fit()) return -1;
      run_.last_output_values = values;
    }
    // A later cycle's first point is where the cycle before ended, as
    // demanded; the machine stands where that cycle's last move put it,
    // and any difference goes into the next move written.
    run_.axis_values = values;
    run_.start_winding_time = feed_.winding_time;
    return run_.items.back().repeated == 1 ? 1 : 0;
  }

  take_into_ranges(values, false);
  const bool last = last_point_ && step.last_of_point;
  if (last) {
    // From the start on the grid: every circuit then turns the mandrel by
    // its scanned rotation on the grid, and repeated circuits do not creep.
    // A file that comes back to run again from its sub program (on a mesh,
    // or a path complete as generated) turns the mandrel by its own turn on
    // the grid from its start on the grid, the same every run: an end rounded
    // from the unrounded start could turn each run a step more, and the runs
    // would drift. Written out, nothing repeats: each cycle ends its
    // rotation on from the cycle's own start as demanded, not rounded.
    // What the run demands, unrounded, from the item's unrounded start: the
    // main program makes up for what the grid leaves of it over many runs.
    AxisArray exact = values;
    if (mandrel_.mesh_mandrel == 0 && payout_ends_on_net_rotation(session_, run_.payout_type)) {
      values[0] = run_.total_rotation * f[0] +
                  (expand_ ? start_mandrel_value_ : run_.axis_start_values[0] + repeat_);
      exact[0] = run_.total_rotation * f[0] + start_mandrel_value_;
    } else if (!expand_ && run_.return_flags != std::array<int, kAxisCount>{}) {
      values[0] += run_.axis_start_values[0] - start_mandrel_value_;
    }
    if (sm_.kuka_mode == 0 || sm_.kuka_mode == 5)
      for (std::size_t j = 0; j < values.size(); ++j)
        if (run_.return_flags[j] == 1) {
          values[j] = run_.axis_start_values[j];
          exact[j] = run_.exact_start_values[j];
        }
    AxisArray& demanded = run_.items.back().exact_run_motion;
    for (std::size_t j = 0; j < demanded.size(); ++j)
      demanded[j] = exact[j] - run_.exact_start_values[j];
    // Where the main program makes up for the rounding of runs that repeat,
    // a run turns the mandrel no further than it demands: the corrections
    // turn it on.
    if (!expand_ && run_.return_flags != std::array<int, kAxisCount>{} &&
        run_.payout_type != kIncrementsPayoutType && block_calls_and_moves(session_, 3))
      values[0] = lagging_run_end(values[0], run_.axis_start_values[0], demanded[0],
                                  run_.last_output_values[0], resolution[0]);
  }
  AxisArray increments{};
  if (!values_on_grids(values, increments)) return -1;
  // A block turns the eye's yaw no further than its largest step: where the
  // motion held back from the points not written would go further with this
  // one, the point held back last is written first.
  if (held_back_ && std::fabs(increments[5]) > largest_yaw_move_) {
    if (write_point(held_back_increments_, false, true) < 0) return -1;
    if (!values_on_grids(values, increments)) return -1;
  }
  if ((anr_.anr13_flag != 0 && increments[0] >= 0) || (anr_.anr12_flag != 0 && increments[0] < 0))
    increments[0] = 0;

  const AxisArray no_limits{};
  int moving = split_axis_increments(increments, values, run_.last_output_values,
                                     last ? no_limits : sm_.axis_small_move_limits);
  moving -= hold_unwritten(increments, values, last);
  run_.axis_values = values;
  if (!(last && moving == 0)) {
    const auto& held = anr_.anr_axis_flags;
    if ((held[0] | held[1] | held[2] | held[3] | held[4] | held[5]) != 0) {
      for (int j = 0; j < kAxisCount; ++j)
        if (held[static_cast<std::size_t>(j)] != 0) increments[static_cast<std::size_t>(j)] = 0;
      anr_.anr_axis_flags = {};
    }
    // The head quaternion depends on the eye axes alone: while they stand
    // still it is the one worked out last (a failure is worked out again,
    // so that its message comes each time).
    if (!quaternion_known_ || values[4] != quaternion_axes_[0] ||
        values[5] != quaternion_axes_[1]) {
      quaternion_known_ = head_quaternion_from_axes(session_, values[4], values[5]) == 0;
      quaternion_axes_ = {values[4], values[5]};
    }
    if (anr_.anr_run_length != 0) {
      ++run_counter_;
      // The file's last point ends any merge run: holding it back would lose
      // its motion and the end of the sub program.
      if (run_counter_ < anr_.anr_run_length && !last) {
        held_increments_ = increments;
        hold_back(increments, step.last_of_point);
        return 0;
      }
      anr_.anr_run_length = 0;
      run_counter_ = 0;
    }
  }
  if (moving == 0 && !last) {
    hold_back(increments, step.last_of_point);
    return 0;
  }
  if (mandrel_.mesh_mandrel == 0 && increments[0] == 0 && !last && !step.split) {
    hold_back(increments, step.last_of_point);
    return 0;
  }
  return write_point(increments, last, true) < 0 ? -1 : 0;
}

// Where the eye-yaw axis goes for the eye's yaw psi (within the limit):
// psi, or psi whole turns on, whichever lies nearest where the axis stands
// and within the limit. The axis never jumps a turn, and where the nearer
// way round would carry it past its limit it turns the other way, the text
// window saying where. At the file's last point an axis that returns goes
// back to its start the way it came.
double PointLoop::yaw_target(double psi) {
  const double from = run_.yaw_position;
  if (last_point_ && k_ != 1 && run_.return_flags[5] == 1 &&
      (sm_.kuka_mode == 0 || sm_.kuka_mode == 5))
    return run_.start_yaw;
  const double limit = sm_.eye_yaw_limit;
  const double nearest = std::round((from - psi) / kTwoPi);
  const double lowest = std::ceil((-limit - psi) / kTwoPi);
  const double highest = std::floor((limit - psi) / kTwoPi);
  // A yaw the head's solution put past the limit has no turn within it.
  if (!(lowest <= highest)) return nearest == 0 ? psi : psi + nearest * kTwoPi;
  const double turns = std::clamp(nearest, lowest, highest);
  const double to = turns == 0 ? psi : psi + turns * kTwoPi;
  if (turns != nearest && run_.cycle == 1) {
    const double factor = run_.axis_factors[5];
    const double offset = sm_.axis_offsets[2];
    const auto value = [&](double yaw) {
      return std::string(trim_blanks(format_real("(F15.3)", yaw * factor + offset).value_or("")));
    };
    text_window_write(session_, "Item " + std::to_string(run_.pay_item_index) + ": the eye yaw " +
                                    std::string(trim_blanks(sm_.axis_labels[2])) + " flips from " +
                                    value(from) + " to " + value(to) + " at point " +
                                    std::to_string(k_) + " of " +
                                    run_.items.back().payout_file_name +
                                    ", the long way round within its limits");
  }
  return to;
}

// A later item starts on its payout's mandrel angle, reached from where the
// machine stands by less than a turn the way the mandrel last turned, so that
// the fibre held from the item before never slackens. The item's angles take
// the whole turns that adds; its start, on the grid, is the result.
std::optional<double> PointLoop::turn_on_to_start(double& angle) {
  const double factor = run_.axis_factors[0];
  const double resolution = sm_.axis_resolutions[0];
  const long long turn = round_half_away(kTwoPi * std::fabs(factor) * resolution);
  if (turn <= 0) return std::nullopt;
  const long long from = round_half_away(run_.last_output_values[0] * resolution);
  const long long target = round_half_away(angle * resolution);
  long long ahead = (target - from) % turn;
  if (run_.mandrel_sense >= 0 && ahead < 0) ahead += turn;
  if (run_.mandrel_sense < 0 && ahead > 0) ahead -= turn;
  const long long start = from + ahead;
  const double turns = static_cast<double>(start - target) / resolution;
  angle += turns;
  run_.sum_mandrel += turns / factor;
  return static_cast<double>(start) / resolution;
}

// Each axis value and its move from the last output on the axis's grid, or
// false after on_the_grids's refusal. Nearly every point counts fewer steps
// than int holds on every axis, where nothing can be refused: the value and
// the last output are rounded once each, and a count the axis had last time
// takes its quotient from then.
bool PointLoop::values_on_grids(AxisArray& values, AxisArray& increments) {
  const AxisArray& resolution = sm_.axis_resolutions;
  const AxisArray& last = run_.last_output_values;
  std::array<GridSteps, kAxisCount> steps{};
  bool small = true;
  // An axis the machine lacks, or one standing still, repeats its value and
  // last output: its steps are those it had.
  for (std::size_t i = 0; i < steps.size(); ++i)
    small &= standing_[i].steps(values[i], last[i], resolution[i], steps[i]);
  if (!small) {
    // Past int, as a long winding's mandrel goes after some 6,000 turns,
    // the values may still count well inside their limit and the moves
    // inside int: then nothing can be refused, and each is rounded in 64
    // bits.
    std::array<FarGridSteps, kAxisCount> far{};
    bool fits = true;
    for (std::size_t i = 0; i < far.size(); ++i)
      fits &= far_grid_steps(values[i], last[i], resolution[i], far[i]);
    if (fits) {
      for (std::size_t i = 0; i < far.size(); ++i) {
        increments[i] = static_cast<double>(far[i].move) / resolution[i];
        values[i] = static_cast<double>(far[i].value) / resolution[i];
      }
      return true;
    }
    if (!on_the_grids(values, true)) return false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      increments[i] = static_cast<double>(grid_steps_between(last[i], values[i], resolution[i])) /
                      resolution[i];
      values[i] = value_on_grid(values[i], resolution[i]);
    }
    return true;
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    increments[i] = quotients_.move(i, steps[i].move);
    values[i] = quotients_.value(i, steps[i].value);
  }
  return true;
}

// Whether every axis value, and its move from the last output where one is
// written, goes on its output grid: a value past its limit, a move of more
// grid steps than 32 bits count, or a value that is not a number, stops the
// run naming the axis and the point.
bool PointLoop::on_the_grids(const AxisArray& values, bool with_increments) {
  const AxisArray& resolution = sm_.axis_resolutions;
  for (int n = 1; n <= kAxisCount; ++n) {
    const std::size_t i = static_cast<std::size_t>(kAxisMap[static_cast<std::size_t>(n - 1)] - 1);
    const double value = values[i];
    const GridFit fit = value_fit(value, resolution[i]);
    if (fit != GridFit::fits) {
      refuse_off_grid(n,
                      fit == GridFit::not_a_number ? "value is not a number"
                                                   : "value too large for its output grid",
                      "value", value);
      return false;
    }
    if (!with_increments) continue;
    const long long steps = grid_steps_between(run_.last_output_values[i], value, resolution[i]);
    if (move_steps_fit(steps) != GridFit::fits) {
      refuse_off_grid(n, "move too large for its output grid", "move",
                      value - run_.last_output_values[i]);
      return false;
    }
  }
  return true;
}

// Moves the program would not show are held back like small moves, so that
// they go into the next move written: an axis the program does not write
// for this payout (the eye roll switched off), and below the least move
// (kMoveThreshold) one whose "$NUL-INCREMENTS-OK" is 0, except in the line
// that ends the file, which writes them. Returns the number of axes held.
int PointLoop::hold_unwritten(AxisArray& increments, AxisArray& values, bool last) {
  int held = 0;
  for (int n = 1; n <= kAxisCount; ++n) {
    const std::size_t i = static_cast<std::size_t>(kAxisMap[static_cast<std::size_t>(n - 1)] - 1);
    const double move = increments[i];
    if (move == 0.0) continue;
    const bool shown = n != 2 || run_.required_axes[4] != 0;
    const bool null_ok = sm_.axis_null_increments_ok[static_cast<std::size_t>(n - 1)] != 0;
    if (shown && (last || move_written(move, null_ok))) continue;
    increments[i] = 0.0;
    values[i] = run_.last_output_values[i];
    ++held;
  }
  return held;
}

// The start move of each axis, where a template writes it, on its grid.
bool PointLoop::start_moves_fit() {
  if (!start_move_written_) return true;
  for (int n = 1; n <= kAxisCount; ++n) {
    const std::size_t i = static_cast<std::size_t>(kAxisMap[static_cast<std::size_t>(n - 1)] - 1);
    const double move = run_.start_move[i];
    if (move_fit(move, sm_.axis_resolutions[i]) != GridFit::fits) {
      refuse_off_grid(n, "start move too large for its output grid", "move", move);
      return false;
    }
  }
  return true;
}

void PointLoop::refuse_off_grid(int n, const std::string& what, const char* quantity,
                                double number) {
  const std::string label(trim_blanks(sm_.axis_labels[static_cast<std::size_t>(n - 1)]));
  show_error_text(session_, "NC axis " + what + ", no NC program written\naxis " + label +
                                ", point " + std::to_string(k_) + ", " + quantity + " " +
                                format_values("(G0)", {number}).value_or(""));
}

// The sub program starts with the first line written: the marker moves on
// to the next point only when no step of this one was written.
void PointLoop::not_written(bool last_step_of_point) {
  if (first_marker_ == k_ && last_step_of_point) ++first_marker_;
}

// A point not written: its motion goes into the next line written.
void PointLoop::hold_back(const AxisArray& increments, bool last_step_of_point) {
  held_back_ = true;
  held_back_increments_ = increments;
  not_written(last_step_of_point);
}

int PointLoop::write_point(AxisArray increments, bool last_line, bool may_reverse) {
  bool reverses = false;
  if (may_reverse && sm_.axis_reverse_nc_mod == 1 && k_ != first_marker_) {
    for (int j = 1; j < kAxisCount; ++j)
      if (run_.required_axes[static_cast<std::size_t>(j)] != 0 &&
          increments[static_cast<std::size_t>(j)] *
                  run_.last_increments[static_cast<std::size_t>(j)] <
              0)
        reverses = true;
  }
  if (reverses) {
    // The mandrel-only line never turns the mandrel against the move: both
    // lines keep the sign of the mandrel increment.
    const double dA = increments[0];
    const double resolution = sm_.axis_resolutions[0];
    double first = 0;
    if (std::fabs(dA) >= 1.0) {
      first = std::copysign(1.0, dA);
    } else {
      text_window_write(session_, "post-processing errors for axis_reverse_nc_mod");
      first = on_grid(dA / 2, resolution);
    }
    if (first != 0) {
      AxisArray mandrel_only{};
      mandrel_only[0] = first;
      run_.held_move = increments;
      run_.held_move[0] = on_grid(dA - first, resolution);
      if (emit(mandrel_only, false) < 0) return -1;
      increments = run_.held_move;
      run_.held_move = {};
    }
  }
  return emit(increments, last_line);
}

int PointLoop::emit(const AxisArray& increments, bool last_line) {
  const bool first_move = k_ == first_marker_;
  feed_.axis_increments = increments;
  const int status = session_.post.sm.feed_calc_method == 1
                         ? nc_feed_rate_method1(session_, first_move ? 1 : 0)
                         : nc_feed_rate(session_, first_move ? 1 : 0);
  if (status < 0) return -1;
  run_.move_time = feed_.winding_time - run_.previous_winding_time;
  if (feed_.velocity_scratch.records.size() >= kVelocityRecordsInMemory)
    spill_velocity_records(session_);

  bool end_follows = false;
  // The line that ends the file writes every move it holds, however small.
  run_.closing_move = last_line;
  if (first_move && (!expand_ || run_.cycle == 1)) {
    SM_PRGLIN(session_, 4);
    first_marker_ = 0;
    end_follows = last_line && last_cycle();
  } else if (last_line && last_cycle()) {
    SM_PRGLIN(session_, 2);
  } else if (count_moving(increments) > 0) {
    SM_PRGLIN(session_, 1);
  }
  run_.closing_move = false;
  held_back_ = false;
  run_.last_increments = increments;
  anr_.anr08_flag = 0;
  run_.previous_winding_time = feed_.winding_time;
  for (int j = 0; j < kAxisCount; ++j)
    run_.last_output_values[static_cast<std::size_t>(j)] += increments[static_cast<std::size_t>(j)];
  if (end_follows) {
    feed_.axis_increments = {};
    SM_PRGLIN(session_, 2);
  }
  return nc_output_stopped(session_) ? -1 : 0;
}

}  // namespace

int process_points(Session& session, RecordReader& pay) {
  PointLoop loop(session, pay);
  const int status = loop.run();
  thaw_template_lookup(session);
  return status;
}

}  // namespace wyndra
