#include "base/record_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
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

// A look at a file's first lines reads no more than the buffer holds, and
// the reader can go back to the first line; the records come whole however
// the reads fall after that, each read asking for the room the buffer has.
TEST(RecordReader, EachReadTakesABufferAndEveryRecordComesWhole) {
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
    EXPECT_EQ(asked[0], RecordReader::kBufferSize);
    ASSERT_TRUE(reader.rewind());

    EXPECT_EQ(read_all(reader), records);
    EXPECT_EQ(reader.record_number(), static_cast<long>(records.size()));
    EXPECT_GT(asked.size(), bytes / RecordReader::kBufferSize);
    EXPECT_LE(*std::max_element(asked.begin(), asked.end()), RecordReader::kBufferSize);
  }
}

// Hands out the bytes at most `chunk` at a time, as a pipe may.
class ChunkSource : public ByteSource {
 public:
  ChunkSource(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  long read(char* data, std::size_t size) override {
    const std::size_t n = std::min({size, chunk_, bytes_.size() - pos_});
    std::memcpy(data, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

// The records of a text as a plain split tells them: at each LF, less one CR
// before it, a record past kMaxRecord cut there, and a last one without LF.
std::vector<std::string> split_records(const std::string& text) {
  std::vector<std::string> records;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t lf = text.find('\n', from);
    const std::size_t stop = lf == std::string::npos ? text.size() : lf;
    std::string record = text.substr(from, std::min(stop - from, RecordReader::kMaxRecord));
    if (!record.empty() && record.back() == '\r') record.pop_back();
    records.push_back(std::move(record));
    from = stop + 1;
  }
  return records;
}

// Empty records, lone and doubled CRs, records at and past the longest kept,
// and a last record without its line end come as a plain split tells,
// whether the line end is among the bytes held or a read must bring it, and
// a record stepped back over comes again the same.
TEST(RecordReader, OddRecordsComeAsASplitTellsThem) {
  const std::string at_limit(RecordReader::kMaxRecord, 'x');
  const std::string texts[] = {
      "a\n\nb\n",
      "\r\n\r\r\nc\r\n",
      "one\ntwo",
      "\n\n\n",
      at_limit + "\n" + "after\n",
      at_limit + "\r\n" + "after",
      std::string(RecordReader::kMaxRecord - 1, 'y') + "\r\nz\n",
      std::string(3 * RecordReader::kMaxRecord, 'w') + "\nend\n",
      "ANR05 12\n 1 2 3\r\n 4 5 6\n",
  };
  for (const std::string& text : texts)
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      SCOPED_TRACE(text.substr(0, 20));
      SCOPED_TRACE(chunk);
      const std::vector<std::string> expected = split_records(text);
      RecordReader reader(std::make_unique<ChunkSource>(text, chunk));
      std::vector<std::string> read;
      std::string_view record;
      while (reader.read_record(record) == ReadStatus::ok) {
        read.emplace_back(record);
        reader.step_back();
        ASSERT_EQ(reader.read_record(record), ReadStatus::ok);
        EXPECT_EQ(record, read.back());
        EXPECT_EQ(reader.record_number(), static_cast<long>(read.size()));
      }
      EXPECT_EQ(read, expected);
      EXPECT_EQ(reader.read_record(record), ReadStatus::end_of_file);
    }
}

}  // namespace
}  // namespace wyndra
