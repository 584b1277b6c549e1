/*
 * Builds a dialog whose buttons and places are fixed while its number, texts and reaction come
 * from the caller. It is created with the given captions; on_init then swaps in the catalogue
 * texts, and a click hands the button's id to command. Cancel gets no treatment of its own here,
 * so command has to close the dialog.
 */
#include "path/start_dialog_layout.h"

#include "base/catalogue.h"

namespace wyndra {

using platform::Control;
using platform::ControlKind;
using platform::place;

std::shared_ptr<platform::Dialog> make_start_dialog(Session& session, int number,
                                                    const std::string& title,
                                                    const std::array<std::string, 3>& captions,
                                                    const std::array<int, 4>& messages,
                                                    std::function<void(int id)> command) {
  constexpr int kHelp = 1134;
  constexpr int kCancel = 2;
  auto dialog = std::make_shared<platform::Dialog>(number, title);
  // The start X waits for a click in the drawing: like the other path tools,
  // both stand beside the main window rather than over it.
  dialog->beside_main_window = true;
  const std::array<platform::Rect, 3> places{place(8, 10, 80, 16), place(98, 10, 80, 16),
                                             place(8, 36, 80, 16)};
  for (int i = 0; i < 3; ++i)
    dialog->add(Control{.id = 3 + i,
                        .kind = ControlKind::default_button,
                        .caption = captions[static_cast<std::size_t>(i)],
                        .place = places[static_cast<std::size_t>(i)]});
  dialog->add(Control{.id = kHelp,
                      .kind = ControlKind::default_button,
                      .caption = "Help",
                      .place = place(98, 36, 80, 16)});
  dialog->add(Control{.id = kCancel,
                      .kind = ControlKind::button,
                      .caption = "Cancel",
                      .place = place(53, 64, 80, 16)});
  // The messages are copied into the closure but session is held by reference, so the session must
  // outlive the dialog. Entry 0 is the title, which shifts the buttons by one: button 4 (i = 1)
  // takes messages[2].
  dialog->on_init = [&session, messages](platform::Dialog& d) {
    d.set_title(get_message_utf8(session, messages[0]));
    for (int i = 0; i < 3; ++i)
      d.set_caption(3 + i, get_message_utf8(session, messages[static_cast<std::size_t>(i + 1)]));
    d.set_caption(kHelp, get_message_utf8(session, 1801));
    d.set_caption(kCancel, get_message_utf8(session, 659));
  };
  // Moving command into the closure keeps it alive as long as the dialog. Notifications other than
  // a click are dropped.
  dialog->on_command = [command = std::move(command)](platform::Dialog&, int id, int notification) {
    if (notification == platform::notify::clicked) command(id);
  };
  return dialog;
}

}  // namespace wyndra
