// The whole program under Qt, driven as a user drives it: commands chosen
// from the main window's menu bar, files picked in the file chooser, answers
// typed into the dialog windows the commands open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string_view>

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
constexpr int kYes = 3;
constexpr int kNo = 2;
constexpr int kFeedRateDialog = 135;
constexpr int kFeedSummaryDialog = 201;
constexpr int kFormwizSheet = 171;
constexpr int kBandPatternDialog = 112;
constexpr int kViewPanel = 145;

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
  bool view_in_editor = false;
};

// What the post-processor's dialogs showed.
struct PostSeen {
  QString nc_offered;
  QString datum_prompt;
  QString operator_prompt;
  QString clearance_shown;
  QStringList feed_summary;
  bool summary_in_fixed_pitch = false;
  QString question;
  QString editor_message;  // the box after Yes to viewing, when there is one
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
                seen.summary_in_fixed_pitch = list && testing::equal_advances(list->font());
                click(d, id_ok);
              })
      .dialog(kQuestionDialog, [&seen, answers](DialogWindow& d) {
        seen.question = label_text(d, kQuestionText);
        click(d, answers.view_in_editor ? kYes : kNo);
      });
  if (answers.view_in_editor) user.warning(seen.editor_message);
}

// What the main window showed once the run was over.
struct WindowSeen {
  std::vector<CanvasItem> items;
  std::size_t items_at_last_paint = 0;
  QImage image;
};

// Records how much of the drawing each paint of the main window's client
// area showed. The paint procedure may draw during the paint, so the view
// handles the paint first.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QtHost& host) : host_(host) {}
  std::size_t items_at_last_paint = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || watched != host_.qt_main_window().view()) return false;
    watched->event(event);
    items_at_last_paint = host_.main_window().canvas().items().size();
    return true;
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
    if (line.starts_with(mark)) return wyndra::testing::read_double(line.substr(mark.size()));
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
    if (line.starts_with(key + "="))
      return wyndra::testing::read_double(line.substr(key.size() + 1));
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

// The leftmost column of the image with a dark pixel inside rect, -1 none.
int first_dark_column(const QImage& image, const QRect& rect) {
  for (int x = rect.left(); x <= rect.right(); ++x)
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      if (image.valid(x, y) && image.pixelColor(x, y).lightness() < 100) return x;
  return -1;
}

// How the band pattern table stands on screen.
struct TableSeen {
  bool fixed_pitch = false;
  int rows_shown = 0;
  int gap_under_heads = -1;  // pixels between the lower head and the list
  int head_column = -1;      // where the heads' text starts
  int row_column = -1;       // where the rows' text starts, one blank further in
  int glyph_width = 0;
};

TableSeen look_at_table(DialogWindow& d, int upper_head, int lower_head, int list_id) {
  TableSeen seen;
  auto* upper = qobject_cast<QLabel*>(d.control_widget(upper_head));
  auto* lower = qobject_cast<QLabel*>(d.control_widget(lower_head));
  auto* list = qobject_cast<QListWidget*>(d.control_widget(list_id));
  if (!upper || !lower || !list || list->count() == 0) return seen;
  seen.fixed_pitch = testing::equal_advances(list->font()) && list->font() == upper->font();
  seen.glyph_width = QFontMetrics(list->font()).horizontalAdvance(QLatin1Char('M'));
  seen.rows_shown = list->viewport()->height() / list->sizeHintForRow(0);
  const QRect under = lower->geometry();
  seen.gap_under_heads = list->geometry().top() - (under.bottom() + 1);
  const QImage image = d.grab().toImage();
  // " OPTION": the heads' first letter stands one column after their start;
  // "  1": the rows' first digit two columns after theirs.
  seen.head_column = first_dark_column(image, QRect(upper->mapTo(&d, QPoint(0, 0)), upper->size()));
  const QRect row =
      list->visualItemRect(list->item(0)).translated(list->viewport()->mapTo(&d, QPoint(0, 0)));
  seen.row_column = first_dark_column(image, row);
  return seen;
}

// What the pipe design and its post-processor run showed on the way.
struct PipeChainSeen {
  QString sheet_title;
  QStringList patterns;
  TableSeen table;
  QString hint;
  QString payout_offered;
  PostSeen post;
};

// The machine chosen by its file in work, Formwiz's pipe design from its
// parameter sheet (the parameters saved as PIPE.PAR in work), the first band
// pattern, then the 2-axis post-processor on the payout file it wrote.
void script_pipe_chain(ScriptedUser& user, const fs::path& work, PipeChainSeen& seen) {
  user.menu(kSelectMachine).choose_file((work / "GCODE.SM").string());
  user.menu(kPipeWinding)
      .dialog(kFormwizSheet,
              [&seen](DialogWindow& d) {
                seen.sheet_title = d.windowTitle();
                // Radius, clearance radius, length, wind angle, friction, band width.
                const std::pair<int, QString> rows[] = {{1196, "50"}, {1197, "100"}, {1175, "1000"},
                                                        {1176, "45"}, {1177, "0.2"}, {1178, "10"}};
                for (const auto& [edit, value] : rows) type_into(d, edit, value);
                click(d, 1129);  // CALCULATE
              })
      .choose_file((work / "PIPE.PAR").string())  // the parameters are saved first
      .dialog(kBandPatternDialog,
              [&seen](DialogWindow& d) {
                testing::wait_shown(d);
                auto* list = qobject_cast<QListWidget*>(d.control_widget(1046));
                for (int i = 0; list && i < list->count(); ++i)
                  seen.patterns << list->item(i)->text();
                seen.table = look_at_table(d, 1052, 1053, 1046);
                testing::click_row(d, 1046, 0);
                click(d, id_ok);
              })
      .warning(seen.hint)
      // The payout is drawn in bands under the view panel: all passes, then
      // the panel closed, which gives back the NC Post-Process menu.
      .dialog(kQuestionDialog, [](DialogWindow& d) { click(d, kYes); })
      .when_idle("closing the view panel", [] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* panel = qobject_cast<DialogWindow*>(w);
              panel && panel->isVisible() && panel->model().number() == kViewPanel)
            QTimer::singleShot(0, panel, [panel] { click(*panel, id_ok); });
      });
  user.menu(kTwoAxisPost).accept_offered_file(seen.payout_offered);
  answer_post_run(user, PostAnswers{}, seen.post);  // a pipe payout has its own clearance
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
                     // The drawing shows once the program has painted its
                     // last item; that paint may still be in the queue.
                     const auto& items = host.main_window().canvas().items();
                     EXPECT_TRUE(testing::wait_until(
                         [&] { return watch.items_at_last_paint == items.size(); }, 60000))
                         << "the main window was not painted after its last drawing: "
                         << items.size() << " items drawn, " << watch.items_at_last_paint
                         << " at its last paint";
                     window.items = items;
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
  // Yes to viewing the program, with no editor named and no xdg-open.
  answers.view_in_editor = true;
  const testing::ScopedEnvironment no_editor(
      {{"VISUAL", nullptr}, {"EDITOR", nullptr}, {"PATH", work_.c_str()}});
  PostSeen seen;
  answer_post_run(user, answers, seen);
  WindowSeen window;
  run(user, window);

  EXPECT_EQ(seen.nc_offered, "HELIX.PRG");
  EXPECT_EQ(seen.datum_prompt, "Enter mandrel datum (Xdat)");
  EXPECT_EQ(seen.operator_prompt, "Operator initials");
  EXPECT_DOUBLE_EQ(seen.clearance_shown.toDouble(), 25.0);  // the payout file's
  EXPECT_EQ(seen.question, "View finished NC data in Editor?");
  EXPECT_TRUE(seen.editor_message.startsWith("No text editor could be started for HELIX.PRG"))
      << seen.editor_message.toStdString();
  EXPECT_TRUE(seen.editor_message.contains("VISUAL or EDITOR"));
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
  PipeChainSeen chain;
  script_pipe_chain(user, work_, chain);
  WindowSeen window;
  run(user, window);
  const QStringList& patterns = chain.patterns;
  const PostSeen& seen = chain.post;

  EXPECT_EQ(chain.sheet_title, "Formwiz : Pipe/Cylinder Winding");
  EXPECT_EQ(chain.hint, "Now NC Post-Process from main menu");
  // The band pattern table: a fixed-pitch font, a list of many rows right
  // under its heads, and the heads' columns over the rows' columns.
  EXPECT_TRUE(chain.table.fixed_pitch);
  EXPECT_GE(chain.table.rows_shown, 10);
  EXPECT_GE(chain.table.gap_under_heads, 0);
  EXPECT_LT(chain.table.gap_under_heads, chain.table.glyph_width);
  EXPECT_NEAR(chain.table.row_column - chain.table.head_column, chain.table.glyph_width,
              chain.table.glyph_width / 3.0);
  EXPECT_TRUE(seen.summary_in_fixed_pitch);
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

  EXPECT_EQ(chain.payout_offered, "PIPE.PAY");  // the design's result is the current payout file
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

// The Qt host with a clock that always tells the same time, so that two runs
// stamp their files alike.
class FixedClock : public SystemServices {
 public:
  explicit FixedClock(SystemServices& real) : real_(real) {}
  DateTime local_time() override { return {2024, 5, 17, 10, 30, 15, 250, 5}; }
  double monotonic_seconds() override { return real_.monotonic_seconds(); }
  void sleep_ms(int milliseconds) override { real_.sleep_ms(milliseconds); }
  std::string user_name() override { return real_.user_name(); }
  std::optional<std::string> environment(const std::string& name) override {
    return real_.environment(name);
  }
  Size screen_size() override { return real_.screen_size(); }
  std::optional<Rect> window_rect(WindowId window) override { return real_.window_rect(window); }
  void set_window_rect(WindowId window, const Rect& rect) override {
    real_.set_window_rect(window, rect);
  }
  void beep(int frequency_hz, int duration_ms) override { real_.beep(frequency_hz, duration_ms); }

 private:
  SystemServices& real_;
};

class FixedClockHost : public QtHost {
 public:
  SystemServices& system() override { return clock_; }

 private:
  FixedClock clock_{QtHost::system()};
};

std::map<std::string, std::string> files_in(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// Where two texts part, with the line it happens in.
std::string first_difference(const std::string& a, const std::string& b) {
  const auto at = static_cast<std::size_t>(
      std::mismatch(a.begin(),
                    a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())),
                    b.begin())
          .first -
      a.begin());
  const auto line_start = [](const std::string& s, std::size_t i) {
    const auto nl = s.rfind('\n', i == 0 ? 0 : i - 1);
    return nl == std::string::npos ? 0 : nl + 1;
  };
  const auto line_of = [&](const std::string& s) {
    const std::size_t start = line_start(s, std::min(at, s.size()));
    return s.substr(start, s.find('\n', start) - start);
  };
  return "at byte " + std::to_string(at) + ": \"" + line_of(a) + "\" against \"" + line_of(b) +
         "\"";
}

// The pipe chain as a user runs it on a German desktop: Qt has set the C
// locale from the environment (a decimal comma), the working folder's name
// has blanks and accented letters, HOME cannot be written to (not even by
// root) and TMPDIR names a folder that does not exist. Every file the chain
// writes is, byte for byte, the one it writes under "C" in a plain folder,
// and no file goes anywhere else.
TEST(QtChainEnvironment, PipeChainWritesTheSameBytesUnderADecimalCommaLocaleAndOddFolders) {
  const fs::path saved_cwd = fs::current_path();
  const fs::path base = fs::temp_directory_path() / ("wyndra_qt_env_" + std::to_string(::getpid()));
  fs::remove_all(base);
  const fs::path folders[2] = {base / "plain", base / "Wickel T\u00e4st \u00fc"};
  const fs::path missing_tmp = base / "no tmp";
  std::map<std::string, std::string> written[2];
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "under C" : "under de_DE.UTF-8");
    const fs::path& work = folders[run];
    fs::create_directories(work);
    std::ofstream(work / "GCODE.SM", std::ios::binary) << chain_machine();
    const fs::path program = testing::make_program_folder(run == 0 ? "env_c" : "env_de");
    const std::string locale_before = std::setlocale(LC_ALL, nullptr);
    std::unique_ptr<testing::ScopedEnvironment> desktop;
    if (run == 1) {
      desktop = std::make_unique<testing::ScopedEnvironment>(
          std::initializer_list<std::pair<const char*, const char*>>{
              {"LC_ALL", "de_DE.UTF-8"},
              {"HOME", "/proc"},
              {"TMPDIR", missing_tmp.c_str()},
              {"XDG_CONFIG_HOME", nullptr},
              {"XDG_CACHE_HOME", nullptr}});
      // As QApplication does at start-up.
      ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr) << "scripts/setup.sh makes de_DE.UTF-8";
      char printed[8];
      std::snprintf(printed, sizeof printed, "%.1f", 1.5);
      ASSERT_STREQ(printed, "1,5");
    }
    {
      FixedClockHost host;
      ScriptedUser user(host);
      PipeChainSeen seen;
      script_pipe_chain(user, work, seen);
      user.close_program();
      EXPECT_EQ(run_program(host, {(program / "wyndra").string()}), 0);
      EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
    }
    std::setlocale(LC_ALL, locale_before.c_str());
    desktop.reset();
    fs::current_path(saved_cwd);
    written[run] = files_in(work);
    fs::remove_all(program);
  }
  EXPECT_FALSE(fs::exists(missing_tmp));
  std::vector<std::string> names[2];
  for (int run = 0; run < 2; ++run)
    for (const auto& [name, bytes] : written[run]) names[run].push_back(name);
  EXPECT_EQ(names[0], names[1]);
  EXPECT_GE(names[0].size(), 5u) << "GCODE.SM and what the chain wrote";
  for (const auto& [name, bytes] : written[0]) {
    const std::string& other = written[1][name];
    EXPECT_TRUE(bytes == other) << name << " differs " << first_difference(bytes, other);
  }
  fs::remove_all(base);
}

// A cylinder of facets, radius 50 and 200 long about X, as an ASCII STL.
std::string stl_cylinder() {
  constexpr int kSides = 24;
  constexpr double kRadius = 50, kLength = 200;
  const double pi = std::acos(-1.0);
  std::string text = "solid cylinder\n";
  auto vertex = [&](double x, double t) {
    text += "vertex " + std::to_string(x) + " " + std::to_string(kRadius * std::cos(t)) + " " +
            std::to_string(kRadius * std::sin(t)) + "\n";
  };
  for (int i = 0; i < kSides; ++i) {
    const double t0 = 2 * pi * i / kSides, t1 = 2 * pi * (i + 1) / kSides;
    for (const auto& [xa, ta, xb, tb, xc, tc] : {std::array{0.0, t0, 0.0, t1, kLength, t1},
                                                 std::array{0.0, t0, kLength, t1, kLength, t0}}) {
      text += "facet normal 0 0 0\nouter loop\n";
      vertex(xa, ta);
      vertex(xb, tb);
      vertex(xc, tc);
      text += "endloop\nendfacet\n";
    }
  }
  return text + "endsolid cylinder\n";
}

// "convert STL file to MND" as the user meets it, with OpenGL off: the main
// window shows the mesh just converted, in the mandrel's colour.
TEST_F(QtChain, AConvertedStlMeshIsDrawnInTheMainWindow) {
  constexpr int kConvertStl = 511;
  write("cyl.stl", stl_cylinder());
  ScriptedUser user(host);
  user.menu(kConvertStl)
      .choose_file(in_work("cyl.stl"))
      .dialog(kValueDialog, enter_value("1", nullptr))
      .dialog(kValueDialog, enter_value("0", nullptr))
      .choose_file(in_work("cyl.mnd"));
  WindowSeen window;
  run(user, window);
  ASSERT_TRUE(fs::exists(work_ / "cyl.mnd"));
  ASSERT_FALSE(window.image.isNull());
  const QRgb mandrel = qRgb(255, 0, 0);
  int mesh_pixels = 0;
  for (int y = 0; y < window.image.height(); ++y)
    for (int x = 0; x < window.image.width(); ++x)
      if ((window.image.pixel(x, y) & 0xffffff) == (mandrel & 0xffffff)) ++mesh_pixels;
  EXPECT_GT(mesh_pixels, 1000) << "the mesh is not drawn: " << window.items.size() << " items";
}

}  // namespace
}  // namespace wyndra::platform::qt
