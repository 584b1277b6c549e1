#pragma once

#include <string>

#include "base/higher_layers.h"
#include "gl3d_fixture.h"
#include "graphics/tools3d/options_dialog.h"

namespace wyndra::testing {

// A payout scene in the 3D window with the 3D Graphics Options dialog open,
// and the answers a user gives its prompts.
class Tools3dFixture : public Gl3dFixture {
 protected:
  // The cylinder with a payout of the given records, viewed as a payout.
  void payout_scene(int records = 8) {
    read_cylinder_mandrel();
    load_payout(records);
    session.program.view_2d.shown_winding = 4;
    advanced_graphics_build(session, 4);
    ASSERT_TRUE(gl_window_open(session));
    ASSERT_TRUE(session.graphics.gl3d.window.options_dialog);
  }
  platform::Dialog& options() { return *session.graphics.gl3d.window.options_dialog; }
  Tools3dState& tools() { return session.graphics.gl3d.tools; }

  // The next "Enter Value" prompt: the text typed and OK, or Cancel; the
  // text it showed is kept in shown_values.
  void answer_value(const std::string& typed) {
    host.dialog_host.queue([this, typed](platform::Dialog& d) {
      shown_values.push_back(d.text(1036));
      d.user_set_text(1036, typed);
      d.user_click(platform::id_ok);
    });
  }
  void cancel_value() {
    host.dialog_host.queue([this](platform::Dialog& d) {
      shown_values.push_back(d.text(1036));
      d.user_click(platform::id_cancel);
    });
  }
  // The next "Select Choice" question: Yes (3) or No (2).
  void answer_question(bool yes) {
    host.dialog_host.queue([yes](platform::Dialog& d) { d.user_click(yes ? 3 : 2); });
  }

  // Paints only the named list, the view fitted to the sphere about centre,
  // and tells whether a pixel within 4 of where p shows passes the test.
  // (Mesa's feedback mode cannot read back lists of GLU spheres.)
  template <class Test>
  bool list_shows_near(const std::string& name, const Vec3& centre, double radius, const Vec3& p,
                       Test test) {
    auto& registry = session.graphics.gl3d.registry;
    for (int i = 1; i < registry.next_free; ++i)
      registry.entries[static_cast<std::size_t>(i)].shown = 0;
    registry.entries[static_cast<std::size_t>(find_display_list(session, name))].shown = 1;
    auto& window = session.graphics.gl3d.window;
    window.scene_centre = centre;
    window.scene_radius = radius;
    window.scene_extent_known = 1;
    gl_projection_setup(session);
    gl_post_paint(session);
    forget_frame();
    const auto at = projected(p);
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx)
        if (test(pixel(at[0] + dx, at[1] + dy))) return true;
    return false;
  }

  int text_lines_starting(const std::string& text) const {
    int n = 0;
    for (const std::string& line : host.text.lines()) n += line.rfind(text, 0) == 0;
    return n;
  }

  std::vector<std::string> shown_values;
};

}  // namespace wyndra::testing
