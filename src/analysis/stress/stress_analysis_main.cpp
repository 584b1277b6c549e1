/*
 * Runs the stress calculator as a loop around one modal dialog: choose materials, show the dialog,
 * read its fields into numbers, then act on the button that closed it. The inputs live in the
 * session's stress form between passes, so the dialog comes back with them after a calculation, a
 * save or an open. The loop ends when material selection gives a nonzero status or the dialog
 * returns a result that has no action here.
 */
#include "analysis/analysis_commands.h"
#include "analysis/stress/laminate.h"
#include "analysis/stress/pipe_stress.h"
#include "analysis/stress/pole_analysis.h"
#include "analysis/stress/stress_dialog.h"
#include "analysis/stress/stress_input_file.h"
#include "analysis/stress/stress_inputs.h"
#include "analysis/stress/stress_reports.h"
#include "base/session.h"

namespace wyndra {
namespace {

constexpr int kTube = 1;

TubeInput tube_of(const StressLoads& in) {
  TubeInput tube;
  tube.inside_diameter = in.inside_diameter;
  tube.thickness = in.thickness;
  tube.length = in.length;
  tube.loads = in.loads;
  tube.open_ended = in.open_ended == 1;
  return tube;
}

}  // namespace

void stress_analysis_main(Session& session) {
  StressForm& form = session.analysis.stress.form;
  // With both flags zero the first dialog fills in the defaults and lists only the loaded
  // composites, not the user entry.
  form.values_set = 0;
  form.dialog_shown = 0;
  const bool tube_mode = session.analysis.analysis_mode == kTube;
  for (;;) {
    int errors = 0;
    int status = 0;
    select_materials(session, 2, status);
    if (status != 0) return;
    platform::Dialog dialog = make_stress_dialog(session);
    const int result = session.host.dialogs().run_modal(dialog);
    form.dialog_shown = 1;
    // Cancel and OK leave here, and so does the summary button outside tube mode, where the
    // dialog's pole layout hides it.
    if (result != kStressOpen && result != kStressSave && result != kModulusTable &&
        result != kPipeStresses && (result != kStressSummary || !tube_mode))
      return;

    std::string name;
    UdMaterial material;
    int material_status = 0;
    read_stress_material(session, errors, name, material, material_status);
    StressLoads inputs;
    int loads_status = 0;
    read_stress_loads(session, errors, inputs, loads_status);
    // Open is handled before the check on the fields, since the file replaces them: a bad entry
    // must not stop the user from loading one.
    if (result == kStressOpen) {
      open_stress_input(session);
      continue;
    }
    // A field that does not read has been logged: the dialog comes back to
    // have it put right, rather than calculating or saving with a 0 for it.
    if (material_status != 0 || loads_status != 0) continue;
    if (result == kStressSave) {
      save_stress_input(session, name, material, inputs);
      continue;
    }

    const Lamina lamina = lamina_of(material);
    const TubeInput tube = tube_of(inputs);
    switch (result) {
      case kModulusTable:
        write_modulus_table(session, lamina);
        break;
      case kPipeStresses:
        if (tube_mode) {
          write_pipe_stress_report(session, name, material, tube,
                                   analyse_pipe(tube, material, lamina, inputs.wind_angle));
        } else {
          // The laminate's ex at the wind angle serves as the pole's bending modulus. Loads 5, 2
          // and 3 are the slots in which the pole layout keeps the tip force, tip moment and wind
          // pressure, so these indices must match the dialog's load table.
          const Laminate wall = laminate_at(lamina, inputs.wind_angle);
          int pole_status = 0;
          pole_bend(session, wall.ex, material.density, inputs.inside_diameter, inputs.tip_diameter,
                    inputs.length, inputs.thickness, inputs.loads[5], inputs.loads[2],
                    inputs.loads[3], pole_status);
        }
        break;
      case kStressSummary:
        write_stress_summary(session, material, lamina, tube);
        break;
      default:
        break;
    }
  }
}

}  // namespace wyndra
