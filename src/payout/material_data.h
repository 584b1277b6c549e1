#pragma once

#include <string>

namespace wyndra {

// The current winding material: the fibre and resin in use. Zero at start;
// the material dialogs set it, the payout header and the thickness build-up
// read it.
struct MaterialData {
  int num_rovings = 0;
  int fibre_data_set = 0;    // 1 when a fibre record was taken from the database
  double roving_width = 0;   // mm
  double fibre_tex = 0;      // g/km
  double fibre_density = 0;  // g/cm3
  double resin_density = 0;  // g/cm3
  double fibre_volume_percent = 0;
  double fibre_mass_percent = 0;
  double material_band_width = 0;  // rovings x roving width, inches in inch mode
  double band_thickness = 0;
  std::string resin_name;  // at most 82 characters
  std::string fibre_name;  // at most 82 characters
  std::string resin_type;  // at most 20 characters
  std::string fibre_type;  // at most 20 characters
};

}  // namespace wyndra
