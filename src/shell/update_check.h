#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wyndra {

struct Session;

// What the update page announces: every "Version_" entry in page order.
struct AnnouncedVersions {
  std::vector<double> versions;         // entries read as numbers, as 9.40 or 10.1
  std::vector<std::string> unreadable;  // the four characters of entries that are no number
};

// Finds every "Version_" of the page and reads the four characters after it.
AnnouncedVersions scan_update_page(std::string_view page);

// A version as the program numbers its own: 9.31 is 931.
int version_number(double version);

// The host part of a web address, as "wyndra.example" of
// "https://wyndra.example/updates.html".
std::string address_host(std::string_view address);

// "Check for updates": downloads the update page, reports the running and the
// latest announced version, says whether the program is up to date and offers
// the help page on updates.
void check_for_updates(Session& session);

}  // namespace wyndra
