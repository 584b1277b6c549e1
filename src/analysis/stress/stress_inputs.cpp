/*
 * Turns the texts of the user composite record and of the stress form into numbers, both through
 * one converter that logs what it cannot read. A bad field does not stop a reader: it becomes 0
 * and the remaining fields are still read, so one run reports them together. The readers count
 * into the caller's error total, and a total of 0 at an error starts a new log, so the same
 * counter has to run on from material to loads for one log to hold both.
 */
#include "analysis/stress/stress_inputs.h"

#include <cmath>
#include <filesystem>

#include "analysis/material_text.h"
#include "base/file_save.h"
#include "base/free_form.h"
#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {
namespace {

constexpr std::string_view kLogName = "stress_err_log.txt";
constexpr std::string_view kLogTitle = " Data Errors in Stress Calculation input data";
constexpr std::size_t kNameLength = 30;
constexpr std::size_t kLogLine = 132;

// Pads or cuts to 30 characters, so that the field part of the log lines made here has one width.
std::string field_name(std::string_view name) {
  std::string s(name);
  s.resize(kNameLength, ' ');
  return s;
}

// A text as one free-form real in single precision, widened; a text that
// does not read gives 0 and is logged. Returns the read's status.
int convert(Session& session, int& errors, std::string_view text, double& value,
            std::string_view problem, std::string_view name) {
  std::string_view trimmed = without_trailing_blanks(text);
  // A blank field goes through the same read as the others, as a single blank, instead of being
  // refused here.
  if (trimmed.empty()) trimmed = " ";
  float read = 0;
  ReadStatus status = parse_free_form(trimmed, read);
  // A value past single precision reads as infinite: refused as nan and inf are.
  if (status == ReadStatus::ok && !std::isfinite(read)) status = ReadStatus::error;
  if (status == ReadStatus::ok) {
    // The double takes the float's value and not the text's: "0.1" becomes about 0.1000000015.
    value = read;
    return 0;
  }
  value = 0;
  log_stress_input_errors(session, errors, problem, field_name(name));
  return iostat_of(status);
}

}  // namespace

void log_stress_input_errors(Session& session, int& errors, std::string_view problem,
                             std::string_view field) {
  StressState& state = session.analysis.stress;
  // The empty path covers a caller whose count is already above 0 before a log was started in this
  // session.
  if (errors == 0 || state.error_log_path.empty()) {
    std::error_code ec;
    const auto folder = std::filesystem::current_path(ec);
    // The path is fixed when the log starts, so a later change of the current folder does not
    // split it. Without a readable folder the bare name is used.
    state.error_log_path = ec ? std::string(kLogName) : (folder / kLogName).string();
    state.error_log_text = std::string(kLogTitle) + "\n";
  }
  ++errors;
  const std::string line = (std::string(problem) + "----" + std::string(field)).substr(0, kLogLine);
  state.error_log_text += line + "\n";
  // The whole text is written again at each error, so a write that succeeds after a failed one
  // still holds the earlier lines. A failed write is only reported: the error stays counted.
  FileSave log(session);
  bool written = log.open(state.error_log_path);
  if (written) {
    log.write(state.error_log_text);
    written = log.commit();
  }
  if (!written) text_window_write(session, "Cannot write " + state.error_log_path);
  text_window_write(session, line);
}

void read_stress_material(Session& session, int& errors, std::string& name, UdMaterial& m,
                          int& status) {
  const MaterialRecord* record =
      session.analysis.materials.record(session.analysis.stress.current_composite);
  // Declared at function level because the pointer may refer to it until the last field is read.
  const MaterialRecord blank;
  if (!record) record = &blank;
  name = std::string(record->name());
  struct Field {
    char column;
    double* value;
    const char* name;
  };
  const Field fields[] = {{'D', &m.e1, "Modulus Ex"},
                          {'E', &m.e2, "Modulus Ey"},
                          {'F', &m.nu12, "Poisons V12"},
                          {'G', &m.g12, "Shear Modulus G"},
                          {'H', &m.fibre_volume_fraction, "Volume fraction"},
                          {'I', &m.density, "Density Value 2"},
                          {'J', &m.xt, "Stength Value 1"},
                          {'K', &m.xc, "Stength Value 2"},
                          {'L', &m.yt, "Stength Value 3"},
                          {'M', &m.yc, "Stength Value 4"},
                          {'N', &m.s, "Stength Value 5"}};
  status = 0;
  // A field that reads leaves status alone, so it ends as the status of the last field that
  // failed.
  for (const Field& f : fields)
    if (const int s = convert(session, errors, record->column(f.column), *f.value,
                              "Invalid Real Number ", f.name))
      status = s;
  // Not a column of the record: the material gets this value whatever the user entered.
  m.f12_star = -0.5;
}

void read_stress_loads(Session& session, int& errors, StressLoads& out, int& status) {
  const StressForm& form = session.analysis.stress.form;
  if (form.values_set != 1) {
    status = -1;
    return;
  }
  status = 0;
  out.open_ended = form.open_ended;
  static constexpr const char* kLoadNames[] = {" Tensile(N)",   " Torque(Nm)",    " Y-Bending(Nm)",
                                               " Pressure(Pa)", " Z-Bending(Nm)", " Y-Shear(N)",
                                               " Z-Shear(N)"};
  const auto take = [&](std::string_view text, double& value, const char* name) {
    if (const int s = convert(session, errors, text, value, "Invalid Real Number", name))
      status = s;
  };
  for (std::size_t k = 0; k < 7; ++k) take(form.load_text[k], out.loads[k], kLoadNames[k]);
  take(form.inside_diameter_text, out.inside_diameter, "Inside Diameter(m)");
  // The count tells whether the thickness itself failed; status cannot, as an earlier field may
  // have set it already.
  const int before = errors;
  take(form.thickness_text, out.thickness, "Thickness (m)");
  const bool thickness_read = errors == before;
  take(form.wind_angle_text, out.wind_angle, "Wind Angle (deg.)");
  take(form.length_text, out.length, "Length (m)");
  out.tip_diameter = 0;
  if (session.analysis.analysis_mode == 2)
    take(form.tip_diameter_text, out.tip_diameter, "Inner diam. Tip (m)");

  // Every result divides by the thickness: one that is not above 0 stops
  // the calculation.
  if (!thickness_read) return;
  // The ratio test runs only on a positive thickness, which also keeps its division from being by
  // zero. A diameter of 0.1 with a thickness of 0.003 gives 16.7 and is logged, while 0.002 gives
  // 25 and passes.
  if (out.thickness <= 0) {
    log_stress_input_errors(session, errors, "Thickness zero or negative", field_name(" "));
    status = -1;
  } else if (out.inside_diameter / (2 * out.thickness) < 20)
    log_stress_input_errors(session, errors, "Thickness too large",
                            field_name("Thin shell assumption is poor"));
}

}  // namespace wyndra
