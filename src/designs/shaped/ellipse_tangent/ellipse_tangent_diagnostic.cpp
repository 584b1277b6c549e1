/*
 * Turns a failed tangent computation into a block of labelled log rows, giving the inputs first
 * and then the status, both as a number and in words. One compiled format lays out all the value
 * rows.
 */
#include "designs/shaped/ellipse_tangent/ellipse_tangent_diagnostic.h"

#include <string>

#include "base/edit_format.h"
#include "base/log_record.h"
#include "base/session.h"

namespace wyndra {

const char* ellipse_tangent_status_text(int istat) {
  switch (istat) {
    case kTangentPointInside:
      return "point P is on or inside ellipse";
    case kTangentNoDirection:
      return "dir must be + or - NOT zero";
    case kTangentZeroA:
      return "a nearly zero or zero - invalid data";
    case kTangentZeroB:
      return "b nearly zero or zero - invalid data";
    case kTangentNoRoots:
      return "quadradic does not have two real roots";
    default:
      return "unknown error";
  }
}

void itan_to_ellipse_diagnostic(Session& session, const Vec3& c, double tx, double ty, double a,
                                double b, double px, double py, int idir, int istat) {
  // Compiled on the first call and kept. A6 takes the label, so labels are padded to six
  // characters, and a row holds at most three values.
  static const auto record = EditFormat::compile("(A6,3(1X,F10.3))");
  LogFile& log = session.program.log;
  // The values go through F10.3 as doubles, integers included: an idir of -1 is logged as -1.000.
  const auto line = [&](const char* label, auto... values) {
    std::string text;
    (*record)(text, label, static_cast<double>(values)...);
    log.write_line(text);
  };
  log_record(session, "****start itan_to_ellipse diagnostic***");
  line("C     ", c[0], c[1], c[2]);
  line("tx,ty ", tx, ty);
  line("a,b   ", a, b);
  line("px,py ", px, py);
  line("idir  ", idir);
  line("istat ", istat);
  log_record(session, ellipse_tangent_status_text(istat));
  log_record(session, "****end   itan_to_ellipse diagnostic***");
  log.write_line(" ");
  log.write_line(" ");
}

}  // namespace wyndra
