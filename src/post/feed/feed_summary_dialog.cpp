/*
 * Turns the axis speed peaks gathered during the run into a text table and shows it in a modal
 * dialog. The run function builds the dialog and starts it; the list is filled when the dialog
 * initialises, and its commands go to the dialog procedure. The header and the rows are made
 * separately and line up only because the column constants match the row format and the font has a
 * fixed pitch, so a change to one needs the others changed too.
 */
#include "post/feed/feed_summary_dialog.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/edit_format.h"
#include "base/help_topics.h"
#include "base/session.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;

constexpr int kList = 1055;
constexpr int kHelp = 1134;
constexpr int kHelpTopic = 22;
// A row: the layer in three columns and a blank, then six numbers of seven
// columns, each followed by a blank.
constexpr std::size_t kRowLength = 52;
constexpr std::size_t kNumberPitch = 8;
constexpr std::size_t kHeaderLength = kRowLength;
// Configuration axes A, X, Y, Z, B, C and the columns their labels start in:
// over the ones digit of their numbers, one pitch apart as the numbers are.
constexpr std::array<std::size_t, 6> kHeaderAxes{0, 3, 4, 5, 1, 2};
// Columns count from 1. The layer and its blank take 1 to 4 and the first number 5 to 11, so in "
// 100.0" the ones digit falls in column 9; the next number has its own in 17.
constexpr std::array<std::size_t, 6> kHeaderColumns{9,
                                                    9 + kNumberPitch,
                                                    9 + 2 * kNumberPitch,
                                                    9 + 3 * kNumberPitch,
                                                    9 + 4 * kNumberPitch,
                                                    9 + 5 * kNumberPitch};

std::string header_line(const SmValues& sm) {
  std::string line(kHeaderLength, ' ');
  line.replace(0, 5, "Layer");
  for (std::size_t k = 0; k < kHeaderAxes.size(); ++k) {
    const std::size_t n = kHeaderAxes[k];
    std::string label = sm.axis_labels[n];
    const int kept = sm.axis_label_lengths[n];
    // Cuts or pads the label to its configured length, at most 20; a length of 0 or less leaves
    // the heading blank.
    label.resize(static_cast<std::size_t>(std::clamp(kept, 0, 20)), ' ');
    // A long label runs on until the next one overwrites it.
    const std::size_t start = kHeaderColumns[k] - 1;
    // The bound on the line matters most for the last label: it starts at index 48, so only four
    // characters of it fit.
    for (std::size_t i = 0; i < label.size() && start + i < kHeaderLength; ++i)
      line[start + i] = label[i];
  }
  return line;
}

}  // namespace

std::vector<std::string> feed_rate_summary_lines(const Session& session) {
  const SmValues& sm = session.post.sm;
  std::vector<std::string> lines{header_line(sm)};
  static const std::optional<EditFormat> row_format = EditFormat::compile("(i3,1x,6(f7.1,1x))");
  // The clamp keeps the row index inside the peak table, which has kMaxPayoutItems rows.
  const int rows = std::clamp(sm.no_subs, 0, kMaxPayoutItems);
  for (int i = 1; i <= rows; ++i) {
    // The peaks are in internal axis order, which is the order kHeaderAxes gives the labels. A
    // peak that was never raised still holds its starting value and prints as -1.0, as for an axis
    // without a maximum speed.
    const auto& p = session.post.feed.axis_speed_percent[static_cast<std::size_t>(i - 1)];
    std::string line;
    (*row_format)(line, i, p[0], p[1], p[2], p[3], p[4], p[5]);
    lines.push_back(line);
  }
  return lines;
}

platform::Dialog make_feed_rate_summary_dialog(Session& session) {
  platform::Dialog d(kFeedSummaryDialog, "FEED RATE SUMMARY");
  d.font = {"Courier New", 0};  // the rows line up under the axis labels
  d.add({.id = 0,
         .kind = ControlKind::label,
         .caption = "Axis Speeds for each layer as a % of maxiumum speed for the axis. Axis names "
                    "are as the in the .SM file.",
         .place = place(7, 7, 300, 18)});
  d.add({.id = kList, .kind = ControlKind::list_box, .place = place(7, 28, 300, 150)});
  d.add({.id = platform::id_ok,
         .kind = ControlKind::default_button,
         .caption = "OK",
         .place = place(200, 184, 50, 14)});
  d.add({.id = kHelp,
         .kind = ControlKind::button,
         .caption = "Help",
         .place = place(257, 184, 50, 14)});
  // The lines are made when the dialog initialises, not when it is built, so they show the peaks
  // of that moment. Both handlers hold the session by reference, so it must outlive the dialog.
  d.on_init = [&session](platform::Dialog& dlg) {
    dlg.set_items(kList, feed_rate_summary_lines(session));
  };
  d.on_command = [&session](platform::Dialog& dlg, int id, int notification) {
    feed_rate_summary_dialog_proc(session, dlg, id, notification);
  };
  return d;
}

// OK and Cancel each end the dialog with their own id; Help leaves it open.
void feed_rate_summary_dialog_proc(Session& session, platform::Dialog& dialog, int id, int) {
  if (id == platform::id_ok || id == platform::id_cancel)
    dialog.end(id);
  else if (id == kHelp)
    show_help_topic(session, kHelpTopic);
}

int run_feed_rate_summary_dialog(Session& session) {
  platform::Dialog d = make_feed_rate_summary_dialog(session);
  // Every result other than OK counts as Cancel, so callers see just the two values.
  return session.host.dialogs().run_modal(d) == platform::id_ok ? platform::id_ok
                                                                : platform::id_cancel;
}

}  // namespace wyndra
