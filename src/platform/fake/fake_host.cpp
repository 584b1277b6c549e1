#include "platform/fake/fake_host.h"

#include <cstdio>

#include "platform/text_encoding.h"

namespace wyndra::platform::fake {

// ---- text window ----

void FakeTextWindow::add(std::string_view text) {
  for (char c : text) {
    if (c == '\0') continue;
    if (c == '\n' && !partial_.empty() && partial_.back() == '\r') {
      partial_.pop_back();
      complete_.push_back(partial_);
      partial_.clear();
      continue;
    }
    partial_ += c;
  }
}

bool FakeTextWindow::write_bytes(std::string_view bytes) {
  if (broken) return false;
  raw.append(bytes);
  add(latin1_to_utf8(bytes));
  return true;
}

bool FakeTextWindow::write_units(std::u16string_view units) {
  if (broken) return false;
  unit_writes.emplace_back(units);
  raw += utf16_to_latin1(units);
  add(utf16_to_utf8(units));
  return true;
}

std::vector<std::string> FakeTextWindow::lines() const {
  std::vector<std::string> all = complete_;
  if (!partial_.empty()) all.push_back(partial_);
  return all;
}

// ---- dialogs ----

int FakeDialogs::run_modal(Dialog& dialog) {
  shown.push_back(dialog.number());
  dialog.initialise();
  if (dialog.ended()) return dialog.result();
  if (scripts_.empty()) {
    faults.push_back("no script for dialog " + std::to_string(dialog.number()));
    dialog.end(unscripted_result);
    return dialog.result();
  }
  Script script = std::move(scripts_.front());
  scripts_.pop_front();
  script(dialog);
  if (!dialog.ended()) {
    faults.push_back("script left dialog " + std::to_string(dialog.number()) + " open");
    dialog.end(unscripted_result);
  }
  return dialog.result();
}

void FakeDialogs::open_modeless(std::shared_ptr<Dialog> dialog) {
  shown.push_back(dialog->number());
  dialog->initialise();
  modeless.push_back(std::move(dialog));
}

void FakeDialogs::message_box(const std::string& text, const std::string& caption) {
  boxes.push_back({text, caption});
}

// ---- file chooser ----

std::optional<std::string> FakeFileChooser::choose(const FileRequest& request) {
  requests.push_back(request);
  if (answers_.empty()) return std::nullopt;
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

// ---- main window ----

void FakeMainWindow::create(const std::string& title, MainWindowEvents& events) {
  title_ = title;
  events_ = &events;
  exists_ = true;
  canvas_.client_size = {1024, 768};
  canvas_.on_invalidate = [this] { ++invalidations; };
}

void FakeMainWindow::destroy() {
  exists_ = false;
  events_ = nullptr;
}

// ---- processes, system, downloads ----

int FakeProcesses::start(const std::vector<std::string>& argv, bool) {
  started.push_back(argv);
  return result;
}

std::optional<std::string> FakeSystem::environment(const std::string& name) {
  auto it = env.find(name);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

std::optional<Rect> FakeSystem::window_rect(WindowId window) {
  auto it = rects.find(window);
  if (it == rects.end()) return std::nullopt;
  return it->second;
}

void FakeSystem::beep(int frequency_hz, int duration_ms) {
  beeps.push_back({frequency_hz, duration_ms});
}

bool FakeDownloader::download(const std::string& url, const std::string& path) {
  requests.push_back(url);
  if (use_network) return curl_download(url, path);
  auto it = pages.find(url);
  if (it == pages.end()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(it->second.data(), 1, it->second.size(), f) == it->second.size();
  return std::fclose(f) == 0 && ok;
}

// ---- message loop ----

int FakeHost::run_message_loop() {
  while (!quit_requested && !posted_commands.empty()) {
    const int command = posted_commands.front();
    posted_commands.pop_front();
    if (window.events()) window.events()->on_command(command);
  }
  return exit_status;
}

void FakeHost::quit(int status) {
  quit_requested = true;
  exit_status = status;
}

}  // namespace wyndra::platform::fake
