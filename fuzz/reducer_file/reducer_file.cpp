// A pipe reducer parameter file opened in the reducer's dialog (Formwiz
// type 20), then calculated as the user would: saved as OUT.PAR, read back,
// checked, its mandrel written and its cone path wound.
#include <string>

#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(reducer_file) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAR", input);
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  fuzz.host.files.queue(fuzz.folder() + "/OUT.PAR");
  fuzz.host.dialog_host.queue([](wyndra::platform::Dialog& d) {
    d.user_click(wyndra::reducer_id::open);
    d.user_click(wyndra::reducer_id::calculate);
    if (!d.ended()) d.user_click(wyndra::reducer_id::exit);
  });
  wyndra::fuzz::answer_dialogs_plainly(fuzz.host, 4);
  std::string name(30, ' ');
  int name_length = 0;
  wyndra::formwiz_dispatch(fuzz.session, 20, name, name_length, 0, 30);
}
