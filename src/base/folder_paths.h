#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wyndra {

struct Session;

// The path of a file of the program folder (settings, language files, help).
std::string program_file_path(const Session& session, std::string_view name);

// A bare name names a file in one folder: no path separator, no "..".
bool is_bare_name(std::string_view name);

// The file called name in folder: the exact name first, else the one file
// whose name matches ignoring case (files made on Windows mix ".PAY" and
// ".pay"). nullopt when neither exists.
std::optional<std::string> find_file_ignoring_case(const std::string& folder,
                                                   std::string_view name);

}  // namespace wyndra
