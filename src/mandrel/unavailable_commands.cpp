/*
 * Gives four mandrel commands a body that only reports them as unavailable; the three that take a
 * status hand back through it whatever report_unavailable returns.
 */
#include "base/unavailable.h"
#include "mandrel/mandrel_commands.h"

namespace wyndra {

void mandrel_xr_entry(Session& session, int) {
  report_unavailable(session, "The X,R mandrel editor");
}

void EXTDXF(Session& session, int, int& status) {
  status = report_unavailable(session, "Convert DXF File");
}

void stl_import(Session& session, int, int& status) {
  status = report_unavailable(session, "convert STL file to MND");
}

void iges_point_import(Session& session, const std::string&, const std::string&, int, int& status) {
  status = report_unavailable(session, "IGES import");
}

}  // namespace wyndra
