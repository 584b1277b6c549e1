#pragma once

// The real program in a fresh program folder of its own, for the Qt tests that
// drive it from its menus; the folder goes and the working folder comes back
// when the test ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/qt/qt_host.h"
#include "qt_test_support.h"
#include "qt_user_script.h"
#include "shell/startup.h"

namespace wyndra::platform::qt::testing {

class ProgramFolder {
 protected:
  explicit ProgramFolder(const std::string& name)
      : program_(make_program_folder(name)), saved_cwd_(std::filesystem::current_path()) {}
  ~ProgramFolder() {
    std::error_code ec;
    std::filesystem::current_path(saved_cwd_, ec);
    std::filesystem::remove_all(program_, ec);
  }
  // Runs the program with the user's script, which closes it at the end.
  void run(ScriptedUser& user) {
    user.close_program();
    EXPECT_EQ(run_program(host, {(program_ / "wyndra").string()}), 0);
    EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
  }

  QtHost host;
  std::filesystem::path program_;

 private:
  std::filesystem::path saved_cwd_;
};

// The name of the running test, for its program folder.
inline std::string current_test_name() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

}  // namespace wyndra::platform::qt::testing
