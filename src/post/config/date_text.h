#pragma once

#include <string>

#include "platform/system_services.h"

namespace wyndra {

struct Session;

// The 20-character stamp "DD-MON-YY   hh:mm:ss" of an instant; "***" stands
// for a month outside 1..12.
std::string date_text(const platform::DateTime& when);
// The stamp of the system's local date and time now.
std::string date_text(Session& session);

}  // namespace wyndra
