#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "payout/payout_reader.h"
#include "payout_file_fixture.h"

namespace wyndra {
namespace {

// A payout file of tests/data/payout/bad and the boxes its whole-file read
// must show, in order.
struct BadPayout {
  const char* name;
  std::vector<std::string> boxes;
};

void PrintTo(const BadPayout& bad, std::ostream* out) {
  *out << bad.name;
}

const BadPayout kBadPayouts[] = {
    // Twice the count is past the int range: the store test must still see it.
    {"count_doubled_past_int_range.pay", {"Path data storage full"}},
};

class BadPayoutFilesTest : public testing::PayoutFileFixture,
                           public ::testing::WithParamInterface<BadPayout> {};

TEST_P(BadPayoutFilesTest, GivesItsMessageAndFails) {
  const BadPayout& bad = GetParam();
  std::filesystem::copy_file(testing::payout_data(std::string("bad/") + bad.name),
                             folder / bad.name);
  session.program.payout_file_name = bad.name;
  EXPECT_EQ(read_pay(session, kReadPayAll), -1);
  EXPECT_EQ(box_texts(), bad.boxes);
  // Whatever the circuit holds fits the store.
  const CircuitRecord& circuit = session.payout.circuit_table[1];
  EXPECT_GE(circuit.count, 0);
  EXPECT_LE(circuit.first + circuit.count, kPathCapacity + 1);
}

std::string case_name(const ::testing::TestParamInfo<BadPayout>& bad) {
  std::string name = bad.param.name;
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Folder, BadPayoutFilesTest, ::testing::ValuesIn(kBadPayouts), case_name);

TEST(BadPayoutFolder, EveryFileThereHasItsCase) {
  std::set<std::string> listed;
  for (const auto& bad : kBadPayouts) listed.insert(bad.name);
  for (const auto& entry : std::filesystem::directory_iterator(testing::payout_data("bad")))
    EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
}

}  // namespace
}  // namespace wyndra
