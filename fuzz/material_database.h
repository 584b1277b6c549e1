#pragma once
// The material database loaded by "Set Materials" from a file of the given
// name: the Material Selection dialog lists the records of the roving and
// resin types that the input's length picks and takes the first of each, and
// the Winding Material dialog computes the band from them.
#include <string_view>

#include "analysis/analysis_commands.h"
#include "fuzz_session.h"

namespace wyndra::fuzz {

inline void set_materials_from(std::string_view database_name, std::string_view input) {
  FuzzSession fuzz;
  fuzz.write_file(database_name, input);
  const int roving_type = static_cast<int>(input.size() % 4);
  const int resin_type = static_cast<int>(input.size() / 4 % 3);
  fuzz.host.dialog_host.queue([roving_type, resin_type](platform::Dialog& d) {
    d.user_select(1346, roving_type);
    d.user_select(1347, resin_type);
    d.user_click(platform::id_ok);
  });
  wyndra::fuzz::click_in_next_dialog(fuzz.host, platform::id_ok);
  int status = 0;
  select_materials(fuzz.session, 1, status);
}

}  // namespace wyndra::fuzz
