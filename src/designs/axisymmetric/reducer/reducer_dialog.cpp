// Dialog 214 "Pipe Double Reducer Winding": the reducer's fifteen fields and
// band pattern mode, read from and saved to its parameter file; Calculate
// saves, reads back, checks, writes the mandrel and winds it.
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "base/angle_constants.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/help_topics.h"
#include "base/select_file.h"
#include "base/session.h"
#include "designs/axisymmetric/designer_state.h"
#include "designs/axisymmetric/formwiz_designers.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "mandrel/mandrel_writer.h"
#include "path/dialog_controls.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::Dialog;
namespace id = reducer_id;

constexpr int kHelpTopic = 36;
constexpr int kParFileKind = 10;
constexpr int kFieldMu = 12;
constexpr int kFieldNele = 13;
constexpr int kFieldC3 = 14;
constexpr std::size_t kSavedTextLength = 20;
// Controls the dialog keeps hidden and disabled.
constexpr std::array<int, 4> kHiddenIds{1329, 1130, 1131, 1216};

std::string left_adjusted(std::string text) {
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

ReducerKept& kept(Session& session) {
  return designer_state(session).reducer;
}

// The name offered for the parameter file: the design file's name with "par"
// after its first full stop.
std::string proposed_name(const Session& session) {
  std::string name = session.program.design_file_name;
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) name = name.substr(0, dot + 1) + "par";
  return name;
}

// The parameter file the user picks (mode 1 open, else save); false when
// none was chosen.
bool choose_file(Session& session, int mode, std::string& name) {
  name = proposed_name(session);
  int length = static_cast<int>(name.size());
  int status = 0;
  const int preset = mode == 1 || left_adjusted(name).size() >= 5 ? 1 : 0;
  select_file(session, kParFileKind, mode, name, kParNameCapacity, length, ".par", preset, status);
  if (status < 0 || name.empty()) return false;
  session.program.design_file_name = name;
  return true;
}

// The geodesic A1 that A2 (full wind) or the taper radius at LW (part
// wind) gives on the middle cylinder.
void show_geodesic_a1(Dialog& d, const ReducerParameters& p) {
  double x = 0;
  if (p.wind_kind == kFullWind) {
    x = std::sin(p.A2 / kDegreesPerRadian) * p.R1 / p.R2;
  } else {
    x = std::fabs((p.R1 + (p.L2 - p.LW) * (p.R2 - p.R1) / (p.L2 - p.L1)) / p.R2);
  }
  d.set_enabled(id::a2, p.wind_kind == kFullWind);
  d.set_text(
      id::geodesic_a1,
      x >= 1 ? "Error"
             : left_adjusted(format_real("(F6.1)", std::asin(x) * kDegreesPerRadian).value_or("")));
}

// A field's text as its parameter file holds it: at most 20 characters,
// left-adjusted, without trailing blanks.
std::string saved_text(const std::string& text) {
  std::string saved = left_adjusted(text.substr(0, kSavedTextLength));
  while (!saved.empty() && saved.back() == ' ') saved.pop_back();
  return saved;
}

void open(Session& session, Dialog& d) {
  std::string name;
  if (!choose_file(session, 1, name)) return;
  ReducerKept& k = kept(session);
  int status = 0;
  read_reducer_file(session, name, "REDUCE2", k.parameters, k.field_texts, status);
  if (status != 0) return;
  for (std::size_t i = 0; i < kReducerFieldIds.size(); ++i)
    d.set_text(kReducerFieldIds[i], k.field_texts[i]);
  d.set_selection(id::band_mode, k.parameters.band_pattern_mode);
  check_reducer_data(session, k.parameters, status);
  if (status != 0) return;
  show_geodesic_a1(d, k.parameters);
}

void calculate(Session& session, Dialog& d) {
  std::string name;
  if (!choose_file(session, 0, name)) return;
  std::array<std::string, kReducerFieldCount> texts;
  for (std::size_t i = 0; i < kReducerFieldIds.size(); ++i) texts[i] = d.text(kReducerFieldIds[i]);
  const int mode = d.selection(id::band_mode);
  // The fields are read and checked as their file would read back before
  // anything is saved: a refused run leaves the earlier files as they were.
  ReducerKept& k = kept(session);
  ReducerParameters p = k.parameters;
  if (!reducer_parameters_of(session, texts, mode, p)) return;
  int status = 0;
  check_reducer_data(session, p, status);
  if (status != 0) return;
  k.parameters = p;
  for (std::size_t i = 0; i < texts.size(); ++i) k.field_texts[i] = saved_text(texts[i]);
  // Refused before the mandrel is written; the sheet stays for a change.
  if (!reducer_circuits_fit(session, p)) return;
  // The parameter file, the mandrel, the fibre path and the payout stand or
  // fall together.
  SaveGroup files(session);
  if (!write_reducer_file(session, name, texts, mode)) return;
  build_reducer_mandrel(session, p);
  const std::string& design = session.program.design_file_name;
  const std::size_t dot = design.find('.');
  session.mandrel.mandrel_file_name =
      (dot == std::string::npos ? design + "." : design.substr(0, dot + 1)) + "mnd";
  int ask = 0;
  if (!write_mnd(session, ask, 0)) return;
  reducer_cone_path(session, status, design, p);
  if (status >= 0) files.keep();
  d.end(status);
}

void reducer_dialog_proc(Session& session, Dialog& d, int control, int notification) {
  if (notification != platform::notify::clicked) return;
  switch (control) {
    case id::open:
      return open(session, d);
    case id::calculate:
      return calculate(session, d);
    case id::help:
      show_help_topic(session, kHelpTopic);
      return;
    case id::exit:
      d.end(-1);
      return;
    default:
      return;
  }
}

void init_dialog(Session& session, Dialog& d) {
  std::vector<std::string> modes;
  for (int n : {438, 439, 440}) modes.push_back(get_message_utf8(session, n));
  d.set_items(id::band_mode, std::move(modes));
  d.set_selection(id::band_mode, 1);
  d.set_text(kReducerFieldIds[kFieldMu], "0.1");
  d.set_text(kReducerFieldIds[kFieldNele], "60");
  d.set_text(kReducerFieldIds[kFieldC3], "0.0");
}

void add_layout(Dialog& d) {
  add_control(d, id::title, ControlKind::label, "Pipe Double Reducer Winding", 7, 5, 300, 10);
  for (std::size_t i = 0; i < kReducerFieldIds.size(); ++i) {
    const int y = 20 + 15 * static_cast<int>(i);
    add_control(d, 0, ControlKind::label, kReducerFieldLabels[i], 7, y + 2, 112, 10);
    add_control(d, kReducerFieldIds[i], ControlKind::edit, "", 122, y, 60, 12);
  }
  add_control(d, 0, ControlKind::label, "Band Pattern Mode Select", 196, 20, 140, 10);
  add_control(d, id::band_mode, ControlKind::combo_box, "", 196, 31, 140, 60);
  add_control(d, 0, ControlKind::label, "Geodesic A1 based on A2 or LW", 196, 52, 140, 10);
  add_control(d, id::geodesic_a1, ControlKind::edit, "", 196, 63, 60, 12);
  d.at(id::geodesic_a1).read_only = true;
  const std::array<std::pair<int, const char*>, 4> buttons{{{id::open, "Open"},
                                                            {id::calculate, "Calculate (Update)"},
                                                            {id::help, "Help"},
                                                            {id::exit, "Exit"}}};
  for (std::size_t i = 0; i < buttons.size(); ++i)
    add_control(d, buttons[i].first, ControlKind::button, buttons[i].second, 196,
                150 + 20 * static_cast<int>(i), 90, 14);
  for (int hidden : kHiddenIds) {
    add_control(d, hidden, ControlKind::button, "", 0, 0, 1, 1);
    d.at(hidden).visible = false;
    d.at(hidden).enabled = false;
  }
}

}  // namespace

std::unique_ptr<Dialog> make_reducer_dialog(Session& session) {
  auto dialog = std::make_unique<Dialog>(kReducerDialog, "Pipe Double Reducer Winding");
  Dialog& d = *dialog;
  d.size = {346, 250};
  add_layout(d);
  d.on_init = [&session](Dialog& dlg) { init_dialog(session, dlg); };
  d.on_command = [&session](Dialog& dlg, int control, int notification) {
    reducer_dialog_proc(session, dlg, control, notification);
  };
  return dialog;
}

int pipe_reducer_design(Session& session) {
  auto dialog = make_reducer_dialog(session);
  session.host.dialogs().run_modal(*dialog);
  return dialog->result();
}

}  // namespace wyndra
