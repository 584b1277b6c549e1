#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/record_reader.h"
#include "mandrel/mandrel_state.h"
#include "payout/payout_file_state.h"
#include "platform/file_system.h"
#include "platform/unnamed_scratch.h"

namespace wyndra {

struct Session;

// A payout record as the readers hold it. The format speaks of 132 columns,
// but line 1 in general form has no fixed width: fibre points near the axis
// planes or direction components below 0.1 take the exponent form and run
// past column 132, so the readers keep the whole record.
inline constexpr int kPayLineLength = static_cast<int>(RecordReader::kMaxRecord);
// The point records read from a file that states no count; also how many
// points, and annotation records, a first pass keeps in memory.
inline constexpr int kMaxStreamedRecords = 200000;

// Expands the machine configuration's template block of a code into the NC
// output (the post-processor passes its block writer).
using ExpandBlock = std::function<void(int block_code)>;

// Template blocks the annotation records call for: ANR01 the block of
// $BLOCK-ANR02, ANR02 that of $BLOCK-ANR01 (machine files are written for
// this crossing), ANR14 the restart block.
inline constexpr int kBlockAnr01 = 6;
inline constexpr int kBlockAnr02 = 7;
inline constexpr int kBlockAnrRecover = 10;

// Applies one annotation record ("ANR", two digits, optional text) to the
// annotation state, expanding a template block where the code asks for one.
void apply_annotation(std::string_view record, AnnotationState& state, const ExpandBlock& expand);

// The next line of the payout body that is not an annotation record. The
// first form steps over annotation records; the second
// applies them on the way.
ReadStatus read_pay_line(RecordReader& channel, std::string& line);
ReadStatus read_pay_line(RecordReader& channel, std::string& line, AnnotationState& state,
                         const ExpandBlock& expand);
// The same with the line as a view into the channel, valid until its next read.
ReadStatus read_pay_line(RecordReader& channel, std::string_view& line, AnnotationState& state,
                         const ExpandBlock& expand);

// One point record of the payout body.
struct PayRecord {
  Vec3 fibre{};      // fibre point on the mandrel
  Vec3 direction{};  // unit fibre direction
  Vec3 third{};      // third vector (surface normal), for the types that carry it
  Vec3 eye{};        // payout eye point
  double free_length = 0;
  double running_length = 0;  // -1 for files of the older layout without it
};

// Parses a point record whose first line has been read (read_pay_line) and
// reads its second line from the channel, adding 1 to line_counter. Line 1
// is parsed before line 2 is read, so it may be a view into the channel. It
// is read free-form, or by fixed columns "(3F10.3,6F10.7)" when its numbers
// touch; line 2 free-form, with or without the running length. Returns 0, or
// -1 when either line does not read (the record may then be partly filled).
// Without want_running_length the running length is left as it was: a reader
// that has no use for it is spared converting it.
int parse_pay_record(Session& session, long& line_counter, RecordReader& channel,
                     std::string_view line1, int type, PayRecord& record,
                     bool want_running_length = true);

// What the first pass over a payout body measures.
struct PayScan {
  double min_eye_x = 0;
  double max_eye_x = 0;
  int direction_flag = 0;     // 1 when the total rotation is not positive
  double total_rotation = 0;  // degrees about the mandrel axis, signed
  double scale = 1.0;
};

// The point records a first pass read, kept for the second so that it need
// not read and convert them again: each as parse_pay_record (without the
// running length) gives it, and the annotation records that stood before
// each point, in file order. Complete only when every record of the pass
// read that way; the second pass reads the file itself otherwise. A file of
// more points than memory keeps (kMaxStreamedRecords) puts them in a scratch
// file instead, a block at a time, so that memory does not grow with the
// points; when that file cannot be made or written, the records are not kept.
// The scratch file has no name in the folder from the moment it is made, so
// that a run that is killed leaves nothing behind. The annotation records
// stay in memory; a file of more of them than the annotation limit is not
// kept either.
class ScannedPayRecords {
 public:
  ScannedPayRecords() = default;
  ScannedPayRecords(const ScannedPayRecords&) = delete;
  ScannedPayRecords& operator=(const ScannedPayRecords&) = delete;
  ~ScannedPayRecords() { clear(); }

  void clear();
  // From now on the records go to a scratch file in folder of disk.
  void spill_to(platform::FileSystem& disk, std::string folder);
  void add(const PayRecord& record, bool third_vector);
  void add_annotation(std::string_view record);
  // Writes out what the scratch file still lacks; not complete when it fails.
  void finish();
  void set_complete(bool complete) { complete_ = complete; }
  void reserve(std::size_t points) { points_.reserve(points); }

  // How many points memory keeps (kMaxStreamedRecords unless set); a file
  // of more goes to the scratch file, a block of at most this many points
  // at a time.
  void set_memory_limit(int points) { memory_limit_ = std::max(1, points); }
  int memory_limit() const { return memory_limit_; }
  // How many annotation records are kept (kMaxStreamedRecords unless set).
  void set_annotation_limit(int records) { annotation_limit_ = std::max(0, records); }

  bool complete() const { return complete_; }
  std::size_t size() const { return added_; }
  // Point i (from 0) into record; its third vector is left as it was for a
  // type that carries none. False when the scratch file did not read back:
  // the reader then takes the points from the payout file itself.
  bool get(std::size_t i, PayRecord& record) const {
    if (scratch_.is_open()) return get_spilled(i, record);
    const Point& p = points_[i];
    record.fibre = p.fibre;
    record.direction = p.direction;
    record.eye = p.eye;
    record.free_length = p.free_length;
    if (i < thirds_.size()) record.third = thirds_[i];
    return true;
  }
  // Calls visit with each annotation record that stood before point i, in
  // file order; the points are visited in order from the first.
  template <class Visit>
  void annotations_before(std::size_t i, Visit&& visit) const {
    if (i == 0) next_annotation_ = 0;
    for (; next_annotation_ < annotations_.size() && annotations_[next_annotation_].first <= i;
         ++next_annotation_)
      visit(std::string_view(annotations_[next_annotation_].second));
  }

 private:
  struct Point {
    Vec3 fibre;
    Vec3 direction;
    Vec3 eye;
    double free_length;
  };
  static constexpr std::size_t kBlockPoints = 4096;
  bool write_block();
  bool get_spilled(std::size_t i, PayRecord& record) const;
  std::size_t block_points() const {
    return std::min(kBlockPoints, static_cast<std::size_t>(memory_limit_));
  }

  std::vector<Point> points_;
  std::vector<Vec3> thirds_;  // for the types that carry a third vector
  std::vector<std::pair<std::size_t, std::string>> annotations_;
  mutable std::size_t next_annotation_ = 0;
  bool complete_ = false;
  std::size_t added_ = 0;  // points kept, in memory or the scratch file
  int memory_limit_ = kMaxStreamedRecords;
  int annotation_limit_ = kMaxStreamedRecords;
  // The scratch file: its points, a block of them in memory at a time.
  platform::UnnamedScratchFile scratch_;
  std::size_t spilled_ = 0;
  bool third_vector_ = false;
  mutable std::vector<Point> block_;
  mutable std::vector<Vec3> block_thirds_;
  mutable std::size_t block_first_ = 0;  // the first point block_ holds
};

// Reads every point record from the channel's position (the first body line)
// without applying annotations: counts them (count -1 reads to the end of
// the file, at most 200,000 records) and measures the eye's axial range and
// the fibre's total rotation about the axis. An increments file (type 40)
// is not measured; whatever follows the stated count is not read. A record
// that does not read, or a file that ends before its stated count, shows
// "Error reading payout file line number " with the line, leaving what was
// measured so far; a file without a count that holds more than 200,000
// records shows "Path data storage full". Returns 0, or -1 after such a message.
// With kept, the records are also left there (in memory up to its limit,
// else in its scratch file), complete when every one of them read whole and
// went where it belongs.
int scan_pay_file(Session& session, RecordReader& channel, int& count, int type, PayScan& scan,
                  ScannedPayRecords* kept = nullptr);

}  // namespace wyndra
