/*
 * Answers the stress analysis command by reporting it as unavailable.
 */
#include "analysis/analysis_commands.h"
#include "base/unavailable.h"

namespace wyndra {

void stress_analysis_main(Session& session) {
  report_unavailable(session, "Tube stress and tapered pole analysis");
}

}  // namespace wyndra
