/*
 * Writes two result files of the tube analysis: a full report for one angle and a table of factors
 * over a range of angles. The report takes a PipeStress already calculated, while the table calls
 * analyse_pipe for each angle and picks the governing factor with least_factor. Both write their
 * records into a FileSave and end in finish, which commits; only a committed file is shown in the
 * text editor. Headings and values are matched by position alone, so they must be changed
 * together.
 */
#include <string>
#include <vector>

#include "analysis/material_text.h"
#include "analysis/stress/stress_reports.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/text_editor.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

constexpr const char* kReportName = "stress_output.txt";
constexpr const char* kSummaryName = "fos_angle_data.csv";
constexpr int kMsgWriteError = 867;  // "Error writing file >"
// Upper limit of the least factor, equal to the ratio the analysis gives a ply without load, so
// that such a ratio does not win over a real one.
constexpr double kNoLeastFactor = 99999.99;

const std::string kRule(100, '-');
// Indexed by load case and padded to the width of the layer labels, so that the numbers of both
// kinds of table start in the same column.
const char* const kCaseLabels[] = {" Negative Bending Moment                     ",
                                   " Positive Bending Moment                     "};
// Indexed by case, then layer, in the order in which analyse_pipe fills them: -theta before
// +theta.
const char* const kLayerLabels[2][2] = {{" Negative Bending Moment Negative Angle Layer",
                                         " Negative Bending Moment Positive Angle Layer"},
                                        {" Positive Bending Moment Negative Angle Layer",
                                         " Positive Bending Moment Positive Angle Layer"}};
// Fixed text that no calculation feeds: a change of formula in the analysis has to be carried over
// here by hand.
const char* const kAssumptions[] = {
    " The Package Uses Thin Shell Theory For Pressure Loads.",
    " Y-Y And Z-Z Bending Moments Are Resolved By Pythagoras.",
    " Maximum And Minimum Bending Stresses Are Considered Independently.",
    " No Local Bending Is Considered In The Laminate.",
    " Constant Strain Through The Laminate Thickness.",
    " Quadratic Failure Criteria To Calculate Strength Ratios.",
    " Normalised Interaction Term Assumed As -1/2.",
    " Cowpers Formula is Used To Calculate Shear Coefficient.",
    " UTS Taken As Strength Of Unidirectional Composite.",
    " Cross-Over Effects In Layers Are Ignored."};

// A value that cannot be formatted becomes an empty text, so its line is still written, without
// the number.
std::string en(std::string_view format, double value) {
  return format_real(format, value).value_or("");
}

// Turns labels and numbers into records of a FileSave it does not own; the caller opens the file,
// keeps it alive as long as the Report, and commits it.
class Report {
 public:
  explicit Report(FileSave& out) : out_(out) {}
  void line(std::string_view text) { out_.write_record(text); }
  void value(std::string_view label, double v) { line(std::string(label) + en("(EN12.3)", v)); }
  // A label, then four blanks and each value.
  void row(std::string_view label, const std::vector<double>& values, std::string_view format) {
    std::string text(label);
    for (double v : values) text += "    " + en(format, v);
    line(text);
  }

 private:
  FileSave& out_;
};

// Writes the tables from the wall stresses down to the interlaminar factors. The two helpers take
// a heading and a function that picks the values of one row, and loop over the cases, or over
// cases and layers, to write the rows.
void write_tables(Report& r, const PipeStress& p) {
  const auto& c = p.cases;
  const auto cases = [&](std::string_view heading, auto values, std::string_view format) {
    r.line("");
    r.line(heading);
    for (int k = 0; k < 2; ++k) r.row(kCaseLabels[k], values(c[std::size_t(k)]), format);
  };
  const auto layers = [&](std::string_view heading, auto values, std::string_view format) {
    r.line("");
    r.line(heading);
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        r.row(kLayerLabels[k][j], values(c[std::size_t(k)].layers[std::size_t(j)]), format);
  };
  using L = std::vector<double>;
  r.line("");
  cases(
      " IN-PLANE STRESSES                                   SIG1             SIG2             SIG6",
      [](const CaseResult& x) {
        return L{x.sx, x.sy, x.tau};
      },
      "(EN13.4)");
  cases(
      " PRINCIPLE IN-PLANE STRESSES                         SIGP1           SIGP2",
      [](const CaseResult& x) {
        return L{x.sp1, x.sp2};
      },
      "(EN13.4)");
  cases(
      " IN-PLANE STRESS INVARIANTS                             I              R              PHASE",
      [](const CaseResult& x) {
        return L{x.invariant_i, x.invariant_r, x.phase};
      },
      "(EN13.4)");
  const double tau_v = p.tau_v;
  cases(
      " INTER-LAMINA SHEAR                                   SIGXZ",
      [tau_v](const CaseResult&) { return L{tau_v}; }, "(EN13.4)");
  cases(
      " IN-PLANE STRAINS                                      e1               e2               e6",
      [](const CaseResult& x) {
        return L{x.ex, x.ey, x.gamma};
      },
      "(EN13.4)");
  layers(
      " ON-AXIS MATERIAL STRAINS                              ex               ey               es",
      [](const LayerResult& x) {
        return L{x.e1, x.e2, x.g12};
      },
      "(EN13.4)");
  layers(
      " ON-AXIS MATERIAL STRESSES                            SIGX             SIGY             "
      "SIGS",
      [](const LayerResult& x) {
        return L{x.s1, x.s2, x.t12};
      },
      "(EN13.4)");
  r.line("");
  r.line(" FOS FOR ON-AXIS STRESSES" + std::string(21, ' ') + "+SIGX" + std::string(10, ' ') +
         "-SIGX" + std::string(10, ' ') + "+SIGY" + std::string(10, ' ') + "-SIGY" +
         std::string(10, ' ') + " SIGS");
  // These factors already cover both cases and both layers, hence one row under a blank label.
  r.row(std::string(38, ' '), {p.fos[0], p.fos[1], p.fos[2], p.fos[3], p.fos[4]}, "(EN12.3)");
  layers(
      " STRENGTH RATIOS FOR GIVEN ON-AXIS STRAINS             R               R`",
      [](const LayerResult& x) {
        return L{x.r, x.r_reversed};
      },
      "(EN12.3)");
  r.line("");
  r.line(
      " CRITICAL BUCKLING STRESSES                          TORCR1          TORCR2          SIGCR");
  r.line(" (TORSION METHODS 1 AND 2 AND COMPRESSION)");
  // The critical stresses depend on the wall and its dimensions and not on the load, so one row is
  // enough.
  r.row(kCaseLabels[0], {p.torcr1, p.torcr2, p.sigcr}, "(EN12.3)");
  r.line("");
  r.line(
      " FOS ON CRITICAL BUCKLING                            TORCR1          TORCR2          SIGCR");
  r.line(" (TORSION METHODS 1 AND 2 AND COMPRESSION)");
  // These factors do depend on the case, since bending changes sx; SIGCR shows 0 for a case that
  // is not in compression.
  for (int k = 0; k < 2; ++k) {
    const auto& f = c[std::size_t(k)].buckling_fos;
    r.row(kCaseLabels[k], {f[0], f[1], f[2]}, "(EN12.3)");
  }
  r.line("");
  r.line(" FOS ON INTER-LAMINA SHEAR BASED ON UTS OF");
  r.line("  DIRECTIONAL LAYER");
  for (int k = 0; k < 2; ++k)
    r.row(kCaseLabels[k], {c[std::size_t(k)].interlaminar_fos}, "(EN12.3)");
}

// Commits the file and tells the caller whether it may be shown; a failed commit has already been
// reported when this returns false.
bool finish(Session& session, FileSave& out, const char* name) {
  if (out.commit()) return true;
  file_warning_box(session, kMsgWriteError, name);
  return false;
}

}  // namespace

void write_pipe_stress_report(Session& session, const std::string& material_name,
                              const UdMaterial& m, const TubeInput& tube, const PipeStress& p) {
  FileSave out(session);
  if (!out.open(kReportName)) {
    file_warning_box(session, kMsgWriteError, kReportName);
    return;
  }
  Report r(out);
  const Laminate& w = p.laminate;
  r.line(kRule);
  r.line(" Wyndra Pipe Stress Module V1.01");
  r.line(" Results for the analysis of a composite tube");
  r.line(
      " Units are Strict SI - Distance [m], Stress/Stiffness [N/m2], Area [m2], Section "
      "Inertia [m4]");
  r.line(kRule);
  r.line("");
  r.line(" GEOMETRY");
  r.value(" Length of Tube     : ", tube.length);
  r.value(" Outside diameter   : ", p.outside_diameter);
  r.value(" Inner diameter     : ", tube.inside_diameter);
  r.value(" Thickness          : ", tube.thickness);
  r.value(" Angle of Plies(+/-): ", p.angle);
  r.line("");
  r.line(" MATERIAL DATA");
  r.line(" Material Name         : " + std::string(without_trailing_blanks(material_name)));
  r.value(" Density            : ", m.density);
  r.value(" Ex 0 degree Modulus: ", m.e1);
  r.value(" Ex 90 deg.  Modulus: ", m.e2);
  r.value(" vx Poissons Ratio  : ", m.nu12);
  r.value(" G shear Modulus    : ", m.g12);
  r.line("");
  r.line(" CALCULATED PROPERTIES");
  r.value(" Mass               : ", p.mass);
  r.value(" Area               : ", p.area);
  r.value(" IXX (J)            : ", p.polar_inertia);
  r.value(" IYY=IZZ (I)        : ", p.inertia);
  r.value(" ZY                 : ", p.modulus_z);
  r.value(" KY                 : ", p.shear_coefficient);
  r.value(" E1 (axial)         : ", w.ex);
  r.value(" E2 (hoop)          : ", w.ey);
  r.value(" v12 (axial v)      : ", w.nuxy);
  r.value(" v21 (trans v)      : ", w.nuyx);
  r.value(" Shear Modulus      : ", w.gxy);
  r.value(" Eeq                : ", w.eeq);
  r.value(" veq                : ", w.nueq);
  r.value(" Fn (nat. freq. Hz) : ", p.frequency);
  // Hertz to cycles per minute: 25 Hz gives 1500.
  r.value(" 60Fn ( 1/min)      : ", 60 * p.frequency);
  r.line(" LOADS");
  r.value(" Axial load         : ", tube.loads[0]);
  r.value(" Torque             : ", tube.loads[1]);
  r.value(" Resolved Shear     : ", p.shear);
  r.value(" Resolved Bending   : ", p.moment);
  r.value(" Internal Pressure  : ", tube.loads[3]);
  r.line("");
  r.line("");
  r.line(" ASSUMPTIONS.");
  for (const char* text : kAssumptions) r.line(text);
  write_tables(r, p);
  r.line(kRule);
  if (finish(session, out, kReportName)) view_in_text_editor(session, kReportName);
}

LeastFactor least_factor(const double (&c)[19]) {
  LeastFactor least;
  if (c[0] > 0) {
    // A first candidate above the limit is cut to it and gets mode 0, so that a later one below
    // the limit can still replace it.
    least.value = std::min(c[0], kNoLeastFactor);
    least.mode = c[0] > kNoLeastFactor ? 0 : 1;
  } else {
    least.value = kNoLeastFactor;
  }
  for (int k = 1; k < 19; ++k)
    if (c[k] > 0 && c[k] < least.value) least = {c[k], k + 1};
  return least;
}

// Analyses the same tube again at seventeen angles, 5 to 85 degrees, with one record for each; 0
// and 90 degrees are left out.
void write_stress_summary(Session& session, const UdMaterial& m, const Lamina& lamina,
                          const TubeInput& tube) {
  FileSave out(session);
  if (!out.open(kSummaryName)) {
    file_warning_box(session, kMsgWriteError, kSummaryName);
    return;
  }
  out.write_record(
      " Angle,1+SIGX,2-SIGX,2+SIGY,4-SIGY,5SIGS,6R,7R*,8R,9R*,10R,11R*,12R,13R*,14TORCR1,"
      "15TORCR2,16SIGCR,17TORCR1,18TORCR2,19SIGCR,FOSMIN,Mode");
  // Twenty-one reals (the angle, the 19 candidates and the least factor), then the mode as an
  // integer.
  const EditFormat row = *EditFormat::compile("(21(EN12.3,','),I4)");
  for (int angle = 5; angle <= 85; angle += 5) {
    const PipeStress p = analyse_pipe(tube, m, lamina, angle);
    const auto& c = p.cases;
    // The position decides the mode number: 1 to 5 are the strength factors, 6 to 13 the ratio
    // pairs by case and layer, 14 to 19 the buckling factors by case. A new order here changes
    // what a mode means and must be matched in the heading.
    const double candidates[19] = {p.fos[0],
                                   p.fos[1],
                                   p.fos[2],
                                   p.fos[3],
                                   p.fos[4],
                                   c[0].layers[0].r,
                                   c[0].layers[0].r_reversed,
                                   c[0].layers[1].r,
                                   c[0].layers[1].r_reversed,
                                   c[1].layers[0].r,
                                   c[1].layers[0].r_reversed,
                                   c[1].layers[1].r,
                                   c[1].layers[1].r_reversed,
                                   c[0].buckling_fos[0],
                                   c[0].buckling_fos[1],
                                   c[0].buckling_fos[2],
                                   c[1].buckling_fos[0],
                                   c[1].buckling_fos[1],
                                   c[1].buckling_fos[2]};
    const LeastFactor least = least_factor(candidates);
    std::vector<FormatValue> values{static_cast<double>(angle)};
    for (double v : candidates) values.emplace_back(v);
    values.emplace_back(least.value);
    values.emplace_back(least.mode);
    row.write(out.buffer(), values);
    out.end_record();
  }
  if (finish(session, out, kSummaryName)) view_in_text_editor(session, kSummaryName);
}

}  // namespace wyndra
