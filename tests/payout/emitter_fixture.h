/*
 * Gives payout tests an emitter that writes to a real file, and turns the written text back into
 * values to compare. SetUp connects session, writer and emitter before the test body runs; the
 * test then emits and calls lines(), whose result goes to point_records or annotation_lines. Both
 * split on the same "ANR" prefix, so a line one skips as a record start is one the other keeps.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_save.h"
#include "base/session.h"
#include "payout/payout_emitter.h"
#include "platform/fake/fake_host.h"

namespace wyndra::testing {

// A session whose emitter writes to a fresh payout file in a temp folder.
class EmitterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("wyndra_emit_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "TEST.PAY").string();
    ASSERT_TRUE(writer_.open(path_));
    // The emitter keeps a plain pointer to the fixture's own writer, so the channel is set before
    // emission starts.
    session_.payout.emitter.payout_channel = &writer_;
    start_payout_emission(session_.payout.emitter);
  }
  void TearDown() override {
    writer_.commit();
    std::filesystem::remove_all(folder_);
  }

  // The lines written so far (closes the file).
  std::vector<std::string> lines() {
    writer_.commit();
    std::ifstream in(path_);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  EmitterSettings& settings() { return session_.payout.emitter.settings; }

  // Declaration order matters: the session is built on the host and the writer on the session, and
  // destruction runs in reverse.
  platform::fake::FakeHost host_;
  Session session_{host_};
  FileSave writer_{session_};
  std::filesystem::path folder_;
  std::string path_;
};

// One point record read back from its two lines.
struct ReadRecord {
  Vec3 point, direction, normal, eye;
  double free_length = 0, running_length = 0;
};

inline std::vector<ReadRecord> point_records(const std::vector<std::string>& lines) {
  std::vector<ReadRecord> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("ANR", 0) == 0) continue;
    ReadRecord r;
    std::istringstream a(lines[i]);
    a >> r.point[0] >> r.point[1] >> r.point[2] >> r.direction[0] >> r.direction[1] >>
        r.direction[2] >> r.normal[0] >> r.normal[1] >> r.normal[2];
    std::istringstream b(lines.at(++i));
    b >> r.eye[0] >> r.eye[1] >> r.eye[2] >> r.free_length >> r.running_length;
    out.push_back(r);
  }
  return out;
}

inline std::vector<std::string> annotation_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind("ANR", 0) == 0) out.push_back(l);
  return out;
}

}  // namespace wyndra::testing
