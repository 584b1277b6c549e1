/*
 * Loads a payout file into the session: header values into the payout and mandrel state, the body
 * into the fibre path store. Once the file is open, the entry points hand over to PayoutLoad::run,
 * which reads the header, checks the stated count and picks one of three body loops: increments,
 * kept records or records read from the file. The loops share the stated count and the slot
 * numbering, and leave the number of slots filled in the current circuit. A failure returns -1 and
 * does not undo what was already stored.
 */
#include "payout/payout_reader.h"

#include <optional>
#include <span>
#include <string>

#include "base/catalogue.h"
#include "base/fixed_fields.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/header_variables.h"
#include "base/log_record.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/warnings.h"
#include "mandrel/profile_geometry.h"
#include "payout/payout_stream.h"
#include "payout/payout_types.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

constexpr int kMsgCannotOpen = 26;
constexpr int kMsgOldLayout = 98;
constexpr int kMsgStoreFull = 99;
constexpr int kMsgReadError = 259;
constexpr int kNameLength = 30;
// Slots s and s + 1 of a record must stay below this, as the store always has.
constexpr int kSlotLimit = kPathCapacity - 1;

// Message n in 8-bit text without its padding.
std::string message_text(const Session& session, int n) {
  std::u16string units = get_message_text(session, n);
  const auto end = units.find(u'\0');
  if (end != std::u16string::npos) units.resize(end);
  std::string text = platform::utf16_to_latin1(units);
  const auto last = text.find_last_not_of(' ');
  // A text of blanks alone has no last character and becomes empty.
  text.resize(last == std::string::npos ? 0 : last + 1);
  return text;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

// Multiplies a point or vector by the payout transform, as mesh nodes are.
void transform(const Mat3& t, Vec3& v) {
  // The copy is needed because v is overwritten while all three old components still enter each
  // sum. The vector is a row times the matrix: the new x is t[0]*x + t[3]*y + t[6]*z. No offset is
  // added, so points and normals can take the same product.
  const Vec3 in = v;
  for (std::size_t r = 0; r < 3; ++r) v[r] = t[r] * in[0] + t[3 + r] * in[1] + t[6 + r] * in[2];
}

// One load of one file, used for a single run. It holds references, a view of the name and a
// pointer to the kept records, so all of these must outlive it. When the name is the session's
// payout_file_name, that string must not change during the load.
class PayoutLoad {
 public:
  PayoutLoad(Session& session, RecordReader& channel, std::string_view name,
             const KeptPayRecords* kept = nullptr)
      : session_(session), channel_(channel), name_(name), kept_(kept) {}

  int run(int mode);

 private:
  int fail_read() {
    show_error_text(session_, message_text(session_, kMsgReadError) + std::string(name_));
    return -1;
  }
  int fail_message(int n) {
    warning_beep(session_);
    warning_box_by_number(session_, n);
    return -1;
  }
  bool read_header();
  int read_points();
  int take_kept_points();
  int read_increments();
  int end_of_body(int records);
  int store_full(int records);
  // How a point record is laid out and finished, from the type, the mandrel
  // and the display mode.
  struct PointLayout {
    bool third_vector = false;
    bool profile_normals = false;
    bool transformed = false;
  };
  std::optional<PointLayout> point_layout();
  void finish_point(const PointLayout& layout, int s);

  Session& session_;
  RecordReader& channel_;
  std::string_view name_;
  const KeptPayRecords* kept_;
  int count_ = 0;  // stated point count, -1 = read to the end
  // Slot of the first record; slot 0 of the store is unused.
  int first_ = 1;
  std::string line_;
};

// Takes the records strictly in file order and leaves the channel at the first body line. Values
// go into the session as each record is accepted, so a failure further down leaves the earlier
// ones changed.
bool PayoutLoad::read_header() {
  MandrelState& mandrel = session_.mandrel;
  PayoutState& path = session_.payout;
  PayoutFileState& file = session_.payout.file;

  std::string_view record;
  if (channel_.read_record(record) != ReadStatus::ok) return false;
  const auto type = read_int_field(record, 2, 5);
  if (!type) return false;
  session_.payout.payout_type = static_cast<int>(*type);

  if (channel_.read_record(record) != ReadStatus::ok) return false;
  // The name stands in columns 2 to 31. The size test keeps substr from throwing on an empty
  // record, which then gives an empty name, and an empty name is accepted.
  const std::string_view mandrel_name =
      trim(record.size() > 1 ? record.substr(1, kNameLength) : std::string_view());
  // The name is opened in the working folder later: it must not lead elsewhere.
  if (!mandrel_name.empty() && !is_bare_name(mandrel_name)) {
    log_record(session_,
               "read_pay: mandrel name is not a bare file name: " + std::string(mandrel_name), {});
    return false;
  }
  mandrel.mandrel_file_name.assign(mandrel_name);

  if (channel_.read_record(record) != ReadStatus::ok) return false;
  const auto passes = read_int_field(record, 2, 5);
  const auto elements = read_int_field(record, 8, 5);
  const auto clearance = read_real_field(record, 14, 13, 6);
  const auto band_width = read_real_field(record, 28, 13, 6);
  const auto angt = read_real_field(record, 42, 13, 6);
  // All five fields must read before any is stored, so this record is taken whole or not at all.
  if (!passes || !elements || !clearance || !band_width || !angt) return false;
  path.no_passes = static_cast<int>(*passes);
  mandrel.NOELEM = static_cast<int>(*elements);
  file.payout_clearance = *clearance;
  path.band_width = static_cast<float>(*band_width);
  file.payout_angt = static_cast<float>(*angt);

  int status = 0;
  session_.program.header_var_add_flag = 1;
  read_pay_vars(session_, channel_, status);
  // Lowered before the status is looked at, so that a failed read does not leave the flag set.
  session_.program.header_var_add_flag = 0;
  if (status != 0) return false;

  // A list-directed read steps over blank records.
  do {
    if (channel_.read_record(record) != ReadStatus::ok) return false;
  } while (is_blank(record));
  // A null value in the record leaves the 0 standing, which run refuses when the body is wanted.
  // Below -1 no count has a meaning.
  int count = 0;
  if (parse_free_form(record, count) != ReadStatus::ok || count < -1) return false;
  count_ = count;
  return true;
}

// The body ended at a record boundary after `records` point records.
int PayoutLoad::end_of_body(int records) {
  // The table counts slots, not records: if the file states 500 and ends after 480, 960 is stored
  // and the load still fails.
  session_.payout.circuit_table[session_.payout.path_count].count = 2 * records;
  if (count_ == -1 || records == count_) return 0;
  return fail_read();
}

// The store is full after `records` point records: fine when the file ends
// here, a failure when it holds more.
int PayoutLoad::store_full(int records) {
  session_.payout.circuit_table[session_.payout.path_count].count = 2 * records;
  // One more line tells a file that just fits from one that is too long; annotation lines are
  // stepped over and do not count as more. A stated count does not lead here, because run refuses
  // those above 99999 and the loops test the count before the slots.
  const ReadStatus status = read_pay_line(channel_, line_);
  if (status == ReadStatus::end_of_file) return 0;
  if (status == ReadStatus::error) return fail_read();
  warning_box_by_number(session_, kMsgStoreFull);
  return -1;
}

// Settled once before the body loop, so every record of a load is treated alike. Profile normals
// need a mandrel that is no mesh and has profile points.
std::optional<PayoutLoad::PointLayout> PayoutLoad::point_layout() {
  const MandrelState& mandrel = session_.mandrel;
  const int type = session_.payout.payout_type;
  // An unknown type has no known record layout.
  const std::optional<bool> third_vector = payout_type_has(kThirdVector, type);
  if (!third_vector) {
    JPID(session_, kThirdVector, type);
    return std::nullopt;
  }
  const int mode = session_.program.display_mode;
  return PointLayout{*third_vector, mandrel.mesh_mandrel == 0 && mandrel.NOPNT > 0,
                     mandrel.pay_transform_on == 1 && (mode == 4 || mode == 5)};
}

// A record without a third vector takes its normal from the profile; the
// point is then moved by the payout transform where the view asks for it.
void PayoutLoad::finish_point(const PointLayout& layout, int s) {
  PayoutState& path = session_.payout;
  const MandrelState& mandrel = session_.mandrel;
  Vec3& fibre = path.path_xyz[s];
  Vec3& normal = path.path_normal[s];
  Vec3& eye = path.path_xyz[s + 1];
  if (!layout.third_vector) {
    // Clears what an earlier path may have left in the slot; without a profile the zeros stay and
    // mean an unknown normal.
    normal = {0, 0, 0};
    if (layout.profile_normals) {
      Vec3 tangent{};
      int unused_status = 0;
      AXMNRM(session_, normal, tangent, fibre, std::span<const ProfileRow>(mandrel.MAN),
             mandrel.NOPNT, unused_status);
    }
  }
  // This has to come after the profile normal, which is taken at the point as the file gives it.
  if (layout.transformed) {
    transform(mandrel.pay_transform, fibre);
    transform(mandrel.pay_transform, normal);
    transform(mandrel.pay_transform, eye);
  }
}

// Reads two lines a record: the first free-form, the second in fixed columns. A record counts once
// both lines have been read and finished, so leaving the loop midway keeps the count at whole
// records.
int PayoutLoad::read_points() {
  PayoutState& path = session_.payout;
  const std::optional<PointLayout> layout = point_layout();
  if (!layout) return -1;

  int records = 0;
  for (;;) {
    // Tested before the slots, so that a file stating exactly 99999 records ends here and not as a
    // full store.
    if (records == count_) return end_of_body(records);
    // Records counted from 0 take slots 1 and 2, then 3 and 4; the record with index 2 takes 5 and
    // 6.
    const int s = first_ + 2 * records;
    if (s + 1 >= kSlotLimit) return store_full(records);

    const ReadStatus status = read_pay_line(channel_, line_);
    if (status == ReadStatus::end_of_file) return end_of_body(records);
    if (status != ReadStatus::ok) break;

    Vec3& fibre = path.path_xyz[s];
    Vec3& normal = path.path_normal[s];
    Vec3 direction{};
    const ReadStatus parsed =
        layout->third_vector
            ? parse_free_form(line_, fibre[0], fibre[1], fibre[2], direction[0], direction[1],
                              direction[2], normal[0], normal[1], normal[2])
            : parse_free_form(line_, fibre[0], fibre[1], fibre[2], direction[0], direction[1],
                              direction[2]);
    if (parsed != ReadStatus::ok) break;
    // The direction is parsed for every record, but only the first one is kept, as the start
    // direction of the circuit.
    if (records == 0) path.circuit_start_dir[path.path_count] = direction;

    std::string_view line2;
    const ReadStatus second = channel_.read_record(line2);
    // A last record cut short is dropped when the file states no count.
    if (second == ReadStatus::end_of_file) return end_of_body(records);
    if (second != ReadStatus::ok) break;
    Vec3& eye = path.path_xyz[s + 1];
    bool eye_read = true;
    for (std::size_t i = 0; i < 3; ++i) {
      // The eye's coordinates stand in columns 1 to 13, 14 to 26 and 27 to 39.
      const auto value = read_real_field(line2, 1 + 13 * static_cast<int>(i), 13, 5);
      if (!value)
        eye_read = false;
      else
        eye[i] = *value;
    }
    // The fourth field, from column 40, must read as a number too, though its value is not stored.
    if (!eye_read || !read_real_field(line2, 40, 13, 5)) break;

    finish_point(*layout, s);
    ++records;
  }
  path.circuit_table[path.path_count].count = 2 * records;
  return fail_read();
}

// The body from the records kept as the file was written, stored as
// read_points stores what it reads.
int PayoutLoad::take_kept_points() {
  PayoutState& path = session_.payout;
  const std::optional<PointLayout> layout = point_layout();
  if (!layout) return -1;
  const std::vector<KeptPayRecord>& kept = kept_->records;
  path.file.points_from_memory = 1;

  int records = 0;
  for (;;) {
    if (records == count_) return end_of_body(records);
    const int s = first_ + 2 * records;
    if (s + 1 >= kSlotLimit) {
      path.circuit_table[path.path_count].count = 2 * records;
      // Without a stated count, 99999 kept records end well here, while 100000 bring the message.
      if (static_cast<std::size_t>(records) == kept.size()) return 0;
      warning_box_by_number(session_, kMsgStoreFull);
      return -1;
    }
    if (static_cast<std::size_t>(records) == kept.size()) return end_of_body(records);
    const KeptPayRecord& r = kept[static_cast<std::size_t>(records)];
    path.path_xyz[s] = r.fibre;
    // Copied for every type; finish_point replaces it when the type has no third vector.
    path.path_normal[s] = r.third;
    path.path_xyz[s + 1] = r.eye;
    if (records == 0) path.circuit_start_dir[path.path_count] = kept_->first_direction;
    finish_point(*layout, s);
    ++records;
  }
}

// A record is a single line here. Its leading item number must read but is not stored, and
// finish_point is not called, since increments are neither points to move nor in need of a normal.
int PayoutLoad::read_increments() {
  PayoutState& path = session_.payout;
  std::array<double, 6>& sums = session_.payout.file.increment_sums;
  // Sums start anew with each load; after a failure they cover the records read so far.
  sums = {};
  int records = 0;
  for (;;) {
    if (records == count_) return end_of_body(records);
    const int s = first_ + 2 * records;
    if (s + 1 >= kSlotLimit) return store_full(records);
    std::string_view record;
    const ReadStatus status = channel_.read_record(record);
    if (status == ReadStatus::end_of_file) return end_of_body(records);
    if (status != ReadStatus::ok) break;
    double item = 0;
    double feed = 0;
    std::array<double, 6> d{};
    if (parse_free_form(record, item, feed, d[0], d[1], d[2], d[3], d[4], d[5]) != ReadStatus::ok) {
      break;
    }
    path.path_normal[s] = {feed, 0, 0};
    path.path_xyz[s] = {d[0], d[1], d[2]};
    path.path_xyz[s + 1] = {d[3], d[4], d[5]};
    for (std::size_t i = 0; i < 6; ++i) sums[i] += d[i];
    ++records;
  }
  path.circuit_table[path.path_count].count = 2 * records;
  return fail_read();
}

int PayoutLoad::run(int mode) {
  PayoutState& path = session_.payout;
  // Reset first, so that a load that fails early does not show the flag of the one before.
  path.file.points_from_memory = 0;
  // Circuit 0 is unused, so an empty store gets circuit 1; otherwise the current circuit is
  // overwritten.
  if (path.path_count == 0) path.path_count = 1;
  path.circuit_table[path.path_count].first = first_;

  if (!read_header()) return fail_read();
  if (mode == kReadPayKeepOpen || mode == kReadPayHeaderOnly) {
    // Here the count is in points, not slots, and stays -1 when the file states none. The checks
    // below are not made for these modes.
    path.circuit_table[path.path_count].count = count_;
    return 0;
  }
  // Two slots a record, counted wide: a stated count near the int range must
  // not wrap past the capacity test. A count the store cannot hold is not
  // left in the circuit table, where it would be taken for slots filled.
  const long long slots = 2LL * count_;
  path.circuit_table[path.path_count].count = slots <= kPathCapacity ? static_cast<int>(slots) : 0;
  if (session_.payout.file.payout_clearance == 0 || count_ == 0 || path.band_width <= 0) {
    return fail_message(kMsgOldLayout);
  }
  // A count of 99999 gives 199999 and passes, 100000 gives 200001 and is refused. With -1 the sum
  // is -1, and the body loop finds the limit itself.
  if (first_ + slots >= kPathCapacity) return fail_message(kMsgStoreFull);
  // Chosen before the kept records are considered, so increments are read from the file in every
  // case.
  if (session_.payout.payout_type == kIncrementsPayoutType) return read_increments();
  // Kept records that are not as many as the file states are not its own:
  // the file is read.
  const bool kept_fit = kept_ != nullptr &&
                        (count_ == -1 || static_cast<std::size_t>(count_) == kept_->records.size());
  return kept_fit ? take_kept_points() : read_points();
}

}  // namespace

// The channel must stand at the first header record. It stays open only after a successful
// keep-open call; a failure closes it in that mode too.
int read_pay_opened(Session& session, int mode, RecordReader& channel, std::string_view name) {
  PayoutLoad load(session, channel, name);
  const int status = load.run(mode);
  if (mode != kReadPayKeepOpen || status != 0) channel.close();
  return status;
}

int read_pay(Session& session, int mode, RecordReader& channel) {
  std::string& name = session.program.payout_file_name;
  // For a name of blanks alone the search gives npos, and the minimum then erases the whole name,
  // which is refused below. The session's own string is changed.
  name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
  // The caller's channel may still be open on an earlier file.
  channel.close();
  const std::optional<std::string> path = find_file_ignoring_case("", name);
  if (name.empty() || !path || !channel.open(*path)) {
    show_error_text(session, message_text(session, kMsgCannotOpen) + " " + name);
    return -1;
  }
  return read_pay_opened(session, mode, channel, name);
}

// Opens the file even though the points are in memory, because the header and the stated count
// come from it.
int read_pay_kept(Session& session, const KeptPayRecords& kept) {
  if (!kept.whole) return read_pay(session, kReadPayAll);
  std::string& name = session.program.payout_file_name;
  name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
  const std::optional<std::string> path = find_file_ignoring_case("", name);
  RecordReader channel;
  if (name.empty() || !path || !channel.open(*path)) {
    show_error_text(session, message_text(session, kMsgCannotOpen) + " " + name);
    return -1;
  }
  PayoutLoad load(session, channel, name, &kept);
  const int status = load.run(kReadPayAll);
  channel.close();
  return status;
}

int read_pay(Session& session, int mode) {
  RecordReader channel;
  // The channel ends with this call, so keeping it open would serve nobody; the header-only mode
  // stores the same values.
  return read_pay(session, mode == kReadPayKeepOpen ? kReadPayHeaderOnly : mode, channel);
}

}  // namespace wyndra
