// The payout file as the post-processor streams it: the header with the
// channel kept open, the first pass that counts and measures the points
// (scan), then the point loop's reading of the file opened again: each
// record after its annotation records, which are applied and call for
// template blocks. The records the scan keeps must be those the loop reads,
// with the same annotations before each, whether memory or a scratch file
// holds them.
#include <string>

#include "base/record_reader.h"
#include "base/session.h"
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "payout/payout_reader.h"
#include "payout/payout_stream.h"

WYNDRA_FUZZ_TARGET(payout_stream) {
  wyndra::fuzz::FuzzSession fuzz;
  wyndra::Session& session = fuzz.session;
  fuzz.write_file("FUZZ.PAY", input);
  session.program.payout_file_name = "FUZZ.PAY";

  wyndra::RecordReader channel;
  if (wyndra::read_pay(session, wyndra::kReadPayKeepOpen, channel) != 0) return;
  const int type = session.payout.payout_type;
  int count = session.payout.circuit_table[session.payout.path_count].count;
  wyndra::PayScan scan;
  wyndra::ScannedPayRecords kept;
  // Inputs of odd size keep their points in the scratch file of a large
  // file (their annotations stay in memory); those whose size leaves 2 or 3
  // over 4 keep only two annotation records, so that a file of more is read
  // again.
  if (input.size() % 2 == 1) kept.set_memory_limit(1);
  if (input.size() % 4 >= 2) kept.set_annotation_limit(2);
  if (wyndra::scan_pay_file(session, channel, count, type, scan, &kept) != 0) return;

  wyndra::RecordReader pay;
  if (wyndra::read_pay(session, wyndra::kReadPayKeepOpen, pay) != 0) return;
  wyndra::AnnotationState& annotations = session.payout.file.annotations;
  int blocks = 0;
  const wyndra::ExpandBlock expand = [&blocks](int) { ++blocks; };
  long line_counter = 0;
  std::string line;
  // Read as the point loop reads when the scan kept the records: one record
  // for the whole pass (a value a record leaves out stays from the one before),
  // without the running length; else with it.
  wyndra::PayRecord record;
  int points = 0;
  for (; points < count || count < 0; ++points) {
    const int blocks_before = blocks;
    if (wyndra::read_pay_line(pay, line, annotations, expand) != wyndra::ReadStatus::ok) break;
    if (!kept.complete()) record = {};
    if (wyndra::parse_pay_record(session, line_counter, pay, line, type, record,
                                 !kept.complete()) != 0)
      break;
    if (!kept.complete()) continue;
    const std::size_t i = static_cast<std::size_t>(points);
    if (i >= kept.size()) __builtin_trap();
    wyndra::PayRecord taken = record;
    if (!kept.get(i, taken)) __builtin_trap();
    const auto same = [](double a, double b) { return a == b || (a != a && b != b); };
    for (std::size_t j = 0; j < 3; ++j)
      if (!same(taken.fibre[j], record.fibre[j]) ||
          !same(taken.direction[j], record.direction[j]) ||
          !same(taken.third[j], record.third[j]) || !same(taken.eye[j], record.eye[j]))
        __builtin_trap();
    if (!same(taken.free_length, record.free_length)) __builtin_trap();
    // The kept annotations call for the blocks the loop's did.
    wyndra::AnnotationState replayed;
    int kept_blocks = 0;
    kept.annotations_before(i, [&](std::string_view a) {
      wyndra::apply_annotation(a, replayed, [&kept_blocks](int) { ++kept_blocks; });
    });
    if (kept_blocks != blocks - blocks_before) __builtin_trap();
  }
  if (kept.complete() && count >= 0 && points != count) __builtin_trap();
}
