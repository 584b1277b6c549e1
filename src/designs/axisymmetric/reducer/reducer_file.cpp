// The pipe reducer's parameter file: the tag, the fifteen field texts and
// the band pattern mode. The earlier REDUCE1 form has no C3 and is read
// only.
#include <string>

#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr std::size_t kTagRecordLength = 80;
constexpr std::size_t kTextLength = 20;
constexpr int kMsgOpenError = 257;  // "Error opening file >"

std::string field_text(std::string_view record) {
  std::string text(record.substr(0, kTextLength));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

bool read_numbers(ListReader& in, ReducerParameters& p, bool latest) {
  for (double* value : {&p.R1, &p.R2, &p.L1, &p.L2, &p.L3, &p.C1, &p.C2, &p.BW})
    if (in.read({*value}) != kReadOk) return false;
  if (in.read({p.MR}) != kReadOk) return false;
  for (double* value : {&p.LW, &p.A1, &p.A2, &p.MU})
    if (in.read({*value}) != kReadOk) return false;
  if (in.read({p.NELE}) != kReadOk) return false;
  p.C3 = 0;
  if (latest && in.read({p.C3}) != kReadOk) return false;
  return in.read({p.band_pattern_mode}) == kReadOk;
}

}  // namespace

void read_reducer_file(Session& session, const std::string& name, std::string_view,
                       ReducerParameters& parameters,
                       std::array<std::string, kReducerFieldCount>& texts, int& status) {
  status = -1;
  texts.fill({});
  RecordReader channel;
  std::string_view record;
  if (!open_named_par_file(name, channel) || channel.read_record(record) != ReadStatus::ok) {
    console_write_msg(session, kMsgParReadError);
    return;
  }
  const std::string tag(record.substr(0, kTagRecordLength));
  const bool latest = tag.starts_with("REDUCE2");
  if (!latest && !tag.starts_with("REDUCE1")) {
    console_write_msg(session, kMsgParWrongType);
    return;
  }
  ReducerParameters read = parameters;
  {
    ListReader in(channel);
    if (!read_numbers(in, read, latest)) {
      console_write_msg(session, kMsgParReadError);
      return;
    }
  }
  // The texts as they stand in the file, after the tag.
  channel.close();
  if (!open_named_par_file(name, channel) || channel.read_record(record) != ReadStatus::ok) {
    console_write_msg(session, kMsgParReadError);
    return;
  }
  const int count = latest ? kReducerFieldCount : kReducerFieldCount - 1;
  for (int k = 0; k < count; ++k) {
    if (channel.read_record(record) != ReadStatus::ok) {
      console_write_msg(session, kMsgParReadError);
      return;
    }
    texts[static_cast<std::size_t>(k)] = field_text(record);
  }
  if (!latest) texts.back() = "0.0";
  parameters = read;
  status = 0;
}

bool write_reducer_file(Session& session, const std::string& name,
                        const std::array<std::string, kReducerFieldCount>& texts, int mode_index) {
  ParWriter out(session);
  if (!out.open(name)) {
    console_write_msg(session, kMsgOpenError);
    return false;
  }
  out.tag("REDUCE2");
  for (const std::string& text : texts) {
    std::string_view value = std::string_view(text).substr(0, kTextLength);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    out.text(value);
  }
  out.integer(mode_index);
  if (out.commit()) return true;
  console_write_msg(session, kMsgOpenError);
  return false;
}

}  // namespace wyndra
