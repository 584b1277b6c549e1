/*
 * Plays the user of the XR profile editor by means of scripts and checks the rows, message boxes
 * and files that come out. A test typically fills the profile and envelope tables in the session,
 * queues one script for each dialog in the order the dialogs will open, and then runs the editor
 * alone or the whole command with its file choosers. The scripts run inside the modal call, so
 * they must all be queued before it starts. Later tests go through the menu commands, and the last
 * one checks the search for a row's sorted place without any dialog.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/choice_buttons.h"
#include "../support/started_program.h"
#include "mandrel/mandrel_commands.h"
#include "mandrel/xr_entry_dialog.h"
#include "mandrel/xr_table.h"
#include "mandrel_test_support.h"
#include "shell/connect_layers.h"
#include "shell/startup.h"

namespace wyndra {
namespace {

using platform::Dialog;
using testing::MandrelFixture;

// Controls of the editor (103), the record dialog (105), the value prompt
// (108) and the question (109).
constexpr int kAdd = 4, kDelete = 3, kFlip = 1074, kDatum = 1073, kScale = 1076, kFillet = 1077;
constexpr int kEnvelopeData = 1022, kXMinus = 1024, kXPlus = 1025, kSpine = 1029, kList = 1055;
// 1022 and 1024 also number controls of the editor above. An id has a meaning only inside its own
// dialog, so a script must use the constants of the dialog it answers.
constexpr int kX = 1022, kR = 1024, kPoints = 1026, kRadius = 1028;
// The one entry box of the value prompt, which serves the datum, the scale, the rows to delete,
// the fillet's radius and corner, and the radius of a spine.
constexpr int kValueEntry = 1036;

using Row = std::array<float, 4>;

// The helpers are public, and host is made public again, because the scripts in the case tables
// take an XrEditorTest& inside classes derived from it, where protected members could not be
// reached through that reference.
class XrEditorTest : public MandrelFixture {
 public:
  using MandrelFixture::host;
  XrEditorTest() {
    startup_init(session);
    connect_higher_layers(session);
  }

  // Replaces a whole table. The old rows are zeroed first, so a shorter profile leaves nothing of
  // the previous case beyond its count. The rows given must fit the table, since the index is not
  // checked against its size.
  static void fill(ProfileTable& table, int& count, const std::vector<Row>& rows) {
    table = {};
    for (std::size_t i = 0; i < rows.size(); ++i)
      table[i] = {rows[i][0], rows[i][1], rows[i][2], rows[i][3]};
    count = static_cast<int>(rows.size());
  }
  void profile(const std::vector<Row>& rows) {
    fill(session.mandrel.MAN, session.mandrel.NOPNT, rows);
  }
  void envelope(const std::vector<Row>& rows) {
    fill(session.mandrel.envelope_profile, session.mandrel.envelope_count, rows);
  }
  // Turns the first count rows back into the form the cases are written in: X, R, extra points,
  // fit radius. Comparing them is exact, which suits the whole numbers most cases use; computed
  // places need EXPECT_NEAR.
  static std::vector<Row> rows_of(const ProfileTable& table, int count) {
    std::vector<Row> out;
    for (int i = 0; i < count; ++i) {
      const ProfileRow& r = table[static_cast<std::size_t>(i)];
      out.push_back({r.x, r.r, r.extra_points, r.fit_radius});
    }
    return out;
  }
  std::vector<Row> profile_rows() const {
    return rows_of(session.mandrel.MAN, session.mandrel.NOPNT);
  }
  std::vector<Row> envelope_rows() const {
    return rows_of(session.mandrel.envelope_profile, session.mandrel.envelope_count);
  }

  // The editor's own script, queued before those of the dialogs it opens;
  // it ends with OK (twice when the first one made an envelope).
  void editor(std::function<void(Dialog&)> steps) {
    host.dialog_host.queue([steps = std::move(steps)](Dialog& d) {
      steps(d);
      // The steps may have closed the dialog themselves, and a first OK may or may not close it,
      // so ended() is asked again before each click.
      if (!d.ended()) d.user_click(platform::id_ok);
      if (!d.ended()) d.user_click(platform::id_ok);
    });
  }
  // The record dialog: each box given (or left as it is), then OK or Cancel.
  void record(std::array<std::optional<std::string>, 4> boxes, bool ok = true) {
    // A box given as nullopt is not touched and keeps what the dialog put there, while an empty
    // string is really typed in and clears the box.
    host.dialog_host.queue([boxes, ok](Dialog& d) {
      const int ids[] = {kX, kR, kPoints, kRadius};
      for (int i = 0; i < 4; ++i)
        if (boxes[static_cast<std::size_t>(i)])
          d.user_set_text(ids[i], *boxes[static_cast<std::size_t>(i)]);
      d.user_click(ok ? platform::id_ok : platform::id_cancel);
      // An OK that was refused leaves the dialog open. Without this Cancel the modal call would
      // have no further input to end it.
      if (!d.ended()) d.user_click(platform::id_cancel);
    });
  }
  void value(const std::string& text) {
    host.dialog_host.queue([text](Dialog& d) {
      d.user_set_text(kValueEntry, text);
      d.user_click(platform::id_ok);
    });
  }
  // Answers the Yes or No question that follows a flip or a fillet.
  void answer(int button) {
    host.dialog_host.queue([button](Dialog& d) { d.user_click(button); });
  }
  // Runs the editor dialog on the tables as they stand.
  void run() {
    Dialog dialog = make_xr_entry_dialog(session);
    host.dialog_host.run_modal(dialog);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list of faults.
    EXPECT_TRUE(host.dialog_host.faults.empty()) << host.dialog_host.faults.front();
    // A script left over means that an expected dialog did not open. It would also answer the
    // first dialog of the next case.
    EXPECT_EQ(host.dialog_host.pending(), 0u);
  }
  std::vector<std::string> list_of(Dialog& d) { return d.at(kList).items; }
  bool wrote(const std::string& line) const { return lines_equal_to(line) > 0; }
};

std::vector<float> xs(const std::vector<Row>& rows) {
  std::vector<float> out;
  for (const Row& r : rows) out.push_back(r[0]);
  return out;
}

const std::vector<Row> kThreeRows{{0, 10, 0, 0}, {10, 10, 0, 0}, {20, 10, 0, 0}};
// Tests that are not about the envelope start with this one, so that the first OK closes the
// editor instead of making a default envelope and staying open.
const std::vector<Row> kEnvelope{{-10, 0, 0, 0}, {30, 20, 0, 0}};

TEST_F(XrEditorTest, RowsAreAddedAndEditedInXOrder) {
  struct Case {
    const char* what;
    std::function<void(XrEditorTest&)> script;
    std::vector<float> xs;
    std::vector<int> shown;  // dialogs, in order
    bool repeat;             // message 64 shown
  } cases[] = {
      {"X 5 lands at row 2",
       [](XrEditorTest& t) {
         t.editor([](Dialog& d) { d.user_click(kAdd); });
         t.record({"5", "12", "", ""});
       },
       {0, 5, 10, 20},
       {103, 105},
       false},
      {"a repeated X asks again with an empty record",
       [](XrEditorTest& t) {
         t.editor([](Dialog& d) { d.user_click(kAdd); });
         t.record({"10", "12", "", ""});
         // The repeated X ends the first record dialog and opens another, which takes its own
         // script. Its X reads 0.000 and not 10, so nothing of the refused record is carried over.
         t.host.dialog_host.queue([](Dialog& d) {
           EXPECT_EQ(d.text(kX), "0.000");
           d.user_click(platform::id_cancel);
         });
       },
       {0, 10, 20},
       {103, 105, 105},
       true},
      {"-1 goes first and 30 last",
       [](XrEditorTest& t) {
         t.editor([](Dialog& d) {
           d.user_click(kAdd);
           d.user_click(kAdd);
         });
         t.record({"-1", "5", "", ""});
         t.record({"30", "5", "", ""});
       },
       {-1, 0, 10, 20, 30},
       {103, 105, 105},
       false},
      {"row 2 edited to 25 moves after 20",
       [](XrEditorTest& t) {
         // List indexes count from 0, so index 1 is row 2. Selecting a row is enough to open the
         // record dialog on it.
         t.editor([](Dialog& d) { d.user_select(kList, 1); });
         t.record({"25", std::nullopt, std::nullopt, std::nullopt});
       },
       {0, 20, 25},
       {103, 105},
       false},
      {"row 2 edited onto 20 leaves the rows",
       [](XrEditorTest& t) {
         // Unlike an added row, an edited one that repeats an X is not asked for again: the
         // message is shown, the row keeps its old values, and dialog 105 appears once.
         t.editor([](Dialog& d) { d.user_select(kList, 1); });
         t.record({"20", std::nullopt, std::nullopt, std::nullopt});
       },
       {0, 10, 20},
       {103, 105},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The host keeps adding to both lists over its whole life, so they are emptied to hold the
    // dialogs and messages of this case alone.
    host.dialog_host.shown.clear();
    host.dialog_host.boxes.clear();
    profile(kThreeRows);
    envelope(kEnvelope);
    c.script(*this);
    run();
    EXPECT_EQ(xs(profile_rows()), c.xs);
    EXPECT_EQ(host.dialog_host.shown, c.shown);
    EXPECT_EQ(box_shown(64), c.repeat);
  }
  // The edited row keeps its R when its box was left alone.
  EXPECT_EQ(profile_rows()[1][1], 10);
}

// Checks what becomes of signs and fractions. Without a spine, R -30 and -3 extra points are
// stored as 30 and 3, while a fit radius of -7.5 stays negative. With the spine flag set, R stays
// -30, and 2.5 extra points become 3.
TEST_F(XrEditorTest, RecordBoxesAreReadAsTheyStand) {
  struct Case {
    const char* what;
    std::array<std::optional<std::string>, 4> boxes;
    int spine;
    std::vector<int> boxes_shown;  // messages
    Row row;                       // the row added, when one is
  } cases[] = {
      {"letters in R", {"5", "abc", "", ""}, 0, {37}, {}},
      {"empty boxes keep their values", {"5", "30", "", ""}, 0, {}, {5, 30, 0, 0}},
      {"R stored positive", {"5", "-30", "-3", "-7.5"}, 0, {}, {5, 30, 3, -7.5}},
      {"a spine keeps the sign", {"5", "-30", "2.5", ""}, 1, {}, {5, -30, 3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.dialog_host.boxes.clear();
    profile({});
    envelope(kEnvelope);
    session.mandrel.spine_mandrel = c.spine;
    std::vector<std::string> list;
    editor([&](Dialog& d) {
      d.user_click(kAdd);
      // The click on Add returns only when the record dialog has closed, so the list already holds
      // the new row here.
      list = d.at(kList).items;
    });
    // OK stays open after a bad box; the script then cancels.
    record(c.boxes);
    run();
    std::vector<std::string> shown = box_texts();
    std::vector<std::string> expected;
    for (int n : c.boxes_shown) expected.push_back(get_message_utf8(session, n));
    EXPECT_EQ(shown, expected);
    // A box that does not read must leave no trace: no row is added, and the R held for the dialog
    // is still 0.
    if (!c.boxes_shown.empty()) {
      EXPECT_EQ(session.mandrel.NOPNT, 0);
      EXPECT_EQ(session.mandrel.xr_editor.edit_record[1], 0.0);
      continue;
    }
    EXPECT_EQ(profile_rows(), std::vector<Row>{c.row});
    ASSERT_EQ(list.size(), 1u);
    // A list line has fixed columns: 3 characters for the row number, 12 each for X and R, 5 for
    // the extra points and 12 for the fit radius, 44 together.
    EXPECT_EQ(list[0].size(), 44u);
  }
  // 2.5 extra points show as 3 in the list, under the fixed heading.
  EXPECT_EQ(xr_list_line(1, {5, -30, 3, 0}), "  1       5.000     -30.000    3       0.000");
}

// The numbers typed mean the rows as they stood before any was deleted. With "2 4" the rows at X 1
// and 3 go; if the rows were renumbered after the first deletion, 4 would take X 4 instead. The
// order typed does not matter, and a number given twice deletes one row.
TEST_F(XrEditorTest, DeletingTakesEachNumberedRowOnce) {
  const std::vector<Row> five{{0, 1, 0, 0}, {1, 1, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}, {4, 1, 0, 0}};
  struct Case {
    const char* entry;
    std::vector<float> xs;
    int bad_numbers;
  } cases[] = {
      {"2 4", {0, 2, 4}, 0},
      {"0 9", {0, 1, 2, 3, 4}, 2},
      {"3 3", {0, 1, 3, 4}, 0},
      {"5 1 3", {1, 3}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    host.dialog_host.boxes.clear();
    profile(five);
    envelope(kEnvelope);
    editor([](Dialog& d) { d.user_click(kDelete); });
    value(c.entry);
    run();
    EXPECT_EQ(xs(profile_rows()), c.xs);
    // Each number outside the table brings its own message, so "0 9" on five rows shows two and
    // deletes nothing.
    EXPECT_EQ(static_cast<int>(host.dialog_host.boxes.size()), c.bad_numbers);
    if (c.bad_numbers > 0) {
      EXPECT_TRUE(box_shown(41));
    }
  }
}

TEST_F(XrEditorTest, WholeTableCommandsMoveProfileAndEnvelope) {
  const std::vector<Row> flip_rows{{0, 10, 2, 0}, {50, 20, 0, 0}, {100, 20, 0, 0}};
  struct Case {
    const char* what;
    std::function<void(XrEditorTest&)> script;
    std::vector<Row> profile;
    std::vector<Row> envelope;
  } cases[] = {
      {"datum 100",
       [](XrEditorTest& t) {
         // The datum is added to every X and leaves R alone: with 100 the envelope's -10 and 30
         // become 90 and 130.
         t.editor([](Dialog& d) { d.user_click(kDatum); });
         t.value("100");
       },
       {{100, 10, 2, 0}, {150, 20, 0, 0}, {200, 20, 0, 0}},
       {{90, 0, 0, 0}, {130, 20, 0, 0}}},
      {"flip X",
       [](XrEditorTest& t) {
         // Flipping negates X and reverses the rows to keep X rising. Extra points belong to the
         // stretch from their row to the next, so the 2 points between X 0 and 50 move to the row
         // at -50, which now begins that stretch.
         t.editor([](Dialog& d) { d.user_click(kFlip); });
         t.answer(testing::kYesButton);
       },
       {{-100, 20, 0, 0}, {-50, 20, 2, 0}, {0, 10, 0, 0}},
       {{-30, 20, 0, 0}, {10, 0, 0, 0}}},
      {"flip X declined",
       [](XrEditorTest& t) {
         t.editor([](Dialog& d) { d.user_click(kFlip); });
         t.answer(testing::kNoButton);
       },
       flip_rows, kEnvelope},
      {"scale 2",
       [](XrEditorTest& t) {
         // X and R are both multiplied, but the number of extra points is a count and stays 2.
         t.editor([](Dialog& d) { d.user_click(kScale); });
         t.value("2");
       },
       {{0, 20, 2, 0}, {100, 40, 0, 0}, {200, 40, 0, 0}},
       {{-20, 0, 0, 0}, {60, 40, 0, 0}}},
      {"scale -1",
       [](XrEditorTest& t) {
         // A negative multiplier leaves both tables as they were.
         t.editor([](Dialog& d) { d.user_click(kScale); });
         t.value("-1");
       },
       flip_rows, kEnvelope},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    profile(flip_rows);
    envelope(kEnvelope);
    c.script(*this);
    run();
    EXPECT_EQ(profile_rows(), c.profile);
    EXPECT_EQ(envelope_rows(), c.envelope);
  }
  // The fit radius scales with the rows; the multiplier is offered next time.
  profile({{0, 10, 3, -5}, {10, 10, 0, 0}});
  editor([](Dialog& d) { d.user_click(kScale); });
  value("2");
  run();
  EXPECT_EQ(profile_rows()[0], (Row{0, 20, 3, -10}));
  EXPECT_EQ(session.mandrel.xr_editor.scale_multiplier, 2.0);
}

TEST_F(XrEditorTest, FlipSwapsTheEndOfSymmetry) {
  for (const auto& [from, to] : std::vector<std::pair<int, int>>{{1, 2}, {2, 1}, {0, 0}}) {
    profile(kThreeRows);
    envelope(kEnvelope);
    session.mandrel.symmetry_flag = from;
    bool minus = false, plus = false;
    editor([&](Dialog& d) {
      d.user_click(kFlip);
      // The boxes are read inside the script, straight after the flip, because they must follow
      // the flag while the editor is still open. Flag 1 goes with the X minus box, 2 with X plus,
      // and 0 with neither.
      minus = d.checked(kXMinus);
      plus = d.checked(kXPlus);
    });
    answer(testing::kYesButton);
    run();
    EXPECT_EQ(session.mandrel.symmetry_flag, to);
    EXPECT_EQ(minus, to == 1);
    EXPECT_EQ(plus, to == 2);
  }
}

TEST_F(XrEditorTest, AFilletReplacesTheCornerByTwoTangentPoints) {
  const std::vector<Row> corner{{0, 10, 0, 0}, {50, 10, 6, 0}, {100, 60, 0, 0}};
  profile(corner);
  envelope(kEnvelope);
  editor([](Dialog& d) { d.user_click(kFillet); });
  // The prompts come in a fixed order: the radius, the number of the corner row, then the question
  // whether to keep the result.
  value("-5");
  value("2");
  answer(testing::kYesButton);
  run();
  const auto rows = profile_rows();
  ASSERT_EQ(rows.size(), 4u);
  // Corner angle 135 degrees: d = 5 / tan(67.5) = 2.0711.
  EXPECT_NEAR(rows[1][0], 47.9289, 1e-4);
  EXPECT_EQ(rows[1][1], 10);
  // The arc runs from this row to the next, so this row carries the radius and the 3 extra points
  // of the arc.
  EXPECT_EQ(rows[1][2], 3);
  EXPECT_EQ(rows[1][3], -5);
  // The second tangent point lies 2.0711 along the line that rises at 45 degrees from the corner:
  // 2.0711 x 0.7071 = 1.4645, added to X 50 and to R 10.
  EXPECT_NEAR(rows[2][0], 51.4645, 1e-4);
  EXPECT_NEAR(rows[2][1], 11.4645, 1e-4);
  // The corner's 6 extra points belonged to the line leaving it, and that line now starts at the
  // second tangent point.
  EXPECT_EQ(rows[2][2], 6);
  EXPECT_EQ(rows[2][3], 0);
  EXPECT_EQ(rows[3], corner[2]);
  EXPECT_EQ(session.mandrel.xr_editor.fillet_radius, -5);
  EXPECT_EQ(session.mandrel.xr_editor.fillet_corner, 2);
}

TEST_F(XrEditorTest, AFilletNotKeptOrNotPossibleChangesNothing) {
  const std::vector<Row> corner{{0, 10, 0, 0}, {50, 10, 0, 0}, {100, 60, 0, 0}};
  // The fit radius of 1 on row 2 makes the stretch from row 2 to row 3 an arc, so the corner at
  // row 2 does not lie between two straight lines.
  const std::vector<Row> curved{{0, 10, 0, 0}, {50, 10, 4, 1}, {100, 60, 0, 0}};
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::string corner;
    int keep;
    std::string line;
  } cases[] = {
      {"not kept", corner, "2", testing::kNoButton, ""},
      {"first row", corner, "1", testing::kYesButton,
       "Can only fillet points BETWEEN first and last points"},
      {"last row", corner, "3", testing::kYesButton,
       "Can only fillet points BETWEEN first and last points"},
      {"next to an arc", curved, "2", testing::kYesButton,
       "Cannot filled curves, only lines can fillet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    profile(c.rows);
    envelope(kEnvelope);
    editor([](Dialog& d) { d.user_click(kFillet); });
    value("-5");
    value(c.corner);
    // The question comes up even for a corner that cannot be filleted, since run() wants every
    // script used. A Yes must then change nothing.
    answer(c.keep);
    run();
    EXPECT_EQ(profile_rows(), c.rows);
    if (!c.line.empty()) {
      EXPECT_TRUE(wrote(c.line));
    }
  }
}

TEST_F(XrEditorTest, AFullTableTakesNoMoreRows) {
  std::vector<Row> full;
  for (int i = 0; i < 127; ++i) full.push_back({static_cast<float>(i), 10, 0, 0});
  full[60][1] = 20;  // a corner to fillet
  profile(full);
  envelope(kEnvelope);
  editor([](Dialog& d) {
    d.user_click(kAdd);
    d.user_click(kFillet);
    // Editing keeps the count: still possible.
    d.user_select(kList, 0);
  });
  // Add takes none of these scripts, because a full table is refused before the record dialog
  // opens. The fillet therefore gets the two values, and 61 names the corner at index 60.
  value("1");
  value("61");
  answer(testing::kYesButton);
  record({"-5", std::nullopt, std::nullopt, std::nullopt});
  run();
  EXPECT_EQ(session.mandrel.NOPNT, 127);
  EXPECT_EQ(session.mandrel.MAN[0].x, -5);
  EXPECT_EQ(session.mandrel.MAN[60].r, 20);
  // One message is for Add and one for the fillet, which would have turned 127 rows into 128.
  EXPECT_EQ(host.dialog_host.boxes.size(), 2u);
  EXPECT_TRUE(box_shown(102));
}

// The largest R is 40, and the envelope made for it lies at 48, reaching 8 and then 16 beyond the
// profile's ends while dropping to 0. At an end of symmetry it stops at the profile's own X with R
// 48 instead. A spine gets no envelope, so its first OK closes the editor.
TEST_F(XrEditorTest, TheFirstCloseMakesADefaultEnvelope) {
  struct Case {
    int symmetry;
    int spine;
    std::vector<Row> envelope;
  } cases[] = {
      {0, 0, {{-16, 0, 0, 0}, {-8, 48, 0, 0}, {108, 48, 0, 0}, {116, 0, 0, 0}}},
      {1, 0, {{0, 48, 0, 0}, {108, 48, 0, 0}, {116, 0, 0, 0}}},
      {2, 0, {{-16, 0, 0, 0}, {-8, 48, 0, 0}, {100, 48, 0, 0}}},
      {0, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symmetry);
    host.dialog_host.boxes.clear();
    profile({{0, 20, 0, 0}, {50, 40, 0, 0}, {100, 30, 0, 0}});
    envelope({});
    session.mandrel.symmetry_flag = c.symmetry;
    session.mandrel.spine_mandrel = c.spine;
    bool open_after_first_ok = false;
    host.dialog_host.queue([&](Dialog& d) {
      d.user_click(platform::id_ok);
      open_after_first_ok = !d.ended();
      // The close box sends Cancel, yet the envelope made by the first OK must survive it.
      d.command(platform::id_cancel, platform::notify::clicked);  // the close box
    });
    run();
    EXPECT_EQ(open_after_first_ok, c.spine == 0);
    EXPECT_EQ(envelope_rows(), c.envelope);
    EXPECT_EQ(box_shown(73), c.spine == 0);
  }
}

TEST_F(XrEditorTest, TheSpineBoxMakesTheProfileASpine) {
  profile({});
  envelope({});
  session.mandrel.symmetry_flag = 1;
  // Both start as true, so the false expected below can come only from the script having run and
  // found the controls disabled.
  bool envelope_enabled = true, symmetry_enabled = true;
  editor([&](Dialog& d) {
    d.user_click(kSpine);
    envelope_enabled = d.at(kEnvelopeData).enabled;
    symmetry_enabled = d.at(kXMinus).enabled;
  });
  run();
  EXPECT_EQ(session.mandrel.spine_mandrel, 1);
  EXPECT_EQ(session.mandrel.symmetry_flag, 0);
  EXPECT_FALSE(envelope_enabled);
  EXPECT_FALSE(symmetry_enabled);
}

// ---- the command ----

class XrEntryCommandTest : public XrEditorTest {
 protected:
  // Queues the name given to the output file chooser. Where a mandrel is also picked, that name
  // must be queued first, because the input is asked for before the output.
  void save_as(const std::string& name) { host.files.queue((folder / name).string()); }
};

TEST_F(XrEntryCommandTest, ModesChooseWhatIsEdited) {
  // A mesh mandrel cannot be edited: mode 1 (picked) and 3 (current).
  for (const int mode : {1, 3}) {
    copy_fixture("mesh_fetxt.mnd");
    host.dialog_host.shown.clear();
    host.dialog_host.boxes.clear();
    session.mandrel.mandrel_file_name = "mesh_fetxt.mnd";
    if (mode == 1) host.files.queue((folder / "mesh_fetxt.mnd").string());
    mandrel_xr_entry(session, mode);
    EXPECT_TRUE(box_shown(135));
    EXPECT_EQ(host.dialog_host.shown, std::vector<int>{});
    EXPECT_EQ(session.program.display_mode, 1);
  }
  // Mode 4 edits the tables as they stand; mode 0 starts anew.
  for (const int mode : {4, 0}) {
    // Clears the mesh flag that the first loop may have left set, so the tables filled below count
    // as a profile and can be edited.
    session.mandrel.mesh_mandrel = 0;
    profile(kThreeRows);
    envelope(kEnvelope);
    session.mandrel.mandrel_file_name = "old.mnd";
    // Both names are set so that their clearing can be seen: a new mandrel drops the fibre and
    // payout files, and editing the current tables keeps them.
    session.program.fibre_file_name = "old.fib";
    session.program.payout_file_name = "old.pay";
    std::vector<std::string> list;
    host.dialog_host.queue([&](Dialog& d) {
      list = d.at(kList).items;
      d.command(platform::id_cancel, platform::notify::clicked);
    });
    save_as("mode" + std::to_string(mode) + ".mnd");
    mandrel_xr_entry(session, mode);
    EXPECT_EQ(list.size(), mode == 4 ? 3u : 0u);
    EXPECT_EQ(session.program.fibre_file_name.empty(), mode == 0);
    EXPECT_EQ(session.program.payout_file_name.empty(), mode == 0);
  }
}

TEST_F(XrEntryCommandTest, ClosingWritesTheMandrelFile) {
  copy_fixture("xr_editor/edited.mnd");
  profile({{0, 0, 0, 0}, {10, 40, 4, 15}, {90, 40, 0, 0}, {100, 0, 0, 0}});
  envelope({{-10, 0, 0, 0}, {0, 50, 0, 0}, {100, 50, 0, 0}, {110, 0, 0, 0}});
  session.mandrel.symmetry_flag = 0;
  host.dialog_host.queue([](Dialog& d) { d.user_click(platform::id_ok); });
  save_as("written.mnd");
  mandrel_xr_entry(session, 4);
  // The whole text is compared, so any change to number formats, spacing or line order in the
  // writer shows up here.
  EXPECT_EQ(read_file("written.mnd"), read_file("edited.mnd"));
  const auto profile_before = profile_rows();
  const auto envelope_before = envelope_rows();
  // The tables are emptied first, so the rows compared below must have come from the file.
  profile({});
  envelope({});
  // Read back for the editor (display mode 1), the rows come raw.
  EXPECT_EQ(read("written.mnd"), 0);
  EXPECT_EQ(profile_rows(), profile_before);
  EXPECT_EQ(envelope_rows(), envelope_before);
}

TEST_F(XrEntryCommandTest, ASpineIsWrittenAsASpineWithoutEnvelope) {
  profile({});
  envelope({});
  host.dialog_host.queue([](Dialog& d) {
    // The spine box is ticked before any row is typed. Otherwise R -20 would be stored as 20 and
    // the sign looked for in the file would be lost.
    d.user_click(kSpine);
    d.user_click(kAdd);
    d.user_click(kAdd);
    d.user_click(platform::id_ok);
  });
  record({"0", "-20", "", ""});
  record({"100", "30", "", ""});
  value("25");  // the spine's radius
  save_as("spine.mnd");
  mandrel_xr_entry(session, 0);
  EXPECT_EQ(session.mandrel.envelope_count, 0);
  const std::string text = read_file("spine.mnd");
  EXPECT_TRUE(text.starts_with("SPINE_MND"));
  EXPECT_NE(text.find("-20"), std::string::npos);
}

TEST(XrEntryMenu, CommandsOneHundredOneAndTwoRunTheEditor) {
  testing::StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  auto& host = program.host;
  // New Mandrel: two rows typed in, the envelope made up, saved.
  host.dialog_host.queue([](Dialog& d) {
    d.user_click(kAdd);
    d.user_click(kAdd);
    // A new mandrel has no envelope, so the first OK makes the default one of four rows and the
    // second closes the editor.
    d.user_click(platform::id_ok);
    d.user_click(platform::id_ok);
  });
  host.dialog_host.queue([](Dialog& d) {
    d.user_set_text(kX, "0");
    d.user_set_text(kR, "50");
    d.user_click(platform::id_ok);
  });
  host.dialog_host.queue([](Dialog& d) {
    d.user_set_text(kX, "200");
    d.user_set_text(kR, "50");
    d.user_click(platform::id_ok);
  });
  host.files.queue((program.folder / "new.mnd").string());
  // The command runs to its end inside this call, file chooser included, so every script and file
  // name has to be queued by now.
  program.procedure.on_command(101);
  EXPECT_EQ(program.session.mandrel.envelope_count, 4);
  EXPECT_TRUE(std::filesystem::exists(program.folder / "new.mnd"));

  // Mandrel Edit: the file picked, a row deleted, saved again.
  host.files.queue((program.folder / "new.mnd").string());
  std::size_t rows_listed = 0;
  host.dialog_host.queue([&](Dialog& d) {
    rows_listed = d.at(kList).items.size();
    d.user_click(kDelete);
    // One OK is enough this time, because the envelope was read back with the file.
    d.user_click(platform::id_ok);
  });
  host.dialog_host.queue([](Dialog& d) {
    d.user_set_text(kValueEntry, "2");
    d.user_click(platform::id_ok);
  });
  host.files.queue((program.folder / "edited.mnd").string());
  program.procedure.on_command(102);
  EXPECT_EQ(rows_listed, 2u);
  EXPECT_EQ(program.session.mandrel.NOPNT, 1);
  EXPECT_TRUE(std::filesystem::exists(program.folder / "edited.mnd"));
  EXPECT_TRUE(host.dialog_host.faults.empty());
  // The profile view is what the main window paints meanwhile.
  EXPECT_EQ(program.session.program.display_mode, 1);
}

// Rows count from 1. The place is the row holding the same X, with repeat set, or else the row a
// new X would take: among 0 to 50, X 30 is row 4 as a repeat, and X 25 would become row 4. Only
// the first n rows are looked at, so an empty table gives row 1, and X 51 after six rows gives 7.
TEST(XrTable, SortedPlacesFollowTheBisection) {
  ProfileTable table{};
  for (int i = 0; i < 6; ++i) table[static_cast<std::size_t>(i)].x = static_cast<float>(10 * i);
  struct Case {
    int n;
    float x;
    int row;
    bool repeat;
  } cases[] = {
      {0, 5, 1, false},  {6, -1, 1, false}, {6, 0, 1, true},   {6, 51, 7, false},
      {2, 5, 2, false},  {2, 10, 2, true},  {6, 25, 4, false}, {6, 30, 4, true},
      {6, 49, 6, false}, {6, 50, 6, true},  {6, 1, 2, false},
  };
  for (const auto& c : cases) {
    const SortedPlace place = xr_sorted_place(table, c.n, c.x);
    EXPECT_EQ(place.row, c.row) << c.n << " " << c.x;
    EXPECT_EQ(place.repeat, c.repeat) << c.n << " " << c.x;
  }
}

}  // namespace
}  // namespace wyndra
