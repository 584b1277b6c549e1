#include "post/run/velocity_spill.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/session.h"

namespace wyndra {
namespace {

// VelocitySummary::take; with kMark, also each axis's fractions' bits ORed
// into any, in the same pass over the records.
template <bool kMark>
void take_records(VelocitySummary& summary, std::span<const VelocityRecord> records,
                  std::array<std::uint64_t, 6>& any) {
  if (records.empty()) return;
  summary.count += static_cast<long>(records.size());
  summary.last_time_before = records.back().time_before;
  // Each axis apart, so that no comparison waits on the one before. A
  // nonzero extreme has the same bits whichever record gave it. A zero one
  // is +0 or -0 as the first zero in record order (the summary's own value
  // first) is: the comparisons keep a value until a strictly greater (or
  // smaller) one comes, and none does.
  std::array<double, 6> high;
  std::array<double, 6> low;
#if defined(__SSE2__)
  // Two axes a lane. maxpd (f, h) is f > h ? f : h, which is std::max(h, f)
  // to the bit, a -0, +0 or not a number included; minpd (f, l) is
  // f < l ? f : l, which is std::min(l, f).
  // Plain arrays: a template argument drops the vector type's may_alias
  // attribute, which GCC warns of.
  __m128d h[3];
  __m128d l[3];
  __m128d bits_or[3];
  for (std::size_t j = 0; j < 3; ++j) {
    h[j] = _mm_set1_pd(summary.v_max);
    l[j] = _mm_set1_pd(summary.v_min);
    bits_or[j] = _mm_setzero_pd();
  }
  // Two records a turn, in record order: maxpd and minpd leave their result
  // where the fraction was, and a turn of two needs fewer copies back.
  const auto take = [&](const VelocityRecord& r) {
    for (std::size_t j = 0; j < 3; ++j) {
      const __m128d f = _mm_loadu_pd(r.speed_fractions.data() + 2 * j);
      h[j] = _mm_max_pd(f, h[j]);
      l[j] = _mm_min_pd(f, l[j]);
      if constexpr (kMark) bits_or[j] = _mm_or_pd(bits_or[j], f);
    }
  };
  std::size_t i = 0;
  for (; i + 2 <= records.size(); i += 2) {
    take(records[i]);
    take(records[i + 1]);
  }
  if (i < records.size()) take(records[i]);
  for (std::size_t j = 0; j < 3; ++j) {
    _mm_storeu_pd(high.data() + 2 * j, h[j]);
    _mm_storeu_pd(low.data() + 2 * j, l[j]);
    if constexpr (kMark) {
      std::array<double, 2> lanes;
      _mm_storeu_pd(lanes.data(), bits_or[j]);
      any[2 * j] |= std::bit_cast<std::uint64_t>(lanes[0]);
      any[2 * j + 1] |= std::bit_cast<std::uint64_t>(lanes[1]);
    }
  }
#else
  high.fill(summary.v_max);
  low.fill(summary.v_min);
  for (const VelocityRecord& r : records)
    for (std::size_t k = 0; k < 6; ++k) {
      high[k] = std::max(high[k], r.speed_fractions[k]);
      low[k] = std::min(low[k], r.speed_fractions[k]);
      if constexpr (kMark) any[k] |= std::bit_cast<std::uint64_t>(r.speed_fractions[k]);
    }
#endif
  double new_max = summary.v_max;
  double new_min = summary.v_min;
  for (std::size_t k = 0; k < 6; ++k) {
    new_max = std::max(new_max, high[k]);
    new_min = std::min(new_min, low[k]);
  }
  const auto first_zero = [&](double start) {
    if (start == 0) return start;
    for (const VelocityRecord& r : records)
      for (const double f : r.speed_fractions)
        if (f == 0) return f;
    return start;
  };
  summary.v_max = new_max == 0 ? first_zero(summary.v_max) : new_max;
  summary.v_min = new_min == 0 ? first_zero(summary.v_min) : new_min;
}

}  // namespace

void VelocitySummary::take(std::span<const VelocityRecord> records) {
  std::array<std::uint64_t, 6> unused{};
  take_records<false>(*this, records, unused);
}

namespace {

// A block in the file: a head word (the record count, and which fields each
// record carries), the winding time before its first record, then the
// records' fields in order, each as its double's bits.
constexpr std::uint64_t kEveryTime = std::uint64_t{1} << 38;  // time_before is in each record
constexpr int kAxisShift = 32;  // bit 32 + k: axis k is in each record
constexpr std::uint64_t kCountMask = 0xFFFFFFFFu;
constexpr std::size_t kHeadWords = 2;

std::uint64_t bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

std::size_t record_words(std::uint64_t head) {
  return 1 + ((head & kEveryTime) != 0) +
         static_cast<std::size_t>(std::popcount((head >> kAxisShift) & 0x3Fu));
}

// A record's fields lie next to each other in its order, so that a block
// whose axes are the first ones packs each record as one copy of its words
// from the time (or the move time) on, and unpacks it as one copy back.
static_assert(std::is_standard_layout_v<VelocityRecord> && sizeof(VelocityRecord) == 8 * 8 &&
              offsetof(VelocityRecord, move_time) == 8 &&
              offsetof(VelocityRecord, speed_fractions) == 16);

template <bool kEveryTime, std::size_t kAxes>
std::uint64_t* pack_first_axes(std::span<const VelocityRecord> records, std::uint64_t* out) {
  constexpr std::size_t kFrom = kEveryTime ? 0 : 8;
  constexpr std::size_t kWords = (kEveryTime ? 2 : 1) + kAxes;
  for (const VelocityRecord& r : records) {
    std::memcpy(out, reinterpret_cast<const char*>(&r) + kFrom, kWords * 8);
    out += kWords;
  }
  return out;
}

template <bool kEveryTime, std::size_t kAxes>
void unpack_first_axes(std::span<VelocityRecord> records, const std::uint64_t* in, double time) {
  constexpr std::size_t kFrom = kEveryTime ? 0 : 8;
  constexpr std::size_t kWords = (kEveryTime ? 2 : 1) + kAxes;
  for (VelocityRecord& r : records) {
    if constexpr (!kEveryTime) r.time_before = time;
    std::memcpy(reinterpret_cast<char*>(&r) + kFrom, in, kWords * 8);
    in += kWords;
    for (std::size_t k = kAxes; k < 6; ++k) r.speed_fractions[k] = 0;
    time = r.time_before + r.move_time;
  }
}

// The copies above, by how many first axes a block carries.
template <bool kEveryTime, std::size_t... kAxes>
constexpr auto packers(std::index_sequence<kAxes...>) {
  return std::array{&pack_first_axes<kEveryTime, kAxes>...};
}
template <bool kEveryTime, std::size_t... kAxes>
constexpr auto unpackers(std::index_sequence<kAxes...>) {
  return std::array{&unpack_first_axes<kEveryTime, kAxes>...};
}
constexpr std::array kPackers{packers<false>(std::make_index_sequence<7>()),
                              packers<true>(std::make_index_sequence<7>())};
constexpr std::array kUnpackers{unpackers<false>(std::make_index_sequence<7>()),
                                unpackers<true>(std::make_index_sequence<7>())};

// Whether the axes a block carries are the first axis_count ones.
bool first_axes_only(std::uint64_t head, std::size_t axis_count) {
  return ((head >> kAxisShift) & 0x3Fu) == (std::uint64_t{1} << axis_count) - 1;
}

}  // namespace

bool VelocitySpillFile::create(platform::FileSystem& disk, const std::string& folder) {
  remove();
  return file_.create(disk, folder, "wyndra_velocity_");
}

bool VelocitySpillFile::write(std::span<const VelocityRecord> records, VelocitySummary* summary) {
  // More than a block's worth (moves recorded between two spills) goes as
  // several.
  while (records.size() > kVelocityRecordsInMemory) {
    if (!write(records.first(kVelocityRecordsInMemory), summary)) return false;
    records = records.subspan(kVelocityRecordsInMemory);
  }
  if (records.empty()) return true;
  if (!is_open()) return false;
  // What the block need not carry: a time that is the one before it plus
  // that one's move time (the same sum gives it back), an axis at +0 only.
  std::uint64_t head = records.size();
  for (std::size_t i = 1; i < records.size() && !(head & kEveryTime); ++i)
    if (bits(records[i].time_before) != bits(records[i - 1].time_before + records[i - 1].move_time))
      head |= kEveryTime;
  std::array<std::uint64_t, 6> any{};
  if (summary) {
    take_records<true>(*summary, records, any);
  } else {
    for (const VelocityRecord& r : records)
      for (std::size_t k = 0; k < 6; ++k) any[k] |= bits(r.speed_fractions[k]);
  }
  std::array<std::size_t, 6> axes{};
  std::size_t axis_count = 0;
  for (std::size_t k = 0; k < 6; ++k)
    if (any[k] != 0) {
      head |= std::uint64_t{1} << (kAxisShift + static_cast<int>(k));
      axes[axis_count++] = k;
    }

  packed_.resize(kHeadWords + records.size() * record_words(head));
  std::uint64_t* out = packed_.data();
  *out++ = head;
  *out++ = bits(records.front().time_before);
  const bool every_time = (head & kEveryTime) != 0;
  if (first_axes_only(head, axis_count)) {
    // Nearly every machine: the axes that move are its first ones.
    kPackers[every_time][axis_count](records, out);
  } else {
    for (const VelocityRecord& r : records) {
      if (every_time) *out++ = bits(r.time_before);
      *out++ = bits(r.move_time);
      for (std::size_t j = 0; j < axis_count; ++j) *out++ = bits(r.speed_fractions[axes[j]]);
    }
  }
  const std::size_t bytes = packed_.size() * sizeof(std::uint64_t);
  if (!file_.write(packed_.data(), bytes)) return false;
  size_ += static_cast<off_t>(bytes);
  return true;
}

bool VelocitySpillFile::rewind() {
  return file_.seek(0);
}

bool VelocitySpillFile::to_end() {
  return file_.seek(size_);
}

bool VelocitySpillFile::read(std::vector<VelocityRecord>& records) {
  std::uint64_t head_words[kHeadWords];
  if (!file_.read(head_words, sizeof head_words)) return false;
  const std::uint64_t head = head_words[0];
  const std::size_t count = head & kCountMask;
  if (count == 0 || count > kVelocityRecordsInMemory || (head >> kAxisShift) > 0x7Fu) return false;
  packed_.resize(count * record_words(head));
  if (!file_.read(packed_.data(), packed_.size() * sizeof(std::uint64_t))) return false;
  std::array<std::size_t, 6> axes{};
  std::size_t axis_count = 0;
  for (std::size_t k = 0; k < 6; ++k)
    if ((head >> (kAxisShift + static_cast<int>(k))) & 1u) axes[axis_count++] = k;
  records.resize(count);
  const std::uint64_t* in = packed_.data();
  const bool every_time = (head & kEveryTime) != 0;
  double time = std::bit_cast<double>(head_words[1]);
  if (first_axes_only(head, axis_count)) {
    kUnpackers[every_time][axis_count](records, packed_.data(), time);
    return true;
  }
  for (VelocityRecord& r : records) {
    r.time_before = every_time ? std::bit_cast<double>(*in++) : time;
    r.move_time = std::bit_cast<double>(*in++);
    r.speed_fractions = {};
    for (std::size_t j = 0; j < axis_count; ++j)
      r.speed_fractions[axes[j]] = std::bit_cast<double>(*in++);
    time = r.time_before + r.move_time;
  }
  return true;
}

void VelocitySpillFile::remove() {
  file_.close();
  size_ = 0;
  failed_ = false;
  packed_ = {};
}

void spill_velocity_records(Session& session) {
  auto& records = session.post.feed.velocity_scratch.records;
  if (records.size() < kVelocityRecordsInMemory) return;
  PostRunState& run = session.post.run;
  // Once a spill has failed no more go after it: the records after a gap
  // would be drawn as if they followed on.
  if (run.control_file_run == 0 && !run.velocity_spill.failed()) {
    if (!run.velocity_spill.is_open() &&
        !run.velocity_spill.create(session.host.file_system(), run.units.program_folder()))
      run.velocity_spill.set_failed();
    // The summary is taken as the blocks are packed, and kept only when
    // every record went out.
    VelocitySummary summary = run.velocity_spilled_summary;
    if (run.velocity_spill.is_open() && run.velocity_spill.write(records, &summary)) {
      run.velocity_spilled += static_cast<long>(records.size());
      run.velocity_spilled_summary = summary;
    } else {
      run.velocity_spill.set_failed();
    }
  }
  records.clear();
}

VelocitySummary velocity_summary(const Session& session) {
  VelocitySummary summary = session.post.run.velocity_spilled_summary;
  summary.take(session.post.feed.velocity_scratch.records);
  return summary;
}

bool for_each_velocity_block(Session& session,
                             const std::function<void(std::span<const VelocityRecord>)>& use) {
  PostRunState& run = session.post.run;
  bool whole = !run.velocity_spill.failed();
  if (run.velocity_spilled > 0 && !run.velocity_spill.rewind()) whole = false;
  if (whole && run.velocity_spilled > 0) {
    std::vector<VelocityRecord> block;
    block.reserve(kVelocityRecordsInMemory);
    long left = run.velocity_spilled;
    while (left > 0) {
      // A block that did not read whole is not drawn: a record torn in two
      // would be drawn with a false value.
      if (!run.velocity_spill.read(block) || static_cast<long>(block.size()) > left) {
        whole = false;
        break;
      }
      use(block);
      left -= static_cast<long>(block.size());
    }
    if (!run.velocity_spill.to_end()) run.velocity_spill.set_failed();
  }
  use(session.post.feed.velocity_scratch.records);
  return whole;
}

}  // namespace wyndra
