#include "base/record_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace wyndra {
namespace {

// Hands out the bytes as a file would, keeping the size of every read asked.
class CountingSource : public ByteSource {
 public:
  CountingSource(const std::string& bytes, std::vector<std::size_t>& asked)
      : bytes_(bytes), asked_(asked) {}
  long read(char* data, std::size_t size) override {
    asked_.push_back(size);
    const std::size_t n = std::min(size, bytes_.size() - pos_);
    std::memcpy(data, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  const std::string& bytes_;
  std::vector<std::size_t>& asked_;
  std::size_t pos_ = 0;
};

// Records of every length up to a few hundred characters, so that records
// stand across every read's end; some end in CR LF.
std::vector<std::string> records_of(std::size_t total_bytes) {
  std::vector<std::string> records;
  std::size_t bytes = 0;
  for (int i = 0; bytes < total_bytes; ++i) {
    std::string record = std::to_string(i) + ' ';
    record.append(static_cast<std::size_t>(i * 37 % 301), static_cast<char>('a' + i % 26));
    bytes += record.size() + (i % 5 == 0 ? 2 : 1);
    records.push_back(std::move(record));
  }
  return records;
}

std::string text_of(const std::vector<std::string>& records) {
  std::string text;
  for (std::size_t i = 0; i < records.size(); ++i)
    text += records[i] + (i % 5 == 0 ? "\r\n" : "\n");
  return text;
}

std::vector<std::string> read_all(RecordReader& reader) {
  std::vector<std::string> out;
  std::string_view record;
  while (reader.read_record(record) == ReadStatus::ok) out.emplace_back(record);
  return out;
}

// A look at a file's first lines reads a little of it, not a megabyte, and
// the reader can go back to the first line; the records come whole however
// the reads fall after that.
TEST(RecordReader, TheFirstReadTakesLittleAndEveryRecordComesWhole) {
  for (const std::size_t bytes : {std::size_t{900'000}, std::size_t{2'500'000}}) {
    SCOPED_TRACE(bytes);
    const std::vector<std::string> records = records_of(bytes);
    const std::string text = text_of(records);
    std::vector<std::size_t> asked;
    RecordReader reader(std::make_unique<CountingSource>(text, asked));

    std::string_view first;
    ASSERT_EQ(reader.read_record(first), ReadStatus::ok);
    EXPECT_EQ(first, records[0]);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_LE(asked[0], std::size_t{1} << 16);
    ASSERT_TRUE(reader.rewind());

    EXPECT_EQ(read_all(reader), records);
    EXPECT_EQ(reader.record_number(), static_cast<long>(records.size()));
    // After the first, every read asks for as much as the buffer has room for.
    EXPECT_GT(*std::max_element(asked.begin(), asked.end()), std::size_t{1} << 19);
  }
}

}  // namespace
}  // namespace wyndra
