#include "base/text_editor.h"

#include "base/session.h"
#include "base/warnings.h"

namespace wyndra {

// The text editor for a file: $VISUAL, else $EDITOR (its words as the
// program and its options), else xdg-open.
std::vector<std::string> editor_command(Session& session, const std::string& file) {
  std::vector<std::string> argv;
  auto& system = session.host.system();
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const auto value = system.environment(variable);
    if (!value) continue;
    std::size_t start = 0;
    while (start < value->size()) {
      const auto begin = value->find_first_not_of(" \t", start);
      if (begin == std::string::npos) break;
      const auto end = value->find_first_of(" \t", begin);
      argv.push_back(value->substr(begin, end - begin));
      start = end == std::string::npos ? value->size() : end;
    }
    if (!argv.empty()) break;
  }
  if (argv.empty()) argv.push_back("xdg-open");
  argv.push_back(file);
  return argv;
}

void view_in_text_editor(Session& session, const std::string& file) {
  const std::vector<std::string> argv = editor_command(session, file);
  const int status = session.host.processes().start(argv, true);
  // xdg-open ends with a non-zero status when it has no program for the file.
  if (status != -1 && (argv.front() != "xdg-open" || status == 0)) return;
  show_error_text(session, "No text editor could be started for " + file +
                               ". Set VISUAL or EDITOR to the name of an editor (as in "
                               "EDITOR=gedit), or install xdg-utils.");
}

}  // namespace wyndra
