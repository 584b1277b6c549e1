/*
 * Turns the current fibre path into a payout file: for path points still kept it finds the eye
 * along the fibre direction and writes a record. MeshPayout::run settles the clearance method,
 * thins the path, writes the records to a scratch file and last copies them behind a header into
 * the file the user names. The scratch pass comes first because the header carries the record
 * count and fibre length, known only once the points are done. Path, envelope and emitter settings
 * are shared through the session; a point whose element is not positive is excluded.
 */
#include "payout/mesh/sphere_payout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/free_form.h"
#include "base/header_variables.h"
#include "base/log_file.h"
#include "base/named_file_warnings.h"
#include "base/point_power.h"
#include "base/quadratic_roots.h"
#include "base/question_dialog.h"
#include "base/record_reader.h"
#include "base/scratch_file.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "mandrel/point_database.h"
#include "payout/mesh/skip_distance_filter.h"
#include "payout/mesh/tee_envelope.h"
#include "payout/payout_commands.h"
#include "payout/payout_types.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kMsgWriteError = 29;
constexpr int kMsgCannotOpen = 26;
constexpr int kMsgCloseError = 28;
constexpr int kMsgFreeLength = 137;
constexpr int kMsgSphereRadius = 587;
constexpr int kMsgUseSphere = 700;
constexpr int kMsgExcludedCount = 707;
constexpr int kMsgUseYaw = 750;
constexpr int kMsgYawRadius = 751;
constexpr int kMsgYawCentre = 752;
constexpr int kPayoutFileKind = 5;
constexpr int kNameCapacity = 30;
constexpr int kYes = 1;
constexpr double kDefaultFreeLength = 100.0;
constexpr double kSphereFactor = 1.2000000476837158;  // 1.2 in single precision
constexpr int kCrossingLookAhead = 30;
constexpr int kMeshElementsPerRev = -22;

enum class Clearance { fixed_length, tee_envelope, sphere };

// Settled in run before any point is handled, and only read after that. The tee fields are filled
// only for tee paths, sphere_radius only for the sphere clearance, and yaw_keys only when
// yaw_winder is set.
struct Method {
  Clearance clearance = Clearance::fixed_length;
  double free_length = kDefaultFreeLength;
  double sphere_radius = 0;
  TeeGeometry tee;
  bool yaw_winder = false;
  std::array<std::string, 2> yaw_keys;
};

std::optional<double> header_value(Session& session, std::string_view key) {
  int status = 0;
  double value = 0;
  get_reapay_var(session, key, status, value);
  if (status != 0) return std::nullopt;
  return value;
}

// The tee's geometry from the header variables; nullopt after a message
// naming the first key that is missing.
std::optional<TeeGeometry> tee_geometry(Session& session) {
  // Filled in the order of keys and read by index below, so the two lists must change together.
  std::array<double, 5> values{};
  constexpr std::array<std::string_view, 5> keys{"T_PAR_ED", "T_PAR_EC", "T_PAR_EB", "BANDWIDTH",
                                                 "T_PAR_MD"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::optional<double> value = header_value(session, keys[i]);
    if (!value) {
      show_error_text(session, "Tee key " + std::string(keys[i]) +
                                   " missing in the header variables: no payout file written");
      return std::nullopt;
    }
    values[i] = *value;
  }
  TeeGeometry tee;
  tee.branch_radius = values[0] / 2.0;
  tee.half_length = values[1];
  tee.branch_height = values[2];
  session.payout.band_width = static_cast<float>(values[3]);
  // T_PAR_EOD is optional: with T_PAR_MD 100 and no T_PAR_EOD the main radius is 1.3 x 100 / 2 =
  // 65, while T_PAR_EOD 120 makes it 60.
  const std::optional<double> outer = header_value(session, "T_PAR_EOD");
  tee.main_radius = outer ? *outer / 2.0 : 1.3 * values[4] / 2.0;
  return tee;
}

double ask_real(Session& session, int message, double offered) {
  double value = offered;
  int status = 0;
  ask_value(session, 0, message, 0, 1, value, status, 0);
  return value;
}

bool yes(Session& session, int message) {
  int answer = 0;
  ask_yes_no(session, message, answer, 0);
  return answer == kYes;
}

// Questions 700 and 750 to 752: the standard envelope, or a clearance
// sphere whose radius a yaw-head winder may set.
void choose_tee_clearance(Session& session, Method& method) {
  // Set before the first question, so that a return without a sphere leaves the standard envelope
  // in force.
  method.clearance = Clearance::tee_envelope;
  if (!yes(session, kMsgUseSphere)) return;
  EmitterSettings& emitter = session.payout.emitter.settings;
  const TeeGeometry& tee = method.tee;
  for (;;) {
    double rs = kSphereFactor * tee.branch_radius + std::max(tee.branch_height, tee.half_length);
    rs = ask_real(session, kMsgSphereRadius, rs);
    text_window_write(session, fill_xxx_real("Rsphere  MAX(EB,EC)+ED >xxx", "(F0.2)", rs));
    if (!yes(session, kMsgUseYaw)) {
      method.clearance = Clearance::sphere;
      method.sphere_radius = rs;
      return;
    }
    emitter.yaw_radius = ask_real(session, kMsgYawRadius, emitter.yaw_radius);
    emitter.yaw_cross_offset = ask_real(session, kMsgYawCentre, emitter.yaw_cross_offset);
    const double reach = emitter.yaw_radius + emitter.yaw_cross_offset;
    // For a yaw winder the sphere asked for is only a lower limit, and the reach becomes the
    // radius. With 360 asked, yaw radius 300 and offset 80 the sphere is 380. With offset 50 the
    // reach of 350 is refused, and the user either starts again, with the yaw values just entered
    // as offers, or falls back to the standard envelope.
    if (rs > reach) {
      show_error_text(session, " error ( mbd_yaw_rad + mbd_yaw_cross_ofst) <  rsphere )");
      if (yes(session, kMsgUseSphere)) continue;
      return;
    }
    method.clearance = Clearance::sphere;
    method.sphere_radius = reach;
    method.yaw_winder = true;
    method.yaw_keys = {
        fill_xxx_real("$MBD_YAW_RADIUS=xxxxxxxxxx", "(f10.3)", emitter.yaw_radius),
        fill_xxx_real("$MBD_YAW_CROSS_OFST=xxxxxxxxxx", "(f10.3)", emitter.yaw_cross_offset)};
    return;
  }
}

// The eye is p + t d, with d taken to be of unit length so that t is a distance. nullopt means
// that no usable cut lies ahead of p, and write_records then leaves the point out.
std::optional<Vec3> eye_of(Session& session, const Method& method, const Vec3& p, const Vec3& d) {
  switch (method.clearance) {
    case Clearance::fixed_length:
      return vec::add(p, vec::scale(d, method.free_length));
    case Clearance::tee_envelope: {
      const std::optional<double> t = tee_envelope_distance(session, method.tee, p, d);
      if (!t) return std::nullopt;
      return vec::add(p, vec::scale(d, *t));
    }
    case Clearance::sphere: {
      // Coefficients of |p + t d|^2 = R^2 for a unit d. Roots of opposite sign mean that p is
      // inside the sphere, and the positive one leads out ahead: p = (0, 0, 60), d = (0, 0, 1) and
      // R = 100 give b = 120, c = -6400 and roots 40 and -160, so the eye is at Z = 100.
      const double b = 2.0 * vec::dot(d, p);
      const double c = point_power(p[0], p[1], p[2], method.sphere_radius);
      const auto roots = quadratic_roots(1.0, b, c);
      if (!roots || !(roots->minus < 0.0 && roots->plus > 0.0)) return std::nullopt;
      return vec::add(p, vec::scale(d, roots->plus));
    }
  }
  return std::nullopt;
}

// The unit normal of the mesh element a tee point lies in, from its nodes
// 1, 2 and 4 (3 for a triangle).
Vec3 element_normal(Session& session, int element) {
  // Exclusion only flips the sign, so the absolute value is the element number. Zero or a number
  // past the table falls back to element 1, which keeps the one-based index within the array.
  element = std::abs(element);
  if (element > kMaxElements || element == 0) element = 1;
  const std::array<int, 4>& nodes =
      session.mandrel.element_nodes[static_cast<std::size_t>(element - 1)];
  Vec3 a{};
  Vec3 b{};
  Vec3 c{};
  double value = 0;
  dNODPT(session, nodes[0], a, value);
  dNODPT(session, nodes[1], b, value);
  dNODPT(session, nodes[3] != 0 ? nodes[3] : nodes[2], c, value);
  Vec3 n = vec::unit(vec::cross(vec::sub(b, a), vec::sub(c, a)));
  // A normal this close to the X axis is set exactly onto it, keeping its sense: (-0.99999, 0.003,
  // 0.004) sums to 0.007 across the axis and becomes (-1, 0, 0).
  if (session.mandrel.mesh_mandrel != 1 && std::abs(n[1]) + std::abs(n[2]) < 0.01)
    n = {n[0] < 0.0 ? -1.0 : 1.0, 0.0, 0.0};
  return n;
}

// The tee crossing marker: the eye has crossed Y = 0 below the main pipe
// while the path ahead crosses it on top.
bool crosses_tee(Session& session, int index, int last, const Vec3& eye, const Vec3& previous_eye,
                 int records) {
  if (!(eye[1] * previous_eye[1] < 0.0 && eye[2] < 0.0)) return false;
  const PayoutState& path = session.payout;
  // Looks at up to 30 chords ahead, excluded points and later circuits included. The first chord
  // that touches or crosses Y = 0 decides: true if it starts above Z = 0, false otherwise.
  for (int k = 0; k < kCrossingLookAhead && index + k + 1 <= last; ++k) {
    const Vec3& a = path.path_xyz[static_cast<std::size_t>(index + k)];
    const Vec3& b = path.path_xyz[static_cast<std::size_t>(index + k + 1)];
    if (!(a[1] * b[1] <= 0.0)) continue;
    if (!(a[2] > 0.0)) return false;
    static const auto format = EditFormat::compile("(3I5,12F9.2)");
    std::string line;
    if (format && (*format)(line, index, k, records, eye[0], eye[1], eye[2], previous_eye[0],
                            previous_eye[1], previous_eye[2], a[0], a[1], a[2], b[0], b[1], b[2]))
      session.program.log.write_line(line);
    return true;
  }
  return false;
}

class MeshPayout {
 public:
  explicit MeshPayout(Session& session) : session_(session) {}

  int run() {
    PayoutState& path = session_.payout;
    session_.payout.file.payout_angt = 0;
    if (path.band_width <= 0) path.band_width = 10.0f;
    if (scratch_.path().empty() || !records_.open_scratch(scratch_.path())) {
      scratch_file_warning(session_, kMsgFileOpenError, scratch_.path());
      return -1;
    }
    session_.payout.build_up.circuit_fibre_length = 0;
    tee_ = JPID(session_, kPatchMeshPath, session_.program.winding_type);
    if (tee_) {
      const std::optional<TeeGeometry> tee = tee_geometry(session_);
      if (!tee) return -1;
      method_.tee = *tee;
      set_standard_tee_envelope(session_, *tee);
      choose_tee_clearance(session_, method_);
    } else {
      method_.free_length = ask_real(session_, kMsgFreeLength, kDefaultFreeLength);
    }
    filter_points();
    if (!write_records()) return -1;
    return write_payout();
  }

 private:
  void filter_points() {
    // Without a SKIPDIST key the length filter is left out. It runs before the lift-off test,
    // which then compares each point with its nearest neighbours that are still kept.
    if (const std::optional<double> skip = header_value(session_, "SKIPDIST")) {
      text_window_write(session_, "length filter = " + format_real("(F0.2)", *skip).value_or(""));
      const int excluded = exclude_within_skip_distance(session_, *skip, true);
      text_window_write(session_,
                        "no filter points is = " + format_int("(I0)", excluded).value_or(""));
    }
    if (tee_) liftoff_point_removal(session_);
    const PayoutState& path = session_.payout;
    // Recounted over the circuits from the element signs, so the figure also takes in points
    // excluded before this run.
    int excluded = 0;
    for (int c = 1; c <= std::min(path.path_count, kCircuitCapacity); ++c) {
      const CircuitRecord& circuit = path.circuit_table[static_cast<std::size_t>(c)];
      for (int i = circuit.first; i < circuit.first + circuit.count && i <= kPathCapacity; ++i)
        if (i >= 1 && path.path_element[static_cast<std::size_t>(i)] <= 0) ++excluded;
    }
    console_write_msg(session_, kMsgExcludedCount);
    text_window_write(session_, format_int("(I0)", excluded).value_or(""));
  }

  // Returns false on a failed record or commit. previous_eye and count_ move on only after a
  // written record, so a point without an eye changes neither.
  bool write_records() {
    const PayoutState& path = session_.payout;
    const int circuits = std::min(path.path_count, kCircuitCapacity);
    const CircuitRecord& final_circuit = path.circuit_table[static_cast<std::size_t>(circuits)];
    const int last = std::min(final_circuit.first + final_circuit.count - 1, kPathCapacity);
    std::optional<Vec3> previous_eye;  // none before this run's first record
    double& fibre_length = session_.payout.build_up.circuit_fibre_length;
    for (int c = 1; c <= circuits; ++c) {
      const CircuitRecord& circuit = path.circuit_table[static_cast<std::size_t>(c)];
      for (int i = circuit.first; i < circuit.first + circuit.count; ++i) {
        if (i < 1 || i > kPathCapacity) break;
        const auto slot = static_cast<std::size_t>(i);
        const Vec3& p = path.path_xyz[slot];
        Vec3 d{};
        // A circuit's first point has no chord leading to it. The first circuit takes the stored
        // start direction instead; later circuits begin with their second point.
        if (i == circuit.first) {
          if (c != 1) continue;
          d = path.circuit_start_dir[1];
        }
        if (path.path_element[slot] <= 0) continue;
        if (i != circuit.first) {
          // The chord starts at the stored point just before, even an excluded one, so the
          // direction is that of the local path step.
          const Vec3 chord = vec::sub(p, path.path_xyz[slot - 1]);
          d = vec::unit(chord);
          fibre_length += vec::norm(chord);
        }
        const std::optional<Vec3> eye = eye_of(session_, method_, p, d);
        if (!eye) continue;
        // The marker goes ahead of the record whose eye has crossed, and count_ does not include
        // it.
        if (tee_ && previous_eye && crosses_tee(session_, i, last, *eye, *previous_eye, count_))
          records_.write_record("ANR15");
        const Vec3 third =
            tee_ ? element_normal(session_, path.path_element[slot]) : path.path_normal[slot];
        int status = 0;
        write_pay_record(session_, records_, *eye, p, d, third, -1.0, session_.program.winding_type,
                         status);
        if (status < 0) return false;
        ++count_;
        previous_eye = *eye;
      }
    }
    if (!records_.commit()) {
      scratch_file_warning(session_, kMsgFileWriteError, scratch_.path());
      return false;
    }
    return true;
  }

  // Returns 0 once the file is committed, -2 when the commit fails for a reason other than a write
  // error, and -1 for every other failure.
  int write_payout() {
    std::string& name = session_.program.payout_file_name;
    int length = static_cast<int>(name.size());
    int status = 0;
    select_file(session_, kPayoutFileKind, 0, name, kNameCapacity, length, ".PAY", 1, status);
    if (status < 0) return -1;
    PayoutState& path = session_.payout;
    MandrelState& mandrel = session_.mandrel;
    path.no_passes = 1;
    mandrel.NOELEM = kMeshElementsPerRev;
    FileSave pay(session_);
    if (!pay.open(name)) {
      payout_file_warning(session_, kMsgCannotOpen);
      return -1;
    }
    const auto start = mandrel.mandrel_file_name.find_first_not_of(' ');
    mandrel.mandrel_file_name =
        start == std::string::npos ? std::string() : mandrel.mandrel_file_name.substr(start);
    // By now run has read the tee keys and SKIPDIST. The yaw keys are stored after this reset and
    // before RHED writes the header.
    session_.program.reapay_count = 0;
    if (method_.yaw_winder)
      for (const std::string& key : method_.yaw_keys) store_header_line(session_, key, 1);
    PayoutHeader header;
    header.no_passes = 1;
    // On a tee this field carries the branch radius whichever clearance was chosen, the sphere
    // included.
    header.clearance = tee_ ? method_.tee.branch_radius : method_.free_length;
    header.band_width = path.band_width;
    header.angt = 0;
    header.point_count = count_;
    header.mandrel_name = mandrel.mandrel_file_name;
    header.mesh_mandrel = mandrel.mesh_mandrel;
    header.type = session_.program.winding_type;
    header.circuit_fibre_length = session_.payout.build_up.circuit_fibre_length;
    if (!RHED(session_, pay, header, nullptr)) return -1;
    RecordReader in;
    if (!in.open(scratch_.path())) {
      scratch_file_warning(session_, kMsgFileOpenError, scratch_.path());
      return -1;
    }
    std::string_view line;
    ReadStatus read = ReadStatus::ok;
    // The loop ends alike at the end of the scratch file and on a read error, so the status is
    // tested afterwards. Write failures are looked for once, after the last record.
    while ((read = in.read_record(line)) == ReadStatus::ok) {
      const auto end = line.find_last_not_of(' ');
      pay.write_record(end == std::string_view::npos ? std::string_view()
                                                     : line.substr(0, end + 1));
    }
    if (read == ReadStatus::error) {
      scratch_file_warning(session_, kMsgFileReadError, scratch_.path());
      return -1;
    }
    if (pay.failed()) {
      payout_file_warning(session_, kMsgWriteError);
      return -1;
    }
    if (!pay.commit()) {
      if (is_write_error(pay.error())) {
        payout_file_warning(session_, kMsgWriteError);
        return -1;
      }
      warning_box_by_number(session_, kMsgCloseError);
      return -2;
    }
    return 0;
  }

  Session& session_;
  ScratchFile scratch_;
  FileSave records_{session_};
  Method method_;
  bool tee_ = false;
  int count_ = 0;
};

}  // namespace

int sphere_payout_generate(Session& session) {
  return MeshPayout(session).run();
}

}  // namespace wyndra
