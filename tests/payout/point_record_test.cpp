#include "payout/point_record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "scripted_source.h"

namespace wyndra {
namespace {

// The bits of every field of a record, so that NaN and -0 compare too.
std::vector<std::uint64_t> bits(const PayRecord& r) {
  std::vector<std::uint64_t> out;
  for (const Vec3* v : {&r.fibre, &r.direction, &r.third, &r.eye})
    for (const double x : *v) out.push_back(std::bit_cast<std::uint64_t>(x));
  out.push_back(std::bit_cast<std::uint64_t>(r.free_length));
  out.push_back(std::bit_cast<std::uint64_t>(r.running_length));
  return out;
}

// What one read of a record leaves: its status and fields, the line count,
// the reader's record number and the record it reads next.
struct Read {
  int status = 0;
  std::vector<std::uint64_t> fields;
  long counter = 0;
  long record_number = 0;
  std::string next;
};

// A record starts from fields that no read gives, so that a field left
// alone shows.
PayRecord unread() {
  PayRecord r;
  r.fibre = r.direction = r.third = r.eye = {-7.5, -7.5, -7.5};
  r.free_length = r.running_length = -7.5;
  return r;
}

template <class Parse>
Read read_with(const std::string& line1, const std::string& rest, Parse parse) {
  RecordReader channel(testing::scripted(rest, false));
  Read out;
  out.counter = 4;
  PayRecord r = unread();
  out.status = parse(out.counter, channel, line1, r);
  out.fields = bits(r);
  out.record_number = channel.record_number();
  std::string_view next;
  if (channel.read_record(next) == ReadStatus::ok) out.next = next;
  return out;
}

// The loop's read takes a record of plain numbers inline and any other the
// general way: each case reads as parse_pay_record reads it, bit for bit,
// and is told plain only where both lines are plain numbers (every value
// then finite).
TEST(PointRecord, ReadsEveryRecordAsTheGeneralReadAndTellsThePlainOnes) {
  const struct {
    const char* what;
    bool third_vector;
    std::string line1;
    std::string rest;  // line 2 and what follows it
    bool plain;
  } cases[] = {
      {"plain", false, " 10.5 -50 0.25 0.6 -0.8 0", " 15.5 30 40 12.5 99\nnext\n", true},
      {"plain, third vector", true, "1 2 3 0.6 0.8 0 0 -0 1", "1 2 4 1 55\nnext\n", true},
      {"plain, huge yet finite", false, "1.7e308 2 3 0 0 1", "1 2 -1.7e308 1\nnext\n", true},
      {"line 1 plain, line 2 holds NaN", false, "1 2 3 0 0 1", "1 NaN 4 1\nnext\n", false},
      {"line 1 plain, line 2 repeats", false, "1 2 3 0 0 1", "2*1.5 4 1\nnext\n", false},
      {"line 1 plain, line 2 by commas", false, "1 2 3 0 0 1", "1,2,4,1\nnext\n", false},
      {"line 1 holds infinity", false, "1 2 3 inf 0 1", "1 2 4 1\nnext\n", false},
      {"line 1 by commas", false, "1,2,3,0,0,1", "1 2 4 1\nnext\n", false},
      {"line 1 in touching fixed columns", false,
       "  1234.567-12345.678  1234.567 0.6000000-0.8000000 0.0000000", "1 2 4 1\nnext\n", false},
      {"third vector missing", true, "1 2 3 0 0 1", "1 2 4 1\nnext\n", false},
      {"line 1 does not read", false, "1 2 x 0 0 1", "1 2 4 1\nnext\n", false},
      {"line 2 does not read", false, "1 2 3 0 0 1", "1 2 x 1\nnext\n", false},
      {"line 2 too short", false, "1 2 3 0 0 1", "1 2 3\nnext\n", false},
      {"line 2 missing", false, "1 2 3 0 0 1", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool plain = !c.plain;
    const Read fast =
        read_with(c.line1, c.rest, [&](long& n, RecordReader& ch, auto line, auto& r) {
          return parse_point_record(n, ch, line, c.third_vector, r, plain);
        });
    const Read general =
        read_with(c.line1, c.rest, [&](long& n, RecordReader& ch, auto line, auto& r) {
          return parse_pay_record(n, ch, line, c.third_vector, r, false);
        });
    EXPECT_EQ(fast.status, general.status);
    EXPECT_EQ(fast.fields, general.fields);
    EXPECT_EQ(fast.counter, general.counter);
    EXPECT_EQ(fast.record_number, general.record_number);
    EXPECT_EQ(fast.next, general.next);
    EXPECT_EQ(plain, c.plain);
    if (plain) {
      RecordReader channel(testing::scripted(c.rest, false));
      long n = 0;
      PayRecord r;
      bool again = false;
      ASSERT_EQ(parse_point_record(n, channel, c.line1, c.third_vector, r, again), 0);
      for (const Vec3& v : {r.fibre, r.direction, r.third, r.eye})
        for (const double x : v) EXPECT_TRUE(std::isfinite(x));
      EXPECT_TRUE(std::isfinite(r.free_length));
    }
  }
}

}  // namespace
}  // namespace wyndra
