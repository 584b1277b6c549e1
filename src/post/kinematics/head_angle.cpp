/*
 * Turns an angle entered in degrees into radians, repeating the prompt until the entry lies in the
 * range of the given machine type.
 */
#include "post/kinematics/head_angle.h"

#include "base/value_dialog.h"
#include "post/kinematics/kinematics_math.h"

namespace wyndra {
namespace {

constexpr int kPlaneInclinationPrompt = 131;
constexpr int kTransformAnglePrompt = 132;
constexpr int kRealValue = 0;

// Asks with the value shown; Cancel leaves the value as shown.
double ask(Session& session, int prompt, double shown) {
  int status = 0;
  ask_value(session, kRealValue, prompt, 0, 1, shown, status, 0);
  return shown;
}

}  // namespace

double ask_head_angle(Session& session, int machine_type) {
  if (machine_type == 12) {
    double value = 0.0;
    for (;;) {
      value = ask(session, kPlaneInclinationPrompt, value);
      // An entry outside the range is clamped and shown again, not returned: 60 comes back as 45,
      // and accepting or cancelling that ends the loop.
      if (value < -45.0)
        value = -45.0;
      else if (value > 45.0)
        value = 45.0;
      else
        return value / kinematics::kDegreesPerRadian;
    }
  }
  if (machine_type == 6 || machine_type == 7) {
    // Both fallbacks pass the range test below, so Cancel ends the loop.
    const double fallback = machine_type == 6 ? 90.0 : 45.0;
    for (;;) {
      const double value = ask(session, kTransformAnglePrompt, fallback);
      if (value > 19.9 && value <= 90.0) return value / kinematics::kDegreesPerRadian;
    }
  }
  return 0.0;
}

}  // namespace wyndra
