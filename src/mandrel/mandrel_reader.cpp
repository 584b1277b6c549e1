#include "mandrel/mandrel_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/catalogue.h"
#include "base/folder_paths.h"
#include "base/header_variables.h"
#include "base/question_dialog.h"
#include "base/record_reader.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/unattended_run.h"
#include "base/warnings.h"
#include "mandrel/fe_mesh_reader.h"
#include "mandrel/list_reader.h"
#include "mandrel/mandrel_bodies.h"
#include "mandrel/point_database.h"
#include "mandrel/spine_reader.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

constexpr int kNameCapacity = 30;
constexpr std::size_t kWordLength = 10;

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool contains_ignoring_case(std::string_view text, std::string_view part) {
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < part.size() && upper(text[i + k]) == upper(part[k])) ++k;
    if (k == part.size()) return true;
  }
  return false;
}

enum class Opened { yes, retry, cancelled };

// Chooses (when asked) and opens the file; reads its first word and leaves the
// channel at line 1 again.
Opened open_mandrel_file(Session& session, int& ask_name, int& status, RecordReader& channel,
                         std::string& word) {
  MandrelState& m = session.mandrel;
  const bool fle = contains_ignoring_case(m.mandrel_file_name, ".FLE");
  cc_GetLastError(session);
  std::string name = trimmed(m.mandrel_file_name);
  if (ask_name == 1) {
    int length = static_cast<int>(name.size());
    int chosen = 0;
    select_file(session, fle ? 19 : 1, 1, name, kNameCapacity, length, fle ? ".FLE" : ".MND", 1,
                chosen);
    if (chosen < 0) {
      status = chosen;
      return Opened::cancelled;
    }
    m.mandrel_file_name = name;
    if (name.size() < 5) return Opened::retry;
  } else if (name.empty()) {
    return Opened::retry;
  }
  if (!is_bare_name(name)) {  // names come from data files too
    text_window_write(session, name);
    return Opened::retry;
  }
  const auto path = find_file_ignoring_case("", name);
  if (!path) {
    // In a batch the entry is left out for it: one reason naming the file.
    if (is_unattended(session)) {
      unattended_warning(session,
                         platform::utf8_to_latin1(get_message_utf8(session, 54)) + " " + name);
      return Opened::retry;
    }
    console_write_msg(session, 54);  // "Mandrel File Not Found"
    text_window_write(session, name);
    return Opened::retry;
  }
  if (!channel.open(*path)) {
    warning_box_by_number(session, 59);  // "Error opening mandrel file"
    channel.close();
    return Opened::retry;
  }
  ListReader list(channel);
  if (list.read_word(word, kWordLength) != kReadOk) {
    warning_box_by_number(session, 55);  // "Error reading mandrel data"
    channel.close();
    return Opened::retry;
  }
  if (channel.rewind()) return Opened::yes;  // the first lines are still held: no second read
  channel.close();
  if (!channel.open(*path)) {
    warning_box_by_number(session, 59);
    return Opened::retry;
  }
  return Opened::yes;
}

void read_body(Session& session, RecordReader& channel, std::string_view word, int& status) {
  if (word.starts_with("DXF")) {
    warning_box_by_number(session, 120);  // "DXF Format not available"
    status = -1;
  } else if (word.starts_with("MORVA") || word.starts_with("FETXT")) {
    read_fe_mesh(session, channel, status);
  } else if (word.starts_with("SECTION")) {
    read_section_body(session, channel, status);
  } else if (word.starts_with("XRDATA")) {
    read_xr_body(session, channel, status);
  } else if (word.starts_with("SPINE_PTS") || word.starts_with("SPINE_MND")) {
    read_spine_mandrel(session, channel, status);
  } else {
    warning_box_by_number(session, 701);  // "Unrecognised mandrel file header"
    status = -1;
  }
}

void forget_mandrel(Session& session) {
  MandrelState& m = session.mandrel;
  reset_mesh_nodes(m);
  // Nor is the grid of the mandrel before: a read that builds none (a view
  // of the profile alone, a cancelled count, a failure) serves no grid.
  m.element_count = 0;
  m.IPTOT = 0;
  m.mesh_nodes_direct = 0;
  m.beam_count = 0;
  // Only a file of sections or a mesh states ducts: those of a mandrel read
  // before are no part of this one.
  m.duct_count = 0;
  m.sections_per_duct = {};
  m.points_per_section = {};
  m.pay_transform_on = 0;
  session.mandrel.outline_draw_state = {};
}

void read_mandrel_body(Session& session, RecordReader& channel, std::string_view word,
                       int& status) {
  session.program.header_lines_read.clear();
  read_body(session, channel, word, status);
  channel.close();

  // Only a winding type this file carries counts: the entries stored before
  // (an STL import's, say) are no word about this mandrel.
  int found = 0;
  int type = 0;
  get_header_var(session.program.header_lines_read, "IFTYPE", found, type);
  if (found == 0) session.program.winding_type = type;
}

// The bytes of a text in memory.
class TextSource : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  long read(char* data, std::size_t size) override {
    const std::size_t n = std::min(size, text_.size());
    std::memcpy(data, text_.data(), n);
    text_.remove_prefix(n);
    return static_cast<long>(n);
  }

 private:
  std::string_view text_;
};

}  // namespace

void read_mnd_text(Session& session, std::string_view text, int& status) {
  forget_mandrel(session);
  RecordReader channel(std::make_unique<TextSource>(text));
  read_mandrel_body(session, channel, text.substr(0, text.find_first_of(" \n")), status);
}

void read_mnd(Session& session, int classify_only, int& ask_name, int& status) {
  MandrelState& m = session.mandrel;
  forget_mandrel(session);

  RecordReader channel;
  std::string word;
  for (;;) {
    const Opened opened = open_mandrel_file(session, ask_name, status, channel, word);
    if (opened == Opened::cancelled) return;
    if (opened == Opened::yes) break;
    int answer = 0;
    ask_yes_no(session, 531, answer, 0);  // "Invalid file name. Retry?"
    if (answer != 1) {
      status = -1;
      return;
    }
    ask_name = 1;
  }

  if (classify_only == 1) {
    const bool mesh =
        word.starts_with("FETXT") || word.starts_with("SECTION") || word.starts_with("SPINE");
    m.mesh_mandrel = mesh ? 1 : 0;
    channel.close();
    return;
  }

  read_mandrel_body(session, channel, word, status);
}

}  // namespace wyndra
