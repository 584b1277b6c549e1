#include "analysis/analysis_commands.h"
#include "base/unavailable.h"

namespace wyndra {

void select_materials(Session& session, int, int& status) {
  status = report_unavailable(session, "Set Materials");
}

void stress_analysis_main(Session& session) {
  report_unavailable(session, "Tube stress and tapered pole analysis");
}

int useful_calculations_dialog_proc(Session& session, int) {
  return report_unavailable(session, "Useful Calculations");
}

}  // namespace wyndra
