#include "analysis/thickness/thickness_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "analysis/thickness/thickness_build_up.h"
#include "analysis/thickness/thickness_options.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/help_topics.h"
#include "base/session.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;
using platform::Rect;

constexpr int kStatic = -1;
constexpr int kHelpTopic = 13;
constexpr std::size_t kTypedLength = 20;  // characters of an edit read as a number
constexpr float kLargestFilterAngle = 90.0f;

// The check boxes in the order of the option flags.
constexpr std::array<int, 6> kOptionBoxes = {kThkWriteThk, kThkWriteTh2,        kThkUpdateMandrel,
                                             kThkNoFilter, kThkNoReverseFilter, kThkConstantLength};

std::string g04(double value) {
  return format_real("(G0.4)", value).value_or("");
}

std::string f73(double value) {
  return format_real("(F7.3)", value).value_or("");
}

// The edit's text as it is read: its first 20 characters, trailing blanks
// ignored.
std::string typed_text(const platform::Dialog& d, int id) {
  std::string text = d.text(id).substr(0, kTypedLength);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool file_box_checked(const platform::Dialog& d) {
  return d.checked(kThkWriteThk) || d.checked(kThkWriteTh2);
}

// "Update Mandrel" goes with the THK box, the t0 edit with either file box.
void follow_file_boxes(platform::Dialog& d) {
  if (d.checked(kThkWriteThk)) {
    d.set_enabled(kThkUpdateMandrel, true);
  } else {
    d.set_checked(kThkUpdateMandrel, false);
    d.set_enabled(kThkUpdateMandrel, false);
  }
  d.set_enabled(kThkPlyThickness, file_box_checked(d));
}

// The typed values when every one of them checks, the filter angle clamped
// to 0..90 and a negative filter length taken as 0.
struct TypedOptions {
  float filter_angle = 0;
  float filter_length = 0;
  float clearance = 0;
  float band_width = 0;
  float ply_thickness = 0;
};

// The edits' captions, which the refusals name.
constexpr std::string_view kPlyField = "Band-Thickness (t0)";
constexpr std::string_view kFilterLengthField = "Filter Length";
constexpr std::string_view kFilterAngleField = "Filter Angle";
constexpr std::string_view kClearanceField = "Payout Clearance";

// Reads the edits one by one; the first that does not check leaves its
// refusal, which names its field and says why.
class OptionReader {
 public:
  explicit OptionReader(const platform::Dialog& d) : d_(d) {}

  // The edit's finite number, or nullopt after the refusal.
  std::optional<float> finite(int id, std::string_view field) {
    if (!refusal_.empty()) return std::nullopt;
    const std::string text = typed_text(d_, id);
    float value = 0.0f;
    if (text.empty()) {
      refusal_ = std::string(field) + ": no value";
    } else if (parse_free_form(text, value) != ReadStatus::ok) {
      refusal_ = std::string(field) + " " + text + ": not a number";
    } else if (!std::isfinite(value)) {
      refusal_ = std::string(field) + " " + text + ": not a finite number";
    } else {
      return value;
    }
    return std::nullopt;
  }
  // The same, above 0.
  std::optional<float> positive(int id, std::string_view field) {
    const std::optional<float> value = finite(id, field);
    if (value && !(*value > 0.0f)) {
      refuse(id, field, "must be above 0");
      return std::nullopt;
    }
    return value;
  }
  void refuse(int id, std::string_view field, std::string_view why) {
    refusal_ = std::string(field) + " " + typed_text(d_, id) + ": " + std::string(why);
  }
  const std::string& refusal() const { return refusal_; }

 private:
  const platform::Dialog& d_;
  std::string refusal_;
};

// The values, or the refusal of the first that does not check.
std::optional<TypedOptions> checked_values(const platform::Dialog& d, std::string& refusal) {
  OptionReader read(d);
  TypedOptions v;
  const auto angle = read.finite(kThkFilterAngle, kFilterAngleField);
  const auto length = read.finite(kThkFilterLength, kFilterLengthField);
  const auto clearance = read.positive(kThkClearance, kClearanceField);
  const auto band_width = read.positive(kThkBandWidth, kBandWidthField);
  // The ply thickness counts only for the thickness files; it must read
  // as a finite number all the same.
  const bool files = file_box_checked(d);
  const auto ply =
      files ? read.positive(kThkPlyThickness, kPlyField) : read.finite(kThkPlyThickness, kPlyField);
  // A ply thicker than its band is wide is no band: its laminate would
  // grow the mandrel by any amount typed.
  if (files && ply && band_width && *ply > *band_width)
    read.refuse(kThkPlyThickness, kPlyField,
                "thicker than the band is wide (" + std::string(kBandWidthField) + " " +
                    typed_text(d, kThkBandWidth) + ")");
  refusal = read.refusal();
  if (!refusal.empty()) return std::nullopt;
  v.filter_angle = std::clamp(*angle, 0.0f, kLargestFilterAngle);
  v.filter_length = std::max(*length, 0.0f);
  v.clearance = *clearance;
  v.band_width = *band_width;
  v.ply_thickness = *ply;
  return v;
}

void store(Session& session, const platform::Dialog& d, const TypedOptions& v) {
  BuildUpState& o = session.payout.build_up;
  o.filter_angle = v.filter_angle;
  o.filter_length = v.filter_length;
  o.clearance = v.clearance;
  o.band_width = v.band_width;
  o.ply_thickness = v.ply_thickness;
  for (std::size_t k = 0; k < kOptionBoxes.size(); ++k)
    o.option_flags[k] = d.checked(kOptionBoxes[k]) ? 1 : 0;
}

}  // namespace

platform::Dialog make_thickness_options_dialog(Session& session, bool& accepted) {
  platform::Dialog d(kThicknessOptionsDialog, "Thickness  Options");
  d.font = {"Courier New", 8};
  d.size = {296, 124};
  const auto add = [&d](int id, ControlKind kind, std::string caption, Rect where) {
    d.add({.id = id, .kind = kind, .caption = std::move(caption), .place = where});
  };
  struct Row {
    int id;
    const char* caption;
  };
  const Row edits[] = {{kThkBandWidth, kBandWidthField.data()},
                       {kThkPlyThickness, kPlyField.data()},
                       {kThkFilterLength, kFilterLengthField.data()},
                       {kThkFilterAngle, kFilterAngleField.data()},
                       {kThkClearance, kClearanceField.data()}};
  int y = 8;
  for (const Row& row : edits) {
    add(kStatic, ControlKind::label, row.caption, place(7, y + 2, 84, 9));
    add(row.id, ControlKind::edit, "", place(94, y, 50, 12));
    y += 16;
  }
  const Row boxes[] = {{kThkWriteThk, "WriteThickness (THK) File"},
                       {kThkWriteTh2, "Write Thickness (TH2) File"},
                       {kThkUpdateMandrel, "Update Mandrel"},
                       {kThkNoFilter, "No Filter"},
                       {kThkNoReverseFilter, "No Reverse Filter"},
                       {kThkConstantLength, "Use constant Fibre length"}};
  y = 8;
  for (const Row& row : boxes) {
    add(row.id, ControlKind::check_box, row.caption, place(150, y, 138, 11));
    y += 14;
  }
  add(kThkSetMaterial, ControlKind::button, "Set Material Data", place(7, 100, 90, 15));
  add(platform::id_ok, ControlKind::default_button, "OK", place(166, 100, 54, 15));
  add(kThkHelp, ControlKind::button, "Help", place(230, 100, 54, 15));

  d.on_init = [&session](platform::Dialog& dlg) { thickness_options_dialog_init(session, dlg); };
  d.on_command = [&session, &accepted](platform::Dialog& dlg, int id, int notification) {
    thickness_options_dialog_proc(session, dlg, id, notification, accepted);
  };
  return d;
}

void thickness_options_dialog_init(Session& session, platform::Dialog& d) {
  BuildUpState& o = session.payout.build_up;
  const double payout_clearance = session.payout.file.payout_clearance;
  if (payout_clearance > 0.0) o.clearance = static_cast<float>(payout_clearance);
  d.set_text(kThkFilterLength, f73(o.filter_length));
  d.set_text(kThkFilterAngle, f73(o.filter_angle));
  d.set_text(kThkClearance, f73(o.clearance));
  d.set_text(kThkPlyThickness, g04(ply_thickness_of_material(session)));
  d.set_text(kThkBandWidth, g04(o.band_width));
  for (std::size_t k = 0; k < kOptionBoxes.size(); ++k)
    d.set_checked(kOptionBoxes[k], o.option_flags[k] == 1);
  follow_file_boxes(d);
}

void thickness_options_dialog_proc(Session& session, platform::Dialog& d, int id, int,
                                   bool& accepted) {
  switch (id) {
    case kThkWriteThk:
    case kThkWriteTh2:
      follow_file_boxes(d);
      return;
    case kThkHelp:
      show_help_topic(session, kHelpTopic);
      return;
    case kThkSetMaterial: {
      int status = 0;
      set_thickness_material_defaults(session, 0, status);
      if (status != 0) return;
      d.set_text(kThkPlyThickness, g04(session.payout.build_up.ply_thickness));
      d.set_text(kThkBandWidth, g04(session.payout.build_up.band_width));
      return;
    }
    case platform::id_ok:
    case platform::id_cancel: {
      std::string refusal;
      if (const auto values = checked_values(d, refusal)) {
        store(session, d, *values);
        accepted = true;
        d.end(id);
      } else if (id == platform::id_cancel) {
        // Escape or the close box with a value that does not check: the
        // user leaves the command rather than mend it.
        d.end(platform::id_cancel);
      } else {
        show_error_text(session, refusal);
      }
      return;
    }
    default:
      return;
  }
}

bool run_thickness_options_dialog(Session& session) {
  bool accepted = false;
  platform::Dialog d = make_thickness_options_dialog(session, accepted);
  session.host.dialogs().run_modal(d);
  return accepted;
}

}  // namespace wyndra
