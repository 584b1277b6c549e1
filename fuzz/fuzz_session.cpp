/*
 * Sets up, for one input at a time, the scratch folder, the session and the scripted dialog
 * answers that a fuzz target runs with. The constructor empties the folder, makes it the working
 * folder and points the program's paths and log into it; the destructor closes the log and returns
 * to the saved folder. One folder serves the whole process, so a second live session would delete
 * the first one's files. The helpers at the end cut an input into views of the caller's bytes,
 * which must outlive them.
 */
#include "fuzz_session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/folder_paths.h"
#include "base/question_dialog.h"
#include "base/value_dialog.h"
#include "post/feed/feed_rate_dialog.h"
#include "shell/connect_layers.h"

namespace wyndra::fuzz {
namespace {

namespace fs = std::filesystem;

// The process's scratch folder, made at the first input and removed at exit.
const std::string& scratch_folder() {
  static const std::string folder = [] {
    fs::path path = fs::temp_directory_path() / ("wyndra_fuzz_" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id is cleared first.
    fs::remove_all(path);
    fs::create_directories(path);
    path = fs::canonical(path);
    // std::atexit takes a function without captures, so the path lives in a static, built before
    // the handler is registered and therefore destroyed after it runs.
    static const std::string removed_at_exit = path.string();
    std::atexit([] {
      std::error_code ec;
      fs::current_path(fs::temp_directory_path(), ec);
      fs::remove_all(removed_at_exit, ec);
    });
    return path.string();
  }();
  return folder;
}

// Empties the folder of what the last input left there.
void empty_folder(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
}

constexpr int kValueEntry = 1036;  // the field of "Enter Value"
constexpr int kNoButton = 2;       // of "Select Choice"
constexpr int kBandPatternList = 1046;

void answer_plainly(platform::Dialog& dialog) {
  using platform::id_cancel;
  using platform::id_ok;
  if (dialog.number() == kFeedRateDialog) {
    dialog.end(id_cancel);
    return;
  }
  if (dialog.number() == kChoiceDialog && dialog.find(kNoButton)) {
    dialog.user_click(kNoButton);
  } else {
    // Text of spaces alone counts as empty here.
    if (dialog.number() == kValueDialog && dialog.find(kValueEntry) &&
        dialog.text(kValueEntry).find_first_not_of(' ') == std::string::npos)
      dialog.user_set_text(kValueEntry, "0");
    if (const auto* list = dialog.find(kBandPatternList); list && !list->items.empty())
      dialog.user_select(kBandPatternList, 0);
    if (dialog.find(id_ok)) dialog.user_click(id_ok);
  }
  // A dialog that OK or No did not close is cancelled, so it cannot stay open.
  if (!dialog.ended()) dialog.end(id_cancel);
}

}  // namespace

void click_in_next_dialog(platform::fake::FakeHost& host, int id) {
  // The id is captured by value because the answer runs after this call has returned.
  host.dialog_host.queue([id](platform::Dialog& d) { d.user_click(id); });
}

void answer_dialogs_plainly(platform::fake::FakeHost& host, int count) {
  for (int k = 0; k < count; ++k) host.dialog_host.queue(answer_plainly);
}

FuzzSession::FuzzSession() : saved_cwd_(fs::current_path()) {
  const std::string& folder = scratch_folder();
  empty_folder(folder);
  fs::current_path(folder);
  auto& program = session.program;
  program.program_folder = folder;
  program.current_folder = folder;
  program.current_folder_length = static_cast<int>(folder.size());
  program.arguments = {folder + "/wyndra"};
  program.exe_path = folder + "/wyndra";
  program.log_path = folder + "/wyndra.log";
  // Opened only after the folder was emptied, which would otherwise delete the new log.
  program.log.open(program.log_path);
  host.dialog_host.unscripted_result = platform::id_cancel;
  connect_higher_layers(session);
  // The main window as it opens: the 2D views map into its client area.
  program.window.client_rect = {0, 0, 800, 600};
}

FuzzSession::~FuzzSession() {
  session.program.log.close();
  // The fuzzer and the replay driver name their inputs relative to it.
  std::error_code ec;
  // The error code overload keeps a failure from throwing out of the destructor.
  fs::current_path(saved_cwd_, ec);
}

std::string FuzzSession::write_file(std::string_view name, std::string_view bytes) const {
  const std::string path = folder() + "/" + std::string(name);
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

const std::string& FuzzSession::folder() const {
  return scratch_folder();
}

std::vector<std::string_view> split_input(std::string_view input, std::size_t count) {
  std::vector<std::string_view> parts;
  // With count 2 only the first separator cuts: a second one stays inside the last part. Resizing
  // pads absent parts with empty views.
  while (parts.size() + 1 < count) {
    const auto at = input.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kPartSeparator.size());
  }
  parts.push_back(input);
  parts.resize(count);
  return parts;
}

Choice take_choice(std::string_view input, int choices) {
  if (input.empty()) return {0, input};
  // The cast keeps bytes from 0x80 up from giving a negative choice; '7' (55) with 4 choices gives
  // 3. The count must not be zero.
  return {static_cast<unsigned char>(input.front()) % choices, input.substr(1)};
}

std::string named_file(std::string_view input, int line, std::size_t column, std::size_t width,
                       std::string_view fallback, std::initializer_list<std::string_view> taken) {
  for (int k = 0; k < line; ++k) {
    const auto end = input.find('\n');
    if (end == std::string_view::npos) return std::string(fallback);
    input.remove_prefix(end + 1);
  }
  std::string_view text = input.substr(0, input.find('\n'));
  // Clamping the column keeps substr from throwing on a short line. Blanks are trimmed after the
  // cut, so leading ones use up the width.
  text = text.substr(std::min(column, text.size()), width);
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  const std::string name(text);
  if (name.empty() || !is_bare_name(name) || name == "wyndra.log") return std::string(fallback);
  for (const std::string_view own : taken)
    if (name == own) return std::string(fallback);
  return name;
}

}  // namespace wyndra::fuzz
