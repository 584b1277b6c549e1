#include "payout/payout_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <sstream>
#include <vector>

#include "../support/numbers.h"
#include "base/edit_format.h"
#include "payout_file_fixture.h"
#include "scripted_source.h"

namespace wyndra {
namespace {

class PayoutStreamTest : public testing::PayoutFileFixture {
 protected:
  RecordReader& channel_over(const std::string& text, bool error_at_end = false) {
    channel_ = std::make_unique<RecordReader>(testing::scripted(text, error_at_end));
    return *channel_;
  }
  ExpandBlock record_blocks() {
    return [this](int code) { blocks_.push_back(code); };
  }

  std::unique_ptr<RecordReader> channel_;
  std::vector<int> blocks_;
};

TEST_F(PayoutStreamTest, AppliesEveryAnnotationBeforeThePointRecord) {
  RecordReader& channel = channel_over(
      "ANR03110000\nANR04   2.500\nANR050000000017\nANR01PRG SPAR PROGRESS= 10 100\n"
      "ANR02ON POINT\nANR14 INSERT RESTART BLOCK\n 1 0 50 1 0 0\n");
  AnnotationState state;
  std::string line;
  ASSERT_EQ(read_pay_line(channel, line, state, record_blocks()), ReadStatus::ok);
  EXPECT_EQ(line, " 1 0 50 1 0 0");
  EXPECT_EQ(state.anr_axis_flags, (std::array<int, 6>{1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(state.feed_override, 2.5);
  EXPECT_EQ(state.anr_run_length, 17);
  // ANR01 calls for the ANR02 block and ANR02 for the ANR01 block.
  EXPECT_EQ(blocks_, (std::vector<int>{7, 6, 10}));
  EXPECT_EQ(state.anr_text, " INSERT RESTART BLOCK");
}

TEST_F(PayoutStreamTest, SkippingAnnotationsLeavesTheirStateAlone) {
  RecordReader& channel = channel_over("ANR10\nANR04   2.500\n 1 0 50 1 0 0\n");
  std::string line;
  ASSERT_EQ(read_pay_line(channel, line), ReadStatus::ok);
  EXPECT_EQ(line, " 1 0 50 1 0 0");
  EXPECT_EQ(read_pay_line(channel, line), ReadStatus::end_of_file);
}

TEST_F(PayoutStreamTest, EachAnnotationCodeSetsItsState) {
  struct Case {
    const char* record;
    std::function<bool(const AnnotationState&)> check;
  } cases[] = {
      {"ANR04", [](const auto& s) { return s.feed_override == 1.0; }},
      {"ANR04  abc", [](const auto& s) { return s.feed_override == 1.0; }},
      {"ANR05", [](const auto& s) { return s.anr_run_length == 0; }},
      {"ANR06", [](const auto& s) { return s.anr06_flag == 1; }},
      {"ANR08 ; previous point was hoop point", [](const auto& s) { return s.anr08_flag == 1; }},
      {"ANR10", [](const auto& s) { return s.anr10_flag == 1; }},
      {"ANR15", [](const auto& s) { return s.anr15_flag == 1; }},
      {"ANR11   12345.678",
       [](const auto& s) { return s.anr11_set == 1 && s.anr11_value == 12345.678; }},
      {"ANR11", [](const auto& s) { return s.anr11_set == 0 && s.anr11_value == 0; }},
      {"ANR121", [](const auto& s) { return s.anr12_flag == 1 && s.anr13_flag == 0; }},
      {"ANR131", [](const auto& s) { return s.anr13_flag == 1 && s.anr12_flag == 0; }},
      {"ANR120", [](const auto& s) { return s.anr12_flag == 0 && s.anr13_flag == 1; }},
      {"ANR07 0001       1.000       2.000",
       [](const auto& s) { return s.anr_text == " 0001       1.000       2.000"; }},
      {"ANRXY1", [](const auto& s) { return s.anr_text == "1" && s.anr12_flag == 0; }},
  };
  for (const Case& c : cases) {
    AnnotationState state;
    state.anr13_flag = 1;  // ANR12 and ANR13 clear each other only when set
    state.feed_override = 7;
    apply_annotation(c.record, state, record_blocks());
    EXPECT_TRUE(c.check(state)) << c.record;
  }
  EXPECT_TRUE(blocks_.empty());
}

TEST_F(PayoutStreamTest, ParsesPointRecordsOfTheCurrentAndOlderLayouts) {
  struct Case {
    const char* what;
    int type;
    std::string line1;
    std::string line2;
    PayRecord expected;
  } cases[] = {
      {"free form, nine values",
       46,
       " 1 2 3 0.6 0.8 0 0 0 1",
       "  0.10000E+01  0.20000E+01  0.40000E+01  0.10000E+01  0.55000E+02",
       {{1, 2, 3}, {0.6, 0.8, 0}, {0, 0, 1}, {1, 2, 4}, 1, 55}},
      {"numbers touching in fixed columns",
       13,
       "  1234.567-12345.678  1234.567 0.6000000-0.8000000 0.0000000",
       "  0.12346E+04 -0.12346E+04  0.12350E+04  0.10000E+01",
       {{1234.567, -12345.678, 1234.567}, {0.6, -0.8, 0}, {}, {1234.6, -1234.6, 1235}, 1, -1}},
  };
  for (const Case& c : cases) {
    RecordReader& channel = channel_over(c.line2 + "\n");
    long counter = 10;
    PayRecord r;
    ASSERT_EQ(parse_pay_record(session, counter, channel, c.line1, c.type, r), 0) << c.what;
    EXPECT_EQ(counter, 11);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(r.fibre[i], c.expected.fibre[i]) << c.what;
      EXPECT_DOUBLE_EQ(r.direction[i], c.expected.direction[i]) << c.what;
      EXPECT_DOUBLE_EQ(r.third[i], c.expected.third[i]) << c.what;
      EXPECT_DOUBLE_EQ(r.eye[i], c.expected.eye[i]) << c.what;
    }
    EXPECT_EQ(r.free_length, c.expected.free_length) << c.what;
    EXPECT_EQ(r.running_length, c.expected.running_length) << c.what;
  }
}

TEST_F(PayoutStreamTest, ARecordThatDoesNotReadFails) {
  long counter = 0;
  PayRecord r;
  EXPECT_EQ(parse_pay_record(session, counter, channel_over("1 2 3 4 5\n"), "1 2 x", 15, r), -1);
  EXPECT_EQ(parse_pay_record(session, counter, channel_over(""), "1 2 3 0 0 1", 15, r), -1);
  EXPECT_EQ(parse_pay_record(session, counter, channel_over("1 2 3\n"), "1 2 3 0 0 1", 15, r), -1);
}

// Point records whose fibre points turn about the axis by `step` each time.
std::string turning_body(int points, double step) {
  std::string text;
  for (int k = 0; k < points; ++k) {
    const double a = k * step;
    text += std::to_string(k) + " " + testing::to_text(50 * std::cos(a)) + " " +
            testing::to_text(50 * std::sin(a)) + " 1 0 0\n";
    text += testing::to_text(k * 2.0 - 3) + " 0 80 30 0\n";
    if (k == 2) text += "ANR10\n";
  }
  return text;
}

TEST_F(PayoutStreamTest, ScanCountsRecordsAndMeasuresTheTurns) {
  // atan2(z, y) decreases by 30 degrees a step: two turns take 24 steps.
  const double step = -std::numbers::pi / 6;
  struct Case {
    double step;
    int stated;
    int count;
    double rotation;
    int flag;
  } cases[] = {
      {step, -1, 25, 720, 0},
      {-step, -1, 25, -720, 1},
      {step, 13, 13, 360, 0},
      {step, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    RecordReader& channel = channel_over(turning_body(c.count, c.step));
    int count = c.stated;
    PayScan scan;
    EXPECT_EQ(scan_pay_file(session, channel, count, 15, scan), 0);
    EXPECT_EQ(count, c.count);
    EXPECT_NEAR(scan.total_rotation, c.rotation, 1e-3);
    EXPECT_EQ(scan.direction_flag, c.flag);
    EXPECT_EQ(scan.min_eye_x, -3);
    EXPECT_EQ(scan.max_eye_x, c.count * 2.0 - 5);
  }
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

// The scan takes a record of plain numbers its short way and any other
// the general way: the same four points written each way below, with
// annotations before a record, one after another, measure alike. Fibre
// points (x, 50 cos a, 50 sin a) at a = 0, -30, -60 and -90 degrees turn
// the fibre 90 degrees; the eye's X runs -3, 7, -1, 4.
TEST_F(PayoutStreamTest, ScanMeasuresEveryWayOfWritingARecordAlike) {
  const char* const fibre[] = {"1 50 0", "2 43.30127018922193 -25", "3 25 -43.30127018922193",
                               "4 0 -50"};
  const char* const eye_x[] = {"-3", "7", "-1", "4"};
  const auto body = [&](auto&& line1, auto&& line2, const std::string& before) {
    std::string text;
    for (int k = 0; k < 4; ++k) {
      if (k == 0 || k == 2) text += before;
      text += line1(fibre[k]) + "\n" + line2(eye_x[k]) + "\n";
    }
    return text;
  };
  const auto as_is = [](std::string numbers) { return numbers + " 0 1 0"; };
  const auto by_commas = [](std::string numbers) {
    std::replace(numbers.begin(), numbers.end(), ' ', ',');
    return numbers + ",0,1,0";
  };
  const auto eye = [](std::string x) { return x + " 0 80 30"; };
  const auto eye_by_repeats = [](std::string x) { return x + " 2*40 30"; };
  // Six decimals fill ten columns for -25, -43.3 and -50: those touch the
  // number before them, and the line reads by its columns.
  const auto fixed = [](std::string numbers) {
    std::istringstream in(numbers);
    double v[3] = {};
    in >> v[0] >> v[1] >> v[2];
    return format_values("(3F10.6,3F10.7)", {v[0], v[1], v[2], 0.0, 1.0, 0.0}).value();
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"plain", body(as_is, eye, "")},
      {"annotations before records", body(as_is, eye, "ANR10\nANR08 text\nANR06\n")},
      {"fibre points by commas", body(by_commas, eye, "ANR10\n")},
      {"eyes by repeats", body(as_is, eye_by_repeats, "")},
      {"fibre points in fixed columns", body(fixed, eye_by_repeats, "ANR08\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int stated : {-1, 4}) {
      int count = stated;
      PayScan scan;
      EXPECT_EQ(scan_pay_file(session, channel_over(c.text), count, 15, scan), 0);
      EXPECT_EQ(count, 4);
      EXPECT_NEAR(scan.total_rotation, 90, 1e-5);
      EXPECT_EQ(scan.direction_flag, 0);
      EXPECT_EQ(scan.min_eye_x, -3);
      EXPECT_EQ(scan.max_eye_x, 7);
    }
  }
  EXPECT_TRUE(host.dialog_host.boxes.empty());
  // An eye that does not read, after a record the general way, is told at
  // its own line (the annotations counted).
  const std::string bad = body(by_commas, eye, "ANR10\n") + "5,0,-50,0,1,0\nx 0 80 30\n";
  int count = -1;
  PayScan scan;
  EXPECT_EQ(scan_pay_file(session, channel_over(bad), count, 15, scan), -1);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(box_texts(),
            std::vector<std::string>{"Error reading payout file line number          12"});
}

TEST_F(PayoutStreamTest, ScanReportsTheLineThatDoesNotRead) {
  std::string text = turning_body(3, 0.1) + "1 2 x 1 0 0\n";
  int count = -1;
  PayScan scan;
  EXPECT_EQ(scan_pay_file(session, channel_over(text), count, 15, scan), -1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(box_texts(),
            std::vector<std::string>{"Error reading payout file line number           8"});
}

// A payout cut short is never taken for a shorter one: the post-processor
// would end the program early without a word.
TEST_F(PayoutStreamTest, ScanRefusesAFileThatEndsBeforeItsStatedCount) {
  const std::string four = turning_body(4, 0.1);
  struct Case {
    const char* what;
    std::string text;
    int stated;
    const char* message;
  } cases[] = {
      {"cut at a record boundary", turning_body(3, 0.1), 5,
       "Error reading payout file line number           7"},
      {"cut inside a record", four.substr(0, four.rfind('\n', four.size() - 2) + 1), 4,
       "Error reading payout file line number           8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.dialog_host.boxes.clear();
    int count = c.stated;
    PayScan scan;
    EXPECT_EQ(scan_pay_file(session, channel_over(c.text), count, 15, scan), -1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(box_texts(), std::vector<std::string>{c.message});
  }
}

TEST_F(PayoutStreamTest, ScanTakesAReadErrorForAnErrorNotTheEnd) {
  int count = -1;
  PayScan scan;
  EXPECT_EQ(scan_pay_file(session, channel_over(turning_body(3, 0.1), true), count, 15, scan), -1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(box_texts().size(), 1u);
}

// Without a count the scan reads at most 200,000 records; a file that holds
// more fails with the message the payout reader gives, not cut short.
TEST_F(PayoutStreamTest, ScanOfMoreRecordsThanItTakesFails) {
  std::string body;
  for (int k = 0; k < 200000; ++k) body += "1 0 50 0 1 0\n1 80 0 30\n";
  for (const bool one_more : {false, true}) {
    int count = -1;
    PayScan scan;
    const std::string text = body + (one_more ? "ANR08\n2 0 50 0 1 0\n1 80 0 30\n" : "ANR08\n");
    EXPECT_EQ(scan_pay_file(session, channel_over(text), count, 15, scan), one_more ? -1 : 0);
    EXPECT_EQ(count, 200000);
  }
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Path data storage full"});
}

TEST_F(PayoutStreamTest, ScanLeavesAnIncrementsFileAlone) {
  int count = 3;
  PayScan scan;
  scan.min_eye_x = 99;
  EXPECT_EQ(scan_pay_file(session, channel_over("   1   1000.00 x\n"), count, 40, scan), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(scan.min_eye_x, 99);
  EXPECT_EQ(channel_->record_number(), 0);
}

TEST_F(PayoutStreamTest, RecordsEndInLfOrCrLfAndCanBeReadAgain) {
  RecordReader& channel = channel_over("one\r\ntwo\n\nlast");
  std::string_view r;
  ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
  EXPECT_EQ(r, "one");
  ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
  EXPECT_EQ(r, "two");
  channel.step_back();
  ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
  EXPECT_EQ(r, "two");
  ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
  EXPECT_EQ(r, "");
  ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
  EXPECT_EQ(r, "last");
  EXPECT_EQ(channel.record_number(), 4);
  EXPECT_EQ(channel.read_record(r), ReadStatus::end_of_file);
}

TEST_F(PayoutStreamTest, AnOverlongRecordIsCutAndTheNextOneFollows) {
  const std::string longer(3 * RecordReader::kMaxRecord, 'x');
  RecordReader& channel = channel_over(longer + "\nnext\n");
  std::string_view r;
  ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
  EXPECT_EQ(r.size(), RecordReader::kMaxRecord);
  ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
  EXPECT_EQ(r, "next");
}

// A look at a file's first records, then the reader sent back to the first: only while every
// byte read so far is still held; once some were let go, it refuses and reads on as before.
TEST_F(PayoutStreamTest, RewindReturnsToTheFirstRecordOnlyWhileItsBytesAreHeld) {
  std::string_view r;
  {
    channel_ =
        std::make_unique<RecordReader>(testing::scripted("one\ntwo\r\nthree\n", false, 1 << 20));
    RecordReader& channel = *channel_;
    ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
    ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
    channel.step_back();  // a record to be read again is forgotten too
    ASSERT_TRUE(channel.rewind());
    EXPECT_EQ(channel.record_number(), 0);
    for (const char* expected : {"one", "two", "three"}) {
      ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
      EXPECT_EQ(r, expected);
    }
    EXPECT_EQ(channel.record_number(), 3);
    EXPECT_EQ(channel.read_record(r), ReadStatus::end_of_file);
    // Looking for more let the records read go: the end stays the end.
    EXPECT_FALSE(channel.rewind());
    EXPECT_EQ(channel.read_record(r), ReadStatus::end_of_file);
  }
  {
    // Pieces of 7 bytes: the first record still whole at the front, then the bytes before
    // "second" let go.
    RecordReader& channel = channel_over("first line\nsecond\nthird\n");
    ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
    EXPECT_EQ(r, "first line");
    EXPECT_TRUE(channel.rewind());
    ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
    ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
    EXPECT_EQ(r, "second");
    EXPECT_FALSE(channel.rewind());
    ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
    EXPECT_EQ(r, "third");
    EXPECT_EQ(channel.record_number(), 3);
  }
  {
    RecordReader& channel = channel_over("only\n", true);
    ASSERT_EQ(channel.read_record(r), ReadStatus::ok);
    EXPECT_EQ(channel.read_record(r), ReadStatus::error);
    EXPECT_FALSE(channel.rewind());  // a read that failed is not taken back
  }
  RecordReader closed;
  EXPECT_FALSE(closed.rewind());
}

}  // namespace
}  // namespace wyndra
