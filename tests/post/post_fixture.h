/*
 * Gives post-processor tests a session on a fake host, working in a scratch folder of its own. A
 * test usually passes configuration text to the reader, then checks the settings left in the
 * session's registry or the lines written to the log. The log is checked through its file on disk,
 * found by the path the constructor stores in the session.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/session.h"
#include "platform/fake/fake_host.h"
#include "post/config/sm_reader.h"

namespace wyndra::testing {

// A session with its log open in a scratch folder that is also the program
// folder and the working folder; the folder goes, and the working folder is
// put back, afterwards.
class PostFixture : public ::testing::Test {
 protected:
  // Every value text and block line by key, in registry order.
  std::multimap<std::string, std::string> loaded_settings() const {
    // A block adds one entry per line under the same name, so keys repeat; a multimap keeps equal
    // keys in insertion order, which preserves the order of a block's lines.
    std::multimap<std::string, std::string> loaded;
    const auto& registry = session.post.sm_registry;
    for (int i = 0; i < registry.ppvar_count; ++i)
      loaded.emplace(registry.G_PPVAR[i].name, registry.G_PPVAR[i].value_text);
    for (int g = 0; g < registry.axis_family_count; ++g)
      for (const auto& member : registry.axis_families[g].members)
        loaded.emplace(member.name, member.value_text);
    for (int b = 1; b < registry.block_count; ++b)
      for (const auto& line : registry.blocks[b].lines)
        loaded.emplace(registry.blocks[b].name, line);
    return loaded;
  }

  PostFixture() : saved_cwd_(std::filesystem::current_path()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("wyndra_post_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
               info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // Resolving links needs an existing folder, so this follows the creation; paths built from it
    // then match the working folder as the system reports it.
    folder_ = std::filesystem::canonical(folder_);
    std::filesystem::current_path(folder_);
    session.program.program_folder = folder_.string();
    session.program.current_folder = folder_.string();
    session.program.arguments = {folder_.string() + "/wyndra"};
    session.program.log_path = (folder_ / "wyndra.log").string();
    session.program.log.open(session.program.log_path);
  }
  ~PostFixture() override {
    session.program.log.close();
    // The error-code overloads keep a failed cleanup from throwing out of the destructor. The
    // working folder is restored first, so the process does not stand in the folder being removed.
    std::error_code ec;
    std::filesystem::current_path(saved_cwd_, ec);
    std::filesystem::remove_all(folder_, ec);
  }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  const std::filesystem::path& folder() const { return folder_; }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream out(folder_ / name, std::ios::binary);
    out << text;
  }

  static std::string read_text(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  static std::string fixture(const std::string& name) {
    return std::string(WYNDRA_TEST_DATA_DIR) + "/post/" + name;
  }

  // Reads configuration text through the reader; returns its error count.
  int read_config(const std::string& text) {
    write("config.sm", text);
    return read_config_file(path("config.sm"));
  }
  int read_config_file(const std::string& file) {
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    EXPECT_NE(stream, nullptr) << file;
    // The expectation above does not stop the test, so a missing file still reaches this line; -1
    // cannot be taken for an error count.
    return stream ? read_sm_file(session, stream) : -1;
  }

  // The configuration reader's diagnostics: the log lines after its banner
  // and before its closing entry.
  std::vector<std::string> diagnostics() const {
    const std::string rule(59, '*');
    const auto lines = log_lines();
    std::vector<std::string> entries;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == rule && i + 1 < lines.size() && lines[i + 1] == "Error log end ") break;
      if (inside) entries.push_back(lines[i]);
      if (lines[i] == rule && i >= 3 && lines[i - 3] == rule) inside = true;
    }
    return entries;
  }

  // The lines the log holds so far.
  std::vector<std::string> log_lines() const {
    std::istringstream in(read_text(session.program.log_path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Declared before the session, which is built on it, so that it is also destroyed after it.
  platform::fake::FakeHost host;
  Session session{host};

 private:
  std::filesystem::path saved_cwd_;
  std::filesystem::path folder_;
};

}  // namespace wyndra::testing
