#pragma once

#include <array>
#include <string>
#include <string_view>

#include "analysis/stress/laminate.h"

namespace wyndra {

struct Session;

// The geometry and loads of the stress form as numbers, SI units.
struct StressLoads {
  double inside_diameter = 0;
  double tip_diameter = 0;  // pole only
  double length = 0;
  double thickness = 0;
  double wind_angle = 0;  // degrees
  std::array<double, 7> loads{};
  int open_ended = 0;
};

// The current composite's columns D to N as the UD material, and its name.
// A field that does not read is 0 and is logged; status is nonzero when any
// field did not read.
void read_stress_material(Session& session, int& errors, std::string& name, UdMaterial& material,
                          int& status);
// The stress form's texts as numbers, with the thin-shell checks of the
// geometry (which are logged but do not set the status). status -1 when the
// form holds no values; nonzero when any field did not read.
void read_stress_loads(Session& session, int& errors, StressLoads& loads, int& status);

// Records one input error in "stress_err_log.txt" (made anew by the first
// error of a showing of the dialog, when errors is 0) and on the text window.
void log_stress_input_errors(Session& session, int& errors, std::string_view problem,
                             std::string_view field);

}  // namespace wyndra
