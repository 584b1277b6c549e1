#pragma once

#include <span>
#include <string>
#include <string_view>

namespace wyndra {

struct Session;
class RecordReader;

// Stores a line "$KEY=value" in reapay_vars: an existing key takes the new
// line only when replace is 1. Lines without "$" in column 1 or without "="
// are ignored; a line is cut to 80 characters. When all 40 entries are in
// use a new key replaces entry 40 and the log says so.
void store_header_line(Session& session, std::string_view line, int replace);

// Fill the "xxx" run of a template such as "$BAND-PAT-NO=xxxxxx" with the
// value written under the edit format, and store the line.
void pay_var_set_int(Session& session, int replace, std::string_view templ, std::string_view format,
                     int value);
void pay_var_set_real(Session& session, int replace, std::string_view templ,
                      std::string_view format, double value);

// Reads the "$" lines at the channel's position (storing them when
// header_var_add_flag is 1, the first value of a key winning) and steps back
// over the first other line, which is read next. status: 0 at such a line,
// -1 at the end of the file, 1 on a read error.
void read_pay_vars(Session& session, RecordReader& channel, int& status);

// Looks the key (without "$" and "=") up. status 0 when found and converted,
// -1 when absent or empty, else the number conversion's status. The value is
// cleared first. Integers are the real value rounded half away from zero;
// texts are the value's first 30 characters, trimmed.
void get_reapay_var(const Session& session, std::string_view key, int& status, double& value);
void get_reapay_var(const Session& session, std::string_view key, int& status, int& value);
void get_reapay_var(const Session& session, std::string_view key, int& status, std::string& value);

// The key looked up among the given "$" lines instead of the stored entries.
void get_header_var(std::span<const std::string> lines, std::string_view key, int& status,
                    int& value);

// The band pattern mode of "BAND-PAT-MODE": 0, 1 or 2; 2 when flag is not 1,
// when the key is absent or not a number, or when its value is out of range.
int get_band_pattern_mode(const Session& session, int flag);

}  // namespace wyndra
