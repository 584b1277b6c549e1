#include "post/run/velocity_spill.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <vector>

#include "base/folder_paths.h"
#include "base/session.h"

namespace wyndra {
namespace {

// VelocitySummary::take, and each axis's fractions' bits ORed into any, in
// the same pass over the records.
void take_records(VelocitySummary& summary, std::span<const VelocityRecord> records,
                  std::array<std::uint64_t, 6>& any) {
  if (records.empty()) return;
  summary.count += static_cast<long>(records.size());
  summary.last_time_before = records.back().time_before;
  // In record order, so that a zero extreme is +0 or -0 as the first zero
  // met is: std::max and std::min keep a value until a strictly greater (or
  // smaller) one comes.
  for (const VelocityRecord& r : records)
    for (std::size_t k = 0; k < 6; ++k) {
      summary.v_max = std::max(summary.v_max, r.speed_fractions[k]);
      summary.v_min = std::min(summary.v_min, r.speed_fractions[k]);
      any[k] |= std::bit_cast<std::uint64_t>(r.speed_fractions[k]);
    }
}

}  // namespace

void VelocitySummary::take(std::span<const VelocityRecord> records) {
  std::array<std::uint64_t, 6> unused{};
  take_records(*this, records, unused);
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
  VelocitySummary unused;
  take_records(summary ? *summary : unused, records, any);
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
  for (const VelocityRecord& r : records) {
    if (every_time) *out++ = bits(r.time_before);
    *out++ = bits(r.move_time);
    for (std::size_t j = 0; j < axis_count; ++j) *out++ = bits(r.speed_fractions[axes[j]]);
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
        !run.velocity_spill.create(session.host.file_system(), scratch_folder()))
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
