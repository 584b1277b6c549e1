/*
 * Checks loading a payout file into the session's path store, and the refusals when a file is
 * damaged, too large or absent. The tests build file text from header and records, write it to the
 * scratch folder and call read_pay through the fixture's read; some feed a scripted channel or
 * kept records instead. A record of two lines fills two slots counted from 1, so record k has its
 * fibre point in slot 2k - 1 and its eye in slot 2k, and a full load's circuit count is twice the
 * records. Since fibre X equals the record number, a slot's X tells which record filled it.
 */
#include "payout/payout_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/file_save.h"
#include "base/header_variables.h"
#include "base/record_reader.h"
#include "payout/emitter_state.h"
#include "payout/payout_stream.h"
#include "payout/payout_writer.h"
#include "payout_file_fixture.h"
#include "scripted_source.h"

namespace wyndra {
namespace {

// A type-15 payout header stating the count, then point records whose fibre
// X counts 1, 2, ...
std::string header(
    const std::string& count,
    const std::string& parameters = "     2    36  0.250000E+02  0.625000E+01  0.360000E+03",
    const std::string& type_record = "    15 0 1 1 1 1 1") {
  // The count goes in as text, unchecked, so a case can state -1, a word or a number that
  // disagrees with the records.
  return type_record + "\n PIPE.MND\n" + parameters + "\n$PAY-VERSION=9.31\n" + count + "\n";
}
std::string records(int from, int to) {
  std::string text;
  for (int k = from; k <= to; ++k) {
    text += " " + std::to_string(k) + " 0 50 1 0 0\n";
    text += "  0.00000E+00  0.00000E+00  0.80000E+02  0.30000E+02  0.00000E+00\n";
  }
  return text;
}

class PayoutReaderTest : public testing::PayoutFileFixture {
 protected:
  // read_pay takes the file name from the session, so it is set before the call.
  int read(const std::string& name, int mode = kReadPayAll) {
    session.program.payout_file_name = name;
    return read_pay(session, mode);
  }
  int beeps() const { return static_cast<int>(host.sys.beeps.size()); }
};

TEST_F(PayoutReaderTest, CountMinusOneReadsToTheEndOfTheFile) {
  write_file("OPEN.PAY", header("         -1") + records(1, 1234) + "ANR08\n");
  EXPECT_EQ(read("OPEN.PAY"), 0);
  // 1234 records give 2468 slots, and the ANR08 line at the end is not taken for half a record.
  EXPECT_EQ(session.payout.circuit_table[1].count, 2468);
  EXPECT_EQ(session.payout.path_xyz[2467][0], 1234);
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

TEST_F(PayoutReaderTest, AFileShorterThanItsCountFailsKeepingWhatItHeld) {
  write_file("SHORT.PAY", header("         10") + records(1, 8));
  EXPECT_EQ(read("SHORT.PAY"), -1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Error reading file >SHORT.PAY"});
  // Record 8 is in slot 2 * 8 - 1 = 15: what was read before the end stays in the store although
  // the read fails.
  EXPECT_EQ(session.payout.path_xyz[15][0], 8);
  EXPECT_EQ(session.payout.circuit_table[1].count, 16);
}

TEST_F(PayoutReaderTest, EachBadPayoutGivesItsMessage) {
  const std::string read_error = "Error reading file >BAD.PAY";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
    // The old-file and full-store messages come with one beep, the others with none.
    int beeps;
  } cases[] = {
      {"header cut short", "    15 0 1 1 1 1 1\n PIPE.MND\n", read_error, 0},
      {"count not a number", header("  three") + records(1, 1), read_error, 0},
      {"count below -1", header("         -2") + records(1, 1), read_error, 0},
      {"bad line 1", header("          1") + " 1.0 abc 50 1 0 0\n" + records(2, 2), read_error, 0},
      {"line 1 short", header("          1") + " 1.0 0 50\n" + records(2, 2), read_error, 0},
      {"bad line 2", header("          1") + " 1 0 50 1 0 0\n  0.0000xE+00\n", read_error, 0},
      {"unknown type",
       header("          1", "     2    36  0.250000E+02  0.625000E+01", "    99 0 1 1 1 1 1") +
           records(1, 1),
       "INVALID ID IN JPID, 99", 0},
      {"band width 0",
       header("          1", "     2    36  0.250000E+02  0.000000E+00  0.360000E+03") +
           records(1, 1),
       "Cannot read old .PAY file, make new .PAY file", 1},
      {"no clearance", header("          1", "     2    36") + records(1, 1),
       "Cannot read old .PAY file, make new .PAY file", 1},
      {"count 0", header("          0"), "Cannot read old .PAY file, make new .PAY file", 1},
      {"count too large", header("     100000") + records(1, 2), "Path data storage full", 1},
      {"mandrel with a path",
       "    15 0 1 1 1 1 1\n ../PIPE.MND\n     2    36  0.250000E+02  0.625000E+01\n          1\n" +
           records(1, 1),
       read_error, 0},
  };
  for (const Case& c : cases) {
    // Boxes and beeps pile up on the host, so both are emptied before each case.
    host.dialog_host.boxes.clear();
    host.sys.beeps.clear();
    write_file("BAD.PAY", c.text);
    EXPECT_EQ(read("BAD.PAY"), -1) << c.what;
    EXPECT_EQ(box_texts(), std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(beeps(), c.beeps) << c.what;
  }
}

TEST_F(PayoutReaderTest, AMissingFileCannotBeOpened) {
  EXPECT_EQ(read("NOFILE.PAY"), -1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Unable to open .PAY file NOFILE.PAY"});
}

TEST_F(PayoutReaderTest, APayoutLargerThanTheStoreFails) {
  // 99,999 records fill the store; one more does not fit.
  const std::string full = header("         -1") + records(1, 99999);
  // The annotation after the last record that fits must not count as one too many.
  write_file("FULL.PAY", full + "ANR08\n");
  EXPECT_EQ(read("FULL.PAY"), 0);
  EXPECT_EQ(session.payout.circuit_table[1].count, 199998);
  EXPECT_TRUE(host.dialog_host.boxes.empty());

  // With a count of -1 the header cannot give the excess away; it shows when record 100000 is
  // reached, and the 199998 slots already filled stay counted.
  write_file("OVER.PAY", full + "ANR08\n" + records(100000, 100000));
  EXPECT_EQ(read("OVER.PAY"), -1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Path data storage full"});
  EXPECT_EQ(session.payout.circuit_table[1].count, 199998);
}

TEST_F(PayoutReaderTest, AReadErrorInsideTheBodyIsNotTheEndOfTheFile) {
  const std::string text = header("         -1") + records(1, 3);
  // The same text ends once normally and once in a read error. With a count of -1 the end of the
  // file is a good finish, so the two must be told apart; the three records are loaded either way.
  for (bool error : {false, true}) {
    host.dialog_host.boxes.clear();
    RecordReader channel(testing::scripted(text, error));
    EXPECT_EQ(read_pay_opened(session, kReadPayAll, channel, "ERR.PAY"), error ? -1 : 0);
    EXPECT_EQ(host.dialog_host.boxes.size(), error ? 1u : 0u);
    EXPECT_EQ(session.payout.path_xyz[5][0], 3);
  }
}

// The records kept as a file was written stand in for reading it only when
// they are all of it: as many as it states, each one read back. Else the
// file is read.
// Users' files may carry anything past the stated count: more records, an
// end-of-file ^Z, NULs, a lone CR, a note. Both the load and the scan read
// the stated records and stop there.
TEST_F(PayoutReaderTest, WhatFollowsTheStatedCountIsNotRead) {
  const struct {
    const char* what;
    std::string tail;
  } cases[] = {
      {"more point records", records(4, 6)},
      {"a ^Z", "\x1a"},
      {"NULs", std::string(5, '\0') + "\n"},
      {"a CR", "\r\n\r"},
      {"a line of text", "written on the night shift\n"},
      {"half a record", " 4 0 50 1 0 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.dialog_host.boxes.clear();
    session.payout.path_count = 0;
    // Slot 7 would take the fibre point of a fourth record; the -1 there shows that nothing was
    // loaded past the third.
    session.payout.path_xyz[7] = {-1, -1, -1};
    write_file("TAIL.PAY", header("          3") + records(1, 3) + c.tail);
    EXPECT_EQ(read("TAIL.PAY"), 0);
    EXPECT_TRUE(host.dialog_host.boxes.empty());
    EXPECT_EQ(session.payout.circuit_table[1].count, 6);
    EXPECT_EQ(session.payout.path_xyz[5][0], 3);
    EXPECT_EQ(session.payout.path_xyz[7][0], -1);

    // The scan starts at the first record, with the header's count and type handed in, so its
    // channel holds no header.
    RecordReader channel(testing::scripted(records(1, 3) + c.tail, false));
    int count = 3;
    PayScan scan;
    EXPECT_EQ(scan_pay_file(session, channel, count, 15, scan), 0);
    // The count is passed as a variable the scan could change; a stated count must come back as it
    // was.
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(host.dialog_host.boxes.empty());
  }
}

TEST_F(PayoutReaderTest, KeptRecordsStandInForTheFileOnlyWhenTheyAreAllOfIt) {
  write_file("KEPT.PAY", header("          3") + records(1, 3));
  // Kept fibre X is 100 + k: the store shows where each point came from.
  const auto kept_of = [](int n, bool whole) {
    // The records differ from the file's in fibre X alone, so the load succeeds from either source
    // and slot 1 tells them apart: 101 from the kept ones, 1 from the file.
    KeptPayRecords kept;
    kept.whole = whole;
    kept.first_direction = {1, 0, 0};
    for (int k = 1; k <= n; ++k)
      kept.records.push_back({{100.0 + k, 0, 50}, {0, 0, 0}, {0, 0, 80}});
    return kept;
  };
  const struct {
    const char* what;
    int records;
    // False makes the reader go to the file even when the number of records agrees, as in the last
    // case.
    bool whole;
    double first_x;
  } cases[] = {
      {"all of them", 3, true, 101},
      {"fewer than stated", 2, true, 1},
      {"more than stated", 4, true, 1},
      {"one that would not read back", 3, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.dialog_host.boxes.clear();
    session.payout.path_count = 0;
    session.program.payout_file_name = "KEPT.PAY";
    // The stated count of 3 is in the file's header, so the file is needed even when the kept
    // records supply the points.
    EXPECT_EQ(read_pay_kept(session, kept_of(c.records, c.whole)), 0);
    EXPECT_TRUE(host.dialog_host.boxes.empty());
    EXPECT_EQ(session.payout.circuit_table[1].count, 6);
    EXPECT_EQ(session.payout.path_xyz[1][0], c.first_x);
    // Slot 5 holds the third record, two further along X than the first: 103 or 3.
    EXPECT_EQ(session.payout.path_xyz[5][0], c.first_x + 2);
  }
}

// Small components take the exponent form and carry line 1 past column 132.
TEST_F(PayoutReaderTest, AFirstLinePastColumn132ReadsBackWhole) {
  const Vec3 fibre{-0.0123456789, 3.0e-15, -149.99999999};
  const Vec3 direction{0.05, -0.0375, 0.998};
  const Vec3 normal{-0.04, 0.02, -0.999};
  const Vec3 eye{-0.0125, 0.0, -175.0};
  FileSave pay(session);
  ASSERT_TRUE(pay.open("LONG.PAY"));
  PayoutHeader header{.no_passes = 1,
                      .clearance = 25,
                      .band_width = 5,
                      .point_count = 1,
                      .mandrel_name = "M.MND",
                      .type = 46};
  ASSERT_TRUE(RHED(session, pay, header, nullptr));
  int status = 0;
  write_pay_record(session, pay, eye, fibre, direction, normal, 0, 46, status);
  ASSERT_TRUE(pay.commit());
  std::vector<std::string> lines;
  std::istringstream text(read_file("LONG.PAY"));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_GT(lines.at(lines.size() - 2).size(), 132u);

  ASSERT_EQ(read("LONG.PAY"), 0);
  // The comparison is exact, so the digits written must give back the same doubles, 3.0e-15
  // included. A reader that stopped at column 132 would lose the end of the normal.
  EXPECT_EQ(session.payout.path_xyz[1], fibre);
  EXPECT_EQ(session.payout.path_normal[1], normal);
  // The first record's direction becomes the circuit's start direction.
  EXPECT_EQ(session.payout.circuit_start_dir[1], direction);
}

TEST_F(PayoutReaderTest, HeaderOnlyModesLeaveThePointsAlone) {
  write_file("P.PAY", header("          3") + records(1, 3));
  session.payout.path_xyz[1] = {-1, -1, -1};
  EXPECT_EQ(read("P.PAY", kReadPayHeaderOnly), 0);
  // In this mode the table holds the stated count of 3 records, not the 6 slots a full load would
  // give.
  EXPECT_EQ(session.payout.circuit_table[1].count, 3);
  EXPECT_EQ(session.payout.path_xyz[1], (Vec3{-1, -1, -1}));

  session.program.payout_file_name = "P.PAY";
  RecordReader channel;
  EXPECT_EQ(read_pay(session, kReadPayKeepOpen, channel), 0);
  std::string line;
  ASSERT_EQ(read_pay_line(channel, line), ReadStatus::ok);
  EXPECT_EQ(line, " 1 0 50 1 0 0");
}

TEST_F(PayoutReaderTest, FindsTheFileByItsNameIgnoringCaseAndLeadingBlanks) {
  copy_fixture("type15_pipe.pay");
  EXPECT_EQ(read("   TYPE15_PIPE.PAY"), 0);
  // The leading blanks are gone from the name kept, but its case stays as asked for, not as on the
  // disk.
  EXPECT_EQ(session.program.payout_file_name, "TYPE15_PIPE.PAY");
  EXPECT_EQ(session.payout.circuit_table[1].count, 6);
}

TEST_F(PayoutReaderTest, HeaderVariablesJoinThoseAlreadySet) {
  // Set before the read: a reader that emptied the variables first would lose the 3.
  pay_var_set_int(session, 1, "$BAND-PAT-NO=xxx", "(i0)", 3);
  copy_fixture("type15_pipe.pay");
  ASSERT_EQ(read("type15_pipe.pay"), 0);
  int status = 0;
  int pattern = 0;
  get_reapay_var(session, "BAND-PAT-NO", status, pattern);
  EXPECT_EQ(pattern, 3);
  double radius = 0;
  get_reapay_var(session, "PW-MANDREL-RAD", status, radius);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(radius, 50);
  EXPECT_EQ(session.program.header_var_add_flag, 0);
}

TEST_F(PayoutReaderTest, PayoutViewsApplyTheMandrelsTransform) {
  write_file("T.PAY", header("          1") + records(1, 1));
  session.mandrel.mesh_mandrel = 1;
  session.mandrel.pay_transform_on = 1;
  // The nine numbers run column by column: the last three say where Z goes, so a fibre point at Z
  // 50 lands at Y -50.
  session.mandrel.pay_transform = {1, 0, 0, 0, 0, 1, 0, -1, 0};  // (x, y, z) -> (x, -z, y)
  session.program.display_mode = 2;
  ASSERT_EQ(read("T.PAY"), 0);
  // Display mode 2 leaves the point as the file has it, although the transform is switched on.
  EXPECT_EQ(session.payout.path_xyz[1], (Vec3{1, 0, 50}));
  session.program.display_mode = 4;
  ASSERT_EQ(read("T.PAY"), 0);
  EXPECT_EQ(session.payout.path_xyz[1], (Vec3{1, -50, 0}));
  // The eye is turned along with its fibre point: (0, 0, 80) becomes (0, -80, 0).
  EXPECT_EQ(session.payout.path_xyz[2], (Vec3{0, -80, 0}));
}

}  // namespace
}  // namespace wyndra
