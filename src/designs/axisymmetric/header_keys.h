#pragma once

#include <string_view>

namespace wyndra {

struct Session;

// Stores "KEY=value" in the payout header variables, replacing the key, with
// the value written under the edit format and left-adjusted: the post-processor
// puts header values into NC templates as they stand.
void set_header_real(Session& session, std::string_view key, std::string_view format, double value);
void set_header_int(Session& session, std::string_view key, std::string_view format, int value);

}  // namespace wyndra
