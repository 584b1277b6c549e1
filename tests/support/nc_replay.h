#pragma once

// A winder of the tests' own that runs an NC program as the machine would:
// the program written in the dialect of the shipped machine configuration,
// sub programs headed "%_N_name_SPF" and ended by M17, the main program
// headed "%_N_name_MPF" and ended by M30; N line numbers; G90 absolute and
// G91 incremental axis words (modal, across calls), G01 moves with F feeds;
// "L<name> P<n>" calls a sub program n times; a sub program is headed once.
// It knows the machine only by its axis labels, and refuses every word it
// does not know, so that a program the machine could not run fails the test
// that replays it.

#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nc_words.h"
#include "numbers.h"

namespace wyndra::testing {

// Axis values in the order mandrel A, carriage X, cross-feed Y, vertical Z,
// eye roll B and eye yaw C.
using NcAxes = std::array<double, 6>;

class NcReplay {
 public:
  struct Move {
    NcAxes from{};
    NcAxes to{};
    int call = 0;   // the main program's sub-program call it belongs to (0: the main program's own)
    int pass = 0;   // which run of the called sub program (0-based)
    int block = 0;  // its moving block's number within that sub program (0-based)
    std::string line;
  };

  // labels: the axis letter of each axis, in the order of NcAxes.
  NcReplay(const std::vector<std::string>& lines, std::string_view labels = "AXYZBC") {
    for (std::size_t i = 0; i < labels_.size() && i < labels.size(); ++i) labels_[i] = labels[i];
    std::vector<std::string>* section = nullptr;
    for (const std::string& line : lines) {
      if (line.starts_with("%_N_") && line.ends_with("_SPF")) {
        const std::string name = line.substr(4, line.size() - 8);
        if (subs_.count(name) != 0 && twice_.empty()) twice_ = name;
        section = &subs_[name];
      } else if (line.starts_with("%_N_") && line.ends_with("_MPF")) {
        section = &main_;
        ++mains_;
      } else if (section) {
        section->push_back(line);
      }
    }
  }

  // Runs the main program from all axes at 0; false, with the reason, when a
  // line cannot be run or the program does not end with M30.
  bool run(std::string& fault) {
    if (!twice_.empty()) {
      fault = "sub program " + twice_ + " headed twice";
      return false;
    }
    if (mains_ != 1) {
      fault = mains_ == 0 ? "no main program" : "more than one main program";
      return false;
    }
    if (!run_lines(main_, 0, 0, 0, fault)) return false;
    if (!ended_) fault = "the main program ends without M30";
    return ended_;
  }

  const std::vector<Move>& moves() const { return moves_; }
  int calls() const { return calls_; }
  // The number of runs of each call's sub program, by call (1-based).
  const std::vector<int>& call_counts() const { return call_counts_; }
  const NcAxes& position() const { return position_; }

 private:
  static constexpr int kMaxDepth = 8;

  static std::optional<double> number(std::string_view text) {
    if (text.empty() || text.front() == ' ') return std::nullopt;
    std::size_t used = 0;
    double value = 0;
    try {
      value = read_double(text, &used);
    } catch (...) {
      return std::nullopt;
    }
    if (used != text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
  }

  int axis_of(char letter) const {
    for (std::size_t i = 0; i < labels_.size(); ++i)
      if (labels_[i] == letter) return static_cast<int>(i);
    return -1;
  }

  bool run_lines(const std::vector<std::string>& lines, int call, int pass, int depth,
                 std::string& fault) {
    if (depth > kMaxDepth) {
      fault = "sub programs nested too deep";
      return false;
    }
    int block = 0;
    long long last_line_number = -1;
    for (const std::string& line : lines) {
      const auto words = nc_word_texts(line);
      if (!words) {
        fault = "cannot read: " + line;
        return false;
      }
      NcAxes target = position_;
      std::array<bool, 6> given{};
      bool moves = false;
      std::optional<std::string> called;
      std::optional<double> count;
      bool returns = false;
      for (const auto& [letter, text] : *words) {
        if (letter == 'L') {
          if (text.empty()) {
            fault = "a call without a name: " + line;
            return false;
          }
          called = text;
          continue;
        }
        const auto value = number(text);
        if (!value) {
          fault = "no number in " + std::string(1, letter) + ": " + line;
          return false;
        }
        const int axis = axis_of(letter);
        if (axis >= 0) {
          if (given[static_cast<std::size_t>(axis)]) {
            fault = "an axis twice in: " + line;
            return false;
          }
          given[static_cast<std::size_t>(axis)] = true;
          double& to = target[static_cast<std::size_t>(axis)];
          to = absolute_ ? *value : to + *value;
          moves = true;
          continue;
        }
        switch (letter) {
          case 'N':
            if (*value <= static_cast<double>(last_line_number)) {
              fault = "line numbers do not rise at: " + line;
              return false;
            }
            last_line_number = static_cast<long long>(*value);
            break;
          case 'G':
            if (*value == 90)
              absolute_ = true;
            else if (*value == 91)
              absolute_ = false;
            else if (*value != 0 && *value != 1 && *value != 94) {
              fault = "an unknown G code in: " + line;
              return false;
            }
            break;
          case 'F':
            if (*value <= 0) {
              fault = "no feed in: " + line;
              return false;
            }
            break;
          case 'P':
            count = *value;
            break;
          case 'M':
            if (*value == 17) {
              returns = true;
            } else if (*value == 30) {
              ended_ = true;
              returns = true;
            } else {
              fault = "an unknown M code in: " + line;
              return false;
            }
            break;
          default:
            fault = "an unknown word " + std::string(1, letter) + " in: " + line;
            return false;
        }
      }
      if (moves) {
        moves_.push_back({position_, target, call, pass, block++, line});
        position_ = target;
      }
      if (called) {
        if (depth > 0) {
          fault = "a sub program calls another: " + line;
          return false;
        }
        const auto sub = subs_.find(*called);
        if (sub == subs_.end()) {
          fault = "no sub program " + *called;
          return false;
        }
        const double runs = count.value_or(1);
        if (runs < 0 || runs != std::floor(runs)) {
          fault = "a call count that is not a whole number: " + line;
          return false;
        }
        const int this_call = ++calls_;
        call_counts_.push_back(static_cast<int>(runs));
        for (int i = 0; i < static_cast<int>(runs); ++i) {
          if (!run_lines(sub->second, this_call, i, depth + 1, fault)) return false;
          if (!returned_) {
            fault = "sub program " + *called + " runs off its end without M17";
            return false;
          }
          returned_ = false;
        }
      } else if (count) {
        fault = "a count without a call: " + line;
        return false;
      }
      if (returns) {
        if ((depth == 0) != ended_) {
          fault = depth == 0 ? "M17 in the main program" : "M30 in a sub program";
          return false;
        }
        returned_ = depth > 0;
        return true;
      }
    }
    return true;
  }

  std::array<char, 6> labels_{};
  std::map<std::string, std::vector<std::string>> subs_;
  std::vector<std::string> main_;
  int mains_ = 0;
  std::string twice_;  // the first sub program name headed a second time
  NcAxes position_{};
  bool absolute_ = true;
  bool ended_ = false;
  bool returned_ = false;
  int calls_ = 0;
  std::vector<int> call_counts_;
  std::vector<Move> moves_;
};

}  // namespace wyndra::testing
