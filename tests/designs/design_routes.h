#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../support/choice_buttons.h"
#include "../support/text_lines.h"
#include "design_bench.h"
#include "designs/axisymmetric/endcap/vessel_endcap_dialog.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/multihoop_design.h"
#include "designs/axisymmetric/multipipe_design.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "designs/shaped/duct/mbd_parameters.h"
#include "designs/shaped/formwiz_shaped.h"
#include "designs/shaped/shaped_commands.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "designs/shaped/tee/tee_mandrel.h"
#include "path/band_pattern_dialog.h"

namespace wyndra::testing {

// How the user reads a design's parameter file and calculates it.
enum class Route {
  sheet,      // Read Param's on the Formwiz sheet, then CALCULATE saved as OUT.PAR
  javelin,    // the same after "Load Existing parameter Data?", not saved again
  tee,        // the tee's sheet, its mesh saved as OUT.MND
  multihoop,  // Open and Calculate in the multi-hoop dialog
  multipipe,  // Open and Calculate (Update) in the multi-layer pipe dialog
  vessel,     // Open and Calculate in the vessel dialog, errors not viewed
  reducer,    // Open and Calculate (Update) in the reducer dialog, saved as OUT.PAR
  batch,      // named in a batch list
  plate,      // the plate's sheet after "Load Existing Plate Data?", not saved again
  duct,       // Read Param's and CALCULATE in the duct dialog, saved as OUT.PAR
  spar,       // a spar run of the file as its design file
  cam,        // "Hoop Wind Cam Shape" with the file chosen
};

// A design's parameter file run the way its user runs it, on the fake host
// in a scratch folder with the log there.
class DesignRouteBench : public LoggedDesignBench {
 protected:
  void SetUp() override {
    LoggedDesignBench::SetUp();
    connect_shaped_designers(session);
  }

  // Runs the parameter file `file_name` of the working folder (the design type
  // of the Formwiz dispatcher) as the user does by route.
  void run(const std::string& file_name, int type, Route route) {
    const std::string file = path_of(file_name);
    std::string name;
    int name_length = 0;
    switch (route) {
      case Route::sheet:
      case Route::javelin:
        click_next_dialog(kSheetReadParams);
        if (route == Route::javelin) click_next_dialog(kYesButton);
        host.files.queue(file);
        click_next_dialog(kSheetCalculate);
        if (route == Route::javelin) click_next_dialog(kNoButton);  // "Save Plate Data?"
        host.files.queue(path_of("OUT.PAR"));
        // The band pattern, or the sheet again when Calculate refused a value.
        host.dialog_host.queue([](platform::Dialog& d) {
          if (d.number() == kBandPatternDialog) {
            d.user_select(1046, 0);
            d.user_click(platform::id_ok);
          } else {
            d.user_click(platform::id_cancel);
          }
        });
        break;
      case Route::tee:
        click_next_dialog(kSheetReadParams);
        host.files.queue(file);
        click_next_dialog(kSheetCalculate);
        host.files.queue(path_of("OUT.PAR"));
        host.files.queue(path_of("OUT.MND"));
        tee_design_dialog(session, name);
        return;
      case Route::multihoop:
        host.dialog_host.queue([](platform::Dialog& d) {
          d.user_click(multihoop_id::open);
          d.user_click(multihoop_id::calculate);
        });
        host.files.queue(file);
        break;
      case Route::multipipe:
        host.dialog_host.queue([](platform::Dialog& d) {
          d.user_click(multipipe_id::open);
          d.user_click(multipipe_id::calculate);
          d.user_click(multipipe_id::exit);
        });
        host.files.queue(file);
        break;
      case Route::vessel:
        host.dialog_host.queue([](platform::Dialog& d) {
          d.user_click(vessel_id::open);
          d.user_click(vessel_id::calculate);
        });
        host.files.queue(file);
        click_next_dialog(kNoButton);  // "View Errors"
        click_next_dialog(vessel_id::exit);
        vessel_endcap_command(session);
        return;
      case Route::reducer:
        host.files.queue(file);
        host.files.queue(path_of("OUT.PAR"));
        host.dialog_host.queue([](platform::Dialog& d) {
          d.user_click(reducer_id::open);
          d.user_click(reducer_id::calculate);
          if (!d.ended()) d.user_click(reducer_id::exit);
        });
        break;
      case Route::batch:
        name = file_name;
        name_length = static_cast<int>(name.size());
        formwiz_dispatch(session, type, name, name_length, 1, 30);
        return;
      case Route::plate:
        click_next_dialog(kSheetReadParams);
        click_next_dialog(kYesButton);  // "Load Existing Plate Data?"
        host.files.queue(file);
        click_next_dialog(kSheetCalculate);
        click_next_dialog(kNoButton);  // "Save Plate Data?"
        break;
      case Route::duct:
        host.dialog_host.queue([](platform::Dialog& d) {
          d.user_click(mbd_id::read_params);
          d.user_click(mbd_id::calculate);
        });
        host.files.queue(file);
        host.files.queue(path_of("OUT.PAR"));
        click_next_dialog(platform::id_cancel);  // the dialog shown again
        take_first_pattern();
        mbd_winding(session);
        return;
      case Route::spar:
        session.program.design_file_name = file_name;
        take_first_pattern();
        spar_low_angle_generate(session, 4);
        return;
      case Route::cam:
        host.files.queue(file);
        cam_winding(session);
        return;
    }
    formwiz_dispatch(session, type, name, name_length, 0, 30);
  }

  // Whether the message was given: in a box, the text window or the log
  // (trailing blanks aside).
  bool said(const std::string& message) const {
    std::string wanted = message;
    while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
    const auto same = [&wanted](std::string text) {
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return text == wanted;
    };
    for (const auto& box : host.dialog_host.boxes)
      if (same(box.text)) return true;
    for (const auto& line : host.text.lines())
      if (same(line)) return true;
    for (const auto& line : testing::text_lines(ScratchFolder::read(folder / "wyndra.log")))
      if (same(line)) return true;
    return false;
  }
  std::string everything_said() const {
    std::string all;
    for (const auto& box : host.dialog_host.boxes) all += "box: " + box.text + "\n";
    for (const auto& line : host.text.lines()) all += "text: " + line + "\n";
    for (const auto& line : testing::text_lines(ScratchFolder::read(folder / "wyndra.log")))
      all += "log: " + line + "\n";
    return all;
  }
};

}  // namespace wyndra::testing
