#include "payout/payout_types.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "base/edit_format.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

constexpr int kMissingType = 39;
constexpr int kOptionCount = 8;

constexpr bool is_valid_type(int id) {
  return id >= 1 && id <= kMaxPayoutType && id != kMissingType;
}

// The IDs for which each option holds. Options 2 and 3 are given as the IDs
// they exclude, as they hold for nearly every type.
struct OptionSet {
  bool all_except;
  std::initializer_list<int> ids;
};

constexpr OptionSet kOptionSets[kOptionCount] = {
    {false, {14, 17, 18, 19, 22, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 38, 41, 42, 43, 46}},
    {true, {17, 23, 24, 25, 27, 29, 30, 33, 34, 35, 36, 37, 38, 40, 46, 47}},
    {true, {17, 18, 19, 22, 31, 32, 41, 42, 43}},
    {false, {23, 24, 25, 27, 29, 30, 35, 37, 46, 47}},
    {false, {23, 24, 25, 27, 30, 40}},
    {false, {41, 42}},
    {false, {13, 21, 27, 45, 47}},
    {false, {24, 25, 30, 43, 46}},
};

// One bit per option for every ID, built from the sets above.
constexpr std::array<std::uint8_t, kMaxPayoutType + 1> build_property_bits() {
  std::array<std::uint8_t, kMaxPayoutType + 1> bits{};
  for (int option = 0; option < kOptionCount; ++option) {
    const OptionSet& set = kOptionSets[option];
    for (int id = 1; id <= kMaxPayoutType; ++id) {
      const bool listed = std::find(set.ids.begin(), set.ids.end(), id) != set.ids.end();
      if (is_valid_type(id) && listed != set.all_except) bits[id] |= std::uint8_t(1u << option);
    }
  }
  return bits;
}

constexpr auto kPropertyBits = build_property_bits();

constexpr std::array<int, 6> kNoReturn{0, 0, 0, 0, 0, 0};
constexpr std::array<int, 6> kReturnAllButMandrel{0, 1, 1, 1, 1, 1};
constexpr std::array<int, 6> kReturnCrossFeedOn{0, 0, 1, 1, 1, 1};

constexpr bool contains(std::initializer_list<int> ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void show_invalid(Session& session, std::string_view text, int value) {
  show_error_text(session, std::string(text) + format_int("(I0)", value).value_or("?"));
}

}  // namespace

std::optional<bool> payout_type_has(int iopt, int id) {
  if (!is_valid_type(id) || iopt < 1 || iopt > kOptionCount) return std::nullopt;
  return (kPropertyBits[id] >> (iopt - 1) & 1u) != 0;
}

bool JPID(Session& session, int iopt, int id) {
  if (!is_valid_type(id)) {
    show_invalid(session, "INVALID ID IN JPID, ", id);
    return false;
  }
  if (iopt < 1 || iopt > kOptionCount) {
    show_invalid(session, "INVALID IOPT IN JPID, ", iopt);
    return false;
  }
  return *payout_type_has(iopt, id);
}

std::optional<std::array<int, 6>> payout_end_return_flags(int id) {
  if (contains({13, 14, 17, 21, 26, 31, 32, 34, 38, 40, 41, 47}, id)) return kNoReturn;
  if (contains({15, 16, 20, 22, 23, 25, 28, 29, 33, 35, 36, 37, 42, 43}, id)) {
    return kReturnAllButMandrel;
  }
  if (contains({18, 19, 24, 27, 30, 46}, id)) return kReturnCrossFeedOn;
  return std::nullopt;
}

bool payout_ends_on_net_rotation(Session& session, int id) {
  if (JPID(session, kCompletePath, id)) return false;
  // A type that returns no axis at its end runs once between unlike ends (a
  // joining path, an edge-wound spiral): the eye's lead round the axis
  // differs there, so the mandrel follows the eye.
  const auto flags = payout_end_return_flags(id);
  return !(flags && *flags == kNoReturn);
}

bool payout_type_writes_fibre_header(int id) {
  return !contains({20, 21, 22, 23, 28, 29, 31, 32, 33, 40, 41}, id);
}

}  // namespace wyndra
