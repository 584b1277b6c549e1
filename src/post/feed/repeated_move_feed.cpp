#include "post/feed/repeated_move_feed.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/session.h"
#include "post/feed/feed_rates.h"

namespace wyndra {

int RepeatedMoveFeed::operator()(Session& session, int first_move) {
  repeated_ = false;
  const SmValues& sm = session.post.sm;
  if (sm.feed_calc_method == 1) return nc_feed_rate_method1(session, first_move);
  if (sm.accel_calc_off == 0 || sm.kuka_mode != 0) return nc_feed_rate(session, first_move);

  FeedState& feed = session.post.feed;
  const std::uint64_t commanded = std::bit_cast<std::uint64_t>(
      session.payout.feed_default_wind * session.payout.file.annotations.feed_override);
  const auto same = [&](const TimedMove& m) {
    // A move that is no repeat mostly turns the mandrel by another step: that
    // alone rules most held moves out.
    if (m.increments[0] != std::bit_cast<std::uint64_t>(feed.axis_increments[0]) || !m.held)
      return false;
    std::uint64_t differ = (m.commanded ^ commanded) |
                           static_cast<std::uint32_t>(m.feed_type ^ feed.feed_type) |
                           static_cast<std::uint32_t>(m.item ^ feed.pay_item_index);
#if defined(__SSE2__)
    // The increments' bits two at a time; a byte that differs anywhere
    // leaves a byte of the OR of the XORs nonzero.
    __m128i bits = _mm_setzero_si128();
    for (std::size_t i = 0; i < 6; i += 2)
      bits = _mm_or_si128(
          bits, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&m.increments[i])),
                              _mm_castpd_si128(_mm_loadu_pd(feed.axis_increments.data() + i))));
    return differ == 0 && _mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_setzero_si128())) == 0xFFFF;
#else
    for (std::size_t i = 1; i < 6; ++i)
      differ |= m.increments[i] ^ std::bit_cast<std::uint64_t>(feed.axis_increments[i]);
    return differ == 0;
#endif
  };
  const TimedMove* held = same(moves_[0]) ? &moves_[0] : same(moves_[1]) ? &moves_[1] : nullptr;
  // The results are taken only into an open record with room for them, so
  // that taking them calls nothing; else the move is worked out again.
  VelocityScratch& scratch = feed.velocity_scratch;
  std::vector<VelocityRecord>& records = scratch.records;
  if (!held || !scratch.open || records.size() == records.capacity())
    return time_new_move(session, first_move, commanded);

  // What nc_feed_rate does with the results, in its order.
  feed.nc_feed = held->nc_feed;
  records.push_back({feed.winding_time, held->time, held->fractions});
  auto& peaks = feed.axis_speed_percent[static_cast<std::size_t>(feed.pay_item_index - 1)];
#if defined(__SSE2__)
  // maxpd (p, q) is p > q ? p : q: std::max(q, p) to the bit.
  for (std::size_t i = 0; i < 6; i += 2)
    _mm_storeu_pd(peaks.data() + i, _mm_max_pd(_mm_loadu_pd(held->percents.data() + i),
                                               _mm_loadu_pd(peaks.data() + i)));
#else
  std::array<double, 6> raised = peaks;
  for (std::size_t i = 0; i < 6; ++i) raised[i] = std::max(raised[i], held->percents[i]);
  peaks = raised;
#endif
  feed.winding_time += held->time;
  feed.previous_axis_velocities = held->velocities;
  repeated_ = true;
  new_moves_ = 0;
  return 0;
}

// Kept out of line: the repeated move, the common one, then saves no
// registers for it.
[[gnu::noinline]] int RepeatedMoveFeed::time_new_move(Session& session, int first_move,
                                                      std::uint64_t commanded) {
  FeedState& feed = session.post.feed;
  VelocityScratch& scratch = feed.velocity_scratch;
  // A closed record is empty, and a timed move adds one to it.
  const std::size_t count = scratch.open ? scratch.records.size() : 0;
  const int status = nc_feed_rate(session, first_move);
  if (status != 0 || scratch.records.size() != count + 1) return status;
  // Keeping a move costs about half its timing: where none has repeated for
  // a while, a repeating stretch is still found within a few of its moves.
  constexpr unsigned kNewMovesAllKept = 16;
  if (new_moves_ < kNewMovesAllKept)
    ++new_moves_;
  else if ((++new_moves_ & 3u) != 0)
    return status;
  TimedMove& m = moves_[next_];
  next_ ^= 1;
  for (std::size_t i = 0; i < 6; ++i)
    m.increments[i] = std::bit_cast<std::uint64_t>(feed.axis_increments[i]);
  m.commanded = commanded;
  m.feed_type = feed.feed_type;
  m.item = feed.pay_item_index;
  m.held = true;
  m.nc_feed = feed.nc_feed;
  const VelocityRecord& record = scratch.records.back();
  m.time = record.move_time;
  m.fractions = record.speed_fractions;
  // The peaks take |fraction| x 100 of an axis with a maximum speed; the
  // maximum with -inf leaves the others as they are.
  const auto& speeds = session.post.sm.axis_max_speeds;
#if defined(__SSE2__)
  // Two axes a lane, the same product and mask as below.
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d hundred = _mm_set1_pd(100.0);
  const __m128d no_peak = _mm_set1_pd(-std::numeric_limits<double>::infinity());
  for (std::size_t i = 0; i < 6; i += 2) {
    const __m128d has_maximum = _mm_cmpgt_pd(_mm_loadu_pd(speeds.data() + i), _mm_setzero_pd());
    const __m128d percent =
        _mm_mul_pd(_mm_andnot_pd(sign, _mm_loadu_pd(m.fractions.data() + i)), hundred);
    _mm_storeu_pd(m.percents.data() + i,
                  _mm_or_pd(_mm_and_pd(has_maximum, percent), _mm_andnot_pd(has_maximum, no_peak)));
  }
#else
  for (std::size_t i = 0; i < 6; ++i)
    m.percents[i] = speeds[i] > 0.0 ? std::fabs(m.fractions[i]) * 100.0
                                    : -std::numeric_limits<double>::infinity();
#endif
  m.velocities = feed.previous_axis_velocities;
  return status;
}

}  // namespace wyndra
