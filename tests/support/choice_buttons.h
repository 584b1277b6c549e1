#pragma once

namespace wyndra::testing {

// The buttons of the "Select Choice" question.
inline constexpr int kYesButton = 3;
inline constexpr int kNoButton = 2;

}  // namespace wyndra::testing
