#include "designs/axisymmetric/dome/subdome_merge.h"

#include "base/file_save.h"
#include "base/log_record.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

// Records of the header ahead of its variables: the type line, the mandrel
// name and the parameter record.
constexpr int kHeaderLines = 3;

int failed(Session& session) {
  log_record(session, "COULD NOT RENAME FILE IN SUB-DOME");
  return -1;
}

}  // namespace

int merge_subdome_pay(Session& session, const std::string& provisional,
                      const PayoutHeader& header) {
  RecordReader in;
  if (!in.open(provisional)) return failed(session);
  std::string_view record;
  for (int i = 0; i < kHeaderLines; ++i)
    if (in.read_record(record) != ReadStatus::ok) return failed(session);
  // The header variables, then the provisional point count.
  ReadStatus read;
  while ((read = in.read_record(record)) == ReadStatus::ok && record.starts_with("$")) {
  }
  if (read != ReadStatus::ok) return failed(session);

  FileSave pay(session);
  if (!pay.open(session.program.payout_file_name)) return failed(session);
  if (!RHED(session, pay, header, nullptr)) return -1;
  while ((read = in.read_record(record)) == ReadStatus::ok) {
    while (!record.empty() && record.back() == ' ') record.remove_suffix(1);
    pay.write_record(record);
  }
  if (read == ReadStatus::error || !pay.commit()) return failed(session);
  return 0;
}

}  // namespace wyndra
