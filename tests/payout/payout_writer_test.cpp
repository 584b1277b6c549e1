#include "payout/payout_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <variant>

#include "base/header_variables.h"
#include "golden_payouts.h"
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
    session.mandrel.NOELEM = g.elements_per_rev;
    if (g.prepare) g.prepare(session);
    FileSave pay(session);
    ASSERT_TRUE(pay.open(name));
    ASSERT_TRUE(RHED(session, pay, g.header, nullptr));
    for (const auto& item : g.body) {
      if (const auto* text = std::get_if<std::string>(&item)) {
        write_annotation_record(pay, *text);
      } else if (const auto* p = std::get_if<GoldenPoint>(&item)) {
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
    session.program.reapay_count = 0;
    session.payout.material_data = {};
    write_golden(g, "OUT.PAY");
    EXPECT_EQ(read_file("OUT.PAY"), testing::ScratchFolder::read(testing::payout_data(g.file)));
    EXPECT_EQ(session.mandrel.NOELEM, g.elements_written);
  }
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

TEST_F(PayoutWriterTest, RefusesTypesThatMayNotHeadAPayout) {
  ASSERT_TRUE(session.program.log.open((folder / "wyndra.log").string()));
  for (int type : {12, 39, 44, 45, 48}) {
    host.dialog_host.boxes.clear();
    FileSave pay(session);
    ASSERT_TRUE(pay.open("BAD.PAY"));
    PayoutHeader header{.point_count = 1, .mandrel_name = "M.MND", .type = type};
    EXPECT_FALSE(RHED(session, pay, header, nullptr));
    ASSERT_TRUE(pay.commit());
    EXPECT_EQ(read_file("BAD.PAY"), "") << type;
    EXPECT_TRUE(message_shown(232)) << type;
  }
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
    EXPECT_EQ(message_shown(868), !c.written) << c.circuits;
  }
}

TEST_F(PayoutWriterTest, MassKeysNeedPassesAndFibreData) {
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
  EXPECT_EQ(text.find("$MASS"), std::string::npos);
}

TEST_F(PayoutWriterTest, WritesTheFibrePathHeaderBesideThePayout) {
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
    ASSERT_TRUE(fibre.commit());
    EXPECT_EQ(read_file("J.FIB"), c.expected) << c.type << " mesh " << c.mesh;
  }
}

TEST_F(PayoutWriterTest, HeaderKeysReplaceTheGeneratorsOwnInPlace) {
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

TEST_F(PayoutWriterTest, AFailedWriteShowsMessage29AndFailsTheRecord) {
  testing::ScratchFolder::write(folder / "P.PAY", "the earlier file\n");
  host.disk.fill_after(folder.str(), 100000);
  FileSave pay(session);
  ASSERT_TRUE(pay.open("P.PAY"));
  int status = 0;
  const Vec3 eye{0, 0, 80};
  const Vec3 fibre{0, 0, 50};
  const Vec3 direction{1, 0, 0};
  // The writer buffers; the failure shows once the buffer goes out.
  for (int i = 0; i < 100000 && status == 0; ++i) {
    write_pay_record(session, pay, eye, fibre, direction, {}, 0, 15, status);
  }
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(message_shown(29));
  EXPECT_FALSE(pay.commit());
  EXPECT_EQ(read_file("P.PAY"), "the earlier file\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace wyndra
