// Dialog 143 "Spar Winding": one button per spar winding.
#include <array>

#include "base/catalogue.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "path/dialog_controls.h"

namespace wyndra {
namespace {

using platform::ControlKind;
namespace id = spar_id;

constexpr int kMsgCaption = 538;  // "Spar Winding"

struct Choice {
  int button;
  int message;
};
// The order here sets both the row of each button and its template caption, as kTemplate is
// matched by index. The button numbers must also lie between high_angle and low_angle_dome, or the
// command handler ignores the click.
constexpr std::array<Choice, 5> kChoices{{{id::high_angle, 476},
                                          {id::low_angle_end_plate, 477},
                                          {id::low_angle_boss, 643},
                                          {id::transition, 478},
                                          {id::low_angle_dome, 479}}};

}  // namespace

// Builds the dialog without showing it. It ends with the number of the winding button clicked, or
// with kSparOptionsClosed when it is dismissed. The handlers run later and hold the session by
// reference, so it must outlive the dialog.
std::unique_ptr<platform::Dialog> make_spar_options_dialog(Session& session) {
  auto dialog = std::make_unique<platform::Dialog>(kSparOptionsDialog, "Spar Winding");
  platform::Dialog& d = *dialog;
  d.size = {226, 150};
  // The template's own captions, which the catalogue's replace on opening.
  constexpr std::array<const char*, 5> kTemplate{
      "Spar: High Angle, Turn on Spar section", "Spar: Low Angle, Turn across end plate",
      "Low Angle, Turn across End Dome (devt)", "Spar Transition (Joining) path",
      "SPAR Low Angle, Turn across End Dome"};
  // Rows are 22 apart and 16 high: the fifth starts at 10 + 22 * 4 = 98 and ends at 114, clear of
  // the Cancel and Help row at 126. A sixth would overlap it.
  for (std::size_t i = 0; i < kChoices.size(); ++i)
    add_control(d, kChoices[i].button, ControlKind::button, kTemplate[i], 13,
                10 + 22 * static_cast<int>(i), 200, 16);
  add_control(d, id::cancel, ControlKind::default_button, "Cancel", 13, 126, 60, 14);
  add_control(d, id::help, ControlKind::button, "Help", 153, 126, 60, 14);

  d.on_init = [&session](platform::Dialog& dlg) {
    dlg.set_title(get_message_utf8(session, kMsgCaption));
    for (const Choice& c : kChoices)
      dlg.set_caption(c.button, get_message_utf8(session, c.message));
  };
  d.on_command = [](platform::Dialog& dlg, int control, int notification) {
    if (notification != platform::notify::clicked) return;
    if (control == platform::id_ok || control == platform::id_cancel)
      dlg.end(kSparOptionsClosed);
    else if (control >= id::high_angle && control <= id::low_angle_dome)
      dlg.end(control);
  };
  return dialog;
}

}  // namespace wyndra
