/*
 * Checks the CSV table of kinematics points by writing points through the session and reading
 * dump.csv back from the test folder. A point with index 1 opens a new table, later points add
 * rows, and finishing the dump has to come before the file is read. Failed writes must leave the
 * folder as it was and give one message.
 */
#include "post/kinematics/kinematics_dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../support/folder_snapshot.h"
#include "post_fixture.h"

namespace wyndra {
namespace {

class KinematicsDump : public testing::PostFixture {
 protected:
  // Only the angles and positions vary. The other columns are fixed, so a row's tail can be
  // checked exactly: with fd = (1,0,0) and n = (0,1,0), the v columns read n x fd = (0,0,-1).
  void point(int index, const Vec3& angles, const Vec3& positions) {
    write_dump_csv(session, index, angles, positions, {1, 2, 3}, {4, 5, 6}, {1, 0, 0}, {0, 1, 0});
  }
  std::vector<std::string> table() {
    EXPECT_TRUE(finish_dump_csv(session));
    std::vector<std::string> lines;
    std::istringstream in(read_text(path("dump.csv")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(KinematicsDump, EveryPointHasItsRowTheFirstIncluded) {
  session.post.kinematics.dump_kinematics = 1;
  point(1, {0.1, -0.2, 3.14159}, {100, 10000, -999.999});
  point(2, {0, 0, 0}, {-1000, 0.25, 12.5});
  const auto lines = table();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            " l1,rot1,rot2,rot3,xm1,xm2,xm3,xp1,xp2,xp3,fp1,fp2,fp3,fd1,fd2,fd3,n1,n2,n3,v1,v2,v3");
  // A number longer than eight characters turns into stars: 10000.000 has nine, while -999.999 has
  // eight and still fits.
  EXPECT_EQ(lines[1],
            " 1,0.100,-0.200,3.142,100.000,********,-999.999,1.000,2.000,3.000,4.000,5.000,6.000,"
            "1.00000,0.00000,0.00000,0.00000,1.00000,0.00000,0.00000,0.00000,-1.00000,");
  EXPECT_EQ(lines[2].substr(0, 43), " 2,0.000,0.000,0.000,********,0.250,12.500,");
}

TEST_F(KinematicsDump, EachPayoutFileStartsTheTableAnew) {
  session.post.kinematics.dump_kinematics = 1;
  for (int i = 1; i <= 4; ++i) point(i, {0, 0, 0}, {0, 0, 0});
  // Index 1 comes round again, so the four earlier rows go: one header and two rows make 3 lines,
  // not 7.
  for (int i = 1; i <= 2; ++i) point(i, {0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(table().size(), 3u);
}

TEST_F(KinematicsDump, NothingWrittenWhileSwitchedOff) {
  point(1, {0, 0, 0}, {0, 0, 0});
  EXPECT_FALSE(std::filesystem::exists(path("dump.csv")));
}

TEST_F(KinematicsDump, ATableThatFailsKeepsTheEarlierOneAndSaysSo) {
  session.post.kinematics.dump_kinematics = 1;
  write("dump.csv", " the table of the run before\n");
  // Taken with the old table in place, so the later comparison also catches a leftover partial
  // file.
  const auto before = testing::folder_snapshot(folder());
  struct Case {
    const char* what;
    std::function<void()> fault;
    std::string said;
  } cases[] = {
      {"disk fills", [&] { host.disk.fill_after(folder().string(), 200); },
       "dump.csv cannot be written: the earlier kinematics table is kept"},
      {"read-only folder", [&] { host.disk.make_read_only(folder().string()); },
       "dump.csv cannot be opened: no kinematics table for this file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh fakes drop the previous case's fault and its message.
    host.disk = platform::fake::FakeFileSystem();
    host.text = platform::fake::FakeTextWindow();
    c.fault();
    for (int i = 1; i <= 4; ++i) point(i, {0, 0, 0}, {0, 0, 0});
    finish_dump_csv(session);
    EXPECT_EQ(host.text.lines(), std::vector<std::string>{c.said});
    EXPECT_EQ(testing::folder_snapshot(folder()), before);
  }
}

}  // namespace
}  // namespace wyndra
