#pragma once

#include <functional>

#include "platform/downloader.h"
#include "platform/processes.h"
#include "platform/system_services.h"

class QWidget;

namespace wyndra::platform::qt {

// Programs started with posix_spawnp: no shell, arguments as a vector.
class QtProcesses : public Processes {
 public:
  int start(const std::vector<std::string>& argv, bool wait) override;
};

// Clock, user, environment, screen and the top-level windows' frames.
class QtSystem : public SystemServices {
 public:
  // window gives the top-level widget of a window, or nullptr when it is not open.
  explicit QtSystem(std::function<QWidget*(WindowId)> window) : window_(std::move(window)) {}
  DateTime local_time() override;
  double monotonic_seconds() override;
  void sleep_ms(int milliseconds) override;
  std::string user_name() override;
  std::optional<std::string> environment(const std::string& name) override;
  Size screen_size() override;
  std::optional<Rect> window_rect(WindowId window) override;
  void set_window_rect(WindowId window, const Rect& rect) override;
  void beep(int frequency_hz, int duration_ms) override;

 private:
  std::function<QWidget*(WindowId)> window_;
};

class QtDownloader : public Downloader {
 public:
  bool download(const std::string& url, const std::string& path) override {
    return curl_download(url, path);
  }
};

}  // namespace wyndra::platform::qt
