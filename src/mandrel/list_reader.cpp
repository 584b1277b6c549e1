/*
 * Turns the free-form reader's results into Fortran-style status codes and refuses numbers that
 * are not finite. List reads pull their records through RecordLines, which keeps the last line and
 * any system error, so that the cause of a failure can be told afterwards. Whole-record reads go
 * straight to the same channel.
 */
#include "mandrel/list_reader.h"

#include <cmath>
#include <vector>

#include "base/overflow_text.h"
#include "base/record_reader.h"

namespace wyndra {

bool ListTarget::finite() const {
  if (real_) return std::isfinite(*real_);
  if (single_) return std::isfinite(*single_);
  return true;
}

bool ListTarget::infinite() const {
  if (real_) return std::isinf(*real_);
  if (single_) return std::isinf(*single_);
  return false;
}

std::optional<std::string_view> RecordLines::next_line() {
  std::string_view line;
  const ReadStatus s = records_.read_record(line);
  if (s == ReadStatus::ok) {
    last_line_ = line;
    return line;
  }
  // The caller sees only that the lines ended; this flag, which is not cleared again, makes
  // status_of report an error instead of kReadEnd.
  if (s == ReadStatus::error) failed_ = true;
  return std::nullopt;
}

long ListReader::record_number() const {
  return records_.record_number();
}

int ListReader::status_of(ReadStatus s) const {
  if (lines_.failed()) return kReadError;
  return s == ReadStatus::ok ? kReadOk : s == ReadStatus::end_of_file ? kReadEnd : kReadError;
}

int ListReader::read(std::initializer_list<ListTarget> targets) {
  std::vector<ValueRef> refs;
  refs.reserve(targets.size());
  for (const ListTarget& t : targets) refs.push_back(t.ref());
  beyond_range_ = false;
  const int s = status_of(reader_.read_list(refs));
  if (s != kReadOk) return s;
  // The values already stand in the caller's variables, so a refused one stays there. The first
  // that is not finite decides: 1e400 sets beyond_range_, a NaN does not.
  for (const ListTarget& t : targets) {
    if (t.finite()) continue;
    // A number past the range reads as an infinity, but was not written as one.
    beyond_range_ = t.infinite() && !writes_infinity(lines_.last_line());
    return kReadError;
  }
  return kReadOk;
}

int ListReader::read_word(std::string& word, std::size_t max_length) {
  const int s = status_of(reader_.read(word));
  if (s == kReadOk && word.size() > max_length) word.resize(max_length);
  return s;
}

int ListReader::read_record(std::string_view& record) {
  const ReadStatus s = records_.read_record(record);
  return s == ReadStatus::ok ? kReadOk : s == ReadStatus::end_of_file ? kReadEnd : kReadError;
}

bool parse_list_integer(std::string_view token, int& value) {
  return parse_free_form(token, value) == ReadStatus::ok;
}

// On failure value keeps what it held.
bool parse_list_real(std::string_view token, double& value) {
  double v = 0;
  if (parse_free_form(token, v) != ReadStatus::ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace wyndra
