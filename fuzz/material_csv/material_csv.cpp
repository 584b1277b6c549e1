// The material database as a CSV file, loaded by "Set Materials".
#include "fuzz_target.h"
#include "material_database.h"

WYNDRA_FUZZ_TARGET(material_csv) {
  wyndra::fuzz::set_materials_from("wyndra_material_data.csv", input);
}
