#include "base/unavailable.h"
#include "post/post_commands.h"

namespace wyndra {

void transfer_nc_program(Session& session, int, int) {
  report_unavailable(session, "Transfer NC To Winder");
}

void mcl_to_mpf(Session& session) {
  report_unavailable(session, "Convert Entec MCL File");
}

}  // namespace wyndra
