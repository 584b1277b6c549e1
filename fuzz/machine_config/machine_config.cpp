// A machine configuration (.SM) read as the program selects one, then every
// template block of it expanded into the NC outputs a few times over, first
// with the names looked up afresh, then with the lookup a run freezes.
#include <string>

#include "base/session.h"
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "post/machine_selection.h"
#include "post/templates/block_emission.h"
#include "post/templates/template_expansion.h"

namespace {

// The order in which a run writes the blocks: top, sub program, start
// position, main program, annotations, restart, bottom.
constexpr int kBlockOrder[] = {8, 4, 1, 2, 3, 6, 7, 10, 5, 9};

}  // namespace

WYNDRA_FUZZ_TARGET(machine_config) {
  wyndra::fuzz::FuzzSession fuzz;
  wyndra::Session& session = fuzz.session;
  fuzz.write_file("FUZZ.SM", input);
  wyndra::select_machine_file(session, 0, "FUZZ.SM");
  if (!session.post.machine_loaded) return;

  auto& run = session.post.run;
  const auto& sm = session.post.sm;
  run.spf_line = sm.line_no_start_spf;
  run.mpf_line = sm.line_no_start_mpf;
  run.required_axes.fill(1);
  run.pay_item_index = 1;
  auto& units = run.units;
  // The program's top and bottom blocks are gathered in memory for it.
  units.nc_program_path = "FUZZ.NC";
  wyndra::platform::FileSystem& disk = session.host.file_system();
  units.main_program.open();
  units.start_positions.open();
  if (!units.sub_programs.create(disk, units.program_folder())) {
    units.close_all();
    return;
  }
  for (int round = 0; round < 4; ++round) {
    if (round == 2) wyndra::freeze_template_lookup(session);
    for (int block : kBlockOrder) wyndra::SM_PRGLIN(session, block);
    run.pay_item_index = round + 2;
  }
  wyndra::thaw_template_lookup(session);
  units.close_all();
}
