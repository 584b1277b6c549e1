#pragma once

#include <string>

#include "payout/payout_stream.h"
#include "post/config/sm_registry.h"
#include "post/config/sm_values.h"
#include "post/feed/feed_state.h"
#include "post/kinematics/kinematics_state.h"
#include "post/run/run_state.h"

namespace wyndra {

// Machine configuration and post-processing state, owned by the session.
struct PostState {
  // The active machine configuration: its registry and its live values.
  SmRegistry sm_registry;
  SmValues sm;
  // Full path of the configuration file read last; empty before the first.
  std::string machine_file_path;
  // True once a configuration file has been opened and read.
  bool machine_loaded = false;
  // Text of the last annotation record applied (template field "@@ANR-TXT@@").
  std::string anr_text;
  // Feed rates and kinematics of the post-processor run.
  FeedState feed;
  KinematicsState kinematics;
  // The post-processor run in work, or the last one.
  PostRunState run;
};

}  // namespace wyndra
