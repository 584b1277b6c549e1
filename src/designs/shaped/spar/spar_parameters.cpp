#include "designs/shaped/spar/spar_parameters.h"

#include <optional>
#include <string_view>
#include <type_traits>

#include "base/named_file_warnings.h"
#include "base/overflow_text.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/shaped/shaped_designer_state.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr double kDegreesPerRadian = 57.2957795130823;
constexpr std::size_t kTagLength = 20;
constexpr std::size_t kNameLength = 30;

// The sheet's own values of the fields it holds fixed or fills in for these
// windings; a blank record of one of them takes it.
constexpr double kSheetClearance = 200.0;
constexpr int kSheetClearanceMode = 6;
constexpr double kSheetFeed = 1.0;

// The records of the file, each value read from its own record: a blank
// record (or a file that ends) never moves a later value to an earlier
// field. A value that is blank or missing takes its default; one that has
// none, or is not a value of its kind, ends the run with a message naming
// the field.
class Records {
 public:
  Records(Session& session, std::string_view file, RecordReader& in)
      : session_(session), file_(file), in_(in) {}

  bool failed() const { return failed_; }
  // Whether the file went on to the record just asked for.
  bool reached() const { return !ended_; }

  template <typename T>
  void next(const char* field, T& value, std::optional<T> fallback) {
    const std::optional<std::string_view> text = record();
    if (failed_) return;
    if (!text) {
      if (fallback) {
        value = *fallback;
        return;
      }
      missing(field);
      return;
    }
    T read{};
    if (parse_free_form(*text, read) != ReadStatus::ok) {
      not_a_value(field, *text);
      return;
    }
    if constexpr (std::is_floating_point_v<T>) {
      if (read_beyond_range(*text, read)) {
        refuse_value(field, "is out of range, too large to read");
        return;
      }
    }
    value = read;
  }

  void next_word(const char* field, std::string& word, std::size_t length, bool required) {
    const std::optional<std::string_view> text = record();
    if (failed_) return;
    if (!text) {
      if (required) missing(field);
      return;
    }
    std::string read;
    if (parse_free_form(*text, read) != ReadStatus::ok) {
      not_a_value(field, *text);
      return;
    }
    // A name cut short would name another file.
    if (read.size() > length) {
      fail("Error: " + std::string(field) + " on line " + std::to_string(number_) +
           " is longer than " + std::to_string(length) + " characters");
      return;
    }
    word = read;
  }

 private:
  // The value text of the next record; nullopt for a blank record (or a
  // null value, as a leading comma or slash writes one) and at the end.
  std::optional<std::string_view> record() {
    if (failed_) return std::nullopt;
    ++number_;
    if (ended_) return std::nullopt;
    std::string_view line;
    const ReadStatus status = in_.read_record(line);
    if (status == ReadStatus::end_of_file) {
      ended_ = true;
      return std::nullopt;
    }
    if (status != ReadStatus::ok) {
      report_par_read_error(session_, file_);
      fail("Error: line " + std::to_string(number_) + " of the parameter file cannot be read");
      return std::nullopt;
    }
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == ',' || line[first] == '/')
      return std::nullopt;
    return line.substr(first);
  }
  void missing(const char* field) {
    if (ended_) report_par_read_error(session_, file_);
    fail("Error: no value for " + std::string(field) + " on line " + std::to_string(number_));
  }
  void not_a_value(const char* field, std::string_view text) {
    refuse_value(field, "is not a value: " + std::string(text.substr(0, 40)));
  }
  // A record whose text its field cannot take: the file is named, then
  // the field and its line with what is wrong.
  void refuse_value(const char* field, std::string_view why) {
    report_par_read_error(session_, file_);
    fail("Error: " + std::string(field) + " on line " + std::to_string(number_) + " " +
         std::string(why));
  }
  void fail(const std::string& text) {
    text_window_write(session_, text);
    failed_ = true;
  }

  Session& session_;
  std::string_view file_;
  RecordReader& in_;
  int number_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

bool read_all(Session& session, int mode, SparParameters& p, Records& r) {
  EmitterSettings& emitter = session.payout.emitter.settings;
  PayoutFileState& payout = session.payout.file;
  const std::optional<double> none;
  r.next_word("type tag", p.tag, kTagLength, false);
  r.next("Mandrel Start X", p.xstart, none);
  r.next("Mandrel Finish X", p.xfinish, none);
  r.next("Minimum arc length around Section", p.min_arc, none);
  r.next("End Plane X Pos 1", p.end_plane_1, none);
  r.next("Extra Dwell Dist. End 1", p.extra_dwell_1, std::optional(0.0));
  r.next("End Plane X Pos 2", p.end_plane_2, none);
  r.next("Extra Dwell Distance End 2", p.extra_dwell_2, std::optional(0.0));
  r.next("Band Width", session.payout.band_width, std::optional<float>());
  r.next("End Turning Length", p.end_turning_length, std::optional(0.0));
  r.next("Wind Angle", p.wind_angle, none);
  r.next_word("DXF File name", session.mandrel.dxf_file_name, kNameLength, true);
  r.next("Payout Clearance", payout.payout_clearance, std::optional(kSheetClearance));
  r.next("Payout Clearance Mode", emitter.clearance_mode_word, std::optional(kSheetClearanceMode));
  r.next("Friction Mu", p.friction, std::optional(static_cast<double>(0.2f)));
  r.next("Mandrel rotation in + direction", p.rotation, std::optional(1));
  r.next("Dome length", p.dome_length, none);
  if (mode == 5) {
    r.next("Elliptal boss Dim A", p.boss_a, std::optional(p.boss_a));
    r.next("Elliptal boss Dim B", p.boss_b, std::optional(p.boss_b));
    r.next("Envelope Vertex Offset", p.vertex_offset, std::optional(p.vertex_offset));
    if (r.reached()) emitter.clearance_mode_word = 8;
  } else {
    r.next("No. Dome sections", p.dome_sections, std::optional(0));
    r.next("Shaft Radius", p.shaft_radius, std::optional(0.0));
    r.next("Shaft Length", p.shaft_length, std::optional(0.0));
  }
  r.next("Dwell Hold radius", emitter.clearance_distance, none);
  r.next("End zone speed over-ride", shaped_designer_state(session).spar.end_zone_feed,
         std::optional(kSheetFeed));
  if (mode == 5) r.next("Boss Rotation Angle", p.boss_rotation, std::optional(0.0));
  return !r.failed();
}

}  // namespace

bool read_spar_parameters(Session& session, int mode, SparParameters& p) {
  RecordReader channel;
  if (!open_named_par_file(session.program.design_file_name, channel)) {
    named_file_warning(session, kMsgParOpenError, session.program.design_file_name);
    return false;
  }
  Records records(session, session.program.design_file_name, channel);
  const bool read = read_all(session, mode, p, records);
  channel.close();
  if (!read) return false;
  // The outline is walked one point at a time: as the sheet reads this
  // record, any value but -1 is the + direction.
  if (p.rotation != -1) p.rotation = 1;
  p.boss_rotation /= kDegreesPerRadian;
  return true;
}

}  // namespace wyndra
