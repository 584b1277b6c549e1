// The payout file as the post-processor streams it: the header with the
// channel kept open, the first pass that counts and measures the points
// (scan), then the point loop's reading of the file opened again: each
// record after its annotation records, which are applied and call for
// template blocks. Nothing of the records is kept between the two passes.
#include <optional>
#include <string>

#include "base/record_reader.h"
#include "base/session.h"
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "payout/payout_reader.h"
#include "payout/payout_stream.h"
#include "payout/payout_types.h"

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
  if (wyndra::scan_pay_file(session, channel, count, type, scan) != 0) return;

  wyndra::RecordReader pay;
  if (wyndra::read_pay(session, wyndra::kReadPayKeepOpen, pay) != 0) return;
  wyndra::AnnotationState& annotations = session.payout.file.annotations;
  int blocks = 0;
  const wyndra::ExpandBlock expand = [&blocks](int) { ++blocks; };
  long line_counter = 0;
  std::string_view line;
  // Read as the point loop reads: one record for the whole pass (a value a
  // record leaves out stays from the one before), without the running length.
  // Whether the records carry the third vector is looked up once for a valid
  // type, as the point loop does; a type that is not valid is told of at
  // every record.
  wyndra::PayRecord record;
  const std::optional<bool> third_vector = wyndra::payout_type_has(wyndra::kThirdVector, type);
  for (int points = 0; points < count || count < 0; ++points) {
    if (wyndra::read_pay_line(pay, line, annotations, expand) != wyndra::ReadStatus::ok) break;
    const int parsed =
        third_vector
            ? wyndra::parse_pay_record(line_counter, pay, line, *third_vector, record, false)
            : wyndra::parse_pay_record(session, line_counter, pay, line, type, record, false);
    if (parsed != 0) break;
  }
}
