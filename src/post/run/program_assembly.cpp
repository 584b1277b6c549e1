// End of a run: the main program, and the sections joined into the NC
// program and its separate files.

#include <cstdio>
#include <string>

#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "post/config/sm_text.h"
#include "post/feed/feed_summary_dialog.h"
#include "post/run/run_stages.h"
#include "post/templates/block_emission.h"

namespace wyndra {
namespace {

// Copies a section into the NC program line by line, without trailing
// blanks (a blank line as one blank), and removes it.
void copy_section(ScratchTextFile& section, std::FILE* nc) {
  std::string line;
  while (section.read_line(line) == 1) {
    const auto last = line.find_last_not_of(std::string_view(" \0", 2));
    if (last == std::string::npos)
      std::fputs(" ", nc);
    else
      std::fwrite(line.data(), 1, last + 1, nc);
    std::fputc('\n', nc);
  }
  section.remove();
}

std::string nc_base(const PostRunState& run) {
  const std::string& name = run.nc_program_name;
  return name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
}

// The NC program under its final name: copied there unless the name is its
// own (ignoring case), or one the run must not overwrite; then it keeps its
// name. Either way the name it ends under is listed.
void rename_program(Session& session, std::string_view extension) {
  PostRunState& run = session.post.run;
  std::string target = nc_base(run) + "." + std::string(extension);
  target = std::string(trim_right(target));
  const auto keep = [&] { run.output_file_list.push_back(run.nc_program_name); };
  if (same_file_name(target, run.nc_program_name) || !may_write_output(session, target))
    return keep();
  if (static_cast<int>(run.output_file_list.size()) >= kMaxOutputFiles) return keep();
  int status = 0;
  os_delete_file(session, target, static_cast<int>(target.size()), status);
  os_copy_file(session, run.units.nc_program_path, target, status);
  if (status == 0) {
    os_delete_file(session, run.units.nc_program_path,
                   static_cast<int>(run.units.nc_program_path.size()), status);
  } else {
    show_error_text(session, "NC program not copied to " + target);
  }
  run.output_file_list.push_back(target);
}

}  // namespace

int assemble_nc_program(Session& session) {
  PostRunState& run = session.post.run;
  const SmValues& sm = session.post.sm;
  NcUnits& units = run.units;
  if (run.control_file_run == 1) {
    run.total_fibre_length = run.total_fibre_mass = run.total_resin_mass = 0;
    for (const ControlItem& item : run.items) {
      run.total_fibre_length += item.fibre_length;
      run.total_fibre_mass += item.fibre_mass;
      run.total_resin_mass += item.resin_mass;
    }
  } else {
    run.total_fibre_length = run.circuit_fibre_length;
    run.total_fibre_mass = run.file_fibre_mass;
    run.total_resin_mass = run.file_resin_mass;
  }
  run_feed_rate_summary_dialog(session);
  SM_PRGLIN(session, 5);
  if (nc_output_stopped(session)) return -1;
  units.start_positions.remove();
  if (!units.main_program.rewind()) {
    show_error_text(session, "lmpf i/o err 003");
    return -1;
  }
  const int mode = sm.mpf_first_in_nc;
  if (mode == 0) copy_section(units.sub_programs, units.nc_program);
  copy_section(units.main_program, units.nc_program);
  if (mode == 1) copy_section(units.sub_programs, units.nc_program);
  if (mode == 2) {
    const std::string name = std::string(trim_right(nc_base(run) + "." + sm.spf_file_ext));
    if (write_sub_program_file(session, name) < 0) return -1;
    units.sub_programs.remove();
  }
  SM_PRGLIN(session, 9);
  if (nc_output_stopped(session)) return -1;
  const bool written = std::fflush(units.nc_program) == 0 && !std::ferror(units.nc_program);
  std::fclose(units.nc_program);
  units.nc_program = nullptr;
  if (!written) {
    warning_box_by_number(session, 60);  // "Error opening NC file"
    return -1;
  }

  if (mode == 4) {
    rename_program(session, sm.spf_file_ext);
  } else if (mode == 2 || mode == 3) {
    rename_program(session, sm.mpf_file_ext);
  } else {
    const std::string_view extension = trim_blanks(sm.mpf_file_ext);
    if (extension.empty())
      run.output_file_list.push_back(run.nc_program_name);
    else
      rename_program(session, extension);
  }
  return 0;
}

}  // namespace wyndra
