#include "analysis/nastran/nastran_export.h"
#include "../support/choice_buttons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/bulk_data_check.h"
#include "../support/numbers.h"
#include "../support/scratch_folder.h"
#include "../support/started_program.h"
#include "../support/text_lines.h"
#include "analysis/nastran/laminate_table.h"
#include "analysis/nastran/nastran_cards.h"
#include "analysis/nastran/thickness_table.h"
#include "base/session.h"
#include "mandrel/mandrel_reader.h"
#include "mandrel/point_database.h"
#include "payout/payout_reader.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

using testing::bulk_data_faults;
using testing::text_lines;

using platform::Dialog;
using testing::ScratchFolder;

std::string nastran_data(const std::string& name) {
  return std::string(WYNDRA_TEST_DATA_DIR) + "/analysis/nastran/" + name;
}

// Materials 1 to `count` in the material table, in SI units.
void hold_materials(Session& session, int count) {
  MaterialDatabase& db = session.analysis.materials;
  db.table.resize(static_cast<std::size_t>(count + kMaterialSpareRecords));
  db.material_count = count;
  for (int number = 1; number <= count; ++number) {
    MaterialRecord& r = *db.record(number);
    r.kind = kComposite;
    r.material_class = 1;
    r.set_name("Carbon epoxy");
    const std::pair<char, const char*> columns[] = {{'D', "45.0E9"}, {'E', "12.0E9"},
                                                    {'F', "0.28"},   {'G', "5.5E9"},
                                                    {'H', "0.6"},    {'I', "2000"}};
    for (const auto& [column, text] : columns) r.set_column(column, text);
  }
}

// A three-row profile at X = 0, 100, 200 whose nodes are held directly:
// two quadrilaterals along the side, a triangle across the end at X = 200
// and an element of two nodes only.
class NastranBench : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::current_path(folder.path());
    for (const char* name : {"A.TH2", "B.TH2", "SHORT.TH2", "list.txt"})
      ScratchFolder::write(folder / name, ScratchFolder::read(nastran_data(name)));
    MandrelState& m = session.mandrel;
    m.NOPNT = 3;
    m.MAN[0] = {0, 50, 0, 0};
    m.MAN[1] = {100, 50, 0, 0};
    m.MAN[2] = {200, 60, 0, 0};
    const std::vector<Vec3> nodes{{0, 50, 0},   {0, 0, 50},   {100, 50, 0}, {100, 0, 50},
                                  {200, 60, 0}, {200, 0, 60}, {200, 0, 0}};
    for (std::size_t i = 0; i < nodes.size(); ++i) m.node_xyz[i] = nodes[i];
    m.mesh_nodes_direct = 1;
    m.IPTOT = 7;
    const std::vector<std::array<int, 4>> elements{
        {1, 3, 4, 2}, {3, 5, 6, 4}, {5, 7, 6, 0}, {5, 6, 0, 0}};
    for (std::size_t e = 0; e < elements.size(); ++e) m.element_nodes[e] = elements[e];
    m.element_count = 4;
    hold_materials(session, 3);  // B.TH2 names 2, SHORT.TH2 3
  }

  void answer(int button) {
    host.dialog_host.queue([button](Dialog& d) {
      EXPECT_EQ(d.number(), 109);
      d.user_click(button);
    });
  }
  void pick(const std::string& name) { host.files.queue((folder / name).string()); }
  void cancel_pick() { host.files.queue(std::nullopt); }

  // The deck with the tables picked one by one and no laminate table.
  void export_with(const std::vector<std::string>& tables, int path_flag = 0) {
    pick("deck.bdf");
    answer(testing::kNoButton);  // no list file
    for (const auto& table : tables) pick(table);
    cancel_pick();
    if (!tables.empty()) answer(testing::kNoButton);  // no laminate table
    export_nastran_bdf(session, path_flag);
  }
  std::string deck() const { return ScratchFolder::read(folder / "deck.bdf"); }

  // The export, with every deck it writes read by the strict bulk-data
  // reader: the tests call it by the export's own name.
  void export_nastran_bdf(Session& s, int path_flag) {
    const auto decks = [&] {
      std::map<std::string, std::string> found;
      for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().extension() == ".bdf")
          found[entry.path().filename().string()] = ScratchFolder::read(entry.path());
      return found;
    };
    const auto before = decks();
    wyndra::export_nastran_bdf(s, path_flag);
    for (const auto& [name, text] : decks()) {
      const auto old = before.find(name);
      if (old == before.end() || old->second != text) {
        EXPECT_EQ(bulk_data_faults(text), std::vector<std::string>{}) << name;
      }
    }
  }
  bool wrote(const std::string& line) const {
    const auto all = host.text.lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  std::vector<std::string> cards(const std::string& name) const {
    std::vector<std::string> found;
    for (const auto& line : text_lines(deck()))
      if (line.rfind(name, 0) == 0) found.push_back(line);
    return found;
  }

  bool box_shown(const std::string& text) const {
    const auto& boxes = host.dialog_host.boxes;
    return std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.text == text; });
  }

  ScratchFolder folder;
  platform::fake::FakeHost host;
  Session session{host};
};

TEST_F(NastranBench, DeckHoldsEveryCardInItsColumns) {
  export_with({"A.TH2", "B.TH2"});
  EXPECT_EQ(deck(), ScratchFolder::read(nastran_data("deck_A_B.bdf")));
  EXPECT_TRUE(wrote("Writing nodal data"));
  EXPECT_TRUE(wrote("Writing element data"));
  EXPECT_TRUE(wrote("TH2 Files picked=  2"));
  EXPECT_TRUE(wrote("Element 4 has fewer than three nodes, not written"));
  EXPECT_EQ(session.payout.build_up.thickness_file_name, "B.TH2");
  // The deck in the text editor, waited for.
  ASSERT_EQ(host.process_host.started.size(), 1u);
  EXPECT_EQ(host.process_host.started[0].back(), "deck.bdf");
}

// Interval 1 (xm 50): A between its rows at 0 and 80, f = 0.625: angle
// 36.25, thickness 0.3 x 0.5 x (2 + 0.625 x 2) = 0.4875; B between 0 and
// 100: angle 80, 0.2 x 0.5 x 1 = 0.1. Interval 2 (xm 150): A between 80 and
// 160, f = 0.875: angle 48.75, 0.15 x 5.75 = 0.8625; B does not reach it.
TEST_F(NastranBench, PliesInterpolatedAtEachIntervalsMidpoint) {
  export_with({"A.TH2", "B.TH2"});
  const std::vector<std::string> expected{
      "PCOMP        101   0.000",
      "               1   0.488  36.250 YES           1   0.488 -36.250 YES    ",
      "               2   0.100  80.000 YES           2   0.100 -80.000 YES    ",
      "PCOMP        102   0.000",
      "               1   0.863  48.750 YES           1   0.863 -48.750 YES    ",
      "ENDDATA"};
  const auto lines = text_lines(deck());
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(expected.size()), lines.end()),
            expected);
  // The triangle at X = 200 takes the first interval with 200 at an end.
  EXPECT_EQ(cards("CTRIA3"),
            std::vector<std::string>{"CTRIA3         3     102       5       7       6       3"});
}

// An element outside every interval, and an interval that no table reaches,
// both lead to PCOMP 99, written after the others.
TEST_F(NastranBench, ElementsOutsideTheProfileAndIntervalsNoTableReachesTakePid99) {
  session.mandrel.NOPNT = 1;
  export_with({"A.TH2"});
  EXPECT_EQ(cards("CQUAD4")[0], "CQUAD4         1      99       1       3       4       2       1");
  EXPECT_EQ(cards("PCOMP"), std::vector<std::string>{"PCOMP         99   0.000"});
}

// A mesh mandrel keeps its node count in NOPNT, past the profile table: it
// has no profile to number properties by.
TEST_F(NastranBench, MeshMandrelWithMoreNodesThanProfileRowsHasNoIntervals) {
  session.mandrel.NOPNT = 5000;
  export_with({"A.TH2"});
  for (const auto& card : cards("CQUAD4")) EXPECT_EQ(card.substr(16, 8), "      99");
}

// PCOMP 99 is a placeholder a solver takes: one ply of material 1, 1.0 mm
// at 0 degrees, after lines that say what it stands for; the warning counts
// the elements that have it.
TEST_F(NastranBench, IntervalNoTableReachesHasNoPcompAndPcomp99FollowsTheOthers) {
  export_with({"SHORT.TH2"});
  const auto lines = text_lines(deck());
  const std::vector<std::string> tail(lines.end() - 6, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "$Placeholder laminate for elements that carry no wound laminate",
                      "$No thickness table reaches these elements (PCOMP 99)",
                      "$Replace the ply below with the laminate of these elements",
                      "PCOMP         99   0.000", "               1   1.000   0.000 YES    ",
                      "ENDDATA"}));
  EXPECT_EQ(cards("PCOMP").size(), 1u);
  EXPECT_TRUE(box_shown(
      "No thickness table reaches 3 elements (1-3): given PCOMP 99, a placeholder ply of 1.0 mm "
      "of material 1 at 0 degrees, to be replaced in the deck"));
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
}

// The profile interval of every element counts, not only the last
// element's: a mesh numbered against the profile still gets every PCOMP.
TEST_F(NastranBench, EveryIntervalAnElementUsesGetsItsPcomp) {
  auto& e = session.mandrel.element_nodes;
  std::swap(e[0], e[1]);
  e[2] = {0, 0, 0, 0};
  export_with({"A.TH2"});
  EXPECT_EQ(cards("PCOMP"),
            (std::vector<std::string>{"PCOMP        101   0.000", "PCOMP        102   0.000"}));
}

// Every element then takes PCOMP 99, so that its property is in the deck.
TEST_F(NastranBench, NoTableGivesADeckOfPcomp99AndNoLaminateTable) {
  export_with({});
  EXPECT_EQ(cards("PCOMP"), std::vector<std::string>{"PCOMP         99   0.000"});
  EXPECT_EQ(text_lines(deck()).back(), "ENDDATA");
  EXPECT_EQ(host.dialog_host.shown, std::vector<int>{109});
}

// The payout eye of each record (the even slots) as a grid after the
// mandrel's, chained by bars: 7 points give 3 grids and 2 bars, 1 none.
TEST_F(NastranBench, PathFlagAddsEverySecondPointAsGridsChainedByBars) {
  session.payout.path_count = 1;
  session.payout.circuit_table[1] = {1, 7};
  for (int i = 1; i <= 7; ++i)
    session.payout.path_xyz[static_cast<std::size_t>(i)] = {10.0 * i, 1, 2};
  export_with({}, 1);
  const auto grids = cards("GRID*");
  ASSERT_EQ(grids.size(), 10u);
  EXPECT_EQ(grids[7],
            "GRID*                  8                    0.200000E+02    0.100000E+01*G000009");
  EXPECT_EQ(grids[9],
            "GRID*                 10                    0.600000E+02    0.100000E+01*G000013");
  // Each oriented along the radius at its first grid, (0, 1, 2) made unit.
  EXPECT_EQ(cards("CBAR"),
            (std::vector<std::string>{
                "CBAR           5       4       8       9 0.00000 0.44721 0.89443",
                "CBAR           6       4       9      10 0.00000 0.44721 0.89443"}));

  session.payout.circuit_table[1] = {1, 1};
  std::filesystem::remove(folder / "deck.bdf");
  export_with({}, 1);
  EXPECT_EQ(cards("GRID*").size(), 7u);
  EXPECT_TRUE(cards("CBAR").empty());
}

// The header names the cards the deck holds: the bars' three with the path,
// no triangle where the mesh has none.
TEST_F(NastranBench, HeaderNamesTheCardsTheDeckHolds) {
  const auto listed = [&] {
    const auto lines = text_lines(deck());
    const auto at = std::find(lines.begin(), lines.end(), "$CARDS USED:");
    return at == lines.end() || at + 1 == lines.end() ? std::string() : *(at + 1);
  };
  export_with({"A.TH2"});
  EXPECT_EQ(listed(), "$MAT8, GRID, CQUAD4, CTRIA3, CORD2R, PCOMP");

  session.payout.path_count = 1;
  session.payout.circuit_table[1] = {1, 6};
  for (int i = 1; i <= 6; ++i)
    session.payout.path_xyz[static_cast<std::size_t>(i)] = {10.0 * i, 30.0, 40.0};
  std::filesystem::remove(folder / "deck.bdf");
  export_with({"A.TH2"}, 1);
  EXPECT_EQ(listed(), "$MAT8, GRID, CQUAD4, CTRIA3, CORD2R, PCOMP, CBAR, PBAR, MAT1");

  session.mandrel.element_nodes[2] = {0, 0, 0, 0};  // the triangle gone
  std::filesystem::remove(folder / "deck.bdf");
  export_with({}, 0);
  EXPECT_EQ(listed(), "$MAT8, GRID, CQUAD4, CORD2R, PCOMP");
}

struct CardVector {
  Vec3 b;
  Vec3 c;
};

// B and C of each CORD2R* card.
std::vector<CardVector> coordinate_systems(const std::string& deck) {
  std::vector<CardVector> systems;
  const auto lines = text_lines(deck);
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    if (lines[i].rfind("CORD2R*", 0) != 0) continue;
    const auto field = [](const std::string& line, int k) {
      return testing::read_double(line.substr(static_cast<std::size_t>(8 + 16 * k), 16));
    };
    systems.push_back({{field(lines[i + 1], 1), field(lines[i + 1], 2), field(lines[i + 1], 3)},
                       {field(lines[i + 2], 0), field(lines[i + 2], 1), field(lines[i + 2], 2)}});
  }
  return systems;
}

// The z axis is the element's unit normal and the x axis lies in its plane
// along the mandrel axis; across the axis it is the radial direction.
TEST_F(NastranBench, MaterialAxesFollowTheMandrelAxisOnTheSideAndTheRadiusAcrossIt) {
  export_with({});
  const auto systems = coordinate_systems(deck());
  ASSERT_EQ(systems.size(), 3u);
  const double h = std::sqrt(0.5);
  const std::vector<CardVector> expected{{{0, -h, -h}, {1, 0, 0}},
                                         {{0, 0.1 / std::sqrt(1.01), 0}, {0, 0, 0}},
                                         {{-1, 0, 0}, {0, h, h}}};
  for (int k : {0, 2})
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_NEAR(systems[std::size_t(k)].b[j], expected[std::size_t(k)].b[j], 1e-8) << k << j;
      EXPECT_NEAR(systems[std::size_t(k)].c[j], expected[std::size_t(k)].c[j], 1e-8) << k << j;
    }
  // The cone face: C is a unit vector square to the normal, in the plane of
  // the axis and the normal.
  const CardVector& cone = systems[1];
  const double dot = cone.b[0] * cone.c[0] + cone.b[1] * cone.c[1] + cone.b[2] * cone.c[2];
  EXPECT_NEAR(dot, 0, 1e-8);
  EXPECT_NEAR(cone.c[0] * cone.c[0] + cone.c[1] * cone.c[1] + cone.c[2] * cone.c[2], 1, 1e-8);
  EXPECT_GT(cone.c[0], 0.99);
}

TEST_F(NastranBench, DeckNameCancelledOrShortBeepsAndWritesNothing) {
  cancel_pick();
  export_nastran_bdf(session, 0);
  host.files.queue((folder / "abcd").string());
  export_nastran_bdf(session, 0);
  EXPECT_EQ(host.sys.beeps.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(folder / "abcd"));
  EXPECT_TRUE(host.dialog_host.shown.empty());

  pick("a.bdf");  // five characters will do
  answer(testing::kNoButton);
  cancel_pick();
  export_nastran_bdf(session, 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "a.bdf"));
}

TEST_F(NastranBench, OverwriteRefusedLeavesTheDeckAsItWas) {
  ScratchFolder::write(folder / "deck.bdf", "old deck\n");
  pick("deck.bdf");
  answer(testing::kNoButton);
  export_nastran_bdf(session, 0);
  EXPECT_EQ(deck(), "old deck\n");
  EXPECT_TRUE(host.process_host.started.empty());
}

// Names from the list file: leading blanks dropped, a blank line skipped, a
// name that is no bare name left out, a missing file kept in its place
// with no plies (and not made).
TEST_F(NastranBench, ListFileNamesTheTablesInOrder) {
  pick("deck.bdf");
  answer(testing::kYesButton);
  pick("list.txt");
  answer(testing::kNoButton);
  export_nastran_bdf(session, 0);
  EXPECT_TRUE(wrote("TH2 Files picked=  3"));
  EXPECT_TRUE(wrote("Thickness file name is not a bare name, left out: ../A.TH2"));
  EXPECT_TRUE(wrote("Thickness file cannot be read, no plies from it: missing.TH2"));
  EXPECT_FALSE(std::filesystem::exists(folder / "missing.TH2"));
  EXPECT_EQ(cards("PCOMP").size(), 2u);
  EXPECT_EQ(session.payout.build_up.thickness_file_name, "missing.TH2");
}

TEST_F(NastranBench, ListFileCancelledFallsBackToPicking) {
  pick("deck.bdf");
  answer(testing::kYesButton);
  cancel_pick();
  pick("B.TH2");
  cancel_pick();
  answer(testing::kNoButton);
  export_nastran_bdf(session, 0);
  EXPECT_TRUE(wrote("TH2 Files picked=  1"));
}

// Standard layout: x, y, z of every grid, then per table the + and - ply.
TEST_F(NastranBench, LaminateTableListsThePliesAtEveryGrid) {
  pick("deck.bdf");
  answer(testing::kNoButton);
  pick("A.TH2");
  pick("B.TH2");
  cancel_pick();
  answer(testing::kYesButton);  // laminate table
  answer(testing::kNoButton);   // standard layout
  export_nastran_bdf(session, 0);
  const auto table = text_lines(ScratchFolder::read(folder / "deck_P_LAM.csv"));
  ASSERT_EQ(table.size(), 9u);
  EXPECT_EQ(table[0],
            "Location.x,Location.y,Location.z,thickness1,angle1,thickness2,angle2,thickness3,"
            "angle3,thickness4,angle4");
  EXPECT_EQ(table[1],
            "length,length,length,length,dimensionless,length,dimensionless,length,dimensionless,"
            "length,dimensionless");
  // Node 1 at X = 0: A's first row (0.3 x 0.5 x 2), B's first row.
  EXPECT_EQ(table[2],
            "0.0000000000000000,50.000000000000000,0.0000000000000000,0.300000012,30.0000000,"
            "0.300000012,-30.0000000,0.100000001,80.0000000,0.100000001,-80.0000000");
  // Node 5 at X = 200: beyond both tables.
  EXPECT_EQ(table[6],
            "200.00000000000000,60.000000000000000,0.0000000000000000,0.00000000,0.00000000,"
            "0.00000000,-0.00000000,0.00000000,0.00000000,0.00000000,-0.00000000");
  EXPECT_TRUE(wrote("File > deck_P_LAM.csv"));
  EXPECT_EQ(session.mandrel.IPTOT, 0);
  ASSERT_EQ(host.process_host.started.size(), 2u);
  EXPECT_EQ(host.process_host.started[0], (std::vector<std::string>{"xdg-open", "deck_P_LAM.csv"}));
  EXPECT_EQ(host.process_host.started[1].back(), "deck.bdf");
}

// The alternative layout reads a point file in place of the nodes: each row
// gives the point's value, its place back in the file's frame and, after each
// table's plies, that table's material and the total thickness.
TEST_F(NastranBench, AlternativeLaminateTableListsThePointFileInItsOwnFrame) {
  // X along the mandrel, Y up: a point 50 up in the file stands at X = 5.
  ScratchFolder::write(folder / "points.csv",
                       "$ORIGIN 5,0,0\n$XAXIS 1,0,0\n$YAXIS 0,0,1\n7,0,50,0\n");
  pick("deck.bdf");
  answer(testing::kNoButton);
  pick("A.TH2");
  cancel_pick();
  answer(testing::kYesButton);  // laminate table
  answer(testing::kYesButton);  // alternative layout
  pick("points.csv");
  export_nastran_bdf(session, 0);
  const auto table = text_lines(ScratchFolder::read(folder / "deck_P_LAM.csv"));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0],
            "PID,Location.x,Location.y,Location.z,thickness1,angle1,MateID1,thickness2,"
            "angle2,MateID2");
  // A's plies at X = 5, between its rows at 0 and 80, with MATL_NO 1.
  const std::string place = "7,0.0000000000000000,50.000000000000000,0.0000000000000000,";
  ASSERT_EQ(table[2].substr(0, place.size()), place);
  std::vector<std::string> fields;
  std::istringstream row(table[2].substr(place.size()));
  for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(fields[2], "1");
  EXPECT_EQ(fields[5], "1");
  EXPECT_EQ(testing::read_double(fields[4]), -testing::read_double(fields[1]));
  EXPECT_NEAR(testing::read_double(fields[6]), 2 * testing::read_double(fields[0]), 1e-6);
  EXPECT_GT(testing::read_double(fields[0]), 0.0);
  EXPECT_EQ(session.mandrel.mesh_mandrel, 1);
}

// A cancelled point file ends the export: the table keeps its headers.
TEST_F(NastranBench, AlternativeLaminateTableEndsWithoutItsPointFile) {
  pick("deck.bdf");
  answer(testing::kNoButton);
  pick("A.TH2");
  cancel_pick();
  answer(testing::kYesButton);
  answer(testing::kYesButton);
  cancel_pick();
  export_nastran_bdf(session, 0);
  EXPECT_EQ(ScratchFolder::read(folder / "deck_P_LAM.csv"),
            "PID,Location.x,Location.y,Location.z,thickness1,angle1,MateID1,thickness2,angle2,"
            "MateID2\ndimensionless,length,length,length,length,dimensionless,dimensionless,length,"
            "dimensionless,dimensionless\n");
  EXPECT_TRUE(host.process_host.started.empty());
  EXPECT_EQ(text_lines(deck()).back(), "ENDDATA");
}

TEST(LaminateTableName, ReplacesTheDeckExtension) {
  EXPECT_EQ(laminate_table_name("wing.bdf"), "wing_P_LAM.csv");
  EXPECT_EQ(laminate_table_name("WING.BDF"), "WING_P_LAM.csv");
}

// Thickness tables that break the rules, each with what the export makes
// of it at the midpoint xm = 50 of a profile from 0 to 100.
struct BadTable {
  const char* file;
  const char* message;  // on the text window, "" for none
  const char* plies;    // the PCOMP 101 ply line, "" for none
};

const BadTable kBadTables[] = {
    {"t0_not_a_number.TH2",
     "t0_not_a_number.TH2: the value of \"T0 (Ply Thickness)=\" does not read as a number; the "
     "one before it is kept",
     "               1   1.000  30.000 YES           1   1.000 -30.000 YES    "},
    {"matl_no_real.TH2",
     "matl_no_real.TH2: the value of \"MATL_NO=\" does not read as a number; the one before it is "
     "kept",
     "               1   0.500  30.000 YES           1   0.500 -30.000 YES    "},
    {"row_of_asterisks.TH2", "", ""},
    {"same_x_pair.TH2", "",
     "               1   0.500  30.000 YES           1   0.500 -30.000 YES    "},
    {"heading_only.TH2", "", ""},
    {"empty.TH2", "", ""},
    {"angle_too_large.TH2", "Not a finite number in thickness file, not used: angle_too_large.TH2",
     ""},
    {"layers_not_a_number.TH2",
     "Not a finite number in thickness file, not used: layers_not_a_number.TH2", ""},
    {"t0_infinite.TH2", "Not a finite number in thickness file, not used: t0_infinite.TH2", ""},
};

class BadThicknessTable : public NastranBench, public ::testing::WithParamInterface<BadTable> {};

TEST_P(BadThicknessTable, GivesItsMessageAndPlies) {
  const BadTable& c = GetParam();
  ScratchFolder::write(folder / c.file,
                       ScratchFolder::read(nastran_data(std::string("bad/") + c.file)));
  session.mandrel.NOPNT = 2;
  session.mandrel.element_count = 1;
  export_with({c.file});
  if (*c.message) {
    EXPECT_TRUE(wrote(c.message)) << ::testing::PrintToString(host.text.lines());
  }
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
  const auto lines = text_lines(deck());
  const auto pcomp = std::find(lines.begin(), lines.end(), "PCOMP        101   0.000");
  if (*c.plies) {
    ASSERT_NE(pcomp, lines.end());
    EXPECT_EQ(*(pcomp + 1), c.plies);
  } else {
    EXPECT_EQ(pcomp, lines.end());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadThicknessTable, ::testing::ValuesIn(kBadTables),
                         [](const auto& instance) {
                           std::string name = instance.param.file;
                           name = name.substr(0, name.find('.'));
                           return name;
                         });

// The table reader alone: keys of the trailer and the rows up to it.
TEST(ThicknessTable, ReadsRowsUpToTheTrailerAndTheLastKeyWins) {
  const ThicknessTable t = parse_thickness_table(
      "heading\n 1 2 3 4 5\n 6 7\n 8 9 10\n Minium Thickness= 0.5\n T0 (Ply Thickness)= 0.25\n"
      "MATL_NO= 4\n");
  ASSERT_EQ(t.rows.size(), 2u);  // a row may run on over lines, as free form reads it
  EXPECT_EQ(t.rows[1].x, 6.0f);
  EXPECT_EQ(t.rows[1].slope, 10.0f);
  EXPECT_EQ(t.t0, 0.25f);
  EXPECT_EQ(t.matl_no, 4);
  const ThicknessTable minimum_only = parse_thickness_table("h\n Minium Thickness= 0.75\n");
  EXPECT_EQ(minimum_only.t0, 0.75f);
  EXPECT_TRUE(minimum_only.rows.empty());
  EXPECT_FALSE(ply_at(minimum_only, 0.0f).has_value());
}

// A small-field line: the name, then each field right-justified in 8
// columns.
std::string fixed(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& f : fields)
    line += line.empty() ? f + std::string(8 - f.size(), ' ') : std::string(8 - f.size(), ' ') + f;
  return line + "\n";
}

// The checker itself: each planted fault is found, and a sound deck has none.
TEST(BulkDataCheck, FindsEachPlantedFault) {
  const std::string grids = fixed({"GRID", "1", "", "0.", "0.", "0."}) +
                            fixed({"GRID", "2", "", "1.", "0.", "0."}) +
                            fixed({"GRID", "3", "", "0.", "1.", "0."});
  const std::string sound =
      grids + fixed({"CTRIA3", "1", "99", "1", "2", "3", "0"}) + fixed({"PCOMP", "99", "0."}) +
      fixed({"", "1", "0.1", "0.", "YES"}) + fixed({"MAT8", "1", "10.", "1.", "0.3", "0.5"}) +
      fixed({"CBAR", "2", "4", "1", "2", "0.", "1.", "0."}) + fixed({"PBAR", "4", "2", "1."}) +
      fixed({"MAT1", "2", "10.", "", "0.3"});
  const auto faults = [](const std::string& cards) {
    std::string all;
    for (const auto& f : bulk_data_faults("BEGIN BULK\n" + cards + "ENDDATA\n")) all += f + "\n";
    return all;
  };
  EXPECT_EQ(faults(sound), "");
  EXPECT_EQ(faults("$CARDS USED:\n$GRID, CTRIA3, PCOMP, MAT8, CBAR, PBAR, MAT1\n" + sound), "");
  const struct {
    std::string cards;
    const char* fault;
  } planted[] = {
      {grids + fixed({"CTRIA3", "1", "99", "1", "2", "4"}), "names grid 4, not defined"},
      {grids + fixed({"CTRIA3", "1", "101", "1", "2", "3"}), "names property 101, not defined"},
      {fixed({"PCOMP", "99", "0."}) + fixed({"", "2", "0.1", "0.", "YES"}),
       "names material 2, not defined"},
      {fixed({"PCOMP", "99", "0."}), "PCOMP 99 has no plies"},
      {grids + fixed({"CBAR", "2", "4", "1", "2"}), "CBAR 2 has no orientation"},
      {grids + fixed({"CBAR", "2", "4", "1", "2", "2.", "0.", "0."}),
       "orientation lies along the bar"},
      {grids + fixed({"CBAR", "2", "4", "1", "2", "0.", "1.", "0."}) +
           fixed({"PBAR", "4", "1", "1."}) + fixed({"MAT8", "1", "10.", "1.", "0.3"}),
       "PBAR 4 names material 1, a MAT8"},
      {fixed({"GRID", "5", "", "0", "0.", "0."}), "field 4 '0' is not a real"},
      {fixed({"GRID", "********", "", "0.", "0.", "0."}), "is not an id"},
      {fixed({"GRID", "5", "7", "0.", "0.", "0."}), "names coordinate system 7, not defined"},
      {grids + fixed({"GRID", "1", "", "0.", "0.", "0."}), "GRID 1 defined twice"},
      {"GRID*                  5                             0.0             0.0*G000005\n"
       "*G000006             0.0\n",
       "does not match"},
      {"GRID*            1000000                             0.0             0.0*G******\n"
       "*G******             0.0\n",
       "continuation marker '*G******' overflowed its field"},
      {fixed({"CQUAD8", "1"}), "unknown card 'CQUAD8'"},
      // Material values no solver can use: NU12 reaching the root of E1/E2,
      // whichever modulus is the larger, and an isotropic NU past 0.5.
      {fixed({"MAT8", "1", "3.75", "1.", "3.0", "0.5"}),
       "MAT8 1 has NU12 3.0, not below the root of E1/E2"},
      {fixed({"MAT8", "1", "1.", "2.", "0.9", "0.5"}),
       "MAT8 1 has NU12 0.9, not below the root of E1/E2"},
      {fixed({"MAT1", "2", "10.", "", "0.6"}), "MAT1 2 has NU 0.6, not between -1 and 0.5"},
      // A header's list of the cards used, short of one and with one more.
      {"$CARDS USED:\n$GRID, CTRIA3\n" + grids +
           fixed({"CBAR", "2", "4", "1", "2", "0.", "1.", "0."}),
       "CARDS USED does not name CBAR, which the deck holds"},
      {"$CARDS USED:\n$GRID, CTRIA3\n" + grids,
       "CARDS USED names CTRIA3, which the deck does not hold"},
      {fixed({"PCOMP", "99", "0."}) + fixed({"", "1", "0.1", "********", "YES"}), "is not a real"},
      {grids + fixed({"CQUAD4", "1", "99", "1", "2", "3", "1"}), "CQUAD4 1 names a grid twice"},
      {fixed({"CORD2R", "1", "", "0.", "0.", "0.", "0.", "0.", "0.", "1."}) +
           fixed({"", "0.", "0."}),
       "CORD2R 1 does not define axes"},
      // C on the line through A and B, and C at A.
      {fixed({"CORD2R", "1", "", "0.", "0.", "0.", "0.", "0.", "1."}) +
           fixed({"", "0.", "0.", "2."}),
       "CORD2R 1 does not define axes: A, B and C lie on one line"},
      {fixed({"CORD2R", "1", "", "0.", "0.", "0.", "0.", "0.", "1."}) +
           fixed({"", "0.", "0.", "0."}),
       "CORD2R 1 does not define axes: A, B and C lie on one line"},
      // Two grids at one point: a bar of no length.
      {grids + fixed({"GRID", "4", "", "1.", "0.", "0."}) +
           fixed({"CBAR", "2", "4", "2", "4", "0.", "1.", "0."}),
       "CBAR 2 joins grids 2 and 4 at one point: it has no length"},
      {fixed({"PCOMP", "99", "0."}) + fixed({"", "1", "0.", "0.", "YES"}),
       "PCOMP 99 ply 1 has thickness 0., not above 0"},
      {fixed({"PCOMP", "99", "0."}) +
           fixed({"", "1", "0.1", "0.", "YES", "1", "-0.1", "0.", "YES"}),
       "PCOMP 99 ply 2 has thickness -0.1, not above 0"},
      // A ply without its material or thickness, the second ply's group
      // left blank before a third, and a material with nothing after it.
      {fixed({"PCOMP", "99", "0."}) + fixed({"", "1", "0.1", "0.", "YES", "", "0.1", "0.", "YES"}),
       "PCOMP 99 ply 2 has no material"},
      {fixed({"PCOMP", "99", "0."}) + fixed({"", "", "0.1", "0.", "YES"}),
       "PCOMP 99 ply 1 has no material"},
      {fixed({"PCOMP", "99", "0."}) + fixed({"", "1", "0.1", "0.", "YES"}) +
           fixed({"", "1", "0.1", "0.", "YES"}),
       "PCOMP 99 ply 2 has no material"},
      {fixed({"PCOMP", "99", "0."}) + fixed({"", "1", "", "0.", "YES"}),
       "PCOMP 99 ply 1 has no thickness"},
      {fixed({"PCOMP", "99", "0."}) + fixed({"", "1", "0.1", "0.", "YES", "1"}),
       "PCOMP 99 ply 2 has no thickness"},
      // Moduli a solver refuses: E1 or E2 of 0, a negative shear modulus,
      // and none given.
      {fixed({"MAT8", "1", "0.", "1.", "0.3", "0.5"}), "MAT8 1 has E1 0., not above 0"},
      {fixed({"MAT8", "1", "10.", "0.", "0.3", "0.5"}), "MAT8 1 has E2 0., not above 0"},
      {fixed({"MAT8", "1", "10.", "1.", "0.3", "-0.5"}), "MAT8 1 has G12 -0.5, not above 0"},
      {fixed({"MAT8", "1", "10.", "1.", "0.3"}), "MAT8 1 has G12 blank, not above 0"},
  };
  for (const auto& c : planted) {
    const std::string all = faults(c.cards);
    EXPECT_NE(all.find(c.fault), std::string::npos) << c.fault << ":\n" << all;
  }
}

// Every deck the export writes reads and cross-references in a strict
// reader: the X,R mandrel with two tables, the second of material 2, taken
// from the material table.
TEST_F(NastranBench, XrDeckWithTwoTablesCrossReferences) {
  export_with({"A.TH2", "B.TH2"});
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
  // MAT8 2 from the table's SI values in N, kg and mm.
  const auto lines = text_lines(deck());
  const auto mat = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
    return l.rfind("MAT8*                  2", 0) == 0;
  });
  ASSERT_NE(mat, lines.end());
  const auto field = [](const std::string& line, std::size_t k) {
    return testing::read_double(line.substr(8 + 16 * k, 16));
  };
  EXPECT_DOUBLE_EQ(field(*mat, 1), 45000.0);
  EXPECT_DOUBLE_EQ(field(*mat, 2), 12000.0);
  EXPECT_NEAR(field(*mat, 3), 0.28, 1e-7);
  EXPECT_DOUBLE_EQ(field(*(mat + 1), 0), 5500.0);
  EXPECT_NEAR(field(*(mat + 1), 3), 2.0e-6, 1e-14);
}

// A material number with no usable composite of that number in the table
// stops the export before anything is written, the message saying what is
// wrong with it.
TEST_F(NastranBench, MaterialNumberNotInTheTableStopsTheExport) {
  const struct {
    std::function<void(MaterialDatabase&)> change;
    std::string why;
  } cases[] = {
      {[](MaterialDatabase& db) {
         db.table.clear();
         db.material_count = 0;
       },
       "is not in the material table"},
      {[](MaterialDatabase& db) { db.record(2)->kind = kFibre; },
       "is not a composite in the material table"},
      {[](MaterialDatabase& db) { db.record(2)->set_column('G', ""); },
       "has a blank shear modulus in the material table"},
      {[](MaterialDatabase& db) { db.record(2)->set_column('D', "0"); },
       "has modulus Ex \"0\" in the material table, outside 1E5 to 1E13 Pa"},
      {[](MaterialDatabase& db) { db.record(2)->set_column('I', "nan"); },
       "has an unusable density \"nan\" in the material table"},
      // Values a solver cannot use, or that were typed in other units: the
      // moduli of no solid, and a unit after the number, never dropped.
      {[](MaterialDatabase& db) { db.record(2)->set_column('D', "1e300"); },
       "has modulus Ex \"1e300\" in the material table, outside 1E5 to 1E13 Pa"},
      {[](MaterialDatabase& db) { db.record(2)->set_column('D', "1e-300"); },
       "has modulus Ex \"1e-300\" in the material table, outside 1E5 to 1E13 Pa"},
      {[](MaterialDatabase& db) { db.record(2)->set_column('E', "12"); },
       "has modulus Ey \"12\" in the material table, outside 1E5 to 1E13 Pa"},
      {[](MaterialDatabase& db) { db.record(2)->set_column('G', "1e14"); },
       "has shear modulus \"1e14\" in the material table, outside 1E5 to 1E13 Pa"},
      {[](MaterialDatabase& db) { db.record(2)->set_column('I', "2e6"); },
       "has density \"2e6\" in the material table, outside 0 to 1E5 kg/m3"},
      {[](MaterialDatabase& db) { db.record(2)->set_column('D', "45e9 Pa"); },
       "has modulus Ex \"45e9 Pa\" in the material table, not a number alone (values are in SI "
       "units, without a unit)"},
      // |nu12| must stay below the root of Ex/Ey: 3.0 with Ex/Ey = 3.75
      // (root 1.936), and 0.9 where Ey is the larger (root 0.516).
      {[](MaterialDatabase& db) { db.record(2)->set_column('F', "3.0"); },
       "has Poisson ratio 3.0 in the material table, which no solver can use with moduli Ex "
       "45.0E9 and Ey 12.0E9: its size must stay below the root of Ex/Ey, 1.936"},
      {[](MaterialDatabase& db) {
         db.record(2)->set_column('D', "12.0E9");
         db.record(2)->set_column('E', "45.0E9");
         db.record(2)->set_column('F', "-0.9");
       },
       "has Poisson ratio -0.9 in the material table, which no solver can use with moduli Ex "
       "12.0E9 and Ey 45.0E9: its size must stay below the root of Ex/Ey, 0.516"},
  };
  for (const auto& c : cases) {
    c.change(session.analysis.materials);
    pick("deck.bdf");
    answer(testing::kNoButton);
    pick("B.TH2");
    cancel_pick();
    export_nastran_bdf(session, 0);
    EXPECT_TRUE(box_shown("Material number 2 of thickness table B.TH2 " + c.why +
                          ": the deck is not written"))
        << c.why;
    EXPECT_FALSE(std::filesystem::exists(folder / "deck.bdf"));
    EXPECT_TRUE(host.process_host.started.empty());
    hold_materials(session, 3);
    host.dialog_host.boxes.clear();
  }
}

// Values at the edges of what is taken are written as they are, and the
// deck reads: the least and the largest modulus, a Poisson ratio just below
// the root of Ex/Ey, a density of 0 and of the largest taken.
TEST_F(NastranBench, MaterialValuesAtTheEdgesAreWrittenAndRead) {
  const struct {
    const char *ex, *ey, *nu, *g, *rho;
  } edges[] = {
      {"1E5", "1E5", "0.999", "1E5", "0"},
      {"1E13", "1E13", "-0.999", "1E13", "1E5"},
      {"45.0E9", "12.0E9", "1.936", "5.5E9", "2000"},   // the root of 3.75 is 1.9365
      {"12.0E9", "45.0E9", "-0.516", "5.5E9", "2000"},  // the root of 0.2667 is 0.5164
  };
  for (const auto& e : edges) {
    SCOPED_TRACE(std::string(e.ex) + " " + e.ey + " " + e.nu);
    MaterialRecord& r = *session.analysis.materials.record(2);
    for (const auto& [column, text] :
         {std::pair{'D', e.ex}, std::pair{'E', e.ey}, std::pair{'F', e.nu}, std::pair{'G', e.g},
          std::pair{'I', e.rho}})
      r.set_column(column, text);
    std::filesystem::remove(folder / "deck.bdf");
    export_with({"B.TH2"});
    const auto lines = text_lines(deck());
    const auto mat = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
      return l.rfind("MAT8*                  2", 0) == 0;
    });
    ASSERT_NE(mat, lines.end());
    const auto field = [](const std::string& line, std::size_t k) {
      return testing::read_double(line.substr(8 + 16 * k, 16));
    };
    EXPECT_NEAR(field(*mat, 1), testing::read_double(e.ex) / 1e6,
                1e-7 * testing::read_double(e.ex) / 1e6);
    EXPECT_NEAR(field(*mat, 2), testing::read_double(e.ey) / 1e6,
                1e-7 * testing::read_double(e.ey) / 1e6);
    EXPECT_NEAR(field(*mat, 3), testing::read_double(e.nu), 1e-7);
    EXPECT_NEAR(field(*(mat + 1), 3), testing::read_double(e.rho) / 1e9, 1e-15);
  }
}

// A ply whose angle or thickness its PCOMP field cannot hold (past eight
// columns, or a thickness that would read 0.000) stops the export naming
// the table; at the edge of the field the deck is written and reads.
TEST_F(NastranBench, PlyValuesThePcompCannotHoldStopTheExport) {
  const auto table = [](const char* angle, const char* layers, const char* t0) {
    return std::string("    X          R          Angle      t/t0        Slope\n") + "  0.0 50.0 " +
           angle + " " + layers + " 0.0\n" + "  200.0 50.0 " + angle + " " + layers + " 0.0\n" +
           " T0 (Ply Thickness)=  " + t0 + "\n MATL_NO=1\n";
  };
  const struct {
    std::string text;
    bool written;
    const char* ply;  // as the message names it, as F editing writes it in any locale
  } cases[] = {
      // -1500.000 is nine columns, so is 10000.000
      {table("1500.0", "2.0", "0.3"), false, "(thickness .300000, angle 1500.000000)"},
      {table("10000.0", "2.0", "0.3"), false, "(thickness .300000, angle 10000.000000)"},
      {table("30.0", "40000.0", "1.0"), false, "(thickness 20000.000000, angle 30.000000)"},
      // thickness 0.0004 reads 0.000
      {table("30.0", "2.0", "0.0004"), false, "(thickness .000400, angle 30.000000)"},
      {table("-999.0", "2.0", "0.001"), true, ""},  // -999.000 and 0.001 fit
  };
  for (const auto& c : cases) {
    std::filesystem::remove(folder / "deck.bdf");
    host.dialog_host.boxes.clear();
    ScratchFolder::write(folder / "C.TH2", c.text);
    export_with({"C.TH2"});
    EXPECT_EQ(std::filesystem::exists(folder / "deck.bdf"), c.written) << c.text;
    if (c.written) {
      EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
    } else {
      const auto& boxes = host.dialog_host.boxes;
      ASSERT_FALSE(boxes.empty()) << c.text;
      EXPECT_EQ(
          boxes.back().text.rfind(std::string("Thickness table C.TH2 gives a ply ") + c.ply, 0), 0u)
          << boxes.back().text;
      EXPECT_NE(boxes.back().text.find("that the PCOMP card cannot hold: the deck is not written"),
                std::string::npos);
    }
  }
}

// A quadrilateral naming a node twice is written as the triangle it is; an
// element whose points coincide or lie on a line stops the export naming it.
TEST_F(NastranBench, DegenerateElementsBecomeTrianglesOrStopTheExport) {
  MandrelState& m = session.mandrel;
  m.element_nodes[0] = {1, 3, 3, 2};
  export_with({"A.TH2"});
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
  const auto triangles = cards("CTRIA3");
  ASSERT_EQ(triangles.size(), 2u);
  EXPECT_EQ(triangles[0].substr(24, 24), "       1       3       2");

  const struct {
    std::array<int, 4> nodes;
    Vec3 node3;
  } refused[] = {
      {{1, 3, 1, 3}, {100, 50, 0}},  // two nodes
      {{1, 3, 2, 0}, {0, 50, 0}},    // node 3 on node 1
      {{1, 3, 5, 0}, {100, 55, 0}},  // on the line from node 1 to node 5
  };
  for (const auto& c : refused) {
    std::filesystem::remove(folder / "deck.bdf");
    host.dialog_host.boxes.clear();
    m.element_nodes[0] = c.nodes;
    m.node_xyz[2] = c.node3;
    pick("deck.bdf");  // stopped before the tables are asked for
    export_nastran_bdf(session, 0);
    EXPECT_TRUE(box_shown("Element 1 has no area: the deck is not written")) << c.nodes[2];
    EXPECT_FALSE(std::filesystem::exists(folder / "deck.bdf")) << c.nodes[2];
  }
}

// The fibre path as grids chained by oriented bars that have a property.
TEST_F(NastranBench, PathDeckCrossReferencesWithOrientedBars) {
  session.payout.path_count = 1;
  session.payout.circuit_table[1] = {1, 7};
  for (int i = 1; i <= 7; ++i)
    session.payout.path_xyz[static_cast<std::size_t>(i)] = {10.0 * i, 30.0, 40.0};
  export_with({"A.TH2"}, 1);
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
  // Oriented along the radius at the first grid, square to the bar (along X).
  const auto bars = cards("CBAR");
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_NEAR(testing::read_double(bars[0].substr(40, 8)), 0.0, 1e-12);
  EXPECT_NEAR(testing::read_double(bars[0].substr(48, 8)), 0.6, 1e-12);
  EXPECT_NEAR(testing::read_double(bars[0].substr(56, 8)), 0.8, 1e-12);
}

// No profile: every element has PID 99, and its PCOMP is there even with no
// table chosen; the elements no table reaches are named in one warning.
TEST_F(NastranBench, DeckWithoutProfileOrTablesCrossReferences) {
  session.mandrel.NOPNT = 1;
  export_with({"A.TH2"});
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
  std::filesystem::remove(folder / "deck.bdf");
  export_with({});
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
  for (const auto& card : cards("CQUAD4")) EXPECT_EQ(card.substr(16, 8), "      99");
  EXPECT_TRUE(box_shown(
      "No thickness table reaches 3 elements (1-3): given PCOMP 99, a placeholder ply of 1.0 mm "
      "of material 1 at 0 degrees, to be replaced in the deck"));
}

// A FETXT mesh numbered 10, 20, 30...: its grids under its own numbers, the
// coordinate systems from its points, and no profile read from its beam
// table (PID 99 everywhere).
TEST_F(NastranBench, MeshNumberedFromTenWritesItsOwnGrids) {
  ScratchFolder::write(folder / "mesh.mnd", ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) +
                                                                "/mandrel/mesh_fetxt.mnd"));
  session.mandrel.mandrel_file_name = "mesh.mnd";
  int ask_name = 0;
  int status = 99;
  read_mnd(session, 0, ask_name, status);
  ASSERT_EQ(status, 0);
  export_with({"A.TH2"});
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
  const auto grids = cards("GRID*");
  ASSERT_EQ(grids.size(), 5u);
  EXPECT_EQ(grids[2],
            "GRID*                 30                    0.100000E+02    0.100000E+02*G000030");
  for (const auto& card : cards("CTRIA3")) EXPECT_EQ(card.substr(16, 8), "      99");
  // Each element's z axis is its unit normal from the file's points, taken
  // in the order its card names its grids.
  const std::map<int, Vec3> points{
      {10, {0, 0, 0}}, {20, {10, 0, 0}}, {30, {10, 10, 0}}, {40, {0, 10, 0}}, {50, {5, 5, 10}}};
  const auto systems = coordinate_systems(deck());
  const auto triangles = cards("CTRIA3");
  ASSERT_EQ(systems.size(), 3u);
  ASSERT_EQ(triangles.size(), 2u);
  for (std::size_t t = 0; t < 2; ++t) {
    const auto grid = [&](int k) {
      return points.at(std::stoi(triangles[t].substr(static_cast<std::size_t>(24 + 8 * k), 8)));
    };
    const Vec3 a = grid(0), b = grid(1), c = grid(2);
    const Vec3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const Vec3 v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    Vec3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(systems[t + 1].b[k], n[k] / length, 1e-8) << t << k;
  }
}

// The laminate table of a mesh numbered 10, 20, 30...: one row per grid the
// deck defines, at that node's point.
TEST_F(NastranBench, LaminateTableOfAMeshNumberedFromTenListsItsNodes) {
  ScratchFolder::write(folder / "mesh.mnd", ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) +
                                                                "/mandrel/mesh_fetxt.mnd"));
  session.mandrel.mandrel_file_name = "mesh.mnd";
  int ask_name = 0;
  int status = 99;
  read_mnd(session, 0, ask_name, status);
  ASSERT_EQ(status, 0);
  pick("deck.bdf");
  answer(testing::kNoButton);
  pick("A.TH2");
  cancel_pick();
  answer(testing::kYesButton);  // laminate table
  answer(testing::kNoButton);   // standard layout
  export_nastran_bdf(session, 0);
  const auto table = text_lines(ScratchFolder::read(folder / "deck_P_LAM.csv"));
  const std::vector<Vec3> points{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 10}};
  ASSERT_EQ(table.size(), 2 + points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::stringstream row(table[i + 2]);
    for (std::size_t k = 0; k < 3; ++k) {
      std::string field;
      std::getline(row, field, ',');
      EXPECT_DOUBLE_EQ(testing::read_double(field), points[i][k]) << i << k;
    }
  }
}

// After a laminate table the node table is empty: a second export refuses
// rather than write elements on grids that are not there.
// A mandrel without elements writes no deck, and the message gives the
// advice that fits it: an X,R mandrel needs its elements per revolution, a
// mesh file with none is not mended by reading it again.
TEST_F(NastranBench, AMandrelWithoutElementsWritesNoDeckAndSaysWhy) {
  ScratchFolder::write(folder / "bare.mnd",
                       " FETXT\n5 0 -1.0\n10 0 0 0 1.5\n20 10 0 0 2.5\n30 10 10 0 3.5\n"
                       "40 0 10 0 4.5\n50 5 5 10 5.5\n");
  const struct {
    const char* what;
    const char* mandrel;  // a file to read, or none for the X,R grid left unbuilt
    std::string message;
  } cases[] = {
      {"X,R without its grid", nullptr,
       "The mandrel has no elements: read it again with a number of elements per revolution "
       "before the Nastran export"},
      {"mesh of nodes alone", "bare.mnd",
       "The mandrel has no elements: its file bare.mnd holds none, so there is nothing for the "
       "Nastran export"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.mandrel) {
      session.mandrel.mandrel_file_name = c.mandrel;
      int ask_name = 0;
      int status = 99;
      read_mnd(session, 0, ask_name, status);
      ASSERT_EQ(status, 0);
      ASSERT_EQ(session.mandrel.mesh_mandrel, 1);
      ASSERT_EQ(session.mandrel.element_count, 0);
    } else {
      session.mandrel.mesh_mandrel = 0;
      session.mandrel.IPTOT = 0;
      session.mandrel.element_count = 0;
    }
    const std::size_t requests = host.files.requests.size();
    export_nastran_bdf(session, 0);
    EXPECT_TRUE(box_shown(c.message));
    EXPECT_EQ(host.files.requests.size(), requests);  // no deck named
    EXPECT_FALSE(std::filesystem::exists(folder / "deck.bdf"));
  }
}

TEST_F(NastranBench, ExportAfterTheLaminateTableAsksForTheMandrel) {
  pick("deck.bdf");
  answer(testing::kNoButton);
  pick("A.TH2");
  cancel_pick();
  answer(testing::kYesButton);  // laminate table
  answer(testing::kNoButton);   // standard layout
  export_nastran_bdf(session, 0);
  ASSERT_EQ(session.mandrel.IPTOT, 0);
  std::filesystem::remove(folder / "deck.bdf");
  export_nastran_bdf(session, 0);
  EXPECT_TRUE(
      box_shown("The mandrel's nodes are no longer held: read the mandrel again before "
                "the Nastran export"));
  EXPECT_FALSE(std::filesystem::exists(folder / "deck.bdf"));
}

// MAT8 1 takes the values of a composite record 1 of the material table, as
// every other material number does, and says where they come from; without
// one it is the sample with the lines that say so.
TEST_F(NastranBench, Mat8OneIsTheTablesCompositeOneElseTheSample) {
  auto& db = session.analysis.materials;
  db.record(1)->set_column('D', "140.0E9");
  export_with({"A.TH2", "B.TH2"});
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
  auto lines = text_lines(deck());
  const auto mat1 = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
    return l.rfind("MAT8*                  1", 0) == 0;
  });
  ASSERT_NE(mat1, lines.end());
  EXPECT_EQ(*(mat1 - 2), "$Material 1 from the material table: Carbon epoxy");
  EXPECT_EQ(*(mat1 - 1), "$Note units are N,Kg and mm e.g. N/mm2, Kg/mm3");
  EXPECT_DOUBLE_EQ(testing::read_double(mat1->substr(24, 16)), 140000.0);
  EXPECT_DOUBLE_EQ(testing::read_double((mat1 + 1)->substr(8, 16)), 5500.0);
  EXPECT_TRUE(std::find(lines.begin(), lines.end(),
                        "$Material 2 from the material table: Carbon epoxy") != lines.end());
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "$SCOTCHPLY 1002  - Glass-Epoxy") ==
              lines.end());

  // Record 1 a fibre, not a composite: the sample values and their lines.
  db.record(1)->kind = kFibre;
  std::filesystem::remove(folder / "deck.bdf");
  export_with({"A.TH2", "B.TH2"});
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
  lines = text_lines(deck());
  const std::vector<std::string> sample{
      "$Sample Unidirectional material data", "$Replace with correct data to suit materials used",
      "$SCOTCHPLY 1002  - Glass-Epoxy", "$Note units are N,Kg and mm e.g. N/mm2, Kg/mm3",
      "MAT8*                  1  0.38600000E+05  0.82700000E+04  "
      "0.26000000E+00*mat8n01"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.begin() + 13), sample);

  // A composite record 1 with a value that does not read stops the export,
  // as any other material number does.
  db.record(1)->kind = kComposite;
  db.record(1)->set_column('E', "");
  std::filesystem::remove(folder / "deck.bdf");
  export_with({"B.TH2"});
  EXPECT_TRUE(box_shown(
      "Material number 1 has a blank modulus Ey in the material table: the deck is not written"));
  EXPECT_FALSE(std::filesystem::exists(folder / "deck.bdf"));
}

// A deck's GRID* cards with their ids and points, in the order written.
struct DeckGrid {
  int id = 0;
  Vec3 at{};
};
std::vector<DeckGrid> large_grids(const std::string& deck) {
  std::vector<DeckGrid> grids;
  const auto lines = text_lines(deck);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind("GRID*", 0) != 0) continue;
    const auto field = [](const std::string& line, std::size_t from) {
      return testing::read_double(line.substr(from, 16));
    };
    grids.push_back({std::stoi(lines[i].substr(8, 16)),
                     {field(lines[i], 40), field(lines[i], 56), field(lines[i + 1], 8)}});
  }
  return grids;
}

// The grids of a path whose eye stands still between records (a dwell, a
// turnaround): points the deck writes alike are one grid, and no bar joins
// a grid to a point it already stands at.
TEST_F(NastranBench, PathGridsShareTheirPointWhereTheEyeStandsStill) {
  session.payout.path_count = 1;
  session.payout.circuit_table[1] = {1, 12};
  // Eyes (the even slots) at x 10, 10, 20, 20 + 1e-7 (the same in six
  // digits), 20, 30.
  const double eye_x[] = {10, 10, 20, 20 + 1e-7, 20, 30};
  for (int k = 0; k < 6; ++k) {
    session.payout.path_xyz[static_cast<std::size_t>(2 * k + 1)] = {eye_x[k], 25, 0};
    session.payout.path_xyz[static_cast<std::size_t>(2 * k + 2)] = {eye_x[k], 30, 40};
  }
  export_with({"A.TH2"}, 1);
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
  const auto grids = cards("GRID*");
  ASSERT_EQ(grids.size(), 7u + 3u);
  // Numbered on from the mandrel's, marked with the slot of their first point.
  EXPECT_EQ(grids[7],
            "GRID*                  8                    0.100000E+02    0.300000E+02*G000009");
  EXPECT_EQ(grids[8],
            "GRID*                  9                    0.200000E+02    0.300000E+02*G000013");
  EXPECT_EQ(grids[9],
            "GRID*                 10                    0.300000E+02    0.300000E+02*G000019");
  const auto bars = cards("CBAR");
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].substr(0, 40), "CBAR           5       4       8       9");
  EXPECT_EQ(bars[1].substr(0, 40), "CBAR           6       4       9      10");

  // An eye that never moves: one grid, no bar.
  for (int k = 0; k < 6; ++k)
    session.payout.path_xyz[static_cast<std::size_t>(2 * k + 2)] = {10, 30, 40};
  std::filesystem::remove(folder / "deck.bdf");
  export_with({"A.TH2"}, 1);
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
  EXPECT_EQ(cards("GRID*").size(), 8u);
  EXPECT_TRUE(cards("CBAR").empty());
}

// Eyes that stand still up to the arithmetic's rounding noise, a coordinate
// meant to be 0 coming out as 1e-15 or -2e-16, are one place: six digits
// write them apart, and a bar between them would be 1e-15 long, which a
// solver cannot orient. Eyes that truly move, by a step far above the noise
// however small against the part, each keep their grid, every grid at its
// eyes and every bar from one place to the next.
TEST_F(NastranBench, EyesStillUpToRoundingNoiseShareOneGrid) {
  const struct {
    const char* what;
    std::vector<Vec3> eyes;
    std::vector<int> place;  // the place each eye stands at, counted in the test
  } cases[] = {
      {"z noise about 0",
       {{10, 30, 0}, {10, 30, 1e-15}, {10, 30, -2e-16}, {20, 30, 0}},
       {0, 0, 0, 1}},
      {"noise on every coordinate near the axis",
       {{1e-14, -3e-16, 2e-15}, {0, 0, 0}, {-1e-15, 1e-16, 0}, {0, 0, 5}},
       {0, 0, 0, 1}},
      {"noise on a large eye",
       {{500, 250, 1e-13}, {500, 250, -1e-13}, {500, 250.001, 0}},
       {0, 0, 1}},
      {"back and forth by a true step",
       {{10, 30, 0}, {10, 30, 1e-3}, {10, 30, 0}, {10, 30, 1e-3}},
       {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PayoutState& pay = session.payout;
    pay.path_count = 1;
    pay.circuit_table[1] = {1, static_cast<int>(2 * c.eyes.size())};
    for (std::size_t k = 0; k < c.eyes.size(); ++k) {
      pay.path_xyz[2 * k + 1] = {c.eyes[k][0], 25, 0};
      pay.path_xyz[2 * k + 2] = c.eyes[k];
    }
    std::filesystem::remove(folder / "deck.bdf");
    export_with({"A.TH2"}, 1);  // the deck read by the strict reader
    std::vector<DeckGrid> path;
    for (const DeckGrid& g : large_grids(deck()))
      if (g.id > session.mandrel.IPTOT) path.push_back(g);
    ASSERT_EQ(path.size(), static_cast<std::size_t>(c.place.back() + 1));
    for (std::size_t k = 0; k < c.eyes.size(); ++k)
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(path[static_cast<std::size_t>(c.place[k])].at[i], c.eyes[k][i],
                    1e-5 * std::max(1.0, std::fabs(c.eyes[k][i])))
            << k << " " << i;
    const auto bars = cards("CBAR");
    ASSERT_EQ(bars.size(), path.size() - 1);
    for (std::size_t i = 0; i < bars.size(); ++i) {
      EXPECT_EQ(std::stoi(bars[i].substr(24, 8)), path[i].id) << i;
      EXPECT_EQ(std::stoi(bars[i].substr(32, 8)), path[i + 1].id) << i;
    }
  }
}

// A mesh numbered past a million, with the path: every GRID card's two
// lines carry one marker, in its eight columns, and no two grids share one;
// the largest grid an element card holds (eight digits) is written, and a
// node or path grid numbered past it is refused by name with nothing
// written.
TEST_F(NastranBench, GridMarkersHoldEveryNumberTheCardsCan) {
  const struct {
    const char* what;
    std::array<int, 4> nodes;
    int eyes;
    const char* refusal;  // nullptr: written
  } cases[] = {
      {"across a million", {999'999, 1'000'000, 1'000'001, 2'345'678}, 6, nullptr},
      {"the largest grid of eight digits", {1, 2, 3, 99'999'999}, 0, nullptr},
      {"a node past eight digits",
       {1, 2, 3, 100'000'000},
       0,
       "Node 100000000 of the mandrel is numbered past the eight digits an element card gives a "
       "grid: the deck is not written"},
      {"path grids past eight digits",
       {1, 2, 3, 99'999'998},
       3,
       "The fibre path's grids, numbered after the mandrel's node 99999998, would run to "
       "100000001, past the eight digits an element card gives a grid: the deck is not written"},
  };
  MandrelState& m = session.mandrel;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_mesh_nodes(m);
    m.NOPNT = 0;
    m.mesh_nodes_direct = 0;
    m.mesh_mandrel = 1;
    const Vec3 corners[] = {{0, 0, 50}, {100, 0, 50}, {100, 50, 0}, {0, 50, 0}};
    for (std::size_t k = 0; k < 4; ++k)
      ASSERT_TRUE(add_mesh_node(session, c.nodes[k], corners[k], 0));
    m.IPTOT = 4;
    m.element_nodes[0] = c.nodes;
    m.element_count = 1;
    PayoutState& pay = session.payout;
    pay.path_count = 1;
    pay.circuit_table[1] = {1, 2 * c.eyes};
    for (int k = 1; k <= 2 * c.eyes; ++k)
      pay.path_xyz[static_cast<std::size_t>(k)] = {10.0 * k, 60, 0};
    std::filesystem::remove(folder / "deck.bdf");
    host.dialog_host.boxes.clear();
    if (c.refusal) {
      pick("deck.bdf");
      answer(testing::kNoButton);
      cancel_pick();
      export_nastran_bdf(session, 1);
      EXPECT_TRUE(box_shown(c.refusal));
      EXPECT_FALSE(std::filesystem::exists(folder / "deck.bdf"));
      continue;
    }
    export_with({}, 1);  // the deck read by the strict reader
    const auto lines = text_lines(deck());
    std::set<std::string> markers;
    std::size_t grids = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i].rfind("GRID*", 0) != 0) continue;
      ++grids;
      ASSERT_EQ(lines[i].size(), 80u) << lines[i];
      const std::string marker = lines[i].substr(72);
      EXPECT_EQ(lines[i + 1].substr(0, 8), marker) << i;
      EXPECT_EQ(marker.rfind("*G", 0), 0u) << marker;
      EXPECT_EQ(marker.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2),
                std::string::npos)
          << marker;
      EXPECT_TRUE(markers.insert(marker).second) << marker << " twice";
    }
    EXPECT_EQ(grids, 4u + static_cast<std::size_t>(c.eyes));
    EXPECT_EQ(cards("CQUAD4").size(), 1u);
  }
}

// The markers of the numbers a deck can hold: each its own, none past its
// field, those below a million the number itself.
TEST(ContinuationMarker, EveryNumberItsOwnWithinTheField) {
  std::set<std::string> seen;
  const auto mark = [&](long long n) {
    const auto marker = continuation_marker("*G", n, 6);
    EXPECT_TRUE(marker.has_value()) << n;
    if (!marker) return;
    EXPECT_EQ(marker->size(), 8u) << n;
    EXPECT_TRUE(seen.insert(*marker).second) << n << " gives " << *marker << " again";
  };
  for (long long n = 0; n < 2'000'000; n += 7) mark(n);
  for (long long n = 999'000; n <= 1'100'000; ++n)
    if (n % 7 != 0) mark(n);
  for (long long n = 1'500'000'000; n <= largest_marked(6); n += 99'991) mark(n);
  mark(largest_marked(6) - 1);
  EXPECT_EQ(continuation_marker("*G", 123'456, 6), "*G123456");
  EXPECT_EQ(continuation_marker("*CA", 99'999, 5), "*CA99999");
  EXPECT_FALSE(continuation_marker("*G", largest_marked(6) + 1, 6).has_value());
  EXPECT_FALSE(continuation_marker("*G", -1, 6).has_value());
  // Six digits mark every grid number an element card holds, and then the
  // highest path marker after it.
  EXPECT_GT(largest_marked(6), 99'999'999LL + kPathCapacity);
}

// A box-section mesh closed by one quadrilateral at each end: the end caps
// lie across the axis with their centres on it, where there is no radial
// direction. Their x axis runs along their own first edge; the sides' along
// the mandrel axis.
TEST_F(NastranBench, EndCapsCentredOnTheAxisTakeTheirXAxisFromTheirOwnEdge) {
  MandrelState& m = session.mandrel;
  m.NOPNT = 0;
  m.mesh_nodes_direct = 0;
  m.mesh_mandrel = 1;
  const double h = 20;
  const std::vector<Vec3> corners{{0, -h, -h}, {0, h, -h}, {0, h, h}, {0, -h, h}};
  for (int end = 0; end < 2; ++end)
    for (int k = 0; k < 4; ++k) {
      const Vec3 c = corners[static_cast<std::size_t>(k)];
      add_mesh_node(session, 4 * end + k + 1, {100.0 * end, c[1], c[2]}, 0);
    }
  m.IPTOT = 8;
  const std::vector<std::array<int, 4>> elements{{1, 2, 6, 5}, {2, 3, 7, 6},
                                                 {3, 4, 8, 7}, {4, 1, 5, 8},   // sides
                                                 {1, 4, 3, 2}, {5, 6, 7, 8}};  // end caps
  for (std::size_t e = 0; e < elements.size(); ++e) m.element_nodes[e] = elements[e];
  m.element_count = 6;
  export_with({});
  EXPECT_EQ(bulk_data_faults(deck()), std::vector<std::string>{});
  const auto systems = coordinate_systems(deck());
  ASSERT_EQ(systems.size(), 6u);
  for (std::size_t e = 0; e < 4; ++e) {
    EXPECT_NEAR(std::fabs(systems[e].c[0]), 1.0, 1e-12) << e;
  }
  // Cap 5 from node 1 (0, -20, -20) to node 4 (0, -20, 20): along +z, its
  // normal along -x; cap 6 from node 5 to node 6: along +y, normal +x.
  const std::vector<CardVector> caps{{{-1, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}}};
  for (std::size_t k = 0; k < 2; ++k)
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(systems[4 + k].b[i], caps[k].b[i], 1e-12) << k << i;
      EXPECT_NEAR(systems[4 + k].c[i], caps[k].c[i], 1e-12) << k << i;
    }
}

// The cam designer's own payout, with the path: its eye stands still where
// the hoop turns over the cam's tips, and the deck still reads. The cam's
// section mandrel has no elements; the deck takes a mesh of one
// quadrilateral for them. Measured against the payout's eyes: one grid a
// place the eye stands, in the order it goes there, and one bar from each
// place to the next.
TEST(NastranCamPath, DeckOfTheCamsPayoutCrossReferences) {
  testing::StartedProgram program;
  std::filesystem::current_path(program.folder.path());
  ScratchFolder::write(program.folder / "cam.par",
                       "cam01\n0\n0\n50\n100\n0\n20\n200\n0\n10\n36\n6.5\n1\n");
  program.host.files.queue((program.folder / "cam.par").string());
  program.procedure.on_command(326);  // Formwiz cam
  Session& session = program.session;
  ASSERT_TRUE(std::filesystem::exists(program.folder / "cam.pay"));
  session.program.payout_file_name = "cam.pay";
  read_pay(session, kReadPayAll);
  ASSERT_EQ(session.payout.path_count, 1);
  MandrelState& m = session.mandrel;
  m.mesh_mandrel = 1;
  m.NOPNT = 0;
  const std::vector<Vec3> corners{{-100, 0, 0}, {100, 0, 0}, {100, 60, 0}, {-100, 60, 0}};
  for (std::size_t i = 0; i < corners.size(); ++i)
    add_mesh_node(session, static_cast<int>(i + 1), corners[i], 0);
  m.IPTOT = 4;
  m.element_nodes[0] = {1, 2, 3, 4};
  m.element_count = 1;
  program.host.files.queue((program.folder / "deck.bdf").string());
  program.host.dialog_host.queue(
      [](Dialog& d) { d.user_click(testing::kNoButton); });  // no list file
  program.host.files.queue(std::nullopt);                    // no table
  export_nastran_bdf(session, 1);
  const std::string deck = ScratchFolder::read(program.folder / "deck.bdf");
  EXPECT_EQ(bulk_data_faults(deck), std::vector<std::string>{});

  // The eyes (the even slots of the circuit) and where the eye stands still:
  // a move below the deck's six digits but above nothing would be neither.
  const PayoutState& pay = session.payout;
  const CircuitRecord& circuit = pay.circuit_table[1];
  std::vector<Vec3> eyes;
  for (int slot = 2; slot <= circuit.first + circuit.count - 1; slot += 2)
    eyes.push_back(pay.path_xyz[static_cast<std::size_t>(slot)]);
  ASSERT_GT(eyes.size(), 2u);
  const auto scale = [](const Vec3& p) {
    return std::max({1.0, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
  };
  std::vector<std::size_t> place_of(eyes.size(), 0);  // the place each eye stands at
  std::size_t stills = 0;
  for (std::size_t i = 1; i < eyes.size(); ++i) {
    double moved = 0;
    for (std::size_t k = 0; k < 3; ++k)
      moved = std::max(moved, std::fabs(eyes[i][k] - eyes[i - 1][k]));
    ASSERT_TRUE(moved == 0 || moved > 1e-4 * scale(eyes[i])) << "eye " << i << " moves " << moved;
    stills += moved == 0;
    place_of[i] = place_of[i - 1] + (moved == 0 ? 0 : 1);
  }
  EXPECT_GT(stills, 0u) << "the cam's eye never stands still: the case shows nothing";

  std::vector<DeckGrid> path;
  for (const DeckGrid& g : large_grids(deck))
    if (g.id > m.IPTOT) path.push_back(g);
  ASSERT_EQ(path.size(), eyes.size() - stills);
  for (std::size_t i = 0; i < eyes.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(path[place_of[i]].at[k], eyes[i][k], 1e-5 * scale(eyes[i])) << i << " " << k;
  std::vector<std::pair<int, int>> bars;
  for (const auto& line : text_lines(deck))
    if (line.rfind("CBAR", 0) == 0)
      bars.emplace_back(std::stoi(line.substr(24, 8)), std::stoi(line.substr(32, 8)));
  ASSERT_EQ(bars.size(), path.size() - 1);
  for (std::size_t i = 0; i < bars.size(); ++i)
    EXPECT_EQ(bars[i], std::make_pair(path[i].id, path[i + 1].id)) << i;
}

}  // namespace
}  // namespace wyndra
