/*
 * Resets a run's output units together and derives the program's folder from its stored path.
 */
#include "post/run/run_state.h"

#include <filesystem>

namespace wyndra {

void NcUnits::close_all() {
  nc_program_path.clear();
  program_start.clear();
  program_end.clear();
  main_program.remove();
  sub_programs.remove();
  start_positions.remove();
  program.reset();
  sub_program_save.reset();
}

std::string NcUnits::program_folder() const {
  const std::string folder = std::filesystem::path(nc_program_path).parent_path().string();
  // A bare "part.nc", or the path once close_all has cleared it, has no parent and gives ".".
  return folder.empty() ? std::string(".") : folder;
}

}  // namespace wyndra
