#include "payout/payout_stream.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <vector>

#include "../support/numbers.h"
#include "../support/temporary_folder.h"
#include "payout_file_fixture.h"
#include "scripted_source.h"

namespace wyndra {
namespace {

// A point kept by the scan holds every value the record read from the file
// holds (point i of the file).
void expect_same_point(const PayRecord& taken, const PayRecord& read, std::size_t i) {
  EXPECT_EQ(taken.fibre, read.fibre) << i;
  EXPECT_EQ(taken.direction, read.direction) << i;
  EXPECT_EQ(taken.third, read.third) << i;
  EXPECT_EQ(taken.eye, read.eye) << i;
  EXPECT_EQ(taken.free_length, read.free_length) << i;
}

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

// The scan keeps each record as the point loop would read it from the file,
// and the annotations before each point, so that the loop need not read the
// file again. A record the loop would refuse leaves nothing kept: the loop
// then reads the file and reports it where it stands. What the scan measures
// does not depend on whether it keeps the records.
TEST_F(PayoutStreamTest, ScanKeepsTheRecordsThePointLoopReads) {
  // Line 1 of the second point has touching numbers: fixed columns read it.
  const std::string touching =
      "    10.000    20.000    30.000 0.6000000 0.8000000 0.0000000 0.0000000 1.0000000 0.0000000\n"
      "    10.000    40.000    50.000 0.6000000-0.8000000 0.0000000 0.0000000 1.0000000 "
      "0.0000000\n";
  const std::string second = touching.substr(touching.find('\n') + 1);
  struct Case {
    const char* what;
    std::string text;
    bool complete;
    std::vector<std::vector<std::string>> annotations;  // before each point
  } cases[] = {
      {"annotations between the points",
       "ANR0512\nANR06\n1 0 50 0 1 0 0 0 1\n1 80 0 30 7\nANR08\n2 50 0 1 0 0 1 0 0\n2 0 80 30 "
       "9\n3 0 -50 0 0 1 1 0 0\n3 -80 0 30 11\nANR10\n",
       true,
       {{"ANR0512", "ANR06"}, {"ANR08"}, {}}},
      {"numbers in fixed columns",
       touching.substr(0, touching.find('\n') + 1) + "10 80 0 30\n" + second + "10 0 80 30\n",
       true,
       {{}, {}}},
      // The scan keeps the fibre point's height from the point before; the
      // record reads 0 there.
      {"a value left out by a slash",
       "1 0 50 0 1 0 0 0 1\n1 80 0 30\n2 50 /\n2 0 80 30\n",
       true,
       {{}, {}}},
      {"a value left out between commas",
       "1 0 50 0 1 0 0 0 1\n1 80 0 30\n2.00000000 50.00000000 ,,1 0 0 1 0 0\n2 0 80 30\n",
       true,
       {{}, {}}},
      {"values left out by a repeat",
       "1 0 50 0 1 0 0 0 1\n1 80 0 30\n2 2* 1 0 0 1 0 0\n2 0 80 30\n",
       true,
       {{}, {}}},
      // Plain numbers up to the last value a point needs: what follows is
      // not read, so a comma, repeat or slash there leaves nothing out.
      {"commas, a repeat and a slash after the nine values",
       "1 0 50 0 1 0 0 0 1\n1 80 0 30\n2 50 0 1 0 0 1 0 0 ,, 3*7 /\n2 0 80 30\n",
       true,
       {{}, {}}},
      {"commas, a repeat and a slash after the six values",
       "1 0 50 0 1 0 0 0 1\n1 80 0 30\n2 50 0 1 0 0 ,, 3*7 /\n2 0 80 30\n",
       true,
       {{}, {}}},
      {"a direction that does not read",
       "1 0 50 0 1 0 0 0 1\n1 80 0 30\n2 50 0 x 0 0 1 0 0\n2 0 "
       "80 30\n",
       false,
       {}},
      {"a free length that does not read",
       "1 0 50 0 1 0 0 0 1\n1 80 0 30\n2 50 0 1 0 0 1 0 0\n2 "
       "0 80 x\n",
       false,
       {}},
  };
  for (const int type : {14, 15}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", type " + std::to_string(type));
      int count = -1;
      PayScan scan;
      ScannedPayRecords kept;
      ASSERT_EQ(scan_pay_file(session, channel_over(c.text), count, type, scan, &kept), 0);
      int plain_count = -1;
      PayScan plain;
      ASSERT_EQ(scan_pay_file(session, channel_over(c.text), plain_count, type, plain), 0);
      EXPECT_EQ(count, plain_count);
      EXPECT_EQ(scan.total_rotation, plain.total_rotation);
      EXPECT_EQ(scan.min_eye_x, plain.min_eye_x);
      EXPECT_EQ(scan.max_eye_x, plain.max_eye_x);
      EXPECT_EQ(kept.complete(), c.complete);
      if (!c.complete) continue;
      ASSERT_EQ(kept.size(), static_cast<std::size_t>(count));
      // The loop's own reading of the file, record by record.
      RecordReader& channel = channel_over(c.text);
      long counter = 0;
      for (std::size_t i = 0; i < kept.size(); ++i) {
        std::string line;
        ASSERT_EQ(read_pay_line(channel, line), ReadStatus::ok);
        PayRecord read;
        ASSERT_EQ(parse_pay_record(session, counter, channel, line, type, read, false), 0);
        PayRecord taken;
        kept.get(i, taken);
        expect_same_point(taken, read, i);
        std::vector<std::string> annotations;
        kept.annotations_before(i, [&](std::string_view a) { annotations.emplace_back(a); });
        EXPECT_EQ(annotations, c.annotations[i]) << i;
      }
    }
  }
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

// Point records in the layout the scan reads: line 1 with a third vector,
// line 2 with the free length; now and then an annotation before a point.
std::string many_points(int points) {
  std::string text;
  // Written without the locale, so the file reads the same under a
  // decimal-comma locale.
  const auto put = [&text](double value, char after) {
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8);
    text.append(buffer, written.ptr);
    text += after;
  };
  for (int i = 0; i < points; ++i) {
    if (i % 1000 == 7) text += "ANR08\n";
    const double a = 0.01 * i;
    put(0.5 * i, ' ');
    put(50 * std::cos(a), ' ');
    put(50 * std::sin(a), ' ');
    put(std::cos(a + 1), ' ');
    put(std::sin(a + 1), ' ');
    text += "0 0 ";
    put(std::cos(a), ' ');
    put(std::sin(a), '\n');
    put(0.5 * i + 5, ' ');
    put(80 * std::cos(a), ' ');
    put(80 * std::sin(a), ' ');
    put(30 + 0.001 * i, '\n');
  }
  return text;
}

// A file of more points than memory keeps: its records go to a scratch file
// and come back as the loop reads them, in order and again from the start.
TEST_F(PayoutStreamTest, ScanPutsThePointsOfALargeFileInAScratchFile) {
  constexpr int kPoints = 9000;  // blocks of 100 in the scratch file, as many as memory keeps
  const std::string text = many_points(kPoints);
  for (const int type : {14, 15}) {
    SCOPED_TRACE("type " + std::to_string(type));
    ScannedPayRecords kept;
    kept.set_memory_limit(100);
    int count = kPoints;
    PayScan scan;
    ASSERT_EQ(scan_pay_file(session, channel_over(text), count, type, scan, &kept), 0);
    ASSERT_TRUE(kept.complete());
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(kPoints));
    RecordReader& channel = channel_over(text);
    long counter = 0;
    std::vector<PayRecord> read_all(kPoints);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      std::string line;
      ASSERT_EQ(read_pay_line(channel, line), ReadStatus::ok);
      PayRecord& read = read_all[i];
      ASSERT_EQ(parse_pay_record(session, counter, channel, line, type, read, false), 0);
      PayRecord taken;
      ASSERT_TRUE(kept.get(i, taken)) << i;
      expect_same_point(taken, read, i);
      std::vector<std::string> annotations;
      kept.annotations_before(i, [&](std::string_view a) { annotations.emplace_back(a); });
      EXPECT_EQ(annotations,
                i % 1000 == 7 ? std::vector<std::string>{"ANR08"} : std::vector<std::string>{})
          << i;
    }
    // A second pass (a written-out loop) starts again from the first point.
    for (const std::size_t i : {0, 99, 100, 4095, 4096, 8999, 1}) {
      PayRecord taken;
      ASSERT_TRUE(kept.get(i, taken)) << i;
      EXPECT_EQ(taken.fibre, read_all[i].fibre) << i;
      EXPECT_EQ(taken.eye, read_all[i].eye) << i;
    }
  }
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

// The points of a large file live in a file that has no name from the start:
// a run that is killed while it holds them leaves nothing in the folder.
TEST_F(PayoutStreamTest, TheScratchFileOfALargeFileHasNoNameWhileItHoldsThePoints) {
  const std::filesystem::path temporary = folder.path() / "tmp";
  testing::TemporaryFolderOverride own(temporary);
  const std::string text = many_points(300);
  ScannedPayRecords kept;
  kept.set_memory_limit(50);
  int count = 300;
  PayScan scan;
  ASSERT_EQ(scan_pay_file(session, channel_over(text), count, 14, scan, &kept), 0);
  ASSERT_TRUE(kept.complete());
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
  PayRecord taken;
  ASSERT_TRUE(kept.get(299, taken));
  EXPECT_EQ(taken.fibre[0], 0.5 * 299);
}

// Annotation records are kept up to their own limit, whether the points stay
// in memory or go to a scratch file; past it none are kept at all, however
// many follow, and the loop reads the file itself.
TEST_F(PayoutStreamTest, AnnotationsPastTheirLimitAreNotKept) {
  const std::filesystem::path temporary = folder.path() / "tmp";
  testing::TemporaryFolderOverride own(temporary);
  std::string text = many_points(40);
  std::string crowded = "1 0 50 0 1 0 0 0 1\n1 80 0 30 7\n";
  for (int i = 0; i < 50; ++i) crowded += "ANR08\n";
  text = crowded + text;
  struct Case {
    const char* what;
    int memory_limit;
    int annotation_limit;
    bool complete;
  } cases[] = {
      {"in memory, within the limit", 1000, 100, true},
      {"in memory, past the limit", 1000, 20, false},
      {"in a scratch file, within the limit", 4, 100, true},
      {"in a scratch file, past the limit", 4, 20, false},
      // The points' limit does not cap the annotations.
      {"one point in memory at a time", 1, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScannedPayRecords kept;
    kept.set_memory_limit(c.memory_limit);
    kept.set_annotation_limit(c.annotation_limit);
    int count = 41;
    PayScan scan;
    ASSERT_EQ(scan_pay_file(session, channel_over(text), count, 14, scan, &kept), 0);
    EXPECT_EQ(count, 41);
    EXPECT_EQ(kept.complete(), c.complete);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < kept.size(); ++i)
      kept.annotations_before(i, [&](std::string_view) { ++seen; });
    // Those of the file: 50 before its second point and one in the points after.
    EXPECT_EQ(seen, c.complete ? 51u : 0u);
    if (!c.complete) EXPECT_EQ(kept.size(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
  }
}

// A scratch file that cannot be written leaves the points to be read from
// the payout file again; one that does not read back is told, never taken
// as points.
TEST_F(PayoutStreamTest, AScratchFileThatFailsIsNeverTakenForThePoints) {
  const std::string text = many_points(5000);
  const std::string temporary = std::filesystem::temp_directory_path().string();
  {
    ScannedPayRecords kept;
    kept.set_memory_limit(100);
    int count = 5000;
    PayScan scan;
    host.disk.fill_after(temporary, 1000);
    ASSERT_EQ(scan_pay_file(session, channel_over(text), count, 14, scan, &kept), 0);
    EXPECT_EQ(count, 5000);
    EXPECT_FALSE(kept.complete());
  }
  host.disk.fill_after(temporary, 1LL << 40);
  ScannedPayRecords kept;
  kept.set_memory_limit(100);
  int count = 5000;
  PayScan scan;
  ASSERT_EQ(scan_pay_file(session, channel_over(text), count, 14, scan, &kept), 0);
  ASSERT_TRUE(kept.complete());
  host.disk.make_unreadable(temporary);
  PayRecord taken;
  EXPECT_FALSE(kept.get(0, taken));
}

}  // namespace
}  // namespace wyndra
