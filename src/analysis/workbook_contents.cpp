#include "analysis/workbook_contents.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "analysis/workbook.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WYNDRA_READER_SANITIZED 1
#include <sanitizer/common_interface_defs.h>
#endif
#endif

namespace wyndra {
namespace {

// The child's exit status when a sanitizer stopped it: in the sanitizer build
// that is a fault of ours to be seen, not a damaged workbook to be refused.
constexpr int kSanitizerExit = 86;

// The longest cell text kept: a worksheet cell holds at most 32,767
// characters, up to four bytes each in UTF-8.
constexpr std::size_t kCellTextLimit = 4 * 32767;
// A reading that takes longer than this is taken for a library caught in a
// loop on a damaged file.
constexpr auto kReadingTimeLimit = std::chrono::seconds(20);

// The stream from the child: records of a kind byte and a length-prefixed
// body. 'S' starts a worksheet (its name), 'C' is a cell (row, column, text),
// 'E' ends a complete reading; without it the reading failed.
void put_u32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void put_text(std::string& out, std::string_view text) {
  text = text.substr(0, kCellTextLimit);
  put_u32(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string cell_value_text(const FreeXL_CellValue& value) {
  switch (value.type) {
    case FREEXL_CELL_INT:
      return std::to_string(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
      return workbook_number_text(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      return value.value.text_value ? std::string(value.value.text_value) : std::string();
    default:
      return {};
  }
}

std::uint32_t get_u32(const std::string& data, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
  return value;
}

// The spreadsheet library copies a directory entry's name by the length the
// entry states, which a damaged file may set far beyond the 64 bytes the
// entry holds: the library then reads past its own stack buffer. Such a file
// is refused before the library sees it. Files that are no compound file, or
// whose directory cannot be followed, are left to the library to refuse.
bool directory_names_fit(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static constexpr unsigned char kMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (data.size() < 512 || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) return true;
  const unsigned shift =
      static_cast<unsigned char>(data[0x1E]) | (static_cast<unsigned char>(data[0x1F]) << 8);
  if (shift != 9 && shift != 12) return true;
  const std::size_t sector = std::size_t{1} << shift;
  const std::size_t per_fat_sector = sector / 4;
  auto sector_at = [&](std::uint32_t id) -> std::size_t {
    const std::size_t start = (static_cast<std::size_t>(id) + 1) * sector;
    return start + sector <= data.size() ? start : 0;
  };
  std::uint32_t id = get_u32(data, 0x30);
  // Each directory sector once at most: a chain that loops ends here.
  for (std::size_t visited = 0; id < 0xFFFFFFFA && visited <= data.size() / sector; ++visited) {
    const std::size_t start = sector_at(id);
    if (start == 0) return true;
    for (std::size_t entry = start; entry + 128 <= start + sector; entry += 128) {
      const unsigned length = static_cast<unsigned char>(data[entry + 64]) |
                              (static_cast<unsigned char>(data[entry + 65]) << 8);
      if (length > 64) return false;
    }
    // The next directory sector, from the allocation table; only the
    // table sectors listed in the header are followed.
    const std::size_t table_index = id / per_fat_sector;
    if (table_index >= 109) return true;
    const std::size_t table = sector_at(get_u32(data, 0x4C + 4 * table_index));
    if (table == 0) return true;
    id = get_u32(data, table + 4 * (id % per_fat_sector));
  }
  return true;
}

// The child's work: every sheet and cell to fd, in blocks.
bool send_workbook(const char* path, int fd) {
  const void* handle = nullptr;
  if (freexl_open(path, &handle) != FREEXL_OK) return false;
  std::string out;
  bool complete = true;
  unsigned count = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) complete = false;
  for (unsigned i = 0; complete && i < count && i <= 0xFFFF; ++i) {
    const auto index = static_cast<unsigned short>(i);
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, index, &name) != FREEXL_OK || !name) continue;
    out.push_back('S');
    put_text(out, name);
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
      continue;
    for (unsigned row = 0; row < rows; ++row) {
      for (unsigned column = 0; column < columns; ++column) {
        FreeXL_CellValue value{};
        if (freexl_get_cell_value(handle, row, static_cast<unsigned short>(column), &value) !=
            FREEXL_OK)
          continue;
        const std::string text = cell_value_text(value);
        if (text.empty()) continue;
        out.push_back('C');
        put_u32(out, row);
        put_u32(out, column);
        put_text(out, text);
      }
      if (out.size() > (1u << 16)) {
        if (!write_all(fd, out)) complete = false;
        out.clear();
      }
    }
  }
  freexl_close(handle);
  if (!complete) return false;
  out.push_back('E');
  return write_all(fd, out);
}

// Reads all the child sends, within the time limit.
bool receive_all(int fd, std::string& data) {
  const auto deadline = std::chrono::steady_clock::now() + kReadingTimeLimit;
  char buffer[1 << 16];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    data.append(buffer, static_cast<std::size_t>(n));
  }
}

class StreamCursor {
 public:
  explicit StreamCursor(std::string_view data) : data_(data) {}
  bool at_end() const { return data_.empty(); }
  bool kind(char& k) {
    if (data_.empty()) return false;
    k = data_.front();
    data_.remove_prefix(1);
    return true;
  }
  bool u32(std::uint32_t& value) {
    if (data_.size() < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data_[i])) << (8 * i);
    data_.remove_prefix(4);
    return true;
  }
  bool text(std::string& out) {
    std::uint32_t size = 0;
    if (!u32(size) || size > data_.size()) return false;
    out.assign(data_.substr(0, size));
    data_.remove_prefix(size);
    return true;
  }

 private:
  std::string_view data_;
};

std::optional<std::vector<WorkbookSheet>> parse_stream(std::string_view data) {
  std::vector<WorkbookSheet> sheets;
  StreamCursor in(data);
  char kind = 0;
  while (in.kind(kind)) {
    if (kind == 'E') return in.at_end() ? std::optional(std::move(sheets)) : std::nullopt;
    if (kind == 'S') {
      sheets.emplace_back();
      if (!in.text(sheets.back().name)) return std::nullopt;
    } else if (kind == 'C') {
      std::uint32_t row = 0, column = 0;
      std::string text;
      if (sheets.empty() || !in.u32(row) || !in.u32(column) || column > 0xFFFF || !in.text(text))
        return std::nullopt;
      sheets.back().cells[WorkbookSheet::key(row, column)] = std::move(text);
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<WorkbookSheet>> read_workbook_contents(const std::string& path) {
  if (::access(path.c_str(), R_OK) != 0) return std::nullopt;
  if (!directory_names_fit(path)) return std::nullopt;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(fds[0]);
#ifdef WYNDRA_READER_SANITIZED
    __sanitizer_set_death_callback([] { ::_exit(kSanitizerExit); });
#endif
    const bool sent = send_workbook(path.c_str(), fds[1]);
    ::close(fds[1]);
    // _exit: the child runs none of the parent's exit handlers.
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  std::string data;
  const bool received = receive_all(fds[0], data);
  ::close(fds[0]);
  if (!received) ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
#ifdef WYNDRA_READER_SANITIZED
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSanitizerExit) {
    std::fprintf(stderr, "The workbook reader's process stopped on a sanitizer report: %s\n",
                 path.c_str());
    std::abort();
  }
#endif
  if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return parse_stream(data);
}

}  // namespace wyndra
