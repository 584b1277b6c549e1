/*
 * Links each configuration key to the live variable it sets. register_sm_keys resets the two
 * counters and walks the definition tables; ppvar_add and register_axis_family take the next slot,
 * store a pointer to the variable and copy its current text through bound_value_text. The records
 * hold raw pointers, so the variables must not move or go away while the registry is in use.
 */
#include "post/config/sm_registration.h"

#include "base/edit_format.h"
#include "base/fatal_stop.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "post/config/sm_text.h"

namespace wyndra {

std::string bound_value_text(const SmBinding& bound) {
  if (const auto* real = std::get_if<double*>(&bound))
    return std::string(trim_blanks(format_real("(G0)", **real).value_or("")));
  if (const auto* integer = std::get_if<int*>(&bound))
    return format_int("(I0)", **integer).value_or("");
  if (const auto* text = std::get_if<std::string*>(&bound)) return **text;
  return {};
}

void ppvar_add(Session& session, std::string_view name, SmBinding bound, SmType type,
               int text_length, std::array<int, 3> format_flags, int help_topic) {
  SmRegistry& registry = session.post.sm_registry;
  if (registry.ppvar_count >= kMaxSmVariables) {
    warning_beep(session);
    text_window_write(session, "Error G_PPVAR full");
    return;
  }
  SmVariable& record = registry.G_PPVAR[registry.ppvar_count++];
  const auto last = name.find_last_not_of(' ');
  record.name = std::string(name.substr(0, last == std::string_view::npos ? 0 : last + 1));
  record.type = type;
  record.bound = bound;
  record.help_topic = help_topic;
  record.text_length = text_length;
  record.format_flags = format_flags;
  for (int flag : format_flags) {
    // A flag of 1 needs a text key. The loop ends at the first bad flag, so {2, 5, 0} gives one
    // message.
    if (flag < 0 || flag > 1 || (flag == 1 && type != SmType::text)) {
      text_window_write(session, "Formating code ICE for" + record.name);
      break;
    }
  }
  record.value_text = bound_value_text(bound).substr(0, kSmValueTextLength);
}

void register_axis_family(Session& session, const AxisFamilyDefinition& family) {
  SmRegistry& registry = session.post.sm_registry;
  if (registry.axis_family_count >= kAxisFamilyCount)
    fatal_stop(session, "register_axis_family: family table full");
  AxisFamily& group = registry.axis_families[registry.axis_family_count++];
  group.caption = std::string(family.caption.substr(0, kSmNameLength));
  std::string_view stem = family.stem;
  // For a blank stem npos + 1 wraps to 0, which leaves the stem empty.
  stem = stem.substr(0, stem.find_last_not_of(' ') + 1);
  for (int n = 1; n <= kAxisCount; ++n) {
    SmVariable& member = group.members[n - 1];
    // The name keeps digit n, but an internal-order family binds the mapped element: n = 2 maps to
    // 5, so bind gets index 4 instead of 1.
    const int element = family.internal_order ? kAxisMap[n - 1] : n;
    // The digit replaces the stem's last character; one character is enough because n stops at 6.
    member.name = std::string(stem.substr(0, stem.size() - 1)) + static_cast<char>('0' + n);
    member.type = family.type;
    member.bound = family.bind(session, element - 1);
    member.text_length = family.type == SmType::text ? family.text_length : 0;
    member.format_flags = family.format_flags;
    member.help_topic = family.help_topic;
    member.value_text = bound_value_text(member.bound).substr(0, kSmValueTextLength);
  }
}

void register_sm_keys(Session& session) {
  session.post.sm_registry.ppvar_count = 0;
  for (const ScalarKeyDefinition& key : scalar_key_definitions())
    ppvar_add(session, key.name, key.bind(session), key.type, key.text_length, key.format_flags,
              key.help_topic);
  session.post.sm_registry.axis_family_count = 0;
  for (const AxisFamilyDefinition& family : axis_family_definitions())
    register_axis_family(session, family);
}

}  // namespace wyndra
