#include "base/named_file_warnings.h"

#include <string>

#include "base/session.h"
#include "base/warnings.h"

namespace wyndra {

namespace {

// A command with no file named yet says the message alone.
void named_warning(Session& session, int n, const std::string& name) {
  if (name.empty()) return warning_box_by_number(session, n);
  file_warning_box(session, n, name);
}

}  // namespace

void payout_file_warning(Session& session, int n) {
  named_warning(session, n, session.program.payout_file_name);
}

void fibre_file_warning(Session& session, int n) {
  named_warning(session, n, session.program.fibre_file_name);
}

}  // namespace wyndra
