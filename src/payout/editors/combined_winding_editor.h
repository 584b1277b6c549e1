#pragma once

#include <string>
#include <vector>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

// The dialog result after Join Path: the list is saved, then the joining
// path wizard runs on the two payouts.
inline constexpr int kJoinPathResult = 99;

// One item of a control file: its repeats, its payout file and, for the
// "SPCTL" variant, the two per-layer lines (default wind feed, feed mode).
struct CtlItem {
  int repeats = 0;
  std::string payout_name;
  std::vector<std::string> layer_lines;
};

// Dialog 123 as the combined-winding editor: builds, opens and saves a
// control file. The list box shows one line per item; items_ holds what
// each line stands for.
class CombinedWindingEditor {
 public:
  CombinedWindingEditor(Session& session, platform::Dialog& dialog)
      : session_(session), dialog_(dialog) {}

  // combined_winding_dlgproc: initialise, then the commands.
  void initialise();
  void command(int id, int notification);

  // Loads payout_file_name and inserts its list line at position (0: ask;
  // out: where it went) with repeats (0: ask). status -1 when the payout
  // cannot be loaded, a question is cancelled or the line cannot be written.
  void ctl_add_item(int& position, int& repeats, int& status,
                    std::vector<std::string> layer_lines = {});

  const std::vector<CtlItem>& items() const { return items_; }

 private:
  void open();
  void add();
  void join_path();
  void remove();
  void finish();
  void show_lines(int selection);

  Session& session_;
  platform::Dialog& dialog_;
  int result_ = 0;
  bool spctl_ = false;
  std::string spctl_line_;  // the first line of an "SPCTL" file, as read
  std::vector<CtlItem> items_;
  std::vector<std::string> lines_;
};

// Dialog 123 in this role, with its procedure; returns the dialog's end value.
int run_combined_winding_editor(Session& session);

}  // namespace wyndra
