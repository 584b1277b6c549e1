/*
 * Sends headers, records, increments and annotations through the payout writers into files of a
 * scratch folder, then compares the bytes, the message boxes and the session with what is
 * expected. A FileSave is opened by name, handed to the writers and committed before the file is
 * read back under that name. The fixture's session carries state between these steps: NOELEM, the
 * material data and the header variables are in place before RHED runs, and RHED may itself change
 * NOELEM. Expected text comes from golden files, from literals or from parsing the written lines
 * again.
 */
#include "payout/payout_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <variant>

#include "base/free_form.h"
#include "base/header_variables.h"
#include "golden_payouts.h"
#include "payout/payout_types.h"
#include "payout_file_fixture.h"

namespace wyndra {
namespace {

using testing::GoldenIncrement;
using testing::GoldenPayout;
using testing::GoldenPoint;

class PayoutWriterTest : public testing::PayoutFileFixture {
 protected:
  // Writes a golden payout through the writers, as its generator would.
  void write_golden(const GoldenPayout& g, const std::string& name) {
    // NOELEM goes in before prepare, so that a golden payout's own preparation can still replace
    // it, and before RHED, which may raise it.
    session.mandrel.NOELEM = g.elements_per_rev;
    if (g.prepare) g.prepare(session);
    FileSave pay(session);
    // A failed ASSERT leaves only this helper, not the test that called it, so the golden loop
    // still makes its comparisons and reports them under the name of the golden file.
    ASSERT_TRUE(pay.open(name));
    ASSERT_TRUE(RHED(session, pay, g.header, nullptr));
    for (const auto& item : g.body) {
      // The order of the body is the order of the file. Whatever is neither text nor a point must
      // be a GoldenIncrement, as std::get throws for anything else.
      if (const auto* text = std::get_if<std::string>(&item)) {
        write_annotation_record(pay, *text);
      } else if (const auto* p = std::get_if<GoldenPoint>(&item)) {
        // Failure comes back through status, so each point starts from 0 and is checked before the
        // next item is written.
        int status = 0;
        write_pay_record(session, pay, p->eye, p->fibre, p->direction, p->third, p->running_length,
                         g.header.type, status);
        ASSERT_EQ(status, 0);
      } else {
        const auto& inc = std::get<GoldenIncrement>(item);
        write_increment_line(session, pay, inc.item, inc.feed, inc.increments);
      }
    }
    ASSERT_TRUE(pay.commit());
  }
};

TEST_F(PayoutWriterTest, WritesEachGoldenPayoutByteForByte) {
  for (const GoldenPayout& g : testing::golden_payouts()) {
    SCOPED_TRACE(g.file);
    // One session serves all the golden payouts. The count and the material data are cleared so
    // that nothing left by one payout shows up in the next, whose bytes must not depend on the
    // order of the list.
    session.program.reapay_count = 0;
    session.payout.material_data = {};
    write_golden(g, "OUT.PAY");
    EXPECT_EQ(read_file("OUT.PAY"), testing::ScratchFolder::read(testing::payout_data(g.file)));
    // The element count left in the session is compared too, since RHED can change it and the file
    // alone would not show what later code finds there.
    EXPECT_EQ(session.mandrel.NOELEM, g.elements_written);
  }
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

TEST_F(PayoutWriterTest, RefusesTypesThatMayNotHeadAPayout) {
  ASSERT_TRUE(session.program.log.open((folder / "wyndra.log").string()));
  for (int type : {12, 39, 44, 45, 48}) {
    // Boxes pile up in the host, so they are cleared for each type. Otherwise message 232 from
    // type 12 would satisfy the check for type 39.
    host.dialog_host.boxes.clear();
    FileSave pay(session);
    ASSERT_TRUE(pay.open("BAD.PAY"));
    PayoutHeader header{.point_count = 1, .mandrel_name = "M.MND", .type = type};
    EXPECT_FALSE(RHED(session, pay, header, nullptr));
    // Refusing a header does not spoil the FileSave: the commit still succeeds and gives an empty
    // file, which shows that RHED wrote nothing before it returned false.
    ASSERT_TRUE(pay.commit());
    EXPECT_EQ(read_file("BAD.PAY"), "") << type;
    EXPECT_TRUE(message_shown(232)) << type;
  }
  // The log is closed before it is read, so that its lines are in the file. The number is searched
  // with its leading blanks, which are part of the expected format.
  session.program.log.close();
  EXPECT_NE(read_file("wyndra.log").find(" RHED: INVALID ifLAG=          45"), std::string::npos);
}

TEST_F(PayoutWriterTest, CircuitCountsOutsideTheirFieldWriteNothing) {
  // The parameter record holds the count in five characters: a count that
  // would come out as asterisks leaves the file empty, with message 868.
  struct Case {
    int circuits;
    bool written;
  };
  // The sign takes one of the five characters, so the limits are not symmetric: 99999 and -9999
  // just fit, while 100000 and -10000 need six. The last case is the largest 32-bit int.
  for (const Case c : {Case{99999, true}, Case{100000, false}, Case{-9999, true},
                       Case{-10000, false}, Case{2147483647, false}}) {
    host.dialog_host.boxes.clear();
    FileSave pay(session);
    ASSERT_TRUE(pay.open("N.PAY"));
    PayoutHeader header{
        .no_passes = c.circuits, .point_count = 0, .mandrel_name = "M.MND", .type = 15};
    EXPECT_EQ(RHED(session, pay, header, nullptr), c.written) << c.circuits;
    ASSERT_TRUE(pay.commit());
    const std::string text = read_file("N.PAY");
    EXPECT_EQ(text.empty(), !c.written) << c.circuits;
    EXPECT_EQ(text.find('*'), std::string::npos) << c.circuits;
    // A count the field cannot hold is refused with it, as too many or too
    // few.
    const std::string refused =
        c.circuits > 99999
            ? get_message_utf8(session, 868) + ": " + std::to_string(c.circuits)
            : "Too few circuits, a payout file holds at least -9999: " + std::to_string(c.circuits);
    // This has to be an ASSERT, because boxes[0] is read below and exists only if exactly one box
    // was shown.
    ASSERT_EQ(host.dialog_host.boxes.size(), c.written ? 0u : 1u) << c.circuits;
    if (!c.written) {
      EXPECT_EQ(host.dialog_host.boxes[0].text, refused) << c.circuits;
    }
  }
}

TEST_F(PayoutWriterTest, MassKeysNeedPassesAndFibreData) {
  // The material supplies the fibre data behind $FIBER-TEX. With it in place, the zero pass count
  // is what is left to keep the mass keys out.
  testing::set_test_material(session);
  FileSave pay(session);
  ASSERT_TRUE(pay.open("P.PAY"));
  PayoutHeader header{.no_passes = 0,
                      .clearance = 1,
                      .band_width = 1,
                      .point_count = 0,
                      .mandrel_name = "M.MND",
                      .type = 15,
                      .circuit_fibre_length = 80};
  ASSERT_TRUE(RHED(session, pay, header, nullptr));
  ASSERT_TRUE(pay.commit());
  const std::string text = read_file("P.PAY");
  // No passes: the length counts one circuit, and there is no mass at all.
  EXPECT_NE(text.find("\n$TOT-FIB-LEN=80.000\n"), std::string::npos);
  EXPECT_NE(text.find("\n$FIBER-TEX=2400.000\n"), std::string::npos);
  // The search text is a prefix, so this one check also rules out $MASS-FIBRE and $MASS-RESIN.
  EXPECT_EQ(text.find("$MASS"), std::string::npos);
}

TEST_F(PayoutWriterTest, WritesTheFibrePathHeaderBesideThePayout) {
  // Without a mesh the count has five characters and with one it has four, so 99999 and 9999 just
  // fill their fields, while 200000 and 10000 run on in full rather than turn into asterisks.
  // Types 22 and 40 leave the fibre file empty although RHED succeeds.
  struct Case {
    int type;
    int mesh;
    int count;
    const char* expected;
  } cases[] = {
      {47, 0, 5, "    47\n JOIN.MND\n    24\n    5\n"},
      {47, 1, 5, "    47\n JOIN.MND\n   1\n   1\n   5\n"},
      // Counts beyond their fields, up to the size of the fibre path store.
      {47, 0, 99999, "    47\n JOIN.MND\n    24\n99999\n"},
      {47, 0, 200000, "    47\n JOIN.MND\n    24\n200000\n"},
      {47, 1, 9999, "    47\n JOIN.MND\n   1\n   1\n9999\n"},
      {47, 1, 10000, "    47\n JOIN.MND\n   1\n   1\n10000\n"},
      {22, 1, 5, ""},
      {40, 0, 5, ""},
  };
  for (const Case& c : cases) {
    session.mandrel.NOELEM = 10;  // raised to 24 before it is written
    FileSave pay(session);
    FileSave fibre(session);
    ASSERT_TRUE(pay.open("J.PAY"));
    ASSERT_TRUE(fibre.open("J.FIB"));
    PayoutHeader header{
        .point_count = c.count, .mandrel_name = "JOIN.MND", .mesh_mandrel = c.mesh, .type = c.type};
    ASSERT_TRUE(RHED(session, pay, header, &fibre));
    // Only the fibre file is committed, as the payout beside it is not looked at here.
    ASSERT_TRUE(fibre.commit());
    EXPECT_EQ(read_file("J.FIB"), c.expected) << c.type << " mesh " << c.mesh;
  }
}

TEST_F(PayoutWriterTest, HeaderKeysReplaceTheGeneratorsOwnInPlace) {
  // RHED writes $MASS itself, so the 5.0 set here gives way to .000 but the key keeps its first
  // place. $BAND-PAT-NO is not among the header's keys and stays second with its 3. The header's
  // remaining keys follow these two.
  pay_var_set_real(session, 1, "$MASS=xxx", "(F0.3)", 5.0);
  pay_var_set_int(session, 1, "$BAND-PAT-NO=xxx", "(i0)", 3);
  FileSave pay(session);
  ASSERT_TRUE(pay.open("P.PAY"));
  PayoutHeader header{
      .clearance = 1, .band_width = 1, .point_count = 0, .mandrel_name = "M.MND", .type = 13};
  ASSERT_TRUE(RHED(session, pay, header, nullptr));
  ASSERT_TRUE(pay.commit());
  EXPECT_EQ(read_file("P.PAY"),
            "    13 0 0 0 0 0 0\n"
            " M.MND\n"
            "     0    24  0.100000E+01  0.100000E+01  0.000000E+00\n"
            "$MASS=.000\n"
            "$BAND-PAT-NO=3\n"
            "$PAY-VERSION=9.31\n"
            "$TOT-FIB-LEN=.000\n"
            "$MASS-FIBRE=.000\n"
            "$MASS-RESIN=.000\n"
            "          0\n");
}

// What the eye placement keeps of a record is what a reader of the record's two lines gets,
// bit for bit: for the usual magnitudes worked out without the text, beyond them from it.
TEST_F(PayoutWriterTest, TheKeptRecordIsWhatItsWrittenLinesReadBack) {
  struct Case {
    const char* what;
    Vec3 eye;
    Vec3 fibre;
    Vec3 direction;
    double running_length;
  };
  const double tiny = std::numeric_limits<double>::denorm_min();
  const Case cases[] = {
      {"helix point", {12.5, 61.23456789, -47.1}, {10, 38.9, -31.4}, {0.6, -0.48, 0.64}, 1234.5678},
      {"decimal ties of the eye and direction",
       {1.03125, 1024.125, -2.5},
       {1, 2, 3},
       {0.0078125, 0.5, -0.1234375},
       1.03125},
      {"roundings that carry",
       {99999.5, 9.99995, -0.999995},
       {0.1, 0.2, 0.3},
       {0.09999999996, 0.999999951, -0.0999999949},
       99999.96},
      {"zeros and signed zeros", {0, -0.0, 80}, {-0.0, 0, 50}, {1, -0.0, 0}, 0},
      {"eye beyond the short way",
       {123456.7, -2.5e7, 1e-19},
       {1e6, 4.9e-324, -3e300},
       {1e-12, -tiny, 1},
       2.5e30},
      {"third vector type", {50.5, 0.25, -80}, {49, 0, 50}, {0, 0.6, 0.8}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Line 1 with a third vector (type 14) or without (type 15).
    const int type = std::string_view(c.what) == "third vector type" ? 14 : 15;
    ASSERT_NE(JPID(session, kThirdVector, type), type == 15);
    FileSave pay(session);
    ASSERT_TRUE(pay.open("R.PAY"));
    int status = 0;
    write_pay_record(session, pay, c.eye, c.fibre, c.direction, {}, c.running_length, type, status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(pay.commit());
    const std::string text = read_file("R.PAY");
    const std::size_t end = text.find('\n');
    ASSERT_NE(end, std::string::npos);
    PayRecordValues expected;
    double free_length = 0;
    ASSERT_EQ(parse_free_form(std::string_view(text).substr(0, end), expected.fibre[0],
                              expected.fibre[1], expected.fibre[2], expected.direction[0],
                              expected.direction[1], expected.direction[2]),
              ReadStatus::ok);
    ASSERT_EQ(
        parse_free_form(std::string_view(text).substr(end + 1), expected.eye[0], expected.eye[1],
                        expected.eye[2], free_length, expected.running_length),
        ReadStatus::ok);
    std::string room;
    PayRecordValues kept;
    ASSERT_TRUE(pay_record_as_read(session, room, c.eye, c.fibre, c.direction, c.running_length,
                                   type, kept));
    // Comparing bytes tells -0.0 from 0.0, which == would call equal. It covers the whole struct,
    // so a field added to PayRecordValues must be filled on both sides, and padding would break
    // the test.
    EXPECT_EQ(std::memcmp(&kept, &expected, sizeof kept), 0)
        << "kept " << kept.eye[0] << " " << kept.eye[1] << " " << kept.eye[2] << " "
        << kept.direction[0] << " " << kept.direction[1] << " " << kept.direction[2] << " "
        << kept.running_length;
  }
}

TEST_F(PayoutWriterTest, AFailedWriteShowsMessage29AndFailsTheRecord) {
  // An earlier file under the same name is there so that the end of the test can show it survived.
  testing::ScratchFolder::write(folder / "P.PAY", "the earlier file\n");
  host.disk.fill_after(folder.str(), 100000);
  FileSave pay(session);
  // Message 29 takes its file name from the session, not from the FileSave, so the name is set in
  // both.
  session.program.payout_file_name = "P.PAY";
  ASSERT_TRUE(pay.open("P.PAY"));
  int status = 0;
  const Vec3 eye{0, 0, 80};
  const Vec3 fibre{0, 0, 50};
  const Vec3 direction{1, 0, 0};
  // The writer buffers; the failure shows once the buffer goes out.
  for (int i = 0; i < 100000 && status == 0; ++i) {
    // Many records go out before the 100000 bytes of disk are used up. The loop ends at the first
    // status other than 0, and its bound keeps the test finite if no failure is ever reported.
    write_pay_record(session, pay, eye, fibre, direction, {}, 0, 15, status);
  }
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(box_shown("Error writing to payout file P.PAY"));  // message 29, named
  EXPECT_FALSE(pay.commit());
  EXPECT_EQ(read_file("P.PAY"), "the earlier file\n");
  // One entry in the folder means that only P.PAY is left, with no partial output beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace wyndra
