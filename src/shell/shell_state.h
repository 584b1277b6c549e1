#pragma once

#include <string>

#include "shell/log_file.h"

namespace wyndra {

// The shell's shared state: set by the shell, read everywhere.
struct ShellState {
  double program_version = 9.31;
  int program_version_no = 931;
  std::string exe_path;
  std::string program_folder;  // with no trailing separator
  std::string log_path;
  std::string user_name;
  std::string about_text;
  std::string length_unit_name = "MM";
  bool inch_units = false;
  double pi_value = 3.14159265358979;
  double start_time = 0;  // monotonic seconds at start-up

  LogFile log;  // channel 77
  // The pending OS error (an errno value) that cc_GetLastError sweeps into
  // the log; set by the system's own OS calls when they fail.
  int pending_os_error = 0;
};

}  // namespace wyndra
