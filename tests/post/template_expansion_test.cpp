#include "post/templates/template_expansion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/header_variables.h"
#include "post/templates/block_emission.h"
#include "post/templates/template_numbers.h"
#include "post_fixture.h"

namespace wyndra {
namespace {

class TemplateExpansion : public testing::PostFixture {
 protected:
  TemplateExpansion() {
    EXPECT_EQ(read_config("Expansion test\n"
                          "$FORMAT-FEED=(F15.4)\n"
                          "$FORMAT-LINE-NO=(I4)\n"
                          "$LINE-NO-START-SPF=10\n"
                          "$LINE-NO-INCREMENT-SPF=10\n"
                          "$LINE-NO-MAX=30\n"
                          "$K1-STEP=5\n"
                          "$K2-START=3\n"
                          "$FORMAT-AXIS-1=(F8.2)\n"
                          "$FORMAT-AXIS-4=(F8.3)\n"
                          "$TENSION-VALUE-1=0.5\n"
                          "$NEG-POS-BRACKETS-AX-2=1\n"
                          "$USER-DEF-1=@@DATE@@ shift 1\n"),
              0);
    session.post.run.spf_line = 10;
    session.post.run.required_axes.fill(1);
  }
  std::string expand(std::string line, int block = 1) {
    expand_template_line(session, line, block);
    return line;
  }
  SmValues& sm = session.post.sm;
  PostRunState& run = session.post.run;
  FeedState& feed = session.post.feed;
};

TEST_F(TemplateExpansion, NumbersFollowTheirFormatsAndTheWhiteSpaceSwitch) {
  feed.nc_feed = 1500;
  EXPECT_EQ(expand("F@@FEED@@"), "F      1500.0000");
  sm.kill_white_space = 1;
  EXPECT_EQ(expand("F@@FEED@@"), "F1500.0000");
  // Configuration values: reals without a leading zero, integers plain.
  EXPECT_EQ(expand("T@@TENSION-VALUE-1@@ S@@K1-STEP@@"), "T.500 S5");
  // An axis increment below 0.001 is empty; the unsigned form drops the sign.
  feed.axis_increments = {0, 0.0004, 0, 0, 0, 0};
  EXPECT_EQ(expand("X@@AX-INC-4@@"), "X");
  feed.axis_increments = {0, -12.5, 0, 0, 0, 0};
  EXPECT_EQ(expand("X@@AX-INC-4U@@"), "X12.500");
  // Positions reduced into one turn; the eye roll in brackets.
  run.last_output_values = {-30, 0, 0, 0, 0, 0};
  feed.axis_increments = {};
  EXPECT_EQ(expand("A@@MODPOS-1@@"), "A330.00");
  run.last_output_values[0] = 720;
  EXPECT_EQ(expand("A@@MODPOS-1@@"), "A0.00");
  run.last_output_values[4] = -5;
  EXPECT_EQ(expand("B@@POS-2@@"), "B(-5.0000)");
}

// Squeezed fields of one F or I are built straight from the number: they must
// give what the format writes, a zero before a leading point, and nothing for
// a value too wide (the run then stops on the overflow).
TEST_F(TemplateExpansion, SqueezedSingleFieldsAreTheFormatsText) {
  sm.kill_white_space = 1;
  struct Case {
    const char* format;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"(F12.3)", 1234.5675, "1234.568"},  // just above the half in binary
      {"(F12.3)", 0.0625, "0.062"},        // an exact tie goes to even
      {"(F12.3)", -0.0004, "-0.000"},
      {"(F12.3)", -0.0, "-0.000"},
      {"(F4.3)", 0.5, "0.500"},  // no room for the zero in the field
      {"(F5.3)", -0.5, "-0.500"},
      {"(F0.3)", 0.25, "0.250"},
      {"(F0.0)", 0.3, "0."},
      {"(F4.0)", -2.5, "-2."},
      {"(F8.3)", 99999.9995, ""},  // rounds up past the field
      {"(F3.1)", -0.05, "-0.1"},
      {"(F30.2)", 1e25, "10000000000000000905969664.00"},  // past 64-bit digits
      {"(F45.2)", 1.5, "mgrep_ERR1"},
      {"(F24.2)", 1e18, "1000000000000000000.00"},
      {"(F8.3)", std::numeric_limits<double>::infinity(), "Infinity"},
  };
  for (const Case& c : cases) {
    run.overflow_format.clear();
    std::string out = "X";
    append_token_real(session, c.value, c.format, out);
    EXPECT_EQ(out, std::string("X") + c.text) << c.format << " " << c.value;
    EXPECT_EQ(run.overflow_format.empty(), *c.text != 0) << c.format << " " << c.value;
  }
  const std::pair<const char*, long long> integers[] = {
      {"(I0)", -42}, {"(I3)", 999}, {"(I3)", -99}};
  for (const auto& [format, value] : integers) {
    std::string out;
    append_token_int(session, value, format, out);
    EXPECT_EQ(out, std::to_string(value)) << format;
  }
  std::string out;
  append_token_int(session, 1000, "(I3)", out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(run.overflow_format, "(I3)");
}

// The squeezed fields of random values and of exact halves are what the general writer gives,
// its blanks taken out and a zero put before a leading point; a field too narrow gives nothing.
TEST_F(TemplateExpansion, SqueezedFieldsAreTheGeneralWritersTextForAnyValue) {
  sm.kill_white_space = 1;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-7, 10);
  std::vector<double> values;
  for (int i = 0; i < 3000; ++i)
    values.push_back((i % 2 ? -1 : 1) * std::pow(10.0, exponent(random)));
  for (int i = -2000; i <= 2000; ++i) values.push_back(i / 1024.0);
  std::vector<std::string> formats{"(F12.3)", "(F8.3)",  "(F0.3)", "(F10.1)",
                                   "(F6.0)",  "(F24.8)", "(F5.4)", "(F30.12)"};
  // Every count of decimals, in a wide field, a free one and one just wide
  // enough for a digit and its sign.
  for (int d = 0; d <= 19; ++d) {
    const std::string decimals = "." + std::to_string(d) + ")";
    formats.push_back("(F" + std::to_string(d + 12) + decimals);
    formats.push_back("(F0" + decimals);
    formats.push_back("(F" + std::to_string(d + 3) + decimals);
  }
  for (const double value : values) {
    for (const std::string& format : formats) {
      run.overflow_format.clear();
      std::string out;
      append_token_real(session, value, format, out);
      const std::string written = format_real(format, value).value();
      std::string expected;
      for (const char c : written)
        if (c != ' ') expected.push_back(c);
      if (expected.find('*') != std::string::npos) expected.clear();
      if (expected.starts_with('.')) expected.insert(0, "0");
      if (expected.starts_with("-.")) expected.insert(1, "0");
      EXPECT_EQ(out, expected) << format << " " << value;
    }
  }
}

// Squeezed integers of every count of digits, either side of each power of
// ten and at the ends of the type, are what the general writer gives; a field
// too narrow gives nothing.
TEST_F(TemplateExpansion, SqueezedIntegersAreTheGeneralWritersTextAtEveryLength) {
  sm.kill_white_space = 1;
  std::vector<long long> values{0, std::numeric_limits<long long>::max(),
                                std::numeric_limits<long long>::min()};
  for (long long power = 1;; power *= 10) {
    for (const long long value : {power - 1, power, power + 1, 7 * power + 3})
      values.insert(values.end(), {value, -value});
    if (power > std::numeric_limits<long long>::max() / 10) break;
  }
  for (const long long value : values) {
    for (const char* format : {"(I0)", "(I5)", "(I20)"}) {
      run.overflow_format.clear();
      std::string out;
      append_token_int(session, value, format, out);
      const std::string written = format_int(format, value).value();
      std::string expected;
      for (const char c : written)
        if (c != ' ') expected.push_back(c);
      if (expected.find('*') != std::string::npos) expected.clear();
      EXPECT_EQ(out, expected) << format << " " << value;
      EXPECT_EQ(run.overflow_format.empty(), !expected.empty()) << format << " " << value;
    }
  }
}

TEST_F(TemplateExpansion, CountersAndLineNumbersAdvanceOncePerLine) {
  sm.kill_white_space = 1;
  EXPECT_EQ(expand("R=@@K1-VALUE@@ @@K1++@@ @@K1++@@"), "R=10  ");
  std::string reset = "@@K2-RESET@@";
  EXPECT_LT(expand_template_line(session, reset, 1), 1);
  EXPECT_EQ(run.counters[1], 3);
  EXPECT_EQ(expand("N@@LINE-NUMBER-SPF@@ N@@LINE-NUMBER-SPF@@"), "N10 N10");
  EXPECT_EQ(expand("N@@LINE-NUMBER-SPF@@"), "N20");
  EXPECT_EQ(expand("N@@LINE-NUMBER-SPF@@"), "N30");
  EXPECT_EQ(expand("N@@LINE-NUMBER-SPF++@@"), "N10");  // past the maximum: back to the start
  // The start-position block keeps its line numbers for the main program.
  EXPECT_EQ(expand("N@@LINE-NUMBER-SPF@@", 3), "N@@LINE-NUMBER-SPF@@");
}

// Fields are replaced step by step, not left to right: when two values are
// too wide, the one whose step comes first is the one reported, and the line
// number of the step before it has moved on once.
TEST_F(TemplateExpansion, AnOverflowIsReportedAtTheFirstStepThatMeetsIt) {
  sm.kill_white_space = 1;
  feed.axis_increments = {1e9, 2e9, 0, 0, 0, 0};  // A (F8.2) and X (F8.3) both too wide
  std::string line = "N@@LINE-NUMBER-SPF@@ X@@AX-INC-4@@ A@@AX-INC-1@@";
  EXPECT_LT(expand_template_line(session, line, 1), 1);
  EXPECT_NE(run.output_fault.find("@@AX-INC-1@@"), std::string::npos) << run.output_fault;
  EXPECT_EQ(run.output_fault.find("@@AX-INC-4@@"), std::string::npos) << run.output_fault;
  EXPECT_NE(run.output_fault.find("format (F8.2)"), std::string::npos) << run.output_fault;
  EXPECT_EQ(run.spf_line, 20);
}

// Numbers that fit go in where their fields stand, each line number once.
TEST_F(TemplateExpansion, NumberFieldsFillTheLineInPlace) {
  sm.kill_white_space = 1;
  feed.nc_feed = 250;
  feed.axis_increments = {-1.5, 0.25, 0, 0, 0, 0};
  EXPECT_EQ(expand("N@@LINE-NUMBER-SPF@@ A@@AX-INC-1@@ X@@AX-INC-4@@ A@@AX-INC-1@@ F@@FEED@@"),
            "N10 A-1.50 X0.250 A-1.50 F250.0000");
  EXPECT_EQ(expand("N@@LINE-NUMBER-SPF@@ X@@AX-INC-4@@"), "N20 X0.250");
}

TEST_F(TemplateExpansion, TextsFromFilesAndTheConfigurationGoInLiterally) {
  store_header_line(session, "$ABC=@@ABC@@", 1);
  store_header_line(session, "$OPERATOR=@@DATE@@ and @@FEED@@", 1);
  store_header_line(session, std::string("$BAD=one\x07two"), 1);
  EXPECT_EQ(expand("@@ABC@@|@@OPERATOR@@|@@USER-DEF-1@@"),
            "@@ABC@@|@@DATE@@ and @@FEED@@|@@DATE@@ shift 1");
  EXPECT_EQ(expand("[@@BAD@@]"), "[]");
  bool refused = false;
  for (const auto& line : log_lines())
    refused |= line.find("control character in @@BAD@@") != std::string::npos;
  EXPECT_TRUE(refused);
  // A field nothing knows stays as written.
  EXPECT_EQ(expand("@@NOT-A-FIELD@@ @@$NO-SUBS@@"), "@@NOT-A-FIELD@@ @@$NO-SUBS@@");
}

TEST_F(TemplateExpansion, ALineNeverGrowsPast512) {
  std::string line(502, 'x');
  line += "@@DATE@@";
  EXPECT_EQ(expand_template_line(session, line, 1), 510);
  EXPECT_TRUE(line.ends_with("@@DATE@@"));
  bool logged = false;
  for (const auto& l : log_lines()) logged |= l == "WRITE_ERR SM_PRGLIN@@DATE@@";
  EXPECT_TRUE(logged);
}

TEST_F(TemplateExpansion, AxisLabelsShowOnlyForAxesThatMove) {
  sm.kill_white_space = 1;
  feed.axis_increments = {0, 0, 0, 0, 0, 0};
  EXPECT_EQ(expand("@@LAB-AX-5@@"), "");
  EXPECT_EQ(expand("@@LAB-AX-5@@", 3), "Y");
  EXPECT_EQ(expand("@@LAB-AX-5@@@@POS-5@@"), "Y0.0000");
  sm.axis_present[2] = 0;  // cross-feed
  EXPECT_EQ(expand("@@LAB-AX-5@@", 3), "");
}

TEST(WhiteSpaceSqueeze, LeavesSingleBlanksBetweenWords) {
  const std::pair<std::string, std::string> cases[] = {
      {"  G01   X1  ", "G01 X1"},  {"   ", " "},          {"A", "A"},    {"A B", "A B"},
      {"G01 X1  Y2", "G01 X1 Y2"}, {"A  B   C", "A B C"}, {"AB  ", "AB"}};
  for (auto [in, out] : cases) {
    squeeze_white_space(in);
    EXPECT_EQ(in, out);
  }
}

// Lines of words, blanks and NULs of every length up to three words of eight:
// two blanks in a row are found wherever they stand against the eight-character
// steps of the search, and the line comes out as one character at a time makes it.
TEST(WhiteSpaceSqueeze, AnyLineComesOutAsCharacterByCharacter) {
  const auto one_by_one = [](std::string line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.pop_back();
    std::string out;
    for (const char c : line)
      if (c != ' ' || (!out.empty() && out.back() != ' ')) out.push_back(c);
    return out.empty() ? std::string(" ") : out;
  };
  std::mt19937 random(7);
  const char alphabet[] = {'G', '1', '.', ' ', ' ', ' ', '\0'};
  for (int n = 0; n < 20000; ++n) {
    std::string line(random() % 27, 'X');
    for (char& c : line) c = alphabet[random() % sizeof alphabet];
    const std::string expected = one_by_one(line);
    squeeze_white_space(line);
    ASSERT_EQ(line, expected) << n;
  }
}

}  // namespace
}  // namespace wyndra
