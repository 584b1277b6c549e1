/*
 * Checks the session's table of "$KEY=value" header lines from both ends: lines put in by the
 * typed setters, by storing a whole line or by reading a payout's opening records, and values
 * taken out by key. The tests look at the stored text and the count directly as well as through
 * lookups, since padding, cutting and replacement show only there. Each test gets its own host and
 * session, so it starts from an empty table.
 */
#include "base/header_variables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/record_reader.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

class TextSource : public ByteSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  // Hands out at most `size` bytes from where the last call stopped, and 0 once the text is used
  // up. Ten bytes read four at a time come as 4, 4, 2 and then 0.
  long read(char* data, std::size_t size) override {
    const std::size_t n = std::min(size, text_.size() - pos_);
    text_.copy(data, n, pos_);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

class HeaderVariablesTest : public ::testing::Test {
 protected:
  // Entries count from 1, as in the expectations, so `i` must be at least 1: 0 would wrap round to
  // a huge index.
  const std::string& entry(int i) const {
    return session.program.reapay_vars[static_cast<std::size_t>(i - 1)];
  }
  int count() const { return session.program.reapay_count; }
  double real(std::string_view key, int& status) const {
    // Starts at a value no lookup here should return, so an expected 0.0 proves that the lookup
    // wrote it.
    double value = -1;
    get_reapay_var(session, key, status, value);
    return value;
  }

  // Must stay ahead of `session`, which is constructed from it; members are built in the order
  // they are declared.
  platform::fake::FakeHost host;
  Session session{host};
};

TEST_F(HeaderVariablesTest, SettersFillTheTemplateAndKeepOrReplaceAKey) {
  pay_var_set_int(session, 1, "$BAND-PAT-NO=xxxxxx", "(i0)", 7);
  EXPECT_EQ(entry(1), "$BAND-PAT-NO=7");
  pay_var_set_real(session, 1, "$PW-MANDREL-RAD=xxxxxxxxxx", "(f10.3)", 12.5);
  EXPECT_EQ(entry(2), "$PW-MANDREL-RAD=    12.500");

  // A flag of 0 keeps the value a key already has; 1 replaces it in its own slot, so the count
  // stays at 2.
  pay_var_set_int(session, 0, "$BAND-PAT-NO=xxxxxx", "(i0)", 9);
  EXPECT_EQ(entry(1), "$BAND-PAT-NO=7");
  pay_var_set_int(session, 1, "$BAND-PAT-NO=xxxxxx", "(I6)", 9);
  EXPECT_EQ(entry(1), "$BAND-PAT-NO=     9");
  EXPECT_EQ(count(), 2);
  // Not a header line: ignored.
  pay_var_set_int(session, 1, "BAND=xxx", "(i0)", 1);
  pay_var_set_int(session, 1, "$BAND xxx", "(i0)", 1);
  EXPECT_EQ(count(), 2);
}

TEST_F(HeaderVariablesTest, AFullTableKeepsItsFirst39KeysAndTheNewest) {
  // Forty entries fit. K40 takes the last slot and K41 then overwrites it, while the count stays
  // at 40.
  for (int i = 1; i <= 41; ++i)
    pay_var_set_int(session, 1, "$K" + std::to_string(i) + "=xxx", "(i0)", i);
  EXPECT_EQ(count(), 40);
  EXPECT_EQ(entry(39), "$K39=39");
  EXPECT_EQ(entry(40), "$K41=41");
}

TEST_F(HeaderVariablesTest, LookupsMatchTheWholeKeyAndConvertTheValue) {
  store_header_line(session, "$PAY-VERSION=  9.31  ", 1);
  store_header_line(session, "$HALF=2.5", 1);
  store_header_line(session, "$MINUS-HALF=-2.5", 1);
  store_header_line(session, "$NAME=" + std::string(40, 'a'), 1);
  store_header_line(session, "$EMPTY=   ", 1);
  store_header_line(session, "$WORD=abc", 1);
  int status = 0;
  EXPECT_EQ(real("PAY-VERSION", status), 9.31);
  EXPECT_EQ(status, 0);
  // A key that is only the start of a stored one is not found, which gives -1. A blank value gives
  // -1 too, and text that is no number a positive status.
  real("PAY-VERS", status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(real("EMPTY", status), 0.0);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(real("WORD", status), 0.0);
  EXPECT_GT(status, 0);

  // Halves round away from zero, 2.5 to 3 and -2.5 to -3; rounding to even would give 2 and -2.
  int whole = 0;
  get_reapay_var(session, "HALF", status, whole);
  EXPECT_EQ(whole, 3);
  get_reapay_var(session, "MINUS-HALF", status, whole);
  EXPECT_EQ(whole, -3);
  std::string text;
  get_reapay_var(session, "NAME", status, text);
  EXPECT_EQ(text, std::string(30, 'a'));
}

TEST_F(HeaderVariablesTest, ReadingStopsAtTheFirstOtherLineAndKeepsTheFirstValue) {
  // 100 characters long, of which the table keeps the first 80.
  const std::string long_line = "$LONG=" + std::string(94, 'x');
  RecordReader channel(std::make_unique<TextSource>("$IFTYPE=22\r\n$IFTYPE=41\n" + long_line +
                                                    "\n$NOEQUALS\n  3 4 -1.0\n1 0 0 0\n"));
  session.program.header_var_add_flag = 1;
  // Neither status expected below, so the 0 must come from the reader.
  int status = 9;
  read_pay_vars(session, channel, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(entry(1), "$IFTYPE=22");
  EXPECT_EQ(entry(2), long_line.substr(0, 80));
  std::string_view next;
  // The line that ends the header is still there for the next read, while "$NOEQUALS" before it
  // was stepped over without being stored.
  ASSERT_EQ(channel.read_record(next), ReadStatus::ok);
  EXPECT_EQ(next, "  3 4 -1.0");

  // With the flag off the lines are only stepped over; at the end, -1.
  RecordReader only_header(std::make_unique<TextSource>("$A=1\n"));
  session.program.header_var_add_flag = 0;
  read_pay_vars(session, only_header, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(count(), 2);
}

TEST_F(HeaderVariablesTest, BandPatternModeFallsBackToTwo) {
  EXPECT_EQ(get_band_pattern_mode(session, 1), 2);
  store_header_line(session, "$BAND-PAT-MODE=1", 1);
  EXPECT_EQ(get_band_pattern_mode(session, 1), 1);
  EXPECT_EQ(get_band_pattern_mode(session, 0), 2);
  for (const char* value : {"5", "-1", "x"}) {
    // Replaces the stored 1, which would otherwise still be returned; a value out of range or not
    // a number then gives 2.
    store_header_line(session, std::string("$BAND-PAT-MODE=") + value, 1);
    EXPECT_EQ(get_band_pattern_mode(session, 1), 2) << value;
  }
}

}  // namespace
}  // namespace wyndra
