// Dialog 215 "Multi-Layer Pipe Winding": the pipe's header values and its
// table of up to ten layers, with the commands that edit the table, read
// and write the parameter file, generate the layers and post-process them.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "analysis/analysis_commands.h"
#include "base/box_text.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/fatal_stop.h"
#include "base/file_save.h"
#include "base/help_topics.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/value_dialog.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/multipipe_design.h"
#include "mandrel/list_reader.h"
#include "path/dialog_controls.h"
#include "platform/text_encoding.h"
#include "post/post_commands.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::Dialog;
using Design = MultiPipeDesign;
namespace id = multipipe_id;

// The help command opens this topic; make_multipipe_dialog gives the dialog its number separately,
// through kMultiPipeDialog.
constexpr int kHelpTopic = 19;
constexpr int kParFileKind = 10;
constexpr int kMsgLayerNumber = 548;
constexpr int kMsgNotSaved = 443;   // "Data *Not* saved"
constexpr int kMsgTransfer = 1602;  // "Transfer NC To Winder"
// Applied when a parameter file is opened, since the dialog has no box for the point spacing and
// no range check would catch a finer one.
constexpr double kLeastPointSpacing = 5;
// Stands in for "no practical limit" in the range checks, which need a number at both ends.
constexpr double kBig = 1000000;
// A box text is cut to this many characters before its blanks are trimmed, so leading blanks count
// towards the limit.
constexpr std::size_t kLongestEntry = 80;

// Row r - 1 holds the controls of layer r, in the order of LayerColumn: layer 2's angle box, for
// example, is 1221. The numbers do not rise by a fixed step from row to row (1206, 1219, 1230,
// 1252), so they can't be worked out from the row. An id left out of a row would become 0 without
// a compile error.
constexpr std::array<std::array<int, kLayerColumns>, kPipeLayerCapacity> kRowIds{{
    {1330, 1206, 1207, 1205, 1208, 1209, 1214, 1394, 1341, 1340, 1351, 1373, 1404, 1405, 1406,
     1419},
    {1331, 1219, 1220, 1218, 1221, 1222, 1226, 1395, 1385, 1384, 1362, 1374, 1407, 1408, 1409,
     1420},
    {1332, 1230, 1231, 1229, 1232, 1233, 1237, 1396, 1386, 1342, 1363, 1375, 1410, 1411, 1412,
     1421},
    {1333, 1252, 1253, 1251, 1254, 1255, 1259, 1397, 1387, 1343, 1364, 1376, 1413, 1414, 1415,
     1434},
    {1334, 1263, 1264, 1262, 1265, 1266, 1270, 1398, 1388, 1344, 1365, 1378, 1416, 1417, 1418,
     1435},
    {1335, 1274, 1275, 1273, 1276, 1277, 1281, 1399, 1389, 1345, 1366, 1379, 1422, 1423, 1424,
     1436},
    {1336, 1285, 1286, 1284, 1287, 1288, 1292, 1400, 1390, 1346, 1367, 1380, 1425, 1426, 1427,
     1440},
    {1337, 1296, 1297, 1295, 1298, 1299, 1303, 1401, 1391, 1347, 1368, 1381, 1428, 1429, 1430,
     1441},
    {1338, 1307, 1308, 1306, 1309, 1310, 1314, 1402, 1392, 1348, 1369, 1382, 1431, 1432, 1433,
     1442},
    {1339, 1318, 1319, 1317, 1320, 1321, 1325, 1403, 1393, 1349, 1370, 1383, 1437, 1438, 1439,
     1443},
}};

// A header value: its label (caption from a message, or a text of its own),
// its box and its range.
struct HeaderField {
  int label;
  int message;
  const char* caption;
  int box;
  // A pointer to the member, so that one table serves both the reading and the showing of the
  // boxes, as p.*f.value.
  double Design::*value;
  double lower;
  double upper;
};
// The order matters three times over. Boxes are read in it, so the first refused value is the one
// named. It is also the layout order: the first four stand in the left column and the other three
// in the right, where the rotation box follows as the eighth. Sizes and friction must be at least
// 0.001, while the start and the length may be negative.
constexpr std::array<HeaderField, 7> kHeaderReals{{
    {1181, 409, "", id::radius, &Design::pipe_mandrel_radius, 0.001, kBig},
    {1182, 410, "", id::clearance, &Design::pipe_clearance_radius, 0.001, kBig},
    {1183, 414, "", id::band_width, &Design::pipe_band_width, 0.001, kBig},
    {1184, 441, "", id::band_thickness, &Design::pipe_band_thickness, 0.001, kBig},
    {1185, 442, "", id::start, &Design::pipe_start_position, -kBig, kBig},
    {1186, 412, "", id::length, &Design::pipe_wind_length, -kBig, kBig},
    {1187, 413, "", id::friction, &Design::pipe_friction, 0.001, kBig},
}};
constexpr int kRotationLabel = 1191;

// The column heads of the layer table: the heads of the columns that are
// read name the field in a value error.
struct ColumnHead {
  // 0 for a head that is never looked up by number; value_error then falls back on the caption.
  int id;
  const char* caption;
};
constexpr std::array<ColumnHead, kLayerColumns> kHeads{{{0, "No."},
                                                        {0, "Hoop"},
                                                        {0, "Helix"},
                                                        {1108, "Number of Repeats"},
                                                        {1113, "Wind Angle"},
                                                        {1135, "% Cover Factor"},
                                                        {1117, "Machine Feed-Rate"},
                                                        {1115, "Circuits per Layer"},
                                                        {1110, "Band Pattern Number"},
                                                        {1118, "Dwell at each End"},
                                                        {1119, "Wind Time (Minutes)"},
                                                        {1114, "Waste Length"},
                                                        {0, "Good Length"},
                                                        {1121, "Total Length"},
                                                        {1122, "Minimum Position"},
                                                        {0, "Maximum Position"}}};
// One width per LayerColumn. add_layout adds them up to place the columns, so a wider column moves
// the ones to its right towards the buttons at x = 556; at present the last column ends at 517.
constexpr std::array<int, kLayerColumns> kColumnWidths{14, 11, 11, 32, 32, 30, 36, 30,
                                                       32, 30, 36, 34, 38, 38, 38, 38};

// Takes a layer number from 1 and a column from 0 and does not check them. The callers here loop
// within the limits; pw_get_rec_ids is the checked way in for others.
int row_id(int row, int column) {
  return kRowIds[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column)];
}

// A value that could not be formatted becomes an empty text. Leading blanks go, because a
// fixed-width format such as "(EN10.1)" pads on the left. For a text of blanks alone the search
// gives npos, which min brings down to the size, so that the whole text is erased.
std::string shown(std::optional<std::string> text) {
  std::string s = text.value_or("");
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  return s;
}
std::string real_text(std::string_view format, double value) {
  return shown(format_real(format, value));
}
std::string int_text(int value) {
  return shown(format_int("(I0)", value));
}
// A value in fixed notation with one decimal, or in engineering notation
// once it has more digits than the box shows.
std::string long_value(double value, double fixed_limit, std::string_view fixed) {
  // With a limit of 9999.999, a time of 12345.6 is shown as 12.3E+03, while 850.25 keeps its fixed
  // form. The test is on the signed value, so a large negative number stays fixed.
  return value > fixed_limit ? real_text("(EN10.1)", value) : real_text(fixed, value);
}

// "Value error: " and the field's label, with the range it takes, in the
// warning box.
void value_error(Session& session, const Dialog& d, int label, std::string_view caption,
                 double lower, double upper) {
  // Captions are held in UTF-8 and the warning box is given Latin-1. The label's present caption
  // is used, which for the header is the message text set by init_dialog.
  const std::string name =
      label != 0 ? platform::utf8_to_latin1(d.at(label).caption) : std::string(caption);
  show_error_text(session,
                  "Value error: " + name + ": " +
                      real_range_text(static_cast<float>(lower), static_cast<float>(upper)));
}

// The entry without blanks at either end; a box that blank_rows filled with a single blank gives
// an empty view.
std::string_view entry(const Dialog& d, int box) {
  std::string_view text = std::string_view(d.text(box)).substr(0, kLongestEntry);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// A box read as one number within its limits. An empty box, a text that is
// no number and a number outside the limits are each named in a value
// error; the number is kept as typed, no number gives 0.
template <class T>
bool read_field(Session& session, const Dialog& d, int box, int label, std::string_view caption,
                T& value, double lower, double upper) {
  // The limits themselves are allowed. With 0 to 99, an entry of 99 passes; 120 is reported and
  // returns false, but value still holds 120, so a caller that ignores the result goes on with the
  // number as typed.
  const std::string_view text = entry(d, box);
  bool read = false;
  // The type of the design member picks the parser, so changing a member from int to double also
  // changes what its box accepts.
  if constexpr (std::is_same_v<T, int>) {
    read = !text.empty() && parse_list_integer(text, value);
  } else {
    read = !text.empty() && parse_list_real(text, value);
  }
  // Clears whatever the member held before, so that an unreadable box can't pass off an earlier
  // value as the present one.
  if (!read) value = 0;
  if (read && value >= lower && value <= upper) return true;
  value_error(session, d, label, caption, lower, upper);
  return false;
}

// A combo box with nothing selected reports a negative index; it is taken as the first mode, 0.
int selected_mode(const Dialog& d, int combo) {
  return std::max(0, d.selection(combo));
}

// Reads every box into the design. -1 when a header value is refused; a
// refused layer value is reported and the reading goes on.
int pipe_dialog_read(Session& session, const Dialog& d) {
  // The values go straight into the session's design, without a copy. After a return of -1 the
  // header values before the refused one are already replaced, and the modes and the layer rows
  // have not been read.
  Design& p = session.designs.multipipe;
  for (const HeaderField& f : kHeaderReals)
    if (!read_field(session, d, f.box, f.label, "", p.*f.value, f.lower, f.upper)) return -1;
  if (!read_field(session, d, id::rotation, kRotationLabel, "", p.pipe_rotation_direction, -1, 1))
    return -1;
  // The totals are read without testing the result: they are worked out again by
  // pipe_recompute_totals, so a bad text here is reported but does not stop the command.
  read_field(session, d, id::wind_time, 0, "Total Wind Time", p.pipe_total_wind_time, -kBig, kBig);
  read_field(session, d, id::final_thickness, 0, "Final Thickness", p.pipe_final_thickness, -kBig,
             kBig);
  p.pipe_band_pattern_mode = selected_mode(d, id::band_mode);
  p.pipe_feed_rate_mode = selected_mode(d, id::feed_mode);
  p.constant_good_length = d.checked(id::good_length) ? 1 : 0;
  // The count is capped at the table's size, so that a larger count can't index past the last row.
  for (int r = 1; r <= std::min(p.pipe_layer_count, kPipeLayerCapacity); ++r) {
    PipeLayer& layer = p.pipe_layer_table[static_cast<std::size_t>(r - 1)];
    // The hoop radio button alone decides the kind. The padding does no harm, as is_hoop looks
    // only at the first two characters.
    layer.layer_kind = d.checked(row_id(r, kColumnHoop)) ? "hp  " : "hl  ";
    // Takes the box, the label and the error caption from the column number; auto lets the same
    // lambda serve int and double members. The result of read_field is dropped, which is how a
    // refused layer value is reported without ending the read.
    const auto field = [&](int column, auto& value, double lower, double upper) {
      const ColumnHead& head = kHeads[static_cast<std::size_t>(column)];
      read_field(session, d, row_id(r, column), head.id, head.caption, value, lower, upper);
    };
    field(kColumnRepeats, layer.layer_repeats, 0, 99);
    field(kColumnAngle, layer.layer_wind_angle, 0, 90);
    field(kColumnCover, layer.layer_cover_percent, 0, 1000);
    field(kColumnFeed, layer.layer_feed_rate, 0.001, kBig);
    field(kColumnCircuits, layer.layer_circuits, 1, 9999);
    field(kColumnPattern, layer.layer_band_pattern, 0, 9999);
    field(kColumnDwell, layer.layer_end_dwell, -kBig, kBig);
    field(kColumnWindTime, layer.layer_wind_time, -kBig, kBig);
    field(kColumnWaste, layer.layer_waste_length, -kBig, kBig);
    // The good length and the maximum position have boxes too but are not read: show_row derives
    // them from the total length, the waste and the minimum position.
    field(kColumnTotal, layer.layer_total_length, -kBig, kBig);
    field(kColumnMinimum, layer.layer_min_position, -kBig, kBig);
  }
  return 0;
}

// Fills the header boxes, modes and totals from the design. The thickness must be up to date by
// then, so callers run pipe_recompute_totals first.
void show_header(Session& session, Dialog& d) {
  const Design& p = session.designs.multipipe;
  // Whole where "(F0.3)" would change it: Calculate reads back the value a
  // file gave, not a radius of 0.0005 taken for 0.001.
  for (const HeaderField& f : kHeaderReals) d.set_text(f.box, box_text("(F0.3)", p.*f.value));
  d.set_text(id::rotation, int_text(p.pipe_rotation_direction));
  d.set_checked(id::good_length, p.constant_good_length == 1);
  d.set_selection(id::band_mode, p.pipe_band_pattern_mode);
  d.set_selection(id::feed_mode, p.pipe_feed_rate_mode);
  d.set_text(id::final_thickness, real_text("(F0.3)", p.pipe_final_thickness));
  d.set_text(id::wind_time, long_value(p.pipe_total_wind_time, 9999.999, "(F0.3)"));
  // The layers add to the radius, so the thickness counts twice: a radius of 50 with a thickness
  // of 2.5 gives 105.0.
  d.set_text(id::final_diameter,
             real_text("(F0.1)", 2 * (p.pipe_mandrel_radius + p.pipe_final_thickness)));
}

// The values Calculate reads back are shown whole where the box's decimals
// would change them: a file's 45.0004 degrees is wound as 45.0004.
void show_row(Dialog& d, int r, const PipeLayer& layer) {
  // Turns on the whole row, which blank_rows had turned off, including the angle box of a hoop
  // layer. set_angle_boxes must therefore run after the rows are shown.
  for (int c = 0; c < kLayerColumns; ++c) d.set_enabled(row_id(r, c), true);
  d.set_text(row_id(r, kColumnNumber), int_text(r));
  d.set_checked(row_id(r, kColumnHoop), layer.is_hoop());
  d.set_checked(row_id(r, kColumnHelical), !layer.is_hoop());
  d.set_text(row_id(r, kColumnRepeats), int_text(layer.layer_repeats));
  // A hoop layer's angle is worked out by Calculate, not read from its box.
  d.set_text(row_id(r, kColumnAngle), layer.is_hoop() ? real_text("(F0.3)", layer.layer_wind_angle)
                                                      : box_text("(F0.3)", layer.layer_wind_angle));
  d.set_text(row_id(r, kColumnCover), box_text("(F0.1)", layer.layer_cover_percent));
  d.set_text(row_id(r, kColumnFeed), box_text("(F0.1)", layer.layer_feed_rate));
  d.set_text(row_id(r, kColumnCircuits), int_text(layer.layer_circuits));
  d.set_text(row_id(r, kColumnPattern), int_text(layer.layer_band_pattern));
  d.set_text(row_id(r, kColumnDwell), real_text("(F0.1)", layer.layer_end_dwell));
  d.set_text(row_id(r, kColumnWindTime), long_value(layer.layer_wind_time, 9999.999, "(F0.1)"));
  d.set_text(row_id(r, kColumnWaste), long_value(layer.layer_waste_length, 9999.99, "(F0.1)"));
  // What is left of the winding once the waste is taken off: a total of 90.0 with 10.0 of waste
  // shows 80.0.
  d.set_text(row_id(r, kColumnGood),
             real_text("(F0.1)", layer.layer_total_length - layer.layer_waste_length));
  d.set_text(row_id(r, kColumnTotal), box_text("(F0.1)", layer.layer_total_length));
  d.set_text(row_id(r, kColumnMinimum), box_text("(F0.1)", layer.layer_min_position));
  d.set_text(row_id(r, kColumnMaximum),
             real_text("(F0.1)", layer.layer_min_position + layer.layer_total_length));
}

// Clears and disables the ten rows whatever the layer count, so that rows left over from a longer
// table don't stay on show after a delete or an open.
void blank_rows(Dialog& d) {
  for (int r = 1; r <= kPipeLayerCapacity; ++r) {
    for (int c = 0; c < kLayerColumns; ++c) {
      const int control = row_id(r, c);
      if (c == kColumnHoop || c == kColumnHelical)
        d.set_checked(control, false);
      else
        d.set_text(control, " ");
      d.set_enabled(control, false);
    }
  }
}

// Looks at the radio buttons and not at the design, so it must follow show_row, which sets them.
// Rows beyond the layer count are left as they are.
void set_angle_boxes(const Design& p, Dialog& d) {
  for (int r = 1; r <= std::min(p.pipe_layer_count, kPipeLayerCapacity); ++r)
    d.set_enabled(row_id(r, kColumnAngle), !d.checked(row_id(r, kColumnHoop)));
}

// Called after a change of the layer count: nothing can be deleted from an empty table or added to
// a full one.
void pipe_layer_buttons(const Design& p, Dialog& d) {
  d.set_enabled(id::delete_layer, p.pipe_layer_count >= 1);
  d.set_enabled(id::insert_layer, p.pipe_layer_count < kPipeLayerCapacity);
  d.set_enabled(id::add_layer, p.pipe_layer_count < kPipeLayerCapacity);
}

// Every row blanked, then the totals, the header and the layers shown again.
void show_all(Session& session, Dialog& d) {
  // The rows are blanked before the layers in use are filled in again, and the totals are worked
  // out before the header that shows them. Everything on screen is replaced from the design, so a
  // command that wants to keep typed entries has to read the boxes first.
  Design& p = session.designs.multipipe;
  blank_rows(d);
  pipe_recompute_totals(p);
  show_header(session, d);
  for (int r = 1; r <= std::min(p.pipe_layer_count, kPipeLayerCapacity); ++r)
    show_row(d, r, p.pipe_layer_table[static_cast<std::size_t>(r - 1)]);
  set_angle_boxes(p, d);
}

// Sets the starting values of layer k, counted from 1. The slot may hold an earlier layer's
// values, so the numbers are set one by one.
void init_layer_record(Session& session, int k) {
  Design& p = session.designs.multipipe;
  PipeLayer& layer = p.pipe_layer_table[static_cast<std::size_t>(k - 1)];
  layer.layer_repeats = 1;
  layer.layer_wind_angle = 40.0;
  layer.layer_cover_percent = 100.0;
  // A new layer carries on with the feed rate of the one below it: layer 3 takes it from index 1,
  // which is layer 2. The first layer has none below and takes the default of the payout settings.
  layer.layer_feed_rate = k == 1
                              ? session.payout.feed_default_wind
                              : p.pipe_layer_table[static_cast<std::size_t>(k - 2)].layer_feed_rate;
  layer.layer_circuits = 1;
  layer.layer_band_pattern = 0;
  layer.layer_end_dwell = 0;
  layer.layer_waste_length = 0;
  layer.layer_wind_time = 0;
  layer.layer_total_length = p.pipe_wind_length;
  layer.layer_min_position = p.pipe_start_position;
}

// The job name from a parameter file chosen in the file dialog (mode 1
// open, else save); false when none was chosen.
bool choose_job(Session& session, int mode, std::string& job) {
  // A copy, so that the dialog starts from the present job name and a cancelled choice leaves that
  // name alone.
  std::string name = session.designs.multipipe.pipe_job_name;
  int length = static_cast<int>(name.size());
  int status = 0;
  select_file(session, kParFileKind, mode, name, kParNameCapacity, length, ".par", 0, status);
  if (status < 0 || name.empty()) return false;
  // The job is the name without its extension; callers add ".par" or ".ctl" themselves. A name
  // with nothing left once it is stripped counts as no choice.
  job = design_stem(name);
  return !job.empty();
}

// A refused header value stops the save, a refused layer value does not. A name is asked for only
// while the job has none; after that the same file is written again.
void save(Session& session, Dialog& d) {
  Design& p = session.designs.multipipe;
  if (pipe_dialog_read(session, d) < 0) return;
  if (p.pipe_job_name.empty() && !choose_job(session, 0, p.pipe_job_name)) return;
  write_multipipe_file(session, p.pipe_job_name + ".par");
}

void open(Session& session, Dialog& d) {
  Design& p = session.designs.multipipe;
  std::string job;
  // The file is read straight into the session's design, which relies on read_multipipe_file
  // changing it only when the whole file reads. The job name is set after that, so a failed open
  // keeps both the old design and its name.
  if (!choose_job(session, 1, job) || !read_multipipe_file(session, job + ".par", p)) return;
  p.pipe_job_name = job;
  // A file with a spacing of 2 degrees goes on with 5; a coarser value such as 12 is kept.
  p.pipe_point_spacing = std::max(p.pipe_point_spacing, kLeastPointSpacing);
  show_all(session, d);
  pipe_layer_buttons(p, d);
}

void add_layer(Session& session, Dialog& d) {
  Design& p = session.designs.multipipe;
  if (p.pipe_layer_count >= kPipeLayerCapacity) return;
  // The boxes are read before the table changes, because show_all below rewrites them from the
  // design.
  pipe_dialog_read(session, d);
  ++p.pipe_layer_count;
  // The count is raised first, so it is also the number of the new layer.
  init_layer_record(session, p.pipe_layer_count);
  show_all(session, d);
  pipe_layer_buttons(p, d);
}

// Insert copies layer k into a new place after it; Delete removes layer k.
void insert_or_delete(Session& session, Dialog& d, bool insert) {
  Design& p = session.designs.multipipe;
  pipe_dialog_read(session, d);
  // Offers the layer number used last time; it is updated only once a new number has been
  // accepted.
  double value = p.last_layer_number;
  int status = 0;
  ask_value(session, 1, kMsgLayerNumber, 0, 1, value, status, 0);
  const int k = nint(value);
  const int count = p.pipe_layer_count;
  // Covers a cancelled question, a number outside the table and an insert into a full table. With
  // no layers the count is 0, so any number is refused. The table is unchanged at this point.
  if (status < 0 || k < 1 || k > count || (insert && count >= kPipeLayerCapacity)) {
    pipe_layer_buttons(p, d);
    return;
  }
  p.last_layer_number = k;
  auto& table = p.pipe_layer_table;
  // Turns a layer number from 1 into an iterator; at(count + 1) is the end of the layers in use.
  const auto at = [&](int n) { return table.begin() + (n - 1); };
  if (insert) {
    // Copies from the back because the ranges overlap; a forward copy would overwrite layers
    // before they had moved. Layers A, B, C with k = 2 become A, B, B, C. The full-table test
    // above guarantees the free slot this needs.
    std::copy_backward(at(k), at(count + 1), at(count + 2));
    ++p.pipe_layer_count;
  } else {
    // Moves the later layers down by one: A, B, C with k = 2 become A, C. For the last layer the
    // range is empty and only the count changes. The slot that falls out of use keeps its old
    // contents.
    std::copy(at(k + 1), at(count + 1), at(k));
    --p.pipe_layer_count;
  }
  show_all(session, d);
  pipe_layer_buttons(p, d);
}

// Reads the boxes, makes sure there is a job name, winds the layers and then writes the parameter
// file. A refused header, a cancelled name or an empty table ends it before any file is touched.
void calculate(Session& session, Dialog& d) {
  Design& p = session.designs.multipipe;
  if (pipe_dialog_read(session, d) < 0) return;
  if (p.pipe_job_name.empty() && !choose_job(session, 0, p.pipe_job_name)) return;
  const int count = std::min(p.pipe_layer_count, kPipeLayerCapacity);
  if (count < 1) return;
  int status = 0;
  // Both windings of a constant good length stand or fall together: a
  // second that fails leaves the files of the calculation before.
  SaveGroup files(session);
  if (p.constant_good_length == 0) {
    // Gives each layer the full length of the pipe again, which also undoes the separate lengths
    // that a run with constant good length left in the table.
    for (PipeLayer& layer : p.pipe_layer_table) {
      layer.layer_total_length = p.pipe_wind_length;
      layer.layer_min_position = p.pipe_start_position;
    }
    status = multilayer_pipe_generate(session, p.pipe_job_name);
  } else {
    // Each layer gets the same good length, centred on the pipe's winding.
    status = multilayer_pipe_generate(session, p.pipe_job_name);
    const bool first_run_failed = status < 0;
    double most_waste = p.pipe_layer_table[0].layer_waste_length;
    for (int k = 0; k < count; ++k)
      most_waste =
          std::max(most_waste, p.pipe_layer_table[static_cast<std::size_t>(k)].layer_waste_length);
    // The layer with the most waste sets what all can reach. For a length of 100 with wastes of 10
    // and 20, good is 80. The size of the length is used because a pipe may be wound in the
    // negative direction.
    const double good = std::fabs(p.pipe_wind_length) - most_waste;
    // Without a positive good length there is nothing to share out, and the result of the first
    // winding stands. After a failed first run the wastes can't be relied on, so there is no
    // second one.
    if (good > 0 && !first_run_failed) {
      for (int k = 0; k < count; ++k) {
        PipeLayer& layer = p.pipe_layer_table[static_cast<std::size_t>(k)];
        // Continuing the example, the totals become 90 and 100, so that both layers keep 80 after
        // their waste. copysign keeps the winding direction of the layer.
        layer.layer_total_length =
            std::copysign(layer.layer_waste_length + good, layer.layer_total_length);
        // Shares the difference between both ends: the layer of 90 on a pipe of 100 starts 5 after
        // the pipe's start position, the layer of 100 right at it.
        layer.layer_min_position =
            (p.pipe_wind_length - layer.layer_total_length) / 2 + p.pipe_start_position;
      }
      status = multilayer_pipe_generate(session, p.pipe_job_name);
    }
  }
  // The parameter file stands or falls with the layers it describes; it is
  // saved inside the run's group, which leaves no earlier file set aside.
  if (status >= 0 && !write_multipipe_file(session, p.pipe_job_name + ".par")) status = -1;
  // Reached with a good status only when the layers and the parameter file were both written; in
  // the other cases the group is not kept.
  if (status >= 0) files.keep();
  // Done after a failure too, so that the boxes show what the design now holds.
  show_all(session, d);
  // No NC program from a run that did not wind every layer.
  d.set_enabled(id::generate_nc, status >= 0);
  if (status < 0) warning_box_by_number(session, kMsgNotSaved);
}

// Names match without regard to case or trailing blanks: "pipe1.pay  " equals "PIPE1.PAY". The
// casts matter because toupper is undefined for a negative char, which an accented letter can be.
bool same_name(std::string_view a, std::string_view b) {
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Works from the control file and the design as they stand and does not read the boxes. That is
// why choose_kind and edits in the header turn its button off until the next Calculate.
void generate_nc(Session& session, Dialog& d) {
  Design& p = session.designs.multipipe;
  std::string control = p.pipe_job_name + ".ctl";
  const auto& axes = session.post.sm.axis_present;
  const int option = axes[2] == 1 && axes[4] == 1 ? 4 : 1;
  postprocess_pay(session, option, 1, control, 0, kParNameCapacity);
  // Each layer's wind time from its payout file; the joins belong to none.
  for (int k = 0; k < std::min(p.pipe_layer_count, kPipeLayerCapacity); ++k) {
    PipeLayer& layer = p.pipe_layer_table[static_cast<std::size_t>(k)];
    // The first run item with the layer's payout file gives the time. A layer without a match
    // keeps the time it had.
    for (const auto& item : session.post.run.items) {
      if (!same_name(item.payout_file_name, layer.layer_pay_name)) continue;
      layer.layer_wind_time = item.winding_time;
      break;
    }
  }
  // The total wind time depends on the layer times just stored, so it is worked out before the
  // header is shown.
  pipe_recompute_totals(p);
  show_header(session, d);
  for (int r = 1; r <= std::min(p.pipe_layer_count, kPipeLayerCapacity); ++r)
    show_row(d, r, p.pipe_layer_table[static_cast<std::size_t>(r - 1)]);
  set_angle_boxes(p, d);
  if (session.post.sm.nc_transfer_mode > 0) {
    int answer = 0;
    ask_yes_no(session, kMsgTransfer, answer, 0);
    if (answer == 1) transfer_nc_program(session);
  }
}

// Changes only the controls; the design learns of the new kind at the next pipe_dialog_read. The
// layers wound so far no longer match, so the NC button goes off.
void choose_kind(Dialog& d, int row, bool hoop) {
  d.set_checked(row_id(row, kColumnHoop), hoop);
  d.set_checked(row_id(row, kColumnHelical), !hoop);
  d.set_enabled(row_id(row, kColumnAngle), !hoop);
  d.set_enabled(id::generate_nc, false);
}

// The two ranges take in the eight header boxes that are typed into: 1175 to 1179 and 1196 to
// 1198. A new header box with a number outside them would not turn off the NC button when edited.
bool is_header_box(int control) {
  return (control >= 1175 && control <= 1179) || (control >= 1196 && control <= 1198);
}

void command(Session& session, Dialog& d, int control, int notification) {
  // Comes before the test for a click, since an edit box reports its changes with other
  // notifications.
  if (is_header_box(control)) {
    d.set_enabled(id::generate_nc, false);
    return;
  }
  if (notification != platform::notify::clicked) return;
  for (int r = 1; r <= kPipeLayerCapacity; ++r) {
    if (control == row_id(r, kColumnHoop)) return choose_kind(d, r, true);
    if (control == row_id(r, kColumnHelical)) return choose_kind(d, r, false);
  }
  switch (control) {
    case id::add_layer:
      return add_layer(session, d);
    case id::insert_layer:
      return insert_or_delete(session, d, true);
    case id::delete_layer:
      return insert_or_delete(session, d, false);
    case id::open:
      return open(session, d);
    case id::save:
      return save(session, d);
    case id::calculate:
      return calculate(session, d);
    case id::generate_nc:
      return generate_nc(session, d);
    case id::good_length:
      // Stored at once, as the click by itself reads no other box.
      session.designs.multipipe.constant_good_length = d.checked(id::good_length) ? 1 : 0;
      return;
    case id::material: {
      int status = 0;
      select_materials(session, 1, status);
      if (status != 0) return;
      const MaterialData& m = session.payout.material_data;
      // Fills the boxes only; the design takes the values when the boxes are next read. A
      // selection that ends with a status other than 0 leaves them unchanged.
      d.set_text(id::band_width, real_text("(F0.3)", m.material_band_width));
      d.set_text(id::band_thickness, real_text("(F0.3)", m.band_thickness));
      return;
    }
    case id::help:
      show_help_topic(session, kHelpTopic);
      return;
    case id::exit:
      d.end(id::exit);
      return;
    default:
      return;
  }
}

void init_dialog(Session& session, Dialog& d) {
  const auto messages = [&](std::initializer_list<int> numbers) {
    std::vector<std::string> items;
    for (int n : numbers) items.push_back(get_message_utf8(session, n));
    return items;
  };
  // The lists must be filled before show_all, which selects the design's modes in them. The
  // position in the list is the mode number, so the order of the messages matters.
  d.set_items(id::band_mode, messages({438, 439, 440}));
  d.set_selection(id::band_mode, 0);
  d.set_items(id::feed_mode, messages({315, 316, 317, 318}));
  d.set_selection(id::feed_mode, 0);
  for (const HeaderField& f : kHeaderReals)
    d.set_caption(f.label, get_message_utf8(session, f.message));
  d.set_caption(kRotationLabel, "Mandrel Rotation +1/-1");
  show_all(session, d);
  // The button states for an empty table, which is how multipipe_design opens the dialog. The NC
  // button waits for a successful Calculate.
  d.set_enabled(id::delete_layer, false);
  d.set_enabled(id::insert_layer, true);
  d.set_enabled(id::add_layer, true);
  d.set_enabled(id::generate_nc, false);
}

void add_layout(Dialog& d) {
  add_control(d, id::title, ControlKind::label, "Multi-Layer Pipe Winding", 7, 4, 300, 10);
  // Header: two columns of labelled boxes, then the two modes and the
  // constant good length.
  for (std::size_t i = 0; i < 8; ++i) {
    // Indexes 0 to 3 go down the left column and 4 to 7 down the right. The length, index 5, lands
    // in the right column at y = 33; index 7 is past the end of kHeaderReals and is the rotation
    // box.
    const bool left = i < 4;
    const int x = left ? 7 : 160;
    const int y = 18 + 15 * static_cast<int>(i % 4);
    const int label = i < kHeaderReals.size() ? kHeaderReals[i].label : kRotationLabel;
    const int box = i < kHeaderReals.size() ? kHeaderReals[i].box : id::rotation;
    add_control(d, label, ControlKind::label, "", x, y + 2, left ? 95 : 148, 10);
    add_control(d, box, ControlKind::edit, "", x + (left ? 97 : 150), y, 48, 12);
  }
  add_control(d, 0, ControlKind::label, "Band Pattern Mode Select", 368, 16, 184, 10);
  add_control(d, id::band_mode, ControlKind::combo_box, "", 368, 27, 184, 60);
  add_control(d, 0, ControlKind::label, "Feed Rate Mode Select", 368, 44, 184, 10);
  add_control(d, id::feed_mode, ControlKind::combo_box, "", 368, 55, 184, 60);
  add_control(d, id::good_length, ControlKind::check_box, "Calculate  Constant 'Good' length", 368,
              72, 184, 10);
  add_control(d, 0, ControlKind::label, "Final Thickness", 7, 90, 60, 10);
  add_control(d, id::final_thickness, ControlKind::edit, "", 70, 88, 48, 12);
  add_control(d, 0, ControlKind::label, "Final Diameter", 130, 90, 56, 10);
  add_control(d, id::final_diameter, ControlKind::edit, "", 188, 88, 48, 12);
  add_control(d, 0, ControlKind::label, "Total Wind Time (Minutes)", 250, 90, 96, 10);
  add_control(d, id::wind_time, ControlKind::edit, "", 348, 88, 56, 12);
  for (int box : {id::final_thickness, id::final_diameter, id::wind_time})
    d.at(box).read_only = true;

  // The layer table: heads, then one row per layer.
  std::array<int, kLayerColumns> x{};
  int left = 7;
  for (std::size_t c = 0; c < kLayerColumns; ++c) {
    // Each column starts 2 units after the one before: 7, 23, 36, 49 and so on.
    x[c] = left;
    left += kColumnWidths[c] + 2;
  }
  for (std::size_t c = 0; c < kLayerColumns; ++c) {
    // The two radio columns share the head "Hoop Helix", 24 units wide: twice 11 and the gap of 2.
    if (c == kColumnHelical) continue;
    const int width = c == kColumnHoop ? 2 * kColumnWidths[c] + 2 : kColumnWidths[c];
    const std::string caption = c == kColumnHoop ? "Hoop Helix" : kHeads[c].caption;
    add_control(d, kHeads[c].id, ControlKind::label, caption, x[c], 104, width, 26);
  }
  for (int r = 1; r <= kPipeLayerCapacity; ++r) {
    const int y = 132 + 17 * (r - 1);
    for (std::size_t c = 0; c < kLayerColumns; ++c) {
      const bool radio = c == kColumnHoop || c == kColumnHelical;
      const int control = row_id(r, static_cast<int>(c));
      add_control(d, control, radio ? ControlKind::radio_button : ControlKind::edit, "", x[c], y,
                  kColumnWidths[c], radio ? 10 : 12);
      // Repeats, angle, cover factor and feed rate are the columns the user types. The other boxes
      // show results and are read-only, though pipe_dialog_read still takes several of them back.
      const bool typed = c >= kColumnRepeats && c <= kColumnFeed;
      if (!radio && !typed) d.at(control).read_only = true;
    }
  }

  // The buttons, in a column at the right.
  const std::array<std::pair<int, const char*>, 10> buttons{{{id::open, "Open"},
                                                             {id::save, "Save"},
                                                             {id::calculate, "Calculate (Update)"},
                                                             {id::add_layer, "Add Layer"},
                                                             {id::insert_layer, "Insert Layer"},
                                                             {id::delete_layer, "Delete Layer"},
                                                             {id::generate_nc, "Generate NC Data"},
                                                             {id::material, "Material Data"},
                                                             {id::help, "Help"},
                                                             {id::exit, "Exit"}}};
  for (std::size_t i = 0; i < buttons.size(); ++i)
    add_control(d, buttons[i].first, ControlKind::button, buttons[i].second, 556,
                16 + 18 * static_cast<int>(i), 66, 14);
}

}  // namespace

int pw_get_rec_ids(Session& session, int row, int column) {
  // Checked here because the numbers come from outside this dialog and row_id would index past its
  // table.
  if (row < 1 || row > kPipeLayerCapacity || column < 0 || column >= kLayerColumns)
    fatal_stop(session, "err in pw_get_rec_ids");
  return row_id(row, column);
}

std::unique_ptr<Dialog> make_multipipe_dialog(Session& session) {
  auto dialog = std::make_unique<Dialog>(kMultiPipeDialog, "Multi-Layer Pipe Winding");
  Dialog& d = *dialog;
  d.size = {629, 314};
  add_layout(d);
  // The handlers hold the session by reference, so it must outlive the dialog. They use the dialog
  // passed to them, not the local one.
  d.on_init = [&session](Dialog& dlg) { init_dialog(session, dlg); };
  d.on_command = [&session](Dialog& dlg, int control, int notification) {
    command(session, dlg, control, notification);
  };
  return dialog;
}

void multipipe_design(Session& session) {
  Design& p = session.designs.multipipe;
  // The design outlives the dialog, so these four values are set afresh at each opening, while the
  // others, such as the radii and the job name, stay from last time. A count of 0 is enough to
  // empty the table, as the loops over the rows stop at it.
  p.pipe_layer_count = 0;
  p.pipe_point_spacing = 12.0;
  p.pipe_friction = 0.1;
  p.pipe_rotation_direction = 1;
  auto dialog = make_multipipe_dialog(session);
  session.host.dialogs().run_modal(*dialog);
}

}  // namespace wyndra
