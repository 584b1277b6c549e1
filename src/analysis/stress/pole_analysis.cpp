/*
 * Computes a tapered cantilever pole under tip loads and wind, and writes the result as
 * comma-separated text. The section at each height follows from the inside diameter under a
 * constant wall area; slope and deflection are then summed step by step from the clamped base,
 * where both are zero, to the tip. Rows go out during that march and the summary values after it,
 * because they need the final sums. The file is handed to its program only once it has been
 * committed.
 */
#include "analysis/stress/pole_analysis.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "analysis/shell_start_file.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "post/config/date_text.h"

namespace wyndra {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr int kSteps = 1000;
constexpr const char* kName = "wyndra_pole_data.csv";
constexpr int kMsgOpenError = 117;   // "Error opening results file"
constexpr int kMsgWriteError = 867;  // "Error writing file >"

std::string en(double value) {
  return format_real("(EN14.5)", value).value_or("");
}

void write_value(FileSave& out, std::string_view name, double value) {
  out.write_record(std::string(name) + "," + en(value));
}

// The ten values of a height, each in engineering notation, with every
// blank of the line removed.
void write_row(FileSave& out, std::initializer_list<double> values) {
  std::string line;
  for (double v : values) {
    if (!line.empty()) line += ',';
    line += en(v);
  }
  // EN14.5 right-justifies each number in 14 characters; with the blanks gone, 1234.5 stands in
  // the row as 1.23450E+03.
  std::erase(line, ' ');
  out.write_record(line);
}

}  // namespace

void pole_bend(Session& session, double e, double rho, double d0, double d1, double height,
               double t0, double force, double tip_moment, double pressure, int& status) {
  status = 0;
  text_window_write(session, "pole_bend start");
  FileSave out(session);
  if (!out.open(kName)) {
    file_warning_box(session, kMsgOpenError, kName);
    status = -1;
    return;
  }
  out.write_record("Date/Time," + date_text(session));
  write_value(out, "Axial Modulus E1", e);
  write_value(out, "Density", rho);
  write_value(out, "ID_base", d0);
  write_value(out, "ID_tip", d1);
  write_value(out, "Height", height);
  write_value(out, "Thickness_base", t0);
  write_value(out, "SF_tip", force);
  write_value(out, "BM_tip", tip_moment);
  write_value(out, "Wind_pressure", pressure);

  const double outside0 = d0 + 2 * t0;
  const double area = (outside0 * outside0 - d0 * d0) * kPi / 4;
  const double inertia0 = (std::pow(outside0, 4) - std::pow(d0, 4)) * kPi / 64;
  // Equal area means that outside squared less inside squared is the same at each height. With d0
  // 0.2, t0 0.01 and d1 0.1 it is 0.0484 - 0.04 = 0.0084, so the tip's outside diameter is
  // sqrt(0.0084 + 0.01), about 0.136, and the wall thickens from 0.01 to about 0.018.
  const double outside1 = std::sqrt(4 * area / kPi + d1 * d1);
  const double dz = height / kSteps;
  // Wind load on the part above z over its projected trapezoid, acting at
  // the trapezoid's centroid; the shear force and moment at z.
  const auto loads_at = [&](double z, double outside, double& shear, double& moment) {
    const double above = height - z;
    const double wind = pressure * above * (outside + outside1) / 2;
    shear = force + wind;
    // With both diameters 0.2, 6 m above z and a pressure of 100, the wind is 120 N and its arm 2
    // * 0.6 / 0.4 = 3 m, half the length, as for a rectangle.
    moment = wind * (above / 3) * (outside + 2 * outside1) / (outside + outside1) + above * force +
             tip_moment;
  };

  out.write_record(
      "height,id,od,thickness,CS Area,CS Iyy,deflection,slope,shear force,bending moment");
  double shear = 0, moment = 0;
  loads_at(0, outside0, shear, moment);
  write_row(out, {0.0, d0, outside0, t0, area, inertia0, 0.0, 0.0, shear, moment});
  double slope = 0, deflection = 0;
  // The table's rows end one step below the tip; the last step carries the
  // slope and deflection to the tip itself.
  for (int k = 1; k <= kSteps; ++k) {
    const double z = k * dz;
    const double d = d0 + (d1 - d0) * z / height;
    const double outside = std::sqrt(4 * area / kPi + d * d);
    const double t = (outside - d) / 2;
    const double section = (outside * outside - d * d) * kPi / 4;
    const double inertia = (std::pow(outside, 4) - std::pow(d, 4)) * kPi / 64;
    loads_at(z, outside, shear, moment);
    const double stiffness = e * inertia;
    // Each step is a short cantilever of constant stiffness, loaded by the shear and moment at its
    // upper end. The deflection needs the slope at the lower end of the step, so it must be
    // updated before the slope is.
    deflection += dz * slope + (dz * dz * dz * shear / 3 + (dz * dz / 2) * moment) / stiffness;
    slope += (shear * dz / 2 + moment) * dz / stiffness;
    if (k < kSteps)
      write_row(out, {z, d, outside, t, section, inertia, deflection, slope, shear, moment});
  }
  write_value(out, "Tip slope", slope);
  write_value(out, "Tip displacement", deflection);
  write_value(out, "Mass", area * height * rho);
  write_value(out, "Mass/Length", area * rho);
  write_value(out, "Defl/Length%", 100 * deflection / height);
  text_window_write(session, "pole_bend finish");
  if (!out.commit()) {
    file_warning_box(session, kMsgWriteError, kName);
    status = -1;
    return;
  }
  // If the current folder cannot be found, the bare file name is passed on instead of a full path.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  shell_start_file(session, ec ? std::string(kName) : (folder / kName).string());
}

}  // namespace wyndra
