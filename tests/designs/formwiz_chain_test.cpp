#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../post/post_run_fixture.h"
#include "../support/started_program.h"
#include "design_bench.h"

namespace wyndra {
namespace {

using testing::PayoutFile;
using testing::ScratchFolder;
using testing::StartedProgram;

constexpr int kPipeWinding = 304;
constexpr int kPostMachineType5 = 407;
constexpr int kBandPatternList = 1046;
constexpr double kMandrelGearing = 2.0;  // "$GEARING-AX-1" of the test machine

// One template line of the machine configuration as a pattern of the lines
// it expands to: the literal text, a field that names a setting of the
// configuration its value, every other field a number.
struct TemplateLine {
  std::string block;  // "$BLOCK-SPF-MIDDLE" and so on
  std::regex pattern;
  bool moves_axes;  // names the axis fields: the block of one payout point
};

std::vector<TemplateLine> template_lines(const std::string& configuration) {
  static const std::regex field("@@[A-Z0-9-]+@@");
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  std::map<std::string, std::string> settings;
  std::vector<TemplateLine> lines;
  std::istringstream in(configuration);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("$") && !line.starts_with("$BLOCK-")) {
      const auto eq = line.find('=');
      settings[line.substr(1, eq - 1)] = line.substr(eq + 1);
    }
    if (!line.starts_with("$BLOCK-")) continue;
    const auto eq = line.find('=');
    const std::string text = line.substr(eq + 1);
    // A line that only includes another block expands to that block's lines.
    if (std::regex_match(text, field)) continue;
    std::string pattern;
    auto from = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), field), end; it != end; ++it) {
      pattern +=
          std::regex_replace(std::string(from, text.cbegin() + it->position()), special, R"(\$&)");
      const std::string name = it->str().substr(2, it->length() - 4);
      if (name == "ANR08") {
        pattern += "(" + settings["ANR08_HOOP_ACTION_TXT1"] + "|" +
                   settings["ANR08_HOOP_ACTION_TXT2"] + ")?";
      } else {
        pattern += settings.count(name) ? std::regex_replace(settings[name], special, R"(\$&)")
                                        : "-?[0-9]+(\\.[0-9]+)?";
      }
      from = text.cbegin() + it->position() + it->length();
    }
    pattern += std::regex_replace(std::string(from, text.cend()), special, R"(\$&)");
    const bool moves = text.find("@@AX-INC-1@@") != std::string::npos ||
                       text.find("@@SPOS-1@@") != std::string::npos;
    lines.push_back({line.substr(0, eq), std::regex(pattern), moves});
  }
  return lines;
}

double word(const std::string& line, char letter) {
  const auto at = line.find(std::string(" ") + letter);
  return testing::read_double(line.substr(at + 2));
}

// The chain runs with the merging of annotated point runs on (the
// machine's default) and off, so that every payout point becomes an NC block
// of its own.
class FormwizChain : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(scratch);
    const char* old = std::getenv("TMPDIR");
    had_tmpdir = old != nullptr;
    saved_tmpdir = old ? old : "";
    ::setenv("TMPDIR", scratch.c_str(), 1);
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  void TearDown() override {
    if (had_tmpdir) {
      ::setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  static std::vector<std::string> listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static bool merging() { return GetParam(); }

  // The machine of the post tests; every block of a move first writes the
  // hoop action text of its point in a comment.
  const std::string machine = testing::gcode_machine(
      std::string(merging() ? "" : "$NC-NO-MERGE=1\n") +
      "$ANR08_HOOP_ACTION_TXT1=ONE\n$ANR08_HOOP_ACTION_TXT2=TWO\n"
      "$BLOCK-SPF-START=(HOOP @@ANR08@@)\n$BLOCK-SPF-MIDDLE=(HOOP @@ANR08@@)\n"
      "$BLOCK-SPF-END=(HOOP @@ANR08@@)\n");
  StartedProgram program{{}, [this](const ScratchFolder& folder) {
                           ScratchFolder::write(folder / "default.sm", machine);
                         }};
  // The working folder is the folder of the files picked, apart from the
  // program's own; scratch files go to a temporary folder of the test's own.
  std::filesystem::path work = program.folder / "work";
  std::filesystem::path scratch = program.folder / "tmp";
  std::string saved_tmpdir;
  bool had_tmpdir = false;
};

TEST_P(FormwizChain, PipeSheetThroughThePostProcessorToAnNcProgram) {
  ASSERT_EQ(program.start_status, 0);
  auto& dialogs = program.host.dialog_host;
  // Formwiz, "Pipe Winding": the sheet, its parameter file, the best band
  // pattern (the first of the list).
  dialogs.queue([](platform::Dialog& d) {
    const std::map<int, std::string> rows{{1, "50"}, {2, "100"}, {3, "0"}, {4, "1000"},
                                          {5, "45"}, {6, "0.2"}, {7, "10"}};
    for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
    d.user_click(kSheetCalculate);
  });
  program.host.files.queue((work / "job.par").string());
  dialogs.queue([](platform::Dialog& d) {
    d.user_select(kBandPatternList, 0);
    d.user_click(platform::id_ok);
  });
  program.procedure.on_command(kPipeWinding);
  ASSERT_TRUE(std::filesystem::exists(work / "job.PAY"));
  // The payout is shown under the view panel, which greys NC Post-Process
  // until its Exit.
  const auto panel = program.session.graphics.views2d.view_panel_window;
  ASSERT_NE(panel, nullptr);
  panel->user_click(platform::id_ok);

  // NC Post-Process, machine type 5, on the payout just written: the datum
  // as shown, the feed rates as configured, no editor.
  program.host.files.queue((work / "job.PAY").string());
  program.host.files.queue((work / "job.PRG").string());
  dialogs.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  dialogs.queue([](platform::Dialog& d) { d.end(platform::id_cancel); });
  dialogs.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  dialogs.queue([](platform::Dialog& d) { d.user_click(testing::kNoButton); });
  program.procedure.on_command(kPostMachineType5);

  EXPECT_TRUE(dialogs.faults.empty());
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(dialogs.shown, (std::vector<int>{kFormwizSheet, 112, 145, 108, 135, 201, 109}));
  // The post-processor offered the design's payout file first.
  const auto& requests = program.host.files.requests;
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].default_name, "job.PAY");

  EXPECT_EQ(listing(work), (std::vector<std::string>{"job.MND", "job.PAR", "job.PAY", "job.PRG"}));
  EXPECT_TRUE(listing(scratch).empty());

  const PayoutFile pay = PayoutFile::read(work / "job.PAY");
  ASSERT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));
  const std::vector<TemplateLine> templates = template_lines(machine);
  std::istringstream nc(ScratchFolder::read(work / "job.PRG"));
  int point_blocks = 0;
  double start = 0;       // the mandrel axis at the start position
  double increments = 0;  // and what the moves add to it
  std::vector<std::string> hoop_texts;
  for (std::string line; std::getline(nc, line);) {
    const auto t = std::find_if(
        templates.begin(), templates.end(),
        [&](const TemplateLine& candidate) { return std::regex_match(line, candidate.pattern); });
    ASSERT_TRUE(t != templates.end()) << "no template gives the line " << line;
    if (line.starts_with("(HOOP ") && line != "(HOOP )")
      hoop_texts.push_back(line.substr(6, line.size() - 7));
    if (!t->moves_axes) continue;
    ++point_blocks;
    if (t->block == "$BLOCK-START-POSN") {
      start = word(line, 'A');
    } else {
      increments += word(line, 'A');
    }
  }
  if (merging())
    EXPECT_LT(point_blocks, pay.stated_count);
  else
    EXPECT_EQ(point_blocks, pay.stated_count);
  // Every hoop point of the payout gives one block its hoop action text: the
  // first text at odd counts, the second at even ones, and the count stops
  // at nine.
  std::vector<std::string> expected_hoops;
  for (const std::string& record : pay.annotations)
    if (record.starts_with("ANR08"))
      expected_hoops.push_back(
          std::min<int>(static_cast<int>(expected_hoops.size()) + 1, 9) % 2 ? "ONE" : "TWO");
  ASSERT_GE(expected_hoops.size(), 2u);
  EXPECT_EQ(hoop_texts, expected_hoops);
  // The mandrel ends one net rotation of the payout (geared) after its start.
  const double final_position = start + increments;
  EXPECT_NEAR(final_position, start + kMandrelGearing * pay.summed_rotation(), 2e-3);
  EXPECT_GT(std::fabs(pay.summed_rotation()), 360.0);
}

INSTANTIATE_TEST_SUITE_P(Merging, FormwizChain, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& merging) {
                           return merging.param ? "On" : "Off";
                         });

}  // namespace
}  // namespace wyndra
