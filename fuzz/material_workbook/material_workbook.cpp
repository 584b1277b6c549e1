// The material database as a spreadsheet workbook (.xls), loaded by "Set
// Materials".
#include "fuzz_target.h"
#include "material_database.h"

WYNDRA_FUZZ_TARGET(material_workbook) {
  wyndra::fuzz::set_materials_from("wyndra_material_data.xls", input);
}
