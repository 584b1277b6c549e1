/*
 * Builds the tee's button menu, a modal dialog whose result is the id of the button pressed. One
 * table drives the creation of the action buttons, their captions and the recognition of their
 * clicks, so a new row there takes part in all three. The caller runs the returned dialog and acts
 * on the id; Help is dealt with here.
 */
#include "designs/shaped/tee/t_winding_dialog.h"

#include <array>

#include "base/catalogue.h"
#include "base/help_topics.h"
#include "base/session.h"
#include "path/dialog_controls.h"

namespace wyndra {
namespace {

using platform::ControlKind;

constexpr int kTitle = 541;  // "T Winding"
constexpr int kHelpTopic = 23;

// One action button: the id that ends the dialog, its caption's catalogue number and its top left
// corner.
struct Button {
  int id;
  int caption;
  int x;
  int y;
};
// The six path actions in a column on the left, the two views in the middle.
constexpr std::array<Button, 8> kActions{{{t_winding_id::mandrel, 634, 10, 10},
                                          {t_winding_id::template_path, 635, 10, 32},
                                          {t_winding_id::reflect_x, 636, 10, 54},
                                          {t_winding_id::reflect_y, 637, 10, 76},
                                          {t_winding_id::parallel, 638, 10, 98},
                                          {t_winding_id::convert, 639, 10, 120},
                                          {t_winding_id::view_payout, 640, 120, 10},
                                          {t_winding_id::view_fibre, 641, 120, 32}}};

}  // namespace

std::unique_ptr<platform::Dialog> make_t_winding_dialog(Session& session) {
  auto dialog = std::make_unique<platform::Dialog>(kTWindingDialog, "T Winding");
  platform::Dialog& d = *dialog;
  d.size = {290, 146};
  // The text stays empty until on_init sets it. Rows 22 apart with buttons 16 high leave gaps of
  // 6, and the lowest ends at 136 of 146.
  for (const Button& b : kActions) add_control(d, b.id, ControlKind::button, "", b.x, b.y, 100, 16);
  add_control(d, platform::id_ok, ControlKind::default_button, "OK", 230, 10, 50, 14);
  add_control(d, platform::id_cancel, ControlKind::button, "Cancel", 230, 28, 50, 14);
  add_control(d, t_winding_id::help, ControlKind::button, "Help", 230, 46, 50, 14);
  // Both handlers hold the session by reference, so it must outlive the dialog.
  d.on_init = [&session](platform::Dialog& dlg) {
    for (const Button& b : kActions) dlg.set_caption(b.id, get_message_utf8(session, b.caption));
    dlg.set_title(get_message_utf8(session, kTitle));
  };
  d.on_command = [&session](platform::Dialog& dlg, int id, int notification) {
    if (notification != platform::notify::clicked) return;
    if (id == t_winding_id::help) {
      show_help_topic(session, kHelpTopic);
      return;
    }
    if (id == platform::id_ok || id == platform::id_cancel) {
      dlg.end(id);
      return;
    }
    // An id found in no row ends nothing, and the dialog stays open.
    for (const Button& b : kActions)
      if (b.id == id) dlg.end(id);
  };
  return dialog;
}

}  // namespace wyndra
