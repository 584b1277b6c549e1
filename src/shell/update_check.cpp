/*
 * Fetches the update page into a scratch file, picks the announced versions out of its text and
 * shows the latest beside the running one. check_for_updates drives this: scan_update_page cuts
 * the text into lines, scan_line collects the entries of a line, and read_real turns one into a
 * number. Entries that are no number are reported, but do not keep the others from being compared.
 * The scratch file belongs to a local object, so it is removed on every return.
 */
#include "shell/update_check.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "base/edit_format.h"
#include "base/folder_paths.h"
#include "base/help_topics.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr std::string_view kMarker = "Version_";
constexpr std::size_t kVersionWidth = 4;
constexpr int kUpdatesHelpTopic = 21;
constexpr int kYes = 1;

// A real read in free form from a short field: the first item, up to a blank,
// comma or slash, must be a whole finite number.
std::optional<double> read_real(std::string_view field) {
  const std::size_t start = field.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  // Without a separator find_first_of gives npos, and substr cuts the oversized length at the
  // field's end. So "9.4 " yields "9.4" and "10.1" is taken whole.
  const std::string_view item = field.substr(start, field.find_first_of(" ,/", start) - start);
  double value = 0;
  if (!parse_list_real(item, value)) return std::nullopt;
  return value;
}

void scan_line(std::string_view line, AnnouncedVersions& found) {
  for (std::size_t at = line.find(kMarker); at != std::string_view::npos;
       at = line.find(kMarker, at)) {
    at += kMarker.size();
    // A line ends in blanks as far as the four characters reach.
    std::string field(line.substr(at, kVersionWidth));
    // Near the end of a line substr returns fewer than four characters; the blanks bring the field
    // to full width, so "9.4" at the end becomes "9.4 ".
    field.resize(kVersionWidth, ' ');
    if (const auto value = read_real(field))
      found.versions.push_back(*value);
    else
      found.unreadable.push_back(field);
    // The search resumes behind the field, clamped to the line's end when the field was cut short.
    at = std::min(line.size(), at + kVersionWidth);
  }
}

// A unique scratch file for the downloaded page, removed by the destructor.
class ScratchFile {
 public:
  ScratchFile() {
    std::string pattern = scratch_folder() + "/wyndra-zzupd-XXXXXX.html";
    // The 5 is the length of ".html", which mkstemps needs to find the X's in front of it. It
    // creates the file and writes the chosen name into pattern; only the name is wanted, so the
    // descriptor is closed at once.
    const int fd = ::mkstemps(pattern.data(), 5);
    if (fd >= 0) {
      ::close(fd);
      // The path stays empty when no file could be made; callers must test for that, and the
      // destructor then removes nothing.
      path_ = pattern;
    }
  }
  // A copy would remove the same file a second time, possibly while the other object still uses
  // it.
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void write_version_line(Session& session, double version) {
  // F5.2 shows 9.4 as " 9.40"; five asterisks, the width of the field, stand in when no text comes
  // back.
  text_window_write(session, format_real("(F5.2)", version).value_or("*****"));
}

}  // namespace

AnnouncedVersions scan_update_page(std::string_view page) {
  AnnouncedVersions found;
  while (!page.empty()) {
    const std::size_t end = page.find('\n');
    std::string_view line = page.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    scan_line(line, found);
    // The last line may lack its newline. Stopping here matters, as npos + 1 wraps to 0 and would
    // leave page unchanged for ever.
    if (end == std::string_view::npos) break;
    page.remove_prefix(end + 1);
  }
  return found;
}

int version_number(double version) {
  // Rounds, because 9.31 has no exact binary form and truncation could turn a product just below
  // 931 into 930.
  return nint(version * 100.0);
}

std::string address_host(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  // The path and query go before the search for '@', so that an '@' inside them is not taken for
  // the end of a user name.
  address = address.substr(0, address.find_first_of("/?#"));
  const std::size_t user = address.rfind('@');
  if (user != std::string_view::npos) address.remove_prefix(user + 1);
  // A bracketed IPv6 host holds colons of its own, so it is returned before the cut at the port's
  // colon.
  if (!address.empty() && address.front() == '[')
    return std::string(address.substr(0, address.find(']') + 1));
  return std::string(address.substr(0, address.find(':')));
}

void check_for_updates(Session& session) {
  const std::string& address = session.program.window.update_page_address;
  ScratchFile copy;
  if (copy.path().empty() || !session.host.downloader().download(address, copy.path())) {
    text_window_write(session, "Error reaching " + address_host(address));
    show_help_topic(session, kUpdatesHelpTopic);
    return;
  }

  std::ifstream in(copy.path(), std::ios::binary);
  if (!in) {
    console_write_msg(session, 485);
    return;
  }
  const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();

  const AnnouncedVersions found = scan_update_page(page);
  for (const std::string& field : found.unreadable) {
    text_window_write(session, "Error on Web page");
    text_window_write(session, field);
  }
  // max_element below needs at least one version, as its result is dereferenced.
  if (found.versions.empty()) {
    console_write_msg(session, 485);
    return;
  }

  // Versions compare by their numbers in hundredths, as the program numbers
  // its own, so that 10.1 is later than 9.40.
  const double latest =
      *std::max_element(found.versions.begin(), found.versions.end(),
                        [](double a, double b) { return version_number(a) < version_number(b); });
  const int running = session.program.program_version_no;
  console_write_msg(session, 481);
  write_version_line(session, static_cast<double>(static_cast<float>(running) / 100.0f));
  console_write_msg(session, 483);
  write_version_line(session, latest);
  // Equal numbers count as up to date: a running 940 against an announced 9.4, which is also 940.
  if (version_number(latest) <= running) console_write_msg(session, 482);

  int answer = 0;
  ask_yes_no(session, 486, answer, 0);
  if (answer == kYes) show_help_topic(session, kUpdatesHelpTopic);
}

}  // namespace wyndra
