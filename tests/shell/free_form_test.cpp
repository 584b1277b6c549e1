#include "shell/free_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace wyndra {
namespace {

// Every case reads three integers that start at -1; the expected values and status are what
// gfortran's READ(*,*) gives for the same line.
TEST(FreeForm, SeparatorsNullValuesRepeatsAndSlash) {
  const struct {
    const char* line;
    ReadStatus status;
    int a, b, c;
  } cases[] = {
      {"1 2 3", ReadStatus::ok, 1, 2, 3},
      {"  1,2 ,  3  ", ReadStatus::ok, 1, 2, 3},
      {"1\t2\t3\r", ReadStatus::ok, 1, 2, 3},
      {"1 2 3 4 junk", ReadStatus::ok, 1, 2, 3},  // the rest of the line is ignored
      {"1,,3", ReadStatus::ok, 1, -1, 3},         // two commas: a null value
      {"1 , , 3", ReadStatus::ok, 1, -1, 3},
      {",2,3", ReadStatus::ok, -1, 2, 3},  // a comma first: the first value is null
      {"2*5 7", ReadStatus::ok, 5, 5, 7},
      {"2* 7", ReadStatus::ok, -1, -1, 7},  // r* alone: r null values
      {"3*4", ReadStatus::ok, 4, 4, 4},
      {"5*4", ReadStatus::ok, 4, 4, 4},
      {"1/", ReadStatus::ok, 1, -1, -1},  // a slash leaves the rest unchanged
      {"1, 2 / 3", ReadStatus::ok, 1, 2, -1},
      {"/", ReadStatus::ok, -1, -1, -1},
      {"+5 -6 007", ReadStatus::ok, 5, -6, 7},
      {"2147483647 -2147483648 0", ReadStatus::ok, 2147483647, -2147483647 - 1, 0},
      {"1 2", ReadStatus::error, 1, 2, -1},  // the lines end inside the read
      {"", ReadStatus::end_of_file, -1, -1, -1},
      {"   ", ReadStatus::end_of_file, -1, -1, -1},
      {"3.0 1 2", ReadStatus::error, -1, -1, -1},  // an integer takes no decimal point
      {"1 1e3 2", ReadStatus::error, 1, -1, -1},
      {"1 abc 2", ReadStatus::error, 1, -1, -1},
      {"1 '2' 3", ReadStatus::error, 1, -1, -1},
      {"2147483648 1 2", ReadStatus::error, -1, -1, -1},
      {"1 - 2", ReadStatus::error, 1, -1, -1},
      {"0*5 1 2", ReadStatus::error, -1, -1, -1},
  };
  for (const auto& c : cases) {
    int a = -1;
    int b = -1;
    int c3 = -1;
    EXPECT_EQ(parse_free_form(c.line, a, b, c3), c.status) << '"' << c.line << '"';
    EXPECT_EQ(a, c.a) << '"' << c.line << '"';
    EXPECT_EQ(b, c.b) << '"' << c.line << '"';
    EXPECT_EQ(c3, c.c) << '"' << c.line << '"';
  }
}

TEST(FreeForm, RealForms) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1", 1.0},
      {"1.", 1.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+.5e+1", 5.0},
      {"1e3", 1000.0},
      {"1.5D2", 150.0},
      {"1.5d-2", 0.015},
      {"1.5Q2", 150.0},
      {"1.5+2", 150.0},  // exponent sign without a letter
      {"2.5-1", 0.25},
      {"-2.5E-01", -0.25},
      {"0.1", 0.1},
      {"3.14159265358979", 3.14159265358979},
      {"1e400", std::numeric_limits<double>::infinity()},
      {"-1e400", -std::numeric_limits<double>::infinity()},
      {"0.0001e310", 1e306},
      {"1e-400", 0.0},
      {"100000e-330", 0.0},
      {"Infinity", std::numeric_limits<double>::infinity()},
      {"-inf", -std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    double x = -7;
    EXPECT_EQ(parse_free_form(c.text, x), ReadStatus::ok) << c.text;
    EXPECT_EQ(x, c.value) << c.text;
  }
  double x = -7;
  EXPECT_EQ(parse_free_form("-0", x), ReadStatus::ok);
  EXPECT_TRUE(x == 0 && std::signbit(x));
  EXPECT_EQ(parse_free_form("NaN", x), ReadStatus::ok);
  EXPECT_TRUE(std::isnan(x));

  for (const char* bad : {"1.5abc", "1.5e", "1.5e+", ".", "+", "e5", "1..5", "1.5e2.0", "abc"}) {
    double y = -7;
    EXPECT_EQ(parse_free_form(bad, y), ReadStatus::error) << bad;
    EXPECT_EQ(y, -7) << bad;
  }

  float f = 0;
  EXPECT_EQ(parse_free_form("0.1", f), ReadStatus::ok);
  EXPECT_EQ(f, 0.1f);  // rounded once, from the decimal text
}

TEST(FreeForm, Texts) {
  std::string s = "#";
  int n = -1;
  EXPECT_EQ(parse_free_form("abc def", s), ReadStatus::ok);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(parse_free_form("ab,5", s, n), ReadStatus::ok);
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(n, 5);
  EXPECT_EQ(parse_free_form("x/ 9", s, n), ReadStatus::ok);
  EXPECT_EQ(s, "x");
  EXPECT_EQ(n, 5);
  EXPECT_EQ(parse_free_form("'a b, c/d' 6", s, n), ReadStatus::ok);
  EXPECT_EQ(s, "a b, c/d");
  EXPECT_EQ(n, 6);
  EXPECT_EQ(parse_free_form("\"it's\" 'it''s'", s, s), ReadStatus::ok);
  EXPECT_EQ(s, "it's");
  EXPECT_EQ(parse_free_form("''", s), ReadStatus::ok);
  EXPECT_EQ(s, "");
  EXPECT_EQ(parse_free_form("12 3", s, n), ReadStatus::ok);
  EXPECT_EQ(s, "12");
  EXPECT_EQ(parse_free_form("2*'xy' 7", s, s, n), ReadStatus::ok);
  EXPECT_EQ(s, "xy");
  EXPECT_EQ(n, 7);

  s = "#";
  EXPECT_EQ(parse_free_form("'ab'cd 5", s, n), ReadStatus::error);  // no separator after quote
  EXPECT_EQ(s, "#");
  EXPECT_EQ(parse_free_form("'open", s), ReadStatus::error);
  EXPECT_EQ(parse_free_form("3*ab", s, n), ReadStatus::error);  // the repeat also reaches n
  EXPECT_EQ(s, "ab");
}

TEST(FreeForm, ReadContinuesOverLinesAndIgnoresTheRestOfTheLast) {
  TextLines lines(
      "1 2\r\n"
      "\r\n"
      "3 4 5\r\n"
      "6,\n"
      ",8\n"
      "'two\n"
      "lines' 9\n"
      "10");
  FreeFormReader reader(lines);
  int a = 0, b = 0, c = 0;
  ASSERT_EQ(reader.read(a, b, c), ReadStatus::ok);  // the blank line is only a separator
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(lines.line_number(), 3u);

  a = b = c = -1;
  ASSERT_EQ(reader.read(a, b, c), ReadStatus::ok);  // 4 and 5 were dropped with their line
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, -1);  // a comma after a line-ending separator is a null value
  EXPECT_EQ(c, 8);

  std::string text;
  ASSERT_EQ(reader.read(text, a), ReadStatus::ok);
  EXPECT_EQ(text, "twolines");  // a quoted text joins its lines with nothing between
  EXPECT_EQ(a, 9);

  ASSERT_EQ(reader.read(a, b), ReadStatus::error);  // the file ends inside the read
  EXPECT_EQ(a, 10);
  EXPECT_EQ(reader.read(a), ReadStatus::end_of_file);
}

TEST(FreeForm, EndOfFileOnlyBeforeAnyValue) {
  TextLines blank_lines("  \n\n\t\n");
  FreeFormReader blank_reader(blank_lines);
  int n = -1;
  EXPECT_EQ(blank_reader.read(n), ReadStatus::end_of_file);

  TextLines null_then_end(",\n");
  FreeFormReader null_reader(null_then_end);
  EXPECT_EQ(null_reader.read(n, n), ReadStatus::error);

  TextLines empty("");
  FreeFormReader empty_reader(empty);
  EXPECT_EQ(empty_reader.read(), ReadStatus::end_of_file);
}

// A file reader mixes whole-line reads with free-form reads on the same source.
TEST(FreeForm, KeepsNoLineBetweenReads) {
  TextLines lines("3 7.5\nTITLE LINE\n4\n5\n");
  FreeFormReader reader(lines);
  int count = 0;
  double scale = 0;
  ASSERT_EQ(reader.read(count, scale), ReadStatus::ok);
  EXPECT_EQ(lines.next_line(), "TITLE LINE");
  ASSERT_EQ(reader.read(), ReadStatus::ok);  // no variable: skips one line
  ASSERT_EQ(reader.read(count), ReadStatus::ok);
  EXPECT_EQ(count, 5);
}

TEST(FreeForm, StreamLinesDropCarriageReturns) {
  std::istringstream in("1 2\r\nlast\r\n");
  StreamLines lines(in);
  FreeFormReader reader(lines);
  long long a = 0;
  std::string word;
  ASSERT_EQ(reader.read(a), ReadStatus::ok);
  EXPECT_EQ(a, 1);
  ASSERT_EQ(reader.read(word), ReadStatus::ok);
  EXPECT_EQ(word, "last");
  EXPECT_EQ(lines.line_number(), 2u);
  EXPECT_EQ(reader.read(word), ReadStatus::end_of_file);
}

TEST(FreeForm, TextLinesSplitting) {
  TextLines lines("a\r\n\nb");
  EXPECT_EQ(lines.next_line(), "a");
  EXPECT_EQ(lines.next_line(), "");
  EXPECT_EQ(lines.next_line(), "b");
  EXPECT_EQ(lines.next_line(), std::nullopt);
  TextLines trailing("a\n");
  EXPECT_EQ(trailing.next_line(), "a");
  EXPECT_EQ(trailing.next_line(), std::nullopt);
}

}  // namespace
}  // namespace wyndra
