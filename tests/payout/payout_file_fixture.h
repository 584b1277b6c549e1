#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/scratch_folder.h"
#include "base/catalogue.h"
#include "base/file_save.h"
#include "base/session.h"
#include "payout/payout_writer.h"
#include "platform/fake/fake_host.h"

namespace wyndra::testing {

inline std::filesystem::path payout_data(const std::string& name) {
  return std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "payout" / name;
}

// A session working in a scratch folder, where payout files are written and
// read by bare name.
class PayoutFileFixture : public ::testing::Test {
 protected:
  PayoutFileFixture() { std::filesystem::current_path(folder.path()); }

  void write_file(const std::string& name, const std::string& text) {
    ScratchFolder::write(folder / name, text);
  }
  std::string read_file(const std::string& name) const {
    return ScratchFolder::read(folder / name);
  }
  void copy_fixture(const std::string& name) {
    std::filesystem::copy_file(payout_data(name), folder / name,
                               std::filesystem::copy_options::overwrite_existing);
  }

  // The texts of the warning boxes shown so far, and whether one holds text.
  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const auto& box : host.dialog_host.boxes) texts.push_back(box.text);
    return texts;
  }
  bool box_shown(const std::string& text) const {
    const auto texts = box_texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  bool message_shown(int n) const { return box_shown(get_message_utf8(session, n)); }

  ScratchFolder folder;
  platform::fake::FakeHost host;
  Session session{host};
};

}  // namespace wyndra::testing
