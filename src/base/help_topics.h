#pragma once

#include <optional>
#include <string_view>

namespace wyndra {

struct Session;

inline constexpr int kHelpTopicCount = 124;

// The page of help topic n; "contents.htm" for a number outside 1..124.
std::string_view help_page_name(int topic);

// Opens the page of a help topic with the desktop's program for it: from the
// web help address when web help is on and that can be started, else from
// the help folder beside the program, at the anchor when one is given. A page
// that cannot be shown is reported with the folder it was looked for in.
void show_help_topic(Session& session, int topic,
                     std::optional<std::string_view> anchor = std::nullopt);

}  // namespace wyndra
