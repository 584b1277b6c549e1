#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../support/choice_buttons.h"
#include "../support/nc_words.h"
#include "../support/numbers.h"
#include "base/edit_format.h"
#include "post/post_commands.h"
#include "post_fixture.h"

namespace wyndra::testing {

inline constexpr int kValueEntry = 1036;  // the "Enter Value" field

// A helical winding on a cylinder of radius 50 (TUBE.MND) from X 10: fibre
// point i at angle i dphi, the payout eye at radius 75 leading it by `lag`.
struct Helix {
  int points = 40;
  double dphi = 0.15;
  double lag = 0.3;
  double pitch = 2.0;
  int type = 15;
  std::string return_flags = " 0 0 0 0 0 0";
  int passes = 1;
  int elements_per_rev = 36;
  int turn_at = 0;           // the carriage comes back from this point on (0: never)
  double lead_step = 0;      // the eye leads the fibre point along X by 5 + i lead_step
  bool normal = false;       // point records carry the surface normal (a third vector)
  std::string header_lines;  // extra "$KEY=value" lines
  // Annotation records written before point k (1-based).
  std::vector<std::pair<int, std::string>> annotations;
  double x0 = 10;  // the first fibre point's X
  double radius = 50;
  double eye_radius = 75;
  std::string mandrel = "TUBE.MND";

  double x(int i) const { return x0 + pitch * (turn_at > 0 && i > turn_at ? 2 * turn_at - i : i); }
  Vec3 fibre(int i) const {
    const double phi = i * dphi;
    return {x(i), radius * std::sin(phi), radius * std::cos(phi)};
  }
  Vec3 eye(int i) const {
    const double psi = i * dphi + lag;
    return {x(i) + 5 + i * lead_step, eye_radius * std::sin(psi), eye_radius * std::cos(psi)};
  }

  std::string text() const {
    std::string out = format_int("(I6)", type).value() + return_flags + "\n " + mandrel + "\n";
    out +=
        format_values("(2I6,3F12.4)", {passes, elements_per_rev, 25.0, 6.25, 30.0}).value() + "\n";
    out += "$TOT-FIB-LEN=1200.0\n$MASS-FIBRE=2.0\n$MASS-RESIN=1.0\n" + header_lines;
    out += format_int("(I11)", points).value() + "\n";
    for (int i = 0; i < points; ++i) {
      for (const auto& [k, record] : annotations)
        if (k == i + 1) out += record + "\n";
      const Vec3 c = fibre(i);
      const Vec3 e = eye(i);
      const Vec3 d{e[0] - c[0], e[1] - c[1], e[2] - c[2]};
      const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const double phi = i * dphi;
      out += (normal ? format_values("(3F20.12,6F18.14)",
                                     {c[0], c[1], c[2], d[0] / l, d[1] / l, d[2] / l, 0.0,
                                      std::sin(phi), std::cos(phi)})
                     : format_values("(3F20.12,3F18.14)",
                                     {c[0], c[1], c[2], d[0] / l, d[1] / l, d[2] / l}))
                 .value() +
             "\n";
      out += format_values("(5F20.12)", {e[0], e[1], e[2], l, l * i}).value() + "\n";
    }
    return out;
  }
};

inline const std::string kTubeMandrel =
    "XRDATA   (WYNDRA AXISYMMETRIC)\n"
    "     0          (SYMMETRY FLAG)\n"
    "     2          (NO. OF MANDREL DATA POINTS)\n"
    "    0.0    50.0   0     0.0\n"
    "  400.0    50.0   0     0.0\n"
    "     2          (NO. OF ENVELOPE DATA POINTS)\n"
    "  -20.0    80.0   0     0.0\n"
    "  420.0    80.0   0     0.0\n";

// A machine whose templates write plain G-code: the start position
// absolute, then incremental moves of the six axes with a feed.
inline std::string gcode_machine(const std::string& settings = {}) {
  std::string text =
      "G-code test machine\n"
      "$CONFIG=GCODE\n"
      "$MPF-FIRST-IN-NC=0\n"
      "$MPF-FILE-EXT=PRG\n"
      "$ASK-MPF-NUMBER=0\n"
      "$DEFAULT-MPF-NUMBER=7\n"
      "$ASK-FOR-PAYOUT-EYE-LEN=0\n"
      "$PAYOUT-EYE-DEFAULT-LEN=10.0\n"
      "$KILL-WHITE-SPACE=1\n"
      "$FORMAT-FEED=(F10.1)\n"
      "$FEED-DEFAULT-WIND=5000\n"
      "$FEED-DEFAULT-START=1000\n"
      "$GEARING-AX-1=2.0\n"
      "$OFFSET-AX-1=10.0\n"
      "$OFFSET-AX-4=100.0\n"
      "$OFFSET-AX-5=-20.0\n"
      "$OFFSET-AX-6=5.0\n";
  for (int n = 1; n <= 6; ++n) {
    const std::string a = std::to_string(n);
    text += "$FORMAT-AXIS-" + a + "=(F12.3)\n$NUL-INCREMENTS-OK-" + a + "=1\n$SMALL-MOVE-AX-" + a +
            "=0.0\n";
  }
  text += settings;
  text +=
      "$BLOCK-NC-TOP=%\n"
      "$BLOCK-NC-TOP=(@@CONFIG@@)\n"
      "$BLOCK-MAIN-PROGRAM=O@@MPF-NAME@@\n"
      "$BLOCK-MAIN-PROGRAM=@@BLOCK-START-POSN@@\n"
      "$BLOCK-MAIN-PROGRAM=M98 P@@SPF-NAME@@ L@@NO-LAYER-REPEATS@@\n"
      "$BLOCK-START-POSN=G90 G01 A@@SPOS-1@@ X@@SPOS-4@@ Y@@SPOS-5@@ Z@@SPOS-6@@ B@@SPOS-2@@ "
      "C@@SPOS-3@@ F@@FEED@@\n"
      "$BLOCK-SPF-START=O@@SPF-NAME@@\n"
      "$BLOCK-SPF-START=G91 G01 A@@AX-INC-1@@ X@@AX-INC-4@@ Y@@AX-INC-5@@ Z@@AX-INC-6@@ "
      "B@@AX-INC-2@@ C@@AX-INC-3@@ F@@FEED@@\n"
      "$BLOCK-SPF-MIDDLE=G01 A@@AX-INC-1@@ X@@AX-INC-4@@ Y@@AX-INC-5@@ Z@@AX-INC-6@@ "
      "B@@AX-INC-2@@ C@@AX-INC-3@@ F@@FEED@@\n"
      "$BLOCK-SPF-END=G01 A@@AX-INC-1@@ X@@AX-INC-4@@ Y@@AX-INC-5@@ Z@@AX-INC-6@@ "
      "B@@AX-INC-2@@ C@@AX-INC-3@@ F@@FEED@@\n"
      "$BLOCK-SPF-END=M99\n"
      "$BLOCK-NC-BOT=M30\n"
      "$BLOCK-NC-BOT=%\n";
  return text;
}

// One NC word: a letter and its number.
struct NcWord {
  char letter;
  double value;
};

// The words of a line, or nullopt when it is neither "%", a comment in
// parentheses nor a run of letter-number words.
inline std::optional<std::vector<NcWord>> parse_nc_line(std::string_view line) {
  const auto texts = nc_word_texts(line);
  if (!texts) return std::nullopt;
  std::vector<NcWord> words;
  for (const auto& [letter, number] : *texts) {
    if (number.empty()) return std::nullopt;
    std::size_t used = 0;
    double value = 0;
    try {
      value = read_double(number, &used);
    } catch (...) {
      return std::nullopt;
    }
    if (used != number.size()) return std::nullopt;
    words.push_back({letter, value});
  }
  return words;
}

// What a program's moves add up to after its start position ("G90"): the
// mandrel turn (the A words over the axis gearing), the carriage travel (the
// X words) and the number of G01 moves. A line that does not parse fails the
// test and leaves parsed false.
struct ProgramTravel {
  double turned = 0;
  double travelled = 0;
  int moves = 0;
  bool parsed = true;
};

inline ProgramTravel program_travel(const std::vector<std::string>& lines, double gearing) {
  ProgramTravel travel;
  for (const std::string& line : lines) {
    const auto words = parse_nc_line(line);
    if (!words) {
      ADD_FAILURE() << line;
      travel.parsed = false;
      return travel;
    }
    if (line.starts_with("G90")) continue;
    for (const NcWord& w : *words) {
      if (w.letter == 'A') travel.turned += w.value / gearing;
      if (w.letter == 'X') travel.travelled += w.value;
    }
    if (line.find("G01") != std::string::npos) ++travel.moves;
  }
  return travel;
}

class PostRunFixture : public PostFixture {
 protected:
  PostRunFixture() { write("TUBE.MND", kTubeMandrel); }

  // Queues the answers of an interactive run: the input, the NC program,
  // the mandrel datum, Cancel on the feed dialog, OK on the feed summary
  // and the editor question.
  void answer_run(const std::string& input, const std::string& program, double datum,
                  int view_answer = kNoButton) {
    host.files.queue(path(input));
    host.files.queue(path(program));
    answer_value(datum);
    host.dialog_host.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
    host.dialog_host.queue([view_answer](platform::Dialog& d) { d.user_click(view_answer); });
  }
  void answer_value(double value) {
    host.dialog_host.queue([value](platform::Dialog& d) {
      d.user_set_text(kValueEntry, format_real("(G0)", value).value());
      d.user_click(platform::id_ok);
    });
  }
  void run(int machine_type) {
    std::string name(30, ' ');
    postprocess_pay(session, machine_type, 0, name, 0, 30);
  }
  std::vector<std::string> lines_of(const std::string& name) const {
    std::vector<std::string> lines;
    std::istringstream in(read_text(path(name)));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
};

}  // namespace wyndra::testing
