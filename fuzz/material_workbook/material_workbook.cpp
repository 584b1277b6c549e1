// The material database as a spreadsheet workbook (.xls), loaded by "Set Materials": the
// Material Selection dialog lists the records of the roving and resin types
// that the input's length picks and takes the first of each, and the Winding
// Material dialog computes the band from them.
#include "analysis/analysis_commands.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(material_workbook) {
  namespace platform = wyndra::platform;
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("wyndra_material_data.xls", input);
  const int roving_type = static_cast<int>(input.size() % 4);
  const int resin_type = static_cast<int>(input.size() / 4 % 3);
  fuzz.host.dialog_host.queue([roving_type, resin_type](platform::Dialog& d) {
    d.user_select(1346, roving_type);
    d.user_select(1347, resin_type);
    d.user_click(platform::id_ok);
  });
  fuzz.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  int status = 0;
  wyndra::select_materials(fuzz.session, 1, status);
}
