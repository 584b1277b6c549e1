#include "payout/creation/eye_placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/angle_constants.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/session.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "payout/creation/payout_run.h"
#include "payout/envelope_intersection.h"
#include "payout/payout_types.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kMsgEnvelopeError = 95;  // "Envelope error, check envelope"
constexpr int kMsgStoreFull = 99;
constexpr int kTrimLimit = 5;
constexpr double kMeridianOfZ = kHalfPi;  // a turning point on the Z axis

// The mirror in the meridian plane of the turning point h: X kept, the
// angle about the axis reflected about h's meridian. The plane is worked out
// once for the whole return half.
class MeridianMirror {
 public:
  explicit MeridianMirror(const Vec3& h) {
    const double a = h[1] == 0.0 ? kMeridianOfZ : std::atan(h[2] / h[1]);
    u_ = std::cos(a);
    v_ = std::sin(a);
  }
  Vec3 image(const Vec3& q) const {
    const double along = q[1] * u_ + q[2] * v_;
    return {q[0], 2.0 * along * u_ - q[1], 2.0 * along * v_ - q[2]};
  }

 private:
  double u_ = 0;
  double v_ = 0;
};

std::span<const ProfileRow> envelope_rows(const MandrelState& mandrel) {
  return {mandrel.envelope_profile.data(),
          static_cast<std::size_t>(std::clamp(mandrel.envelope_count, 0, kProfileCapacity))};
}

std::string f3(double value) {
  return format_real("(F0.3)", value).value_or("");
}

// The points of a circuit whose fibres meet no envelope, and what the
// envelope lacks for them: the envelope must reach as far along X, at its
// end's radius, as the furthest of them; a fibre that never reaches that
// radius needs the end closed.
class EnvelopeMisses {
 public:
  explicit EnvelopeMisses(std::span<const ProfileRow> rows) : rows_(rows) {}

  void add(int k, const Vec3& p, const Vec3& d) {
    if (count_++ == 0) {
      first_ = k;
      first_point_ = p;
    }
    const EnvelopeMiss miss = envelope_miss(rows_, p, d);
    if (miss.outside) {
      ++outside_;
      return;
    }
    End& end = miss.end == &rows_.back() ? high_ : low_;
    end.row = miss.end;
    if (!miss.reach_x) {
      end.never = true;
    } else if (!end.reach || (miss.end == &rows_.back() ? *miss.reach_x > *end.reach
                                                        : *miss.reach_x < *end.reach)) {
      end.reach = miss.reach_x;
    }
  }

  std::string text() const {
    const std::string point = "point " + std::to_string(first_) + " (X " + f3(first_point_[0]) +
                              ", R " + f3(std::hypot(first_point_[1], first_point_[2])) + ")";
    if (rows_.size() < 2) return "the mandrel has no clearance envelope for the eye of " + point;
    std::string text = count_ == 1 ? "the fibre from " + point + " meets no envelope"
                                   : "the fibres from " + std::to_string(count_) +
                                         " points meet no envelope, the first from " + point;
    if (outside_ > 0)
      text += count_ == 1 ? "; it lies outside the envelope"
                          : "; " + std::to_string(outside_) + " lie outside the envelope";
    for (const End* end : {&low_, &high_}) {
      if (!end->row) continue;
      text += "; the envelope ends at X " + f3(end->row->x);
      if (end->reach) text += " and must reach X " + f3(*end->reach) + " at R " + f3(end->row->r);
      if (end->never)
        text += std::string(end->reach ? ", and" : " and must") +
                " close there, as a fibre never " + "reaches its R " + f3(end->row->r);
    }
    return text;
  }

 private:
  // An end of the envelope fibres run out past.
  struct End {
    const ProfileRow* row = nullptr;
    std::optional<double> reach;
    bool never = false;
  };
  std::span<const ProfileRow> rows_;
  int count_ = 0;
  int first_ = 0;
  Vec3 first_point_{};
  int outside_ = 0;
  End low_;
  End high_;
};

// One payout point on its way to the scratch payout.
struct Written {
  Vec3 fibre{};
  Vec3 direction{};
  Vec3 eye{};
};

class EyePlacement {
 public:
  EyePlacement(Session& session, PayoutRun& run) : session_(session), run_(run) {}

  int run() {
    PayoutState& path = session_.payout;
    const CircuitRecord circuit = path.circuit_table[static_cast<std::size_t>(path.path_count)];
    first_ = circuit.first;
    n_ = circuit.count;
    const bool complete = JPID(session_, kCompletePath, session_.program.winding_type);
    const int m = complete ? n_ : 2 * n_ - 1;
    type_ = session_.program.winding_type;

    // Each record is kept as its text reads back: the payout written
    // later holds these values, rounded to their fields. The fibre point,
    // the direction and the running length go to their slots at once; the
    // eyes wait for the count, which places them. A record's slot is never
    // beyond the point it came from, so the points still to come are not
    // written over, but the return half reads the points again backwards:
    // it reads them from a copy.
    if (m > n_) {
      const auto from = path.path_xyz.begin() + first_;
      kept_points_.assign(from, from + n_);
    }
    eyes_.clear();
    eyes_.reserve(static_cast<std::size_t>(std::max(1, m)));
    const Vec3 p1 = point(1);
    const Vec3 d1 = path.circuit_start_dir[static_cast<std::size_t>(path.path_count)];
    const std::optional<Vec3> e1 = payout_eye(session_, run_, p1, d1);
    if (!e1) return refuse_from(1, m, MeridianMirror(m > n_ ? point(n_) : Vec3{}));
    if (!write({p1, d1, *e1}, false)) return -1;
    if (n_ == 1) {
      hoop_written_ = true;
      run_.hoop_record = 1;
    }

    const PayoutOptions& options = run_.options;
    const MeridianMirror mirror(m > n_ ? point(n_) : Vec3{});
    Vec3 image_before{};  // the image of the return half's point before
    for (int k = 2; k <= m; ++k) {
      Vec3 p;
      Vec3 step;
      if (k <= n_) {
        p = point(k);
        step = vec::sub(p, point(k - 1));
      } else {
        if (k == n_ + 1) image_before = mirror.image(point(n_));
        p = mirror.image(point(2 * n_ - k));
        step = vec::sub(p, image_before);
        image_before = p;
      }
      pending_ += vec::norm(step);
      Vec3 d = vec::unit(step);
      const bool last = k == m;
      // The turning point the return half mirrors about is the hoop: every
      // filter keeps it, or the payout would turn short of it.
      const bool turning = m > n_ && k == n_;
      if (last) {
        d = circumferential_tangent(p, run_.turn_sense);
      } else if (!options.no_filter && !turning) {
        const bool turned = std::abs(vec::dot(d, last_.direction)) < options.filter_cosine;
        const bool far = vec::distance(p, last_.fibre) > options.filter_length;
        if (!turned && !far) continue;
      }
      const std::optional<Vec3> placed = payout_eye(session_, run_, p, d);
      if (!placed) return refuse_from(k, m, mirror);
      const Vec3& eye = *placed;
      if (!last && !options.no_reverse_filter) {
        // The angle of the last written eye is kept from its own test.
        if (!last_angle_known_) last_angle_ = axis_angle(last_.eye);
        const double angle = axis_angle(eye);
        if (!turning && wrap_step(last_angle_ - angle) * run_.turn_sense < 0.0) continue;
        if (!write({p, d, eye}, k >= n_)) return -1;
        last_angle_ = angle;
        last_angle_known_ = true;
        continue;
      }
      if (!write({p, d, eye}, k >= n_)) return -1;
    }
    if (2 * count_ > kPathCapacity) {
      warning_box_by_number(session_, kMsgStoreFull);
      return -1;
    }
    store_records();
    trim_tail();
    return 0;
  }

 private:
  // Point k of the circuit's m points has no eye: its fibre's line meets no
  // envelope. The stage ends before any file is written, saying which
  // points from it on have none and what the envelope lacks for them.
  int refuse_from(int k, int m, const MeridianMirror& mirror) {
    EnvelopeMisses misses(envelope_rows(session_.mandrel));
    for (int j = k; j <= m; ++j) {
      const Written line = fibre_line(j, m, mirror);
      std::size_t segment = run_.envelope_segment;
      if (nearest_envelope_cut(session_, envelope_rows(session_.mandrel), line.fibre,
                               line.direction, segment) == kNoEnvelopeCut)
        misses.add(j, line.fibre, line.direction);
    }
    warning_beep(session_);
    show_error_text(session_, get_message_utf8(session_, kMsgEnvelopeError) + ": " + misses.text() +
                                  ". No payout written.");
    return -1;
  }

  // Point k of the circuit's m points and the direction its fibre leaves
  // in, as the placement takes them before any filter.
  Written fibre_line(int k, int m, const MeridianMirror& mirror) const {
    const PayoutState& path = session_.payout;
    if (k == 1)
      return {point(1), path.circuit_start_dir[static_cast<std::size_t>(path.path_count)]};
    const Vec3 p = k <= n_ ? point(k) : mirror.image(point(2 * n_ - k));
    const Vec3 before = k <= n_ ? point(k - 1) : mirror.image(point(2 * n_ - k + 1));
    const Vec3 d =
        k == m ? circumferential_tangent(p, run_.turn_sense) : vec::unit(vec::sub(p, before));
    return {p, d};
  }

  const Vec3& point(int k) const {
    if (!kept_points_.empty()) return kept_points_[static_cast<std::size_t>(k - 1)];
    return session_.payout.path_xyz[static_cast<std::size_t>(first_ + k - 1)];
  }

  // Keeps the record and, once the turning point has been reached, notes
  // the hoop marker after it. A record whose text would not read back ends
  // the stage.
  bool write(const Written& w, bool turned) {
    running_ += pending_;
    pending_ = 0;
    PayRecordValues read;
    if (!pay_record_as_read(session_, text_, w.eye, w.fibre, w.direction, running_, type_, read))
      return false;
    eyes_.push_back(read.eye);
    ++count_;
    // More records than slots are refused once all are counted.
    PayoutState& path = session_.payout;
    const auto slot = static_cast<std::size_t>(count_);
    if (slot < path.path_xyz.size() && slot < path.path_normal.size() &&
        slot < path.path_value.size()) {
      path.path_xyz[slot] = read.fibre;
      path.path_normal[slot] = read.direction;
      path.path_value[slot] = read.running_length;
    }
    last_ = w;
    last_angle_known_ = false;
    if (turned && !hoop_written_) {
      hoop_written_ = true;
      run_.hoop_record = count_;
    }
    return true;
  }

  // The kept eyes into the store: the eye of fibre point i in slot
  // count + i.
  void store_records() {
    PayoutState& path = session_.payout;
    for (int i = 1; i <= count_; ++i)
      path.path_xyz[static_cast<std::size_t>(count_ + i)] = eyes_[static_cast<std::size_t>(i - 1)];
    run_.point_count = count_;
    run_.eye_base = count_;
  }

  // The last eyes may overshoot the final one against the turn: up to five
  // of them go, and the last record takes the place of the first removed.
  void trim_tail() {
    PayoutState& path = session_.payout;
    const int n = run_.point_count;
    const int base = run_.eye_base;
    auto eye = [&](int i) -> Vec3& { return path.path_xyz[static_cast<std::size_t>(base + i)]; };
    const double last_angle = axis_angle(eye(n));
    int d = 0;
    for (int j = 1; j <= kTrimLimit && n - j >= 1; ++j) {
      if (wrap_step(axis_angle(eye(n - j)) - last_angle) * run_.turn_sense >= 0.0) break;
      ++d;
    }
    if (d == 0) return;
    const auto to = static_cast<std::size_t>(n - d);
    const auto from = static_cast<std::size_t>(n);
    path.path_xyz[to] = path.path_xyz[from];
    path.path_normal[to] = path.path_normal[from];
    path.path_value[to] = path.path_value[from];
    eye(n - d) = eye(n);
    run_.point_count = n - d;
    if (run_.hoop_record > n - d) run_.hoop_record = n - d;
  }

  Session& session_;
  PayoutRun& run_;
  int first_ = 1;
  int n_ = 0;
  int type_ = 0;
  int count_ = 0;
  double running_ = 0;
  double pending_ = 0;
  bool hoop_written_ = false;
  Written last_;
  double last_angle_ = 0;  // axis_angle(last_.eye) while last_angle_known_
  bool last_angle_known_ = false;
  std::vector<Vec3> eyes_;         // each record's eye as it reads back
  std::vector<Vec3> kept_points_;  // the path's points, for a return half
  std::string text_;
};

}  // namespace

double axis_angle(const Vec3& p) {
  return std::atan2(p[2], p[1]);
}

double wrap_step(double step) {
  if (std::abs(step) > kPi) step -= step > 0.0 ? kTwoPi : -kTwoPi;
  return step;
}

Vec3 circumferential_tangent(const Vec3& p, double turn_sense) {
  const Vec3 rising = vec::unit(Vec3{0.0, -p[2], p[1]});
  return turn_sense > 0.0 ? vec::scale(rising, -1.0) : rising;
}

std::optional<Vec3> payout_eye(Session& session, PayoutRun& run, const Vec3& p, const Vec3& d) {
  if (run.options.constant_length) return vec::add(p, vec::scale(d, run.options.clearance));
  const double t =
      nearest_envelope_cut(session, envelope_rows(session.mandrel), p, d, run.envelope_segment);
  if (t == kNoEnvelopeCut) return std::nullopt;
  return vec::add(p, vec::scale(d, t));
}

int place_payout_eyes(Session& session, PayoutRun& run) {
  return EyePlacement(session, run).run();
}

}  // namespace wyndra
