#include "designs/shaped/tee/tee_mandrel.h"
#include "../../support/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "../../support/folder_snapshot.h"
#include "../../support/started_program.h"
#include "../../support/text_lines.h"
#include "../design_bench.h"
#include "base/angle_constants.h"
#include "base/header_variables.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/shaped/tee/t_winding_dialog.h"
#include "mandrel/mandrel_reader.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;
using testing::StartedProgram;
using testing::text_lines;

constexpr int kTWindingMenu = 323;

// The tee of the examples: R = 50, H = 70.
const std::map<int, std::string> kTee{{1, "100"}, {2, "20"},  {3, "200"}, {4, "150"}, {5, "300"},
                                      {6, "300"}, {7, "250"}, {8, "10"},  {9, "120"}};

class TeeMandrelTest : public ::testing::Test {
 protected:
  TeeMandrelTest() {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  void click(int button) {
    program.host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  void sheet(const std::map<int, std::string>& rows, int button) {
    program.host.dialog_host.queue([rows, button](platform::Dialog& d) {
      for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
      d.user_click(button);
    });
  }
  void choose(const std::string& name) {
    program.host.files.queue((program.folder / name).string());
  }
  std::vector<std::string> lines_of(const std::string& name) const {
    return text_lines(ScratchFolder::read(program.folder / name));
  }

  StartedProgram program;
};

// Sheet, parameter file, section mandrel and the cleaned mesh, from the menu.
TEST_F(TeeMandrelTest, SheetToSectionFileAndCleanedMesh) {
  click(t_winding_id::mandrel);
  sheet(kTee, kSheetCalculate);
  choose("tee.par");     // the parameter file
  choose("tee.mnd");     // the section mandrel
  choose("tee_fe.mnd");  // the node/element mandrel
  click(platform::id_ok);
  program.procedure.on_command(kTWindingMenu);
  EXPECT_TRUE(program.host.dialog_host.faults.empty());

  const auto par = lines_of("tee.PAR");
  ASSERT_EQ(par.size(), 10u);
  EXPECT_EQ(par[0], "TEEGEN1");
  EXPECT_DOUBLE_EQ(testing::read_double(par[1]), 100);
  EXPECT_DOUBLE_EQ(testing::read_double(par[8]), 10);

  const auto sec = lines_of("tee.mnd");
  // The section records, the fourteen keys and the counts.
  ASSERT_EQ(sec.size(), 1u + 14 + 3 + 6600 + 2 + 2200);
  EXPECT_EQ(sec[0], "SECTIONS");
  EXPECT_EQ(sec[1], "$T_PAR_MD=   100.000");
  EXPECT_EQ(sec[11], "$SKIPDIST=     2.000");
  EXPECT_EQ(sec[14], "$SYM-Y= 0.0");
  EXPECT_EQ(sec[9], "$IFTYPE=    41");
  // First point of a section k (0-based) of duct 1, and of duct 2.
  const auto point = [&](std::size_t first, int section) {
    std::array<double, 3> p{};
    const std::string& line = sec[first + static_cast<std::size_t>(section) * 100];
    std::size_t at = 6;
    for (double& v : p) {
      v = testing::read_double(line.substr(at, 15));
      at += 15;
    }
    return p;
  };
  const std::size_t duct1 = 18;
  const std::size_t duct2 = duct1 + 6600 + 2;
  struct Ring {
    std::size_t duct;
    int section;
    double x, y, z;
  };
  const Ring rings[] = {
      {duct1, 0, 270, 47.5, 0},   {duct1, 1, 270, 50, 0},   {duct1, 2, 267.5, 50, 0},
      {duct1, 65, -270, 47.5, 0}, {duct1, 64, -270, 50, 0}, {duct1, 63, -267.5, 50, 0},
      {duct2, 0, 50, 0, 70},      {duct2, 19, 50, 0, 210},  {duct2, 21, 47.5, 0, 212.5},
  };
  for (const Ring& r : rings) {
    const auto p = point(r.duct, r.section);
    EXPECT_NEAR(p[0], r.x, 1e-4) << r.section;
    EXPECT_NEAR(p[1], r.y, 1e-4) << r.section;
    EXPECT_NEAR(p[2], r.z, 1e-4) << r.section;
  }
  EXPECT_FALSE(program.wrote("warning EB < MD/2 + MBR +MBCL"));

  // The mesh in memory: no element left across the branch opening, the
  // keys of the file among the header variables, the mesh file written.
  Session& s = program.session;
  int across = 0;
  for (int e = 0; e < s.mandrel.element_count; ++e) {
    const auto& nodes = s.mandrel.element_nodes[static_cast<std::size_t>(e)];
    if (nodes[0] == 0) continue;
    bool flat = true;
    for (int c = 0; c < (nodes[3] == 0 ? 3 : 4); ++c) {
      Vec3 xyz{};
      double value = 0;
      dNODPT(s, nodes[static_cast<std::size_t>(c)], xyz, value);
      flat = flat && std::fabs(xyz[2] - 70) <= 0.0005;
    }
    across += flat ? 1 : 0;
  }
  EXPECT_EQ(across, 0);
  int status = 0;
  double md = 0;
  get_reapay_var(s, "T_PAR_MD", status, md);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(md, 100);
  EXPECT_TRUE(lines_of("tee_fe.mnd").front().find("FETXT") != std::string::npos);
  EXPECT_EQ(s.payout.band_width, 10.0f);
}

// Two tees of different sizes in one session, after keys that other
// commands left (a cam's length and mass, the post-processor's payout
// type): each mesh file holds the fourteen keys of its own tee and no
// other, and reads back with them.
TEST_F(TeeMandrelTest, EachTeeWritesAndReadsBackItsOwnKeys) {
  Session& s = program.session;
  store_header_line(s, "$TOT-FIB-LEN=428.639", 1);
  store_header_line(s, "$MASS=3.000", 1);
  store_header_line(s, "$PAY-TYPE=31", 1);
  struct Tee {
    double md, mbr;
    std::string mesh;
  };
  const Tee tees[] = {{100, 20, "first_fe.mnd"}, {80, 10, "second_fe.mnd"}};
  for (const Tee& t : tees) {
    auto values = kTee;
    values[1] = wyndra::testing::to_text(t.md);
    values[2] = wyndra::testing::to_text(t.mbr);
    click(t_winding_id::mandrel);
    sheet(values, kSheetCalculate);
    const std::string stem = t.mesh.substr(0, t.mesh.find('_'));
    choose(stem + ".par");
    choose(stem + ".mnd");
    choose(t.mesh);
  }
  click(platform::id_ok);
  program.procedure.on_command(kTWindingMenu);
  ASSERT_TRUE(program.host.dialog_host.faults.empty());

  const auto f103 = [](double v) { return wyndra::testing::fixed(v, 3, 10); };
  for (const Tee& t : tees) {
    SCOPED_TRACE(t.mesh);
    std::vector<std::string> keys;
    for (const std::string& line : lines_of(t.mesh))
      if (line.starts_with("$")) keys.push_back(line);
    const std::vector<std::string> expected{"$T_PAR_MD=" + f103(t.md),
                                            "$T_PAR_MBR=" + f103(t.mbr),
                                            "$T_PAR_MCPL=" + f103(200),
                                            "$T_PAR_MBCL=" + f103(150),
                                            "$T_PAR_EC=" + f103(300),
                                            "$T_PAR_EB=" + f103(300),
                                            "$T_PAR_ED=" + f103(250),
                                            "$T_PAR_EOD=" + f103(120),
                                            "$IFTYPE=    41",
                                            "$BANDWIDTH=" + f103(10),
                                            "$SKIPDIST=" + f103(0.02 * t.md),
                                            "$PAYTRANFORM= 1",
                                            "$SYM-X= 0.0",
                                            "$SYM-Y= 0.0"};
    EXPECT_EQ(keys, expected);

    // Read back as the payout conversion reads a tee.
    s.program.reapay_count = 0;
    s.mandrel.mandrel_file_name = t.mesh;
    s.program.header_var_add_flag = 1;
    int ask = 0;
    int status = -9;
    read_mnd(s, 0, ask, status);
    s.program.header_var_add_flag = 0;
    ASSERT_EQ(status, 0);
    double value = 0;
    get_reapay_var(s, "T_PAR_MD", status, value);
    EXPECT_DOUBLE_EQ(value, t.md);
    get_reapay_var(s, "T_PAR_MBR", status, value);
    EXPECT_DOUBLE_EQ(value, t.mbr);
    get_reapay_var(s, "SKIPDIST", status, value);
    EXPECT_DOUBLE_EQ(value, 0.02 * t.md);
  }
}

// The tee's payout takes its size back from the mandrel's (F10.3) keys: a
// value they would change is refused by its row before any file is saved.
TEST_F(TeeMandrelTest, AValueItsKeyWouldChangeIsRefusedBeforeAnyFile) {
  const struct {
    int row;
    int label;
    const char* typed;
    const char* held;
  } cases[] = {{1, 573, "0.0004", "0.000"}, {1, 573, "0.0125", "0.013"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    program.host.dialog_host.boxes.clear();
    auto values = kTee;
    values[c.row] = c.typed;
    click(t_winding_id::mandrel);
    sheet(values, kSheetCalculate);
    choose("tee.par");
    click(platform::id_ok);
    program.procedure.on_command(kTWindingMenu);
    ASSERT_FALSE(program.host.dialog_host.boxes.empty());
    EXPECT_EQ(program.host.dialog_host.boxes.back().text, sheet_label(program.session, c.label) +
                                                              ": " + c.typed + " is held as " +
                                                              c.held + " in its field (F10.3)");
    EXPECT_FALSE(std::filesystem::exists(program.folder / "tee.PAR"));
    EXPECT_FALSE(std::filesystem::exists(program.folder / "tee.mnd"));
  }
}

// A disk that fills while the tee is saved: the message names the writing,
// and the parameter file and both mandrel files of an earlier run stay as
// they were, none replaced without the others.
TEST_F(TeeMandrelTest, FilesThatCannotBeWrittenLeaveTheEarlierSet) {
  const auto run = [&](bool mesh_asked) {
    click(t_winding_id::mandrel);
    sheet(kTee, kSheetCalculate);
    choose("tee.par");
    choose("tee.mnd");
    if (mesh_asked) choose("tee_fe.mnd");
    click(platform::id_ok);
    program.procedure.on_command(kTWindingMenu);
  };
  // A first run measures the files.
  run(true);
  const auto size = [&](const char* name) {
    return static_cast<long long>(std::filesystem::file_size(program.folder / name));
  };
  const long long par = size("tee.PAR");
  const long long section = size("tee.mnd");
  ASSERT_GT(size("tee_fe.mnd"), 1000);

  struct Case {
    const char* name;
    long long room;  // bytes the disk takes
    bool mesh_asked;
  };
  const Case cases[] = {{"the mesh file fails", par + section + 1000, true},
                        {"the section file fails", par + 1000, false}};
  const char* const files[] = {"tee.PAR", "tee.mnd", "tee_fe.mnd"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : files)
      ScratchFolder::write(program.folder / f, std::string("earlier ") + f);
    program.host.dialog_host.boxes.clear();
    const auto before = testing::folder_snapshot(program.folder.path());
    program.host.disk.fill_after(program.folder.str(), c.room);
    run(c.mesh_asked);
    // Nothing hidden or temporary is left beside the earlier files.
    EXPECT_EQ(testing::folder_snapshot(program.folder.path()), before);
    EXPECT_TRUE(program.host.dialog_host.faults.empty());
    bool named = false;
    for (const auto& box : program.host.dialog_host.boxes) {
      named = named || box.text.starts_with("Error writing mandrel file");
      EXPECT_FALSE(box.text.starts_with("Error opening mandrel file"));
    }
    EXPECT_TRUE(named);
    for (const char* f : files)
      EXPECT_EQ(ScratchFolder::read(program.folder / f), std::string("earlier ") + f) << f;
  }
}

TEST_F(TeeMandrelTest, ShortEnvelopeBranchWarnsAndStillGenerates) {
  auto tee = kTee;
  tee[6] = "100";  // EB = 100 < R + MBR + MBCL = 220
  click(t_winding_id::mandrel);
  sheet(tee, kSheetCalculate);
  choose("tee.par");
  choose("tee.mnd");
  program.host.files.queue(std::nullopt);  // the mesh file is not saved
  click(platform::id_cancel);
  program.procedure.on_command(kTWindingMenu);
  EXPECT_TRUE(program.wrote("warning EB < MD/2 + MBR +MBCL"));
  EXPECT_EQ(lines_of("tee.mnd").front(), "SECTIONS");
}

// A parameter file that ends after its eighth value loads; the ninth keeps
// what the sheet held.
TEST_F(TeeMandrelTest, ParameterFileWithEightValuesLoads) {
  ScratchFolder::write(program.folder / "old.par",
                       "TEEGEN1\n100\n20\n200\n150\n300\n100\n250\n10\n");
  std::vector<std::string> shown;
  click(t_winding_id::mandrel);
  click(kSheetReadParams);
  choose("old.par");
  program.host.dialog_host.queue([&shown](platform::Dialog& d) {
    for (int row = 1; row <= 9; ++row) shown.push_back(d.text(formwiz_row_edit(row)));
    d.user_click(kSheetCancel);
  });
  click(platform::id_cancel);
  program.procedure.on_command(kTWindingMenu);
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_DOUBLE_EQ(testing::read_double(shown[0]), 100);
  EXPECT_DOUBLE_EQ(testing::read_double(shown[7]), 10);
  EXPECT_DOUBLE_EQ(testing::read_double(shown[8]), 0);
}

// The blend's last ring of side -1 lies, upper half in the plane z = H,
// lower half in x = 0; side +1 at its first ring mirrors it.
TEST(TeeRings, BlendMeetsTheBranchBase) {
  const double r = 50, h = 70;
  for (int j : {1, 20, 51, 52, 80, 100}) {
    const Vec3 a = blend_ring_point(-1, h, 90 / kDegreesPerRadian, r, h, j);
    const Vec3 b = blend_ring_point(1, -h, 90 / kDegreesPerRadian, r, h, j);
    if (j <= 51) {
      EXPECT_NEAR(a[2], h, 1e-9) << j;
      EXPECT_NEAR(b[0], -a[0], 1e-9) << j;
    } else {
      EXPECT_NEAR(a[0], 0, 1e-9) << j;
      EXPECT_NEAR(b[0], 0, 1e-9) << j;
    }
    EXPECT_NEAR(a[1], b[1], 1e-9) << j;
    // At sweep 0 the blend ring is the crosspiece ring at x = H.
    const Vec3 c = blend_ring_point(-1, h, 0, r, h, j);
    const Vec3 ring = crosspiece_ring_point(r, h, j);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], ring[k], 1e-9) << j;
  }
}

}  // namespace
}  // namespace wyndra
