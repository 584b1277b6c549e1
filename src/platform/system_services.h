#pragma once

#include <optional>
#include <string>

#include "platform/geometry.h"

namespace wyndra::platform {

struct DateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int day_of_week = 0;  // 0 Sunday .. 6 Saturday
};

// Clock, sleep, user, screen and window placement: everything that depends on
// the machine or on time, injectable so that tests run instantly.
class SystemServices {
 public:
  virtual ~SystemServices() = default;
  virtual DateTime local_time() = 0;
  virtual double monotonic_seconds() = 0;
  virtual void sleep_ms(int milliseconds) = 0;
  virtual std::string user_name() = 0;
  virtual std::optional<std::string> environment(const std::string& name) = 0;
  virtual Size screen_size() = 0;
  virtual std::optional<Rect> window_rect(WindowId window) = 0;
  virtual void set_window_rect(WindowId window, const Rect& rect) = 0;
  virtual void beep(int frequency_hz, int duration_ms) = 0;
};

}  // namespace wyndra::platform
