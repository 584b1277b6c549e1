// Head of a post-processor run: the input, its names, the NC program.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/named_file_warnings.h"
#include "base/question_dialog.h"
#include "base/record_reader.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "post/config/sm_text.h"
#include "post/run/run_stages.h"
#include "post/templates/block_emission.h"

namespace wyndra {
namespace {

constexpr int kNameCapacity = 30;

std::string upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool exists_in_working_folder(std::string_view name) {
  return is_bare_name(name) && find_file_ignoring_case("", name).has_value();
}

// The control file of a name: its last three characters replaced by "CTL".
std::string control_name_of(std::string_view name) {
  if (name.size() < 3) return std::string(name);
  return std::string(name.substr(0, name.size() - 3)) + "CTL";
}

// The name without its last four characters (".PAY", ".CTL").
std::string base_of(std::string_view name) {
  return std::string(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0));
}

int choose_input(Session& session, std::string& picked) {
  PostRunState& run = session.post.run;
  for (;;) {
    std::string name = session.program.payout_file_name;
    int length = static_cast<int>(name.size());
    int status = 0;
    select_file(session, 6, 1, name, kNameCapacity, length, ".PAY", 1, status);
    name = std::string(trim_blanks(name));
    if (status < 0 || name.empty()) return -1;
    picked = upper_case(name);
    session.program.control_file_name = control_name_of(picked);
    if (exists_in_working_folder(session.program.control_file_name)) {
      run.control_file_run = 1;
      return 0;
    }
    if (exists_in_working_folder(picked)) {
      session.program.control_file_name = picked;
      return 0;
    }
    named_file_warning(session, 52, picked);  // ".PAY File Not Found"
  }
}

int read_item_count(Session& session, RecordReader& control) {
  PostRunState& run = session.post.run;
  console_write_msg(session, 258);  // "Reading file >"
  text_window_write(session, session.program.control_file_name);
  const auto path = find_file_ignoring_case("", session.program.control_file_name);
  int count = 0;
  std::string_view record;
  bool read = path && control.open(*path) && control.read_record(record) == ReadStatus::ok;
  if (read && record.find("SPCTL") != std::string_view::npos) {
    run.spctl = 1;
    read = control.read_record(record) == ReadStatus::ok;
  }
  if (read) read = parse_free_form(record, count) == ReadStatus::ok;
  if (!read || count < 1) {
    named_file_warning(session, 56,
                       session.program.control_file_name);  // "Error opening/reading .ctl data"
    return -1;
  }
  if (count > kMaxPayoutItems) {
    show_error_text(
        session, fill_xxx_int("maximum spf file limit of xxxx reached", "(I4)", kMaxPayoutItems));
    count = kMaxPayoutItems;
  }
  run.item_count = count;
  return 0;
}

int open_nc_program(Session& session) {
  PostRunState& run = session.post.run;
  std::string name = run.nc_program_name;
  for (;;) {
    if (run.batch != 1) {
      int length = static_cast<int>(name.size());
      int status = 0;
      select_file(session, name.empty() ? 12 : 13, 0, name, kNameCapacity, length, ".PRG", 1,
                  status);
      name = std::string(trim_blanks(name));
      if (status < 0 || name.empty()) return -1;
      if (find_file_ignoring_case("", name)) {
        int answer = 0;
        ask_yes_no(session, 162, answer, 0);  // "Program file exists."
        if (answer != 1) continue;
      }
    }
    break;
  }
  if (!is_bare_name(name) || !may_write_output(session, name)) return -1;
  // The program is saved at the end of the run; trying the save now tells
  // at once when it cannot be made there. An existing program of this name
  // in another letter case is the one replaced.
  auto probe = std::make_unique<FileSave>(session);
  if (!probe->open(name)) {
    file_warning_box(session, kMsgNcOpenError, name);
    return -1;
  }
  run.units.nc_program_path = probe->target();
  run.nc_program_name = std::filesystem::path(probe->target()).filename().string();
  // Sub programs that follow the program's start go straight into this
  // save, which takes the program's final name at the end.
  if (session.post.sm.mpf_first_in_nc == 0) run.units.program = std::move(probe);
  return 0;
}

}  // namespace

bool same_file_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

bool may_write_output(Session& session, std::string_view name) {
  const PostRunState& run = session.post.run;
  if (!is_bare_name(name) || name.empty()) {
    show_error_text(
        session, "Output file name is not a bare name in the working folder: " + std::string(name));
    return false;
  }
  const auto taken = [&](std::string_view other) { return same_file_name(name, other); };
  const bool written = std::any_of(run.output_file_list.begin(), run.output_file_list.end(), taken);
  const bool input =
      taken(session.program.input_name) || taken(session.program.control_file_name) ||
      std::any_of(run.items.begin(), run.items.end(),
                  [&](const ControlItem& item) { return taken(item.payout_file_name); });
  if (written || input) {
    show_error_text(session,
                    "Not overwritten, the run has just written or read it: " + std::string(name));
    return false;
  }
  return true;
}

int open_run_input(Session& session, std::string& control_name) {
  PostRunState& run = session.post.run;
  std::string picked;
  if (run.batch == 1) {
    picked = upper_case(trim_blanks(control_name));
    session.program.control_file_name = picked;
    if (!exists_in_working_folder(picked)) {
      named_file_warning(session, 52, picked);
      return -1;
    }
    run.control_file_run = 1;
  } else if (choose_input(session, picked) < 0) {
    return -1;
  }
  session.program.input_name = picked;
  const std::string base = base_of(session.program.control_file_name);
  run.mpf_name = base;
  run.nc_program_name = base_of(picked) + ".PRG";
  if (run.control_file_run == 1 && run.machine_type == 2)
    text_window_write(session,
                      "Warning: read 3plane PP help topic, with multi-pay files can give errors");
  return 0;
}

bool start_sub_program_save(Session& session) {
  NcUnits& units = session.post.run.units;
  if (!units.sub_program_save) units.sub_program_save = std::make_unique<FileSave>(session);
  // Made beside the program under its name, the save takes its own name
  // when it is kept.
  if (!units.sub_program_save->open(units.nc_program_path)) {
    file_warning_box(session, kMsgNcOpenError, session.post.run.nc_program_name);
    return false;
  }
  // Behind the main program the lines go as the program takes them; a file
  // of their own takes them as written.
  units.sub_programs.attach(*units.sub_program_save, session.post.sm.mpf_first_in_nc == 1);
  return true;
}

int start_nc_output(Session& session) {
  PostRunState& run = session.post.run;
  if (open_nc_program(session) < 0) return -1;
  SM_PRGLIN(session, 8);
  if (nc_output_stopped(session)) return -1;
  NcUnits& units = run.units;
  units.start_positions.open();
  units.main_program.open();
  if (units.program) {
    units.program->write(units.program_start);
    units.sub_programs.attach(*units.program, true);
  } else if (!start_sub_program_save(session)) {
    return -1;
  }
  session.mandrel.mandrel_file_name.clear();
  run.item_repeats = 1;
  run.pay_item_index = 0;
  return 0;
}

int open_control_file(Session& session, RecordReader& control) {
  return read_item_count(session, control);
}

}  // namespace wyndra
