#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/higher_layers.h"
#include "base/main_menu_bar.h"
#include "base/record_reader.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "graphics/drawing_primitives.h"
#include "graphics/graphics_commands.h"
#include "graphics/views2d/paused_drawing.h"
#include "graphics/views2d/view_panel.h"
#include "mandrel/mandrel_reader.h"
#include "payout/payout_reader.h"
#include "payout/payout_types.h"

namespace wyndra {
namespace {

constexpr int kPayoutFileKind = 5;
constexpr int kControlFileKind = 26;
constexpr int kNameCapacity = 30;
constexpr int kMsgListUnreadable = 56;  // "Error opening/reading .ctl data"
constexpr int kPayoutView = 4;
constexpr int kLinesChoice = 1;       // "1: Mandrel & Fibre Line"
constexpr int kPointLinesChoice = 6;  // "6: Fibre to Payout Point Lines"
constexpr int kBandsChoice = 7;       // "10: Mandrel & Fibre Bands"

// The fibre path store as it was: its circuits and the slots they use.
struct StoreSnapshot {
  std::array<CircuitRecord, kCircuitCapacity + 1> circuits{};
  std::array<Vec3, kCircuitCapacity + 1> start_dirs{};
  int path_count = 0;
  std::vector<Vec3> xyz;
  std::vector<Vec3> normal;
  std::vector<int> element;
  std::vector<double> value;
  std::vector<int> flag;
};

StoreSnapshot take_store(const PayoutState& path) {
  StoreSnapshot s;
  s.circuits = path.circuit_table;
  s.start_dirs = path.circuit_start_dir;
  s.path_count = path.path_count;
  int used = 0;
  for (int c = 1; c <= std::clamp(path.path_count, 0, kCircuitCapacity); ++c) {
    const CircuitRecord& r = path.circuit_table[static_cast<std::size_t>(c)];
    used = std::max(used, std::clamp(r.first + r.count - 1, 0, kPathCapacity));
  }
  const auto end = static_cast<std::size_t>(used) + 1;
  s.xyz.assign(path.path_xyz.begin(), path.path_xyz.begin() + end);
  s.normal.assign(path.path_normal.begin(), path.path_normal.begin() + end);
  s.element.assign(path.path_element.begin(), path.path_element.begin() + end);
  s.value.assign(path.path_value.begin(), path.path_value.begin() + end);
  s.flag.assign(path.path_flag.begin(), path.path_flag.begin() + end);
  return s;
}

void restore_store(PayoutState& path, const StoreSnapshot& s) {
  path.circuit_table = s.circuits;
  path.circuit_start_dir = s.start_dirs;
  path.path_count = s.path_count;
  std::copy(s.xyz.begin(), s.xyz.end(), path.path_xyz.begin());
  std::copy(s.normal.begin(), s.normal.end(), path.path_normal.begin());
  std::copy(s.element.begin(), s.element.end(), path.path_element.begin());
  std::copy(s.value.begin(), s.value.end(), path.path_value.begin());
  std::copy(s.flag.begin(), s.flag.end(), path.path_flag.begin());
}

// What a viewer that ends early puts back: the mandrel, the store and the
// view, so that the main window never paints what it kept as a payout. The
// view of a file just written copies neither the mandrel's data nor the
// store (they were saved with it, and the copy costs as much as the view):
// ended early, it leaves both empty, the mandrel's settings kept.
struct ViewerSnapshot {
  std::optional<MandrelState> mandrel;
  std::optional<StoreSnapshot> store;
  int display_mode = 0;
  View2dState view;
  int payout_display_choice = 0;
  int view_file_count = 0;
  std::array<ViewFileRecord, kViewFileCapacity> view_file_list;
  double payout_clearance = 0;
};

// A mandrel without the half-read geometry of `now` (profile, nodes,
// elements, spine) that keeps the user's settings: the editor's switches and
// values, the payout transform, the DXF name and the spar ends.
MandrelState settings_of(const MandrelState& now) {
  MandrelState kept;
  kept.fixed_elements = now.fixed_elements;
  kept.pay_transform = now.pay_transform;
  kept.pay_transform_on = now.pay_transform_on;
  kept.pay_transform_inverse = now.pay_transform_inverse;
  kept.dxf_file_name = now.dxf_file_name;
  kept.draw_expanded = now.draw_expanded;
  kept.show_point_labels = now.show_point_labels;
  kept.xr_editor = now.xr_editor;
  kept.spar_end_steps = now.spar_end_steps;
  kept.spar_end_length = now.spar_end_length;
  kept.spar_end_extension = now.spar_end_extension;
  kept.spar_start_x = now.spar_start_x;
  kept.spar_end_x = now.spar_end_x;
  kept.spar_core_radius = now.spar_core_radius;
  return kept;
}

ViewerSnapshot take_snapshot(const Session& session, bool with_data) {
  const auto& g = session.graphics;
  ViewerSnapshot s{std::nullopt,
                   std::nullopt,
                   session.program.display_mode,
                   session.program.view_2d,
                   g.views2d.payout_display_choice,
                   g.views2d.view_file_count,
                   g.views2d.view_file_list,
                   session.payout.file.payout_clearance};
  if (with_data) {
    s.mandrel = session.mandrel;
    s.store = take_store(session.payout);
  } else {
    s.mandrel = settings_of(session.mandrel);
  }
  return s;
}

void restore_snapshot(Session& session, ViewerSnapshot& s) {
  MandrelState put_back = std::move(*s.mandrel);
  const unsigned version = std::max(session.mandrel.mesh_version, put_back.mesh_version) + 1;
  // The datum, the static scene and the outline's drawing state are not the
  // viewer's to put back.
  MandrelState& now = session.mandrel;
  put_back.outline_draw_state = now.outline_draw_state;
  put_back.XDAT = now.XDAT;
  put_back.scene_stl_file = std::move(now.scene_stl_file);
  put_back.scene_triangles = std::move(now.scene_triangles);
  session.mandrel = std::move(put_back);
  // Tables derived from the mesh rebuild: the one put back is a new one to them.
  session.mandrel.mesh_version = version;
  if (s.store) {
    restore_store(session.payout, *s.store);
  } else {
    session.payout.path_count = 0;
    session.payout.circuit_table = {};
    session.payout.circuit_start_dir = {};
  }
  session.program.display_mode = s.display_mode;
  session.program.view_2d = s.view;
  auto& g = session.graphics;
  g.views2d.payout_display_choice = s.payout_display_choice;
  g.views2d.view_file_count = s.view_file_count;
  g.views2d.view_file_list = std::move(s.view_file_list);
  session.payout.file.payout_clearance = s.payout_clearance;
}

// The view state of a payout view, set before anything is read.
void set_payout_view_state(Session& session) {
  auto& g = session.graphics;
  session.program.display_mode = kPayoutView;
  session.program.view_2d.shown_winding = kPayoutView;
  g.views2d.payout_display_choice = kPointLinesChoice;
  session.program.view_2d.hidden_style = 3;
  session.program.view_2d.view_hold = 0;
  session.payout.file.payout_clearance = 0.0;
  session.mandrel.NOPNT = 0;
  session.payout.path_count = 0;
  g.views2d.view_file_count = 1;
  session.program.view_2d.angles = {0.0f, 0.0f, 0.0f};
}

bool read_mandrel(Session& session) {
  int ask = 0;
  int status = 0;
  read_mnd(session, 0, ask, status);
  return status == 0;
}

int display_choice_for(int payout_type) {
  switch (payout_type) {
    case 27:
    case 34:
      return kLinesChoice;
    case 17:
    case 23:
    case 24:
    case 25:
    case 30:
    case 36:
    case 41:
    case 42:
    case 43:
    case 46:
      return kBandsChoice;
    default:
      return kPointLinesChoice;
  }
}

// Modes 1 and 2: one payout file with its mandrel; with kept, the point
// records of the file just written are taken from what its writer kept.
bool load_single(Session& session, int mode, const KeptPayRecords* kept = nullptr) {
  std::string& name = session.program.payout_file_name;
  if (mode == 2) {
    std::string chosen;
    int length = 0;
    int status = 0;
    select_file(session, kPayoutFileKind, 1, chosen, kNameCapacity, length, ".PAY", 0, status);
    if (status != 0 || chosen.empty()) return false;
    name = chosen;
  }
  if (read_pay(session, kReadPayHeaderOnly) != 0) return false;
  session.program.header_var_add_flag = 1;
  if (!read_mandrel(session)) return false;
  session.program.reapay_count = 0;
  if ((kept != nullptr ? read_pay_kept(session, *kept) : read_pay(session, kReadPayAll)) != 0)
    return false;
  session.graphics.views2d.payout_display_choice = display_choice_for(session.payout.payout_type);
  return true;
}

// A line of the control file; false at its end or on a read error.
bool next_line(RecordReader& channel, std::string& line) {
  std::string_view record;
  if (channel.read_record(record) != ReadStatus::ok) return false;
  line.assign(record);
  return true;
}

// The payout file name of an item: the line's first 30 characters without
// leading blanks, ended at the last character that is neither blank nor NUL.
std::string item_name(std::string_view line) {
  std::string name(line.substr(0, kNameCapacity));
  name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
  name.erase(name.find_last_not_of(std::string_view(" \0", 2)) + 1);
  return name;
}

struct ListItem {
  bool header_read = false;
};

enum class ListRead { ok, refused, not_a_list };

// Reads the items of the control file into view_file_list. refused: the list
// was refused with its message (a count below 1, an "SPCTL" list cut short);
// not_a_list: the file does not read as a control file at all.
ListRead read_list(Session& session, RecordReader& channel, std::vector<ListItem>& items) {
  auto& v = session.graphics.views2d;
  std::string line;
  if (!next_line(channel, line)) return ListRead::not_a_list;
  v.list_line.clear();
  if (parse_free_form(line, v.list_line) != ReadStatus::ok) return ListRead::not_a_list;
  const bool spctl = v.list_line.find("SPCTL") != std::string::npos;
  int count = 0;
  if (spctl) {
    if (!next_line(channel, line) || parse_free_form(line, count) != ReadStatus::ok)
      return ListRead::not_a_list;
  } else if (parse_free_form(v.list_line, count) != ReadStatus::ok) {
    return ListRead::not_a_list;
  }
  if (count < 1) {
    warning_box_by_number(session, kMsgListUnreadable);
    return ListRead::refused;
  }
  count = std::min(count, kViewFileCapacity);
  v.view_file_list.fill({});
  items.assign(static_cast<std::size_t>(count), {});
  for (int i = 0; i < count; ++i) {
    int repeats = 0;
    if (!next_line(channel, line) || parse_free_form(line, repeats) != ReadStatus::ok)
      return ListRead::not_a_list;
    if (!next_line(channel, line)) return ListRead::not_a_list;
    ViewFileRecord& record = v.view_file_list[static_cast<std::size_t>(i)];
    record.payout_file_name = item_name(line);
    session.program.payout_file_name = record.payout_file_name;
    session.payout.path_count = 0;
    session.program.reapay_count = 0;
    if (!is_bare_name(record.payout_file_name)) {
      text_window_write(session, "Payout file name is not a bare name: " + record.payout_file_name);
    } else if (read_pay(session, kReadPayHeaderOnly) == 0) {
      record.payout_type = session.payout.payout_type;
      record.mandrel_file_name = session.mandrel.mandrel_file_name;
      record.band_width = session.payout.band_width;
      items[static_cast<std::size_t>(i)].header_read = true;
    }
    if (spctl && !(next_line(channel, line) && next_line(channel, line))) {
      warning_box_by_number(session, kMsgListUnreadable);
      return ListRead::refused;
    }
  }
  v.view_file_count = count;
  return ListRead::ok;
}

// The item whose mandrel the list is shown on: the first whose payout type
// the viewer does not test (property 5), else the one with the longest
// mandrel; -1 when no item's header was read.
int choose_mandrel_item(Session& session, const std::vector<ListItem>& items) {
  const auto& list = session.graphics.views2d.view_file_list;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].header_read &&
        !payout_type_has(kControlViewTest, list[i].payout_type).value_or(false))
      return static_cast<int>(i);
  int chosen = -1;
  double longest = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].header_read) continue;
    session.mandrel.mandrel_file_name = list[i].mandrel_file_name;
    read_mandrel(session);
    const MandrelState& m = session.mandrel;
    const int rows = std::clamp(m.NOPNT, 0, kProfileCapacity);
    const double length =
        rows > 0 ? std::fabs(static_cast<double>(m.MAN[static_cast<std::size_t>(rows - 1)].x) -
                             m.MAN[0].x)
                 : 0.0;
    if (chosen < 0 || length > longest) {
      chosen = static_cast<int>(i);
      longest = length;
    }
  }
  return chosen;
}

// Mode 5: the payout files a control file lists, on one mandrel.
bool load_list(Session& session) {
  std::string& name = session.payout.file.control_file_name;
  std::string chosen;
  int length = 0;
  int status = 0;
  // A payout file is the easy slip here: the chooser says why it asks again.
  select_file(session, kControlFileKind, 1, chosen, kNameCapacity, length, ".CTL", 0, status, true);
  if (status != 0 || chosen.empty()) return false;
  name = chosen;
  const std::optional<std::string> path =
      is_bare_name(name) ? find_file_ignoring_case("", name) : std::nullopt;
  RecordReader channel;
  if (!path || !channel.open(*path)) {
    file_warning_box(session, kMsgListUnreadable, name);
    return false;
  }
  std::vector<ListItem> items;
  const ListRead read = read_list(session, channel, items);
  channel.close();
  if (read == ListRead::not_a_list) {
    // A payout file picked here, say, reads as no list at all.
    show_error_text(session, name +
                                 " is not a control file: a control file (.CTL) listing the "
                                 "payout files to view is expected");
    return false;
  }
  if (read != ListRead::ok) return false;
  const int item = choose_mandrel_item(session, items);
  if (item < 0) {
    warning_box_by_number(session, kMsgListUnreadable);
    return false;
  }
  session.mandrel.mandrel_file_name =
      session.graphics.views2d.view_file_list[static_cast<std::size_t>(item)].mandrel_file_name;
  if (!read_mandrel(session)) return false;
  session.graphics.views2d.payout_display_choice = kBandsChoice;
  session.payout.path_count = 0;
  return true;
}

void view_payout(Session& session, int mode, const KeptPayRecords* kept) {
  if (mode == 5 && session.program.opengl_on == 1) session.program.opengl_on = 0;
  // The drawing on screen stops: what it reads is about to change.
  stop_paused_drawing(session);
  redraw_main_window(session);
  ViewerSnapshot before = take_snapshot(session, kept == nullptr);
  set_payout_view_state(session);
  const bool loaded = mode == 5 ? load_list(session) : load_single(session, mode, kept);
  if (!loaded) {
    restore_snapshot(session, before);
    return;
  }
  if (session.program.opengl_on == 1) {
    advanced_graphics_build(session, kPayoutView);
    return;
  }
  enable_main_menus(session, 1);
  open_view_panel(session);
}

}  // namespace

void view_pay_file(Session& session, int mode) {
  view_payout(session, mode, nullptr);
}

void view_written_payout(Session& session, const KeptPayRecords& kept) {
  view_payout(session, 1, &kept);
}

}  // namespace wyndra
