/*
 * Feeds configuration text to the reader and checks the outcome of each read: the returned error
 * count, the values left in the session, and the log. A whole reference file is compared setting
 * by setting with what the session holds afterwards, a second file collects one fault of each
 * kind, and a table of short texts covers the syntax line by line. The session lives on between
 * reads inside a test, and some keys keep their value from one read to the next, so cases that
 * share it must reset those keys themselves.
 */
#include "post/config/sm_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "post_fixture.h"

namespace wyndra {
namespace {

using testing::PostFixture;

// The rule that frames both the banner and the closing entry of the error log; its length has to
// match the logged line exactly.
const std::string kRule(59, '*');

// "key=value" lines of a configuration file, in file order.
std::vector<std::pair<std::string, std::string>> settings_of(const std::string& text) {
  // Pairs stay in a vector because a block key may occur on several lines, and each occurrence has
  // to be counted. Lines that do not begin with "$" are passed over, which leaves out the head
  // comments.
  std::vector<std::pair<std::string, std::string>> settings;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline leaves the carriage return of a CRLF file on the line, where it would otherwise
    // become part of the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto equals = line.find('=');
    if (line.empty() || line[0] != '$' || equals == std::string::npos) continue;
    // Only the first equals sign splits the line, so "$K=a = b" gives the value "a = b".
    settings.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return settings;
}

class SmReader : public PostFixture {};

TEST_F(SmReader, TheReferenceFileLoadsEveryKeyFamilyAndBlockAsWritten) {
  const std::string text = read_text(fixture("reference.sm"));
  ASSERT_EQ(read_config_file(fixture("reference.sm")), 0);
  EXPECT_TRUE(log_lines().empty());

  const auto written = settings_of(text);
  // 115 single keys, 78 axis keys (13 families of six axes) and 16 block lines. A key added to the
  // reader needs a line in the reference file and a new count here.
  ASSERT_EQ(written.size(), 115u + 78u + 16u);
  std::multimap<std::string, std::string> expected;
  // The comment block is left out because its lines share blocks[0] with the head comments; both
  // are checked separately below. A multimap keeps equal keys in insertion order and compares them
  // in that order, so swapped lines within a block would fail too.
  for (const auto& [key, value] : written)
    if (key != "$BLOCK-SM-COMMENT") expected.emplace(key, value);
  EXPECT_EQ(loaded_settings(), expected);

  const auto& registry = session.post.sm_registry;
  EXPECT_EQ(
      registry.blocks[0].lines,
      (std::vector<std::string>{"Reference machine configuration: every key, family and block.", "",
                                " Head comments end at the first line that begins with \"$\".",
                                "explicit comment line"}));
  EXPECT_EQ(registry.blocks[4].lines[1], "   indented line = with a second equals");

  const SmValues& sm = session.post.sm;
  EXPECT_EQ(sm.machine_name, "REF-WINDER");
  EXPECT_EQ(session.program.beep_off, 1);
  EXPECT_EQ(session.path.dwell_split, 0.25);
  EXPECT_EQ(session.mandrel.scene_stl_file, "cell.stl");
  EXPECT_EQ(session.payout.payout_type, 7);
  EXPECT_EQ(sm.nc_transfer_prg, "sendnc");
  EXPECT_EQ(sm.nc_transfer_cmd_ln, "--port 2 --baud 19200");
  EXPECT_EQ(sm.user_defs[2], "  leading blanks kept");
  EXPECT_TRUE(session.program.inch_units);
  // The file gives degrees and the session holds radians: 7.5 / 57.2958 is about 0.1309.
  EXPECT_DOUBLE_EQ(sm.max_ax3_incr, 7.5 / 57.2957795130823);
  // Yaw limits 90 and -30 over the yaw axis's own gearing 3.0, in radians.
  EXPECT_DOUBLE_EQ(sm.eye_yaw_limit, 30.0 / 57.2957795130823);
  // Formats by key (F10.3) (F9.2) (I6) (F12.4) (F12.4) (G12.5), held in internal order.
  EXPECT_EQ(sm.axis_decimals, (std::array<int, 6>{3, 4, 4, 5, 2, 0}));
  // The resolution is ten to the power of the decimals, so the (I6) axis with none has 10^0 = 1
  // step per unit.
  EXPECT_EQ(sm.axis_resolutions[5], 1.0);
  EXPECT_EQ(sm.axis_present, (std::array<int, 6>{1, 1, 1, 1, 1, -1}));
  EXPECT_EQ(sm.axis_label_lengths, (std::array<int, 6>{1, 2, 2, 1, 1, 1}));
  EXPECT_EQ(sm.anr08_text_lengths, (std::array<int, 2>{3, 3}));
  const auto shown = host.text.lines();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "$LEN_UNIT_NAME=INCH"), shown.end());
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "$NC-NO-CONDENSE=0 option redundant/ignored"),
            shown.end());
}

TEST_F(SmReader, TheShippedDefaultConfigurationIsSound) {
  ASSERT_EQ(read_config_file(std::string(WYNDRA_TEST_DATA_DIR) + "/../../data/program/default.sm"),
            0);
  EXPECT_TRUE(log_lines().empty());
  EXPECT_EQ(session.post.sm.axis_present, (std::array<int, 6>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(session.post.sm.user_set_pp_opt_off, "");
  // Index 5 is $BLOCK-SPF-END. Blocks are addressed by position throughout these tests: 0 holds
  // the comments, 8 is $BLOCK-NC-TOP and 9 is $BLOCK-NC-BOT.
  EXPECT_FALSE(session.post.sm_registry.blocks[5].lines.empty());
}

TEST_F(SmReader, OneFaultOfEachKindIsLoggedOnceBetweenBannerAndClosingEntry) {
  // Starts with the axes on, so that the zeros expected after the read cannot be left over from
  // the fixture.
  session.post.sm.axis_present.fill(1);
  // Eight faults but ten diagnostics below, because a faulty field in a block line logs the
  // message and then the line itself, and only the message counts.
  EXPECT_EQ(read_config_file(fixture("faults.sm")), 8);
  const auto lines = log_lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], kRule);
  EXPECT_EQ(lines[1], "Errors found in Post Processor configuration file");
  EXPECT_EQ(lines[2], "Please read the notes in the default file and correct");
  EXPECT_EQ(lines[3], kRule);
  // The order matters: faults in single lines come first, as they are met, and the checks on the
  // finished values, here the last two entries, follow once the lines are read.
  EXPECT_EQ(diagnostics(), (std::vector<std::string>{
                               "Error, FORMAT type Invalid for $FORMAT-LINE-NO=(F10.3)",
                               "Error, Invalid real Number for $FEED-OUTPUT-FACTOR=fast",
                               "Error, Invalid integer Number for $SIO-BAUD=",
                               "Error, Unknown logical > $NO-SUCH-KEY=1",
                               "Error, Unknown Variable @@NOT-A-FIELD@@",
                               "$BLOCK-NC-TOP=G01 @@NOT-A-FIELD@@",
                               "Error, Unterminated Variable @@FEED",
                               "$BLOCK-NC-BOT=M30 @@FEED",
                               "Error, Invalid Value for $USER-SET-PP-OPT-OFF",
                               "Error, Negative Value invalid for $GEARING-AX-4",
                           }));
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{kRule, "Error log end ", kRule}));

  const SmValues& sm = session.post.sm;
  EXPECT_EQ(sm.axis_present, (std::array<int, 6>{}));
  EXPECT_EQ(sm.format_line_no, "(I8)");
  EXPECT_EQ(sm.feed_output_factor, 1.0);
  // A value that cannot be read leaves the default standing; 9600 is what a read without this key
  // gives.
  EXPECT_EQ(sm.sio_baud, 9600);
  EXPECT_EQ(sm.user_set_pp_opt_off, "");
  EXPECT_EQ(sm.axis_gearing[1], -2.0);  // reported, and kept
  // Lines with a faulty field are still stored.
  EXPECT_EQ(session.post.sm_registry.blocks[9].lines, std::vector<std::string>{"M30 @@FEED"});
}

// One configuration text with the diagnostics it must log. The check may be null where the
// diagnostics alone matter.
struct LineCase {
  const char* file;
  std::vector<std::string> entries;  // expected diagnostics, in order
  std::function<void(const Session&)> check;
};

TEST_F(SmReader, SingleLinesAreTakenOrReportedAsTheFileSyntaxSays) {
  // Range checks run after the whole text is read and in an order of their own:
  // $PIPE-MAX-CARRIAGE-INCREMENT is reported before $DWELL-SPLIT although the text has them the
  // other way round. They report a value without restoring it, so -0.1 stays in dwell_split,
  // whereas text that cannot be read as a number or format is not stored.
  const LineCase cases[] = {
      {"$SIO-BAUD=19200 baud\n",
       {},
       [](const Session& s) { EXPECT_EQ(s.post.sm.sio_baud, 19200); }},
      {"$SIO-BAUD=0\n", {"Error, Invalid integer Number for $SIO-BAUD"}, nullptr},
      {"$SIO-COMPORT=100\n", {"Error, Invalid integer Number for $SIO-COMPORT"}, nullptr},
      {"$FORMAT-FEED=F10.2\n",
       {"Error, Invalid integer Number for $FORMAT-FEED=F10.2"},
       [](const Session& s) { EXPECT_EQ(s.post.sm.format_feed, "(F15.4)"); }},
      {"$FORMAT-SPF=(a6)\n", {}, [](const Session& s) { EXPECT_EQ(s.post.sm.format_spf, "(a6)"); }},
      {"$FORMAT-AXIS-1=(F99.2)\n",
       {"Error, FORMAT type Invalid for $FORMAT-AXIS-1=(F99.2)"},
       nullptr},
      {"$FORMAT-TENSION=(SPF9.2)\n", {}, nullptr},
      {"$FORMAT-PASSES=(E12.4)\n",
       {"Error, FORMAT type Invalid for $FORMAT-PASSES=(E12.4)"},
       nullptr},
      {"$config=X\n$CONFIG =Y\n",
       {"Error, Unknown logical > $config=X", "Error, Unknown logical > $CONFIG =Y"},
       [](const Session& s) { EXPECT_EQ(s.post.sm.machine_name, "DEMO"); }},
      {"$CONFIG=FIRST\n$CONFIG=  SECOND WINS\n",
       {},
       [](const Session& s) {
         // The later of two equal keys wins, and the blanks after the equals sign belong to the
         // text.
         EXPECT_EQ(s.post.sm.machine_name, "  SECOND WINS");
         EXPECT_EQ(s.post.sm_registry.G_PPVAR[0].value_text, "  SECOND WINS");
       }},
      {"$SPF-FILE-EXT=LONGER\n",
       {},
       [](const Session& s) { EXPECT_EQ(s.post.sm.spf_file_ext, "LON"); }},
      {"$MCCLEAN-PPAIR-ON=2\n$MCLEAN-PPAIR-ON=1\n",
       {"Error, Unknown logical > $MCLEAN-PPAIR-ON=1",
        "Error, Invalid integer Number for $MCLEAN-PPAIR-ON"},
       nullptr},
      {"$DWELL-SPLIT=1.0\n$PIPE-MAX-CARRIAGE-INCREMENT=10.0\n", {}, nullptr},
      {"$DWELL-SPLIT=-0.1\n$PIPE-MAX-CARRIAGE-INCREMENT=9.99\n",
       {"Error, Invalid real Number for $PIPE-MAX-CARRIAGE-INCREMENT",
        "Error, Invalid real Number for $DWELL-SPLIT"},
       [](const Session& s) { EXPECT_EQ(s.path.dwell_split, -0.1); }},
      // The thickness table's step: 0 (its own spacing) or at least 0.01.
      {"$THK2-XSTEP=0\n", {}, [](const Session& s) { EXPECT_EQ(s.post.sm.thk2_xstep, 0.0); }},
      {"$THK2-XSTEP=0.01\n", {}, [](const Session& s) { EXPECT_EQ(s.post.sm.thk2_xstep, 0.01); }},
      {"$THK2-XSTEP=-0.5\n", {"Error, Negative Value invalid for $THK2-XSTEP"}, nullptr},
      {"$THK2-XSTEP=0.009999\n",
       {"Error, Invalid real Number for $THK2-XSTEP"},
       [](const Session& s) { EXPECT_EQ(s.post.sm.thk2_xstep, 0.009999); }},
      {"$MAX-MANDREL-SURF-SPEED=0\n",
       {"Error, Negative Value invalid for $MAX-MANDREL-SURF-SPEED"},
       nullptr},
      {"$AX-STATUS-3=-1\n$AX-STATUS-6=2\n",
       {"Error, Invalid integer Number for $AX-STATUS-6"},
       nullptr},
      {"$LEN_UNIT_NAME= inch\n", {}, [](const Session& s) { EXPECT_TRUE(s.program.inch_units); }},
      {"$LEN_UNIT_NAME=FEET\n",
       {"Error, Invalid Value for $LEN_UNIT_NAME"},
       [](const Session& s) { EXPECT_FALSE(s.program.inch_units); }},
      {"$USER-SET-PP-OPT-OFF=  [05][12]\n",
       {},
       [](const Session& s) { EXPECT_EQ(s.post.sm.user_set_pp_opt_off, "[05][12]"); }},
      {"$BLOCK-NC-TOP=\n$BLOCK-NC-TOP=  G90  \n",
       {},
       [](const Session& s) {
         // Each occurrence of a block key appends one line, even an empty one. Trailing blanks are
         // cut, while leading ones are kept as indentation.
         EXPECT_EQ(s.post.sm_registry.blocks[8].lines, (std::vector<std::string>{"", "  G90"}));
       }},
      {"$BLOCK-NC-TOP=@@FEED@@ @@SPOS\n",
       {"Error, Unterminated Variable @@SPOS", "$BLOCK-NC-TOP=@@FEED@@ @@SPOS"},
       [](const Session& s) { EXPECT_EQ(s.post.sm_registry.blocks[8].lines.size(), 1u); }},
      {"$BLOCK-NC-TOP=@@CONFIG@@ @@LAB-AX-2@@ @@FEED-MAX@@ @@K2-VALUE@@\n", {}, nullptr},
      {"$BLOCK-NC-TOP=@@OFFSET-AX-1@@ @@BLOCK-NC-TOP@@\n",
       {"Error, Unknown Variable @@OFFSET-AX-1@@", "$BLOCK-NC-TOP=@@OFFSET-AX-1@@ @@BLOCK-NC-TOP@@",
        "Error, Unknown Variable @@BLOCK-NC-TOP@@",
        "$BLOCK-NC-TOP=@@OFFSET-AX-1@@ @@BLOCK-NC-TOP@@"},
       nullptr},
      {"$BLOCK-NC-TOPX=1\n", {"Error, Unknown logical > $BLOCK-NC-TOPX=1"}, nullptr},
      {"$NO-EQUALS\n$=1\n$A=1\nafter the head: ignored\n",
       {"Error, Unknown logical > $A=1"},
       nullptr},
      {"$FORMAT-AXIS-2=(I6)\n$FORMAT-AXIS-3=(G0)\n",
       {},
       [](const Session& s) {
         EXPECT_EQ(s.post.sm.axis_decimals[4], 0);
         EXPECT_EQ(s.post.sm.axis_resolutions[4], 1.0);
         // (G0) yields -1 decimals rather than 0, and the same power of ten then gives 10^-1 =
         // 0.1.
         EXPECT_EQ(s.post.sm.axis_decimals[5], -1);
         EXPECT_DOUBLE_EQ(s.post.sm.axis_resolutions[5], 0.1);
       }},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.file);
    session.program.log.open(session.program.log_path);  // empties it
    // The unit name survives a read, so without this the case that sets inches would carry over
    // into the cases after it.
    session.program.length_unit_name = "MM";
    const int errors = read_config(c.file);
    // Counts messages only. The case with two unknown fields in one line lists four entries, the
    // line being echoed after each message, but returns 2.
    EXPECT_EQ(errors, static_cast<int>(std::count_if(
                          c.entries.begin(), c.entries.end(),
                          [](const std::string& e) { return e.starts_with("Error"); })));
    EXPECT_EQ(diagnostics(), c.entries);
    if (c.check) c.check(session);
  }
}

TEST_F(SmReader, AFormatWithoutDecimalsIsLoggedAndARefusedFieldShowsItsMessage) {
  ASSERT_EQ(read_config("$FORMAT-AXIS-3=(G0)\n"), 0);
  // The entry is logged without the error banner and does not raise the returned count, so a
  // caller that looks only at the count will not notice it.
  EXPECT_EQ(log_lines(), std::vector<std::string>{"SM_INIT_ROUNDING_ERR004"});

  EXPECT_EQ(read_config("$BLOCK-NC-TOP=(@@MDF-NAME@@)\n"), 1);
  EXPECT_EQ(host.dialog_host.boxes.size(), 1u);
  // A field known to be out of place here gets a dialog box naming its replacement, besides
  // counting as an error.
  EXPECT_EQ(host.dialog_host.boxes[0].text, "@@MDF-NAME@@ Redundant in SM use @@CONFIG@@");
}

TEST_F(SmReader, EachReadStartsFromTheDefaultsButKeptKeysCarryOver) {
  ASSERT_EQ(read_config("$FEED-MAX=5000\n$SIO-BAUD=19200\n$LEN_UNIT_NAME=INCH\n"
                        "$BLOCK-NC-TOP=G90\n"),
            0);
  // The second read sets no keys, so whatever still differs from the defaults below was carried
  // over: the feed maximum and the length unit stay, while the baud rate and the block lines are
  // reset.
  ASSERT_EQ(read_config("only comments\n"), 0);
  EXPECT_EQ(session.post.sm.feed_max, 5000.0);
  EXPECT_EQ(session.post.sm.sio_baud, 9600);
  EXPECT_EQ(session.program.length_unit_name, "INCH");
  EXPECT_TRUE(session.program.inch_units);
  EXPECT_TRUE(session.post.sm_registry.blocks[8].lines.empty());
  // Head comments are replaced by each read, not added to those of the read before.
  EXPECT_EQ(session.post.sm_registry.blocks[0].lines, std::vector<std::string>{"only comments"});
  const auto shown = host.text.lines();
  EXPECT_EQ(shown.back(), "$LEN_UNIT_NAME=INCH");
  EXPECT_EQ(shown[shown.size() - 2], "$NC-NO-CONDENSE=0 option redundant/ignored");
}

}  // namespace
}  // namespace wyndra
