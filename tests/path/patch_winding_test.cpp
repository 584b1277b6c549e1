#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "../support/folder_snapshot.h"
#include "base/higher_layers.h"
#include "base/vector_math.h"
#include "path/friction_step.h"
#include "path/patch_winding.h"
#include "path/path_commands.h"
#include "path/start_x_dialog.h"
#include "path_test_support.h"
#include "shell/main_window_procedure.h"

namespace wyndra {
namespace {

using testing::expect_near;
using testing::path_data;
using testing::PathFixture;

constexpr int kStartAngleDialog = 170;

class PatchWindingTest : public PathFixture {
 protected:
  void SetUp() override {
    session.program.view_2d.window = {-1000, -1000, 1000, 1000};
    write_file("cyl.mnd", "XRDATA\n0\n2\n0 50 0 0\n100 50 0 0\n" + testing::kEnvelope);
  }
  void copy_fixture(const std::string& name) {
    std::filesystem::copy_file(path_data(name), folder / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The user picks a file of the working folder in the next file chooser;
  // std::nullopt cancels it.
  void choose(const std::optional<std::string>& name) {
    host.files.queue(name ? std::optional<std::string>((folder / *name).string()) : std::nullopt);
  }
  // The tube of the golden mesh path, carrying the header lines given.
  void tube_with(const std::string& header) {
    std::string text = read_file_of(path_data("tube.mnd"));
    text.insert(text.find('\n') + 1, header);
    write_file("tube.mnd", text);
  }
  static std::string read_file_of(const std::filesystem::path& p) {
    return ::wyndra::testing::ScratchFolder::read(p);
  }
  std::shared_ptr<platform::Dialog> open_dialog(int number) const {
    for (const auto& d : host.dialog_host.modeless)
      if (d->number() == number && !d->ended()) return d;
    return nullptr;
  }
};

TEST_F(PatchWindingTest, EveryModeButTheWizardsTurnsThe3DGraphicsOff) {
  for (int mode : {0, 1, 5, 6}) {
    session.program.opengl_on = 1;
    choose(std::nullopt);
    patch_winding_command(session, mode, 15);
    EXPECT_EQ(session.program.opengl_on, 0) << mode;
  }
  EXPECT_EQ(lines_equal_to("OpenGL Graphics OFF"), 4);
  // The wizard's start switches it on and keeps it so on an X,R mandrel.
  session.mandrel.mandrel_file_name = "cyl.mnd";
  session.path.auto_start.auto_start_x = 50;
  session.path.auto_start.auto_band_width = 5;
  session.program.opengl_on = 0;
  patch_winding_command(session, 8, 47, 1);
  EXPECT_EQ(session.program.opengl_on, 1);
  EXPECT_EQ(lines_equal_to("OpenGL Graphics OFF"), 4);
  EXPECT_TRUE(host.gl.is_open());  // the path is shown in the 3D window
  EXPECT_EQ(session.program.winding_type, 47);
  EXPECT_EQ(session.path.step.hoop_start, 1);
  EXPECT_NE(session.path.dialogs.friction_dialog_window, nullptr);
}

TEST_F(PatchWindingTest, ANewPathAsksForABandWidthOnlyWhenNoneIsKnown) {
  struct Case {
    const char* what;
    float band_width;    // before the command
    const char* header;  // header lines of the mandrel file; nullptr: an X,R mandrel
    const char* answer;  // typed into message 147; nullptr: not asked; "" cancels
    float expected;
  } cases[] = {
      {"asked, sign dropped", 0, nullptr, "-12", 12},
      {"asked and cancelled", 0, nullptr, "", 10},
      {"already set", 5, nullptr, nullptr, 5},
      {"from the mandrel file", 0, "$BANDWIDTH=8.5\n", nullptr, 8.5f},
      {"a header width of 0 is none", 0, "$BANDWIDTH=0\n", "7", 7},
      {"a negative header width is none", 0, "$BANDWIDTH=-3\n", "7", 7},
  };
  for (const auto& c : cases) {
    session.payout.band_width = c.band_width;
    const char* file = "cyl.mnd";
    if (c.header) {
      tube_with(c.header);
      file = "tube.mnd";
    }
    choose(file);
    if (c.header == nullptr) {
      // The X,R reader asks for the elements per revolution.
      enter("60");
    }
    std::vector<std::string> prompts;
    if (c.answer) {
      host.dialog_host.queue([&prompts, &c](platform::Dialog& d) {
        prompts.push_back(d.at(1037).caption);
        if (std::string(c.answer).empty()) {
          d.user_click(platform::id_cancel);
        } else {
          d.user_set_text(1036, c.answer);
          d.user_click(platform::id_ok);
        }
      });
    }
    host.dialog_host.faults.clear();
    patch_winding_command(session, 0, 15);
    EXPECT_EQ(session.payout.band_width, c.expected) << c.what;
    EXPECT_EQ(prompts.size(), c.answer ? 1u : 0u) << c.what;
    EXPECT_EQ(host.dialog_host.pending(), 0u) << c.what;
    EXPECT_TRUE(host.dialog_host.faults.empty()) << c.what;
    // An X,R mandrel goes on in the Start X Position dialog.
    EXPECT_EQ(open_dialog(kStartXDialog) != nullptr, c.header == nullptr) << c.what;
    if (auto d = open_dialog(kStartXDialog)) d->user_click(2);
  }
}

TEST_F(PatchWindingTest, AFibrePathFileKeepsItsBandWidthOrTakesTen) {
  copy_fixture("mesh.fib");
  struct Case {
    int mode;
    float band_width;
    const char* header;
    float expected;
  } cases[] = {
      {1, 7.5f, "", 7.5f},
      {6, 0, "", 10},
      {6, 7.5f, "$BANDWIDTH=3\n", 3},
      {1, 7.5f, "$BANDWIDTH=0\n", 7.5f},
  };
  for (const auto& c : cases) {
    session.path.dialogs.friction_dialog_window.reset();
    tube_with(c.header);
    session.payout.band_width = c.band_width;
    session.program.view_2d.draw_in_steps = 1;
    choose("mesh.fib");
    patch_winding_command(session, c.mode, 15);
    EXPECT_EQ(session.payout.band_width, c.expected) << c.mode << c.header;
    EXPECT_EQ(session.payout.path_count, 2);
    EXPECT_EQ(session.program.view_2d.draw_in_steps, 0);
    // A mesh path is shown in the 3D window.
    EXPECT_EQ(session.program.opengl_on, 1);
    // Its end is the edge it goes on from: the last point lies on it.
    const Edge& edge = session.path.step.current_edge;
    const CircuitRecord& last = circuit(2);
    const Vec3& p = point(last.first + last.count - 1);
    const Vec3 a = node_point(session, edge[0]);
    const Vec3 b = node_point(session, edge[1]);
    EXPECT_NEAR(vec::norm(vec::cross(vec::sub(p, a), vec::unit(vec::sub(b, a)))), 0.0, 1e-6);
    EXPECT_EQ(session.path.dialogs.friction_dialog_window != nullptr, c.mode == 1) << c.mode;
  }
}

TEST_F(PatchWindingTest, RestartKeepsMandrelTypeHeaderAndBandWidth) {
  choose("cyl.mnd");
  enter("60");
  session.payout.band_width = 6;
  patch_winding_command(session, 0, 13);
  open_dialog(kStartXDialog)->user_click(2);
  session.program.reapay_count = 1;
  session.program.reapay_vars[0] = "$KEEP=1";
  session.payout.path_count = 3;
  session.payout.circuit_table[1] = {1, 40};
  const int elements = session.mandrel.element_count;

  patch_winding_command(session, 2, 0);
  EXPECT_EQ(session.program.winding_type, 13);
  EXPECT_EQ(session.payout.band_width, 6);
  EXPECT_EQ(session.program.reapay_count, 1);
  EXPECT_EQ(session.mandrel.element_count, elements);
  EXPECT_EQ(session.payout.path_count, 1);
  EXPECT_EQ(circuit().first, 1);
  EXPECT_EQ(circuit().count, 0);
  EXPECT_NE(open_dialog(kStartXDialog), nullptr);
  EXPECT_TRUE(host.files.requests.size() == 1);  // no second mandrel chosen
}

TEST_F(PatchWindingTest, AnAutomaticStartPlacesAHoopWithoutDialogs) {
  session.mandrel.mandrel_file_name = "cyl.mnd";
  session.mandrel.mesh_mandrel = 1;
  AutoStartRecord& start = session.path.auto_start;
  start.auto_elements_per_rev = 0;
  start.auto_band_width = 4;
  start.auto_start_x = 30;
  start.auto_start_sense = -1;
  session.program.reapay_count = 2;
  patch_winding_command(session, 3, 37);
  EXPECT_EQ(session.mandrel.mesh_mandrel, 0);
  EXPECT_EQ(session.mandrel.NOELEM, 60);
  EXPECT_EQ(session.program.reapay_count, 0);
  EXPECT_EQ(session.payout.band_width, 4);
  EXPECT_EQ(session.program.winding_type, 37);
  EXPECT_EQ(session.payout.path_count, 1);
  EXPECT_EQ(circuit().count, 1);
  expect_near(point(1), {30, 0, 50}, 1e-9);
  // Hoop Down: X x r at (30, 0, 50).
  expect_near(session.payout.circuit_start_dir[1], {0, -1, 0}, 1e-15);
  EXPECT_EQ(session.path.step.path_direction, session.payout.circuit_start_dir[1]);
  // The caller steps the path itself: no dialog, no tool.
  EXPECT_TRUE(host.dialog_host.modeless.empty());
  EXPECT_TRUE(host.dialog_host.shown.empty());
  EXPECT_EQ(session.path.dialogs.friction_dialog_window, nullptr);
}

// The export asks for its deck name only once a mandrel was read.
TEST_F(PatchWindingTest, NastranExportOnlyOfAMandrelThatWasRead) {
  choose(std::nullopt);
  patch_winding_command(session, 5, 15);
  EXPECT_EQ(host.files.requests.size(), 1u);
  choose("cyl.mnd");
  enter("36");
  patch_winding_command(session, 5, 15);
  ASSERT_EQ(host.files.requests.size(), 3u);
  EXPECT_EQ(host.files.requests[2].filters.at(0).caption, "Nastran Bulk Data File");
  EXPECT_TRUE(host.dialog_host.modeless.empty());
}

// The path is traced over the elements and the export writes them: without
// them neither goes on, and no file is asked for or made.
TEST_F(PatchWindingTest, ACancelledElementPromptEndsThePathWithNothingWritten) {
  session.payout.band_width = 5;
  const auto before = testing::folder_snapshot(folder.path());
  const struct {
    const char* what;
    int mode;
  } cases[] = {{"a new path", 0}, {"the Nastran export", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t requests = host.files.requests.size();
    choose("cyl.mnd");
    std::vector<std::string> prompts;
    host.dialog_host.queue([&prompts](platform::Dialog& d) {
      prompts.push_back(d.at(1037).caption);
      d.user_click(platform::id_cancel);
    });
    patch_winding_command(session, c.mode, 15);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "Number of elements per/rev");
    EXPECT_EQ(host.dialog_host.pending(), 0u);
    // Only the mandrel was chosen: no start is offered, no deck named.
    EXPECT_EQ(host.files.requests.size(), requests + 1);
    EXPECT_EQ(open_dialog(kStartXDialog), nullptr);
    EXPECT_EQ(session.mandrel.element_count, 0);
    EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
  }
}

TEST_F(PatchWindingTest, ACancelledWizardStartsNothing) {
  session.payout.path_count = 2;
  int result = 0;
  joining_path_wizard(session, result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(session.payout.path_count, 2);
  EXPECT_TRUE(host.files.requests.empty());
}

// The Start X Position dialog on the cylinder R 50 from X 0 to 100, 60
// elements per revolution, as Fibre Path Create opens it.
class StartXTest : public PatchWindingTest {
 protected:
  void SetUp() override {
    PatchWindingTest::SetUp();
    start_on("cyl.mnd");
  }
  void start_on(const std::string& name) {
    choose(name);
    enter("60");
    session.payout.band_width = 5;
    patch_winding_command(session, 0, 15);
    dialog = open_dialog(kStartXDialog);
    ASSERT_NE(dialog, nullptr);
  }
  std::shared_ptr<platform::Dialog> dialog;
};

TEST_F(StartXTest, ATypedStartInsideTheProfileLandsOnTheMesh) {
  EXPECT_EQ(dialog->title(), "Start X Position on Mandrel");
  EXPECT_EQ(dialog->at(3).caption, "Enter X position");
  EXPECT_EQ(dialog->at(4).caption, "By Mouse Click");
  EXPECT_EQ(dialog->at(5).caption, "By Mandrel Radius");
  struct Case {
    const char* typed;
    bool taken;
    double x;  // where the start lands
  } cases[] = {{"100.001", false, 0},
               {"-0.001", false, 0},
               {"100", true, 99.999},
               {"0", true, 0.001},
               {"50", true, 50}};
  int refused = 0;
  for (const auto& c : cases) {
    enter(c.typed);
    dialog->user_click(3);
    if (!c.taken) {
      ++refused;
      EXPECT_FALSE(dialog->ended()) << c.typed;
      EXPECT_EQ(box_texts().size(), static_cast<std::size_t>(refused));
      EXPECT_EQ(box_texts().back(), "Value out of range");
      continue;
    }
    EXPECT_TRUE(dialog->ended()) << c.typed;
    EXPECT_EQ(session.path.dialogs.start_x_window, nullptr);
    expect_near(point(1), {c.x, 0, 50}, 1e-9);
    EXPECT_EQ(circuit().count, 1);
    auto angle = open_dialog(kStartAngleDialog);
    ASSERT_NE(angle, nullptr) << c.typed;
    // Hoop Up: r x X.
    angle->user_click(3);
    expect_near(session.payout.circuit_start_dir[1], {0, 1, 0}, 1e-15);
    // Back to the start dialog for the next case.
    patch_winding_command(session, 2, 0);
    dialog = open_dialog(kStartXDialog);
    ASSERT_NE(dialog, nullptr);
  }
}

TEST_F(StartXTest, AnAngleStartLeavesInItsStartDirection) {
  enter("50");
  dialog->user_click(3);
  auto angle = open_dialog(kStartAngleDialog);
  ASSERT_NE(angle, nullptr);
  enter("30");
  angle->user_click(5);
  EXPECT_TRUE(angle->ended());
  const Vec3 start = session.payout.circuit_start_dir[1];
  const Edge edge = session.path.step.current_edge;
  const Vec3 e = vec::unit(vec::sub(node_point(session, edge[1]), node_point(session, edge[0])));
  const Vec3 n = patch_normal(session, element(1));
  expect_near(
      start,
      vec::add(vec::scale(e, std::cos(M_PI / 6)), vec::scale(vec::cross(n, e), std::sin(M_PI / 6))),
      1e-12);
  // The first step runs across the start patch along the start direction,
  // not mirrored about the start edge into the patch behind it.
  int status = -9;
  FRICTN(session, status);
  ASSERT_EQ(status, 0);
  expect_near(session.path.step.path_direction, start, 1e-9);
  EXPECT_GT(point(2)[0], point(1)[0]);
}

TEST_F(StartXTest, APickedStartIsTheClickedXUnderACross) {
  // One pixel is 0.1 world units: device (x, y) is world (x / 10, -y / 10).
  auto& canvas = host.window.canvas();
  canvas.set_window(0, 0, 1000, -1000);
  canvas.set_viewport(0, 0, 10, 10);
  dialog->user_click(4);
  const PickRequest& request = session.program.window.pick_request;
  EXPECT_EQ(request.waiting_dialog, kStartXDialog);
  EXPECT_EQ(request.button, 1);
  EXPECT_EQ(request.command, 4);
  EXPECT_FALSE(dialog->ended());
  // A second press before the click changes nothing.
  dialog->user_click(4);
  EXPECT_EQ(request.picked, 0);

  const std::size_t drawn = canvas.items().size();
  forward_mouse_pick(session, 1, 500, 200);
  EXPECT_TRUE(dialog->ended());
  EXPECT_EQ(request.waiting_dialog, 0);
  EXPECT_EQ(request.picked, 0);
  EXPECT_EQ(session.path.start_x, 50.0);
  expect_near(point(1), {50, 0, 50}, 1e-9);
  EXPECT_NE(open_dialog(kStartAngleDialog), nullptr);
  // The cross: two strokes of 2 x 8 pixels through the click (half-size
  // (x max - x min) / 250 = 8 world units).
  ASSERT_EQ(canvas.items().size(), drawn + 2);
  const auto& across = canvas.items()[drawn].points;
  const auto& down = canvas.items()[drawn + 1].points;
  EXPECT_EQ(across, (std::vector<platform::Point>{{420, 200}, {580, 200}}));
  EXPECT_EQ(down, (std::vector<platform::Point>{{500, 120}, {500, 280}}));
}

TEST_F(StartXTest, ARadiusOffersTheProfilesCrossingsInOrder) {
  dialog->user_click(2);
  // A profile that rises from 30 to 50 and falls back to 30.
  write_file("barrel.mnd",
             "XRDATA\n0\n4\n0 30 0 0\n40 50 0 0\n60 50 0 0\n100 30 0 0\n" + testing::kEnvelope);
  start_on("barrel.mnd");
  struct Case {
    const char* radius;
    const char* message;  // nullptr: crossings offered
  } cases[] = {{"0", "Error: Value zero or negative"},
               {"50.5", "Value Bigger Than Largest Mandrel Radius"},
               {"29", "Error: Radius not in current min/max range"},
               {"50", nullptr}};
  for (const auto& c : cases) {
    enter(c.radius);
    const auto beeps = host.sys.beeps.size();
    dialog->user_click(5);
    EXPECT_FALSE(dialog->ended());
    EXPECT_EQ(host.sys.beeps.size(), beeps + 1) << c.radius;
    if (c.message) {
      EXPECT_EQ(box_texts().back(), c.message);
    }
  }
  // The largest radius, reached along a flat stretch only, is no crossing.
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(box_texts().size(), 3u);

  // Radius 40 crosses at X 20 and X 80: No to the first, Yes to the second.
  enter("40");
  answer(false);
  answer(true);
  dialog->user_click(5);
  EXPECT_EQ(questions, (std::vector<std::string>{"This X position ?", "This X position ?"}));
  EXPECT_TRUE(dialog->ended());
  EXPECT_NEAR(session.path.start_x, 80, 1e-5);
  EXPECT_NEAR(point(1)[0], 80, 1e-5);
  EXPECT_NEAR(point(1)[2], 40, 1e-4);
}

TEST_F(StartXTest, OnAMeshTheStartIsANodeOrAFreeStartPoint) {
  dialog->user_click(2);
  copy_fixture("tube.mnd");
  // The tube's path element 9: a free start point on it.
  session.mandrel.mandrel_file_name = "tube.mnd";
  int ask = 0;
  int status = 0;
  read_mnd(session, 0, ask, status);
  ASSERT_EQ(status, 0);
  session.payout.path_count = 1;
  session.payout.circuit_table[1] = {1, 0};
  dialog = make_start_x_dialog(session);
  session.path.dialogs.start_x_window = dialog;
  host.dialog_host.open_modeless(dialog);

  // A node beyond the mesh keeps the dialog, without a message.
  enter("100000");
  dialog->user_click(3);
  EXPECT_FALSE(dialog->ended());
  EXPECT_TRUE(box_texts().empty());
  // Node 0 asks for a free start point: element, X, Y, Z; then the start
  // angle of circuit 1.
  enter("0");
  std::vector<int> prompts;
  host.dialog_host.queue([&prompts](platform::Dialog& d) {
    prompts.push_back(d.number());
    d.user_set_text(1036, "9, 15, 0, 20");
    d.user_click(platform::id_ok);
  });
  enter("30");
  dialog->user_click(3);
  EXPECT_EQ(prompts, std::vector<int>{108});
  EXPECT_TRUE(dialog->ended());
  EXPECT_EQ(element(1), 9);
  expect_near(point(1), {15, 0, 20}, 1e-12);
  EXPECT_NE(session.path.dialogs.friction_dialog_window, nullptr);
  // By Mandrel Radius is for X,R mandrels: a beep only.
  const auto beeps = host.sys.beeps.size();
  start_x_command(session, 5);
  EXPECT_EQ(host.sys.beeps.size(), beeps + 1);
}

}  // namespace
}  // namespace wyndra
