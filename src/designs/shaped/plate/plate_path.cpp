#include "designs/shaped/plate/plate_path.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/named_file_warnings.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "designs/shaped/plate/plate_fit.h"
#include "designs/shaped/plate/plate_writer.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kMsgNoName = 111;        // "No parametric file name loaded"
constexpr int kMsgContinue = 77;       // "Continue"
constexpr int kMsgTooLong = 78;        // "Winding Is Too Long For The Plate, Generation Aborted"
constexpr int kMsgCreated = 79;        // "Payout files(s) created"
constexpr int kMsgSecondPay = 80;      // "Error Opening 2nd .PAY File"
constexpr int kMsgSecondFib = 81;      // "Error Opening 2nd .FIB File"
constexpr int kMsgHoopTwoFiles = 93;   // "Hoop Winding, 2 Payout Files Will Be Created"
constexpr int kMsgMandrelOpen = 59;    // "Error opening mandrel file"
constexpr int kMsgMandrelWrite = 865;  // the mandrel file could not be written
constexpr int kMsgPayoutOpen = 26;     // "Unable to open .PAY file"
constexpr int kMsgWriteError = 29;     // "Error writing to payout file"
constexpr int kPayoutFileKind = 15;
constexpr int kNameCapacity = 30;
constexpr int kTypePlate = 19;
constexpr int kTypeHoop = 18;

// The stem of the output files: the design name upper-cased up to its first
// "." or blank.
std::string stem_of(const std::string& name) {
  std::string stem = name.substr(0, name.find_first_of(". "));
  for (char& c : stem)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return stem;
}

// The plate's cross-section at both ends: a slot of two faces joined by the
// semicircular edges.
bool write_plate_mandrel(Session& session, const PlateParameters& p) {
  const std::string& name = session.mandrel.mandrel_file_name;
  FileSave mnd(session);
  if (!mnd.open(name)) {
    named_file_warning(session, kMsgMandrelOpen, name);
    return false;
  }
  const int points = 2 * p.NPT;
  mnd.write_record("SECTIONS");
  for (int count : {1, 2, points}) mnd.write_record(format_int("(I4)", count).value_or("****"));
  static const auto point = EditFormat::compile("(I4,3G15.7)");
  static const auto end = EditFormat::compile("(2E15.5)");
  const float r = p.PT / 2;
  const float yc = (p.PHITE - p.PT) / 2;
  for (const float x : {0.0f, p.PWID}) {
    for (int i = 1; i <= points; ++i) {
      const double t = (i - 1) * 2 * 3.14159265358979 / points;
      const float y = r * static_cast<float>(std::sin(t)) + (i <= p.NPT ? yc : -yc);
      const float z = r * static_cast<float>(std::cos(t));
      const long long number = i + static_cast<long long>(i - 1) * points;
      (*point)(mnd.buffer(), number, x, y, z);
      mnd.end_record();
    }
  }
  (*end)(mnd.buffer(), 0.0f, p.PHITE / 2);
  mnd.end_record();
  (*end)(mnd.buffer(), p.PWID, p.PHITE / 2);
  mnd.end_record();
  if (!mnd.commit()) {
    file_warning_box(session, kMsgMandrelWrite, name);
    return false;
  }
  return true;
}

PayoutHeader header_of(Session& session, const PlateParameters& p, int type, int passes,
                       int count) {
  PayoutHeader header;
  header.no_passes = passes;
  header.clearance = p.CLRT;
  header.band_width = p.BWID;
  header.angt = 0;
  header.point_count = count;
  header.mandrel_name = session.mandrel.mandrel_file_name;
  header.type = type;
  return header;
}

void messages_to_text_window(Session& session, std::initializer_list<int> messages) {
  for (int message : messages) console_write_msg(session, message);
}

// The return pass of a hoop winding, in a payout file of the user's choice.
int wind_second_hoop_file(Session& session, const PlateParameters& p, const PlateFit& f,
                          PlateWriter& writer) {
  std::string name;
  int length = 0;
  int status = 0;
  select_file(session, kPayoutFileKind, 0, name, kNameCapacity, length, ".PAY", 0, status);
  FileSave pay(session);
  if (status < 0 || name.empty() || !pay.open(name)) {
    named_file_warning(session, kMsgSecondPay, status < 0 ? std::string() : name);
    return -1;
  }
  const std::string fibre_name = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + ".FIB";
  FileSave fib(session);
  if (!fib.open(fibre_name)) {
    named_file_warning(session, kMsgSecondFib, fibre_name);
    return -1;
  }
  session.program.reapay_count = 0;
  const int count = 2 * p.NPT + 1;
  if (!RHED(session, pay, header_of(session, p, kTypeHoop, f.N, count), &fib)) return -1;
  writer.start(pay, fib, count);
  writer.emit_current();
  writer.circuit(f.a2, f.a3);
  // The files of the user's choice, not the session's payout.
  if (const bool saved = !writer.failed() && pay.commit(); !saved || !fib.commit()) {
    file_warning_box(session, kMsgWriteError, saved ? fibre_name : name);
    return -1;
  }
  warning_beep(session);
  warning_box_by_number(session, kMsgCreated);
  return 1;
}

// The circuits after the start point: both passes with their half turns,
// or the hoop winding's outward circuit and, when return_hoop is set, its
// return circuit as well.
void wind_passes(PlateWriter& writer, const PlateParameters& p, const PlateFit& f, bool hoop,
                 bool return_hoop) {
  if (hoop) {
    writer.circuit(f.beta, f.a1);
    if (return_hoop) writer.circuit(f.a2, f.a3);
    return;
  }
  for (int i = 0; i < f.N; ++i) writer.circuit(f.beta, f.a1);
  // Half a turn on to the next band.
  if (p.IADV == 2)
    writer.half_circuit(std::copysign(std::atan(p.BWID / plate_half_turn(p)), p.THETA));
  for (int i = 0; i < f.N; ++i) writer.circuit(f.a2, f.a3);
  if (p.IADV == 2) writer.half_circuit(0);
}

// The stretch of X the winding's points reach when it starts at start_x.
struct Reach {
  float low = 0;
  float high = 0;
};
Reach plate_reach(Session& session, const PlateEnvelope& envelope, const PlateParameters& p,
                  const PlateFit& f, float start_x) {
  PlateWriter follow(session, envelope, p, start_x);
  follow.emit_current();
  wind_passes(follow, p, f, f.n == 1, true);
  return {follow.lowest_x(), follow.highest_x()};
}

// Where the winding starts: at XSTART, or (XSTART given negative) so that
// its reach lies in the middle of the plate; a negative angle winds the
// mirror image of the positive one over the very same stretch, from its
// far end.
float plate_start(Session& session, const PlateEnvelope& envelope, PlateParameters& p,
                  const PlateFit& f, bool centred) {
  PlateParameters positive = p;
  positive.THETA = std::fabs(p.THETA);
  PlateFit forward = f;
  if (p.THETA < 0)
    for (float* angle : {&forward.beta, &forward.a1, &forward.a2, &forward.a3}) *angle = -*angle;
  const Reach reach = plate_reach(session, envelope, positive, forward, 0);
  if (centred) p.XSTART = (p.PWID - (reach.high - reach.low)) / 2 - reach.low;
  return p.THETA < 0 ? p.XSTART + reach.low + reach.high : p.XSTART;
}

}  // namespace

int plate_path(Session& session, const std::string& design_name, PlateParameters& p,
               const std::function<bool()>& save_with) {
  if (!check_plate_parameters(session, p)) return -1;
  const bool centred = p.XSTART < 0;
  const std::string stem = stem_of(design_name);
  list_plate_parameters(session, stem, p);
  warning_box_by_number(session, kMsgContinue);
  if (stem.empty()) {
    warning_box_by_number(session, kMsgNoName);
    return -1;
  }

  PlateFit f;
  if (!fit_plate_wind_angle(session, p, f)) return -1;
  session.program.payout_file_name = stem + ".PAY";
  session.mandrel.mandrel_file_name = stem + ".MND";
  session.program.fibre_file_name = stem + ".FIB";
  const PlateEnvelope envelope{
      {p.PHITE / 2 + p.CLRT, p.PT / 2 + p.CLRS, 0, 0}, {-p.CLREND, p.PWID + p.CLREND}, 1.0e6};
  EmitterSettings& settings = session.payout.emitter.settings;
  settings.plate_envelope = envelope.ellipse;
  settings.plate_end_x = envelope.end_x;
  settings.plate_max_free_length = envelope.max_free_length;

  // The payout and fibre path files take the place of earlier ones only
  // when they are complete.
  FileSave pay(session);
  FileSave fib(session);
  if (const bool opened = pay.open(session.program.payout_file_name);
      !opened || !fib.open(session.program.fibre_file_name)) {
    (opened ? fibre_file_warning : payout_file_warning)(session, kMsgPayoutOpen);
    return -1;
  }
  // The mandrel and the payouts stand or fall together: a payout that
  // cannot be saved, a hoop's return pass too, takes the new mandrel and the
  // outward pass with it. A winding refused for its shape leaves the plate's
  // mandrel to look at.
  std::optional<SaveGroup> files(std::in_place, session);
  if (!write_plate_mandrel(session, p)) return -1;

  const float start_x = plate_start(session, envelope, p, f, centred);
  report_plate_fit(session, p, f);
  // Every band on the plate, both its edges, as it is wound (to the single
  // precision of its steps: a hoop's return circuit ends where it began).
  // The bands lie a band width apart along X, each reaching half of it
  // either side of its fibre.
  const Reach reach = plate_reach(session, envelope, p, f, start_x);
  const float rounding = 1e-5f * p.PWID;
  const float low = reach.low - p.BWID / 2;
  const float high = reach.high + p.BWID / 2;
  if (!(low >= -rounding && high <= p.PWID + rounding)) {
    files->keep();
    text_window_write(
        session, "The band's edges reach from X " + format_real("(F0.2)", low).value_or("?") +
                     " to " + format_real("(F0.2)", high).value_or("?") +
                     ", beyond the plate from 0 to " + format_real("(F0.2)", p.PWID).value_or("?"));
    warning_beep(session);
    warning_box_by_number(session, kMsgTooLong);
    return -1;
  }
  warning_box_by_number(session, kMsgContinue);

  const bool hoop = f.n == 1;
  if (hoop && p.IADV == 1) {
    files->keep();
    warning_beep(session);
    messages_to_text_window(session, {228, 229, 230, 231});
    warning_box_by_number(session, kMsgContinue);
    return -1;
  }
  int count = 4 * f.N * p.NPT + 1 + (p.IADV == 2 ? 2 * p.NPT : 0);
  int type = kTypePlate;
  int passes = f.n;
  if (hoop) {
    count = 2 * p.NPT + 1;
    type = kTypeHoop;
    passes = f.N;
  }
  session.program.reapay_count = 0;
  if (!RHED(session, pay, header_of(session, p, type, passes, count), &fib)) return -1;
  PlateWriter writer(session, envelope, p, start_x);
  writer.start(pay, fib, count, keep_written_payout(session));
  writer.emit_current();
  wind_passes(writer, p, f, hoop, false);
  if (const bool saved = !writer.failed() && pay.commit(); !saved || !fib.commit()) {
    (saved ? fibre_file_warning : payout_file_warning)(session, kMsgWriteError);
    return -1;
  }
  written_payout_saved(session);
  if (!hoop) {
    if (save_with && !save_with()) return -1;
    files->keep();
    session.designs.formwiz.result_written = true;
    warning_beep(session);
    warning_box_by_number(session, kMsgCreated);
    return 1;
  }
  warning_beep(session);
  warning_box_by_number(session, kMsgHoopTwoFiles);
  show_error_text(session, "FIRST (OUTWARD) PATH IS:  " + session.program.payout_file_name);
  if (wind_second_hoop_file(session, p, f, writer) != 1) return -1;
  if (save_with && !save_with()) return -1;
  files->keep();
  session.designs.formwiz.result_written = true;
  return 1;
}

}  // namespace wyndra
