// End of a run: the main program, and the sections joined into the NC
// program and its separate files.

#include <memory>
#include <string>
#include <vector>

#include "base/file_save.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "post/config/sm_text.h"
#include "post/feed/feed_summary_dialog.h"
#include "post/run/run_stages.h"
#include "post/templates/block_emission.h"

namespace wyndra {
namespace {

// Copies a section's lines into the NC program, each without a CR at its
// end and without trailing blanks and NULs (a blank line as one blank).
void copy_lines(std::string_view text, FileSave& nc) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    nc.write(nc_program_line(text.substr(0, end)));
    nc.write("\n");
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

std::string nc_base(const PostRunState& run) {
  const std::string& name = run.nc_program_name;
  return name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
}

// The name the NC program is saved under: the base name with the extension
// of the run's mode, unless that is the chosen name itself (ignoring case)
// or one the run must not overwrite; then the chosen name.
std::string program_file_name(Session& session) {
  PostRunState& run = session.post.run;
  const SmValues& sm = session.post.sm;
  const int mode = sm.mpf_first_in_nc;
  std::string_view extension = sm.mpf_file_ext;
  if (mode == 4) {
    extension = sm.spf_file_ext;
  } else if (mode != 2 && mode != 3) {
    extension = trim_blanks(sm.mpf_file_ext);
    if (extension.empty()) return run.units.nc_program_path;
  }
  const std::string target = std::string(trim_right(nc_base(run) + "." + std::string(extension)));
  if (same_file_name(target, run.nc_program_name) || !may_write_output(session, target) ||
      static_cast<int>(run.output_file_list.size()) >= kMaxOutputFiles)
    return run.units.nc_program_path;
  return target;
}

}  // namespace

int scratch_section_failed(Session& session, std::string_view code) {
  text_window_write(session, "NC scratch file not written or read whole: " + std::string(code));
  file_warning_box(session, kMsgNcWriteError, session.post.run.nc_program_name);
  return -1;
}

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
  const int mode = sm.mpf_first_in_nc;
  if (mode == 2) {
    const std::string name = std::string(trim_right(nc_base(run) + "." + sm.spf_file_ext));
    if (write_sub_program_file(session, name) < 0) return -1;
    units.sub_programs.remove();
  }
  SM_PRGLIN(session, 9);
  if (nc_output_stopped(session)) return -1;

  // Every part is ready: the program is saved in one go.
  const std::string name = program_file_name(session);
  FileSave own(session);
  FileSave* program = units.program.get();
  bool sections = true;
  if (program) {
    // The start and the sub programs are in it already.
    if (name != units.nc_program_path && !program->retarget(name)) {
      file_warning_box(session, kMsgNcOpenError, name);
      return -1;
    }
    sections = !units.sub_programs.failed();
    units.sub_programs.remove();
  } else {
    program = &own;
    if (!program->open(name)) {
      file_warning_box(session, kMsgNcOpenError, name);
      return -1;
    }
    program->write(units.program_start);
  }
  FileSave& nc = *program;
  copy_lines(units.main_program.text(), nc);
  units.main_program.remove();
  if (mode == 1) {
    sections = !units.sub_programs.failed() && units.sub_program_save &&
               units.sub_program_save->append_to(nc);
    units.sub_programs.remove();
    units.sub_program_save.reset();
  }
  if (!sections) return scratch_section_failed(session, "lnc i/o err 006");
  nc.write(units.program_end);
  if (!nc.commit()) {
    file_warning_box(session, kMsgNcWriteError, name);
    return -1;
  }
  // Listed, and told, under the name it was saved as: the machine's
  // extension may have renamed the program the user picked.
  const std::string saved = name == units.nc_program_path ? run.nc_program_name : name;
  run.output_file_list.push_back(saved);
  announce_saved(session, "NC program written to " + saved);
  return 0;
}

}  // namespace wyndra
