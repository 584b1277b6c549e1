// Dialog 141 "Spar Winding (mandrel  from DXF)": the values of one spar
// winding, read from and saved to its parameter file, and CALCULATE, which
// saves them and runs the winding's generator.
#include <array>
#include <string>

#include "base/file_save.h"
#include "base/help_topics.h"
#include "base/select_file.h"
#include "base/session.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "designs/shaped/spar/spar_sheet_file.h"
#include "path/dialog_controls.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::Dialog;
namespace id = spar_id;

constexpr int kHelpTopic = 14;
constexpr int kDxfFileKind = 28;
constexpr int kDxfNameCapacity = 80;

struct Row {
  int label;  // 0: a fixed text of the template
  const char* caption;
  int box;
};
// Left and right column of labelled values.
constexpr std::array<Row, 12> kLeft{{{0, "Mandrel Start X", id::start_x},
                                     {0, "Mandrel Finish X", id::finish_x},
                                     {0, "Minimum arc length around Section", id::min_arc},
                                     {0, "End Plane X Pos 1", id::end_plane_1},
                                     {0, "Extra Dwell Dist. End 1", id::extra_dwell_1},
                                     {0, "End Plane X Pos 2", id::end_plane_2},
                                     {0, "Extra Dwell Distance End  2", id::extra_dwell_2},
                                     {0, "Band Width", id::band_width},
                                     {0, "End Turning Length", id::end_turning_length},
                                     {0, "Wind Angle (Degrees)", id::wind_angle},
                                     {0, "Friction Mu (e.g. 0.2)", id::friction},
                                     {0, "Dwell Hold radius", id::dwell_hold_radius}}};
// Only labels with a number can be renamed: in mode 5 spar_setup_mode_fields gives these three the
// boss captions. The boxes keep their numbers, so the sheet file holds them in the same records
// for every mode.
constexpr std::array<Row, 7> kRight{
    {{0, "Dome length", id::dome_length},
     {id::dome_sections_label, "No. Dome sections", id::dome_sections},
     {id::shaft_radius_label, "Shaft Radius", id::shaft_radius},
     {id::shaft_length_label, "Shaft Length", id::shaft_length},
     {0, "End zone speed over-ride  ", id::speed_override},
     {0, "Boss Rotation Angle", id::boss_rotation},
     {0, "Payout Clearance", id::payout_clearance}}};

// Both columns set a row every 16 units from y = 8. The twelfth left row starts at 8 + 16 * 11 =
// 184 and ends at 196, above the DXF name at 204; the seventh right row ends at 116, above the
// group box at 122. One more row in either column would overlap what stands below it.
void lay_out(Dialog& d) {
  d.size = {420, 270};
  for (std::size_t i = 0; i < kLeft.size(); ++i) {
    const int y = 8 + 16 * static_cast<int>(i);
    add_control(d, kLeft[i].label, ControlKind::label, kLeft[i].caption, 7, y + 2, 128, 10);
    add_control(d, kLeft[i].box, ControlKind::edit, "", 137, y, 60, 12);
  }
  for (std::size_t i = 0; i < kRight.size(); ++i) {
    const int y = 8 + 16 * static_cast<int>(i);
    add_control(d, kRight[i].label, ControlKind::label, kRight[i].caption, 214, y + 2, 128, 10);
    add_control(d, kRight[i].box, ControlKind::edit, "", 344, y, 60, 12);
  }
  add_control(d, 0, ControlKind::group_box, "Payout Clearance Mode", 214, 122, 190, 34);
  // Created without entries: spar_setup_mode_fields fills the list on opening, and the sheet file
  // stores an entry's leading digit, not its position.
  add_control(d, id::clearance_mode, ControlKind::combo_box, "", 222, 136, 174, 60);
  add_control(d, id::rotation_plus, ControlKind::check_box, "Mandrel rotation in + direction", 214,
              164, 190, 12);
  add_control(d, 0, ControlKind::label, "DXF File name", 7, 206, 60, 10);
  add_control(d, id::dxf_name, ControlKind::edit, "", 70, 204, 200, 12);
  add_control(d, id::browse_dxf, ControlKind::button, "Browse DXF Files", 280, 203, 80, 14);
  // The fields the dialog keeps for itself.
  add_control(d, id::mode_field, ControlKind::label, "Static - IOPT HIDDEN", 7, 225, 60, 10);
  add_control(d, id::channel_field, ControlKind::label, "Static-CHAN-HIDDEN", 70, 225, 60, 10);
  // Hidden, yet both labels get their text on opening. The commands take the mode from their
  // argument, not from here.
  d.at(id::mode_field).visible = false;
  d.at(id::channel_field).visible = false;
  add_control(d, id::read_params, ControlKind::button, "Read Param's", 7, 246, 62, 14);
  add_control(d, id::write_params, ControlKind::button, "Write Param's", 75, 246, 62, 14);
  add_control(d, id::calculate, ControlKind::button, "CALCULATE", 143, 246, 62, 14);
  add_control(d, id::help, ControlKind::button, "Help", 270, 246, 60, 14);
  add_control(d, id::cancel, ControlKind::default_button, "Cancel", 344, 246, 60, 14);
}

void browse_dxf(Session& session, Dialog& d) {
  std::string name;
  int length = 0;
  int status = 0;
  select_file(session, kDxfFileKind, 1, name, kDxfNameCapacity, length, ".DXF", 0, status);
  if (status < 0 || name.empty()) return;
  d.set_text(id::dxf_name, name);
}

// Read and Write leave the dialog open, CALCULATE closes it once the sheet is saved, and Cancel
// closes it without saving.
void command(Session& session, Dialog& d, int mode, int control) {
  switch (control) {
    case id::read_params:
      read_spar_sheet(session, d, spar_tag(mode));
      break;
    case id::write_params:
      save_spar_sheet(session, d, spar_tag(mode));
      break;
    case id::calculate: {
      // A sheet that was not saved leaves the generator nothing of its own
      // to read. The file is the run's: a run that fails puts the earlier
      // one back.
      SaveGroup run_files(session);
      // When no name is chosen or the write fails, the dialog stays open with its values. On
      // success design_file_name holds the chosen name, which is the file read_spar_parameters
      // opens.
      if (!save_spar_sheet(session, d, spar_tag(mode))) break;
      if (mode == 4 || mode == 5) {
        // The winding's view follows: it takes the points from memory.
        expect_payout_view(session);
        if (spar_low_angle_generate(session, mode)) run_files.keep();
      } else {
        // No generator is called for the other modes, so the saved sheet is kept at once; without
        // this, leaving the block would undo the save.
        run_files.keep();
      }
      // Also reached when the generator fails, so a result of 0 says only that the sheet was
      // written.
      d.end(0);
      break;
    }
    case id::browse_dxf:
      browse_dxf(session, d);
      break;
    case id::help:
      show_help_topic(session, kHelpTopic);
      break;
    case id::cancel:
      d.end(id::cancel);
      break;
    default:
      break;
  }
}

}  // namespace

// Results 1 to 6 are the mode itself; anything else, such as 0 or 7, becomes mode 3.
int spar_mode_of(int options_result) {
  return options_result >= 1 && options_result <= 6 ? options_result : 3;
}

// The tag heads a saved sheet and is handed to open_par_file when one is read. Modes 2, 4 and 5
// share a tag, so it does not tell which of them wrote the file.
const char* spar_tag(int mode) {
  return mode == 2 || mode == 4 || mode == 5 ? "SPAR2" : "SPAR1";
}

// The mode is worked out once and copied into both handlers, so it stays fixed while the dialog
// lives. The controls must be laid out before on_init runs, as it sets their texts by number.
std::unique_ptr<Dialog> make_spar_parameter_dialog(Session& session, int options_result) {
  auto dialog = std::make_unique<Dialog>(kSparParameterDialog, "Spar Winding (mandrel  from DXF)");
  lay_out(*dialog);
  const int mode = spar_mode_of(options_result);
  dialog->on_init = [&session, mode](Dialog& d) { spar_setup_mode_fields(session, d, mode); };
  dialog->on_command = [&session, mode](Dialog& d, int control, int notification) {
    if (notification != platform::notify::clicked) return;
    command(session, d, mode, control);
  };
  return dialog;
}

}  // namespace wyndra
