/*
 * Drives Dialog objects, alone and through the fake host, to pin how user input, setters and
 * handlers act on each other. A test queues a script, run_modal plays it on the dialog, the user_
 * calls lead to on_command, and the value passed to end becomes the result. A modal dialog that no
 * script brings to its end returns id_cancel and leaves a fault with the host.
 */
#include "platform/dialog_model.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_host.h"

namespace wyndra::platform {
namespace {

// A small dialog procedure: an edit, a check box that enables it, OK and Cancel.
std::unique_ptr<Dialog> make_sample_dialog(std::vector<std::pair<int, int>>& calls) {
  auto d = std::make_unique<Dialog>(108, "Enter Value");
  d->add({.id = 1001, .kind = ControlKind::edit});
  d->add({.id = 1002, .kind = ControlKind::check_box, .caption = "Use"});
  d->add({.id = id_ok, .kind = ControlKind::default_button, .caption = "OK"});
  d->add({.id = id_cancel, .kind = ControlKind::button, .caption = "Cancel"});
  d->on_init = [](Dialog& dlg) {
    dlg.set_text(1001, "10.0");
    dlg.set_enabled(1001, false);
  };
  // The vector is captured by reference, so it must outlive the dialog.
  d->on_command = [&calls](Dialog& dlg, int id, int code) {
    calls.emplace_back(id, code);
    if (id == 1002) dlg.set_enabled(1001, dlg.checked(1002));
    // The result depends on the text, so 25 proves that the script's last entry reached the edit
    // before OK was handled.
    if (id == id_ok) dlg.end(dlg.text(1001) == "25" ? 25 : -5);
    if (id == id_cancel) dlg.end(-1);
  };
  return d;
}

TEST(DialogModel, FakeHostDrivesControlsByIdThroughTheProcedure) {
  fake::FakeHost host;
  std::vector<std::pair<int, int>> calls;
  auto dialog = make_sample_dialog(calls);
  std::vector<int> changed;
  dialog->on_changed = [&changed](int id) { changed.push_back(id); };

  host.dialog_host.queue([](Dialog& d) {
    d.user_set_text(1001, "ignored while disabled?");  // edits are typed into as they stand
    d.user_click(1002);
    d.user_set_text(1001, "25");
    d.user_click(id_ok);
  });
  EXPECT_EQ(host.dialogs().run_modal(*dialog), 25);
  EXPECT_TRUE(dialog->checked(1002));
  EXPECT_TRUE(dialog->at(1001).enabled);
  EXPECT_EQ(calls.back(), (std::pair<int, int>{id_ok, notify::clicked}));
  // The first command comes from typing into the edit while it was still disabled, before the
  // check box was clicked.
  EXPECT_EQ(calls[0], (std::pair<int, int>{1001, notify::text_changed}));
  // Init and the check box handler changed the edit through the setters.
  EXPECT_GE(std::count(changed.begin(), changed.end(), 1001), 2);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  EXPECT_EQ(host.dialog_host.shown, std::vector<int>{108});
}

TEST(DialogModel, DisabledControlsIgnoreTheUserAndUnscriptedDialogsAreReported) {
  fake::FakeHost host;
  std::vector<std::pair<int, int>> calls;
  auto dialog = make_sample_dialog(calls);
  dialog->at(id_ok).enabled = false;
  host.dialog_host.queue([](Dialog& d) { d.user_click(id_ok); });
  EXPECT_EQ(host.dialogs().run_modal(*dialog), id_cancel);
  // The click on the disabled button reached no handler, and neither did the text set by on_init:
  // setters raise no command.
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(host.dialog_host.faults.size(), 1u);

  // The only queued script was used by the first dialog, so this one runs without any and adds the
  // second fault.
  auto second = make_sample_dialog(calls);
  EXPECT_EQ(host.dialogs().run_modal(*second), id_cancel);
  EXPECT_EQ(host.dialog_host.faults.size(), 2u);
}

TEST(DialogModel, SelectionsAndPositionsStayInRange) {
  Dialog d(145, "Views");
  d.add({.id = 10, .kind = ControlKind::list_box, .items = {"a", "b"}});
  d.add({.id = 11, .kind = ControlKind::track_bar, .range_min = 0, .range_max = 50});
  // Index 5 is past the two items, which clears the selection instead of clamping it. A track bar
  // does clamp: 99 becomes 50 further down.
  d.set_selection(10, 5);
  EXPECT_EQ(d.selection(10), -1);
  d.user_select(10, 1);
  EXPECT_EQ(d.selection(10), 1);
  // New items drop the old selection, even though the list is not empty.
  d.set_items(10, {"only"});
  EXPECT_EQ(d.selection(10), -1);
  d.user_move(11, 99);
  EXPECT_EQ(d.at(11).position, 50);
  EXPECT_THROW(d.at(12), std::out_of_range);
}

TEST(DialogModel, ModelessDialogsStayOpenUntilTheyEndThemselves) {
  fake::FakeHost host;
  auto d = std::make_shared<Dialog>(137, "Set Friction");
  d->add({.id = id_cancel, .kind = ControlKind::button, .caption = "Close"});
  bool closed = false;
  d->on_end = [&closed] { closed = true; };
  d->on_command = [](Dialog& dlg, int id, int) {
    if (id == id_cancel) dlg.end(0);
  };
  // Opening returns at once and the host holds the dialog in modeless, so the click can come
  // later. The handler's end then runs on_end.
  host.dialogs().open_modeless(d);
  ASSERT_EQ(host.dialog_host.modeless.size(), 1u);
  EXPECT_FALSE(d->ended());
  host.dialog_host.modeless[0]->user_click(id_cancel);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace wyndra::platform
