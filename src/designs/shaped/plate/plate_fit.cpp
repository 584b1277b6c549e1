#include "designs/shaped/plate/plate_fit.h"

#include <cmath>
#include <string>

#include "base/edit_format.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "payout/payout_point_limit.h"

namespace wyndra {
namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kSteepest = 89.99f;
// A fit that has not settled after this many passes never will in single
// precision; a winding of more points than this is no plate a machine winds.
constexpr int kMostFitPasses = 100;
constexpr std::string_view kWhat = "one plate winding";

void error_with_value(Session& session, int message, float value) {
  console_msg_real(session, message, "(F10.2)", 10, value);
}

float with_sign_of(float magnitude, float sign) {
  return std::copysign(std::fabs(magnitude), sign);
}

// int() of a float as Fortran truncates it, for values known to be in range.
int truncated(float value) {
  return static_cast<int>(value);
}

bool in_int_range(double value) {
  return std::isfinite(value) && std::fabs(value) < 1.0e9;
}

// Points of one payout file of the winding: both passes and the closing half
// turns, or one circuit a file when it winds hoops.
double points_of(const PlateParameters& p, double circuits, bool hoop) {
  if (hoop) return 2.0 * p.NPT + 1;
  return 4.0 * circuits * p.NPT + 1 + (p.IADV == 2 ? 2.0 * p.NPT : 0);
}

}  // namespace

bool check_plate_parameters(Session& session, PlateParameters& p) {
  int errors = 0;
  if (p.NPT % 2 == 0) {
    ++p.NPT;
    console_msg_int(session, 210, "(I0)", 4, p.NPT);
  }
  if (p.NPT < 7) {
    console_msg_int(session, 211, "(I0)", 4, p.NPT);
    p.NPT = 7;
  }
  if (p.IADV != 1 && p.IADV != 2) {
    warning_box_by_number(session, 75);
    p.IADV = 1;
  }
  if (!(p.THETA <= 90 && p.THETA >= -90)) {
    warning_box_by_number(session, 76);
    ++errors;
  }
  if (std::fabs(p.THETA) > kSteepest) {
    p.THETA = with_sign_of(kSteepest, p.THETA);
    p.IADV = 2;
  }
  const struct {
    float value;
    int message;
  } lengths[] = {{p.WLREQ, 212}, {p.BWID, 213}, {p.PHITE, 214}, {p.PWID, 215},
                 {p.PT, 216},    {p.CLRT, 217}, {p.CLRS, 217},  {p.CLREND, 217}};
  for (const auto& length : lengths) {
    if (length.value < 0) {
      error_with_value(session, length.message, length.value);
      ++errors;
    }
  }
  // A value that is no finite number (as a caller may hand one) is named
  // with it; none is wound.
  const struct {
    float value;
    const char* text;
  } finite[] = {{p.THETA, "Wind angle is not a finite number. THETA="},
                {p.WLREQ, "Required wind length is not a finite number. WLREQ="},
                {p.BWID, "Band width is not a finite number. BWID="},
                {p.PHITE, "Plate height is not a finite number. PHITE="},
                {p.PWID, "Plate width is not a finite number. PWID="},
                {p.PT, "Plate thickness is not a finite number. PT="},
                {p.CLRT, "Top clearance is not a finite number. CLRT="},
                {p.CLRS, "Side clearance is not a finite number. CLRS="},
                {p.CLREND, "End clearance is not a finite number. CLREND="},
                {p.XSTART, "Start position is not a finite number. XSTART="}};
  for (const auto& value : finite) {
    if (std::isfinite(value.value)) continue;
    text_window_write(session, value.text + format_real("(F10.2)", value.value).value_or(""));
    ++errors;
  }
  // The fit divides by these: a plate without height, a band without width
  // or a fibre along the plate winds nothing.
  const struct {
    bool zero;
    const char* text;
  } zeros[] = {{p.BWID == 0, "Band width cannot be zero. BWID=      0.00"},
               {p.PHITE == 0, "Plate height cannot be zero. PHITE=      0.00"},
               {p.THETA == 0, "Wind angle cannot be zero. THETA=      0.00"}};
  for (const auto& zero : zeros) {
    if (zero.zero) {
      text_window_write(session, zero.text);
      ++errors;
    }
  }
  if (p.XSTART < 0) error_with_value(session, 218, p.XSTART);
  console_write_msg(session, 219);
  return errors == 0;
}

void list_plate_parameters(Session& session, const std::string& stem, const PlateParameters& p) {
  console_write_msg(session, 220);
  text_window_write(session, " STEM NAME FOR OUTPUT FILES:" + stem);
  const auto integer = [&](int value, const char* label) {
    text_window_write(session, format_int("(I7)", value).value_or("*******") + label);
  };
  const auto real = [&](std::string_view format, float value, const char* label) {
    text_window_write(session, format_real(format, value).value_or("*******") + label);
  };
  integer(p.NPT, " NPT   : NO. OF POINTS ON TOP/BOTTOM EDGE RADIUS (ODD)");
  integer(p.IADV, " IADV  : 1 OR 2, WIND ANGLE ON 1 OR 2 FACES");
  real("(F7.2)", p.THETA, " THETA : WIND ANGLE DEGREES");
  real("(F7.1)", p.WLREQ, " WLREQ : REQUIRED WIND LENGTH, WOUND LENGTH IS LONGER");
  real("(F7.2)", p.BWID, " BWID  : FIBRE BANDWIDTH");
  real("(F7.1)", p.PHITE, " PHITE : PLATE HEIGHT");
  real("(F7.1)", p.PWID, " PWID  : PLATE WIDTH");
  real("(F7.2)", p.PT, " PT    : PLATE THICKNESS");
  real("(F7.2)", p.CLRT, " CLRT  : CONTROL SURFACE TOP CLEARANCE");
  real("(F7.2)", p.CLRS, " CLRS  : CONTROL SURFACE SIDE CLEARANCE");
  real("(F7.2)", p.CLREND, " CLREND: CONTROL SURFACE CLEARANCE FOR END OVERSHOOT");
  real("(F7.2)", p.XSTART, " XSTART: START POSITION RELATIVE TO PLATE EDGE");
}

bool fit_plate_wind_angle(Session& session, PlateParameters& p, PlateFit& f) {
  const auto refuse_size = [&](double circuits) {
    payout_points_fit(session, kWhat, points_of(p, circuits, false));
    return false;
  };
  // The fibre runs over the slot's edges as well as its faces: a half turn
  // is the flat height and half the edge circle, and the advance follows it.
  const float run = plate_half_turn(p);
  // A negative angle winds the mirror image: the fit runs on the magnitude
  // and the angles take the sign at the end.
  const float theta = std::fabs(p.THETA);
  f.beta = (90.0f - theta) * kDegree;
  f.adv = p.IADV == 1 ? run * std::tan(f.beta) : 2 * run * std::tan(f.beta);
  float circuits = p.WLREQ / f.adv + 0.5f;
  if (!in_int_range(circuits)) return refuse_size(circuits);
  f.N = truncated(circuits) + 1;
  for (int pass = 1;; ++pass) {
    if (p.IADV == 1) {
      f.a1 = with_sign_of(std::atan(p.BWID / (run * static_cast<float>(f.N))), f.beta);
      f.a2 = -f.beta;
      f.a3 = 0;
    } else {
      f.a1 = f.beta;
      f.a2 = f.a3 = -f.beta;
    }
    f.adv = (std::tan(f.beta) + std::tan(f.a1)) * run;
    f.k = f.adv / p.BWID;
    if (!in_int_range(f.k)) return refuse_size(f.k);
    f.n = nint(f.k);
    if (std::fabs(f.k - static_cast<float>(f.n)) < 0.001f) break;
    if (pass == kMostFitPasses) {
      show_error_text(session, "Wind angle fit does not settle, generation aborted");
      return false;
    }
    if (f.n < 1) f.n = 1;
    circuits = p.WLREQ / (static_cast<float>(f.n) * p.BWID) + 0.5f;
    if (!in_int_range(circuits)) return refuse_size(circuits);
    f.N = truncated(circuits) + 1;
    const float advance = static_cast<float>(f.n) * p.BWID;
    f.beta =
        p.IADV == 2 ? std::atan(advance / (2 * run)) : std::atan(advance / run - std::tan(f.a1));
  }
  if (p.THETA < 0) {
    f.beta = -f.beta;
    f.a1 = -f.a1;
    f.a2 = -f.a2;
    f.a3 = -f.a3;
  }
  if (!payout_points_fit(session, kWhat, points_of(p, f.N, f.n == 1))) return false;
  f.WL = p.BWID + static_cast<float>(f.N - 1) * f.adv;
  if (p.XSTART >= 0) {
    f.usable_start = p.XSTART + f.adv;
  } else {
    f.usable_start = (p.PWID - f.WL) / 2;
    p.XSTART = (p.PWID - static_cast<float>(f.N + 1) * f.adv) / 2;
  }
  return true;
}

float plate_half_turn(const PlateParameters& p) {
  return (p.PHITE - p.PT) + 3.14159265f * p.PT / 2;
}

void report_plate_fit(Session& session, const PlateParameters& p, const PlateFit& f) {
  const auto real = [&](int message, std::string_view format, float value) {
    console_msg_real(session, message, format, 10, value);
  };
  const auto degrees = [](float complement) { return 90 - std::fabs(complement) / kDegree; };
  console_write_msg(session, 227);
  real(282, "(F10.2)", static_cast<float>(f.N + 1) * f.adv);
  real(283, "(F10.2)", f.usable_start);
  real(284, "(F10.2)", f.WL);
  real(285, "(F10.4)", f.k);
  console_msg_int(session, 286, "(I10)", 10, f.N + 2);
  real(287, "(F10.4)", p.BWID);
  real(288, "(F10.4)", degrees(f.beta));
  real(289, "(F10.4)", degrees(f.a1));
  real(290, "(F10.4)", degrees(f.a2));
  real(291, "(F10.4)", degrees(f.a3));
}

}  // namespace wyndra
