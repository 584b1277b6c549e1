#include "post/templates/block_emission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "base/file_save.h"
#include "post/run/run_stages.h"
#include "post/templates/template_expansion.h"
#include "post_fixture.h"

namespace wyndra {
namespace {

class BlockEmission : public testing::PostFixture {
 protected:
  void configure(const std::string& blocks) {
    ASSERT_EQ(read_config("Emission test\n$FORMAT-LINE-NO=(I3)\n" + blocks), 0);
    NcUnits& units = session.post.run.units;
    ASSERT_TRUE(units.sub_programs.create(host.disk, folder().string()));
    units.main_program.open();
    units.start_positions.open();
  }
  static std::vector<std::string> lines(ScratchTextFile& file) {
    std::vector<std::string> out;
    file.rewind();
    for (std::string line; file.read_line(line) == 1;) out.push_back(line);
    std::fseek(file.stream(), 0, SEEK_END);
    return out;
  }
  static std::vector<std::string> lines(const TextSection& section) {
    std::vector<std::string> out;
    std::string_view text = section.text();
    for (auto end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
      out.emplace_back(text.substr(0, end));
      text.remove_prefix(end + 1);
    }
    EXPECT_TRUE(text.empty()) << "a line without its end";
    return out;
  }
  NcUnits& units = session.post.run.units;
};

TEST_F(BlockEmission, BlankLinesStayOneBlankAndEmptyFieldsDropTheirLine) {
  configure(
      "$BLOCK-SPF-MIDDLE=G01\n$BLOCK-SPF-MIDDLE=\n$BLOCK-SPF-MIDDLE=@@ANR08@@\n"
      "$BLOCK-SPF-END=%\n");
  SM_PRGLIN(session, 1);
  SM_PRGLIN(session, 2);  // one line of one character: nothing
  EXPECT_EQ(lines(units.sub_programs), (std::vector<std::string>{"G01", " "}));
}

// Sub programs sent straight into a save: into the program, each line as
// the program takes it from a section, with no CR at its end, no trailing
// blanks or NULs, and a blank line as one blank; into a file of their own,
// as written.
TEST_F(BlockEmission, ASectionSentStraightIntoASaveTakesItsLinesAsItsFileDoes) {
  const struct {
    bool as_program_lines;
    std::string expected;
  } cases[] = {
      {true, "%\nG01 X1\n \nM99\nN1\nN2\n"},
      {false, std::string("%\nG01 X1  \n\nM99\r\nN1 \0 \nN2\0\n", 27)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.as_program_lines ? "as program lines" : "as written");
    FileSave program(session);
    ASSERT_TRUE(program.open(path("DIRECT.PRG")));
    program.write("%\n");
    units.sub_programs.attach(program, c.as_program_lines);
    units.sub_programs.write_line("G01 X1  ");
    units.sub_programs.write_line("");
    units.sub_programs.write_line(std::string("M99\r", 4));
    units.sub_programs.write_line(std::string("N1 \0 \nN2\0", 9));
    EXPECT_TRUE(units.sub_programs.rewind());
    EXPECT_FALSE(units.sub_programs.failed());
    EXPECT_FALSE(units.sub_programs.copy_to(program));  // nothing to read back
    units.sub_programs.remove();
    ASSERT_TRUE(program.commit());
    EXPECT_EQ(read_text(path("DIRECT.PRG")), c.expected);
  }
}

TEST_F(BlockEmission, FirstSubProgramMarkersFollowThePayoutItem) {
  // The same whether or not the lookup is frozen, as it is while points stream.
  for (const bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "not frozen");
    configure(
        "$BLOCK-SPF-START=A @@FIRST-SPF-ONLY@@\n$BLOCK-SPF-START=B @@FIRST-SPF-EXCLUDE@@\n"
        "$BLOCK-SPF-MIDDLE=M FIRST\n");
    if (frozen) freeze_template_lookup(session);
    for (int item : {0, 1, 2}) {
      session.post.run.pay_item_index = item;
      SM_PRGLIN(session, 4);
      SM_PRGLIN(session, 1);
    }
    thaw_template_lookup(session);
    EXPECT_EQ(lines(units.sub_programs),
              (std::vector<std::string>{"A ", "B ", "M FIRST", "A ", "M FIRST", "B ", "M FIRST"}));
    units.sub_programs.remove();
  }
}

TEST_F(BlockEmission, TheMainProgramTakesInTheStartPositionsWithItsLineNumbers) {
  configure(
      "$LINE-NO-START-MPF=5\n"
      "$BLOCK-START-POSN=N@@LINE-NUMBER-MPF@@ START @@PAY-FILE-NAME@@\n"
      "$BLOCK-MAIN-PROGRAM=N@@LINE-NUMBER-MPF@@ MAIN\n"
      "$BLOCK-MAIN-PROGRAM=@@BLOCK-START-POSN@@\n"
      "$BLOCK-MAIN-PROGRAM= @@BLOCK-START-POSN@@\n");
  session.post.run.mpf_line = 5;
  session.program.payout_file_name = "ONE.PAY";
  SM_PRGLIN(session, 3);
  session.program.payout_file_name = "TWO.PAY";
  SM_PRGLIN(session, 3);
  EXPECT_EQ(lines(units.start_positions),
            (std::vector<std::string>{"N@@LINE-NUMBER-MPF@@ START ONE.PAY",
                                      "N@@LINE-NUMBER-MPF@@ START TWO.PAY"}));
  SM_PRGLIN(session, 5);
  // Only a marker in column 1 inserts; the other line stays a template line.
  EXPECT_EQ(lines(units.main_program),
            (std::vector<std::string>{"N  5 MAIN", "N  6 START ONE.PAY", "N  7 START TWO.PAY",
                                      " @@BLOCK-START-POSN@@"}));
}

// While points stream the blocks are prepared once and their number lines
// filled in one pass in the run's room, a sub program's copied from there to
// the save it goes to: every line, counter, line number, log line and overflow report must be
// what the block gives when each line is expanded afresh.
TEST_F(BlockEmission, APreparedBlockWritesWhatTheBlockWritesLineByLine) {
  struct Case {
    const char* name;
    std::string blocks;
    int kill_white_space;
    bool in_place;  // the first middle line is filled in one pass
    std::vector<std::string> first_lines;
    bool too_long = false;         // a line grows past 512 characters
    bool blank_free = false;       // the first middle line has no blanks to squeeze
    bool direct = false;           // the first middle line's fields are written straight
    bool eye_roll_hidden = false;  // the run does not show the eye roll
  };
  const std::string wide(430, 'w');  // too long to be filled in one pass
  const std::string main_program =
      "$BLOCK-START-POSN=N@@LINE-NUMBER-MPF@@ X@@SPOS-4@@ B@@POS-2@@ F@@FEED@@\n"
      "$BLOCK-MAIN-PROGRAM=N@@LINE-NUMBER-MPF@@ MAIN\n$BLOCK-MAIN-PROGRAM=@@BLOCK-START-POSN@@\n";
  const std::vector<Case> cases{
      {"numbers",
       "$BLOCK-SPF-START=N@@LINE-NUMBER-SPF@@ G91 A@@AX-INC-1@@ X@@AX-INC-4@@ F@@FEED@@\n"
       "$BLOCK-SPF-MIDDLE=N@@LINE-NUMBER-SPF@@ G01 A@@AX-INC-1@@  X@@AX-INC-4@@ "
       "Y@@AX-INC-5@@ Z@@POS-6@@ M@@MODPOS-1@@ S@@SPOS-4@@ F@@FEED@@\n"
       "$BLOCK-SPF-MIDDLE=  @@AX-INC-5@@   @@AX-INC-4U@@  \n"
       "$BLOCK-SPF-END=N@@LINE-NUMBER-SPF@@ A@@AX-INC-1@@ F@@FEED@@\n$BLOCK-SPF-END=M99\n",
       1,
       true,
       {"N7 G91 A X F0.0", "N8 G01 A1.50 X0.250 Y Z0.0000 M1.50 S20.000 F1000.2", "0.250"}},
      {"single blanks",
       "$BLOCK-SPF-MIDDLE=N@@LINE-NUMBER-SPF@@ A@@AX-INC-1@@ X@@AX-INC-4@@ F@@FEED@@\n"
       "$BLOCK-SPF-MIDDLE=G01 @@AX-INC-5@@ @@AX-INC-4@@ @@AX-INC-1@@\n"
       "$BLOCK-SPF-MIDDLE=@@AX-INC-5@@ Y\n$BLOCK-SPF-MIDDLE=Y @@AX-INC-5@@\n",
       1,
       true,
       {"N7 A1.50 X0.250 F1000.2", "G01 0.250 1.50", "Y", "Y"},
       false,
       true,
       true},
      {"numbers written straight, a move under the least one, an integer axis",
       "$NUL-INCREMENTS-OK-4=1\n$FORMAT-AXIS-5=(I6)\n"
       "$BLOCK-SPF-MIDDLE=N@@LINE-NUMBER-SPF@@ M@@LINE-NUMBER-MPF@@ A@@AX-INC-1@@ "
       "X@@AX-INC-4@@ F@@FEED@@ M@@SPF-FIRST-LINE-NO@@\n"
       "$BLOCK-SPF-MIDDLE=Y@@AX-INC-5@@ X@@AX-INC-4@@\n",
       1,
       true,
       {},
       false,
       true,
       true},
      // The text before a field goes as one word where it is short: texts of
      // every length around a word, and a tail after a field left empty.
      {"eight characters before each field, a tail after the last",
       "$BLOCK-SPF-MIDDLE=G91 G01 @@AX-INC-1@@ABCDEFGH@@AX-INC-4@@ M30\n",
       1,
       true,
       {},
       false,
       true,
       true},
      {"eight characters before each field, a tail after an empty last field",
       "$BLOCK-SPF-MIDDLE=G91 G01 @@AX-INC-4@@ABCDEFGH@@AX-INC-1@@ M30\n",
       1,
       true,
       {},
       false,
       true,
       true},
      {"five, six and seven characters before the fields",
       "$BLOCK-SPF-MIDDLE=G01 A@@AX-INC-1@@ G9 XY@@AX-INC-4@@ G90 XF@@FEED@@\n",
       1,
       true,
       {},
       false,
       true,
       true},
      {"more than eight characters before the fields",
       "$BLOCK-SPF-MIDDLE=G91 G01 XA@@AX-INC-1@@ ABCDEFGHIJKLMNOPQRST@@AX-INC-4@@ M30 G94 FEED="
       "@@FEED@@ END\n",
       1,
       true,
       {},
       false,
       true,
       true},
      {"sixteen and seventeen characters before the fields",
       "$BLOCK-SPF-MIDDLE=G01 ABCDEFGHIJKLMNO@@AX-INC-1@@ABCDEFGHIJKLMNOPQ@@AX-INC-4@@ "
       "ABCDEFGHIJKLMNOP@@FEED@@\n",
       1,
       true,
       {},
       false,
       true,
       true},
      // An axis the program does not show writes nothing, whatever it moves:
      // its field is left out of a line written straight.
      {"an axis not shown between others and last",
       "$AX-STATUS-5=0\n"
       "$BLOCK-SPF-MIDDLE=N@@LINE-NUMBER-SPF@@ G01 Y@@AX-INC-5@@ A@@AX-INC-1@@ Y@@AX-INC-5@@ "
       "X@@AX-INC-4@@ Y@@AX-INC-5@@ F@@FEED@@ Y@@AX-INC-5@@\n",
       1,
       true,
       {"N7 G01 Y A1.50 Y X0.250 Y F1000.2 Y"},
       false,
       true,
       true},
      // A CR the line ends in stays in a line of its own, goes from a program's.
      {"a CR after the last field",
       "$BLOCK-SPF-MIDDLE=G01 X@@AX-INC-4@@ A@@AX-INC-1@@\r\n",
       1,
       true,
       {},
       false,
       true,
       true},
      {"a CR before a last field left empty",
       "$BLOCK-SPF-MIDDLE=G01 X@@AX-INC-4@@ A\r@@AX-INC-1@@\n",
       1,
       true,
       {},
       false,
       true,
       true},
      {"blanks kept, brackets, a wide format",
       "$FORMAT-AXIS-5=(F25.10)\n$NEG-POS-BRACKETS-AX-2=1\n"
       "$BLOCK-SPF-MIDDLE=N@@LINE-NUMBER-SPF@@ G01 A@@AX-INC-1@@  X@@AX-INC-4@@ Y@@AX-INC-5@@ "
       "B@@POS-2@@ "
       "R@@MODSPOS-2@@ I@@SPOS-INC-4@@ F@@FEED@@\n"
       "$BLOCK-SPF-MIDDLE=G01 X@@AX-INC-4@@ @@AX-INC-5@@\n"
       "$BLOCK-SPF-END=\n" +
           main_program,
       0,
       true,
       {}},
      {"texts and counters",
       "$BLOCK-SPF-MIDDLE=N@@LINE-NUMBER-SPF@@ K@@K1-VALUE@@@@K1++@@ @@PAY-FILE-NAME@@ "
       "X@@AX-INC-4@@ @@FIRST-SPF-ONLY@@\n"
       "$BLOCK-SPF-MIDDLE=(@@ANR08@@) N@@LINE-NUMBER-SPF@@ N@@LINE-NUMBER-SPF@@\n" +
           main_program,
       1,
       false,
       {}},
      {"a line near its length",
       "$BLOCK-SPF-MIDDLE=" + wide + " X@@AX-INC-4@@ A@@AX-INC-1@@\n",
       1,
       false,
       {}},
      {"a line past its length",
       "$FORMAT-AXIS-5=(F25.10)\n$BLOCK-SPF-MIDDLE=" + wide +
           " @@POS-5@@ @@POS-5@@ @@POS-5@@ X@@AX-INC-4@@\n",
       0,
       false,
       {},
       true},
      // The eye roll is not shown where the run does not need it, whatever it
      // moves: its field writes nothing in the middle of a line and at its end.
      {"the eye roll not shown between others",
       "$BLOCK-SPF-MIDDLE=G01 A@@AX-INC-1@@ E@@AX-INC-2@@ X@@AX-INC-4@@\n",
       1,
       true,
       {"G01 A1.50 E X0.250"},
       false,
       true,
       true,
       true},
      {"the eye roll not shown last",
       "$BLOCK-SPF-MIDDLE=G01 A@@AX-INC-1@@ X@@AX-INC-4@@ E@@AX-INC-2@@\n",
       1,
       true,
       {"G01 A1.50 X0.250 E"},
       false,
       true,
       true,
       true},
      {"the eye roll shown last",
       "$BLOCK-SPF-MIDDLE=G01 A@@AX-INC-1@@ X@@AX-INC-4@@ E@@AX-INC-2@@\n",
       1,
       true,
       {},
       false,
       true,
       true},
      // A number's text longer than the usual, written again with the same value.
      {"a number text of 27 characters written again",
       "$FORMAT-AXIS-2=(F30.25)\n"
       "$BLOCK-SPF-MIDDLE=G01 A@@AX-INC-1@@ E@@AX-INC-2@@ X@@AX-INC-4@@\n",
       1,
       true,
       {"G01 A1.50 E0.7500000000000000000000000 X0.250"},
       false,
       true,
       true},
  };
  // Values come again, and a zero after a zero of the other sign, as a number
  // kept from an earlier line would show them. The last move is too wide for
  // X's format: the run stops on it.
  const std::vector<AxisArray> moves{{1.5, 0.25, 0, 0, 0.75, 0},      {0, -12.125, 3, 0, 0.75, 0},
                                     {0.0004, 0, 0, 0, 0, 0},         {0, -0.0, 0, 0, 0, 0},
                                     {-720.5, 0.5, -0.001, 0, -3, 0}, {2, 1, 0, 0, 1.25, 0},
                                     {1, 1, 0, 0, 1.25, 0},           {1, 1, 0, 0, 1.25, 0},
                                     {1, 1, 0, 0, 1.25, 0},           {-0.5, 1e7, 0, 0, 0, 0}};
  // Line by line, prepared, and prepared into a save (the program, where
  // its lines go as the program takes them, or a file of their own); and
  // line by line into a file of its own, whose raw lines the prepared way's
  // must match CR and all.
  enum Way { line_by_line, prepared, into_program, into_own_file, own_file_line_by_line };
  constexpr const char* kWays[] = {", line by line", ", prepared", ", into the program",
                                   ", into a file of their own",
                                   ", line by line into a file of its own"};
  constexpr int kWayCount = 5;
  for (const Case& c : cases) {
    std::vector<std::string> written[kWayCount];
    std::vector<std::string> raw[kWayCount];  // a save's lines as the file holds them
    std::vector<std::string> main_lines[kWayCount];
    std::vector<std::string> logged[kWayCount];
    std::string faults[kWayCount];
    int line_numbers[kWayCount] = {};
    for (const Way way :
         {line_by_line, prepared, into_program, into_own_file, own_file_line_by_line}) {
      SCOPED_TRACE(std::string(c.name) + kWays[way]);
      const bool frozen = way != line_by_line && way != own_file_line_by_line;
      session.post.run = PostRunState{};
      session.post.feed.axis_increments = {};
      session.post.feed.nc_feed = 0;
      configure(
          "$FORMAT-AXIS-1=(F8.2)\n$FORMAT-AXIS-4=(F9.3)\n$FORMAT-FEED=(F10.1)\n"
          "$LINE-NO-START-SPF=7\n$LINE-NO-MAX=12\n" +
          c.blocks);
      session.post.sm.kill_white_space = c.kill_white_space;
      session.program.payout_file_name = "ONE.PAY";
      FileSave save(session);
      if (way == into_program || way == into_own_file || way == own_file_line_by_line) {
        ASSERT_TRUE(save.open(path("SUB.SPF")));
        units.sub_programs.attach(save, way == into_program);
      }
      PostRunState& run = session.post.run;
      run.spf_line = 7;
      run.mpf_line = 3;
      run.pay_item_index = 1;
      run.required_axes.fill(1);
      if (c.eye_roll_hidden) run.required_axes[4] = 0;
      run.axis_start_values = {10, 20, 30, 40, 50, 60};
      run.start_move = {0, 2.5, 0, 0, 0, 0};
      const std::size_t logs_before = log_lines().size();
      if (frozen) {
        freeze_template_lookup(session);
        const auto& middle = run.lookup.blocks[1].lines;
        ASSERT_FALSE(middle.empty());
        EXPECT_EQ(middle[0].in_place, c.in_place);
        EXPECT_EQ(middle[0].blank_free, c.blank_free);
        EXPECT_EQ(!middle[0].direct_fields.empty(), c.direct);
        // A text copied in fixed words is read within the prepared text.
        for (const DirectField& field : middle[0].direct_fields)
          EXPECT_LE(field.literal_at + kDirectTextSlack, middle[0].direct_text.size());
        if (!middle[0].direct_fields.empty()) {
          EXPECT_LE(middle[0].direct_tail + kDirectTextSlack, middle[0].direct_text.size());
        }
        if (middle.size() > 1) {
          EXPECT_TRUE(middle[1].direct_fields.empty());
        }
      }
      SM_PRGLIN(session, 4);
      SM_PRGLIN(session, 3);
      SM_PRGLIN(session, 5);
      for (const AxisArray& move : moves) {
        // A move under the least one, written as the line that ends a file writes it.
        run.closing_move = move == moves[2];
        session.post.feed.axis_increments = move;
        session.post.feed.nc_feed = 1000 + move[1];
        SM_PRGLIN(session, 1);
        run.closing_move = false;
        for (int j = 0; j < kAxisCount; ++j)
          run.last_output_values[static_cast<std::size_t>(j)] += move[static_cast<std::size_t>(j)];
      }
      SM_PRGLIN(session, 2);
      thaw_template_lookup(session);
      if (save.is_open()) {
        ASSERT_TRUE(save.commit());
        std::istringstream file(read_text(path("SUB.SPF")));
        // A file of their own is read back as the section reads its lines, a
        // CR that ends one dropped; into the program it must not go at all.
        for (std::string line; std::getline(file, line);) {
          raw[way].push_back(line);
          if (way != into_program && line.ends_with('\r')) line.pop_back();
          written[way].push_back(line);
        }
      } else {
        written[way] = lines(units.sub_programs);
      }
      main_lines[way] = lines(units.main_program);
      const auto logs = log_lines();
      logged[way].assign(logs.begin() + static_cast<std::ptrdiff_t>(logs_before), logs.end());
      faults[way] = run.output_fault;
      line_numbers[way] = run.spf_line;
      units.sub_programs.remove();
      units.main_program.remove();
      units.start_positions.remove();
    }
    SCOPED_TRACE(c.name);
    EXPECT_GE(written[0].size(), moves.size() - 1);
    std::vector<std::string> as_program;
    for (const std::string& line : written[0]) as_program.emplace_back(nc_program_line(line));
    EXPECT_EQ(written[into_program], as_program);
    EXPECT_EQ(written[into_own_file], written[0]);
    EXPECT_EQ(written[own_file_line_by_line], written[0]);
    EXPECT_EQ(raw[into_own_file], raw[own_file_line_by_line]);
    for (const Way way : {prepared, into_program, into_own_file, own_file_line_by_line}) {
      SCOPED_TRACE(kWays[way]);
      if (way == prepared) {
        EXPECT_EQ(written[way], written[0]);
      }
      EXPECT_EQ(main_lines[way], main_lines[0]);
      EXPECT_EQ(logged[way], logged[0]);
      EXPECT_EQ(faults[way], faults[0]);
      EXPECT_EQ(line_numbers[way], line_numbers[0]);
    }
    EXPECT_EQ(std::any_of(logged[0].begin(), logged[0].end(),
                          [](const std::string& line) { return line.starts_with("WRITE_ERR"); }),
              c.too_long);
    ASSERT_GE(written[0].size(), c.first_lines.size());
    EXPECT_EQ(std::vector<std::string>(
                  written[0].begin(),
                  written[0].begin() + static_cast<std::ptrdiff_t>(c.first_lines.size())),
              c.first_lines);
    EXPECT_NE(faults[0].find("value 10000000"), std::string::npos) << faults[0];
  }
}

// A point's line takes a short way where its block is one line written
// straight: every other block, event and mode must go the general way, and
// a run whose output has stopped writes nothing more, whichever way it goes.
TEST_F(BlockEmission, OnlyABlockOfOneLineWrittenStraightTakesTheShortWay) {
  struct Case {
    const char* name;
    std::string blocks;
    std::vector<int> events;
    bool one_direct_line;    // block 1 is one line written straight
    bool mcl_pairs = false;  // the run writes MCL point pairs
    int fault_after = -1;    // events written before the output stops (not an overflow)
    int pay_item = 1;        // the payout item, 1 for the first sub program
  };
  const std::string straight =
      "$BLOCK-SPF-MIDDLE=G01 A@@AX-INC-1@@ X@@AX-INC-4@@ F@@FEED@@\n"
      "$BLOCK-SPF-END=M99\n";
  const std::vector<Case> cases{
      {"one line written straight", straight, {1, 1, 2}, true},
      {"a fault that stops the output after two lines", straight, {1, 1, 1, 1, 2}, true, false, 2},
      {"a fault before the first line", straight, {1, 1}, true, false, 0},
      {"MCL point pairs on, events 6 and 8",
       straight + "$BLOCK-ANR01=G04 X@@AX-INC-4@@ A@@AX-INC-1@@\n"
                  "$BLOCK-NC-TOP=G71 A@@AX-INC-1@@\n",
       {6, 8, 6, 8},
       true,
       true},
      {"a line for the first sub program alone",
       "$BLOCK-SPF-MIDDLE=G01 X@@AX-INC-4@@ @@FIRST-SPF-ONLY@@\n",
       {1, 1},
       false},
      {"a line for the later sub programs alone",
       "$BLOCK-SPF-MIDDLE=G01 X@@AX-INC-4@@ @@FIRST-SPF-EXCLUDE@@\n",
       {1, 1},
       false,
       false,
       -1,
       2},
      {"a silent block", "$BLOCK-SPF-MIDDLE=X\n$BLOCK-SPF-END=M99\n", {1, 1, 2}, false},
      {"blocks of the main program and the start positions",
       straight + "$BLOCK-NC-TOP=G71 A@@AX-INC-1@@\n$BLOCK-NC-BOT=M30 X@@AX-INC-4@@\n"
                  "$BLOCK-START-POSN=G00 X@@AX-INC-4@@\n$BLOCK-MAIN-PROGRAM=N@@LINE-NUMBER-MPF@@\n"
                  "$BLOCK-MAIN-PROGRAM=@@BLOCK-START-POSN@@\n",
       {8, 3, 1, 3, 9, 5},
       true},
      {"events 3 and 5 with one line written straight",
       straight + "$BLOCK-START-POSN=G00 X@@AX-INC-4@@ A@@AX-INC-1@@\n"
                  "$BLOCK-MAIN-PROGRAM=G90 X@@AX-INC-4@@\n",
       {3, 1, 3, 5, 5},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> written[2];
    std::vector<std::string> main_lines[2];
    std::vector<std::string> start_lines[2];
    std::string program_ends[2];  // the NC program's top and bottom
    std::vector<std::string> logged[2];
    std::string faults[2];
    int line_numbers[2][2] = {};
    for (const bool frozen : {false, true}) {
      SCOPED_TRACE(frozen ? "prepared" : "line by line");
      session.post.run = PostRunState{};
      session.post.feed = {};
      configure("$FORMAT-AXIS-1=(F8.2)\n$FORMAT-AXIS-4=(F9.3)\n$FORMAT-FEED=(F10.1)\n" + c.blocks);
      session.post.sm.kill_white_space = 1;
      session.post.sm.mcclean_ppair_on = c.mcl_pairs ? 1 : 0;
      units.nc_program_path = path("PROGRAM.MPF");
      PostRunState& run = session.post.run;
      run.spf_line = 7;
      run.mpf_line = 3;
      run.pay_item_index = c.pay_item;
      run.required_axes.fill(1);
      const std::size_t logs_before = log_lines().size();
      if (frozen) {
        freeze_template_lookup(session);
        EXPECT_EQ(run.lookup.blocks[1].one_direct_line, c.one_direct_line);
      }
      std::size_t written_at_fault = 0;
      for (std::size_t i = 0; i < c.events.size(); ++i) {
        if (static_cast<int>(i) == c.fault_after) {
          written_at_fault = lines(units.sub_programs).size();
          run.output_fault = "the save could not be written";
        }
        session.post.feed.axis_increments = {1.5 + static_cast<double>(i), -0.25, 0, 0, 0, 0};
        session.post.feed.nc_feed = 1000 + static_cast<double>(i);
        SM_PRGLIN(session, c.events[i]);
      }
      thaw_template_lookup(session);
      const int w = frozen ? 1 : 0;
      written[w] = lines(units.sub_programs);
      main_lines[w] = lines(units.main_program);
      start_lines[w] = lines(units.start_positions);
      program_ends[w] = units.program_start + "|" + units.program_end;
      const auto logs = log_lines();
      logged[w].assign(logs.begin() + static_cast<std::ptrdiff_t>(logs_before), logs.end());
      faults[w] = run.output_fault;
      line_numbers[w][0] = run.spf_line;
      line_numbers[w][1] = run.mpf_line;
      if (c.fault_after >= 0) {
        EXPECT_EQ(written[w].size(), written_at_fault) << "written after the output stopped";
      }
      units.sub_programs.remove();
      units.main_program.remove();
      units.start_positions.remove();
    }
    EXPECT_EQ(written[1], written[0]);
    EXPECT_EQ(main_lines[1], main_lines[0]);
    EXPECT_EQ(start_lines[1], start_lines[0]);
    EXPECT_EQ(program_ends[1], program_ends[0]);
    EXPECT_EQ(logged[1], logged[0]);
    EXPECT_EQ(faults[1], faults[0]);
    EXPECT_EQ(line_numbers[1][0], line_numbers[0][0]);
    EXPECT_EQ(line_numbers[1][1], line_numbers[0][1]);
    // Something is written where the output goes on, or the case shows nothing.
    if (c.fault_after != 0) {
      EXPECT_FALSE(written[0].empty() && main_lines[0].empty() && start_lines[0].empty() &&
                   program_ends[0] == "|");
    }
  }
}

TEST_F(BlockEmission, AnUnknownEventIsRefused) {
  configure("");
  SM_PRGLIN(session, 11);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "invalid icase in SM_PRGLIN");
}

}  // namespace
}  // namespace wyndra
