/*
 * Shows the feed settings of the session in a modal dialog and writes the edited values back.
 * run_nc_feedrate_dialog has make_nc_feedrate_dialog lay out the controls and attach two handlers:
 * nc_feedrate_dialog_init fills the fields, and nc_feedrate_dialog_proc answers the buttons. OK
 * leads to accept, which stores the fields as it reads them and ends the dialog only when
 * speeds_valid agrees. Rows follow the configuration axis order while the speed and acceleration
 * arrays follow the internal order, so each access to those arrays goes through internal_axis.
 */
#include "post/feed/feed_rate_dialog.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/angle_constants.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/help_topics.h"
#include "base/session.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;
using platform::Rect;

enum Id {
  kModeLabel = 1076,
  kModeList = 1079,
  kStartLabel = 1087,
  kStart = 1078,
  kWindLabel = 1074,
  kWind = 1075,
  kUseAcceleration = 1353,
  kUseSurfaceSpeed = 1354,
  kSurfaceSpeed = 1080,
  kSurfaceLabel = 1108,
  kMandrelMaxFeed = 1110,
  kMandrelMaxFeedLabel = 1109,
  kLengthUnit = 1093,
  kRotationUnit = 1094,
  kTimeUnit = 1095,
  kHelp = 1055,
};

// Rows 1..6 are configuration axes A, B, C, X, Y, Z.
constexpr std::array<int, 6> kRowLabels{1077, 1088, 1089, 1090, 1091, 1092};
constexpr std::array<const char*, 6> kRowCaptions{"1: Mandrel",  "2: Eye Roll",   "3: Eye Yaw",
                                                  "4: Carriage", "5: Cross Feed", "6: Vertical"};
// These id arrays share the row index with kRowLabels and kRowCaptions, so a change of order in
// one must be made in all of them.
constexpr std::array<int, 6> kRowNames{1102, 1103, 1104, 1105, 1106, 1107};
constexpr std::array<int, 6> kRowSpeeds{1081, 1082, 1083, 1084, 1085, 1086};
constexpr std::array<int, 6> kRowAccelerations{1096, 1097, 1098, 1099, 1100, 1101};
// Feed types 0..5 in list order.
constexpr std::array<int, 6> kFeedTypeMessages{315, 316, 317, 318, 747, 319};

constexpr int kHelpTopic = 11;

// A value that cannot be formatted shows as an empty field.
std::string g16(double value) {
  return format_real("(G16.7)", value).value_or("");
}

// Internal index (0-based) of the configuration axis of row n (0-based).
std::size_t internal_axis(std::size_t row) {
  // Row 1 (Eye Roll) gives kAxisMap[1] = 5 and so index 4; row 3 (Carriage) gives 2 and so index
  // 1.
  return static_cast<std::size_t>(kAxisMap[row] - 1);
}

// A field read in free form: nullopt when it is empty; 0 when it holds no number.
std::optional<double> read_field(const std::string& text) {
  // Callers keep the stored value on nullopt. For the two default feeds, the 0 from unreadable
  // text then fails speeds_valid, so the dialog stays open.
  double value = 0.0;
  switch (parse_free_form(text, value)) {
    case ReadStatus::ok:
      return value;
    case ReadStatus::end_of_file:
      return std::nullopt;
    case ReadStatus::error:
      break;
  }
  return 0.0;
}

// The list row of a feed type: its catalogue text, led by the type's own
// number where the text starts with a number and a colon (the catalogue's
// text of type 4 starts with "5:").
std::string feed_type_row(const Session& session, int type) {
  std::string text = get_message_utf8(session, kFeedTypeMessages[static_cast<std::size_t>(type)]);
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Type 4 turns "5: text" into "4: text". A text with no leading number, or with no colon right
  // after it, is left as it is.
  if (digits > 0 && digits < text.size() && text[digits] == ':')
    text.replace(0, digits, std::to_string(type));
  return text;
}

// An axis maximum: a readable new value held within 1% and 200% of the old.
void store_axis_maximum(const std::string& text, double& stored) {
  double value = 0.0;
  if (parse_free_form(text, value) != ReadStatus::ok) return;
  // With 100 stored, an entry of 500 becomes 200 and an entry of 0 becomes 1. std::clamp needs its
  // lower bound not above the upper one, so the stored maximum must not be negative; a stored 0
  // stays 0.
  stored = std::clamp(value, 0.01 * stored, 2.0 * stored);
}

void update_mandrel_max_feed(Session& session) {
  const SmValues& sm = session.post.sm;
  FeedState& feed = session.post.feed;
  // Surface speed divided by the circumference gives turns, and 360 makes them degrees: speed 1000
  // at radius 100 gives 360000 / 628.32, about 573. A radius of 0.001 or less would make the
  // quotient useless, so the mandrel's own axis maximum, internal index 0, stands in.
  feed.mandrel_max_feed = feed.max_mandrel_radius > 0.001 ? sm.max_mandrel_surf_speed * 360.0 /
                                                                (kTwoPi * feed.max_mandrel_radius)
                                                          : sm.axis_max_speeds[0];
}

bool speeds_valid(const Session& session) {
  const SmValues& sm = session.post.sm;
  // Written as !(x > 0.0) so that a NaN is refused as well as zero and negative feeds.
  if (!(session.payout.feed_default_wind > 0.0) || !(sm.feed_default_start > 0.0)) return false;
  // Under method 1 the winding feed must lie from 1 to 100, both ends included: 0.5 is refused and
  // 100 passes.
  if (sm.feed_calc_method == 1 &&
      (session.payout.feed_default_wind < 1.0 || session.payout.feed_default_wind > 100.0))
    return false;
  return true;
}

void accept(Session& session, platform::Dialog& d) {
  SmValues& sm = session.post.sm;
  FeedState& feed = session.post.feed;
  // The stored flag is the inverse of the box: ticked stores 0. While acceleration is locked, the
  // init handler leaves the box clear, so OK stores 1.
  sm.accel_calc_off = d.checked(kUseAcceleration) ? 0 : 1;
  sm.max_mandrel_surf_speed_on = d.checked(kUseSurfaceSpeed) ? 1 : 0;
  if (const auto v = read_field(d.text(kSurfaceSpeed))) sm.max_mandrel_surf_speed = *v;
  // This must follow the store of the surface speed, which the calculation reads. With the box
  // clear, the earlier mandrel maximum stays.
  if (sm.max_mandrel_surf_speed_on == 1) {
    update_mandrel_max_feed(session);
    d.set_text(kMandrelMaxFeed, g16(feed.mandrel_max_feed));
  }
  if (const auto v = read_field(d.text(kStart))) sm.feed_default_start = *v;
  if (const auto v = read_field(d.text(kWind))) session.payout.feed_default_wind = *v;
  // The list row is the feed type: catalogue texts need not carry the right number.
  const int row = d.selection(kModeList);
  // A selection outside the list leaves the feed type unchanged.
  if (row >= 0 && row < static_cast<int>(kFeedTypeMessages.size())) feed.feed_type = row;
  for (std::size_t n = 0; n < 6; ++n) {
    // The init handler disables the rows of absent axes, so their maxima keep their stored values.
    // It sets speed and acceleration fields alike, which is why testing the speed field covers
    // both.
    if (!d.at(kRowSpeeds[n]).enabled) continue;
    const std::size_t axis = internal_axis(n);
    store_axis_maximum(d.text(kRowSpeeds[n]), sm.axis_max_speeds[axis]);
    store_axis_maximum(d.text(kRowAccelerations[n]), sm.axis_max_accels[axis]);
  }
  if (speeds_valid(session)) d.end(platform::id_ok);
}

}  // namespace

// Creates the controls without their session values, which the init handler supplies. The handlers
// hold the session by reference, so it must outlive the dialog.
platform::Dialog make_nc_feedrate_dialog(Session& session) {
  platform::Dialog d(kFeedRateDialog, "NC Feed-rate");
  const auto add = [&d](int id, ControlKind kind, std::string caption, Rect where) {
    d.add({.id = id, .kind = kind, .caption = std::move(caption), .place = where});
  };
  add(kModeLabel, ControlKind::label, "", place(7, 7, 110, 9));
  add(kModeList, ControlKind::combo_box, "", place(120, 5, 170, 80));
  add(kStartLabel, ControlKind::label, "", place(7, 24, 110, 9));
  add(kStart, ControlKind::edit, "", place(120, 22, 70, 12));
  add(kWindLabel, ControlKind::label, "", place(7, 40, 110, 9));
  add(kWind, ControlKind::edit, "", place(120, 38, 70, 12));
  add(0, ControlKind::group_box,
      "Description        Name                     Maximum Speeds                   Maximum "
      "Accelerations",
      place(4, 56, 330, 112));
  for (std::size_t n = 0; n < 6; ++n) {
    // Rows are 16 units apart from y = 70, so the sixth starts at 150 and its 12-unit fields end
    // at 162, inside the group box that ends at 168.
    const int y = 70 + static_cast<int>(n) * 16;
    add(kRowLabels[n], ControlKind::label, kRowCaptions[n], place(10, y + 2, 60, 9));
    add(kRowNames[n], ControlKind::edit, "", place(72, y, 70, 12));
    add(kRowSpeeds[n], ControlKind::edit, "", place(148, y, 85, 12));
    add(kRowAccelerations[n], ControlKind::edit, "", place(240, y, 85, 12));
  }
  add(kUseAcceleration, ControlKind::check_box, "Use Acc.", place(7, 174, 60, 10));
  add(kUseSurfaceSpeed, ControlKind::check_box, "Use Mandrel Surface Speed",
      place(72, 174, 110, 10));
  add(kSurfaceLabel, ControlKind::label, "Surface Speed", place(7, 190, 60, 9));
  add(kSurfaceSpeed, ControlKind::edit, "", place(72, 188, 70, 12));
  add(kMandrelMaxFeedLabel, ControlKind::label, "Mandrel Max Feed", place(150, 190, 65, 9));
  add(kMandrelMaxFeed, ControlKind::edit, "", place(218, 188, 70, 12));
  add(0, ControlKind::label, "Length Unit", place(7, 208, 60, 9));
  add(kLengthUnit, ControlKind::edit, "", place(7, 218, 70, 12));
  add(0, ControlKind::label, "Rotation Unit", place(90, 208, 60, 9));
  add(kRotationUnit, ControlKind::edit, "", place(90, 218, 70, 12));
  add(0, ControlKind::label, "Time Unit", place(173, 208, 60, 9));
  add(kTimeUnit, ControlKind::edit, "", place(173, 218, 70, 12));
  add(platform::id_ok, ControlKind::default_button, "OK", place(284, 216, 50, 14));
  add(kHelp, ControlKind::button, "Help", place(284, 200, 50, 14));
  // These fields only display values: accept does not read them back, and the init handler does
  // not enable them.
  for (const int id : {kMandrelMaxFeed, kLengthUnit, kRotationUnit, kTimeUnit})
    d.at(id).enabled = false;
  for (const int id : kRowNames) d.at(id).enabled = false;

  d.on_init = [&session](platform::Dialog& dlg) { nc_feedrate_dialog_init(session, dlg); };
  d.on_command = [&session](platform::Dialog& dlg, int id, int notification) {
    nc_feedrate_dialog_proc(session, dlg, id, notification);
  };
  return d;
}

void nc_feedrate_dialog_init(Session& session, platform::Dialog& d) {
  const SmValues& sm = session.post.sm;
  const FeedState& feed = session.post.feed;
  d.set_caption(kStartLabel, get_message_utf8(session, 312));
  d.set_caption(kWindLabel, get_message_utf8(session, 313));
  d.set_caption(kModeLabel, get_message_utf8(session, 314));
  d.set_text(kLengthUnit, session.program.length_unit_name);
  d.set_text(kRotationUnit, sm.rotn_unit_name);
  d.set_text(kTimeUnit, sm.time_unit_name);
  d.set_text(kStart, g16(sm.feed_default_start));
  d.set_text(kWind, g16(session.payout.feed_default_wind));
  // Method 1 leaves only the winding feed editable. This must come after the captions above,
  // because message 445 replaces message 313 on the same label.
  if (sm.feed_calc_method == 1) {
    d.set_enabled(kStart, false);
    d.set_enabled(kStartLabel, false);
    d.set_caption(kWindLabel, get_message_utf8(session, 445));
  }
  d.set_text(kMandrelMaxFeed, g16(feed.mandrel_max_feed));
  d.set_text(kSurfaceSpeed, g16(sm.max_mandrel_surf_speed));
  d.set_checked(kUseSurfaceSpeed, sm.max_mandrel_surf_speed_on != 0);
  for (std::size_t n = 0; n < 6; ++n) {
    const std::size_t axis = internal_axis(n);
    // Labels are indexed by row and the maxima by internal axis: row 3 shows label 3 beside the
    // maxima at index 1.
    d.set_text(kRowNames[n], sm.axis_labels[n]);
    d.set_text(kRowSpeeds[n], g16(sm.axis_max_speeds[axis]));
    d.set_text(kRowAccelerations[n], g16(sm.axis_max_accels[axis]));
    const bool present = sm.axis_present[axis] != 0;
    d.set_enabled(kRowSpeeds[n], present);
    d.set_enabled(kRowAccelerations[n], present);
  }
  std::vector<std::string> types;
  // The row number must equal the feed type, because accept stores the selected row directly;
  // sorting or skipping entries would change what is stored.
  for (int type = 0; type < static_cast<int>(kFeedTypeMessages.size()); ++type)
    types.push_back(feed_type_row(session, type));
  d.set_items(kModeList, types);
  if (feed.feed_type >= 0 && feed.feed_type < static_cast<int>(types.size()))
    d.set_selection(kModeList, feed.feed_type);
  // A locked box is shown clear whatever accel_calc_off holds.
  const bool locked = sm.accel_disabled == 1;
  d.set_enabled(kUseAcceleration, !locked);
  d.set_checked(kUseAcceleration, !locked && sm.accel_calc_off != 1);
}

void nc_feedrate_dialog_proc(Session& session, platform::Dialog& d, int id, int) {
  switch (id) {
    case platform::id_ok:
      // accept ends the dialog itself, so a refused OK simply returns here with the dialog still
      // open.
      accept(session, d);
      break;
    case platform::id_cancel:
      d.end(platform::id_cancel);
      break;
    case kHelp:
      show_help_topic(session, kHelpTopic);
      break;
    default:
      break;
  }
}

int run_nc_feedrate_dialog(Session& session) {
  platform::Dialog d = make_nc_feedrate_dialog(session);
  // Every result other than OK is reported as cancel, so callers have just two outcomes to handle.
  return session.host.dialogs().run_modal(d) == platform::id_ok ? platform::id_ok
                                                                : platform::id_cancel;
}

}  // namespace wyndra
