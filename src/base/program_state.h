#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/common_dialog_state.h"
#include "base/log_file.h"
#include "base/main_window_state.h"
#include "base/view_2d_state.h"

namespace wyndra {

class SaveGroup;
class UnattendedRun;

inline constexpr int kHeaderVarCapacity = 40;  // entries of reapay_vars
inline constexpr int kHeaderVarLength = 80;    // characters of one entry

// What the whole program shares: its folder and version, the log, the
// catalogue, the common dialogs' state, the units and the main window. Set at
// start-up, read everywhere.
struct ProgramState {
  double program_version = 9.31;
  int program_version_no = 931;
  std::string exe_path;
  std::vector<std::string> arguments;  // the command line, arguments[0] the program
  std::string program_folder;          // with no trailing separator
  // Where the program writes its own files (the log, winpos.txt): the program
  // folder, or the user's state folder when the program folder is read-only.
  std::string writable_folder;
  std::string log_path;
  std::string user_name;
  std::string about_text;
  std::string length_unit_name = "MM";
  bool inch_units = false;
  double pi_value = 3.14159265358979;
  double start_time = 0;  // monotonic seconds at start-up

  LogFile log;  // channel 77
  CatalogueState catalogue;
  ValuePrompt value_prompt;
  QuestionState question;
  // The working folder as the file chooser last saw it.
  std::string current_folder;
  int current_folder_length = 0;
  int web_help = 0;  // 1: help pages open from the web help address first
  std::string web_help_address = "https://wyndra.example/help/html/";
  MainWindowState window;  // main window, menu bar, text window, update page
  // The pending OS error (an errno value) that cc_GetLastError sweeps into
  // the log; set by the system's own OS calls when they fail.
  int pending_os_error = 0;
  // The saves of the command in work that stand or fall together (FileSave).
  SaveGroup* save_group = nullptr;
  // The batch in work, while one runs: its warnings open no box.
  UnattendedRun* unattended = nullptr;
  // 1 when the machine configuration asks for silent warnings ("$BEEP-OFF").
  int beep_off = 0;

  // Payout header variables: lines "$KEY=value", entries 1..reapay_count in
  // use. Each entry holds its significant characters only (at most 80), so
  // its size is its used length. The mandrel and payout readers fill them,
  // the payout writer and the post-processor read them.
  std::array<std::string, kHeaderVarCapacity> reapay_vars;
  int reapay_count = 0;
  int header_var_add_flag = 0;  // 1 = read_pay_vars stores the lines it reads
  // The "$" lines the last read_pay_vars read from its file, stored or not
  // (emptied by the mandrel reader before each file).
  std::vector<std::string> header_lines_read;

  // What the main window shows: 1 X,R editor, 2 fibre path, 3 payout
  // creation, 4 payout viewing, 5 post-processing, 6 edge winding.
  int display_mode = 0;
  int opengl_on = 0;  // 1 = the 3D window is in use
  View2dState view_2d;

  // The current files other than the mandrel's, bare names: the fibre path
  // (at most 30 characters), the payout, the design's parameter file, and
  // the post-processor's picked input (upper case) and control file.
  std::string fibre_file_name;
  std::string payout_file_name;
  std::string design_file_name;
  std::string input_name;
  std::string control_file_name;
  // The kind of winding in work (13 joining path, 15 general, ...).
  int winding_type = 0;
};

}  // namespace wyndra
