#include "designs/axisymmetric/dome/subdome_merge.h"

#include "base/file_save.h"
#include "base/log_record.h"
#include "base/named_file_warnings.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "payout/emitter_messages.h"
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

// The provisional file lies in the temporary folder: it is named by its
// path, not as the payout the user would look for on the other disk.
int provisional_failed(Session& session, int n, const std::string& provisional) {
  scratch_file_warning(session, n, provisional);
  return failed(session);
}

}  // namespace

int merge_subdome_pay(Session& session, const std::string& provisional,
                      const PayoutHeader& header) {
  RecordReader in;
  if (!in.open(provisional)) return provisional_failed(session, kMsgFileOpenError, provisional);
  std::string_view record;
  for (int i = 0; i < kHeaderLines; ++i)
    if (in.read_record(record) != ReadStatus::ok)
      return provisional_failed(session, kMsgFileReadError, provisional);
  // The header variables, then the provisional point count.
  ReadStatus read;
  while ((read = in.read_record(record)) == ReadStatus::ok && record.starts_with("$")) {
  }
  if (read != ReadStatus::ok) return provisional_failed(session, kMsgFileReadError, provisional);

  FileSave pay(session);
  if (!pay.open(session.program.payout_file_name)) {
    payout_file_warning(session, kMsgPayoutOpenError);
    return failed(session);
  }
  if (!RHED(session, pay, header, nullptr)) return -1;
  while ((read = in.read_record(record)) == ReadStatus::ok) {
    while (!record.empty() && record.back() == ' ') record.remove_suffix(1);
    pay.write_record(record);
  }
  if (read == ReadStatus::error) return provisional_failed(session, kMsgFileReadError, provisional);
  if (!pay.commit()) {
    payout_file_warning(session, kMsgPayoutWriteError);
    return failed(session);
  }
  return 0;
}

}  // namespace wyndra
