/*
 * Checks how parameter files are saved, loaded and refused, with fake dialogs, file boxes and disk
 * standing in for the platform. Apart from the material block, which is written and read directly,
 * a test queues its clicks and chosen paths first and then calls a design or the file opener,
 * which uses them up in order. Queued answers must therefore follow the order in which the sheet
 * asks. Results are read afterwards from the returned name and status, the message boxes, the text
 * window and the scratch folder.
 */
#include "designs/axisymmetric/framework/par_files.h"

#include <gtest/gtest.h>

#include "../support/folder_snapshot.h"
#include "design_bench.h"
#include "designs/axisymmetric/framework/par_material.h"
#include "designs/axisymmetric/hoop_winding.h"
#include "designs/axisymmetric/pipe_design.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::ScratchFolder;

class ParFilesTest : public DesignBench {};

struct RoundTrip {
  // First line expected in the saved file, padded with blanks to seven characters. It is compared
  // together with the newline after it, so the blanks count.
  const char* tag;
  int mode;  // -1 the hoop winding
  // Text by sheet row, counted from 1. A row left out, such as row 6 of the tapered shaft, is not
  // typed and not compared with a typed value.
  std::map<int, std::string> typed;
  bool two_axis = false;
};

// Each case visits the sheet three times within one design call: the first types the values and
// saves, the second notes what is shown and loads the file, the third notes what is shown again
// and cancels.
TEST_F(ParFilesTest, EveryDesignFileSavesAndLoadsBackTheSameValues) {
  const RoundTrip cases[] = {
      {"PIPE1  ",
       kPipeMode,
       {{1, "50.5"},
        {2, "101.25"},
        {3, "-7.5"},
        {4, "-1000"},
        {5, "44.5"},
        {6, "0.3"},
        {7, "9.75"},
        {8, "15"},
        {9, "-1"}}},
      {"JPIPE  ",
       kJoiningPathMode,
       {{1, "50"}, {2, "100"}, {3, "400"}, {4, "100.125"}, {5, "0.15"}, {6, "20"}, {7, "-1"}}},
      {"TPIPE1 ",
       kTaperedShaftMode,
       {{1, "-10"},
        {2, "40"},
        {3, "1000"},
        {4, "55"},
        {5, "150"},
        {7, "0"},
        {8, "900"},
        {9, "30"},
        {10, "0.2"},
        {11, "8"},
        {12, "10"},
        {13, "1"}},
       true},
      {"HOOP1  ",
       -1,
       {{1, "50"},
        {2, "80"},
        {3, "5"},
        {4, "100"},
        {5, "10"},
        {6, "90"},
        {7, "180"},
        {8, "6"},
        {9, "-1"}}},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.tag);
    // The hoop's mode of -1 gives rt0.par. The modes differ from case to case, so no case writes
    // over another's file.
    const std::string file = std::string("rt") + std::to_string(c.mode + 1) + ".par";
    host.dialog_host.queue([&c](platform::Dialog& d) {
      for (const auto& [row, text] : c.typed) d.user_set_text(formwiz_row_edit(row), text);
      if (c.two_axis) d.user_check(kSheetTwoAxis, true);
      d.user_click(kSheetWriteParams);
    });
    host.files.queue(path_of(file));
    std::vector<std::string> saved;
    bool saved_two_axis = false;
    // Captures locals by reference, which holds only because the design call further down runs the
    // queued steps within the same pass of the loop. The check that nothing is pending confirms
    // that none is left over.
    host.dialog_host.queue([&](platform::Dialog& d) {
      saved_two_axis = d.checked(kSheetTwoAxis);
      // Hidden rows are skipped, so row n lands at index n - 1 only while the visible rows run
      // from 1 without a gap. The comparison with the typed values below depends on that: row 7 is
      // looked up as saved[6].
      for (int row = 1; row <= 18; ++row)
        if (d.at(formwiz_row_edit(row)).visible) saved.push_back(d.text(formwiz_row_edit(row)));
      d.user_click(kSheetReadParams);
    });
    host.files.queue(path_of(file));
    std::vector<std::string> loaded;
    bool loaded_two_axis = false;
    host.dialog_host.queue([&](platform::Dialog& d) {
      loaded_two_axis = d.checked(kSheetTwoAxis);
      for (int row = 1; row <= 18; ++row)
        if (d.at(formwiz_row_edit(row)).visible) loaded.push_back(d.text(formwiz_row_edit(row)));
      d.user_click(kSheetCancel);
    });

    std::string name;
    int status = 0;
    // The hoop winding has an entry point of its own that takes no mode; the other cases share
    // PIPWININI and are told apart by theirs.
    if (c.mode < 0) {
      status = hoop_winding_design(session, name);
    } else {
      int length = 0;
      PIPWININI(session, name, length, 0, status, c.mode, kParNameCapacity);
    }
    EXPECT_EQ(status, -1);  // left by Cancel
    // The file box was given the extension in small letters, while the file is looked for with
    // .PAR, the extension a design writes.
    const std::string written = design_stem(file) + ".PAR";
    EXPECT_EQ(name, file);  // the file loaded last names the design
    EXPECT_TRUE(ScratchFolder::read(folder / written).starts_with(std::string(c.tag) + "\n"));
    // Stops the test here, since the loop below indexes into the list.
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(loaded, saved);
    // Compared as numbers because the sheet may show a value in another form than it was typed.
    // Saved and loaded texts, both taken from the sheet, are compared as strings above.
    for (const auto& [row, text] : c.typed)
      EXPECT_DOUBLE_EQ(testing::read_double(saved[static_cast<std::size_t>(row - 1)]),
                       testing::read_double(text));
    EXPECT_EQ(saved_two_axis, c.two_axis);
    EXPECT_EQ(loaded_two_axis, c.two_axis);
    EXPECT_EQ(host.dialog_host.pending(), 0u);
  }
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

// A design writes its own extension ".PAR"; the text window names last the
// file that is there: the design's name, or an earlier file of the name in
// other letters, which the save replaces. Each case in a folder of its own.
TEST_F(ParFilesTest, TheTextWindowNamesTheParameterFileSaved) {
  struct Case {
    const char* typed;
    const char* earlier;  // a file there before, or null
    const char* written;
  };
  const Case cases[] = {{"job.par", nullptr, "job.PAR"},
                        {"JOB.PAR", nullptr, "JOB.PAR"},
                        {"plain", nullptr, "plain.PAR"},
                        {"old.par", "old.par", "old.par"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // job.PAR and JOB.PAR differ only in letter case, so in a shared folder the second case would
    // meet the first one's file and replace it.
    const std::filesystem::path where = folder / ("case" + std::to_string(++n));
    std::filesystem::create_directories(where);
    if (c.earlier) ScratchFolder::write(where / c.earlier, "PIPE1  \n");
    fill_sheet({{1, "50"},
                {2, "100"},
                {3, "0"},
                {4, "1000"},
                {5, "45"},
                {6, "0.5"},
                {7, "10"},
                {8, "15"},
                {9, "-1"}},
               kSheetWriteParams);
    host.files.queue((where / c.typed).string());
    click_next_dialog(kSheetCancel);
    std::string name;
    int length = 0;
    int status = 0;
    PIPWININI(session, name, length, 0, status, kPipeMode, kParNameCapacity);
    // The list must hold exactly one file: for old.par this shows that no old.PAR was put beside
    // the earlier one.
    EXPECT_EQ(files_in(where), std::vector<std::string>{c.written});
    EXPECT_TRUE(ScratchFolder::read(where / c.written).starts_with("PIPE1  \n"));
    const std::string named = last_line_naming(".par");
    // The blank in front makes the name a whole word, so a line ending in myjob.PAR would not pass
    // for job.PAR.
    EXPECT_TRUE(named.ends_with(std::string(" ") + c.written) || named == c.written) << named;
  }
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(ParFilesTest, FileWithoutStartPositionLoadsAndLowerCaseTagIsAccepted) {
  use_fixture("pipe2.par");
  click_next_dialog(kSheetReadParams);
  host.files.queue(path_of("pipe2.par"));
  std::vector<std::string> shown;
  capture_sheet(shown, kSheetCancel);
  std::string name;
  int length = 0;
  int status = 0;
  PIPWININI(session, name, length, 0, status, kPipeMode, kParNameCapacity);
  // Guards the indexing below; shown[n] is sheet row n + 1, so shown[2] is the start position in
  // row 3.
  ASSERT_EQ(shown.size(), 9u);
  EXPECT_EQ(shown[0], "60.00000");
  EXPECT_EQ(shown[2], "0.000000");  // start position: the default
  EXPECT_EQ(shown[8], "-1");
  EXPECT_EQ(name, "pipe2.par");
}

TEST_F(ParFilesTest, RefusedParameterFiles) {
  use_fixture("vessel1.par");
  // A file of another design: 112, then 83, and the design ends.
  click_next_dialog(kSheetReadParams);
  host.files.queue(path_of("vessel1.par"));
  std::string name;
  int length = 0;
  int status = 0;
  PIPWININI(session, name, length, 0, status, kPipeMode, kParNameCapacity);
  EXPECT_EQ(status, -1);
  // The order of the boxes is part of the check: the reason comes first, then the file it
  // concerns.
  ASSERT_EQ(host.dialog_host.boxes.size(), 2u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Invalid parametric file type");
  EXPECT_EQ(host.dialog_host.boxes[1].text, "Error Reading .PAR file vessel1.par");

  // A name of four characters is refused before anything is opened; the
  // sheet comes back with its defaults.
  host.dialog_host.boxes.clear();
  // The file exists and starts with an accepted tag, so only its name can be the cause of the
  // refusal.
  ScratchFolder::write(folder / "abcd", "PIPE1  \n 5\n");
  RecordReader channel;
  int index = 0;
  const std::string_view tags[] = {"PIPE1  "};
  host.files.queue(path_of("abcd"));
  open_par_file(session, kNoQuestion, tags, name, length, channel, status, index);
  EXPECT_EQ(status, -1);
  // Nothing may stay open after a refusal; the same channel is passed in again for the next file.
  EXPECT_FALSE(channel.is_open());
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "No parametric file name loaded");

  // A name chosen that no file answers to is told by that name.
  host.dialog_host.boxes.clear();
  host.files.queue(path_of("gone.par"));
  open_par_file(session, kNoQuestion, tags, name, length, channel, status, index);
  EXPECT_EQ(status, -1);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Error opening .PAR file gone.par");
}

TEST_F(ParFilesTest, CancelledSaveWritesNothing) {
  fill_sheet({{1, "50"}}, kSheetWriteParams);
  // An empty optional stands for a file box closed without a choice. Both Write and Calculate ask
  // for a name, so each sheet that is filled is followed by one of these.
  host.files.queue(std::nullopt);
  fill_sheet({{1, "50"}}, kSheetCalculate);
  host.files.queue(std::nullopt);
  click_next_dialog(kSheetCancel);
  std::string name;
  EXPECT_EQ(hoop_winding_design(session, name), -1);
  EXPECT_TRUE(files().empty());
  // Three showings, as the sheet comes back after each cancelled save and ends only with its own
  // Cancel.
  EXPECT_EQ(count_shown(kFormwizSheet), 3);
  EXPECT_TRUE(wrote("No file name specified"));
}

TEST_F(ParFilesTest, AFailedSaveKeepsTheEarlierFileAndEndsTheSheet) {
  ScratchFolder::write(folder / "pipe.PAR", "PIPE1  \n 50\n");
  // Taken once for both cases, as neither may change the folder.
  const auto before = testing::folder_snapshot(folder.path());
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; their generic
    // parameters are fixed by this type.
    void (*fault)(platform::fake::FakeFileSystem&, const std::string& folder);
    std::string message;
  } cases[] = {
      {"disk full", [](auto& disk, const auto& f) { disk.fill_after(f, 4); },
       "Error Writing .PAR file pipe.PAR"},
      {"read-only folder", [](auto& disk, const auto& f) { disk.make_read_only(f); },
       "Error opening .PAR file pipe.PAR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh disk for each case, so the full disk of the first does not carry over into the
    // second.
    host.disk = platform::fake::FakeFileSystem();
    c.fault(host.disk, folder.str());
    host.dialog_host.boxes.clear();
    // Radius, clearance radius, length, wind angle and band width in range.
    fill_sheet({{1, "60"}, {2, "100"}, {4, "1000"}, {5, "45"}, {7, "10"}}, kSheetCalculate);
    host.files.queue(path_of("pipe.PAR"));
    std::string name;
    int length = 0;
    int status = 0;
    // No further click is queued after Calculate, so the sheet has to end by itself when the save
    // fails.
    PIPWININI(session, name, length, 0, status, kPipeMode, kParNameCapacity);
    EXPECT_EQ(status, -1);  // and no design calculated
    ASSERT_FALSE(host.dialog_host.boxes.empty());
    EXPECT_EQ(host.dialog_host.boxes.back().text, c.message);
    EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
  }
}

TEST_F(ParFilesTest, MaterialBlockRoundTrip) {
  // A reference into the session, which the writer and the reader both work on, so what is checked
  // through m is what the reader left there.
  MaterialData& m = session.payout.material_data;
  const auto write_and_read = [&](const MaterialData& set) {
    m = set;
    ParWriter out(session);
    EXPECT_TRUE(out.open("m.par"));
    write_par_material(session, out);
    EXPECT_TRUE(out.commit());
    // Cleared between writing and reading, so values found afterwards come from the file and not
    // from the set just written. The 77 marks a field that the reader must leave alone when the
    // flag is 0.
    m = MaterialData{};
    m.num_rovings = 77;
    RecordReader channel;
    EXPECT_TRUE(channel.open("m.par"));
    ListReader in(channel);
    return read_par_material(session, "m.par", in);
  };

  EXPECT_EQ(write_and_read(MaterialData{}), 0);
  EXPECT_EQ(ScratchFolder::read(folder / "m.par"), " 0\n");
  EXPECT_EQ(m.fibre_data_set, 0);
  EXPECT_EQ(m.num_rovings, 77);  // nothing further is read

  MaterialData set;
  set.fibre_data_set = 1;
  set.num_rovings = 4;
  set.roving_width = 2.5;
  set.fibre_tex = 2400;
  set.fibre_density = 2.54;
  set.resin_density = 1.15;
  set.fibre_volume_percent = 55.5;
  set.fibre_mass_percent = 70.1;
  set.material_band_width = 10;
  set.band_thickness = 0.1;
  // The comma and the blanks test that a text comes back whole and is not cut at a separator.
  set.resin_name = "Epoxy LY 556, hot cure";
  set.resin_type = "";
  set.fibre_name = "E-glass";
  set.fibre_type = "Roving";
  EXPECT_EQ(write_and_read(set), 0);
  EXPECT_EQ(m.num_rovings, 4);
  EXPECT_EQ(m.fibre_tex, 2400);
  EXPECT_EQ(m.fibre_volume_percent, 55.5);
  // 0.1 has no exact binary form, so this equality holds only if the file carries enough digits to
  // give back the same double.
  EXPECT_EQ(m.band_thickness, 0.1);
  EXPECT_EQ(m.resin_name, set.resin_name);
  EXPECT_EQ(m.resin_type, "");
  EXPECT_EQ(m.fibre_name, "E-glass");
  EXPECT_EQ(m.fibre_type, "Roving");

  // A block cut short keeps what it read and says so.
  ScratchFolder::write(folder / "m.par", " 1\n 3\n 1.5\n");
  // The block has three records: the flag, the number of rovings and the roving width. The fibre
  // tex would be the fourth, which is the record the message names. Clearing m first keeps the 4
  // and 2.5 of the earlier set out of the checks.
  m = MaterialData{};
  RecordReader channel;
  ASSERT_TRUE(channel.open("m.par"));
  ListReader in(channel);
  EXPECT_EQ(read_par_material(session, "m.par", in), -1);
  EXPECT_EQ(m.num_rovings, 3);
  EXPECT_EQ(m.roving_width, 1.5);
  EXPECT_EQ(host.dialog_host.boxes.back().text,
            "Error Reading .PAR file m.par: Fibre tex (record 4) is missing");
}

}  // namespace
}  // namespace wyndra
