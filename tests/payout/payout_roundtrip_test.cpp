/*
 * Runs each golden payout through the payout reader and, in the second test, on through the
 * writers. The first test loads a whole file and compares the header values and path arrays in the
 * session with the golden ones. The second rebuilds the header from the session, passes the body
 * records through one by one and expects the same text again. Each payout gets its own session,
 * and its fixture must be copied before read_pay is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "base/free_form.h"
#include "base/header_variables.h"
#include "base/record_reader.h"
#include "golden_payouts.h"
#include "payout/payout_reader.h"
#include "payout/payout_stream.h"
#include "payout/payout_types.h"
#include "payout_file_fixture.h"

namespace wyndra {
namespace {

using testing::GoldenIncrement;
using testing::GoldenPayout;
using testing::GoldenPoint;

// Fields written E13.5 keep five significant digits, G0.7 seven.
constexpr double kEyeTolerance = 1e-5;
constexpr double kDirectionTolerance = 5e-7;

void expect_near(const Vec3& actual, const Vec3& expected, double tolerance) {
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(actual[i], expected[i], tolerance * std::max(1.0, std::abs(expected[i])))
        << "component " << i;
  }
}

class PayoutRoundTripTest : public testing::PayoutFileFixture {
 protected:
  // A fresh session for each payout, on a cylinder of radius 50.
  std::unique_ptr<Session> fresh_session() {
    auto s = std::make_unique<Session>(host);
    // The normals expected in the first test divide by this radius of 50, so the two must change
    // together.
    s->mandrel.MAN[0] = {-10, 50};
    s->mandrel.MAN[1] = {200, 50};
    s->mandrel.NOPNT = 2;
    return s;
  }
};

TEST_F(PayoutRoundTripTest, EachGoldenPayoutReadsBackToItsValues) {
  for (const GoldenPayout& g : testing::golden_payouts()) {
    SCOPED_TRACE(g.file);
    auto s = fresh_session();
    // The pipe is read as on a mesh mandrel, where six-value records get no normal.
    s->mandrel.mesh_mandrel = g.header.type == 15 ? 1 : 0;
    copy_fixture(g.file);
    s->program.payout_file_name = g.file;
    ASSERT_EQ(read_pay(*s, kReadPayAll), 0);

    EXPECT_EQ(s->payout.payout_type, g.header.type);
    // The golden name counts up to its first blank; without one, find gives npos and substr keeps
    // the whole name.
    EXPECT_EQ(s->mandrel.mandrel_file_name,
              std::string(g.header.mandrel_name.substr(0, g.header.mandrel_name.find(' '))));
    EXPECT_EQ(s->payout.no_passes, g.header.no_passes);
    EXPECT_EQ(s->mandrel.NOELEM, g.elements_written);
    EXPECT_DOUBLE_EQ(s->payout.file.payout_clearance, g.header.clearance);
    EXPECT_FLOAT_EQ(s->payout.band_width, g.header.band_width);
    EXPECT_FLOAT_EQ(s->payout.file.payout_angt, g.header.angt);

    const bool third = *payout_type_has(kThirdVector, g.header.type);
    // Slots start at 1 and each point or increment takes two, so the third one sits in slots 5 and
    // 6. Items of other kinds take none.
    int slot = 1;
    std::array<double, 6> sums{};
    for (const auto& item : g.body) {
      if (const auto* p = std::get_if<GoldenPoint>(&item)) {
        EXPECT_EQ(s->payout.path_xyz[slot], p->fibre) << "slot " << slot;
        expect_near(s->payout.path_xyz[slot + 1], p->eye, kEyeTolerance);
        if (third) {
          expect_near(s->payout.path_normal[slot], p->third, kDirectionTolerance);
        } else if (s->mandrel.mesh_mandrel == 0) {
          // On the cylinder the normal points straight out from the axis: a fibre point (x, 30,
          // 40) gives (0, 0.6, 0.8).
          expect_near(s->payout.path_normal[slot], {0, p->fibre[1] / 50, p->fibre[2] / 50}, 1e-12);
        } else {
          EXPECT_EQ(s->payout.path_normal[slot], (Vec3{0, 0, 0}));
        }
        if (slot == 1)
          expect_near(s->payout.circuit_start_dir[1], p->direction, kDirectionTolerance);
        slot += 2;
      } else if (const auto* inc = std::get_if<GoldenIncrement>(&item)) {
        const auto& d = inc->increments;
        // An increment shares the arrays with points: its feed goes where a normal's X would be,
        // its six values into two path slots.
        EXPECT_EQ(s->payout.path_normal[slot][0], inc->feed);
        EXPECT_EQ(s->payout.path_xyz[slot], (Vec3{d[0], d[1], d[2]}));
        EXPECT_EQ(s->payout.path_xyz[slot + 1], (Vec3{d[3], d[4], d[5]}));
        // Added in file order, because the sums are compared exactly below and rounding depends on
        // the order of addition.
        for (std::size_t i = 0; i < 6; ++i) sums[i] += d[i];
        slot += 2;
      }
    }
    EXPECT_EQ(s->payout.path_count, 1);
    EXPECT_EQ(s->payout.circuit_table[1].first, 1);
    // After three items slot is 7 and the count is 6, two entries for each item.
    EXPECT_EQ(s->payout.circuit_table[1].count, slot - 1);
    if (g.header.type == kIncrementsPayoutType) {
      EXPECT_EQ(s->payout.file.increment_sums, sums);
    }
  }
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

// Reads a golden payout record by record and writes it again through the
// writers, as the increments and combined-winding editors do.
TEST_F(PayoutRoundTripTest, EachGoldenPayoutWritesAgainIdentically) {
  for (const GoldenPayout& g : testing::golden_payouts()) {
    SCOPED_TRACE(g.file);
    auto s = fresh_session();
    if (g.header.type == 46) testing::set_test_material(*s);
    copy_fixture(g.file);
    s->program.payout_file_name = g.file;
    RecordReader channel;
    // The channel has to stay open after this read, since the loop below takes the body records
    // from it.
    ASSERT_EQ(read_pay(*s, kReadPayKeepOpen, channel), 0);
    ASSERT_TRUE(channel.is_open());

    const int type = s->payout.payout_type;
    int status = 0;
    double total_length = 0;
    get_reapay_var(*s, "TOT-FIB-LEN", status, total_length);
    ASSERT_EQ(status, 0);
    // The length per circuit is the total over the passes, 1200 over 4 giving 300; max keeps a
    // count of zero from dividing by zero.
    PayoutHeader header{.no_passes = s->payout.no_passes,
                        .clearance = s->payout.file.payout_clearance,
                        .band_width = s->payout.band_width,
                        .angt = s->payout.file.payout_angt,
                        .point_count = s->payout.circuit_table[1].count,
                        .mandrel_name = s->mandrel.mandrel_file_name,
                        .type = type,
                        .circuit_fibre_length = total_length / std::max(1, s->payout.no_passes)};
    FileSave out(*s);
    ASSERT_TRUE(out.open("AGAIN.PAY"));
    ASSERT_TRUE(RHED(*s, out, header, nullptr));

    long line_counter = 0;
    std::string_view view;
    // A read error ends this loop just as the end of the file does; records lost that way show up
    // in the final comparison.
    while (channel.read_record(view) == ReadStatus::ok) {
      // Copied so that the text stays valid while parse_pay_record reads the channel again.
      const std::string record(view);
      if (record.starts_with("ANR")) {
        write_annotation_record(out, record);
      } else if (type == kIncrementsPayoutType) {
        int item = 0;
        double feed = 0;
        std::array<double, 6> d{};
        ASSERT_EQ(parse_free_form(record, item, feed, d[0], d[1], d[2], d[3], d[4], d[5]),
                  ReadStatus::ok);
        write_increment_line(*s, out, item, feed, d);
      } else {
        PayRecord r;
        // Takes the point's second line from the channel itself, so one turn of the loop uses up
        // two records.
        ASSERT_EQ(parse_pay_record(*s, line_counter, channel, record, type, r), 0);
        write_pay_record(*s, out, r.eye, r.fibre, r.direction, r.third, r.running_length, type,
                         status);
      }
    }
    // Committed before reading back, so that the comparison sees the finished file.
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(read_file("AGAIN.PAY"), testing::ScratchFolder::read(testing::payout_data(g.file)));
  }
}

}  // namespace
}  // namespace wyndra
