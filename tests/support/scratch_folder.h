/*
 * Ties a directory under the system's temporary path to one object's lifetime, with static helpers
 * that write and read whole files as raw bytes.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace wyndra::testing {

// A fresh folder for one test, removed afterwards. The process's working
// folder is put back, since the file chooser moves it.
class ScratchFolder {
 public:
  ScratchFolder() : saved_cwd_(std::filesystem::current_path()) {
    // Null outside a running test, so construct this only inside one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id plus test name keeps parallel runs apart; a second instance in the same test
    // would get the same path and wipe the first.
    path_ = std::filesystem::temp_directory_path() / ("wyndra_" + std::to_string(::getpid()) + "_" +
                                                      info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    // Resolves symbolic links, which needs the folder to exist already.
    path_ = std::filesystem::canonical(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    // Leaves the folder before deleting it; the error code keeps a failure from throwing out of
    // the destructor.
    std::filesystem::current_path(saved_cwd_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  static void write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
  }
  // A file that cannot be opened reads as an empty string.
  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::filesystem::path saved_cwd_;
  std::filesystem::path path_;
};

}  // namespace wyndra::testing
