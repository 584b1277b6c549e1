#pragma once

#include <string>

namespace wyndra::platform {

class Downloader {
 public:
  virtual ~Downloader() = default;
  // Fetches url into the file path. False on any failure (no file is left then).
  virtual bool download(const std::string& url, const std::string& path) = 0;
};

// The libcurl download shared by the hosts.
bool curl_download(const std::string& url, const std::string& path);

}  // namespace wyndra::platform
