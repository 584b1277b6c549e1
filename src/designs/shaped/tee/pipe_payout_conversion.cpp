#include "designs/shaped/tee/pipe_payout_conversion.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/header_field.h"
#include "base/header_variables.h"
#include "base/named_file_warnings.h"
#include "base/point_power.h"
#include "base/quadratic_roots.h"
#include "base/question_dialog.h"
#include "base/record_reader.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "mandrel/mandrel_reader.h"
#include "mandrel/point_database.h"
#include "payout/payout_point_limit.h"
#include "payout/payout_reader.h"
#include "payout/payout_stream.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kPipeType = 23;
constexpr int kTeeType = 42;
constexpr int kPayoutKind = 5;
constexpr int kMandrelKind = 2;
constexpr int kMsgCheckData = 460;  // "Errors, Check Data"
constexpr int kMsgCircuits = 622;   // "Enter new Circuits value"
constexpr int kMsgUseSphere = 700;  // "Use spherical clearance instead of standard tee envelope?"
constexpr int kMsgSphereRadius = 587;    // "Spherical clearance radius"
constexpr int kMsgOffset = 553;          // "Enter mandrel rotation offset - degrees"
constexpr int kMsgPayoutOpenError = 26;  // "Unable to open .PAY file"
constexpr int kMsgPayoutWriteError = 29;

struct PipeRecord {
  PayRecord pay;
  double alpha = 0;  // angle of the fibre point about X, radians
};

int fail(Session& session, int& status) {
  console_write_msg(session, kMsgCheckData);
  status = -1;
  return status;
}

// A real asked with its current value shown; Cancel keeps the value.
double ask_real(Session& session, int message, double value) {
  int status = 0;
  ask_value(session, 0, message, 0, 1, value, status, 0);
  return value;
}

Vec3 turned(const Vec3& p, double psi) {
  const double c = std::cos(psi);
  const double s = std::sin(psi);
  return {p[0], p[1] * c + p[2] * s, -p[1] * s + p[2] * c};
}

// The eye where the fibre line from f along d leaves the sphere of radius rs
// about the origin; false when f does not lie inside it.
bool sphere_eye(const Vec3& f, const Vec3& d, double rs, Vec3& eye) {
  const double b = 2 * vec::dot(d, f);
  const double c = point_power(f[0], f[1], f[2], rs);
  const auto roots = quadratic_roots(1, b, c);
  if (!roots || roots->plus * roots->minus >= 0) return false;
  eye = vec::add(f, vec::scale(d, roots->plus));
  return true;
}

// The largest distance of a mandrel node from the origin. The nodes of an
// X,R mandrel lie on the rings of its rows, so the rows give it whether a
// grid was built or not.
double farthest_node(Session& session) {
  const MandrelState& m = session.mandrel;
  double largest = 0;
  if (m.mesh_mandrel != 1) {
    for (int i = 0; i < std::clamp(m.NOPNT, 0, kProfileCapacity); ++i) {
      const double x = m.MAN[static_cast<std::size_t>(i)].x;
      const double r = m.MAN[static_cast<std::size_t>(i)].r;
      largest = std::max(largest, x * x + r * r);
    }
    return std::sqrt(largest);
  }
  for (int n = 1; n <= m.IPTOT; ++n) {
    Vec3 xyz{};
    double value = 0;
    dNODPT(session, n, xyz, value);
    largest = std::max(largest, vec::dot(xyz, xyz));
  }
  return std::sqrt(largest);
}

constexpr const char* kMassKeys[] = {"MASS-FIBRE", "MASS-RESIN", "MASS"};

bool has_mass_keys(const Session& session) {
  for (const char* key : kMassKeys) {
    double value = 0;
    int found = 0;
    get_reapay_var(session, key, found, value);
    if (found == 0) return true;
  }
  return false;
}

// The surface normal of the crosspiece arm at p: its radial direction.
Vec3 arm_normal(const Vec3& p) {
  return vec::unit(Vec3{0, p[1], p[2]});
}

// A circuit count as typed, for its message.
std::string count_text(double circuits) {
  if (std::fabs(circuits) < 1e15) return std::to_string(static_cast<long long>(circuits));
  return format_real("(G0)", circuits).value_or("?");
}

// Scales the fibre length and mass keys by q. False, with the key named in
// the text window, when a scaled value is more than its field holds: its
// asterisks would reach the NC program.
bool scale_length_keys(Session& session, double q) {
  constexpr std::string_view kFormat = "(F16.3)";
  for (const char* key : {"TOT-FIB-LEN", "MASS-FIBRE", "MASS-RESIN", "MASS"}) {
    double value = 0;
    int found = 0;
    get_reapay_var(session, key, found, value);
    if (found != 0) continue;
    const std::string fault =
        header_field_fault(std::string("$") + key + "= of the pipe payout, scaled to the circuits",
                           kFormat, value * q);
    if (!fault.empty()) {
      text_window_write(session, fault);
      return false;
    }
  }
  for (const char* key : {"TOT-FIB-LEN", "MASS-FIBRE", "MASS-RESIN", "MASS"}) {
    double value = 0;
    int found = 0;
    get_reapay_var(session, key, found, value);
    if (found != 0) continue;
    pay_var_set_real(session, 1, std::string("$") + key + "=xxxxxxxxxxxxxxxx", kFormat, value * q);
  }
  return true;
}

// The point records of the pipe file, up to the end of the file or the
// first that does not read; each also goes into the fibre path store in the
// layout of a loaded payout.
std::vector<PipeRecord> read_records(Session& session, RecordReader& channel, int type) {
  std::vector<PipeRecord> records;
  PayoutState& path = session.payout;
  long line_counter = 0;
  std::string line;
  while (read_pay_line(channel, line) == ReadStatus::ok) {
    PipeRecord r;
    if (parse_pay_record(session, line_counter, channel, line, type, r.pay) != 0) break;
    r.alpha = std::atan2(r.pay.fibre[2], r.pay.fibre[1]);
    records.push_back(r);
    const auto k = records.size();
    if (2 * k < PayoutState::kSlots) {
      path.path_xyz[2 * k - 1] = r.pay.fibre;
      path.path_xyz[2 * k] = r.pay.eye;
      path.path_normal[k] = r.pay.third;
      path.path_value[k] = r.pay.running_length;
    }
  }
  return records;
}

// The length of the fibre path the conversion writes: the records' fibre
// points turned for each of the passes, joined in order.
double written_fibre_length(const std::vector<PipeRecord>& records, double omega,
                            double turn_per_pass, int passes) {
  double length = 0;
  std::optional<Vec3> last;
  for (int w = 1; w <= passes; ++w) {
    const double psi = omega / kDegreesPerRadian + turn_per_pass * (w - 1);
    for (const PipeRecord& r : records) {
      const Vec3 f = turned(r.pay.fibre, psi);
      if (last) {
        const Vec3 step = vec::sub(f, *last);
        length += std::sqrt(vec::dot(step, step));
      }
      last = f;
    }
  }
  return length;
}

}  // namespace

void convert_pipe_payfile(Session& session, int& status) {
  status = 0;
  PayoutFileState& file = session.payout.file;
  std::string name;
  int length = 0;
  int chosen = 0;
  select_file(session, kPayoutKind, 1, name, 30, length, ".PAY", 0, chosen);
  if (chosen != 0 || name.empty()) {
    fail(session, status);
    return;
  }
  session.program.payout_file_name = name;

  session.program.reapay_count = 0;
  RecordReader channel;
  if (read_pay(session, kReadPayKeepOpen, channel) != 0) {
    fail(session, status);
    return;
  }
  PayoutState& path = session.payout;
  const int p0 = path.no_passes;
  const int n = path.circuit_table[static_cast<std::size_t>(path.path_count)].count;

  const int input_type = session.payout.payout_type;
  const std::string header_mandrel = session.mandrel.mandrel_file_name;
  std::string tee_mandrel;
  switch (input_type) {
    case kPipeType: {
      const double circuits = std::round(ask_real(session, kMsgCircuits, p0));
      if (!(circuits >= 1)) {
        text_window_write(session, "Circuits value must be at least 1: " + count_text(circuits));
        fail(session, status);
        return;
      }
      if (!payout_points_fit(session, "the converted tee", std::max(n, 1) * circuits)) {
        fail(session, status);
        return;
      }
      path.no_passes = static_cast<int>(circuits);
      session.payout.payout_type = kTeeType;
      int chose_mandrel = 0;
      std::string mandrel;
      select_file(session, kMandrelKind, 1, mandrel, 30, length, ".MND", 0, chose_mandrel);
      if (chose_mandrel != 0 || !find_file_ignoring_case("", mandrel)) {
        fail(session, status);
        return;
      }
      tee_mandrel = mandrel;
      break;
    }
    case kTeeType:
      tee_mandrel = session.mandrel.mandrel_file_name;
      break;
    default:
      status = -1;
      return;
  }

  session.mandrel.mandrel_file_name = tee_mandrel;
  session.program.header_var_add_flag = 1;
  int ask = 0;
  int read_status = 0;
  read_mnd(session, 0, ask, read_status);
  session.program.header_var_add_flag = 0;
  if (read_status < 0) {
    text_window_write(session, "Mandrel " + tee_mandrel + " not read: the payout is not converted");
    fail(session, status);
    return;
  }

  int sphere_wanted = 0;
  double rs = 0;
  ask_yes_no(session, kMsgUseSphere, sphere_wanted, 0);
  if (sphere_wanted == 1) {
    rs = ask_real(session, kMsgSphereRadius, farthest_node(session));
    text_window_write(session, "Rsphere  MAX(EB,EC)+ED >");
    text_window_write(session, format_real("(F0.2)", rs).value_or(""));
  }
  const double omega = ask_real(session, kMsgOffset, 0.0);

  pay_var_set_real(session, 1, "$PW-ANGLE-OFFSET=xxxxxxxxxx", "(f10.3)", 0.0);
  double fibre_length = 0;
  int found = 0;
  get_reapay_var(session, "TOT-FIB-LEN", found, fibre_length);
  if (path.no_passes != p0 && p0 != 0) {
    const double q = static_cast<float>(static_cast<float>(path.no_passes) / p0);
    if (!scale_length_keys(session, q)) {
      fail(session, status);
      return;
    }
    fibre_length *= q;
  }

  const std::vector<PipeRecord> records = read_records(session, channel, input_type);
  channel.close();
  const int p = path.no_passes;
  // A file whose records do not match its stated count is not converted: the
  // payout file must not be replaced by one without its points.
  if (p < 1) {
    text_window_write(session, "Circuits value must be at least 1: " + count_text(p));
    fail(session, status);
    return;
  }
  if (static_cast<long long>(records.size()) != n || n < 1) {
    text_window_write(session, "Point records do not match the header's point count");
    fail(session, status);
    return;
  }
  if (!payout_points_fit(session, "the converted tee", static_cast<double>(n) * p)) {
    fail(session, status);
    return;
  }
  const double turn_per_pass = records.back().alpha - records.front().alpha;
  // A pipe payout that states no fibre length: the tee's is that of the
  // fibre points it writes, pass after pass, never a stated 0.
  if (found != 0) fibre_length = written_fibre_length(records, omega, turn_per_pass, p);
  FileSave out(session);
  if (!out.open(session.program.payout_file_name)) {
    payout_file_warning(session, kMsgPayoutOpenError);
    fail(session, status);
    return;
  }
  path.no_passes = 1;
  PayoutHeader header;
  header.no_passes = 1;
  header.clearance = file.payout_clearance;
  header.band_width = path.band_width;
  header.angt = file.payout_angt;
  header.point_count = n * p;
  header.mandrel_name = tee_mandrel;
  header.mesh_mandrel = 1;
  header.type = kTeeType;
  // The length and mass keys stay as the conversion scaled them, whatever
  // material is current.
  header.circuit_fibre_length = fibre_length;
  header.masses_given = has_mass_keys(session);
  if (!RHED(session, out, header, nullptr)) {
    fail(session, status);
    return;
  }
  const double running_per_pass = records.back().pay.running_length;
  int write_status = 0;
  KeptPayRecords* kept = keep_written_payout(session);
  for (int w = 1; w <= p && write_status == 0; ++w) {
    const double psi = omega / kDegreesPerRadian + turn_per_pass * (w - 1);
    for (const PipeRecord& r : records) {
      const Vec3 f = turned(r.pay.fibre, psi);
      Vec3 e = turned(r.pay.eye, psi);
      // A pipe record carries no normal (nor did tees converted before):
      // the point lies on the arm.
      Vec3 normal = turned(r.pay.third, psi);
      if (input_type == kPipeType || vec::dot(normal, normal) == 0) normal = arm_normal(f);
      Vec3 d = vec::sub(e, f);
      const double free = std::sqrt(vec::dot(d, d));
      if (free > 0) d = vec::scale(d, 1 / free);
      const double running = running_per_pass * (w - 1) + r.pay.running_length;
      if (sphere_wanted == 1 && !sphere_eye(f, d, rs, e))
        text_window_write(session, "fail to calculate spherical envelope payout point");
      write_pay_record(session, out, e, f, d, normal, running, kTeeType, write_status, kept);
      if (write_status != 0) break;
    }
  }
  if (write_status != 0 || !out.commit()) {
    if (write_status == 0) payout_file_warning(session, kMsgPayoutWriteError);
    fail(session, status);
    return;
  }
  written_payout_saved(session);
  // With the sphere the current name is the input file's mandrel, as its
  // header names it; the output names the tee.
  session.mandrel.mandrel_file_name = sphere_wanted == 1 ? header_mandrel : tee_mandrel;
  status = 0;
}

}  // namespace wyndra
