// Lead moves between the items of a control file, held clear of the mandrel.

#include "post/run/lead_move_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "base/edit_format.h"
#include "base/text_output.h"
#include "post/config/sm_text.h"
#include "post/kinematics/kinematics_math.h"

namespace wyndra {
namespace {

// Points of a lead move looked at: where the eye's path runs past an
// outline's corner between two of them, the corner is looked at too.
constexpr int kLeadSamples = 512;

constexpr double kNoMandrel = -std::numeric_limits<double>::infinity();

// The outline's largest radius at `x`; kNoMandrel beyond its ends. A row
// that steps at one X (a flange's face) gives its larger radius there.
double outline_radius(std::span<const XrPoint> profile, double x) {
  double radius = kNoMandrel;
  for (std::size_t i = 1; i < profile.size(); ++i) {
    const double xa = profile[i - 1].x;
    const double xb = profile[i].x;
    if (x < std::min(xa, xb) || x > std::max(xa, xb)) continue;
    const double ra = profile[i - 1].r;
    const double rb = profile[i].r;
    radius = std::max(radius, xa == xb ? std::max(ra, rb) : ra + (rb - ra) * (x - xa) / (xb - xa));
  }
  return radius;
}

struct EyePlace {
  double x = 0;       // along the mandrel
  double radius = 0;  // from its axis
};

// Where the eye stands for the quantities: the yaw arm, the feed ring or the
// cylindrical winder's arm turned back; nothing where a robot's head moves
// it. The mandrel's turn leaves its place along the axis and its distance
// from it alone.
std::optional<EyePlace> eye_of(const Session& session, const KinematicQuantities& q) {
  const PostRunState& run = session.post.run;
  const int type = run.machine_type;
  const int kuka = session.post.sm.kuka_mode;
  if (kuka >= 1 && kuka <= 4) return std::nullopt;
  double x = q[0];
  double y = q[1];
  const double z = q[2];
  if (type == 11 || type == 15) {
    // The carriage holds the arm's angle in degrees and the cross-feed its
    // length from the centre; the yaw arm of type 15 turns it back by the
    // angle it adds at the arm's end.
    const double length = y;
    double angle = x / kinematics::kDegreesPerRadian;
    if (type == 15 && length != 0) {
      const double reach = run.yaw_arm * std::sin(q[4]) / length;
      if (std::fabs(reach) <= 1) angle += std::asin(reach);
    }
    return EyePlace{run.rotation_centre[0] - length * std::sin(angle),
                    std::fabs(run.rotation_centre[1] + length * std::cos(angle))};
  }
  if (type == 8 || type == 9) x -= run.ring_radius * std::cos(q[3]);
  if (run.required_axes[5] == 1) {
    x += run.yaw_arm * std::sin(q[4]);
    y += (1 - std::cos(q[4])) * run.yaw_arm;
  }
  return EyePlace{x, std::hypot(y, z)};
}

std::string number(double value) {
  return std::string(trim_blanks(format_real("(F15.3)", value).value_or("")));
}

}  // namespace

KinematicQuantities quantities_of_axes(const Session& session, const AxisArray& values,
                                       const KinematicQuantities& fallback) {
  const PostRunState& run = session.post.run;
  const SmValues& sm = session.post.sm;
  const AxisArray& f = run.axis_factors;
  const auto undo = [](double value, double offset, double factor, double otherwise) {
    return factor != 0 ? (value - offset) / factor : otherwise;
  };
  KinematicQuantities q{};
  q[0] = undo(values[1], run.carriage_offset, f[1], fallback[0]);
  q[1] = undo(values[2], sm.axis_offsets[4], f[2], fallback[1] + run.eye_length) - run.eye_length;
  q[2] = undo(values[3], sm.axis_offsets[5], f[3], fallback[2]);
  q[3] = undo(values[4], sm.axis_offsets[1], f[4], fallback[3]);
  q[4] = undo(values[5], sm.axis_offsets[2], f[5], fallback[4]);
  return q;
}

void check_lead_move(Session& session, const AxisArray& from,
                     const KinematicQuantities& to_quantities) {
  PostRunState& run = session.post.run;
  const LeadItem& before = run.lead_item;
  const MandrelState& mandrel = session.mandrel;
  std::vector<XrPoint> own;
  if (mandrel.mesh_mandrel == 0)
    for (int i = 0; i < mandrel.NOPNT && i < kProfileCapacity; ++i)
      own.push_back(
          {mandrel.MAN[static_cast<std::size_t>(i)].x, mandrel.MAN[static_cast<std::size_t>(i)].r});
  const bool follows = before.item == run.pay_item_index - 1;
  const std::span<const XrPoint> outlines[2] = {
      follows ? std::span<const XrPoint>(before.profile) : std::span<const XrPoint>(), own};
  const auto mandrel_radius = [&](double x) {
    return std::max(outline_radius(outlines[0], x), outline_radius(outlines[1], x));
  };
  const KinematicQuantities q0 = quantities_of_axes(session, from, to_quantities);
  const KinematicQuantities& q1 = to_quantities;
  const auto eye_at = [&](double t) {
    KinematicQuantities q{};
    for (std::size_t j = 0; j < q.size(); ++j) q[j] = q0[j] + t * (q1[j] - q0[j]);
    return eye_of(session, q);
  };
  std::optional<EyePlace> previous = eye_at(0);
  const std::optional<EyePlace> last = eye_at(1);
  if (!previous || !last || (outlines[0].empty() && outlines[1].empty())) return;
  // The eye keeps the clearance, or as much as it has at either end where
  // that is less: an end the items place nearer is theirs, not the move's.
  double wanted = run.clearance;
  if (follows) wanted = std::min(wanted, before.clearance);
  for (const EyePlace& end : {*previous, *last}) {
    const double radius = mandrel_radius(end.x);
    if (radius != kNoMandrel) wanted = std::min(wanted, end.radius - radius);
  }
  double worst = std::numeric_limits<double>::infinity();
  EyePlace worst_at{};
  double worst_mandrel = 0;
  const auto look = [&](const EyePlace& eye) {
    const double radius = mandrel_radius(eye.x);
    if (radius == kNoMandrel || eye.radius - radius >= worst) return;
    worst = eye.radius - radius;
    worst_at = eye;
    worst_mandrel = radius;
  };
  for (int i = 1; i <= kLeadSamples; ++i) {
    const std::optional<EyePlace> eye = eye_at(static_cast<double>(i) / kLeadSamples);
    if (!eye) return;
    look(*eye);
    // The outlines' corners the eye passes between the two points.
    const double low = std::min(previous->x, eye->x);
    const double high = std::max(previous->x, eye->x);
    for (const std::span<const XrPoint>& outline : outlines)
      for (const XrPoint& corner : outline) {
        if (corner.x < low || corner.x > high || high == low) continue;
        const double share = (corner.x - previous->x) / (eye->x - previous->x);
        look({corner.x, previous->radius + share * (eye->radius - previous->radius)});
      }
    previous = eye;
  }
  if (!(worst < wanted - 0.001)) return;
  const std::string item_before =
      follows ? "item " + std::to_string(before.item) + " (" + before.payout_file_name + ")"
              : "the item before";
  text_window_write(session, "Item " + std::to_string(run.pay_item_index) + " (" +
                                 run.items.back().payout_file_name + "): the lead move from " +
                                 item_before + " passes the eye " + number(worst_at.radius) +
                                 " from the mandrel axis at X " + number(worst_at.x) +
                                 ", where the mandrel reaches " + number(worst_mandrel) +
                                 " and the clearance asks " + number(worst_mandrel + wanted));
}

void keep_lead_item(Session& session) {
  PostRunState& run = session.post.run;
  const MandrelState& mandrel = session.mandrel;
  LeadItem& kept = run.lead_item;
  kept.item = run.pay_item_index;
  kept.payout_file_name = run.items.empty() ? std::string() : run.items.back().payout_file_name;
  kept.clearance = run.clearance;
  kept.profile.clear();
  if (mandrel.mesh_mandrel == 0)
    for (int i = 0; i < mandrel.NOPNT && i < kProfileCapacity; ++i)
      kept.profile.push_back(
          {mandrel.MAN[static_cast<std::size_t>(i)].x, mandrel.MAN[static_cast<std::size_t>(i)].r});
}

}  // namespace wyndra
