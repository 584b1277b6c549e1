#include "mandrel/iges_command.h"

#include <string>

#include "base/higher_layers.h"
#include "base/question_dialog.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "mandrel/mandrel_commands.h"
#include "mandrel/mandrel_reader.h"
#include "mandrel/mandrel_writer.h"

namespace wyndra {
namespace {

constexpr int kIgesFileKind = 34;
constexpr int kNameCapacity = 80;
constexpr int kIgesHelpTopic = 33;
constexpr int kYes = 1;
constexpr int kNoLengthCheck = -99;

constexpr int kSections = 1;
constexpr int kAxisymmetric = 3;
constexpr int kDuctSpine = 4;

int ask_search_mode(Session& session) {
  int answer = 0;
  ask_yes_no(session, 534, answer, kIgesHelpTopic);
  if (answer == kYes) {
    console_write_msg(session, 534);
    return kAxisymmetric;
  }
  ask_yes_no(session, 535, answer, kIgesHelpTopic);
  if (answer == kYes) {
    console_write_msg(session, 535);
    return kSections;
  }
  console_write_msg(session, 686);
  return kDuctSpine;
}

}  // namespace

void iges_import_command(Session& session) {
  int status = kNoLengthCheck;
  cc_GetLastError(session);
  std::string file_name;
  int name_length = 0;
  select_file(session, kIgesFileKind, 1, file_name, kNameCapacity, name_length, ".igs", 0, status);
  if (status != 0 || name_length <= 0) return;
  const std::string report_name = "wyndra_iges_import_report.txt";

  const int mode = ask_search_mode(session);
  cc_GetLastError(session);
  auto& mandrel = session.mandrel;
  mandrel.NOPNT = 0;
  iges_point_import(session, file_name, report_name, mode, status);
  const bool imported = mandrel.NOPNT > 0;
  bool written = false;
  if (imported && mode != kSections) {
    int ask_name = 1;
    written = write_mnd(session, ask_name, mode == kAxisymmetric ? 1 : 4);
  }
  cc_GetLastError(session);
  if (status != 0) return;

  // An import that found no point, or whose file was not saved, leaves
  // nothing to edit or draw: the file named before is not the import's.
  if (mode == kAxisymmetric && written) {
    mandrel_xr_entry(session, 3);
  } else if (mode == kDuctSpine && written) {
    // Only a spine this import wrote is read back: without one (none
    // imported, or its save failed) the file named before would be drawn as
    // if it were the import's result.
    int read_status = 0;
    int ask_name = 0;
    read_mnd(session, 0, ask_name, read_status);
    if (read_status == 0) draw_mandrel_outline(session);
  }
}

}  // namespace wyndra
