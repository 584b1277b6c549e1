/*
 * Turns winding data into the text of a payout file: the header, the point records, the
 * annotations and the increment lines, each formatted into the caller's FileSave under edit
 * formats compiled once. RHED comes first, because the header states the point count that the body
 * has to match; it also settles NOELEM in the session and refreshes the stored header keys before
 * copying them out. The point writers then add two lines per point and report a failed write
 * through status. On request they also keep each point as a reader would get it back from the
 * text, digits lost to rounding included. pay_record_as_read gives such values for a point without
 * writing it to a file.
 */
#include "payout/payout_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "base/edit_format.h"
#include "base/fatal_stop.h"
#include "base/file_save.h"
#include "base/fixed_fields.h"
#include "base/free_form.h"
#include "base/header_variables.h"
#include "base/log_record.h"
#include "base/named_file_warnings.h"
#include "base/session.h"
#include "base/warnings.h"
#include "payout/payout_point_limit.h"
#include "payout/payout_types.h"

namespace wyndra {
namespace {

using namespace std::literals;

constexpr int kMsgWriteError = 29;
constexpr int kMsgInvalidType = 232;
constexpr int kNameLength = 30;
constexpr int kMinElementsPerRev = 17;
constexpr int kDefaultElementsPerRev = 24;

// The edit formats of the payout file, compiled once for the whole run.
struct PayoutFormats {
  // The slash in the format ends a record, so this one format writes two lines: the type with its
  // six flags, then the name.
  EditFormat type_record;
  EditFormat parameter_record;
  EditFormat point_count;
  EditFormat point_line1;
  // Fixed columns with no separators, 3 x 13 + 6 x 11 = 105 in all. A component within -1 to 1
  // takes at most 10 of its 11 columns (-0.1234567), which leaves a blank before it; -12.3456789
  // fills the field and touches its neighbour.
  EditFormat emitted_line1;
  // E13.5 needs at most 12 columns (-0.12345E+02), so a blank stays in front of each of the five
  // numbers and the line also reads free-form.
  EditFormat point_line2;
  // I10.10 pads with zeros to ten digits: 1234 gives ANR050000001234.
  EditFormat run_length;
  EditFormat increment_line;
  EditFormat fibre_type_record;
  EditFormat fibre_mesh_counts;
  EditFormat fibre_counts;
  // The same with a count too wide for its field written in full.
  EditFormat fibre_mesh_counts_wide;
  EditFormat fibre_counts_wide;

  static std::optional<PayoutFormats> compile() {
    auto type_record = EditFormat::compile("(1X,I5,6(1X,I1)/1X,A)");
    auto parameter_record = EditFormat::compile("(1X,I5,1X,I5,3(1X,E13.6))");
    auto point_count = EditFormat::compile("(1X,I10)");
    auto point_line1 = EditFormat::compile("(3(1X,G0),6(1X,G0.7))");
    auto emitted_line1 = EditFormat::compile("(3E13.5,6F11.7)");
    auto point_line2 = EditFormat::compile("(5E13.5)");
    auto run_length = EditFormat::compile("('ANR05',I10.10)");
    auto increment_line = EditFormat::compile("(I4,7(1X,F9.2))");
    auto fibre_type_record = EditFormat::compile("(1X,I5/1X,A)");
    auto fibre_mesh_counts = EditFormat::compile("(I4/I4/I4)");
    auto fibre_counts = EditFormat::compile("(1X,I5/I5)");
    auto fibre_mesh_counts_wide = EditFormat::compile("(I4/I4/I0)");
    auto fibre_counts_wide = EditFormat::compile("(1X,I5/I0)");
    // Each result is tested before it is dereferenced below; one format that does not compile
    // makes the whole set unusable.
    if (!type_record || !parameter_record || !point_count || !point_line1 || !emitted_line1 ||
        !point_line2 || !run_length || !increment_line || !fibre_type_record ||
        !fibre_mesh_counts || !fibre_counts || !fibre_mesh_counts_wide || !fibre_counts_wide) {
      return std::nullopt;
    }
    // The values must stand in the order in which the members are declared. They all have the same
    // type, so two swapped entries would compile and write records under the wrong format.
    return PayoutFormats{*type_record,       *parameter_record, *point_count,
                         *point_line1,       *emitted_line1,    *point_line2,
                         *run_length,        *increment_line,   *fibre_type_record,
                         *fibre_mesh_counts, *fibre_counts,     *fibre_mesh_counts_wide,
                         *fibre_counts_wide};
  }
};

const PayoutFormats& formats(Session& session) {
  // Compiled on the first call and kept until the program ends, so the returned reference may be
  // held across calls. The dereference below counts on fatal_stop not returning.
  static const std::optional<PayoutFormats> compiled = PayoutFormats::compile();
  if (!compiled) fatal_stop(session, "payout writer: edit formats do not compile");
  return *compiled;
}

// Appends one record written under a compiled format; a format that refuses
// its values is a fault of this file, not of the data.
template <class... T>
void write_formatted(Session& session, FileSave& out, const EditFormat& format,
                     const T&... values) {
  if (!format(out.buffer(), values...)) fatal_stop(session, "payout writer: format refused values");
  out.end_record();
}

// Formats a line into out's current record, not yet ended; its text, good
// until out is written again.
template <typename... T>
std::string_view format_line(Session& session, FileSave& out, const EditFormat& format,
                             const T&... values) {
  // The buffer may already hold earlier text, so the line is found by its offset. A pointer taken
  // before formatting could dangle once the string grows.
  const std::size_t start = out.buffer().size();
  if (!format(out.buffer(), values...)) fatal_stop(session, "payout writer: format refused values");
  return std::string_view(out.buffer()).substr(start);
}

// Keeps a point record as the payout reader reads its two lines back from
// their text: line 1 list-directed, line 2 in its fixed fields. A record
// that would not read leaves the kept records not whole. Nothing without
// kept.
class KeptLines {
 public:
  KeptLines(KeptPayRecords* kept, bool third_vector) : kept_(kept), third_vector_(third_vector) {}
  // Line 1 in the emitter's fixed fields, read field by field where each is
  // a plain number after a blank (what the general reading takes from it).
  void emitted_line1(std::string_view text) {
    if (kept_ == nullptr) return;
    // These widths mirror emitted_line1's format (3E13.5,6F11.7) and have to change with it.
    static constexpr std::array<int, 9> kWidths{13, 13, 13, 11, 11, 11, 11, 11, 11};
    std::array<double, 9> v{};
    // A field filled to its full width has no leading blank and fails here; the whole line then
    // goes to the general reading, which sets read_ itself.
    if (!plain_fields(text, kWidths, v)) return line1(text);
    KeptPayRecord& r = record_;
    r.fibre = {v[0], v[1], v[2]};
    direction_ = {v[3], v[4], v[5]};
    r.third = {v[6], v[7], v[8]};
    read_ = true;
  }
  void line1(std::string_view text) {
    if (kept_ == nullptr) return;
    KeptPayRecord& r = record_;
    read_ = (third_vector_
                 ? parse_free_form(text, r.fibre[0], r.fibre[1], r.fibre[2], direction_[0],
                                   direction_[1], direction_[2], r.third[0], r.third[1], r.third[2])
                 : parse_free_form(text, r.fibre[0], r.fibre[1], r.fibre[2], direction_[0],
                                   direction_[1], direction_[2])) == ReadStatus::ok;
  }
  void line2(std::string_view text) {
    if (kept_ == nullptr) return;
    // The eye and the free length, the fields the payout reader takes.
    static constexpr std::array<int, 4> kWidths{13, 13, 13, 13};
    std::array<double, 4> v{};
    if (plain_fields(text, kWidths, v)) {
      record_.eye = {v[0], v[1], v[2]};
      return;
    }
    // Columns count from 1, so the eye's fields start at 1, 14 and 27 and the free length at 40.
    // The running length from column 53 on is not looked at, so it cannot spoil a record.
    for (std::size_t i = 0; i < 3; ++i) {
      const auto value = read_real_field(text, 1 + 13 * static_cast<int>(i), 13, 5);
      if (value) record_.eye[i] = *value;
      read_ = read_ && value.has_value();
    }
    read_ = read_ && read_real_field(text, 40, 13, 5).has_value();
  }
  void done() {
    if (kept_ == nullptr) return;
    // An unreadable record is left out but later ones are still added, so records may have gaps
    // and their indexes match the file's points only while whole holds.
    if (!read_) {
      kept_->whole = false;
      return;
    }
    // Has to be tested before the push below, as the empty list is what marks the first kept
    // record. Only that record's direction is stored; the others' are dropped.
    if (kept_->records.empty()) kept_->first_direction = direction_;
    kept_->records.push_back(record_);
  }

 private:
  // The leading fields of text, of the widths given, each a blank and a
  // plain number; false when one is not.
  template <std::size_t N>
  static bool plain_fields(std::string_view text, const std::array<int, N>& widths,
                           std::array<double, N>& values) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < N; ++i) {
      const auto width = static_cast<std::size_t>(widths[i]);
      // The blank test proves that neighbouring numbers do not touch. A text too short for its
      // fields also fails, while text after the last field is ignored. On false, values may be
      // partly filled, so callers pass a local array.
      if (text.size() < at + width || text[at] != ' ' ||
          !read_plain_number(text.substr(at, width), values[i]))
        return false;
      at += width;
    }
    return true;
  }

  KeptPayRecords* kept_;
  bool third_vector_;
  KeptPayRecord record_;
  // Held apart from record_, as done passes on only the first one.
  Vec3 direction_{};
  bool read_ = false;
};

std::string_view trim_right(std::string_view text) {
  // The sv suffix keeps the NUL in the set; as a plain C string it would end there and only blanks
  // would be trimmed. Text of nothing but padding gives an empty view.
  const auto end = text.find_last_not_of(" \0"sv);
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

void store_text_key(Session& session, std::string_view key, std::string_view value) {
  std::string line(key);
  line += trim_right(value);
  store_header_line(session, line, 1);
}

// The keys the header writer itself puts into reapay_vars.
void add_header_keys(Session& session, const PayoutHeader& header) {
  const MaterialData& material = session.payout.material_data;
  pay_var_set_real(session, 1, "$PAY-VERSION=xxx", "(F0.2)", session.program.program_version);
  // A circuit count below 1 is taken as 1 here, so the total is never less than one circuit's
  // length. The fibre mass further down uses the count as it stands.
  pay_var_set_real(session, 1, "$TOT-FIB-LEN=xxx", "(F0.3)",
                   std::max(1, header.no_passes) * header.circuit_fibre_length);
  // Given masses come with the material keys of the winding they were
  // worked out for; the current material would contradict them.
  if (header.masses_given) return;
  // Without a fibre data set the three masses are stated as 0 and no material keys are set.
  if (material.fibre_data_set != 1) {
    pay_var_set_real(session, 1, "$MASS-FIBRE=xxx", "(F0.3)", 0.0);
    pay_var_set_real(session, 1, "$MASS-RESIN=xxx", "(F0.3)", 0.0);
    pay_var_set_real(session, 1, "$MASS=xxx", "(F0.3)", 0.0);
    return;
  }
  pay_var_set_real(session, 1, "$FIBER-TEX=xxx", "(F0.3)", material.fibre_tex);
  pay_var_set_int(session, 1, "$FIBER-NUM-ROVINGS=xxx", "(I0)", material.num_rovings);
  pay_var_set_real(session, 1, "$FIBER-ROVING-WIDTH=xxx", "(F0.3)", material.roving_width);
  pay_var_set_real(session, 1, "$FIBER-MASS-PERCENT=xxx", "(F0.3)", material.fibre_mass_percent);
  pay_var_set_real(session, 1, "$FIBER-VOLUME-PERCENT=xxx", "(F0.3)",
                   material.fibre_volume_percent);
  store_text_key(session, "$FIBER-NAME=", material.fibre_name);
  store_text_key(session, "$FIBER-TYPE=", material.fibre_type);
  store_text_key(session, "$RESIN-NAME=", material.resin_name);
  store_text_key(session, "$RESIN-TYPE=", material.resin_type);

  // Grams: tex is g/km and lengths are mm (or inches).
  const double unit = session.program.inch_units ? 25.4 : 1.0;
  // For example, 10 circuits of 50000 mm with 2 rovings of 1200 tex: 10 * 2 * 1200 * 50000 /
  // 1000000 = 1200 g. The divisor takes mm to km; inches are first brought to mm by unit.
  const double fibre_mass = header.no_passes * material.num_rovings * material.fibre_tex *
                            header.circuit_fibre_length * unit / 1000000.0;
  if (fibre_mass <= 0) return;
  pay_var_set_real(session, 1, "$MASS-FIBRE=xxx", "(F0.3)", fibre_mass);
  const double percent = material.fibre_mass_percent;
  // Guards the division below against a percentage of 0.
  if (percent <= 0) return;
  // The percentage is fibre mass in the total: 1200 g at 60 percent makes 1200 / 0.6 = 2000 g in
  // all, so 800 g of resin. At 100 percent the resin comes to 0 and the function returns before
  // the last two keys.
  const double resin_mass = fibre_mass / (percent / 100.0) - fibre_mass;
  if (resin_mass <= 0) return;
  pay_var_set_real(session, 1, "$MASS-RESIN=xxx", "(F0.3)", resin_mass);
  pay_var_set_real(session, 1, "$MASS=xxx", "(F0.3)", fibre_mass + resin_mass);
}

void write_fibre_header(Session& session, FileSave& fibre, const PayoutHeader& header,
                        std::string_view name) {
  const PayoutFormats& f = formats(session);
  write_formatted(session, fibre, f.fibre_type_record, header.type, name);
  // The fibre path store's counts run to 200,000: one that overflows its
  // field is written in full, which the list-directed readers take.
  const int count = header.point_count;
  // The limits follow the count's field: I4 holds up to 9999 on a mesh mandrel, I5 up to 99999
  // otherwise. NOELEM is written as RHED left it, at least 17.
  if (header.mesh_mandrel == 1) {
    write_formatted(session, fibre, count > 9999 ? f.fibre_mesh_counts_wide : f.fibre_mesh_counts,
                    1, 1, count);
  } else {
    write_formatted(session, fibre, count > 99999 ? f.fibre_counts_wide : f.fibre_counts,
                    session.mandrel.NOELEM, count);
  }
}

// Ends a point record's line 1 and writes its line 2 (the eye, the free and
// the running length), keeping both; a failed write names the payout and
// sets status to -1.
void end_pay_record(Session& session, FileSave& pay, KeptLines& keeping, const Vec3& eye,
                    double free_length, double running_length, int& status) {
  // Closes the line the caller left open in the buffer. The caller must have parsed that line's
  // view already, since the writing below may invalidate it.
  pay.end_record();
  keeping.line2(format_line(session, pay, formats(session).point_line2, eye[0], eye[1], eye[2],
                            free_length, running_length));
  pay.end_record();
  keeping.done();
  // Checked once for both lines, after the record was kept, so a kept record does not prove that
  // it was written. status is never reset to 0 here: the caller sets it before the first point and
  // can test it after a run of them.
  if (pay.failed()) {
    payout_channel_warning(session, kMsgWriteError, pay);
    status = -1;
  }
}

}  // namespace

bool RHED(Session& session, FileSave& pay, const PayoutHeader& header, FileSave* fibre) {
  // Type and circuit count are checked before anything is written, so a refusal on either leaves
  // both files untouched.
  const std::optional<std::array<int, 6>> flags = payout_end_return_flags(header.type);
  if (!flags) {
    warning_box_by_number(session, kMsgInvalidType);
    log_record(session, "RHED: INVALID ifLAG=", {header.type});
    return false;
  }
  if (header.no_passes > kMaxPayoutCircuits || header.no_passes < kMinPayoutCircuits) {
    refuse_circuit_count(session, header.no_passes);
    log_record(session, "RHED: circuits out of range", {header.no_passes});
    return false;
  }
  const std::string_view name = trim_right(header.mandrel_name).substr(0, kNameLength);
  // A reference, so the replacement stays in the session and later users see the number the file
  // states: 16 becomes 24, while 17 stands.
  int& elements_per_rev = session.mandrel.NOELEM;
  if (elements_per_rev < kMinElementsPerRev) elements_per_rev = kDefaultElementsPerRev;

  const PayoutFormats& f = formats(session);
  const std::array<int, 6>& e = *flags;
  write_formatted(session, pay, f.type_record, header.type, e[0], e[1], e[2], e[3], e[4], e[5],
                  name);
  write_formatted(session, pay, f.parameter_record, header.no_passes, elements_per_rev,
                  header.clearance, header.band_width, header.angt);

  // Has to run before the loop below, which copies out what is in reapay_vars, including keys
  // stored there by others. The point count follows the keys as the last header line, directly
  // before the body.
  add_header_keys(session, header);
  const ProgramState& program = session.program;
  for (int i = 0; i < program.reapay_count; ++i) pay.write_record(program.reapay_vars[i]);
  write_formatted(session, pay, f.point_count, header.point_count);

  if (fibre != nullptr && payout_type_writes_fibre_header(header.type)) {
    write_fibre_header(session, *fibre, header, name);
    // The payout header has already gone to pay when this fails, so false does not mean that
    // nothing was written. If both files failed, only the fibre file's warning shows.
    if (fibre->failed()) {
      fibre_file_warning(session, kMsgWriteError);
      return false;
    }
  }
  if (pay.failed()) {
    payout_channel_warning(session, kMsgWriteError, pay);
    return false;
  }
  return true;
}

void write_pay_record(Session& session, FileSave& pay, const Vec3& eye, const Vec3& fibre,
                      const Vec3& direction, const Vec3& third, double running_length, int type,
                      int& status, KeptPayRecords* kept) {
  // Worked out from the unrounded points, so it may differ in the last digits from the distance
  // between the points as read back.
  const double free_length = std::hypot(eye[0] - fibre[0], eye[1] - fibre[1], eye[2] - fibre[2]);
  const PayoutFormats& f = formats(session);
  const bool third_vector = JPID(session, kThirdVector, type);
  KeptLines keeping(kept, third_vector);
  keeping.line1(third_vector ? format_line(session, pay, f.point_line1, fibre[0], fibre[1],
                                           fibre[2], direction[0], direction[1], direction[2],
                                           third[0], third[1], third[2])
                             : format_line(session, pay, f.point_line1, fibre[0], fibre[1],
                                           fibre[2], direction[0], direction[1], direction[2]));
  end_pay_record(session, pay, keeping, eye, free_length, running_length, status);
}

namespace {

// The record's values as its two lines read back, worked out without their text: the fibre point
// under G0 reads back as it is, the direction under G0.7 and the eye and running length under
// E13.5 rounded to their digits. False where a value lies outside that short way.
bool pay_record_rounded(const Vec3& eye, const Vec3& fibre, const Vec3& direction,
                        double running_length, PayRecordValues& read) {
  // These digit counts stand for G0.7 in point_line1 and E13.5 in point_line2. If a format changes
  // and they do not, this short way disagrees with the text.
  constexpr int kDirectionDigits = 7;
  constexpr int kEyeDigits = 5;
  PayRecordValues r;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto d = general_read_back(direction[i], kDirectionDigits);
    const auto e = exponent_read_back(eye[i], kEyeDigits);
    if (!std::isfinite(fibre[i]) || !d || !e) return false;
    r.fibre[i] = fibre[i];
    r.direction[i] = *d;
    r.eye[i] = *e;
  }
  const auto running = exponent_read_back(running_length, kEyeDigits);
  if (!running) return false;
  r.running_length = *running;
  // Copied only when every value has passed, so a false return leaves read untouched for the text
  // path.
  read = r;
  return true;
}

}  // namespace

bool pay_record_as_read(Session& session, std::string& text, const Vec3& eye, const Vec3& fibre,
                        const Vec3& direction, double running_length, int type,
                        PayRecordValues& read) {
  // The short way spares formatting and parsing; the rest of the function handles the values it
  // turns down by really writing and reading both lines. text is the caller's scratch buffer,
  // cleared before each line so its storage can be reused between calls.
  if (pay_record_rounded(eye, fibre, direction, running_length, read)) return true;
  const double free_length = std::hypot(eye[0] - fibre[0], eye[1] - fibre[1], eye[2] - fibre[2]);
  const PayoutFormats& f = formats(session);
  text.clear();
  const Vec3 third{};
  const bool formatted =
      JPID(session, kThirdVector, type)
          ? f.point_line1(text, fibre[0], fibre[1], fibre[2], direction[0], direction[1],
                          direction[2], third[0], third[1], third[2])
          : f.point_line1(text, fibre[0], fibre[1], fibre[2], direction[0], direction[1],
                          direction[2]);
  if (!formatted) fatal_stop(session, "payout writer: format refused values");
  PayRecordValues r;
  if (parse_free_form(text, r.fibre[0], r.fibre[1], r.fibre[2], r.direction[0], r.direction[1],
                      r.direction[2]) != ReadStatus::ok)
    return false;
  text.clear();
  if (!f.point_line2(text, eye[0], eye[1], eye[2], free_length, running_length))
    fatal_stop(session, "payout writer: format refused values");
  // Read only to get past the fourth number to the running length, which this function returns,
  // unlike the kept records.
  double free_read = 0;
  if (parse_free_form(text, r.eye[0], r.eye[1], r.eye[2], free_read, r.running_length) !=
      ReadStatus::ok)
    return false;
  read = r;
  return true;
}

void write_emitted_pay_record(Session& session, FileSave& pay, const Vec3& eye, const Vec3& fibre,
                              const Vec3& direction, const Vec3& third, double free_length,
                              double running_length, int& status, KeptPayRecords* kept) {
  const PayoutFormats& f = formats(session);
  KeptLines keeping(kept, true);
  keeping.emitted_line1(format_line(session, pay, f.emitted_line1, fibre[0], fibre[1], fibre[2],
                                    direction[0], direction[1], direction[2], third[0], third[1],
                                    third[2]));
  end_pay_record(session, pay, keeping, eye, free_length, running_length, status);
}

// Written as given, with no check of its form. A failed write is not reported here or in the three
// writers below; the caller has to ask pay.
void write_annotation_record(FileSave& pay, std::string_view record) {
  pay.write_record(record);
}

void write_anr10_marker(FileSave& pay) {
  pay.write_record("ANR10");
}

void write_run_length_annotation(Session& session, FileSave& pay, long long run_length) {
  write_formatted(session, pay, formats(session).run_length, run_length);
}

// Each value is rounded by itself to two decimals, so an increment of 0.004 is written as 0.00 and
// such remainders are not carried to the next line. F9.2 has room from -99999.99 to 999999.99.
void write_increment_line(Session& session, FileSave& pay, int item, double feed,
                          const std::array<double, 6>& increments) {
  const std::array<double, 6>& d = increments;
  write_formatted(session, pay, formats(session).increment_line, item, feed, d[0], d[1], d[2], d[3],
                  d[4], d[5]);
}

}  // namespace wyndra
