// The imports as the Utilities menu starts them in the started program: a
// DXF profile opened in the editor and then painted as the main window's
// profile view, an STL mesh merged and saved as a mesh mandrel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/started_program.h"
#include "platform/canvas.h"

namespace wyndra {
namespace {

using platform::Dialog;

constexpr int kConvertDxf = 501;
constexpr int kConvertStl = 511;
constexpr int kEditorList = 1055;

int lines_in(const std::vector<platform::CanvasItem>& items, platform::Colour colour) {
  int lines = 0;
  for (const auto& item : items)
    if (item.kind == platform::CanvasItem::Kind::polyline && item.pen == colour) ++lines;
  return lines;
}

TEST(ImportMenu, ADxfProfileIsEditedSavedAndDrawn) {
  testing::StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  auto& host = program.host;
  const auto folder = program.folder.path();
  std::filesystem::copy_file(
      std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/dxf/man_env_lwpolyline.dxf",
      folder / "vessel.dxf");
  host.files.queue((folder / "vessel.dxf").string());
  // The profile is saved once converted, and again when the editor closes.
  host.files.queue((folder / "vessel.mnd").string());
  host.files.queue((folder / "vessel.mnd").string());
  std::vector<std::string> listed;
  host.dialog_host.queue([&](Dialog& d) {
    listed = d.at(kEditorList).items;
    d.user_click(platform::id_ok);
  });
  program.procedure.on_command(kConvertDxf);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  EXPECT_EQ(host.dialog_host.shown, std::vector<int>{103});
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[1], "  2     100.000      50.000    0       0.000");
  EXPECT_TRUE(program.wrote("Processed data OK"));
  EXPECT_TRUE(std::filesystem::exists(folder / "vessel.mnd"));

  // The main window paints the profile in red, mirrored, with its station
  // lines, and the envelope in blue.
  program.procedure.on_paint();
  const auto& items = host.window.canvas().items();
  EXPECT_EQ(lines_in(items, platform::rgb(255, 0, 0)), 2 + 2 + 3);
  EXPECT_GE(lines_in(items, platform::rgb(0, 0, 255)), 2);

  // A profile whose file cannot be saved is not edited: the editor would
  // read the earlier file of that name as if it were the drawing's.
  host.dialog_host.shown.clear();
  host.disk.fill_after(folder.string(), 0);
  host.files.queue((folder / "vessel.dxf").string());
  host.files.queue((folder / "again.mnd").string());
  program.procedure.on_command(kConvertDxf);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  EXPECT_EQ(host.dialog_host.shown, std::vector<int>{});
  EXPECT_FALSE(std::filesystem::exists(folder / "again.mnd"));
}

TEST(ImportMenu, AnStlMeshBecomesTheMeshMandrel) {
  testing::StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  program.clear_output();
  auto& host = program.host;
  const auto folder = program.folder.path();
  std::filesystem::copy_file(
      std::string(WYNDRA_TEST_DATA_DIR) + "/../../fuzz/stl_file/seeds/ascii_cube.stl",
      folder / "part.stl");
  host.files.queue((folder / "part.stl").string());
  // Scale and datum taken as offered.
  for (int prompt = 0; prompt < 2; ++prompt)
    host.dialog_host.queue([](Dialog& d) { d.user_click(platform::id_ok); });
  host.files.queue((folder / "part.mnd").string());
  program.procedure.on_command(kConvertStl);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  EXPECT_EQ(program.session.mandrel.mesh_mandrel, 1);
  EXPECT_EQ(program.session.mandrel.IPTOT, 8);
  EXPECT_TRUE(program.wrote("No. of collapsed nodes=    28"));
  ASSERT_EQ(host.files.requests.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(folder / "part.mnd"));
}

// Closed three-sided outlines: the triangles of a mesh as the main window
// draws them.
int triangles_in(const std::vector<platform::CanvasItem>& items) {
  int triangles = 0;
  for (const auto& item : items)
    if (item.kind == platform::CanvasItem::Kind::polyline && item.points.size() == 4 &&
        item.points.front().x == item.points.back().x &&
        item.points.front().y == item.points.back().y)
      ++triangles;
  return triangles;
}

// The main window, showing an X,R profile, turns to the mesh just converted.
TEST(ImportMenu, AConvertedStlMeshIsWhatTheMainWindowShows) {
  testing::StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  auto& host = program.host;
  auto& session = program.session;
  const auto folder = program.folder.path();
  auto& m = session.mandrel;
  m.MAN[0] = {0, 50, 0, 0};
  m.MAN[1] = {200, 50, 0, 0};
  m.NOPNT = 2;
  session.program.display_mode = 1;
  program.procedure.on_paint();
  ASSERT_GT(lines_in(host.window.canvas().items(), platform::rgb(255, 0, 0)), 0);
  ASSERT_EQ(triangles_in(host.window.canvas().items()), 0);

  std::filesystem::copy_file(
      std::string(WYNDRA_TEST_DATA_DIR) + "/../../fuzz/stl_file/seeds/ascii_cube.stl",
      folder / "part.stl");
  host.files.queue((folder / "part.stl").string());
  for (int prompt = 0; prompt < 2; ++prompt)
    host.dialog_host.queue([](Dialog& d) { d.user_click(platform::id_ok); });
  host.files.queue((folder / "part.mnd").string());
  const int invalidations = host.window.invalidations;
  program.procedure.on_command(kConvertStl);
  ASSERT_TRUE(std::filesystem::exists(folder / "part.mnd"));
  EXPECT_GT(host.window.invalidations, invalidations);

  program.procedure.on_paint();
  EXPECT_GT(triangles_in(host.window.canvas().items()), 0);
}

}  // namespace
}  // namespace wyndra
