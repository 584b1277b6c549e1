#include "payout/creation/eye_placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/angle_constants.h"
#include "base/log_record.h"
#include "base/session.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "payout/creation/payout_run.h"
#include "payout/envelope_intersection.h"
#include "payout/payout_types.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kMsgEnvelopeError = 95;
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
    if (!write({p1, d1, payout_eye(session_, run_, p1, d1)}, false)) return -1;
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
      const Vec3 eye = payout_eye(session_, run_, p, d);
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

Vec3 payout_eye(Session& session, PayoutRun& run, const Vec3& p, const Vec3& d) {
  const double c = run.options.clearance;
  if (run.options.constant_length) return vec::add(p, vec::scale(d, c));
  const MandrelState& mandrel = session.mandrel;
  double t = nearest_envelope_cut(session, envelope_rows(mandrel), p, d, run.envelope_segment);
  if (t == kNoEnvelopeCut) {
    if (!run.envelope_warned) {
      run.envelope_warned = true;
      warning_beep(session);
      warning_box_by_number(session, kMsgEnvelopeError);
    }
    log_record(session, "", {p[0], p[1], p[2], d[0], d[1], d[2]});
    t = c;
  }
  return vec::add(p, vec::scale(d, t));
}

int place_payout_eyes(Session& session, PayoutRun& run) {
  return EyePlacement(session, run).run();
}

}  // namespace wyndra
