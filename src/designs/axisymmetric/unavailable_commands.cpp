#include "designs/axisymmetric/formwiz_commands.h"
#include "shell/unavailable.h"

namespace wyndra {

void formwiz_dispatch(Session& session, int, std::string&, int& name_length, int, int) {
  name_length = 0;
  report_unavailable(session, "Formwiz designs");
}

void vessel_endcap_command(Session& session) {
  report_unavailable(session, "Vessel with endcaps");
}

void autofib_design(Session& session, int& status, std::string&, int) {
  status = report_unavailable(session, "Automated Axsym");
}

void run_par_batch(Session& session) {
  report_unavailable(session, "Batch Process PAR files");
}

}  // namespace wyndra
