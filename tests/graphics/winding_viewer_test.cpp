#include <gtest/gtest.h>

#include <string>

#include "../support/folder_snapshot.h"
#include "graphics/graphics_commands.h"
#include "payout/emitter_state.h"
#include "views2d_fixture.h"

namespace wyndra {
namespace {

using platform::rgb;

int g_built_display_mode = 0;

class WindingViewerTest : public testing::Views2dTest {
 protected:
  WindingViewerTest() {
    auto& menu = session.program.window.main_menu;
    for (const char* caption : {"Main Options", "Formwiz", "NC Post-Process", "Utilities", "Help"})
      menu.add_popup(caption);
    session.program.window.main_menu_made = true;
    g_built_display_mode = 0;
    session.higher_layers.advanced_graphics_build = [](Session&, int mode) {
      g_built_display_mode = mode;
    };
    write_xr_mandrel("CYL.MND", 0, 200, 50);
  }
  bool menus_greyed() {
    const auto& popups = session.program.window.main_menu.popups();
    return !popups[0].enabled && !popups[1].enabled && !popups[2].enabled && popups[3].enabled;
  }
  bool panel_open() { return session.graphics.views2d.view_panel_window != nullptr; }
  // A control file of the payout names, plain or "SPCTL" with two more lines an item.
  void write_list(const std::string& name, const std::vector<std::string>& items,
                  bool spctl = false, int count = -1) {
    std::string text = spctl ? "SPCTL\n" : "";
    text += std::to_string(count < 0 ? static_cast<int>(items.size()) : count) + "\n";
    for (const auto& item : items) {
      text += "1\n  " + item + "\n";
      if (spctl) text += "100.0 1\n0\n";
    }
    write(name, text);
  }
  void view_list(const std::string& name) {
    host.files.queue(path(name));
    view_pay_file(session, 5);
  }
};

TEST_F(WindingViewerTest, MissingPayoutFileShowsMessage26AndNoView) {
  session.program.display_mode = 1;
  session.program.payout_file_name = "NONE.PAY";
  view_pay_file(session, 1);
  EXPECT_NE(host.text.raw.find("Unable to open .PAY file"), std::string::npos);
  EXPECT_FALSE(panel_open());
  EXPECT_EQ(session.program.display_mode, 1);
}

TEST_F(WindingViewerTest, DisplayChoiceFollowsThePayoutType) {
  struct Case {
    int type;
    int choice;
  } cases[] = {{27, 1}, {34, 1}, {46, 7}, {17, 7}, {33, 6}, {15, 6}};
  for (const auto& c : cases) {
    write_payout("ONE.PAY", c.type, "CYL.MND", helix(4));
    session.program.payout_file_name = "ONE.PAY";
    view_pay_file(session, 1);
    EXPECT_EQ(session.graphics.views2d.payout_display_choice, c.choice) << c.type;
  }
  // The store holds the payout, two slots a record; the mandrel is the file's.
  EXPECT_EQ(session.payout.circuit_table[1].count, 8);
  EXPECT_EQ(session.mandrel.NOPNT, 2);
  EXPECT_EQ(session.program.display_mode, 4);
}

TEST_F(WindingViewerTest, ViewerThatEndsEarlyLeavesMandrelStoreAndViewAsTheyWere) {
  write_payout("LOST.PAY", 15, "GONE.MND", helix(3));
  struct Case {
    const char* what;
    int mode;
    std::optional<std::string> chosen;
  } cases[] = {
      {"file choice cancelled", 2, std::nullopt},
      {"its mandrel missing", 2, path("LOST.PAY")},
      {"list cancelled", 5, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fibre path shown in the mesh view, zoomed and turned.
    MandrelState& m = session.mandrel;
    m.MAN[0] = {0, 7, 0, 0};
    m.MAN[1] = {70, 7, 0, 0};
    m.NOPNT = 2;
    PayoutState& p = session.payout;
    p.path_xyz[1] = {1, 2, 3};
    p.path_xyz[2] = {4, 5, 6};
    p.circuit_table[1] = {1, 2};
    p.path_count = 1;
    session.program.display_mode = 2;
    session.program.view_2d.angles = {0.1f, 0.2f, 0.3f};
    session.program.view_2d.view_hold = 1;
    host.files.queue(c.chosen);
    // The mandrel reader offers to look for another name: No.
    if (c.chosen) host.dialog_host.queue([](platform::Dialog& d) { d.user_click(2); });
    view_pay_file(session, c.mode);
    EXPECT_EQ(session.program.display_mode, 2);
    EXPECT_EQ(session.program.view_2d.angles, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(session.program.view_2d.view_hold, 1);
    EXPECT_EQ(session.mandrel.NOPNT, 2);
    EXPECT_EQ(session.mandrel.MAN[1].x, 70.0f);
    EXPECT_EQ(session.payout.path_count, 1);
    EXPECT_EQ(session.payout.circuit_table[1].count, 2);
    EXPECT_EQ(session.payout.path_xyz[2], (Vec3{4, 5, 6}));
    EXPECT_FALSE(panel_open());
  }
}

// The view of a file just written keeps no copy of the mandrel and the
// store it replaces (the design saved them). Ended early, it leaves the view
// as it was and nothing of a half-read payout: no mandrel, no path.
TEST_F(WindingViewerTest, TheViewOfAFileJustWrittenThatEndsEarlyLeavesNothingHalfRead) {
  write_payout("LOST.PAY", 15, "GONE.MND", helix(3));
  KeptPayRecords kept;
  for (int k = 0; k < 3; ++k) kept.records.push_back({{1.0 * k, 0, 50}, {}, {0, 0, 80}});
  kept.first_direction = {1, 0, 0};
  MandrelState& m = session.mandrel;
  m.MAN[0] = {0, 7, 0, 0};
  m.MAN[1] = {70, 7, 0, 0};
  m.NOPNT = 2;
  // The user's settings, none of them the payout's to undo.
  m.draw_expanded = 0;
  m.show_point_labels = 1;
  m.xr_editor.fillet_radius = 2.5;
  m.xr_editor.scale_multiplier = 1.75;
  const Mat3 turn{0, -1, 0, 1, 0, 0, 0, 0, 1};
  m.pay_transform = turn;
  m.pay_transform_on = 1;
  m.dxf_file_name = "RIB.DXF";
  m.spar_end_steps = 6;
  m.spar_end_length = 40;
  m.spar_core_radius = 12;
  PayoutState& p = session.payout;
  p.path_xyz[1] = {1, 2, 3};
  p.path_xyz[2] = {4, 5, 6};
  p.circuit_table[1] = {1, 2};
  p.path_count = 1;
  session.program.display_mode = 2;
  session.program.view_2d.angles = {0.1f, 0.2f, 0.3f};
  session.program.payout_file_name = "LOST.PAY";
  // The mandrel reader offers to look for another name: No.
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(2); });
  view_written_payout(session, kept);
  EXPECT_EQ(session.program.display_mode, 2);
  EXPECT_EQ(session.program.view_2d.angles, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(m.NOPNT, 0);
  EXPECT_EQ(m.element_count, 0);
  EXPECT_EQ(session.payout.path_count, 0);
  EXPECT_EQ(session.payout.circuit_table[1].count, 0);
  EXPECT_FALSE(panel_open());
  EXPECT_EQ(m.draw_expanded, 0);
  EXPECT_EQ(m.show_point_labels, 1);
  EXPECT_EQ(m.xr_editor.fillet_radius, 2.5);
  EXPECT_EQ(m.xr_editor.scale_multiplier, 1.75);
  EXPECT_EQ(m.pay_transform, turn);
  EXPECT_EQ(m.pay_transform_on, 1);
  EXPECT_EQ(m.dxf_file_name, "RIB.DXF");
  EXPECT_EQ(m.spar_end_steps, 6);
  EXPECT_EQ(m.spar_end_length, 40);
  EXPECT_EQ(m.spar_core_radius, 12);
}

TEST_F(WindingViewerTest, In3dTheViewerBuildsTheWindowAndLeavesTheMenus) {
  write_payout("ONE.PAY", 15, "CYL.MND", helix(4));
  session.program.opengl_on = 1;
  host.files.queue(path("ONE.PAY"));
  view_pay_file(session, 2);
  EXPECT_EQ(g_built_display_mode, 4);
  EXPECT_FALSE(panel_open());
  EXPECT_FALSE(menus_greyed());
  // A list turns the 3D graphics off for good and shows in 2D.
  write_list("LIST.CTL", {"ONE.PAY"});
  g_built_display_mode = 0;
  view_list("LIST.CTL");
  EXPECT_EQ(session.program.opengl_on, 0);
  EXPECT_EQ(g_built_display_mode, 0);
  EXPECT_TRUE(panel_open());
  EXPECT_TRUE(menus_greyed());
}

TEST_F(WindingViewerTest, In2dThePanelOpensOnceAndTheMenusStayGreyed) {
  write_payout("ONE.PAY", 15, "CYL.MND", helix(4));
  write_list("LIST.CTL", {"ONE.PAY", "ONE.PAY"});
  // "View Payout Path", "View Multiple Pay Paths (Beta)", then a designer's view.
  host.files.queue(path("ONE.PAY"));
  procedure.on_command(108);
  EXPECT_TRUE(menus_greyed());
  EXPECT_EQ(session.payout.circuit_table[1].count, 8);
  host.files.queue(path("LIST.CTL"));
  procedure.on_command(109);
  EXPECT_EQ(session.graphics.views2d.view_file_count, 2);
  session.program.payout_file_name = "ONE.PAY";
  view_pay_file(session, 1);
  EXPECT_TRUE(menus_greyed());
  EXPECT_EQ(host.dialog_host.modeless.size(), 1u);
  EXPECT_EQ(host.dialog_host.modeless[0]->number(), 145);
}

// A payout whose header gives no elements per revolution: the view asks
// for the mandrel's count. Cancelled, the payout is still shown on the
// profile; the Nastran export, which writes the elements, says there are none
// and writes nothing.
TEST_F(WindingViewerTest, ACancelledElementPromptShowsThePayoutOnTheProfileAlone) {
  write_payout("ZERO.PAY", 15, "CYL.MND", helix(4), 1, 10.0f, 0.0f, 0);
  std::vector<std::string> prompts;
  host.dialog_host.queue([&prompts](platform::Dialog& d) {
    prompts.push_back(d.at(1037).caption);
    d.user_click(platform::id_cancel);
  });
  host.files.queue(path("ZERO.PAY"));
  view_pay_file(session, 2);
  EXPECT_EQ(prompts, std::vector<std::string>{"Number of elements per/rev"});
  const MandrelState& m = session.mandrel;
  EXPECT_EQ(m.element_count, 0);
  ASSERT_EQ(m.NOPNT, 2);
  EXPECT_EQ(m.MAN[1].x, 200);
  EXPECT_EQ(m.MAN[1].r, 50);
  EXPECT_EQ(session.payout.path_count, 1);
  EXPECT_EQ(session.payout.circuit_table[1].count, 8);
  ASSERT_TRUE(panel_open());
  ASSERT_EQ(host.dialog_host.modeless.size(), 1u);

  const auto before = testing::folder_snapshot(folder.path());
  const std::size_t requests = host.files.requests.size();
  constexpr int kNastranButton = 1344;
  host.dialog_host.modeless[0]->user_click(kNastranButton);
  EXPECT_EQ(host.files.requests.size(), requests);  // no deck named
  EXPECT_EQ(host.text.lines().back(),
            "The mandrel has no elements: read it again with a number of elements per revolution "
            "before the Nastran export");
  EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
}

TEST_F(WindingViewerTest, ListTakesTheFirst128Items) {
  write_payout("ONE.PAY", 15, "CYL.MND", helix(4));
  write_list("MANY.CTL", std::vector<std::string>(130, "ONE.PAY"));
  view_list("MANY.CTL");
  const auto& v = session.graphics.views2d;
  EXPECT_EQ(v.view_file_count, 128);
  EXPECT_EQ(v.view_file_list[127].payout_file_name, "ONE.PAY");
  EXPECT_EQ(v.payout_display_choice, 7);
  EXPECT_EQ(session.payout.path_count, 0);
  EXPECT_EQ(session.payout.file.control_file_name, "MANY.CTL");
}

TEST_F(WindingViewerTest, ListIsShownOnTheMandrelItsItemsChoose) {
  write_xr_mandrel("SHORT.MND", 0, 100, 50);
  write_xr_mandrel("LONG1.MND", 0, 300, 50);
  write_xr_mandrel("LONG2.MND", 50, 350, 40);
  write_xr_mandrel("OTHER.MND", 0, 120, 30);
  write_payout("A23.PAY", 23, "SHORT.MND", helix(3));
  write_payout("B33.PAY", 33, "OTHER.MND", helix(3));
  write_payout("S40.PAY", 40, "SHORT.MND", helix(3));
  write_payout("L40.PAY", 40, "LONG1.MND", helix(3));
  write_payout("M40.PAY", 40, "LONG2.MND", helix(3));
  struct Case {
    std::vector<std::string> items;
    bool spctl;
    const char* mandrel;
  } cases[] = {
      // The first item whose type the viewer does not test.
      {{"A23.PAY", "B33.PAY"}, false, "OTHER.MND"},
      // All tested: the longest mandrel, the earliest of equal ones.
      {{"S40.PAY", "L40.PAY", "M40.PAY"}, false, "LONG1.MND"},
      // An item that cannot be read takes no part.
      {{"NONE.PAY", "S40.PAY"}, false, "SHORT.MND"},
      // "SPCTL": the count on line 2, two more lines after each name.
      {{"A23.PAY", "B33.PAY"}, true, "OTHER.MND"},
  };
  for (const auto& c : cases) {
    write_list("LIST.CTL", c.items, c.spctl);
    view_list("LIST.CTL");
    EXPECT_EQ(session.mandrel.mandrel_file_name, c.mandrel);
    EXPECT_EQ(session.graphics.views2d.view_file_count, static_cast<int>(c.items.size()));
  }
  EXPECT_EQ(session.graphics.views2d.view_file_list[1].payout_type, 33);
  EXPECT_EQ(session.graphics.views2d.view_file_list[1].mandrel_file_name, "OTHER.MND");
}

TEST_F(WindingViewerTest, ListWithoutItemsEndsWithAMessage) {
  write_payout("ONE.PAY", 15, "CYL.MND", helix(4));
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"count 0", "0\n"},
      {"negative count", "-3\n1\nONE.PAY\n"},
      {"SPCTL list cut short", "SPCTL\n1\n1\nONE.PAY\n100.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.text.raw.clear();
    write("BAD.CTL", c.text);
    view_list("BAD.CTL");
    EXPECT_NE(host.text.raw.find("Error opening/reading .ctl data"), std::string::npos);
    EXPECT_FALSE(panel_open());
  }
}

// A payout file picked where a control file is asked for is refused saying
// so (the chooser then asks again; here it is cancelled), and a file that
// reads as no control file at all (a list cut short, an empty file) is
// refused saying what was expected.
TEST_F(WindingViewerTest, AFileThatIsNoControlFileIsRefusedSayingSo) {
  write_payout("ONE.PAY", 15, "CYL.MND", helix(4));
  write("SHORT.CTL", "2\n1\nONE.PAY\n1\n");
  write("EMPTY.CTL", "");
  const std::string no_list =
      " is not a control file: a control file (.CTL) listing the payout files to view is "
      "expected";
  struct Case {
    std::string name;
    std::string said;
  } cases[] = {
      {"ONE.PAY",
       "ONE.PAY is not one of the Winding Combination Files: a name ending in .CTL is expected."},
      {"SHORT.CTL", "SHORT.CTL" + no_list},
      {"EMPTY.CTL", "EMPTY.CTL" + no_list},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.text = {};
    host.dialog_host.boxes.clear();
    view_list(c.name);
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    EXPECT_EQ(host.dialog_host.boxes[0].text, c.said);
    EXPECT_FALSE(panel_open());
    EXPECT_EQ(g_built_display_mode, 0);
  }
}

}  // namespace
}  // namespace wyndra
