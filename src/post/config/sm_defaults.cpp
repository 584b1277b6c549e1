/*
 * Resets the configuration by walking the scalar and axis key tables, writing each default through
 * the pointer its key binds in the session, then sets further values directly.
 */
#include "post/config/sm_defaults.h"

#include <variant>

#include "base/session.h"
#include "post/config/sm_key_table.h"

namespace wyndra {
namespace {

// The binding's pointer type picks the default used: text for strings, number for the rest, cut
// toward zero for an int.
void assign_default(const SmBinding& bound, double number, std::string_view text) {
  if (auto* real = std::get_if<double*>(&bound)) **real = number;
  if (auto* integer = std::get_if<int*>(&bound)) **integer = static_cast<int>(number);
  if (auto* variable = std::get_if<std::string*>(&bound)) **variable = std::string(text);
}

}  // namespace

void set_sm_defaults(Session& session) {
  // Keys without the reset flag are passed over and keep their values.
  for (const ScalarKeyDefinition& key : scalar_key_definitions())
    if (key.reset) assign_default(key.bind(session), key.number_default, key.text_default);
  for (const AxisFamilyDefinition& family : axis_family_definitions())
    for (int e = 0; e < kAxisCount; ++e)
      assign_default(family.bind(session, e), family.number_defaults[e], family.text_defaults[e]);

  // Set after the tables, so these values stand last.
  SmValues& sm = session.post.sm;
  for (auto& answer : sm.prompt_answers) answer.clear();
  sm.axis_moduli = {360.0, 360.0, 360.0, 1.0, 1.0, 1.0};
  sm.tool_number = 1;
  sm.anr08_text_lengths = {0, 0};
  sm.eye_yaw_limit = 0.0;
  session.mandrel.XDAT = 0.0;
  session.post.anr_text.clear();
}

}  // namespace wyndra
