#pragma once

#include <array>
#include <string>

namespace wyndra {

// The inputs of dialog 202 as typed, kept from one showing to the next;
// every text blank padded to 20 characters. The calculator clears
// values_set and dialog_shown at each start, so each run opens on the
// defaults.
struct StressForm {
  int values_set = 0;    // 1 once the dialog closed on a button, or after Save or Open
  int dialog_shown = 0;  // 1 once the dialog returned in this calculator run
  int open_ended = 0;    // "Open Ended (no axial pressure component)"
  // Axial tension, torque, Y-bending, internal pressure, Z-bending,
  // Y-shear, Z-shear.
  std::array<std::string, 7> load_text;
  std::string inside_diameter_text;
  std::string tip_diameter_text;
  std::string thickness_text;
  std::string wind_angle_text;
  std::string length_text;
};

// What the stress calculators keep for the whole run.
struct StressState {
  StressForm form;
  int current_composite = 0;  // the material_table record the material edits came from
  // The input error log "stress_err_log.txt": where it was made, and all
  // it holds, written anew with each error.
  std::string error_log_path;
  std::string error_log_text;
};

}  // namespace wyndra
