#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "analysis/analysis_commands.h"
#include "analysis/material_database.h"
#include "analysis/material_dialogs.h"
#include "analysis/material_text.h"
#include "analysis/workbook.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/question_dialog.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

constexpr std::string_view kWorkbookName = "wyndra_material_data.xls";
constexpr std::string_view kCsvName = "wyndra_material_data.csv";
constexpr std::string_view kSheetName = "wyndra_material_data";
constexpr int kMsgNewMaterial = 475;
constexpr int kNo = 2;
constexpr std::size_t kWorkingFolderLimit = 160;

// The database file of this name: in the working folder, else in the program
// folder, with the messages of each look. nullopt when neither has it. A
// working folder whose path is longer than the system reports is passed
// over for the program folder. A look that another one follows (the
// workbook's, before the CSV file's) says nothing when it finds nothing, so
// that the two failed looks are told once.
std::optional<std::string> locate_database(Session& session, std::string_view name,
                                           bool another_follows) {
  std::error_code ec;
  const std::string working = std::filesystem::current_path(ec).string();
  if (!ec && working.size() <= kWorkingFolderLimit) {
    if (const auto found = find_file_ignoring_case(working, name)) {
      text_window_write(session, "Opening working folder Database");
      text_window_write(session, working);
      return found;
    }
  }
  const auto installed = find_file_ignoring_case(session.program.program_folder, name);
  if (!installed && another_follows) return std::nullopt;
  text_window_write(session, "Error opening working folder database");
  if (installed) {
    text_window_write(session, "Opening Install Folder Database");
    return installed;
  }
  text_window_write(session, "Error opening Install Folder database");
  return std::nullopt;
}

// Neither database file in either folder (a fresh install): one message that
// names the files and the folders looked in.
void report_missing_database(Session& session) {
  std::error_code ec;
  std::string working = std::filesystem::current_path(ec).string();
  if (ec) working = "(unknown)";
  show_error_text(session, "No material database found: looked for " + std::string(kCsvName) +
                               " and " + std::string(kWorkbookName) + " in the working folder " +
                               working + " and in the program folder " +
                               session.program.program_folder +
                               ". Put the database in one of these folders.");
}

// Allocates the table for the counted records and the spare ones; false when
// it cannot be had.
bool allocate_table(MaterialDatabase& database) {
  database.table.clear();
  database.table.shrink_to_fit();
  const auto count = static_cast<std::size_t>(database.material_count);
  if (count > database.max_records) return false;
  try {
    database.table.resize(count + kMaterialSpareRecords);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

// Reads the open database in its two passes: count, allocate, store.
// false when the table could not be allocated (nothing is then loaded).
bool load_open_database(Session& session, bool use_workbook) {
  MaterialDatabase& database = session.analysis.materials;
  int done = 0;
  database.material_count = 0;
  do read_material_record(session, use_workbook, done, 0);
  while (done == 0);
  if (!allocate_table(database)) {
    database.table.clear();
    database.material_count = 0;
    return false;
  }
  if (!use_workbook) {
    // Reopen for the storing pass: the reader reads forwards only.
    auto reader = std::make_unique<RecordReader>();
    const std::string path = database.csv_path;
    if (!reader->open(path)) reader.reset();
    database.csv_file = std::move(reader);
  }
  database.material_count = 0;
  do read_material_record(session, use_workbook, done, 1);
  while (done == 0);
  return true;
}

// A database column as a real: status -1 for a blank field, 1 for one that
// is not a number (the value is then 0), 0 otherwise.
double convert_column(std::string_view text, int& status) {
  text = without_trailing_blanks(text);
  double value = 0.0;
  switch (parse_free_form(text, value)) {
    case ReadStatus::ok:
      status = 0;
      return value;
    case ReadStatus::end_of_file:
      status = -1;
      return 0.0;
    case ReadStatus::error:
      break;
  }
  status = 1;
  return 0.0;
}

// Moves the chosen resin and fibre into the current material, with the
// defaults for what was not chosen. The status is the last failed
// conversion's, 0 when every field converted.
int transfer_choice(Session& session) {
  const MaterialDatabase& database = session.analysis.materials;
  MaterialData& m = session.payout.material_data;
  int status = 0;
  const auto convert = [&status](const MaterialRecord& record, char column) {
    int field_status = 0;
    const double value = convert_column(record.column(column), field_status);
    if (field_status != 0) status = field_status;
    return value;
  };
  const auto chosen = [&database](int index, int kind) -> const MaterialRecord* {
    if (index < 1 || index > database.material_count) return nullptr;
    const MaterialRecord* record = database.record(index);
    return record && record->kind == kind ? record : nullptr;
  };

  text_window_write(session, "-");
  const MaterialRecord* resin = chosen(database.selected_resin, kResin);
  if (!resin) {
    text_window_write(session, "No Resin Data Set!");
    m.resin_density = 1.0;
  } else {
    text_window_write(session, "Resin Data:");
    text_window_write(session, resin->name());
    m.resin_density = convert(*resin, 'E');
    m.resin_name = without_trailing_blanks(resin->name());
    m.resin_type = without_trailing_blanks(resin->column('B'));
  }

  text_window_write(session, "-");
  const MaterialRecord* fibre = chosen(database.selected_fibre, kFibre);
  if (!fibre) {
    text_window_write(session, "No Fibre Data Set!");
    m.fibre_data_set = 0;
    m.num_rovings = 1;
    m.fibre_volume_percent = 50.0;
    m.fibre_mass_percent = 50.0;
    m.roving_width = 3.0;
    m.fibre_tex = 1200.0;
    m.fibre_density = 2.4;
    // A resin chosen keeps its own density.
    if (!resin) m.resin_density = 1.2;
    return status;
  }
  text_window_write(session, "Fibre Data:");
  text_window_write(session, fibre->name());
  m.fibre_tex = convert(*fibre, 'D');
  m.fibre_density = convert(*fibre, 'E');
  m.roving_width = convert(*fibre, 'K');
  m.fibre_name = without_trailing_blanks(fibre->name());
  m.fibre_type = without_trailing_blanks(fibre->column('B'));
  m.num_rovings = 1;
  m.fibre_data_set = 1;
  m.fibre_volume_percent = 50.0;
  m.fibre_mass_percent = 50.0;
  return status;
}

enum class Step { load, choose, finish, done };

// Steps 2 and 3 of a run: what comes before loading.
Step first_step(Session& session, int mode) {
  const MaterialDatabase& database = session.analysis.materials;
  if (session.payout.material_data.fibre_data_set == 1 && mode == 1) {
    int answer = 0;
    ask_yes_no(session, kMsgNewMaterial, answer, 0);
    if (answer == kNo) return Step::finish;
    return database.material_count > 0 ? Step::choose : Step::load;
  }
  if (database.material_count > 0) return mode == 2 ? Step::done : Step::choose;
  return Step::load;
}

}  // namespace

void select_materials(Session& session, int mode, int& status) {
  MaterialDatabase& database = session.analysis.materials;
  bool workbook_found = false;
  for (const bool use_workbook : {true, false}) {
    status = 0;
    Step step = first_step(session, mode);
    if (step == Step::done) return;
    if (step == Step::load) {
      const auto path =
          locate_database(session, use_workbook ? kWorkbookName : kCsvName, use_workbook);
      if (!path) {
        if (use_workbook) continue;
        // A workbook that was there but could not be read has said so.
        if (!workbook_found) report_missing_database(session);
        status = -1;
        return;
      }
      if (use_workbook) workbook_found = true;
      if (use_workbook) {
        int open_status = 0;
        workbook_open(session, *path, open_status);
        if (open_status != 0) continue;
        workbook_get_worksheet(session, kSheetName, open_status);
        if (open_status != 0) {
          show_error_text(session, " Unable to get WORKSHEET object");
          show_error_text(session, "TAB: " + std::string(kSheetName));
          workbook_release(session);
          continue;
        }
      } else {
        database.csv_path = *path;
        database.csv_file = std::make_unique<RecordReader>();
        if (!database.csv_file->open(*path)) {
          database.csv_file.reset();
          text_window_write(session, "Error opening Install Folder database");
          status = -1;
          return;
        }
      }
      const bool loaded = load_open_database(session, use_workbook);
      if (use_workbook) {
        workbook_close(session, status);
        workbook_release(session);
      }
      database.csv_file.reset();
      if (!loaded) {
        text_window_write(session, "database allocation error");
        status = -2;
        return;
      }
      if (mode == 2) return;
      step = Step::choose;
    }
    if (step == Step::choose) {
      run_material_selection_dialog(session);
      status = transfer_choice(session);
    }
    run_winding_material_dialog(session);
    return;
  }
}

}  // namespace wyndra
