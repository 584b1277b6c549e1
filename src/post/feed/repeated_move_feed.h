#pragma once

#include <array>
#include <cstdint>

namespace wyndra {

struct Session;

// nc_feed_rate / nc_feed_rate_method1 for the moves of one point loop, where
// the machine's settings and the payout file's item stay as they are. A move
// that repeats one of the last two timed ones kept bit for bit, at the same
// commanded feed and feed type, takes their results whole: the steps of a
// helix on a cylinder repeat, their grid steps alternating between two
// counts. A winding whose moves do not repeat (over a dome) keeps only
// every fourth of them once many have gone by without a repeat, until one
// repeats again. Only where nothing but the move decides them: not under
// "$FEED-CALC-METHOD" 1, nor with the acceleration stage (which starts from
// the move before), nor for a robot (its straight line is the path).
class RepeatedMoveFeed {
 public:
  int operator()(Session& session, int first_move);
  // Whether the last move took a repeated one's results.
  bool repeated() const { return repeated_; }

 private:
  struct TimedMove {
    std::array<std::uint64_t, 6> increments{};  // as given, bit for bit
    std::uint64_t commanded = 0;
    int feed_type = 0;
    int item = 0;
    bool held = false;  // a timed move's results are here
    double nc_feed = 0;
    double time = 0;
    std::array<double, 6> fractions{};
    std::array<double, 6> percents{};  // -inf for an axis without a maximum speed
    std::array<double, 6> velocities{};
  };

  int time_new_move(Session& session, int first_move, std::uint64_t commanded);

  std::array<TimedMove, 2> moves_{};
  std::size_t next_ = 0;  // the one a new move replaces
  bool repeated_ = false;
  unsigned new_moves_ = 0;  // timed since a move last repeated
};

}  // namespace wyndra
