#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>

#include "../support/folder_snapshot.h"
#include "../support/scratch_folder.h"
#include "../support/started_program.h"
#include "../support/temporary_folder.h"
#include "post/config/sm_text.h"
#include "post/graphs/velocity_graph.h"
#include "post/run/velocity_spill.h"
#include "post/templates/user_prompts.h"
#include "post_run_fixture.h"
#include "velocity_curves.h"

namespace wyndra {
namespace {

using platform::CanvasItem;
using platform::rgb;

class PostResults : public testing::PostRunFixture {
 protected:
  void type_answer(const std::string& text) {
    host.dialog_host.queue([text](platform::Dialog& d) {
      d.user_set_text(testing::kValueEntry, text);
      d.user_click(platform::id_ok);
    });
  }
  std::vector<const CanvasItem*> texts() {
    std::vector<const CanvasItem*> out;
    for (const auto& item : host.window.canvas().items())
      if (item.kind == CanvasItem::Kind::text) out.push_back(&item);
    return out;
  }
};

TEST_F(PostResults, UserPromptsKeepTheirAnswersAsTyped) {
  ASSERT_EQ(read_config("Prompts\n$USR-PRMT-ACTIVE-1=1\n$USR-PRMT-MSG-1=Batch number\n"
                        "$USR-PRMT-TYPE-1=2\n$USR-PRMT-ACTIVE-2=2\n$USR-PRMT-ACTIVE-3=1\n"
                        "$USR-PRMT-MSG-3=Tension\n$USR-PRMT-TYPE-3=1\n$USR-PRMT-ACTIVE-5=1\n"),
            0);
  session.post.sm.prompt_answers[1] = "kept";
  type_answer("4.5");  // not an integer: asked again
  type_answer("12");
  type_answer("abc");      // not a real: asked again
  type_answer("2.50 mm");  // the first item reads; the rest is kept
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
  ASSERT_EQ(ask_user_prompts(session), 0);
  const auto& answers = session.post.sm.prompt_answers;
  EXPECT_EQ(std::string(trim_right(answers[0])), "12");
  EXPECT_EQ(answers[1], "kept");
  EXPECT_EQ(std::string(trim_right(answers[2])), "2.50 mm");
  EXPECT_EQ(std::string(trim_right(answers[4])), "");  // a cancelled text prompt
  EXPECT_EQ(host.dialog_host.shown.size(), 5u);
  const auto written = host.text.lines();
  EXPECT_EQ(std::count(written.begin(), written.end(), "Invalid integer value"), 1);
  EXPECT_EQ(std::count(written.begin(), written.end(), "Invalid real value"), 1);

  // Cancel on a number prompt leaves the questions instead of asking forever.
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
  EXPECT_EQ(ask_user_prompts(session), -1);
}

TEST_F(PostResults, VelocityGraphDrawsEachAxisInItsColour) {
  host.window.canvas().client_size = {800, 500};
  VelocityScratch& scratch = session.post.feed.velocity_scratch;
  scratch.open = true;
  scratch.records = {{0.0, 1.0, {0.8, -0.5, 0, 0, 0, 0}},
                     {1.0, 1.0, {0.4, 0.2, 0, 0, 0, 0}},
                     {2.0, 1.0, {0.1, 0.1, 0, 0, 0, 0}}};
  velocity_graph(session);
  EXPECT_FALSE(scratch.open);
  const auto& items = host.window.canvas().items();
  std::vector<std::string> labels;
  for (const auto* item : texts()) labels.push_back(item->text);
  EXPECT_NE(std::find(labels.begin(), labels.end(), "  88.0%"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), " -55.0%"), labels.end());
  EXPECT_EQ(labels.front(), "Velocity% / Circuit Time (T) Graph  T(max) =   2.00     MINUTES");
  const platform::Colour colours[] = {rgb(255, 0, 0), rgb(0, 255, 0),   rgb(0, 0, 0),
                                      rgb(0, 0, 255), rgb(255, 0, 255), rgb(0, 255, 255)};
  for (const auto colour : colours)
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const CanvasItem& item) {
      return item.kind == CanvasItem::Kind::polyline && item.pen == colour &&
             item.points.size() >= 5;
    }));
  // Drawn in the top 40 % of the window.
  for (const auto& item : items)
    for (const auto& p : item.points) EXPECT_LE(p.y, 201);
}

// Each axis's curve keeps a few points a device column: it must cover the
// same pixels as the staircase of every record, drawn step by step here,
// across records that were set aside and read back.
TEST_F(PostResults, VelocityCurvesCoverEveryStepOfTheStaircase) {
  platform::Canvas& canvas = host.window.canvas();
  canvas.client_size = {640, 500};
  VelocityScratch& scratch = session.post.feed.velocity_scratch;
  scratch.open = true;
  std::vector<VelocityRecord> all;
  unsigned state = 12345;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) % 2001) / 1000.0 - 1.0;  // -1 .. 1
  };
  double time = 0;
  for (int i = 0; i < 9000; ++i) {
    // Mostly short moves, many to a column, now and then one across several.
    const double move = i % 997 == 0 ? 40.0 : 0.01 + 0.05 * (next() + 1.0);
    VelocityRecord r{time, move, {}};
    for (std::size_t k = 0; k < 6; ++k)
      r.speed_fractions[k] = k == 2 ? 0.25 : k == 3 ? std::round(next() * 4) / 4 : next();
    all.push_back(r);
    scratch.records.push_back(r);
    spill_velocity_records(session);
    time += move;
  }
  velocity_graph(session);

  // The graph spans T(max) from -5 % to 105 % as 0 to 100, in thousandths.
  const double t_max = all.back().time_before;
  const double s = 100.0 / (1.05 * t_max + 0.05 * t_max);
  const auto units = [](double v) { return std::trunc(1000.0 * v); };
  const std::vector<const CanvasItem*> curves = testing::velocity_curves(canvas);
  ASSERT_EQ(curves.size(), 6u);
  for (std::size_t k = 0; k < 6; ++k) {
    std::vector<platform::Point> steps{
        canvas.to_device(units(s * all[0].time_before), units(all[0].speed_fractions[k]))};
    for (std::size_t i = 1; i < all.size(); ++i) {
      const double x = units(s * (all[i - 1].time_before + all[i - 1].move_time));
      steps.push_back(canvas.to_device(x, units(all[i - 1].speed_fractions[k])));
      steps.push_back(canvas.to_device(x, units(all[i].speed_fractions[k])));
    }
    const std::vector<platform::Point>& drawn = curves[k]->points;
    EXPECT_EQ(drawn.front(), steps.front()) << k;
    EXPECT_EQ(drawn.back(), steps.back()) << k;
    // Per device column: the lowest and highest pixel, and at most four points.
    const auto extent = [](const std::vector<platform::Point>& points) {
      std::map<int, std::array<int, 3>> columns;  // lowest, highest, count
      for (const platform::Point& p : points) {
        auto [it, fresh] = columns.try_emplace(p.x, std::array<int, 3>{p.y, p.y, 0});
        it->second[0] = std::min(it->second[0], p.y);
        it->second[1] = std::max(it->second[1], p.y);
        ++it->second[2];
      }
      return columns;
    };
    const auto want = extent(steps);
    const auto got = extent(drawn);
    ASSERT_EQ(got.size(), want.size()) << k;
    for (const auto& [column, range] : want) {
      const auto& have = got.at(column);
      EXPECT_EQ(have[0], range[0]) << "axis " << k << " column " << column;
      EXPECT_EQ(have[1], range[1]) << "axis " << k << " column " << column;
      EXPECT_LE(have[2], 4) << "axis " << k << " column " << column;
    }
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end(),
                               [](const auto& a, const auto& b) { return a.x < b.x; }));
  }
  EXPECT_TRUE(host.text.lines().empty());
}

// The temporary folder of one test: TMPDIR points at a fresh folder while
// it lives.
class TemporaryFolder {
 public:
  const testing::ScratchFolder& folder() const { return folder_; }

 private:
  testing::ScratchFolder folder_;
  testing::TemporaryFolderOverride override_{folder_.path()};
};

// Records moved out of memory go to the temporary folder, never beside the
// program: where that folder's disk fills they are not drawn as if the ones
// after them followed on, and the graph says it lacks them; a full disk
// under the program's folder loses none of them.
TEST_F(PostResults, VelocityRecordsLostToAFullTemporaryFolderAreTold) {
  struct Case {
    const char* what;
    bool temporary_fills;  // else the program's folder fills
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"the temporary folder fills",
       true,
       {"Velocity graph incomplete: its records set aside in the temporary folder did not write "
        "or read whole"}},
      {"the program's folder fills", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder temporary;
    host.text = platform::fake::FakeTextWindow();
    host.disk = platform::fake::FakeFileSystem();
    host.window.canvas().client_size = {800, 500};
    host.disk.fill_after(c.temporary_fills ? temporary.folder().str() : folder().string(), 1000);
    VelocityScratch& scratch = session.post.feed.velocity_scratch;
    scratch.open = true;
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 4096; ++i)
        scratch.records.push_back({i * 1.0, 1.0, {0.5, 0.5, 0, 0, 0, 0}});
      spill_velocity_records(session);
    }
    if (!c.temporary_fills) EXPECT_EQ(session.post.run.velocity_spilled, 2 * 4096);
    scratch.records = {{0.0, 1.0, {0.8, -0.5, 0, 0, 0, 0}}, {1.0, 1.0, {0.4, 0.2, 0, 0, 0, 0}}};
    velocity_graph(session);
    EXPECT_EQ(host.text.lines(), c.told);
    EXPECT_EQ(host.disk.faults > 0, c.temporary_fills);
    EXPECT_TRUE(std::filesystem::is_empty(temporary.folder().path()));
  }
}

// Records set aside in the temporary folder come back bit for bit, across
// blocks of every kind: times that run on from the record before and times
// that start again, axes that stand still (+0) in a block, a -0, tiny and
// large fractions. While they are out neither the program's folder nor the
// temporary folder holds a file a killed run could leave behind.
TEST_F(PostResults, VelocityRecordsComeBackFromTheTemporaryFolderBitForBit) {
  TemporaryFolder temporary;
  const auto before = testing::folder_snapshot(folder());
  VelocityScratch& scratch = session.post.feed.velocity_scratch;
  scratch.open = true;
  std::vector<VelocityRecord> all;
  unsigned state = 777;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>(state >> 8) / 16777216.0 * 2.0 - 1.0;  // -1 .. 1
  };
  const int count = 3 * static_cast<int>(kVelocityRecordsInMemory) + 123;
  double time = 0;
  for (int i = 0; i < count; ++i) {
    const int block = i / static_cast<int>(kVelocityRecordsInMemory);
    VelocityRecord r{};
    if (block == 1 && i % 1000 == 17) time = 0;  // a new payout file starts its times again
    if (block == 2 && i % 7 == 0)
      time = std::nextafter(time, 1e300);  // not the sum of the one before
    r.time_before = time;
    r.move_time = 1e-3 + std::fabs(next()) / 3.0;
    for (std::size_t k = 0; k < 4; ++k) r.speed_fractions[k] = next();
    if (block == 1 && i % 500 == 3) r.speed_fractions[4] = -0.0;
    if (block == 2) r.speed_fractions[4] = 4.9e-324 * (i % 3);
    if (block == 2) r.speed_fractions[5] = next() * 1e6;
    all.push_back(r);
    scratch.records.push_back(r);
    spill_velocity_records(session);
    time += r.move_time;
    if (i == count / 2) {
      EXPECT_GT(session.post.run.velocity_spilled, 0);
      EXPECT_EQ(testing::folder_snapshot(folder()), before);
      EXPECT_TRUE(std::filesystem::is_empty(temporary.folder().path()));
    }
  }
  ASSERT_EQ(session.post.run.velocity_spilled, 3 * static_cast<long>(kVelocityRecordsInMemory));

  std::vector<VelocityRecord> back;
  std::vector<std::size_t> block_sizes;
  const bool whole = for_each_velocity_block(session, [&](std::span<const VelocityRecord> block) {
    back.insert(back.end(), block.begin(), block.end());
    block_sizes.push_back(block.size());
  });
  EXPECT_TRUE(whole);
  ASSERT_EQ(back.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    ASSERT_EQ(std::memcmp(&back[i], &all[i], sizeof(VelocityRecord)), 0) << "record " << i;
  EXPECT_EQ(block_sizes.back(), 123u);  // those still in memory, last
  const VelocitySummary summary = velocity_summary(session);
  EXPECT_EQ(summary.count, count);
  EXPECT_EQ(summary.last_time_before, all.back().time_before);
  velocity_graph(session);
  EXPECT_TRUE(host.text.lines().empty());
  EXPECT_EQ(session.post.run.velocity_spilled, 0);
  EXPECT_TRUE(std::filesystem::is_empty(temporary.folder().path()));
}

// Each block carries only the axes that move in it, and only the times that
// do not run on: a table of blocks whose axes are the first ones and
// blocks whose axes are not, with times that run on
// and times that start again, each back bit for bit in its place.
TEST_F(PostResults, VelocityBlocksOfEveryAxisSetComeBackBitForBit) {
  struct Case {
    const char* what;
    unsigned axes;               // bit k: axis k holds a value other than +0
    bool run_on;                 // each time is the one before plus its move time
    unsigned negative_zero = 0;  // bit k: axis k is -0 in every record
  };
  const Case cases[] = {
      {"first four axes, times running on", 0x0Fu, true},
      {"first four axes, times starting again", 0x0Fu, false},
      {"no axis moves", 0x00u, true},
      {"first axis alone", 0x01u, false},
      {"all six axes", 0x3Fu, true},
      {"first five axes", 0x1Fu, false},
      {"second and fourth axes", 0x0Au, true},
      {"last axis alone", 0x20u, false},
      {"first three and the fifth", 0x17u, true},
      {"first two axes, times starting again", 0x03u, false},
      {"first three axes, times running on", 0x07u, true},
      {"first two axes, the first -0 in every record", 0x03u, true, 0x01u},
      {"first axis alone, -0 in every record", 0x01u, false, 0x01u},
  };
  unsigned state = 4242;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>(state >> 8) / 16777216.0 * 2.0 - 1.0;  // -1 .. 1
  };
  VelocityScratch& scratch = session.post.feed.velocity_scratch;
  PostRunState& run = session.post.run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch.open = true;
    std::vector<VelocityRecord> all;
    double time = 0;
    const int count = 2 * static_cast<int>(kVelocityRecordsInMemory) + 5;
    for (int i = 0; i < count; ++i) {
      VelocityRecord r{};
      r.time_before = c.run_on || i % 3 != 0 ? time : 2.5 * time;
      r.move_time = 1e-3 + std::fabs(next());
      for (std::size_t k = 0; k < 6; ++k)
        if ((c.negative_zero >> k) & 1u)
          r.speed_fractions[k] = -0.0;
        else if ((c.axes >> k) & 1u)
          r.speed_fractions[k] = i % 11 == 4 ? -0.0 : next();
      all.push_back(r);
      scratch.records.push_back(r);
      spill_velocity_records(session);
      time = r.time_before + r.move_time;
    }
    ASSERT_EQ(run.velocity_spilled, 2 * static_cast<long>(kVelocityRecordsInMemory));
    std::vector<VelocityRecord> back;
    EXPECT_TRUE(for_each_velocity_block(session, [&](std::span<const VelocityRecord> block) {
      back.insert(back.end(), block.begin(), block.end());
    }));
    ASSERT_EQ(back.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
      ASSERT_EQ(std::memcmp(&back[i], &all[i], sizeof(VelocityRecord)), 0) << "record " << i;
    scratch.close();
    run.velocity_spill.remove();
    run.velocity_spilled = 0;
    run.velocity_spilled_summary = {};
  }
}

// The point-pair sections are built in files that have no name in their
// folder while they are written and read back: a run that is killed leaves
// none of them behind.
TEST_F(PostResults, ScratchSectionsLeaveNoFileInTheirFolder) {
  TemporaryFolder temporary;
  auto& sections = session.post.run.point_pairs.files;
  for (ScratchTextFile& section : sections) {
    ASSERT_TRUE(section.create(host.disk, temporary.folder().str()));
    section.write_line("N1 G01 X1.5");
    section.write_line("M99");
  }
  EXPECT_TRUE(std::filesystem::is_empty(temporary.folder().path()));
  for (ScratchTextFile& section : sections) {
    ASSERT_TRUE(section.rewind());
    std::vector<std::string> lines;
    for (std::string line; section.read_line(line) == 1;) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"N1 G01 X1.5", "M99"}));
    EXPECT_FALSE(section.failed());
    section.remove();
  }
  EXPECT_TRUE(std::filesystem::is_empty(temporary.folder().path()));
}

// The graph's scale is the extremes of every fraction taken in record order:
// its labels show a -0 as such, so a zero extreme keeps the sign of the first
// zero to come, as comparing one fraction after another gives it.
TEST_F(PostResults, VelocitySummaryTakesTheExtremesAsInRecordOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using Fractions = std::array<double, 6>;
  const int block = static_cast<int>(kVelocityRecordsInMemory);
  struct Case {
    const char* what;
    std::function<Fractions(int)> fractions;  // of record i
  };
  const Case cases[] = {
      {"all still, -0 first",
       [](int i) { return i == 0 ? Fractions{-0.0, 0, 0, 0, 0, 0} : Fractions{}; }},
      {"all still, +0 first",
       [](int i) { return Fractions{0.0, i % 2 ? -0.0 : 0.0, -0.0, 0, 0, 0}; }},
      {"none above zero, -0 on a later axis first",
       [](int i) { return Fractions{-0.5, -1, -0.25, i % 3 ? 0.0 : -0.0, -0.0, 0}; }},
      {"a -0 on a later axis before a +0 on an earlier one",
       [](int i) {
         return i == 0 ? Fractions{-1, -0.0, -1, -1, -1, -1} : Fractions{0.0, -1, -1, -1, -1, -1};
       }},
      {"a +0 on a later axis before a -0 on an earlier one",
       [](int i) {
         return i == 0 ? Fractions{1, 0.0, 1, 1, 1, 1} : Fractions{-0.0, 1, 1, 1, 1, 1};
       }},
      {"none below zero", [](int i) { return Fractions{0.5, 0.25 * (i % 4), 1, 0, -0.0, 0}; }},
      {"both signs", [](int i) { return Fractions{0.5, -0.3, 0, 0, 0.9 * (i % 5), -0.9}; }},
      {"not a number first",
       [nan](int i) {
         return Fractions{nan, -0.0, i % 2 ? 0.0 : nan};
       }},
      {"the first zero in the second block, a -0",
       [](int i) {
         return i < block + 9 ? Fractions{-1, -1, -1, -1, -1, -1}
                              : Fractions{-1, -1, -1, i == block + 9 ? -0.0 : 0.0, -1, -1};
       }},
      {"the first zero in the last records, kept in memory",
       [](int i) {
         return i < 2 * block + 3 ? Fractions{1, 1, 1, 1, 1, 1} : Fractions{1, -0.0, 1, 1, 1, 0.0};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder temporary;
    VelocityScratch& scratch = session.post.feed.velocity_scratch;
    scratch.open = true;
    double want_max = -1;
    double want_min = 1;
    const int count = 2 * block + 7;
    for (int i = 0; i < count; ++i) {
      const VelocityRecord r{i * 1.0, 1.0, c.fractions(i)};
      for (const double f : r.speed_fractions) {
        want_max = std::max(want_max, f);
        want_min = std::min(want_min, f);
      }
      scratch.records.push_back(r);
      spill_velocity_records(session);
    }
    const VelocitySummary summary = velocity_summary(session);
    EXPECT_EQ(summary.count, count);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(summary.v_max), std::bit_cast<std::uint64_t>(want_max))
        << summary.v_max << " " << want_max;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(summary.v_min), std::bit_cast<std::uint64_t>(want_min))
        << summary.v_min << " " << want_min;
    scratch.close();
    session.post.run.velocity_spill.remove();
    session.post.run.velocity_spilled = 0;
    session.post.run.velocity_spilled_summary = {};
  }
}

// Records set aside in the temporary folder that do not all write, or do not
// all read back, make the graph say so, however far it got, and none of them
// is left in the temporary folder or beside the program.
TEST_F(PostResults, VelocityGraphSaysSoWhenItsSetAsideRecordsFailAnywhere) {
  // A block of these records in the file: its head, then the move time and
  // the four axes that move (the times run on).
  const long long block = 16 + 5 * 8 * static_cast<long long>(kVelocityRecordsInMemory);
  struct Case {
    const char* what;
    long long room;      // bytes the temporary folder takes (-1: no limit)
    bool unreadable;     // reads in the temporary folder fail
    long long readable;  // bytes the set-aside file gives back (-1: no limit)
  };
  const Case cases[] = {
      {"no room for any record", 0, false, -1},
      {"room for part of the first block", block / 2, false, -1},
      {"room for the first block, not the second", block + block / 2, false, -1},
      {"nothing reads back", -1, true, -1},
      {"part of the first block reads back", -1, false, block / 2},
      {"the first block reads back, not the second", -1, false, block + block / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder temporary;
    const std::string tmp = temporary.folder().str();
    const auto before = testing::folder_snapshot(folder());
    host.text = platform::fake::FakeTextWindow();
    host.disk = platform::fake::FakeFileSystem();
    host.window.canvas().client_size = {800, 500};
    if (c.room >= 0) host.disk.fill_after(tmp, c.room);
    if (c.unreadable) host.disk.make_unreadable(tmp);
    if (c.readable >= 0) host.disk.break_files_named("wyndra_", -1, c.readable);
    VelocityScratch& scratch = session.post.feed.velocity_scratch;
    scratch.open = true;
    for (int i = 0; i < 3 * static_cast<int>(kVelocityRecordsInMemory) + 5; ++i) {
      scratch.records.push_back({i * 1.0, 1.0, {0.5, -0.25 * (i % 3), 0.125, 0, 0, (i % 5) * 0.1}});
      spill_velocity_records(session);
    }
    velocity_graph(session);
    EXPECT_EQ(host.text.lines(),
              std::vector<std::string>{
                  "Velocity graph incomplete: its records set aside in the temporary folder did "
                  "not write or read whole"});
    EXPECT_GT(host.disk.faults, 0);
    EXPECT_EQ(testing::folder_snapshot(folder()), before);
    EXPECT_TRUE(std::filesystem::is_empty(temporary.folder().path()));
  }
}

TEST_F(PostResults, PositionSummaryShowsOutOfLimitAxesInRed) {
  ASSERT_EQ(read_config("Limits\n$CHECK-LIMITS-AX-4=1\n$MAX-POS-AX-4=100\n$CHECK-LIMITS-AX-5=1\n"
                        "$MAX-POS-AX-5=100\n"),
            0);
  host.window.canvas().client_size = {800, 500};
  PositionSummary summary;
  summary.axis_range = {0, 0, 0, 0, 0, 0, 10, 150, 50, 0, 0, 0};  // carriage beyond 100
  summary.total_time = 12.5;
  machine_position_summary(session, summary);
  std::vector<std::string> red;
  for (const auto* item : texts())
    if (item->pen == rgb(255, 0, 0)) red.push_back(item->text);
  ASSERT_EQ(red.size(), 1u);
  EXPECT_TRUE(red[0].starts_with("CARRIAGE"));
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Axis data in red outside limits");
  const auto all = texts();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const CanvasItem* item) {
    return item->text == "Total winding time is      12.50MINUTES";
  }));
}

TEST(PostMenuCommand, RunsTheWholeChainInTheMainWindow) {
  testing::StartedProgram program({}, [](const testing::ScratchFolder& folder) {
    testing::ScratchFolder::write(folder / "default.sm", testing::gcode_machine());
  });
  ASSERT_EQ(program.start_status, 0);
  const auto folder = program.folder.path();
  std::filesystem::current_path(folder);
  testing::ScratchFolder::write(folder / "TUBE.MND", testing::kTubeMandrel);
  testing::ScratchFolder::write(folder / "HELIX.PAY", testing::Helix{}.text());
  program.host.files.queue((folder / "HELIX.PAY").string());
  program.host.files.queue((folder / "HELIX.PRG").string());
  auto& dialogs = program.host.dialog_host;
  dialogs.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });  // datum as shown
  dialogs.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });     // feed rates
  dialogs.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });  // feed summary
  dialogs.queue([](platform::Dialog& d) { d.user_click(testing::kNoButton); });
  program.clear_output();
  program.procedure.on_command(407);  // machine type 5
  EXPECT_TRUE(dialogs.faults.empty());
  EXPECT_EQ(dialogs.shown, (std::vector<int>{108, 135, 201, 109}));
  const std::string nc = testing::ScratchFolder::read(folder / "HELIX.PRG");
  EXPECT_TRUE(nc.starts_with("%\n(GCODE)\nO0008\nG91 G01 A"));
  EXPECT_TRUE(nc.ends_with("M30\n%\n"));
  EXPECT_EQ(program.session.program.display_mode, 5);
  EXPECT_FALSE(program.host.window.canvas().items().empty());
}

}  // namespace
}  // namespace wyndra
