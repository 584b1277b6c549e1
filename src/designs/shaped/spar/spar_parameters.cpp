#include "designs/shaped/spar/spar_parameters.h"

#include "base/record_reader.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/shaped/shaped_designer_state.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr double kDegreesPerRadian = 57.2957795130823;
constexpr std::size_t kTagLength = 20;
constexpr std::size_t kNameLength = 30;

// The reads of one file, counted, stopping at the first that fails.
class Records {
 public:
  Records(RecordReader& channel, int& count) : in_(channel), count_(count) {}
  template <typename T>
  bool next(T& value) {
    if (in_.read({value}) != kReadOk) return false;
    ++count_;
    return true;
  }
  bool next_word(std::string& word, std::size_t length) {
    if (in_.read_word(word, length) != kReadOk) return false;
    ++count_;
    return true;
  }

 private:
  ListReader in_;
  int& count_;
};

bool read_all(Session& session, int mode, SparParameters& p, Records& r) {
  EmitterSettings& emitter = session.payout.emitter.settings;
  PayoutFileState& payout = session.payout.file;
  if (!(r.next_word(p.tag, kTagLength) && r.next(p.xstart) && r.next(p.xfinish) &&
        r.next(p.min_arc) && r.next(p.end_plane_1) && r.next(p.extra_dwell_1) &&
        r.next(p.end_plane_2) && r.next(p.extra_dwell_2) && r.next(session.payout.band_width) &&
        r.next(p.end_turning_length) && r.next(p.wind_angle) &&
        r.next_word(session.mandrel.dxf_file_name, kNameLength) &&
        r.next(payout.payout_clearance) && r.next(emitter.clearance_mode_word) &&
        r.next(p.friction) && r.next(p.rotation) && r.next(p.dome_length)))
    return false;
  if (mode == 5) {
    if (!(r.next(p.boss_a) && r.next(p.boss_b) && r.next(p.vertex_offset))) return false;
    emitter.clearance_mode_word = 8;
  } else if (!(r.next(p.dome_sections) && r.next(p.shaft_radius) && r.next(p.shaft_length))) {
    return false;
  }
  if (!(r.next(emitter.clearance_distance) &&
        r.next(shaped_designer_state(session).spar.end_zone_feed)))
    return false;
  return mode != 5 || r.next(p.boss_rotation);
}

}  // namespace

bool read_spar_parameters(Session& session, int mode, SparParameters& p) {
  RecordReader channel;
  if (!open_named_par_file(session.program.design_file_name, channel)) {
    warning_box_by_number(session, kMsgParOpenError);
    return false;
  }
  Records records(channel, p.records);
  read_all(session, mode, p, records);
  channel.close();
  // The outline is walked one point at a time: as the sheet reads this
  // record, any value but -1 is the + direction.
  if (p.rotation != -1) p.rotation = 1;
  p.boss_rotation /= kDegreesPerRadian;
  return true;
}

}  // namespace wyndra
