/*
 * Turns messages and values into lines of the text window, fills numbers into templates, and
 * deletes and copies files. Templates and numbered messages take their values through write_field,
 * which holds the result to one record of at most 80 characters; its callers pad or trim what it
 * gives. Catalogue messages travel as 16-bit units through write_unit_line, plain text as bytes
 * through text_window_write. Failed window writes and copies share one slot, pending_os_error:
 * set_os_error fills it and cc_GetLastError logs and empties it, so a second failure before that
 * call replaces the first.
 */
#include "base/text_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/session.h"

namespace wyndra {
namespace {

constexpr std::size_t kFieldWidth = 80;

// The value written under the format into an 80-character field, without the
// field's blank padding; nullopt when the format cannot write it or the result
// is longer than the field or spans records.
template <class T>
std::optional<std::string> write_field(std::string_view format, const T& value) {
  const auto compiled = EditFormat::compile(format);
  if (!compiled) return std::nullopt;
  std::string field;
  if (!(*compiled)(field, value)) return std::nullopt;
  if (field.size() > kFieldWidth || field.find('\n') != std::string::npos) return std::nullopt;
  return field;
}

std::string_view trim_trailing_blanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool ends_with_crlf(std::u16string_view units) {
  return units.size() >= 2 && units[units.size() - 2] == u'\r' && units.back() == u'\n';
}

// Writes the units as one line of the text window: as they stand when they
// end in CR LF, otherwise followed by CR, LF and one NUL unit.
void write_unit_line(Session& session, std::u16string units) {
  if (!ends_with_crlf(units)) units.append(u"\r\n", 2).push_back(u'\0');
  if (!session.host.text_window().write_units(units)) set_os_error(session, EIO);
}

template <class T>
void console_msg_value(Session& session, int n, std::string_view format, int width,
                       const std::optional<T>& value) {
  if (!value || width < 0) return;
  std::optional<std::string> number = write_field(format, *value);
  // A value the format cannot write leaves the field blank, and the line still goes out; a number
  // longer than width keeps its first width characters.
  std::string field = number ? *number : std::string();
  field.resize(static_cast<std::size_t>(width), ' ');

  std::u16string text = get_message_text(session, n);
  // Padded to exactly 80 units, the text can be indexed freely below, and the first NUL marks its
  // end.
  text.resize(kFieldWidth, u'\0');
  std::size_t match = std::u16string::npos;
  for (std::size_t i = 0; i < kFieldWidth && text[i] != u'\0'; ++i) {
    if (i + 2 < kFieldWidth && text[i] == u'x' && text[i + 1] == u'x' && text[i + 2] == u'x') {
      match = i;
      break;
    }
  }
  if (match == std::u16string::npos) return;
  // 0-based match i is position i + 1; the line runs to position i + 1 + width.
  const std::size_t length = match + 1 + static_cast<std::size_t>(width);
  // With "xxx" at index 10 and width 5 the value fills units 10 to 14, unit 15 of the message is
  // kept and the line is cut to 16 units. At index 75 it would need 81 units, so nothing is
  // written.
  if (length > kFieldWidth) return;
  for (int k = 0; k < width; ++k)
    text[match + k] = static_cast<unsigned char>(field[static_cast<std::size_t>(k)]);
  text.resize(length);
  write_unit_line(session, std::move(text));
}

template <class T>
std::string fill_xxx(std::string_view text, std::string_view format, const T& value) {
  // Searching from both ends also covers a run longer than three: "xxxxx" gives 0 and 2, so all
  // five characters are replaced.
  const std::size_t first = text.find("xxx");
  const std::size_t last = text.rfind("xxx");
  const std::string_view content = trim_trailing_blanks(text);
  const std::optional<std::string> field = write_field(format, value);
  // The template given back here keeps its trailing blanks; a filled one loses them.
  if (!field || first == std::string_view::npos || content.empty()) return std::string(text);
  std::string result(text.substr(0, first));
  result += trim_trailing_blanks(*field);
  if (last + 3 < content.size()) result += content.substr(last + 3);
  return result;
}

template <class T>
std::string to_cstring(const T& value, std::string_view format) {
  const std::optional<std::string> field = write_field(format, value);
  std::string result = field ? std::string(trim_trailing_blanks(*field)) : std::string("error!");
  // The NUL is part of the string, so "12" comes back with a size of 3.
  result.push_back('\0');
  return result;
}

}  // namespace

void text_window_write(Session& session, std::string_view text) {
  if (text.empty() || text.front() == '\0') return;
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return;
  text.remove_prefix(start);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);

  // An error left by an earlier call is logged first, since a failed write below would overwrite
  // it; the call after the write logs this line's own.
  cc_GetLastError(session);
  std::string line(text);
  if (!(line.size() >= 2 && line.ends_with("\r\n"))) line += "\r\n";
  if (!session.host.text_window().write_bytes(line)) set_os_error(session, EIO);
  cc_GetLastError(session);
}

void console_write_msg(Session& session, int n) {
  if (n <= 0) return;
  std::u16string text = get_message_text(session, n);
  text.resize(kFieldWidth, u'\0');
  const auto& lengths = session.program.catalogue.message_lengths;
  const int length =
      n < static_cast<int>(lengths.size()) ? lengths[static_cast<std::size_t>(n)] : 0;
  // A stored length cuts the line, at 80 units at most; without one all 80 units go out, NUL
  // padding included.
  if (length > 0) text.resize(std::min<std::size_t>(static_cast<std::size_t>(length), kFieldWidth));
  write_unit_line(session, std::move(text));
}

void console_msg_int(Session& session, int n, std::string_view format, int width,
                     std::optional<int> value) {
  console_msg_value(session, n, format, width, value);
}

void console_msg_real(Session& session, int n, std::string_view format, int width,
                      std::optional<double> value) {
  console_msg_value(session, n, format, width, value);
}

std::string real_for_text(std::string_view format, double value) {
  const std::optional<std::string> field = format_real(format, value);
  // Under "(F6.2)" the value 12345.678 needs eight characters, comes back as asterisks and goes to
  // readable_real instead.
  if (field && field->find('*') == std::string::npos) return *field;
  return readable_real(value, 3);
}

std::string fill_xxx_int(std::string_view text, std::string_view format, int value) {
  return fill_xxx(text, format, value);
}

std::string fill_xxx_real(std::string_view text, std::string_view format, double value) {
  return fill_xxx(text, format, value);
}

std::string int_to_cstring(int value, std::string_view format) {
  return to_cstring(value, format);
}

std::string real_to_cstring(double value, std::string_view format) {
  return to_cstring(value, format);
}

void set_os_error(Session& session, int error_code) {
  session.program.pending_os_error = error_code;
}

void cc_GetLastError(Session& session) {
  const int code = session.program.pending_os_error;
  if (code == 0) return;
  const char* text = std::strerror(code);
  // Cleared before the log is looked at, so with the log closed the code is dropped, not kept for
  // later.
  session.program.pending_os_error = 0;
  auto& log = session.program.log;
  if (!log.is_open()) return;
  log.write_line("cc_GetLastError error code: " + std::to_string(code));
  if (text && *text) log.write_line(text);
}

void os_delete_file(Session&, std::string_view name, int n, int& status) {
  // A negative n counts as 0 and one past the end as the whole name; blanks within the first n
  // characters stay part of the path.
  const std::size_t count =
      std::min<std::size_t>(n < 0 ? 0 : static_cast<std::size_t>(n), name.size());
  const std::string path(name.substr(0, count));
  status = 0;
  // unlink() goes by the permissions of the directory, not of the file, so the file's write bits
  // need a check of their own.
  struct stat info {};
  // A file without write permission counts as read-only: deleting it is refused.
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0) {
    status = -1;
    return;
  }
  // Any other failure (the file did not exist) is cleared, not logged.
  if (::unlink(path.c_str()) != 0 && (errno == EACCES || errno == EPERM)) status = -1;
}

void os_copy_file(Session& session, std::string_view source, std::string_view target, int& status) {
  // Failure is assumed until commit() succeeds, so the early returns need not set it.
  status = -1;
  const std::string from(trim_trailing_blanks(source));
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    set_os_error(session, errno);
    return;
  }
  // The copy replaces the target only once it is whole.
  FileSave out(session);
  if (!out.open(std::string(trim_trailing_blanks(target)))) {
    ::close(fd);
    set_os_error(session, out.error());
    return;
  }
  char chunk[1 << 16];
  ssize_t n = 0;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) out.write({chunk, static_cast<std::size_t>(n)});
  // errno is saved before close(), which may change it.
  const int read_error = n < 0 ? errno : 0;
  ::close(fd);
  // Returning without commit() keeps a partly read source from replacing the target.
  if (read_error != 0) {
    set_os_error(session, read_error);
    return;
  }
  if (!out.commit()) {
    set_os_error(session, out.error());
    return;
  }
  status = 0;
}

std::string int_to_text(int value) {
  return std::to_string(value);
}

}  // namespace wyndra
