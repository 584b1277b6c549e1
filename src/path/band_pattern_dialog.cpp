#include "path/band_pattern_dialog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "path/band_patterns.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

using platform::Control;
using platform::ControlKind;

enum Id {
  kInstructions = 1073,
  kCyclesLabel = 1047,
  kFirst = 1048,
  kLast = 1049,
  kRotationLabel = 1051,
  kRotation = 1050,
  kHead1 = 1052,
  kHead2 = 1053,
  kList = 1046,
  kDwell = 1085,
  kProgression = 1086,
  kExtraLabel = 1009,
  kExtra = 1354,
  kSplit = 1355,
  kRest = 1356,
  kRecalc = 1054,
  kHelp = 1055,
};

constexpr int kMsgCountLimited = 869;
constexpr int kMsgSearchProgress = 870;
constexpr int kMsgSearchStopped = 871;

// The most a count field holds in its (i4) format.
constexpr int kMaxTypedCircuits = 9999;

// Searches whose pairs of circuit count and step number more than this show
// their progress and can be stopped.
constexpr double kLongSearchPairs = 1 << 20;

// A running search: Re-calc becomes Stop, and the dialog ignores the rest
// but Cancel until the search ends.
struct SearchState {
  bool running = false;
  bool stop = false;
};

std::string message(const Session& session, int n) {
  std::u16string text = get_message_text(session, n);
  text.resize(std::min(text.find(u'\0'), text.size()));
  return platform::utf16_to_utf8(text);
}

std::string fmt_real(std::string_view format, double v) {
  return format_real(format, v).value_or("");
}

// What an edit holds: nothing, a finite number, or a text that does not read.
struct EditEntry {
  bool empty = true;
  std::optional<double> number;
};

EditEntry read_entry(const std::string& text) {
  auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  if (text[first] == '+' && first < last) ++first;
  double v = 0;
  const char* end = text.data() + last + 1;
  const auto r = std::from_chars(text.data() + first, end, v);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return {false, std::nullopt};
  return {false, v};
}

// An edit read as a number: nullopt when empty, 0 when it does not read.
std::optional<double> read_number(const std::string& text) {
  const EditEntry entry = read_entry(text);
  if (entry.empty) return std::nullopt;
  return entry.number.value_or(0.0);
}

void show_rotation(platform::Dialog& d, const BandPatternState& bp) {
  std::string text;
  static const auto format = EditFormat::compile("(F5.0,' Revs(s) ',F9.4,' Degrees',A1)");
  (*format)(text, bp.whole_turns, bp.remainder_angle, " ");
  d.set_text(kRotation, text);
}

void show_split(platform::Dialog& d, const BandPatternState& bp) {
  d.set_text(kSplit, fmt_real("(f5.1)", std::fabs(bp.dwell_split) * 100));
  d.set_text(kRest, fmt_real("(f5.1)", std::fabs(1 - bp.dwell_split) * 100));
}

void fill_list(platform::Dialog& d, const BandPatternState& bp) {
  // The pattern and cycle columns take the four digits a typed count may
  // have, in the blank before them: a count below 1000 writes the same line
  // as in three digits.
  static const auto format =
      EditFormat::compile("(I3,5X,I4,5X,I4,3X,F5.0,2X,F7.2,1X,F7.2,1X,F8.4,1X,F8.4,A1)");
  std::vector<std::string> rows;
  for (int i = 0; i < bp.candidate_count; ++i) {
    const PatternCandidate& c = bp.candidates[static_cast<std::size_t>(i)];
    const double target = c.factor * bp.rotation;
    const double turns = std::trunc(target / 360);
    std::string row;
    (*format)(row, i + 1, c.adjacency, c.circuits, turns, target - 360 * turns,
              target - bp.rotation, c.factor, std::fabs(c.factor - 1), " ");
    rows.push_back(row);
  }
  d.set_items(kList, rows);
}

void enable_dwell_fields(platform::Dialog& d, const BandPatternState& bp) {
  d.set_enabled(kExtra, bp.dwell_mode == 1);
  d.set_enabled(kSplit, bp.dwell_mode == 1);
}

// Runs the search over the dialog's range and lists what it found. A long
// search reports its progress in the text window, lets the host deliver the
// user's clicks, and stops when Re-calc (then "Stop") or Cancel is pressed.
void search_and_list(Session& session, platform::Dialog& d, SearchState& search) {
  BandPatternState& bp = session.path.band_pattern;
  const auto pairs_below = [](double n) { return n * (n - 1) / 2; };
  const double first = std::max(bp.first_circuits, 0);
  const double total = pairs_below(bp.last_circuits + 1.0) - pairs_below(first);
  if (bp.first_circuits == bp.last_circuits || !(total > kLongSearchPairs)) {
    band_pattern_list(session);
    fill_list(d, bp);
    return;
  }
  // What would act on a table half built waits, greyed, for the search.
  const auto searching = [&](bool on) {
    search = {on, false};
    d.set_caption(kRecalc, on ? "Stop" : "Re-calc");
    d.set_enabled(platform::id_ok, !on);
    d.set_enabled(kList, !on);
    d.set_enabled(kDwell, !on && bp.mode_choice_allowed != 0);
    d.set_enabled(kProgression, !on && bp.mode_choice_allowed != 0);
  };
  searching(true);
  int reported = 0;
  const bool complete = band_pattern_list(session, [&](int n) {
    const int percent = static_cast<int>(100 * (pairs_below(n + 1.0) - pairs_below(first)) / total);
    if (percent / 10 > reported / 10 && percent < 100) {
      reported = percent;
      console_msg_int(session, kMsgSearchProgress, "(i3)", 3, percent);
    }
    session.host.process_events();
    return !search.stop;
  });
  searching(false);
  if (!complete) {
    console_msg_int(session, kMsgSearchStopped, "(i5)", 5, bp.last_circuits);
    d.set_text(kLast, format_int("(i4)", bp.last_circuits).value_or(""));
  }
  fill_list(d, bp);
}

void recalculate(Session& session, platform::Dialog& d, SearchState& search) {
  BandPatternState& bp = session.path.band_pattern;
  bool limited = false;
  const auto read_count = [&](int id, int& value) {
    // A range of counts costs the square of its last count: typed counts are
    // held to what their fields show.
    if (const auto v = read_number(d.text(id)); v && !std::isnan(*v))
      value = static_cast<int>(std::clamp(*v, 0.0, double{kMaxTypedCircuits} + 1));
    if (value <= 0) value = session.payout.no_passes;
    // The payout's own count, which a field left blank or unreadable falls
    // back to, is held the same way.
    if (value > kMaxTypedCircuits) {
      limited = true;
      value = kMaxTypedCircuits;
    }
  };
  read_count(kFirst, bp.first_circuits);
  read_count(kLast, bp.last_circuits);
  if (limited) warning_box_by_number(session, kMsgCountLimited);
  if (bp.first_circuits > bp.last_circuits) std::swap(bp.first_circuits, bp.last_circuits);
  d.set_text(kFirst, format_int("(i4)", bp.first_circuits).value_or(""));
  d.set_text(kLast, format_int("(i4)", bp.last_circuits).value_or(""));
  if (const auto extra = read_number(d.text(kExtra))) bp.extra_dwell = *extra;
  // A dwell turns the mandrel on in the sense it winds.
  bp.rotation += bp.rotation < 0 ? -bp.extra_dwell : bp.extra_dwell;
  bp.extra_dwell = 0;
  d.set_text(kExtra, "0.0");
  split_rotation(bp);
  show_rotation(d, bp);
  if (const auto percent = read_number(d.text(kSplit))) {
    bp.dwell_split = *percent / 100;
    if (bp.dwell_split >= 0 && bp.dwell_split <= 1) session.path.dwell_split = bp.dwell_split;
  }
  show_split(d, bp);
  search_and_list(session, d, search);
}

}  // namespace

std::unique_ptr<platform::Dialog> make_band_pattern_dialog(Session& session) {
  auto dialog = std::make_unique<platform::Dialog>(kBandPatternDialog, message(session, 665));
  platform::Dialog& d = *dialog;
  d.size = {294, 288};
  d.font = {"Courier New", 8};  // the table's columns line up under their heads
  // Controls at x, y, width and height in dialog units.
  const auto add = [&](int id, ControlKind kind, std::string caption, int x, int y, int width,
                       int height) {
    Control c;
    c.id = id;
    c.kind = kind;
    c.caption = std::move(caption);
    c.place = platform::place(x, y, width, height);
    d.add(c);
  };
  add(kInstructions, ControlKind::label, "", 7, 4, 280, 26);
  add(kCyclesLabel, ControlKind::label, message(session, 666), 7, 34, 70, 10);
  add(kFirst, ControlKind::edit, "", 80, 32, 30, 12);
  add(0, ControlKind::label, "to", 114, 34, 12, 10);
  add(kLast, ControlKind::edit, "", 128, 32, 30, 12);
  add(kRotationLabel, ControlKind::label, message(session, 667), 7, 50, 70, 10);
  add(kRotation, ControlKind::edit, "", 80, 48, 200, 12);
  add(kHead1, ControlKind::label, " OPTION    BAND    NO. OF    TARGET     ANGULAR  PROG.  1-PROGF",
      7, 66, 280, 10);
  add(kHead2, ControlKind::label, "   NO.    PATTERN  CYCLES  REVS  ANGLE  CHANGE   FACTOR", 7, 76,
      280, 10);
  add(kList, ControlKind::list_box, "", 7, 88, 280, 120);
  add(kDwell, ControlKind::radio_button, "Dwell", 7, 212, 50, 10);
  add(kProgression, ControlKind::radio_button, "Progression", 60, 212, 60, 10);
  add(kExtraLabel, ControlKind::label, message(session, 668), 7, 228, 70, 10);
  add(kExtra, ControlKind::edit, "", 80, 226, 40, 12);
  add(0, ControlKind::label, "%Dwell Split Hoop 1-2", 130, 228, 80, 10);
  add(kSplit, ControlKind::edit, "", 212, 226, 30, 12);
  add(kRest, ControlKind::edit, "", 246, 226, 30, 12);
  add(kRecalc, ControlKind::button, "Re-calc", 7, 266, 50, 14);
  add(kHelp, ControlKind::button, "Help", 62, 266, 50, 14);
  add(platform::id_ok, ControlKind::default_button, "OK", 180, 266, 50, 14);
  add(platform::id_cancel, ControlKind::button, "Cancel", 236, 266, 50, 14);

  d.on_init = [&session](platform::Dialog& dlg) {
    BandPatternState& bp = session.path.band_pattern;
    dlg.set_caption(kInstructions,
                    "Click on pattern, then OK or\nSet new cycle range and click Re-calculate\n"
                    "Cancel sets no pattern");
    enable_dwell_fields(dlg, bp);
    bp.extra_dwell = 0;
    dlg.set_text(kExtra, fmt_real("(f0.1)", bp.extra_dwell));
    show_split(dlg, bp);
    dlg.set_checked(kDwell, bp.dwell_mode == 1);
    dlg.set_checked(kProgression, bp.dwell_mode != 1);
    dlg.set_enabled(kDwell, bp.mode_choice_allowed != 0);
    dlg.set_enabled(kProgression, bp.mode_choice_allowed != 0);
    dlg.set_enabled(kRest, false);
    show_rotation(dlg, bp);
    dlg.set_text(kFirst, format_int("(i4)", bp.first_circuits).value_or(""));
    dlg.set_text(kLast, format_int("(i4)", bp.last_circuits).value_or(""));
    fill_list(dlg, bp);
  };
  auto search = std::make_shared<SearchState>();
  d.on_command = [&session, search](platform::Dialog& dlg, int id, int) {
    BandPatternState& bp = session.path.band_pattern;
    if (search->running) {
      // Clicks delivered while the search runs: Stop ends it, Cancel ends it
      // and the dialog; anything else is ignored.
      if (id == kRecalc || id == platform::id_cancel) search->stop = true;
      if (id != platform::id_cancel) return;
    }
    switch (id) {
      case kRecalc:
        recalculate(session, dlg, *search);
        break;
      case kDwell:
      case kProgression:
        bp.dwell_mode = id == kDwell ? 1 : 0;
        enable_dwell_fields(dlg, bp);
        search_and_list(session, dlg, *search);
        break;
      case platform::id_ok: {
        const int row = dlg.selection(kList);
        if (row < 0 || row >= bp.candidate_count) return;
        // A split that does not read, or lies outside 0..1, becomes an even split.
        if (const EditEntry percent = read_entry(dlg.text(kSplit)); !percent.empty) {
          bp.dwell_split = percent.number.value_or(50.0) / 100;
          if (bp.dwell_split < 0 || bp.dwell_split > 1) bp.dwell_split = 0.5;
        }
        const PatternCandidate& c = bp.candidates[static_cast<std::size_t>(row)];
        session.payout.no_passes = c.circuits;
        bp.pattern_number = c.adjacency;
        bp.progression_factor = c.factor;
        dlg.end(1);
        break;
      }
      case platform::id_cancel:
        bp.progression_factor = 1.0;
        bp.pattern_number = 0;
        dlg.end(2);
        break;
      default:
        break;
    }
  };
  return dialog;
}

int run_band_pattern_dialog(Session& session) {
  auto dialog = make_band_pattern_dialog(session);
  const int result = session.host.dialogs().run_modal(*dialog);
  return result == 1 ? 1 : 2;
}

}  // namespace wyndra
