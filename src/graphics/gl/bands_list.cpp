#include <GL/gl.h>

#include "base/session.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/views2d/band_drawing.h"

namespace wyndra {
namespace {

constexpr int kShiftedPassesType = 19;  // passes laid side by side along X

}  // namespace

// Registered in its place in the scene, hidden: one triangle batch with the
// bands of the circuit for every pass, each pass turned about X by the
// payout angle (or, for type 19, shifted along X by the circuit's run).
void bands_list(Session& session) {
  if (!gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list = named_display_list(session, "Bands", {1, 0, 0}, 1, 'I', 1);
  glNewList(list, GL_COMPILE);
  const CircuitSlots c = last_circuit(session);
  if (c.first >= 1 && c.count >= 3) {
    const int passes = session.payout.no_passes;
    const bool shifted = session.payout.payout_type == kShiftedPassesType;
    const double run = session.payout.path_xyz[static_cast<std::size_t>(c.first + c.count - 1)][0] -
                       session.payout.path_xyz[static_cast<std::size_t>(c.first)][0];
    double shift = 0.0;
    double turn = 0.0;
    int offset = 0;
    int status = 0;
    glBegin(GL_TRIANGLES);
    for (int pass = 1; pass <= passes && status == 0; ++pass) {
      for (int k = c.first; k <= c.first + c.count - 3 && status == 0; k += 2)
        DRWBND(session, k / 2 + offset, k, kBandTriangles, 1, nullptr, shift, turn, status);
      offset += c.count / 2;
      if (shifted)
        shift += run;
      else
        turn += session.payout.file.payout_angt;
    }
    glEnd();
  }
  glEndList();
}

}  // namespace wyndra
