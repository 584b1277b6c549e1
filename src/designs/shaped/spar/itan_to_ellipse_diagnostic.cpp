// The log block that tells why no tangent to a spar boss was found, so that a
// bad boss can be traced after the run.
#include <string>

#include "base/edit_format.h"
#include "base/session.h"
#include "designs/shaped/spar/spar_geometry.h"

namespace wyndra {
namespace {

// The codes follow the order in which itan_to_ellipse makes its checks, so a code also tells that
// the earlier checks passed.
const char* status_text(int istat) {
  switch (istat) {
    case -1:
      return "point P is on or inside ellipse";
    case -2:
      return "dir must be + or - NOT zero";
    case -3:
      return "a nearly zero or zero - invalid data";
    case -4:
      return "b nearly zero or zero - invalid data";
    case -5:
      return "quadradic does not have two real roots";
    default:
      return "unknown error";
  }
}

}  // namespace

// On a failure itan_to_ellipse passes tx and ty as 0, and px, py as the point already turned into
// the ellipse's own axes. The coefficients c stay 0 for codes -1 to -4, which are raised before
// the quadratic is set up.
void itan_to_ellipse_diagnostic(Session& session, const std::array<double, 3>& c, double tx,
                                double ty, double a, double b, double px, double py, int idir,
                                int istat) {
  auto& log = session.program.log;
  static const auto three = EditFormat::compile("(A6,3(1X,F10.3))");
  static const auto two = EditFormat::compile("(A6,2(1X,F10.3))");
  static const auto one = EditFormat::compile("(A6,1X,F10.3)");
  // The number of values must suit the format: three, two or one after the six-character label.
  const auto line = [&](const auto& format, auto... values) {
    std::string text;
    (*format)(text, values...);
    log.write_line(text);
  };
  log.write_line(" ****start itan_to_ellipse diagnostic***");
  line(three, "C     ", c[0], c[1], c[2]);
  line(two, "tx,ty ", tx, ty);
  line(two, "a,b   ", a, b);
  line(two, "px,py ", px, py);
  // The format takes reals, so the integers are converted and an idir of -1 shows as -1.000.
  line(one, "idir  ", static_cast<double>(idir));
  line(one, "istat ", static_cast<double>(istat));
  log.write_line(std::string(" ") + status_text(istat));
  log.write_line(" ****end   itan_to_ellipse diagnostic***");
  log.write_line(" ");
  log.write_line(" ");
}

}  // namespace wyndra
