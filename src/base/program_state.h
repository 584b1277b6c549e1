#pragma once

#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/common_dialog_state.h"
#include "base/log_file.h"
#include "base/main_window_state.h"

namespace wyndra {

class SaveGroup;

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
};

}  // namespace wyndra
