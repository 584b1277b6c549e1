#pragma once

#include <string>

#include "analysis/stress/laminate.h"
#include "analysis/stress/pipe_stress.h"

namespace wyndra {

struct Session;

// "modulus_angle_data.txt": A*, a* and the engineering constants of the
// +/-theta wall for theta = 0, 5, ..., 90; opened in the text editor.
void write_modulus_table(Session& session, const Lamina& lamina);
// "stress_output.txt": the full report of the tube at its wind angle.
void write_pipe_stress_report(Session& session, const std::string& material_name,
                              const UdMaterial& material, const TubeInput& tube,
                              const PipeStress& result);
// "fos_angle_data.csv": the factors of safety and strength ratios at 5, 10,
// ..., 85 degrees with the least of them and its mode.
void write_stress_summary(Session& session, const UdMaterial& material, const Lamina& lamina,
                          const TubeInput& tube);

// The least positive factor of the 19 candidates after the angle (capped at
// 99999.99, with mode 0 then) and its number, 1..19, the first on a tie.
struct LeastFactor {
  double value = 0;
  int mode = 0;
};
LeastFactor least_factor(const double (&candidates)[19]);

}  // namespace wyndra
