/*
 * Puts a mandrel into the session by hand, saves it through write_mnd or write_fe_mandrel, and
 * checks the rows left in the session, the boxes shown and, in many tests, what a read of the
 * saved file gives back. The last argument of write_mnd selects the kind: 1 in the profile tests,
 * 2 or 3 in the spar tests, 4 in the spine test. Writer and reader work on one Session, so the
 * writer's clean-up changes the rows that later steps see. Boxes pile up in the fake host until a
 * test clears them, and answers to a chooser or dialog must be queued before the write that asks.
 */
#include "mandrel/mandrel_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../support/folder_snapshot.h"
#include "mandrel/fe_mesh_writer.h"
#include "mandrel_test_support.h"

namespace wyndra {
namespace {

using testing::MandrelFixture;

class MandrelWriterTest : public MandrelFixture {
 protected:
  // Fills MAN from row 0 and sets NOPNT to the number of rows given. Rows past NOPNT keep what an
  // earlier profile left there, so readers of the table must stop at NOPNT.
  void set_profile(std::initializer_list<std::pair<float, float>> rows) {
    auto& m = session.mandrel;
    int i = 0;
    for (const auto& [x, r] : rows) m.MAN[static_cast<std::size_t>(i++)] = {x, r, 0, 0};
    m.NOPNT = i;
  }
  // With ask_name at 0 the name set here is used and no chooser answer is needed. The result of
  // write_mnd is dropped, so a test sees the outcome through the rows, the boxes or the file.
  void write_xr(const std::string& name) {
    session.mandrel.mandrel_file_name = name;
    int ask_name = 0;
    write_mnd(session, ask_name, 1);
  }
  std::vector<std::pair<float, float>> rows() const {
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < session.mandrel.NOPNT; ++i)
      out.emplace_back(session.mandrel.MAN[static_cast<std::size_t>(i)].x,
                       session.mandrel.MAN[static_cast<std::size_t>(i)].r);
    return out;
  }
  std::vector<std::pair<float, float>> envelope() const {
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < session.mandrel.envelope_count; ++i)
      out.emplace_back(session.mandrel.envelope_profile[static_cast<std::size_t>(i)].x,
                       session.mandrel.envelope_profile[static_cast<std::size_t>(i)].r);
    return out;
  }
  // Counts every box with the text of message n since the boxes were last cleared, where box_shown
  // only tells whether there was one. Two writes in one test therefore add up.
  int boxes_of(int n) const {
    int count = 0;
    for (const auto& text : box_texts()) count += text == get_message_utf8(session, n);
    return count;
  }
};

using Rows = std::vector<std::pair<float, float>>;

TEST_F(MandrelWriterTest, ZeroRadiiInsideAndStepsAreRemovedBeforeWriting) {
  // One envelope row is enough to keep the writer from making its default envelope, which it does
  // when the count is 0.
  session.mandrel.envelope_count = 1;
  set_profile({{0, 5}, {10, 0}, {20, 5}, {30, 5}});
  write_xr("a.mnd");
  EXPECT_EQ(boxes_of(65), 1);
  EXPECT_EQ(rows(), (Rows{{0, 5}, {20, 5}, {30, 5}}));

  set_profile({{0, -1}, {10, 5}, {10, 6}, {20, 5}});
  write_xr("b.mnd");
  EXPECT_EQ(boxes_of(66), 1);
  EXPECT_EQ(boxes_of(65), 1);  // a negative first radius becomes 0 silently
  EXPECT_EQ(rows(), (Rows{{0, 0}, {10, 5}, {20, 5}}));
  session.mandrel.NOELEM = 24;
  ASSERT_EQ(read("b.mnd"), 0);
  EXPECT_EQ(session.mandrel.NOPNT, 3);
}

// A face at either end drawn down to the axis (a closed half-section) loses
// its point on the axis, silently, and keeps its radius to the end; a step
// anywhere else loses its second row with a warning.
TEST_F(MandrelWriterTest, AnEndFaceGivesWayToItsOuterRow) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<float, float>> profile;
    // The rows expected after the file is read back, so they show what was saved and not only what
    // the clean-up left in memory.
    Rows kept;
    int warnings;
  } cases[] = {
      {"face at the start",
       {{0, 0}, {0, 100}, {400, 100}, {500, 0}},
       {{0, 100}, {400, 100}, {500, 0}},
       0},
      {"face at the end",
       {{0, 0}, {100, 100}, {500, 100}, {500, 0}},
       {{0, 0}, {100, 100}, {500, 100}},
       0},
      {"faces at both ends", {{0, 0}, {0, 80}, {300, 80}, {300, 0}}, {{0, 80}, {300, 80}}, 0},
      {"face drawn outward at the end", {{0, 50}, {200, 50}, {200, 0}}, {{0, 50}, {200, 50}}, 0},
      {"step inside the body", {{0, 5}, {10, 5}, {10, 6}, {20, 5}}, {{0, 5}, {10, 5}, {20, 5}}, 1},
      // Every point of an end face gives way to its outer row, however the
      // face is drawn: off the axis, or in several segments.
      {"face at the start off the axis", {{0, 5}, {0, 6}, {20, 5}}, {{0, 6}, {20, 5}}, 0},
      {"face at the start in two segments",
       {{0, 0}, {0, 30}, {0, 100}, {400, 100}, {500, 0}},
       {{0, 100}, {400, 100}, {500, 0}},
       0},
      {"face at the end in two segments off the axis",
       {{0, 40}, {300, 40}, {300, 25}, {300, 10}},
       {{0, 40}, {300, 40}},
       0},
  };
  int file = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the count of message 66 would run on from the case before.
    host.dialog_host.boxes.clear();
    session.mandrel.envelope_count = 1;
    set_profile(c.profile);
    const std::string name = "face" + std::to_string(++file) + ".mnd";
    write_xr(name);
    EXPECT_EQ(boxes_of(66), c.warnings);
    session.mandrel.NOELEM = 24;
    ASSERT_EQ(read(name), 0);
    EXPECT_EQ(rows(), c.kept);
  }
}

// For x from 0 to 100 and a largest radius of 50, the default envelope runs at radius 60 from -10
// to 110 and comes down to the axis at -20 and 120. With symmetry_flag 1 the start is the mirror
// plane, so the envelope begins there at its full radius, and the file keeps just that half.
TEST_F(MandrelWriterTest, AMissingEnvelopeGetsADefaultBySymmetry) {
  set_profile({{0, 0}, {50, 50}, {100, 0}});
  write_xr("a.mnd");
  EXPECT_EQ(boxes_of(73), 1);
  EXPECT_EQ(envelope(), (Rows{{-20, 0}, {-10, 60}, {110, 60}, {120, 0}}));

  // The first write stored its four default rows in the session, so the count must go back to 0
  // for a new default to be made.
  session.mandrel.envelope_count = 0;
  session.mandrel.symmetry_flag = 1;
  write_xr("b.mnd");
  EXPECT_EQ(envelope(), (Rows{{0, 60}, {110, 60}, {120, 0}}));
  session.mandrel.NOELEM = 24;
  ASSERT_EQ(read("b.mnd"), 0);
  EXPECT_EQ(envelope(), (Rows{{0, 60}, {110, 60}, {120, 0}}));
}

TEST_F(MandrelWriterTest, NothingToWriteWritesNothing) {
  write_xr("nothing.mnd");
  EXPECT_FALSE(std::filesystem::exists(folder / "nothing.mnd"));
  EXPECT_TRUE(host.text.lines().empty());
}

TEST_F(MandrelWriterTest, ACancelledNameAsksWhetherToRetry) {
  set_profile({{0, 0}, {50, 50}, {100, 0}});
  session.mandrel.envelope_count = 1;
  int ask_name = 1;
  // No file name is queued, so the chooser's single request comes back cancelled and dialog 109
  // follows.
  write_mnd(session, ask_name, 1);
  ASSERT_EQ(host.files.requests.size(), 1u);
  EXPECT_EQ(host.dialog_host.shown.back(), 109);
  EXPECT_EQ(rows().size(), 3u);  // not cleaned, not written
}

class SparSectionTest : public MandrelWriterTest {
 protected:
  SparSectionTest() {
    set_profile({{10, 0}, {0, 10}, {-10, 0}, {0, -10}});  // outline points (y, z)
    auto& m = session.mandrel;
    m.spar_start_x = 100;
    m.spar_end_x = 400;
    m.spar_core_radius = 4;
    m.spar_end_length = 30;
    m.spar_end_extension = 5;
    session.program.design_file_name = "SPAR1.PAR";
  }
  // Goes in with ask_name at 1 and expects 0 back, because the name is taken from the design file
  // and not from the chooser.
  void write_spar() {
    int ask_name = 1;
    write_mnd(session, ask_name, 2);
    EXPECT_EQ(ask_name, 0);
  }
};

TEST_F(SparSectionTest, BodyOnlyGivesTwoSectionsNamedAfterTheDesign) {
  write_spar();
  EXPECT_TRUE(host.files.requests.empty());
  EXPECT_EQ(session.mandrel.mandrel_file_name, "SPAR1.MND");
  ASSERT_EQ(read("SPAR1.MND"), 0);
  EXPECT_EQ(session.mandrel.sections_per_duct[0], 2);
  // Two sections of four outline points make 8 nodes, and the total is two more. Node k of section
  // s, counted from 0, is 4 s + k, so node 5 opens the second section.
  EXPECT_EQ(session.mandrel.IPTOT, 10);
  EXPECT_NEAR(node(1)[0], 100.0, 1e-6);
  EXPECT_NEAR(node(5)[0], 400.0, 1e-6);
}

// Three steps give 10 sections: two for the body and, at each end, three for the rounding and one
// for the extension. They run from x = 65 to x = 435, and sections may share an x but never step
// back.
TEST_F(SparSectionTest, RoundedEndsRunFromTipToTipAndReachTheCore) {
  session.mandrel.spar_end_steps = 3;
  write_spar();
  ASSERT_EQ(read("SPAR1.MND"), 0);
  const auto& m = session.mandrel;
  ASSERT_EQ(m.sections_per_duct[0], 10);
  EXPECT_NEAR(node(1)[0], 100 - 30 - 5, 1e-6);  // the straight extension beyond the tip
  double previous = -1e9;
  for (int s = 0; s < 10; ++s) {
    const double x = node(4 * s + 1)[0];
    EXPECT_GE(x, previous);
    previous = x;
  }
  // The tip sections (and their extensions) have the core circle as outline.
  for (int s : {0, 1, 8, 9})
    for (int k = 1; k <= 4; ++k) {
      const Vec3 p = node(4 * s + k);
      EXPECT_NEAR(std::hypot(p[1], p[2]), 4.0, 1e-6) << s;
    }
  EXPECT_NEAR(node(4 * 9 + 1)[0], 400 + 30 + 5, 1e-6);
}

// With no length the tip section falls on the body's first section at x = 100, so the outline
// drops from radius 10 to the core radius 4 within one plane.
TEST_F(SparSectionTest, ARoundedEndOfNoLengthIsAFlatFace) {
  session.mandrel.spar_end_steps = 1;
  session.mandrel.spar_end_length = 0;
  write_spar();
  ASSERT_EQ(read("SPAR1.MND"), 0);
  const Vec3 tip = node(4 + 1);  // section 2: the rounding section at the start
  EXPECT_NEAR(tip[0], 100.0, 1e-6);
  EXPECT_NEAR(std::hypot(tip[1], tip[2]), 4.0, 1e-6);
}

TEST_F(SparSectionTest, ABlankDesignNameAsksForTheFile) {
  session.program.design_file_name = "   ";
  int ask_name = 0;
  // The reverse of write_spar: ask_name goes in as 0 and comes back as 1, since a name of blanks
  // gives nothing to build a file name from.
  write_mnd(session, ask_name, 3);
  EXPECT_EQ(ask_name, 1);
  EXPECT_EQ(host.files.requests.size(), 1u);
}

TEST_F(MandrelWriterTest, SpineRadiusOutOfRangeIsProposedAsFifty) {
  set_profile({{0, 0}, {100, 0}});
  session.mandrel.spine_radius = 0;
  // The answer must be queued before the write. The typed 12.5 has to replace the proposed 50,
  // which shows that the dialog's text is read back and not just the proposal accepted.
  host.dialog_host.queue([](platform::Dialog& d) {
    EXPECT_EQ(d.text(1036), "    50.00000    ");
    d.user_set_text(1036, "12.5");
    d.user_click(platform::id_ok);
  });
  session.mandrel.mandrel_file_name = "spine.mnd";
  int ask_name = 0;
  write_mnd(session, ask_name, 4);
  EXPECT_EQ(session.mandrel.spine_radius, 12.5);
  ASSERT_EQ(read("spine.mnd"), 0);
  EXPECT_EQ(session.mandrel.spine_radius, 12.5);
  EXPECT_EQ(session.mandrel.element_count, 300);
}

TEST_F(MandrelWriterTest, MeshFileCountsSkipEmptyElementsAndAddBeams) {
  auto& m = session.mandrel;
  m.mesh_mandrel = 1;
  for (int n = 1; n <= 4; ++n) add_mesh_node(session, n, {double(n), 0, 0}, 0);
  m.IPTOT = m.NOPNT = 4;
  m.element_count = 4;
  m.element_nodes[0] = {1, 2, 3, 4};
  m.element_nodes[1] = {};
  m.element_nodes[2] = {1, 3, 4, 0};
  m.element_nodes[3] = {};
  m.element_property[0] = -1;
  m.beam_count = 3;
  // In this mesh the first beam_count rows of MAN stand for beams, not for the x and r of a
  // profile.
  for (int b = 0; b < 3; ++b) m.MAN[static_cast<std::size_t>(b)] = {1, 2, 0, 0};
  host.files.queue((folder / "mesh.mnd").string());
  write_fe_mandrel(session);
  const std::string file = read_file("mesh.mnd");
  // The 4 is the number of nodes; the 5 is two elements that are not empty plus three beams. Empty
  // elements are dropped on saving, so the triangle at index 2 comes back at index 1.
  EXPECT_NE(file.find("\n4 5 -1.0\n"), std::string::npos) << file;
  EXPECT_EQ(m.element_property[0], 0);
  ASSERT_EQ(read("mesh.mnd"), 0);
  EXPECT_EQ(m.element_count, 2);
  EXPECT_EQ(m.beam_count, 3);
  EXPECT_EQ(m.element_nodes[1], (std::array<int, 4>{1, 3, 4, 0}));
}

TEST_F(MandrelWriterTest, AFailedSaveKeepsTheEarlierFileAndSaysSo) {
  set_profile({{0, 5}, {10, 5}});
  // This good save is the file that must survive. It also gives the session its default envelope,
  // so no box about a missing one can join the error box compared below.
  write_xr("a.mnd");
  const auto before = testing::folder_snapshot(folder.path());
  struct Case {
    const char* what;
    std::function<bool()> write;
  } cases[] = {
      {"X,R mandrel",
       [&] {
         int ask_name = 0;
         return write_mnd(session, ask_name, 1);
       }},
      {"finite element mesh",
       [&] {
         host.files.queue((folder / "a.mnd").string());
         return write_fe_mandrel(session);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh disk for each case, so that what the case before wrote does not count towards the
    // limit of 10.
    host.disk = platform::fake::FakeFileSystem();
    host.disk.fill_after(folder.str(), 10);
    host.dialog_host.boxes.clear();
    session.mandrel.mandrel_file_name = "a.mnd";
    EXPECT_FALSE(c.write());
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Error writing mandrel file a.mnd"});
    // The whole folder is compared, so a half-written or left-over extra file fails the test as
    // surely as a changed a.mnd.
    EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
  }
}

}  // namespace
}  // namespace wyndra
