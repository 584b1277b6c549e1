// The payout file as the post-processor streams it: the header with the
// channel kept open, the first pass that counts and measures the points
// (scan), then the point loop's reading of the file opened again: each
// record after its annotation records, which are applied and call for
// template blocks. Nothing of the records is kept between the two passes.
// The first pass is also made with the points turned, as a tee is posted.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "base/record_reader.h"
#include "base/session.h"
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "payout/payout_reader.h"
#include "payout/payout_stream.h"
#include "payout/payout_types.h"
#include "payout/point_record.h"

namespace {

bool same_bits(const wyndra::PayRecord& a, const wyndra::PayRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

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
  // The first pass again, the points turned as a mesh asks for posting (a
  // tee's 45 degrees about Y): each record is read whole.
  {
    wyndra::RecordReader turned;
    if (wyndra::read_pay(session, wyndra::kReadPayKeepOpen, turned) != 0) return;
    const double c = std::sqrt(0.5);
    const wyndra::Mat3 turn{c, 0, -c, 0, 1, 0, c, 0, c};
    int turned_count = session.payout.circuit_table[session.payout.path_count].count;
    wyndra::PayScan turned_scan;
    wyndra::scan_pay_file(session, turned, turned_count, type, turned_scan, &turn);
  }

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
  // The loop reads a record of plain numbers inline: that read must be the
  // general one's, bit for bit, and a record it calls plain finite.
  wyndra::PayRecord record;
  const std::optional<bool> third_vector = wyndra::payout_type_has(wyndra::kThirdVector, type);
  for (int points = 0; points < count || count < 0; ++points) {
    if (wyndra::read_pay_line(pay, line, annotations, expand) != wyndra::ReadStatus::ok) break;
    if (!third_vector) {
      if (wyndra::parse_pay_record(session, line_counter, pay, line, type, record, false) != 0)
        break;
      continue;
    }
    // Line 1 is a view into the reader: kept as text for the general read,
    // which reads line 2 again after a step back.
    const std::string line1(line);
    const wyndra::PayRecord before = record;
    const long counter_before = line_counter;
    const long read_before = pay.record_number();
    bool plain = false;
    const int parsed =
        wyndra::parse_point_record(line_counter, pay, line1, *third_vector, record, plain);
    if (parsed == 0 && plain) {
      for (const wyndra::Vec3* v : {&record.fibre, &record.direction, &record.third, &record.eye})
        for (const double x : *v)
          if (!std::isfinite(x)) std::abort();
      if (!std::isfinite(record.free_length)) std::abort();
    }
    if (pay.record_number() == read_before + 1) {
      pay.step_back();
      wyndra::PayRecord general = before;
      long counter = counter_before;
      const int status =
          wyndra::parse_pay_record(counter, pay, line1, *third_vector, general, false);
      if (status != parsed || counter != line_counter || !same_bits(general, record)) std::abort();
    }
    if (parsed != 0) break;
  }
}
