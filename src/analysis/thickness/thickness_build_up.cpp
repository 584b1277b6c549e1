/*
 * Answers the thickness build-up commands by reporting each as unavailable and passing the
 * report's result back as the status. The three file flags come back 0, so a caller that goes by
 * them asks for no file. Scratch removal alone does real work.
 */
#include "analysis/thickness/thickness_build_up.h"

#include "base/session.h"
#include "base/unavailable.h"

namespace wyndra {

void BILDUP(Session& session, int, int& write_thk, int& write_th2, int& update_mandrel, int,
            int& status) {
  write_thk = write_th2 = update_mandrel = 0;
  status = report_unavailable(session, "Thickness build-up");
}

void set_thickness_material_defaults(Session& session, int, int& status) {
  status = report_unavailable(session, "Thickness options");
}

void write_thickness_files(Session& session, int, int, int, int& status) {
  status = report_unavailable(session, "Thickness file");
}

void write_th2_file(Session& session, int& status) {
  status = report_unavailable(session, "Thickness table");
}

void discard_thickness_scratch(Session& session) {
  session.analysis.thickness_scratch.remove();
}

}  // namespace wyndra
