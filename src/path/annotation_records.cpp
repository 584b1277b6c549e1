#include "path/annotation_records.h"

#include "payout/payout_emitter.h"
#include "shell/edit_format.h"
#include "shell/session.h"

namespace wyndra {

bool write_anr05_record(Session& session, int count) {
  static const auto format = EditFormat::compile("('ANR05',I10.10)");
  std::string line;
  (*format)(line, count);
  return write_payout_line(session.payout.emitter, line);
}

}  // namespace wyndra
