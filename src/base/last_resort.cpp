#include "base/last_resort.h"

#include "base/session.h"
#include "base/warnings.h"

namespace wyndra {

void report_stopped_work(Session& session, std::string_view which, std::exception_ptr failure) {
  std::string what = "an unknown exception";
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
  }
  // A report that fails in turn (memory still short) is given up: the
  // session goes on all the same.
  try {
    auto& log = session.program.log;
    if (log.is_open()) log.write_line(std::string(which) + " stopped by an exception: " + what);
    show_error_text(session, std::string(which) + " failed and was stopped (" + what +
                                 "). Files it had not finished saving were left as they were.");
  } catch (...) {
  }
}

}  // namespace wyndra
