/*
 * Holds the axes each machine type needs and answers from that table whether a machine can run a
 * type. The types count from 1 and the table from 0, so each lookup checks the range first.
 */
#include "post/machine_types.h"

#include "base/fatal_stop.h"
#include "base/session.h"
#include "post/config/code_list.h"

namespace wyndra {
namespace {

// Required axes by type, internal order A X Y Z B C.
constexpr std::array<AxisFlags, 16> kRequiredAxes{{
    {1, 1, 0, 0, 0, 0},  // 1
    {1, 1, 1, 1, 1, 0},  // 2
    {1, 1, 1, 0, 1, 1},  // 3
    {1, 1, 1, 0, 1, 0},  // 4
    {1, 1, 1, 0, 0, 0},  // 5
    {1, 1, 1, 1, 1, 1},  // 6
    {1, 1, 1, 1, 1, 1},  // 7
    {1, 1, 1, 0, 0, 0},  // 8
    {1, 1, 0, 0, 0, 0},  // 9
    {1, 1, 1, 0, 0, 1},  // 10
    {1, 1, 1, 0, 1, 1},  // 11
    {1, 1, 1, 1, 1, 0},  // 12
    {1, 1, 1, 0, 1, 1},  // 13
    {1, 1, 1, 0, 1, 0},  // 14
    {1, 1, 1, 0, 1, 1},  // 15
    {1, 1, 1, 1, 0, 1},  // 16
}};

bool valid_type(int machine_type) {
  return machine_type >= 1 && machine_type <= 16;
}

}  // namespace

AxisFlags ipp_required_axes(Session& session, int machine_type) {
  // The stop must not return, as the next line would index outside the table.
  if (!valid_type(machine_type)) fatal_stop(session, " INVALID IPP ");
  return kRequiredAxes[machine_type - 1];
}

bool machine_has_required_axes(const AxisFlags& axis_present, int machine_type) {
  if (!valid_type(machine_type)) return false;
  const AxisFlags& required = kRequiredAxes[machine_type - 1];
  // Any flag but 0 counts as present, -1 included, and extra axes do no harm. Type 10 needs the
  // last axis, so {1, 1, 1, 0, 1, 0} fails at i = 5.
  for (int i = 0; i < kAxisCount; ++i)
    if (required[i] == 1 && axis_present[i] == 0) return false;
  return true;
}

bool machine_type_switched_off(std::string_view opt_off, int machine_type) {
  return valid_type(machine_type) && lists_code(opt_off, machine_type);
}

}  // namespace wyndra
