// A payout shown in the 3D window and played back, as "View Payout" shows
// the current payout file with the 3D graphics on: the payout read with the
// mandrel it names, the scene built, the window and its options dialog
// opened; then the user's playback keys and buttons, one a character. The
// input holds three parts, cut at lines "~~~~~": the payout file FUZZ.PAY,
// the mandrel, written under the name on the payout's second line, and the
// playback:
//   P Z H Q  the window's keys (pause, stop, help, close), as typed
//   >        Play with the machine type listed;  + -  a step forward, back
//   0..9 a..f  the row of the machine type list picked, as a hexadecimal
//            digit: every one of the sixteen types
//   .        the paint the window's timer asks for
//   m        a drag with the left button, r  the Redraw button
// Other characters do nothing. At most 256 of them are played, and none once
// the window has drawn its eighth frame.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "base/higher_layers.h"
#include "base/session.h"
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "graphics/tools3d/options_dialog.h"
#include "platform/fake/fake_host.h"
#include "post/machine_type_menu.h"

namespace {

namespace id = wyndra::options_id;

// The row of the machine type list a character picks, -1 for none.
constexpr int machine_row_of(char action) {
  if (action >= '0' && action <= '9') return action - '0';
  if (action >= 'a' && action <= 'f') return action - 'a' + 10;
  return -1;
}

// Every machine type is fuzzed: its pose, or its refusal.
constexpr bool every_machine_row_picked() {
  for (std::size_t row = 0; row < wyndra::kMachineTypeMenu.size(); ++row) {
    bool picked = false;
    for (int c = 0; c < 128 && !picked; ++c)
      picked = machine_row_of(static_cast<char>(c)) == static_cast<int>(row);
    if (!picked) return false;
  }
  return true;
}
static_assert(every_machine_row_picked());

constexpr std::size_t kMaxActions = 256;
// A frame takes milliseconds to draw under the sanitizers, whatever the
// canvas: a playback of hundreds of them took a second or more an input, and
// a long fuzzing run came to inputs that long. A few frames an input keep it
// to tens of milliseconds.
constexpr int kMaxFrames = 8;

void play(wyndra::fuzz::FuzzSession& fuzz, char action) {
  wyndra::Session& session = fuzz.session;
  auto& gl = fuzz.host.gl;
  const std::shared_ptr<wyndra::platform::Dialog> options =
      session.graphics.gl3d.window.options_dialog;
  const bool dialog_open = options && !options->ended();
  switch (action) {
    case 'P':
    case 'Z':
    case 'H':
    case 'Q':
      if (gl.is_open() && gl.on_char) gl.on_char(action);
      return;
    case '.':
      gl.run_scheduled_paint();
      return;
    case 'm':
      if (gl.is_open() && gl.on_mouse_move) {
        gl.on_mouse_move(10, 10, wyndra::platform::gl_left);
        gl.on_mouse_move(40, 25, wyndra::platform::gl_left);
      }
      return;
    default:
      break;
  }
  if (!dialog_open) return;
  if (const int row = machine_row_of(action); row >= 0) {
    options->user_select(id::machine_list, row);
  } else if (action == '>') {
    options->user_click(id::play);
  } else if (action == '+') {
    options->user_click(id::step_forward);
  } else if (action == '-') {
    options->user_click(id::step_back);
  } else if (action == 'r') {
    options->user_click(id::redraw);
  }
}

}  // namespace

// One Mesa context for every input of a run, each window starting from GL's
// defaults: a fresh context compiles its shaders anew, seconds an input.
WYNDRA_FUZZ_TARGET_KEEPING(payout_scene, wyndra::platform::fake::KeptGlContext) {
  const auto parts = wyndra::fuzz::split_input(input, 3);
  wyndra::fuzz::FuzzSession fuzz;
  wyndra::Session& session = fuzz.session;
  // Frames on a small canvas: what is fuzzed is the scene and the playback,
  // not the renderer's fill rate, and an input then takes milliseconds.
  fuzz.host.gl.render_size = wyndra::platform::Size{64, 48};
  fuzz.host.gl.kept_context = &kept;
  fuzz.write_file("FUZZ.PAY", parts[0]);
  fuzz.write_file(wyndra::fuzz::named_file(parts[0], 1, 0, 30, "FUZZ.MND", {"FUZZ.PAY"}), parts[1]);
  session.program.payout_file_name = "FUZZ.PAY";
  session.program.opengl_on = 1;
  // The prompts a machine type asks (an angle) are given what they offer.
  wyndra::fuzz::answer_dialogs_plainly(fuzz.host, 8);
  wyndra::show_winding(session, 1);
  const std::string_view keys = parts[2].substr(0, std::min(parts[2].size(), kMaxActions));
  for (const char key : keys) {
    if (fuzz.host.gl.swaps >= kMaxFrames) break;
    play(fuzz, key);
  }
  fuzz.host.gl.close();
}
