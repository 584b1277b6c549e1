#include "base/named_file_warnings.h"

#include <filesystem>
#include <string>

#include "base/catalogue.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/session.h"
#include "base/warnings.h"
#include "platform/text_encoding.h"

namespace wyndra {

std::string file_warning_text(const Session& session, int n, std::string_view name) {
  std::string text = platform::utf8_to_latin1(get_message_utf8(session, n));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (!name.empty()) {
    text += ' ';
    text += name;
  }
  return text;
}

void named_file_warning(Session& session, int n, std::string_view name) {
  // A command with no file named yet says the message alone.
  if (name.empty()) return warning_box_by_number(session, n);
  file_warning_box(session, n, name);
}

void payout_file_warning(Session& session, int n) {
  named_file_warning(session, n, session.program.payout_file_name);
}

void fibre_file_warning(Session& session, int n) {
  named_file_warning(session, n, session.program.fibre_file_name);
}

void scratch_file_warning(Session& session, int n, std::string_view path) {
  if (!path.empty()) return file_warning_box(session, n, path);
  file_warning_box(session, n, scratch_folder());
}

void payout_channel_warning(Session& session, int n, const FileSave& channel) {
  // A scratch file is made in the temporary folder by its full path. A
  // payout saved there by its path is named by that path as well, which
  // names it as surely.
  const auto folder_of = [](const std::string& path) {
    return std::filesystem::path(path).lexically_normal().parent_path();
  };
  if (folder_of(channel.target()) == folder_of(scratch_folder() + "/scratch"))
    return scratch_file_warning(session, kMsgFileWriteError, channel.target());
  payout_file_warning(session, n);
}

}  // namespace wyndra
