#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wyndra {

struct Session;

// Writes an 8-bit text as one line of the text window: leading and trailing
// blanks (and trailing NULs) dropped, CR LF added unless the text ends in it.
void text_window_write(Session& session, std::string_view text);
// Writes catalogue message n as one line; n <= 0 writes nothing.
void console_write_msg(Session& session, int n);
// Writes message n with the value, written under the format into a field of
// width characters, over the first "xxx" of its text. An absent value, a
// message without "xxx" or a number running past unit 80 writes nothing.
void console_msg_int(Session& session, int n, std::string_view format, int width,
                     std::optional<int> value);
void console_msg_real(Session& session, int n, std::string_view format, int width,
                      std::optional<double> value);

// Replaces the stretch from the first "xxx" to the end of the last "xxx" of
// the template by the value written under the format. A bad format, a blank
// template or one without "xxx" gives the template back unchanged.
std::string fill_xxx_int(std::string_view text, std::string_view format, int value);
std::string fill_xxx_real(std::string_view text, std::string_view format, double value);

// A real written under the format for a line of the text window; one too
// wide for the format's field is written whole (readable_real, three
// decimals), not as asterisks.
std::string real_for_text(std::string_view format, double value);

// The value written under the format without trailing blanks, followed by one
// NUL; "error!" and NUL when it cannot be written.
std::string int_to_cstring(int value, std::string_view format);
// The value written with "(I0)": its digits, with "-" before a negative
// value, and nothing else ("0" for zero).
std::string int_to_text(int value);
std::string real_to_cstring(double value, std::string_view format);

// Logs the pending OS error code with its system text, and clears it.
void cc_GetLastError(Session& session);
// Records a failed OS call's errno as the pending OS error.
void set_os_error(Session& session, int error_code);

// Deletes the file named by the first n characters of name. status -1 when
// access was refused, 0 otherwise (also when the file did not exist).
void os_delete_file(Session& session, std::string_view name, int n, int& status);
// Copies source to target, replacing target once the copy is whole. status 0
// on success, else -1 with the OS error left pending and target as it was.
void os_copy_file(Session& session, std::string_view source, std::string_view target, int& status);

}  // namespace wyndra
