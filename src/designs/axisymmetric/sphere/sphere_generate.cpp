#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "designs/axisymmetric/sphere/laid_coverage.h"
#include "designs/axisymmetric/sphere/sphere_coverage.h"
#include "designs/axisymmetric/sphere/sphere_values.h"
#include "designs/axisymmetric/sphere/surface_intersection.h"
#include "mandrel/mandrel_writer.h"
#include "payout/emitter_messages.h"
#include "payout/payout_point_limit.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

// A saved file keeps the letters it had on disk: ".pay" is a payout too.
bool has_suffix(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<long>(suffix.size()),
                    [](char a, char b) {
                      return std::toupper(static_cast<unsigned char>(a)) ==
                             std::toupper(static_cast<unsigned char>(b));
                    });
}

constexpr int kPayoutSphereLayer = 20;
constexpr int kPayoutSphereTransition = 21;
constexpr int kSpherePasses = 5;
// A transition takes the eye from one layer's angles to the next's once: a
// second pass would set off again from where the first ended, the carriage
// and the eye a transition's travel further on each time.
constexpr int kTransitionPasses = 1;
constexpr char kHeading[] = "      ALPHA ENDRAD -X   ENDRAD +X  BANDS   PAYFILE";
constexpr double kDirectionStep = 0.001;
// An eye that turns back by less than this (radians) stands still.
constexpr double kEyeTurnNoise = 1e-9;
constexpr int kCsvValuesPerLine = 100;
// The listing shows a layer's band count in four digits.
constexpr int kSphereMostBands = 9999;

ProfileRow row(double x, double r) {
  return {static_cast<float>(x), static_cast<float>(r), 0, 0};
}

// A sphere of radius r from the X- pole to the X+ pole in steps equal
// steps, with a shaft row beyond each pole that has an opening.
int sphere_profile(ProfileTable& table, double r, double minus, double plus, int steps) {
  const double b_minus = minus > 0 ? std::asin(0.99 * minus / r) : 0;
  const double b_plus = plus > 0 ? std::asin(0.99 * plus / r) : 0;
  std::size_t n = 0;
  if (minus > 0) table[n++] = row(-r - minus, 0.99 * minus);
  for (int i = 0; i <= steps; ++i) {
    const double t = kPi - b_minus + i * (b_plus - (kPi - b_minus)) / steps;
    table[n++] = row(r * std::cos(t), r * std::sin(t));
  }
  if (plus > 0) table[n++] = row(r + plus, 0.99 * plus);
  return static_cast<int>(n);
}

// The output files of one sphere design, committed together by the caller.
class SphereFiles {
 public:
  SphereFiles(Session& session, const std::string& base) : session_(session), base_(base) {}

  // A new file; nullptr after the warning (none for the control file,
  // whose failure ends the design silently).
  FileSave* open(const std::string& name, bool quiet = false) {
    files_.push_back(std::make_unique<FileSave>(session_));
    if (files_.back()->open(name)) return files_.back().get();
    if (has_suffix(name, ".PAY")) {
      file_warning_box(session_, kMsgPayoutOpenError, name);
    } else if (!quiet) {
      show_error_text(session_, "Unable to open " + name);
    }
    return nullptr;
  }
  // A failure names the kind of file that failed.
  bool commit(FileSave& file) {
    if (file.commit()) return true;
    const std::string& name = file.target();
    if (has_suffix(name, ".PAY"))
      file_warning_box(session_, kMsgPayoutWriteError, name);
    else if (has_suffix(name, ".TXT"))
      show_error_text(session_, "Error writing to coverage report " + name);
    else
      show_error_text(session_, "Error writing to " + name);
    return false;
  }

 private:
  Session& session_;
  std::string base_;
  std::vector<std::unique_ptr<FileSave>> files_;
};

struct Layer {
  double psi_plus = 0, psi_minus = 0;
  int bands = 1;
};

void write_formatted(FileSave& file, std::string_view format,
                     std::initializer_list<FormatValue> values) {
  file.buffer() += format_values(format, values).value_or("");
  file.end_record();
}

// The fibre point at circle angle theta on the great circle at polar angle
// psi, turned by offset about the axis.
Vec3 circle_point(double rs, double theta, double psi, double offset) {
  const double y = rs * std::sin(theta);
  const double z = rs * std::cos(theta) * std::sin(psi);
  return {rs * std::cos(theta) * std::cos(psi), y * std::cos(offset) - z * std::sin(offset),
          y * std::sin(offset) + z * std::cos(offset)};
}

// The fields that decide how near the pole at the end of X (its sign) a
// layer's circuit passes, with their values, for a refusal.
std::string pole_fields(const SphereValues& v, int mode, int layer, double x) {
  const bool minus = x < 0;
  const std::string end = minus ? "X- End" : "X+ End";
  const double clearance = minus ? v.shaft_clearance_minus : v.shaft_clearance_plus;
  const std::string opening =
      mode == 2 ? "Wind Angle Sequence " +
                      readable_real(v.angles[static_cast<std::size_t>(layer - 1)], 2) + " (layer " +
                      std::to_string(layer) + ")"
                : end + " opening " + readable_real(minus ? v.opening_minus : v.opening_plus, 4);
  return opening + ", " + end + " shaft clearance radius " + readable_real(clearance, 4);
}

struct Circuit {
  Session& session;
  const SphereValues& v;
  int mode = 1;
  double theta = 0;  // carried from file to file
  int counter = 0;

  double angle_at(int i) const { return theta + (i - 1) * kTwoPi / v.points; }

  // The fibre length of the circuit whose point i lies at polar angle
  // psi_at(i), turned by offset_at(i) about the axis.
  template <class Psi, class Offset>
  double length(Psi psi_at, Offset offset_at) const {
    double sum = 0;
    for (int i = 2; i <= v.points + 1; ++i)
      sum +=
          vec::distance(circle_point(v.radius, angle_at(i), psi_at(i), offset_at(i)),
                        circle_point(v.radius, angle_at(i - 1), psi_at(i - 1), offset_at(i - 1)));
    return sum;
  }

  // Writes the np + 1 points of the circuit, each with its payout point on
  // the clearance sphere and shafts; the next circuit starts where it ends.
  // The circuit winds round the axis one way, and the mandrel turns as its
  // eye goes round: an eye that turns half a turn or more that way from the
  // point before (or back), as where the fibre's line passes over a pole to
  // the shaft's clearance on the other side, cannot be wound. False after
  // the refusal naming the circuit (what, of layer) and the point.
  template <class Psi, class Offset>
  bool write(FileSave& pay, Psi psi_at, Offset offset_at, const std::string& what, int layer) {
    const int np = v.points;
    double before = 0;
    for (int i = 1; i <= np + 1; ++i) {
      const double t = angle_at(i);
      const double psi = psi_at(i);
      const double o = offset_at(i);
      const Vec3 p = circle_point(v.radius, t, psi, o);
      Vec3 d{};
      if (i == 1 || i == np + 1) {
        const double gamma =
            std::fabs(p[1]) < 0.0001 ? std::copysign(kHalfPi, p[2]) : std::atan2(p[2], p[1]);
        d = {0, std::sin(gamma), -std::cos(gamma)};
      } else {
        d = vec::unit(vec::sub(p, circle_point(v.radius, t - kDirectionStep, psi, o)));
      }
      SurfaceResult result{};
      SURFAC(session, pay, result, p, d, v.clearance, v.shaft_clearance_minus,
             v.shaft_clearance_plus, counter, kAngleOfPoint, kSurfaceTwoShafts);
      // The eye's angle atan2(Z, Y) falls as the circuit winds.
      const double eye = result[3];
      const double turn = std::remainder(before - eye, kTwoPi);
      if (i > 1 && (turn < -kEyeTurnNoise || turn >= kPi)) {
        const double forward = turn < 0 ? turn + kTwoPi : turn;
        show_error_text(session, "Sphere " + what + ", point " + std::to_string(i) +
                                     ": the payout eye turns " +
                                     readable_real(forward * kDegreesPerRadian, 2) +
                                     " degrees round the axis from the point before, half a turn "
                                     "or more, where the circuit passes too near the pole - " +
                                     pole_fields(v, mode, layer, p[0]));
        return false;
      }
      before = eye;
    }
    theta = angle_at(np + 1);
    return true;
  }
};

PayoutHeader sphere_header(Session& session, const SphereValues& v, float rotation, int type) {
  session.program.reapay_count = 0;
  PayoutHeader header;
  header.no_passes = type == kPayoutSphereTransition ? kTransitionPasses : kSpherePasses;
  header.clearance = v.clearance - v.radius;
  header.band_width = static_cast<float>(v.band_width);
  header.angt = rotation;
  header.point_count = v.points + 1;
  header.mandrel_name = session.mandrel.mandrel_file_name;
  header.type = type;
  return header;
}

// One payout file: the header, then the circuit.
template <class Psi, class Offset>
bool write_payout(Session& session, SphereFiles& files, const std::string& name,
                  const SphereValues& v, float rotation, int type, Circuit& circuit, Psi psi_at,
                  Offset offset_at, const std::string& what, int layer) {
  FileSave* pay = files.open(name);
  if (pay == nullptr) return false;
  PayoutHeader header = sphere_header(session, v, rotation, type);
  header.circuit_fibre_length = circuit.length(psi_at, offset_at);
  if (!RHED(session, *pay, header, nullptr)) return false;
  if (!circuit.write(*pay, psi_at, offset_at, what, layer)) return false;
  return files.commit(*pay);
}

// The coverage table base".BTH" (records of 721 doubles: the latitudes, then
// each layer's coverage) and its transposed copy "tmp.csv".
bool write_coverage_tables(SphereFiles& files, const std::string& base,
                           const std::vector<LatitudeTable>& coverage) {
  FileSave* bth = files.open(base + ".BTH");
  if (bth == nullptr) return false;
  for (const LatitudeTable& record : coverage) {
    std::string bytes(sizeof(LatitudeTable), '\0');
    std::memcpy(bytes.data(), record.data(), bytes.size());
    bth->write(bytes);
  }
  if (!files.commit(*bth)) return false;
  FileSave* csv = files.open("tmp.csv");
  if (csv == nullptr) return false;
  for (std::size_t i = 0; i < kLatitudes; ++i) {
    for (std::size_t k = 0; k < coverage.size(); ++k) {
      if (k > 0 && k % kCsvValuesPerLine == 0) csv->end_record();
      csv->buffer() += format_real("(F15.6)", coverage[k][i]).value_or("") + ",";
    }
    csv->end_record();
  }
  return files.commit(*csv);
}

std::string two_digits(int n) {
  return format_int("(I2.2)", n).value_or("");
}

// The polar angles at which the layers turn, as the mode lays them.
struct LayerAngles {
  const SphereValues& v;
  bool ends;
  double a_plus, a_minus;

  LayerAngles(const SphereValues& values, int mode)
      : v(values),
        ends(mode != 2),
        a_plus(ends ? std::asin(v.opening_plus / v.radius) + half_band() : 0),
        a_minus(ends ? std::asin(v.opening_minus / v.radius) + half_band() : 0) {}

  double half_band() const { return v.band_width / (2 * v.radius); }
  // The end angle of layer k (from 1) from its X+ or X- start.
  double at(double a, int k) const {
    if (!ends) return v.angles[static_cast<std::size_t>(k - 1)] / kDegreesPerRadian;
    if (v.layers == 1) return a;
    return a + (kHalfPi - a) * (k - 1) / (v.layers - 1);
  }
  // The bands of layer k: as many as fit round its middle circle, an odd
  // count. A double, so that a count beyond any integer still compares.
  double bands(int k) const {
    const double middle = (at(a_plus, k) + at(a_minus, k)) / 2;
    return 2 * std::trunc(kPi * v.radius * std::cos(middle) / v.band_width) + 1;
  }
};

// Refuses, before anything is written, a design whose band count does not
// fit its listing and tables or whose circuit does not fit a payout.
bool sphere_fits(Session& session, const SphereValues& v, const LayerAngles& angles) {
  for (int k = 1; k <= v.layers; ++k) {
    const double nb = angles.bands(k);
    if (!(nb <= kSphereMostBands)) {
      const std::string count = nb < 1e15 ? std::to_string(static_cast<long long>(nb))
                                          : format_real("(G0.6)", nb).value_or("?");
      show_error_text(session, "Too many bands in layer " + std::to_string(k) + ": " + count +
                                   " (at most " + std::to_string(kSphereMostBands) + ")");
      return false;
    }
  }
  return payout_points_fit(session, "one sphere circuit", v.points + 1.0);
}

}  // namespace

int generate_sphere(Session& session, int mode, const SphereValues& v, const std::string& base) {
  const double rs = v.radius;
  const double hb = v.band_width / (2 * rs);
  const LayerAngles angles(v, mode);
  const bool ends = angles.ends;
  const double a_plus = angles.a_plus;
  const double a_minus = angles.a_minus;
  const int nl = v.layers;
  const int np = v.points;
  const auto end_angle = [&](double a, int k) { return angles.at(a, k); };
  if (!sphere_fits(session, v, angles)) return -1;

  SphereFiles files(session, base);
  session.program.fibre_file_name = base + ".FIB";
  session.payout.editor.control_file_name = base + ".CTL";
  FileSave* control = files.open(base + ".CTL", true);
  if (control == nullptr) return -1;
  write_formatted(*control, "(I4)", {2 * nl - 1});

  MandrelState& m = session.mandrel;
  m.mandrel_file_name = base + ".MND";
  m.symmetry_flag = 0;
  m.NOPNT = sphere_profile(m.MAN, rs, ends ? v.opening_minus : 0, ends ? v.opening_plus : 0, np);
  m.envelope_count = sphere_profile(m.envelope_profile, v.clearance, v.shaft_clearance_minus,
                                    v.shaft_clearance_plus, np);
  int ask = 0;
  if (!write_mnd(session, ask, 1)) return -1;

  std::vector<LatitudeTable> coverage(1);
  for (int i = 1; i <= kLatitudes; ++i)
    coverage[0][static_cast<std::size_t>(i - 1)] = table_latitude(i);

  Circuit circuit{session, v, mode};
  int file_number = 0;
  const int half = np / 2;
  for (int k = 1; k <= nl; ++k) {
    if ((k - 1) % 99 == 0) text_window_write(session, kHeading);
    const std::string pay_name = base + two_digits(++file_number) + ".PAY";
    write_formatted(*control, "(I4)", {1});
    control->write_record(pay_name);

    Layer layer{end_angle(a_plus, k), end_angle(a_minus, k)};
    const double swing = layer.psi_minus - layer.psi_plus;
    const double middle = (layer.psi_plus + layer.psi_minus) / 2;
    const double rate = swing / half;
    layer.bands = nint(angles.bands(k));
    if (layer.bands < 2) layer.bands = 1;
    const int nb = layer.bands;

    // Point i: the polar angle from the X+ end to the X- end and back.
    const auto psi_at = [&](int i) {
      return i <= half + 1 ? layer.psi_plus + (i - 1) * rate
                           : layer.psi_minus - (i - (half + 1)) * rate;
    };

    // One circuit, advancing one band (two beyond 45 bands) round the axis.
    const float rotation = nb == 1   ? static_cast<float>(kTwoPi)
                           : nb < 46 ? static_cast<float>((1.0 / nb + 1) * kTwoPi)
                                     : static_cast<float>((2.0 / nb + 1) * kTwoPi);
    const auto offset_at = [&](int i) {
      if (nb == 1) return 0.0;
      const double o = -(kTwoPi / nb) * (i - 1) / np;
      return nb >= 46 ? 2 * o : o;
    };

    // The coverage of the layer, latitude by latitude, of the bands as laid:
    // of the great circle when one band winds in place at one angle, else of
    // the band along the circuit's points as written, advancing round the
    // axis with them into the next circuit.
    FileSave* table = files.open(base + two_digits(file_number) + ".TXT");
    if (table == nullptr) return -1;
    LatitudeTable& cover = coverage.emplace_back();
    std::optional<LaidCoverage> laid;
    if (swing != 0 || nb > 1) {
      std::vector<Vec3> path;
      for (int i = 1; i <= np + 1; ++i)
        path.push_back(circle_point(rs, circuit.angle_at(i), psi_at(i), offset_at(i)));
      laid.emplace(path, hb, nb, offset_at(np + 1));
    }
    for (int i = 1; i <= kLatitudes; ++i) {
      const LatitudeCover c =
          laid ? laid->at(i) : latitude_coverage(table_latitude(i), layer.psi_plus, hb, nb);
      cover[static_cast<std::size_t>(i - 1)] = c.coverage;
      write_formatted(*table, "(2(1X,F10.4))", {c.coverage, c.angle});
    }
    if (!files.commit(*table)) return -1;

    text_window_write(
        session, format_values("(3(1X,F10.3),2X,I4,3X,A)",
                               {middle * kDegreesPerRadian, rs * std::sin(layer.psi_minus - hb),
                                rs * std::sin(layer.psi_plus - hb), nb, pay_name})
                     .value_or(""));

    if (!write_payout(session, files, pay_name, v, rotation, kPayoutSphereLayer, circuit, psi_at,
                      offset_at, "layer " + std::to_string(k), k))
      return -1;

    if (k == nl) break;
    // The transition to the next layer's start.
    const std::string next_name = base + two_digits(++file_number) + ".PAY";
    write_formatted(*control, "(I4)", {1});
    control->write_record(next_name);
    const double next_plus = end_angle(a_plus, k + 1);
    const double next_minus = end_angle(a_minus, k + 1);
    const auto transition_psi = [&](int i) {
      if (mode != 3) return layer.psi_plus + (i - 1) * (next_plus - layer.psi_plus) / np;
      // Halfway round the circuit at the next layer's X- angle.
      return i <= half + 1 ? layer.psi_plus + (i - 1) * (next_minus - layer.psi_plus) / half
                           : next_minus + (i - (half + 1)) * (next_plus - next_minus) / (np - half);
    };
    if (!write_payout(
            session, files, next_name, v, 0, kPayoutSphereTransition, circuit, transition_psi,
            [](int) { return 0.0; }, "transition after layer " + std::to_string(k), k))
      return -1;
  }
  if (!files.commit(*control)) return -1;
  return write_coverage_tables(files, base, coverage) ? 1 : -1;
}

}  // namespace wyndra
