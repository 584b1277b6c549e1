#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/scratch_folder.h"
#include "analysis/analysis_commands.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra::testing {

inline std::string analysis_data(const std::string& name) {
  return std::string(WYNDRA_TEST_DATA_DIR) + "/analysis/" + name;
}

// A fresh session on the fake host, working in a scratch folder, with a
// program folder of its own beside it.
class MaterialBench : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder / "work");
    std::filesystem::create_directories(folder / "program");
    std::filesystem::current_path(folder / "work");
    session.program.program_folder = (folder / "program").string();
  }

  // Copies a fixture file into the working folder (or the program folder)
  // under the name the database is looked for by.
  void use_database(const std::string& fixture, const std::string& as,
                    const std::string& where = "work") {
    ScratchFolder::write(folder / where / as, ScratchFolder::read(analysis_data(fixture)));
  }
  // Copies every file of a fixture folder into the working folder.
  void use_database_folder(const std::string& fixture_folder) {
    for (const auto& entry : std::filesystem::directory_iterator(analysis_data(fixture_folder)))
      std::filesystem::copy_file(entry.path(), folder / "work" / entry.path().filename());
  }
  void write_csv(const std::string& text, const std::string& where = "work") {
    ScratchFolder::write(folder / where / "wyndra_material_data.csv", text);
  }

  int load() {
    int status = 99;
    select_materials(session, 2, status);
    return status;
  }

  bool wrote(std::string_view line) const {
    const auto all = host.text.lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : host.dialog_host.boxes) texts.push_back(box.text);
    return texts;
  }

  ScratchFolder folder;
  platform::fake::FakeHost host;
  Session session{host};
  MaterialDatabase& database = session.analysis.materials;
  MaterialData& material = session.payout.material_data;
};

}  // namespace wyndra::testing
