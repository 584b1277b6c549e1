#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace wyndra {

struct Session;

// The last-resort catch of the work the host hands the system: a menu
// command, a dialog's handler, an event of the 3D window, a task posted to
// the main window. What a library throws there (a failed allocation, a size
// it refuses) ends that piece of work only: it is logged with what the work
// was, the user is told, and the session goes on. Saves are atomic and their
// groups roll back as the stack unwinds, so no file of the user's is left
// half-written.
void report_stopped_work(Session& session, std::string_view which, std::exception_ptr failure);

// Runs work; an exception it lets out is reported as above and goes no
// further. False when the work was stopped so.
template <class Work>
bool run_guarded(Session& session, std::string_view which, Work&& work) {
  try {
    work();
    return true;
  } catch (...) {
    report_stopped_work(session, which, std::current_exception());
    return false;
  }
}

}  // namespace wyndra
