/*
 * Feeds DXF drawings, built as text or copied from fixtures, to EXTDXF and checks the mandrel
 * rows, the message window and the files that result. The builders turn vertex lists into
 * entities, and convert() stores the drawing, names it in the session and returns the status;
 * convert_profile() first queues the answers a profile conversion will ask for. Tests of accepted
 * drawings look at the rows, often read back from the written file, while those of refused
 * drawings check the closing message and that no save was asked for. Cases in a loop share one
 * session, so what one leaves behind is cleared where the next depends on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "mandrel/dxf_reader.h"
#include "mandrel/mandrel_commands.h"
#include "mandrel/profile_geometry.h"
#include "mandrel_test_support.h"
#include "shell/connect_layers.h"
#include "shell/startup.h"

namespace wyndra {
namespace {

using testing::MandrelFixture;
using Row = std::array<float, 4>;

constexpr double kPi = 3.141592653589793;

struct Vertex {
  // The bulge belongs to the segment that starts at this vertex: the tangent of a quarter of the
  // arc's angle, positive when counter-clockwise, 0 for a straight line. A half circle has tan(180
  // / 4 degrees) = 1.
  double x, y, bulge = 0;
};

// A drawing as a DXF writer lays it out: code lines right-aligned in three
// columns, each followed by its value.
std::string lwpolyline(const std::string& layer, const std::vector<Vertex>& vertices) {
  // Group 70 with value 1 marks the outline as closed, for profiles as well as sections; the
  // profile tests still expect only the drawn vertices as rows, with nothing leading back to the
  // start.
  std::string text =
      "  0\nLWPOLYLINE\n  8\n" + layer + "\n 90\n" + std::to_string(vertices.size()) + "\n 70\n1\n";
  for (const Vertex& v : vertices) {
    text +=
        " 10\n" + wyndra::testing::to_text(v.x) + "\n 20\n" + wyndra::testing::to_text(v.y) + "\n";
    // A straight segment gets no group 42 at all, so the reader has to take a missing bulge as 0
    // and not carry over the one of the vertex before.
    if (v.bulge != 0) text += " 42\n" + wyndra::testing::to_text(v.bulge) + "\n";
  }
  return text;
}
// The older form, where each vertex is an entity of its own and SEQEND closes the list. The point
// after group 66 belongs to the header and is no vertex: taken as one, it would add a row at (0,
// 0).
std::string polyline(const std::string& layer, const std::vector<Vertex>& vertices,
                     bool with_z = true) {
  std::string text = "  0\nPOLYLINE\n  8\n" + layer + "\n 66\n1\n 10\n0.0\n 20\n0.0\n 30\n0.0\n";
  for (const Vertex& v : vertices) {
    text += "  0\nVERTEX\n  8\n" + layer + "\n 10\n" + wyndra::testing::to_text(v.x) + "\n 20\n" +
            wyndra::testing::to_text(v.y) + "\n";
    // Vertices without group 30 serve the case in which the polyline must not be recognised.
    if (with_z) text += " 30\n0.0\n";
    if (v.bulge != 0) text += " 42\n" + wyndra::testing::to_text(v.bulge) + "\n";
  }
  return text + "  0\nSEQEND\n  8\n" + layer + "\n";
}
// There is no header or layer table, so a layer is known only by its name on the entities.
std::string drawing(const std::string& entities) {
  return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

const std::vector<Vertex> kProfile{{0, 50}, {100, 50}, {150, 0}};
const std::vector<Vertex> kEnvelope{{-20, 0}, {-10, 60}, {160, 60}, {170, 0}};
// Both squares run counter-clockwise, and the section test relies on that for the order of its
// points. The sides are 100 here and 400 in kAround, which encloses this one.
const std::vector<Vertex> kSquare{{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
const std::vector<Vertex> kAround{{-200, -200}, {200, -200}, {200, 200}, {-200, 200}};

class DxfImportTest : public MandrelFixture {
 protected:
  DxfImportTest() {
    startup_init(session);
    connect_higher_layers(session);
  }
  // Converts the drawing (a text, or a fixture when it names one) as the
  // spar designs do, without a file chooser.
  int convert(const std::string& text_or_fixture, int mode) {
    // A string ending in ".dxf" names a fixture, anything else is the drawing itself. The session
    // gets the bare file name, without the fixture's subfolder, because the copy is looked for in
    // the test's own folder.
    if (text_or_fixture.ends_with(".dxf")) {
      copy_fixture(text_or_fixture);
      session.mandrel.dxf_file_name = std::filesystem::path(text_or_fixture).filename().string();
    } else {
      write_file("drawing.dxf", text_or_fixture);
      // The leading blanks have to be dropped by the conversion, which later offers "drawing.mnd"
      // as the default name.
      session.mandrel.dxf_file_name = "  drawing.dxf";
    }
    // 99 is no status expected here, so a conversion that returns without setting it fails the
    // comparison.
    int status = 99;
    EXTDXF(session, mode, status);
    return status;
  }
  // A profile conversion opens the editor on the file it wrote: both saves
  // and the editor are answered.
  int convert_profile(const std::string& text_or_fixture) {
    // The queued names are used in order: the first is for the conversion's own save, the second
    // for the editor's. All the answers must be in place before the call, which runs through both
    // saves and the dialog without returning.
    host.files.queue((folder / "profile.mnd").string());
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
    host.files.queue((folder / "edited.mnd").string());
    return convert(text_or_fixture, 0);
  }
  std::vector<Row> rows(const ProfileTable& table, int count) const {
    // Only the first count rows of the table are in use. As plain arrays they compare exactly,
    // column by column, and print readably when a test fails.
    std::vector<Row> out;
    for (int i = 0; i < count; ++i) {
      const ProfileRow& r = table[static_cast<std::size_t>(i)];
      out.push_back({r.x, r.r, r.extra_points, r.fit_radius});
    }
    return out;
  }
  std::vector<Row> profile() const { return rows(session.mandrel.MAN, session.mandrel.NOPNT); }
  std::vector<Row> envelope() const {
    return rows(session.mandrel.envelope_profile, session.mandrel.envelope_count);
  }
  std::vector<std::string> message_texts(std::initializer_list<int> numbers) const {
    std::vector<std::string> out;
    for (int n : numbers) out.push_back(get_message_utf8(session, n));
    return out;
  }
};

TEST_F(DxfImportTest, AProfileComesInIncreasingXWhicheverWayItWasDrawn) {
  // The same rows are expected from all the drawings: entity kind, direction and the spelling of
  // the layer must make no difference. Drawn backwards, X runs 150, 100, 0 and must still come out
  // rising.
  const std::vector<Row> expected{{0, 50, 0, 0}, {100, 50, 0, 0}, {150, 0, 0, 0}};
  const std::vector<Vertex> backwards(kProfile.rbegin(), kProfile.rend());
  struct Case {
    std::string what;
    std::string drawing;
    std::vector<Row> envelope;
  } cases[] = {
      {"lightweight", drawing(lwpolyline("MAN", kProfile)), {}},
      {"lightweight backwards", drawing(lwpolyline("MAN", backwards)), {}},
      {"polyline backwards", drawing(polyline("MAN", backwards)), {}},
      {"man in small letters", drawing(lwpolyline("man", kProfile)), {}},
      {"a longer layer name", drawing(lwpolyline("MAN_PROFILE", kProfile)), {}},
      {"written by a DXF library",
       "dxf/man_env_lwpolyline.dxf",
       {{-20, 0, 0, 0}, {-10, 60, 0, 0}, {160, 60, 0, 0}, {170, 0, 0, 0}}},
      {"R12 written by a DXF library", "dxf/man_r12_polyline.dxf", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The messages and dialogs are compared from their first entry, so those of the previous case
    // must go; the mandrel name is the one its read left behind.
    host.text = {};
    host.dialog_host.shown.clear();
    session.mandrel.mandrel_file_name.clear();
    EXPECT_EQ(convert_profile(c.drawing), 0);
    // Read back from the file the editor wrote, which holds the rows.
    EXPECT_EQ(read("edited.mnd"), 0);
    EXPECT_EQ(profile(), expected);
    if (!c.envelope.empty()) {
      EXPECT_EQ(envelope(), c.envelope);
    }
    auto lines = host.text.lines();
    const std::vector<std::string> said{
        get_message_utf8(session, 362), get_message_utf8(session, 246), "Layer MAN",
        get_message_utf8(session, 247), get_message_utf8(session, 363)};
    ASSERT_GE(lines.size(), said.size());
    // Only the opening lines are compared. An envelope adds one, so 5 + 1 = 6 are kept, and the
    // extra line at index 3, just after "Layer MAN", is then taken out to let the same list serve
    // both.
    lines.resize(said.size() + (c.envelope.empty() ? 0 : 1));
    if (!c.envelope.empty()) lines.erase(lines.begin() + 3);  // "Layer ENV"
    EXPECT_EQ(lines, said);
    // Dialog 103 is the editor that convert_profile() answers; it must open once, with no other
    // dialog beside it.
    EXPECT_EQ(host.dialog_host.shown, std::vector<int>{103});
    EXPECT_TRUE(host.dialog_host.faults.empty());
  }
}

// A profile gives one radius for each X: a polyline that turns back in X
// against the way it runs would be sorted into another shape. It is refused
// naming the layer and the vertex, whichever way it was drawn, and nothing
// is written; one that only repeats an X (a step) is not.
TEST_F(DxfImportTest, AProfileThatTurnsBackInXIsRefusedNamingTheVertex) {
  // Vertices are counted from 1 as drawn, so the third one is at fault here. Reversed, X runs 150,
  // 50, 100, 0 and the third is again the one named, now as X 100 after 50.
  const std::vector<Vertex> back{{0, 50}, {100, 50}, {50, 40}, {150, 0}};
  const std::vector<Vertex> drawn_back(back.rbegin(), back.rend());
  struct Case {
    std::string what;
    std::string drawing;
    std::string said;  // "" for none: accepted
  } cases[] = {
      {"profile", drawing(lwpolyline("MAN", back)),
       "Error: the polyline on layer MAN turns back in X at vertex 3: X 50.000 after 100.000"},
      {"profile drawn towards -X", drawing(polyline("MAN", drawn_back)),
       "Error: the polyline on layer MAN turns back in X at vertex 3: X 100.000 after 50.000"},
      {"envelope",
       drawing(lwpolyline("MAN", kProfile) +
               lwpolyline("ENV", {{-20, 0}, {160, 60}, {-10, 60}, {170, 0}})),
       "Error: the polyline on layer ENV turns back in X at vertex 3: X -10.000 after 160.000"},
      {"ending where it began", drawing(lwpolyline("MAN", {{0, 50}, {100, 50}, {0, 0}})),
       "Error: the polyline on layer MAN turns back in X at vertex 2: X 100.000 after .000"},
  };
  // In the last case both ends lie at X 0, so they give no direction to measure against; the
  // expected text names vertex 2, the first step away from 0. That text also shows that a zero is
  // written ".000", without a leading digit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.text = {};
    EXPECT_EQ(convert(c.drawing, 0), -1);
    const auto lines = host.text.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.said), lines.end())
        << ::testing::PrintToString(lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), get_message_utf8(session, 424));
    // The refusal comes before the save: no name is asked for, and nothing is written under the
    // default name either.
    EXPECT_TRUE(host.files.requests.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "drawing.mnd"));
  }
  // A step keeps going the same way: the file writer removes it.
  host.text = {};
  session.mandrel.mandrel_file_name.clear();
  EXPECT_EQ(convert_profile(drawing(lwpolyline("MAN", {{0, 50}, {100, 50}, {100, 40}, {150, 0}}))),
            0);
}

TEST_F(DxfImportTest, BulgesBecomeFitRadiiOfTheirSegments) {
  // The columns are X, radius, extra points and fit radius. An arc's values stand on the row where
  // it begins in rising X, so the backwards case, whose bulge is on the vertex at X 20, has them
  // on the row at X 0.
  struct Case {
    const char* what;
    std::vector<Vertex> vertices;
    std::vector<Row> rows;
  } cases[] = {
      // Chord 20, bulge 1: radius 20/4 (1 + 1), bulging towards the axis.
      {"half circle",
       {{0, 10, 1}, {20, 10}, {40, 10}},
       {{0, 10, 4, -10}, {20, 10, 0, 0}, {40, 10, 0, 0}}},
      {"away from the axis",
       {{0, 10, -1}, {20, 10}, {40, 10}},
       {{0, 10, 4, 10}, {20, 10, 0, 0}, {40, 10, 0, 0}}},
      {"a bulge of 0.005 is straight", {{0, 10, 0.005}, {20, 10}}, {{0, 10, 0, 0}, {20, 10, 0, 0}}},
      // Drawn backwards the arc keeps its side.
      {"backwards",
       {{40, 10}, {20, 10, -1}, {0, 10}},
       {{0, 10, 4, -10}, {20, 10, 0, 0}, {40, 10, 0, 0}}},
  };
  // With a bulge of 0.005 a chord of 20 would bow by only 0.005 x 10 = 0.05, on a radius of about
  // 1000; the rows expected for it carry no radius and no extra points.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    session.mandrel.mandrel_file_name.clear();
    EXPECT_EQ(convert_profile(drawing(lwpolyline("MAN", c.vertices))), 0);
    // Read for the editor, the rows come as the conversion wrote them.
    EXPECT_EQ(read("profile.mnd"), 0);
    EXPECT_EQ(profile(), c.rows);
  }
}

// The half-section of a closed vessel: an end face on the axis, a cylinder of
// radius 100 to X 400, a quarter circle about (400, 0) down to the axis.
TEST_F(DxfImportTest, AClosedHalfSectionKeepsItsCylinderFromTheEndFace) {
  // A quarter of 90 degrees is 22.5 degrees, or kPi / 8, which makes the bulge about -0.414.
  const double quarter = -std::tan(kPi / 8);  // clockwise quarter circle
  const std::vector<Vertex> half_section{{0, 0}, {0, 100}, {400, 100, quarter}, {500, 0}};
  // Every point of an end face gives way to its outer row, however the face
  // is drawn: not down to the axis, in two segments, or both, at either end.
  const std::vector<Vertex> face_in_two{{0, 0}, {0, 30}, {0, 100}, {400, 100, quarter}, {500, 0}};
  const std::vector<Vertex> face_off_axis{{0, 30}, {0, 100}, {400, 100, quarter}, {500, 0}};
  const std::vector<Vertex> face_from_outside{
      {0, 100}, {0, 30}, {0, 60}, {0, 100}, {400, 100, quarter}, {500, 0}};
  // Turning the vertex order round is not enough: a bulge belongs to the segment after its vertex
  // and changes sign with the direction. For i = 0, the point (500, 0), it is taken from index 5 -
  // 2 - 0 = 3, the vertex (400, 100) where the arc used to start.
  std::vector<Vertex> drawn_back(face_in_two.rbegin(), face_in_two.rend());
  for (std::size_t i = 0; i + 1 < drawn_back.size(); ++i)
    drawn_back[i].bulge = -face_in_two[face_in_two.size() - 2 - i].bulge;
  drawn_back.back().bulge = 0;
  struct Case {
    const char* what;
    std::string drawing;
  } cases[] = {
      {"lightweight", drawing(lwpolyline("MAN", half_section))},
      {"polyline", drawing(polyline("MAN", half_section))},
      {"face in two segments", drawing(lwpolyline("MAN", face_in_two))},
      {"face off the axis", drawing(lwpolyline("MAN", face_off_axis))},
      {"face drawn back and forth", drawing(polyline("MAN", face_from_outside))},
      {"drawn from the far end", drawing(lwpolyline("MAN", drawn_back))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.dialog_host.boxes.clear();
    session.mandrel.mandrel_file_name.clear();
    ASSERT_EQ(convert_profile(c.drawing), 0);
    ASSERT_EQ(read("profile.mnd"), 0);
    const auto rows = profile();
    // However the face at X 0 was drawn, one row of radius 100 is left of it. The check is fatal
    // because the rows are indexed next.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], 0);
    EXPECT_EQ(rows[0][1], 100);
    EXPECT_EQ(rows[1][0], 400);
    EXPECT_EQ(rows[1][1], 100);
    EXPECT_EQ(rows[2][0], 500);
    EXPECT_EQ(rows[2][1], 0);
    for (const auto& box : host.dialog_host.boxes)
      EXPECT_NE(box.text, get_message_utf8(session, 66));
    // Every point of the profile: radius 100 up to X 400, then on the circle.
    std::vector<XrPoint> points(127);
    int count = 0;
    expand_xr_arcs(session, 1, 0, session.mandrel.MAN, session.mandrel.NOPNT, points, count, 127);
    // More points than the three rows means that points were added on the arc, so the loop below
    // tests the curve and not just its ends.
    ASSERT_GE(count, 4);
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      if (points[i].x <= 400)
        EXPECT_NEAR(points[i].r, 100, 1e-3);
      else
        EXPECT_NEAR(std::hypot(points[i].x - 400.0, points[i].r), 100, 1e-3);
    }
  }
}

TEST_F(DxfImportTest, AnArcOfMoreThanHalfACircleKeepsItsMajorSweep) {
  // Chord 20 at R = 50, bulge 2: 253.7 degrees of a circle of radius 12.5
  // about (10, 42.5), passing through (10, 30).
  session.program.display_mode = 1;
  EXPECT_EQ(convert_profile(drawing(lwpolyline("MAN", {{0, 50, 2}, {20, 50}}))), 0);
  EXPECT_EQ(read("profile.mnd"), 0);
  const auto rows = profile();
  // The arc is cut at its middle into two rows' worth. It reaches 2 x 10 = 20 below the chord
  // (bulge times half the chord), hence the row at X 10 with radius 50 - 20 = 30. Two end points
  // and a radius alone would fit the shorter arc just as well. The fit radius is negative because
  // the arc bows towards the axis.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NEAR(rows[1][0], 10, 1e-5);
  EXPECT_NEAR(rows[1][1], 30, 1e-5);
  EXPECT_NEAR(rows[0][3], -12.5, 1e-4);
  EXPECT_NEAR(rows[1][3], -12.5, 1e-4);
  // The drawn points lie on that circle.
  std::vector<XrPoint> points(127);
  int count = 0;
  expand_xr_arcs(session, 1, 0, session.mandrel.MAN, 3, points, count, 127);
  // Three rows and four extra points on each half: 3 + 2 x 4 = 11.
  ASSERT_EQ(count, 11);
  for (int i = 0; i < count; ++i)
    EXPECT_NEAR(std::hypot(points[i].x - 10.0, points[i].r - 42.5), 12.5, 1e-3) << i;
}

TEST_F(DxfImportTest, LayersThatDoNotSuitTheModeRefuseTheDrawing) {
  const std::string no_layer = "Error: No Polyline(s) on layers MAN, ENV, SEC or SNV";
  struct Case {
    const char* what;
    std::string drawing;
    int mode;
    // The layers are reported in an order of their own, not that of the drawing: the last case
    // draws SEC, SNV, ENV and expects ENV, SEC, SNV.
    std::vector<std::string> said;  // the text window after message 362
  } cases[] = {
      {"mixed case is no layer",
       drawing(lwpolyline("Man", kProfile)),
       0,
       {no_layer, get_message_utf8(session, 364), get_message_utf8(session, 424)}},
      {"a polyline without Z is no polyline",
       drawing(polyline("MAN", kProfile, false)),
       0,
       {no_layer, get_message_utf8(session, 364), get_message_utf8(session, 424)}},
      {"section in a profile drawing",
       drawing(lwpolyline("MAN", kProfile) + lwpolyline("SEC", kSquare)),
       0,
       {get_message_utf8(session, 246), "Layer MAN", "Layer SEC", get_message_utf8(session, 247),
        get_message_utf8(session, 250), get_message_utf8(session, 424)}},
      {"a section without its envelope",
       drawing(lwpolyline("SEC", kSquare)),
       1,
       {get_message_utf8(session, 246), "Layer SEC", get_message_utf8(session, 252),
        get_message_utf8(session, 424)}},
      {"a profile in a section drawing",
       drawing(lwpolyline("SEC", kSquare) + lwpolyline("SNV", kAround) +
               lwpolyline("ENV", kEnvelope)),
       1,
       {get_message_utf8(session, 246), "Layer ENV", "Layer SEC", "Layer SNV",
        get_message_utf8(session, 252), get_message_utf8(session, 256),
        get_message_utf8(session, 424)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.text = {};
    host.sys.beeps.clear();
    EXPECT_EQ(convert(c.drawing, c.mode), -1);
    auto lines = host.text.lines();
    ASSERT_FALSE(lines.empty());
    // The opening message is common to the cases and taken off here; what remains must match line
    // for line, with nothing extra.
    EXPECT_EQ(lines.front(), get_message_utf8(session, 362));
    lines.erase(lines.begin());
    EXPECT_EQ(lines, c.said);
    // One beep for each refused drawing, even where two messages explain it.
    EXPECT_EQ(host.sys.beeps.size(), 1u);
    EXPECT_TRUE(host.files.requests.empty());  // no mandrel file is written
  }
}

TEST_F(DxfImportTest, ASectionOutlineIsResampledAndTurnsCounterClockwise) {
  const std::vector<Vertex> clockwise{{-50, -50}, {-50, 50}, {50, 50}, {50, -50}};
  for (const auto* outline : {&kSquare, &clockwise}) {
    host.files.queue((folder / "section.mnd").string());
    EXPECT_EQ(convert(drawing(lwpolyline("SEC", *outline) + lwpolyline("SNV", kAround)), 1), 0);
    const auto rows = profile();
    // A side takes the nearest whole number of steps of 42: 100 / 42 = 2.4 gives 2, so the four
    // sides make 8 points, 50 apart.
    ASSERT_EQ(rows.size(), 8u);
    // The clockwise outline is expected as if resampled in the order drawn and then reversed,
    // which puts its first corner, (-50, -50), at the end of the list.
    const std::vector<std::pair<float, float>> expected =
        outline == &kSquare
            ? std::vector<std::pair<float, float>>{{-50, -50}, {0, -50}, {50, -50}, {50, 0},
                                                   {50, 50},   {0, 50},  {-50, 50}, {-50, 0}}
            : std::vector<std::pair<float, float>>{{0, -50}, {50, -50}, {50, 0},  {50, 50},
                                                   {0, 50},  {-50, 50}, {-50, 0}, {-50, -50}};
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_NEAR(rows[i][0], expected[i].first, 1e-4) << i;
      EXPECT_NEAR(rows[i][1], expected[i].second, 1e-4) << i;
      EXPECT_EQ(rows[i][2], 0);
    }
    if (outline == &kSquare) {
      // In a section the fourth column fits the direction of the outline in radians. At the corner
      // it lies halfway between -90 degrees, down the left side, and 0, along the bottom; the next
      // point is in the middle of the bottom side.
      EXPECT_NEAR(rows[0][3], -kPi / 4, 1e-6);
      EXPECT_NEAR(rows[1][3], 0, 1e-6);
    }
    // Here 400 / 42 = 9.5 rounds to 10 steps on each of the four sides.
    EXPECT_EQ(session.mandrel.envelope_count, 40);  // 400 a side, 100 apart
  }
  EXPECT_TRUE(read_file("section.mnd").starts_with("SECTION"));
}

TEST_F(DxfImportTest, ALargeOutlineWidensItsSpacing) {
  host.files.queue((folder / "section.mnd").string());
  // At a spacing of 42 the sides take 71 and 48 steps, 2 x 119 = 238 points, more than the limit
  // of 127, so the outline has to be resampled more widely.
  const std::vector<Vertex> rectangle{{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}};
  EXPECT_EQ(convert(drawing(lwpolyline("SEC", rectangle) + lwpolyline("SNV", rectangle)), 1), 0);
  // 238 points at 42 apart; at 42 x 1.1 x 239 / 127 = 86.94 apart, 116.
  EXPECT_EQ(session.mandrel.NOPNT, 116);
  EXPECT_EQ(message_lines(68), 2);  // once for each outline
  // At 86.94 apart a side of 3000 takes 34.5 steps, rounded to 35, and one of 2000 takes 23: 2 x
  // (35 + 23) = 116. The points are then spread evenly along their side, so the first step is 3000
  // / 35.
  EXPECT_NEAR(session.mandrel.MAN[1].x, 3000.0 / 35, 1e-3);
}

TEST_F(DxfImportTest, HalfCirclesOfASlotBulgeTheWayTheirSignsSay) {
  host.files.queue((folder / "slot.mnd").string());
  EXPECT_EQ(convert("dxf/sec_snv_r12_slot.dxf", 1), 0);
  // Counted so that a profile without points on the arcs cannot pass by having nothing checked.
  int beyond_ends = 0;
  for (const Row& row : profile()) {
    // Points up to X 50 on either side belong to the straight sides; the small margin keeps
    // rounding at the ends of the arcs from counting as beyond them.
    if (std::fabs(row[0]) <= 50.0001f) continue;
    ++beyond_ends;
    const double centre = row[0] > 0 ? 50 : -50;
    EXPECT_NEAR(std::hypot(row[0] - centre, row[1]), 20, 1e-3);
  }
  EXPECT_EQ(beyond_ends, 4);  // two points on each end's arc, outside the straight sides
}

TEST_F(DxfImportTest, AnExistingMandrelFileIsNotReplacedWithoutAsking) {
  write_file("current.mnd", "keep me");
  // The mandrel already named in the session must not become the target: a name is asked for, and
  // the one offered comes from the drawing.
  session.mandrel.mandrel_file_name = "current.mnd";
  EXPECT_EQ(convert_profile(drawing(lwpolyline("MAN", kProfile))), 0);
  ASSERT_GE(host.files.requests.size(), 1u);
  EXPECT_EQ(host.files.requests[0].default_name, "drawing.mnd");
  EXPECT_EQ(read_file("current.mnd"), "keep me");
}

TEST_F(DxfImportTest, NoFileMeansNoConversion) {
  // The two failures are told apart: -1 when no drawing is chosen, -100 when the one named does
  // not exist. The start value of 0 shows that the first call sets the status itself.
  int status = 0;
  EXTDXF(session, 0, status);  // the chooser is cancelled
  EXPECT_EQ(status, -1);
  session.mandrel.dxf_file_name = "missing.dxf";
  EXTDXF(session, 0, status);
  EXPECT_EQ(status, -100);
  // Message 362 opens a conversion, so neither call may have got that far.
  EXPECT_EQ(message_lines(362), 0);
}

struct BadDrawing {
  const char* name;
  // As for convert(): 0 for a profile, 1 for a section.
  int mode;
  std::vector<std::string> before_424;  // lines that come before message 424
};

// The suite below has no name function, so its tests are only numbered; this print is what tells
// which drawing failed.
void PrintTo(const BadDrawing& bad, std::ostream* out) {
  *out << bad.name;
}

const char* const kNoPolyline = "Error: No Polyline(s) on layers MAN, ENV, SEC or SNV";
const char* const kTooMany = "Too many mandrel points";

// A file cut short inside a polyline, or with its code lines out of column, counts as having no
// polyline. The value 1e39 is a valid double but lies beyond the largest float, about 3.4e38, and
// is refused as no number.
const BadDrawing kBadDrawings[] = {
    {"empty.dxf", 0, {kNoPolyline}},
    {"truncated_inside_polyline.dxf", 0, {kNoPolyline}},
    {"code_lines_not_right_aligned.dxf", 0, {kNoPolyline}},
    {"letters_in_group_20.dxf", 0, {"Error: not a number in DXF file: 5O"}},
    {"bulge_not_a_number.dxf", 0, {"Error: not a number in DXF file: big"}},
    {"coordinate_beyond_single_precision.dxf", 0, {"Error: not a number in DXF file: 1e39"}},
    {"too_many_man_vertices.dxf", 0, {kTooMany}},
    {"too_many_sec_vertices.dxf", 1, {kTooMany}},
    {"sec_outline_never_fits.dxf", 1, {kTooMany}},
    {"man_x_turns_back.dxf",
     0,
     {"Error: the polyline on layer MAN turns back in X at vertex 3: X 50.000 after 100.000"}},
};

// Reuses convert() and its session; as the base is already a test fixture, only the parameter
// interface is added.
class BadDrawingTest : public DxfImportTest, public ::testing::WithParamInterface<BadDrawing> {};

TEST_P(BadDrawingTest, IsRefusedWithItsMessage) {
  const BadDrawing& bad = GetParam();
  EXPECT_EQ(convert(std::string("bad_dxf/") + bad.name, bad.mode), -1);
  const auto lines = host.text.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), get_message_utf8(session, 424));
  // Searched for anywhere in the window, so other lines may stand around them; only message 424
  // has a fixed place, at the end.
  for (const auto& line : bad.before_424)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  EXPECT_TRUE(host.files.requests.empty());
}

INSTANTIATE_TEST_SUITE_P(BadDxf, BadDrawingTest, ::testing::ValuesIn(kBadDrawings));

}  // namespace
}  // namespace wyndra
