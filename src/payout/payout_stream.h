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

namespace wyndra {

struct Session;

// A payout record as the readers hold it. The format speaks of 132 columns,
// but line 1 in general form has no fixed width: fibre points near the axis
// planes or direction components below 0.1 take the exponent form and run
// past column 132, so the readers keep the whole record.
inline constexpr int kPayLineLength = static_cast<int>(RecordReader::kMaxRecord);
// The point records read from a file that states no count.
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
// Inline for the point records, nearly every line; annotations go to
// apply_pay_annotations.
ReadStatus apply_pay_annotations(RecordReader& channel, std::string_view& line,
                                 AnnotationState& state, const ExpandBlock& expand);
inline ReadStatus read_pay_line(RecordReader& channel, std::string_view& line,
                                AnnotationState& state, const ExpandBlock& expand) {
  const ReadStatus status = channel.read_record(line);
  if (status != ReadStatus::ok || !line.starts_with("ANR")) return status;
  return apply_pay_annotations(channel, line, state, expand);
}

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
// The same for a reader that looked up once whether its payout type
// carries the third vector (kThirdVector).
int parse_pay_record(long& line_counter, RecordReader& channel, std::string_view line1,
                     bool third_vector, PayRecord& record, bool want_running_length);

// What the first pass over a payout body measures.
struct PayScan {
  double min_eye_x = 0;
  double max_eye_x = 0;
  int direction_flag = 0;     // 1 when the total rotation is not positive
  double total_rotation = 0;  // degrees about the mandrel axis, signed
  double scale = 1.0;
  // Turned points only: how far a machine turns the mandrel over the file to
  // bring each eye, or each fibre direction, into its plane (degrees, signed
  // as the mandrel turns: against the angle round the axis).
  double eye_turn = 0;
  double direction_turn = 0;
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
// Nothing of the records is kept: a second pass reads the file again.
// With a turn, each point is measured turned as it is posted (the row
// vector times the matrix), so that the rotation is the one the posted
// points make, and the machine's turns of its eyes and directions are
// measured too.
int scan_pay_file(Session& session, RecordReader& channel, int& count, int type, PayScan& scan,
                  const Mat3* turn = nullptr);

}  // namespace wyndra
