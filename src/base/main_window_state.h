#pragma once

#include <array>
#include <string>

#include "base/pick_request.h"
#include "platform/geometry.h"
#include "platform/menu_model.h"

namespace wyndra {

// The main window, its menu bar and the text window as the shell keeps them.
struct MainWindowState {
  std::string window_title;  // "Wyndra" and the version number in four characters

  // Date and time at start-up: year, month, day, minutes from UTC, hour,
  // minute, second, millisecond; and the same as date, time and zone texts.
  std::array<int, 8> clock_values{};
  std::string clock_date;   // CCYYMMDD
  std::string clock_time;   // hhmmss.sss
  std::string clock_zone;   // +hhmm
  float start_seconds = 0;  // time of day at start in seconds

  // The menu bar; main_menu_made stays false until the first build.
  platform::MenuBar main_menu;
  bool main_menu_made = false;

  platform::Rect client_rect;  // client area of the main window
  PickRequest pick_request;

  bool text_window_open = false;
  platform::Rect console_rect;  // the text window's place at start

  // The maker's update page; downloaded by "Check for updates".
  std::string update_page_address = "https://wyndra.example/updates.html";
};

}  // namespace wyndra
