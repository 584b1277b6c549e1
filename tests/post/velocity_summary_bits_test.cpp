#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <vector>

#include "../support/scratch_folder.h"
#include "../support/temporary_folder.h"
#include "post/run/velocity_spill.h"
#include "post_run_fixture.h"

namespace wyndra {
namespace {

class VelocitySummaryBits : public testing::PostRunFixture {};

// The summary taken as the records go out, block by block, and of those
// still in memory, has the bits that comparing every fraction one after
// another in record order gives: drawn at random from values that test the
// comparisons (both zeros, not a number, infinities, denormals, ties).
TEST_F(VelocitySummaryBits, MatchesComparingEveryFractionInOrder) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double pool[] = {0.0,  -0.0, nan,  inf,   -inf,   4.9e-324, -4.9e-324, 1.0,
                         -1.0, 0.5,  -0.5, 1e300, -1e300, 2.5e-308, 0.1,       -0.1};
  unsigned state = 99;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  const int block = static_cast<int>(kVelocityRecordsInMemory);
  // How many records, and how often a fraction is a special value (1 in n).
  const std::array<int, 2> shapes[] = {
      {3 * block + 11, 4}, {block, 2}, {2 * block + 1, 50}, {block / 2, 3}, {5 * block, 10000}};
  for (const auto& [count, one_in] : shapes) {
    SCOPED_TRACE(count);
    for (int kind = 0; kind < 4; ++kind) {
      SCOPED_TRACE(kind);
      testing::ScratchFolder temporary;
      testing::TemporaryFolderOverride override_tmp(temporary.path() / "tmp");
      VelocityScratch& scratch = session.post.feed.velocity_scratch;
      scratch.open = true;
      double want_max = -1;
      double want_min = 1;
      double time = 0;
      double last_time = 0;
      for (int i = 0; i < count; ++i) {
        last_time = time;
        VelocityRecord r{time, 0.5, {}};
        for (double& f : r.speed_fractions) {
          const unsigned u = next();
          // kind 0: any value; 1: none positive; 2: none negative; 3: zeros only.
          f = static_cast<int>(u % static_cast<unsigned>(one_in)) == 0
                  ? pool[(u >> 12) % std::size(pool)]
                  : static_cast<double>(u % 20001) / 10000.0 - 1.0;
          if (kind == 1 && f > 0) f = -f;
          if (kind == 2 && f < 0) f = -f;
          if (kind == 3) f = u % 3 == 0 ? -0.0 : 0.0;
        }
        for (const double f : r.speed_fractions) {
          want_max = std::max(want_max, f);
          want_min = std::min(want_min, f);
        }
        scratch.records.push_back(r);
        spill_velocity_records(session);
        time += r.move_time;
      }
      const VelocitySummary summary = velocity_summary(session);
      EXPECT_EQ(summary.count, count);
      EXPECT_EQ(summary.last_time_before, last_time);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(summary.v_max),
                std::bit_cast<std::uint64_t>(want_max));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(summary.v_min),
                std::bit_cast<std::uint64_t>(want_min));
      scratch.close();
      session.post.run.velocity_spill.remove();
      session.post.run.velocity_spilled = 0;
      session.post.run.velocity_spilled_summary = {};
    }
  }
}

// A fraction that is not a number, last of its block on the axis that holds
// the block's largest or smallest fraction, does not take that extreme away.
TEST_F(VelocitySummaryBits, ANumberLastInABlockDoesNotLoseTheExtreme) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int block = static_cast<int>(kVelocityRecordsInMemory);
  for (const bool spilled : {true, false}) {
    SCOPED_TRACE(spilled);
    testing::ScratchFolder temporary;
    testing::TemporaryFolderOverride override_tmp(temporary.path() / "tmp");
    VelocityScratch& scratch = session.post.feed.velocity_scratch;
    scratch.open = true;
    const int count = spilled ? block : 3;
    for (int i = 0; i < count; ++i) {
      const bool last = i == count - 1;
      scratch.records.push_back(
          {i * 1.0,
           1.0,
           {last ? nan : (i == 0 ? 0.9 : 0.1), last ? nan : (i == 0 ? -0.7 : -0.2), 0, 0, 0, 0}});
    }
    spill_velocity_records(session);
    EXPECT_EQ(session.post.run.velocity_spilled, spilled ? block : 0);
    const VelocitySummary summary = velocity_summary(session);
    EXPECT_EQ(summary.count, count);
    EXPECT_EQ(summary.v_max, 0.9);
    EXPECT_EQ(summary.v_min, -0.7);
    scratch.close();
    session.post.run.velocity_spill.remove();
    session.post.run.velocity_spilled = 0;
    session.post.run.velocity_spilled_summary = {};
  }
}

// Records are taken two at a time: whichever record holds the extreme, the
// first, the one in the middle or the last of an odd count, in memory or
// after a spilled block, the summary finds it. Each run is a table row of
// its record count and the record that holds the largest and the smallest
// fraction; the others lie between them.
TEST_F(VelocitySummaryBits, TheExtremeIsFoundInWhicheverRecordHoldsIt) {
  const int block = static_cast<int>(kVelocityRecordsInMemory);
  struct Row {
    int count;
    int extreme_at;
  };
  const Row rows[] = {{1, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 2}, {4, 3}, {5, 4}, {7, 6}};
  for (const int spilled : {0, block}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(::testing::Message() << row.count << " records after " << spilled
                                        << ", the extreme in record " << row.extreme_at);
      testing::ScratchFolder temporary;
      testing::TemporaryFolderOverride override_tmp(temporary.path() / "tmp");
      VelocityScratch& scratch = session.post.feed.velocity_scratch;
      scratch.open = true;
      for (int i = 0; i < spilled; ++i)
        scratch.records.push_back({i * 1.0, 1.0, {0.25, -0.25, 0, 0, 0, 0}});
      spill_velocity_records(session);
      for (int i = 0; i < row.count; ++i) {
        const bool extreme = i == row.extreme_at;
        scratch.records.push_back({(spilled + i) * 1.0,
                                   1.0,
                                   {0.5, -0.5, 0, 0, extreme ? 0.75 : 0.5, extreme ? -0.625 : 0}});
      }
      const VelocitySummary summary = velocity_summary(session);
      EXPECT_EQ(summary.count, spilled + row.count);
      EXPECT_EQ(summary.v_max, 0.75);
      EXPECT_EQ(summary.v_min, -0.625);
      scratch.close();
      session.post.run.velocity_spill.remove();
      session.post.run.velocity_spilled = 0;
      session.post.run.velocity_spilled_summary = {};
    }
  }
}

// A block that did not go out whole leaves the summary as it stood before
// it: its records are not drawn, so they do not set the graph's scale.
TEST_F(VelocitySummaryBits, ABlockThatDidNotGoOutLeavesTheSummary) {
  const int block = static_cast<int>(kVelocityRecordsInMemory);
  // Room in the temporary folder for the first block, not for the second: a
  // block packs a move time and two fractions a record, its times running on.
  testing::ScratchFolder temporary;
  testing::TemporaryFolderOverride override_tmp(temporary.path() / "tmp");
  host.disk.fill_after((temporary.path() / "tmp").string(), 4 * block * 8);
  VelocityScratch& scratch = session.post.feed.velocity_scratch;
  scratch.open = true;
  double time = 0;
  for (int i = 0; i < 2 * block + 5; ++i) {
    const bool second = i >= block && i < 2 * block;
    scratch.records.push_back({time, 1.0, {second ? 0.9 : 0.5, second ? -0.9 : -0.25, 0, 0, 0, 0}});
    spill_velocity_records(session);
    time += 1.0;
  }
  ASSERT_TRUE(session.post.run.velocity_spill.failed());
  EXPECT_EQ(session.post.run.velocity_spilled, block);
  const VelocitySummary summary = velocity_summary(session);
  EXPECT_EQ(summary.count, block + 5);
  EXPECT_EQ(summary.v_max, 0.5);
  EXPECT_EQ(summary.v_min, -0.25);
  EXPECT_EQ(summary.last_time_before, time - 1.0);
}

}  // namespace
}  // namespace wyndra
