/*
 * Reports the pipe reducer as unavailable and returns that report's result.
 */
#include "base/unavailable.h"
#include "designs/axisymmetric/formwiz_designers.h"

namespace wyndra {

int pipe_reducer_design(Session& session) {
  return report_unavailable(session, "Pipe Reducer");
}

}  // namespace wyndra
