// The whole program under Qt, driven as a user drives it: commands chosen
// from the main window's menu bar, files picked in the file chooser, answers
// typed into the dialog windows the commands open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "../post/post_run_fixture.h"
#include "platform/qt/qt_host.h"
#include "qt_test_support.h"
#include "qt_user_script.h"
#include "shell/startup.h"

namespace wyndra::platform::qt {
namespace {

namespace fs = std::filesystem;
using testing::click;
using testing::ScriptedUser;
using testing::type_into;

// Menu commands and dialogs of the chains.
constexpr int kSelectMachine = 404;
constexpr int kTwoAxisPost = 405;  // machine type 1
constexpr int kPipeWinding = 304;
constexpr int kValueDialog = 108;
constexpr int kValueEntry = 1036;
constexpr int kValuePrompt = 1037;
constexpr int kQuestionDialog = 109;
constexpr int kQuestionText = 1007;
constexpr int kNo = 2;
constexpr int kFeedRateDialog = 135;
constexpr int kFeedSummaryDialog = 201;
constexpr int kFormwizSheet = 171;
constexpr int kBandPatternDialog = 112;

// The test machine: plain G-code templates, a text prompt for the operator;
// the main program carries the answer and the payout radius of the run.
std::string chain_machine() {
  return wyndra::testing::gcode_machine(
             "$USR-PRMT-ACTIVE-1=1\n$USR-PRMT-MSG-1=Operator initials\n$USR-PRMT-TYPE-1=3\n") +
         "$BLOCK-MAIN-PROGRAM=(OPERATOR @@USR-PRMT-VAL-1@@)\n"
         "$BLOCK-MAIN-PROGRAM=(PAYOUT RADIUS @@RCLR@@)\n";
}

// What the user types into the post-processor's dialogs.
struct PostAnswers {
  QString datum = "12.5";
  QString operator_initials = "JB";
  QString clearance;  // a 2-axis machine asks it unless the payout type has its own
  QString start_feed = "1234.5";
  QString wind_feed = "4321.5";
};

// What the post-processor's dialogs showed.
struct PostSeen {
  QString nc_offered;
  QString datum_prompt;
  QString operator_prompt;
  QString clearance_shown;
  QStringList feed_summary;
  QString question;
};

QString label_text(DialogWindow& d, int id) {
  auto* label = qobject_cast<QLabel*>(d.control_widget(id));
  return label ? label->text() : QString();
}

// The value prompt: notes its prompt and the value it shows (when asked
// to), types the answer and presses OK.
ScriptedUser::DialogAnswer enter_value(QString answer, QString* prompt, QString* shown = nullptr) {
  return [answer, prompt, shown](DialogWindow& d) {
    if (prompt) *prompt = label_text(d, kValuePrompt);
    auto* edit = qobject_cast<QLineEdit*>(d.control_widget(kValueEntry));
    if (shown && edit) *shown = edit->text().trimmed();
    type_into(d, kValueEntry, answer);
    click(d, id_ok);
  };
}

// The post-processor's dialogs after the payout file was chosen: the NC
// program name offered, the datum, the operator prompt, the clearance when
// asked, the feed-rate dialog (constant feed, no acceleration), the feed
// summary and the offer to open the editor.
void answer_post_run(ScriptedUser& user, const PostAnswers& answers, PostSeen& seen) {
  user.accept_offered_file(seen.nc_offered)
      .dialog(kValueDialog, enter_value(answers.datum, &seen.datum_prompt))
      .dialog(kValueDialog, enter_value(answers.operator_initials, &seen.operator_prompt));
  if (!answers.clearance.isEmpty())
    user.dialog(kValueDialog, enter_value(answers.clearance, nullptr, &seen.clearance_shown));
  user.dialog(kFeedRateDialog,
              [answers](DialogWindow& d) {
                testing::pick_combo_row(d, 1079, 0);  // "0: Constant F value"
                type_into(d, 1078, answers.start_feed);
                type_into(d, 1075, answers.wind_feed);
                if (auto* accel = qobject_cast<QCheckBox*>(d.control_widget(1353));
                    accel && accel->isChecked())
                  click(d, 1353);
                click(d, id_ok);
              })
      .dialog(kFeedSummaryDialog,
              [&seen](DialogWindow& d) {
                auto* list = qobject_cast<QListWidget*>(d.control_widget(1055));
                for (int i = 0; list && i < list->count(); ++i)
                  seen.feed_summary << list->item(i)->text();
                click(d, id_ok);
              })
      .dialog(kQuestionDialog, [&seen](DialogWindow& d) {
        seen.question = label_text(d, kQuestionText);
        click(d, kNo);
      });
}

// What the main window showed once the run was over.
struct WindowSeen {
  std::vector<CanvasItem> items;
  std::size_t items_at_last_paint = 0;
  QImage image;
};

// Records how much of the drawing each paint of the main window's client
// area had to show.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QtHost& host) : host_(host) {}
  std::size_t items_at_last_paint = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == host_.qt_main_window().view())
      items_at_last_paint = host_.main_window().canvas().items().size();
    return false;
  }

 private:
  QtHost& host_;
};

// The blocks of a written NC program: the start position (absolute) and
// the moves of the sub program (incremental), each as its words.
struct NcProgram {
  std::map<char, double> start;
  std::vector<std::map<char, double>> moves;
};

NcProgram parse_program(const std::vector<std::string>& lines) {
  NcProgram program;
  for (const std::string& line : lines) {
    const auto words = wyndra::testing::parse_nc_line(line);
    EXPECT_TRUE(words.has_value()) << "not an NC block: " << line;
    if (!words || words->empty()) continue;  // "%" and comments
    std::map<char, double> block;
    for (const auto& w : *words) block[w.letter] = w.value;
    if (line.starts_with("G90"))
      program.start = block;
    else if (line.starts_with("G91") || line.starts_with("G01"))
      program.moves.push_back(block);
  }
  return program;
}

// The payout radius the main program states.
double radius_in(const std::vector<std::string>& lines) {
  const std::string mark = "(PAYOUT RADIUS";
  for (const std::string& line : lines)
    if (line.starts_with(mark)) return std::stod(line.substr(mark.size()));
  ADD_FAILURE() << "no payout radius in the program";
  return 0;
}

double sum_of(const std::vector<std::map<char, double>>& moves, char axis) {
  double sum = 0;
  for (const auto& move : moves) sum += move.count(axis) ? move.at(axis) : 0.0;
  return sum;
}

// The value of a "$KEY=value" line of a payout header; NaN when absent.
double header_value(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& line : lines)
    if (line.starts_with(key + "=")) return std::stod(line.substr(key.size() + 1));
  return std::nan("");
}

bool has_text(const std::vector<CanvasItem>& items, std::string_view start) {
  return std::any_of(items.begin(), items.end(), [start](const CanvasItem& item) {
    return item.kind == CanvasItem::Kind::text && item.text.starts_with(start);
  });
}

// The run's velocity graph and position summary are drawn, and the window
// shows them: it was painted after the last of the drawing, with the mandrel
// trace in red and the summary's text in place.
void expect_graphs_shown(const WindowSeen& window) {
  EXPECT_TRUE(has_text(window.items, "Velocity% / Circuit Time (T) Graph"));
  EXPECT_TRUE(has_text(window.items, "Minimum  Maximum machine positions"));
  EXPECT_TRUE(has_text(window.items, "Total winding time is"));
  ASSERT_FALSE(window.items.empty());
  EXPECT_EQ(window.items_at_last_paint, window.items.size());

  const auto trace =
      std::find_if(window.items.begin(), window.items.end(), [](const CanvasItem& i) {
        return i.kind == CanvasItem::Kind::polyline && i.pen == rgb(255, 0, 0) &&
               i.points.size() >= 4;
      });
  ASSERT_NE(trace, window.items.end()) << "no mandrel trace";
  // The middle of its longest level stretch.
  QPoint middle;
  int longest = 0;
  for (std::size_t k = 1; k < trace->points.size(); ++k) {
    const Point a = trace->points[k - 1];
    const Point b = trace->points[k];
    if (a.y != b.y || std::abs(b.x - a.x) <= longest) continue;
    longest = std::abs(b.x - a.x);
    middle = QPoint((a.x + b.x) / 2, a.y);
  }
  ASSERT_GT(longest, 2);
  EXPECT_EQ(window.image.pixelColor(middle), QColor(255, 0, 0));

  const auto total =
      std::find_if(window.items.begin(), window.items.end(), [](const CanvasItem& i) {
        return i.kind == CanvasItem::Kind::text && i.text.starts_with("Total winding time is");
      });
  ASSERT_NE(total, window.items.end());
  int dark = 0;
  for (int y = total->points[0].y; y < total->points[0].y + 16; ++y)
    for (int x = total->points[0].x; x < total->points[0].x + 120; ++x)
      if (window.image.valid(x, y) && window.image.pixelColor(x, y).lightness() < 128) ++dark;
  EXPECT_GT(dark, 20) << "the summary's text is not shown";
}

class QtChain : public ::testing::Test {
 protected:
  QtChain() : saved_cwd_(fs::current_path()) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    program_ = testing::make_program_folder("chain_" + name);
    work_ =
        fs::temp_directory_path() / ("wyndra_qt_work_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
    write("GCODE.SM", chain_machine());
  }
  ~QtChain() override {
    // The file chooser made the work folder the current one.
    std::error_code ec;
    fs::current_path(saved_cwd_, ec);
    fs::remove_all(work_, ec);
    fs::remove_all(program_, ec);
  }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream(work_ / name, std::ios::binary) << text;
  }
  std::string in_work(const std::string& name) const { return (work_ / name).string(); }
  std::vector<std::string> lines_of(const std::string& name) const {
    std::ifstream in(work_ / name, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // The program as main() runs it, with the user's script; the main window
  // as it stood at the end, a moment after the last command, goes to window.
  void run(ScriptedUser& user, WindowSeen& window) {
    PaintWatch watch(host);
    qApp->installEventFilter(&watch);
    user.when_idle("looking at the main window",
                   [&] {
                     testing::settle(50);
                     window.items = host.main_window().canvas().items();
                     window.items_at_last_paint = watch.items_at_last_paint;
                     window.image = host.qt_main_window().view()->grab().toImage();
                   })
        .close_program();
    EXPECT_EQ(run_program(host, {(program_ / "wyndra").string()}), 0);
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
  }

  QtHost host;
  fs::path program_;
  fs::path work_;

 private:
  fs::path saved_cwd_;
};

// The NC menu's post-processor on a 2-axis machine: the machine chosen by
// its configuration file, the payout file through the chooser, every
// question answered in its dialog window; the program written carries the
// answers and the main window shows the graphs of the run.
TEST_F(QtChain, PostProcessorFromTheNcMenu) {
  const wyndra::testing::Helix helix;
  write("TUBE.MND", wyndra::testing::kTubeMandrel);
  write("HELIX.PAY", helix.text());
  ScriptedUser user(host);
  user.menu(kSelectMachine).choose_file(in_work("GCODE.SM"));
  user.menu(kTwoAxisPost).choose_file(in_work("HELIX.PAY"));
  PostAnswers answers;
  answers.clearance = "40";
  PostSeen seen;
  answer_post_run(user, answers, seen);
  WindowSeen window;
  run(user, window);

  EXPECT_EQ(seen.nc_offered, "HELIX.PRG");
  EXPECT_EQ(seen.datum_prompt, "Enter mandrel datum (Xdat)");
  EXPECT_EQ(seen.operator_prompt, "Operator initials");
  EXPECT_DOUBLE_EQ(seen.clearance_shown.toDouble(), 25.0);  // the payout file's
  EXPECT_EQ(seen.question, "View finished NC data in Editor?");
  ASSERT_EQ(seen.feed_summary.size(), 2);  // the axis labels, one payout file
  EXPECT_TRUE(seen.feed_summary[0].startsWith("Layer"));
  EXPECT_TRUE(seen.feed_summary[1].startsWith("  1"));

  const std::vector<std::string> lines = lines_of("HELIX.PRG");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "%");
  EXPECT_EQ(lines[1], "(GCODE)");
  EXPECT_EQ(lines[lines.size() - 2], "M30");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "(OPERATOR JB)"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "M98 P0008 L1"), lines.end());
  const NcProgram program = parse_program(lines);
  ASSERT_EQ(static_cast<int>(program.moves.size()), helix.points - 1);
  for (const auto& move : program.moves) EXPECT_DOUBLE_EQ(move.at('F'), 4321.5);
  ASSERT_FALSE(program.start.empty());
  EXPECT_DOUBLE_EQ(program.start.at('F'), 1234.5);
  // Carriage: the first eye position, the configuration's offset 100 and
  // the datum typed.
  EXPECT_NEAR(program.start.at('X'), helix.eye(0)[0] + 100.0 + 12.5, 1e-3);
  // The payout radius: the mandrel's 50 and the clearance typed.
  EXPECT_NEAR(radius_in(lines), 50.0 + 40.0, 1e-3);
  // The mandrel (geared 2:1, in degrees) turns as the payout file does.
  EXPECT_NEAR(sum_of(program.moves, 'A'), (helix.points - 1) * helix.dphi * 2.0 * 57.29577951308232,
              0.01 * helix.points);

  expect_graphs_shown(window);
}

// Formwiz's pipe design from its parameter sheet, then the post-processor
// on the payout file it wrote: one circuit of the winding in the NC program.
TEST_F(QtChain, PipeDesignThenPostProcessor) {
  ScriptedUser user(host);
  user.menu(kSelectMachine).choose_file(in_work("GCODE.SM"));
  QString sheet_title;
  QStringList patterns;
  QString hint;
  user.menu(kPipeWinding)
      .dialog(kFormwizSheet,
              [&sheet_title](DialogWindow& d) {
                sheet_title = d.windowTitle();
                // Radius, clearance radius, length, wind angle, friction, band width.
                const std::pair<int, QString> rows[] = {{1196, "50"}, {1197, "100"}, {1175, "1000"},
                                                        {1176, "45"}, {1177, "0.2"}, {1178, "10"}};
                for (const auto& [edit, value] : rows) type_into(d, edit, value);
                click(d, 1129);  // CALCULATE
              })
      .choose_file(in_work("PIPE.PAR"))  // the parameters are saved first
      .dialog(kBandPatternDialog,
              [&patterns](DialogWindow& d) {
                auto* list = qobject_cast<QListWidget*>(d.control_widget(1046));
                for (int i = 0; list && i < list->count(); ++i) patterns << list->item(i)->text();
                testing::click_row(d, 1046, 0);
                click(d, id_ok);
              })
      .warning(hint);
  QString payout_offered;
  user.menu(kTwoAxisPost).accept_offered_file(payout_offered);
  PostSeen seen;
  answer_post_run(user, PostAnswers{}, seen);  // a pipe payout has its own clearance
  WindowSeen window;
  run(user, window);

  EXPECT_EQ(sheet_title, "Formwiz : Pipe/Cylinder Winding");
  EXPECT_EQ(hint, "Now NC Post-Process from main menu");
  const std::vector<std::string> parameters = lines_of("PIPE.PAR");
  ASSERT_FALSE(parameters.empty());
  EXPECT_EQ(parameters.front().substr(0, 5), "PIPE1");

  const std::vector<std::string> payout = lines_of("PIPE.PAY");
  ASSERT_GE(payout.size(), 3u);
  EXPECT_EQ(std::stoi(payout[0]), 23);
  const long circuits =
      std::lround(2 * 3.14159265358979 * 50 * std::cos(3.14159265358979 / 4) / 10);
  EXPECT_EQ(std::stol(payout[2]), circuits);
  EXPECT_DOUBLE_EQ(header_value(payout, "$PW-MANDREL-RAD"), 50.0);
  EXPECT_DOUBLE_EQ(header_value(payout, "$PW-CLEARANCE-RAD"), 100.0);
  EXPECT_DOUBLE_EQ(header_value(payout, "$PW-WIND-LENGTH"), 1000.0);
  EXPECT_DOUBLE_EQ(header_value(payout, "$PW-WIND-ANGLE"), 45.0);
  ASSERT_FALSE(patterns.empty());
  EXPECT_EQ(header_value(payout, "$BAND-PAT-NO"),
            patterns[0].split(u' ', Qt::SkipEmptyParts).value(1).toDouble());  // the row picked

  EXPECT_EQ(payout_offered, "PIPE.PAY");  // the design's result is the current payout file
  EXPECT_EQ(seen.nc_offered, "PIPE.PRG");
  const std::vector<std::string> nc = lines_of("PIPE.PRG");
  const NcProgram program = parse_program(nc);
  ASSERT_GT(program.moves.size(), 10u);
  for (const auto& move : program.moves) EXPECT_DOUBLE_EQ(move.at('F'), 4321.5);
  ASSERT_FALSE(program.start.empty());
  // The eye starts at the start position 0 over the clearance radius.
  EXPECT_NEAR(program.start.at('X'), 0.0 + 100.0 + 12.5, 1e-3);
  EXPECT_NEAR(radius_in(nc), 100.0, 1e-3);
  // One circuit: the carriage comes back, the mandrel (geared 2:1) turns by
  // the rotation per circuit of the chosen pattern.
  EXPECT_NEAR(sum_of(program.moves, 'X'), 0.0, 0.05);
  EXPECT_NEAR(sum_of(program.moves, 'A'), 2.0 * header_value(payout, "$ROTATION-POST-PATTERN"),
              0.001 * static_cast<double>(program.moves.size()));

  expect_graphs_shown(window);
}

}  // namespace
}  // namespace wyndra::platform::qt
