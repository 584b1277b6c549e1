#pragma once

#include <string_view>

namespace wyndra {

struct Session;

// The status a routine of a subsystem not in this version returns.
inline constexpr int kUnavailableStatus = -1;

// Writes "<command> is not available in this version" to the text window and
// returns kUnavailableStatus, the answer of every command whose subsystem is
// not built yet.
int report_unavailable(Session& session, std::string_view command);

}  // namespace wyndra
