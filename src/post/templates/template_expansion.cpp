#include "post/templates/template_expansion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/catalogue.h"
#include "base/session.h"
#include "base/warnings.h"
#include "payout/payout_types.h"
#include "post/config/date_text.h"
#include "post/config/sm_text.h"
#include "post/config/template_blocks.h"
#include "post/templates/short_text.h"
#include "post/templates/template_numbers.h"

namespace wyndra {
namespace {

constexpr std::size_t kWorkText = 40;
constexpr std::size_t kUserDefText = 256;
constexpr std::size_t kLongText = 80;
constexpr std::size_t kFileNameText = 30;
constexpr std::array<double, kAxisCount> kModuli{360, 360, 360, 1, 1, 1};

enum class Kind : unsigned char {
  user_def,
  header,
  config,
  k_step,
  k_reset,
  k_value,
  prompt,
  feed,
  spf_line,
  spf_line_next,
  mpf_line,
  spf_first,
  lab_ax,
  spos_inc,
  ax_inc_u,
  ax_inc,
  pos,
  modpos,
  spos,
  modspos,
  builtin,
  marker,
};

// The built-in fields of the last step, in the order they are replaced.
enum Builtin : int {
  no_passes,
  total_no_passes,
  wyndra_version,
  date,
  spf_name,
  mpf_name,
  pay_file_name,
  ctl_file_name,
  blank_line,
  wtime,
  dtime,
  invtime,
  rmax,
  dmax,
  rclr,
  bandwidth,
  xdat,
  q1,
  q2,
  q3,
  q4,
  no_layer_repeats,
  no_payout_files,
  anr_txt,
  anr08,
  user_name,
  angt,
  tool_num,
  ffl,
  tsw1,
  tsw2,
  tsw3,
  sum_resin_mass,
  sum_fibre_mass,
  sum_mass,
  sum_fibre_length,
  sum_wind_time,
  shj,
};

// The fields that write a number of one axis.
bool names_an_axis(Kind kind) {
  switch (kind) {
    case Kind::spos_inc:
    case Kind::ax_inc_u:
    case Kind::ax_inc:
    case Kind::pos:
    case Kind::modpos:
    case Kind::spos:
    case Kind::modspos:
      return true;
    default:
      return false;
  }
}

struct FixedField {
  Kind kind;
  int arg;
};

struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using FixedTable =
    std::unordered_map<std::string_view, FixedField, TransparentHash, std::equal_to<>>;

// Names whose meaning does not depend on the state: built once, never changed.
const FixedTable& fixed_fields() {
  static const FixedTable table = [] {
    FixedTable t;
    t.emplace("FEED", FixedField{Kind::feed, 0});
    t.emplace("LINE-NUMBER-SPF", FixedField{Kind::spf_line, 0});
    t.emplace("LINE-NUMBER-SPF++", FixedField{Kind::spf_line_next, 0});
    t.emplace("LINE-NUMBER-MPF", FixedField{Kind::mpf_line, 0});
    t.emplace("SPF-FIRST-LINE-NO", FixedField{Kind::spf_first, 0});
    t.emplace("FIRST-SPF-ONLY", FixedField{Kind::marker, 0});
    t.emplace("FIRST-SPF-EXCLUDE", FixedField{Kind::marker, 1});
    constexpr std::array<std::string_view, 38> kBuiltins{"NO-PASSES",
                                                         "TOTAL-NO-PASSES",
                                                         "WYNDRA-VERSION",
                                                         "DATE",
                                                         "SPF-NAME",
                                                         "MPF-NAME",
                                                         "PAY-FILE-NAME",
                                                         "CTL-FILE-NAME",
                                                         "BLANK-LINE",
                                                         "WTIME",
                                                         "DTIME",
                                                         "INVTIME",
                                                         "RMAX",
                                                         "DMAX",
                                                         "RCLR",
                                                         "BANDWIDTH",
                                                         "XDAT",
                                                         "Q1",
                                                         "Q2",
                                                         "Q3",
                                                         "Q4",
                                                         "NO-LAYER-REPEATS",
                                                         "NO-PAYOUT-FILES",
                                                         "ANR-TXT",
                                                         "ANR08",
                                                         "USER-NAME",
                                                         "ANGT",
                                                         "TOOL-NUM",
                                                         "FFL",
                                                         "TSW-1",
                                                         "TSW-2",
                                                         "TSW-3",
                                                         "SUM-RESIN-MASS",
                                                         "SUM-FIBRE-MASS",
                                                         "SUM-MASS",
                                                         "SUM-FIBRE-LENGTH",
                                                         "SUM-WIND-TIME",
                                                         "SHJ"};
    for (int i = 0; i < static_cast<int>(kBuiltins.size()); ++i)
      t.emplace(kBuiltins[static_cast<std::size_t>(i)], FixedField{Kind::builtin, i});
    return t;
  }();
  return table;
}

// "K2++" and the like: counter n (1..3) of a kind, or 0.
int counter_field(std::string_view name, std::string_view suffix) {
  if (name.size() != 2 + suffix.size() || name[0] != 'K' || name.substr(2) != suffix) return 0;
  return (name[1] >= '1' && name[1] <= '3') ? name[1] - '0' : 0;
}

// The axis or prompt number 1..max ending name after prefix, or 0.
int numbered_field(std::string_view name, std::string_view prefix, int max,
                   std::string_view tail = {}) {
  if (name.size() != prefix.size() + 1 + tail.size() || !name.starts_with(prefix) ||
      !name.ends_with(tail))
    return 0;
  const char digit = name[prefix.size()];
  return (digit >= '1' && digit - '0' <= max) ? digit - '0' : 0;
}

// The name of a payout header variable "$NAME=value"; empty for an entry of
// another form.
std::string_view header_variable_name(std::string_view entry) {
  const auto equals = entry.find('=');
  if (entry.empty() || entry[0] != '$' || equals == std::string_view::npos || equals < 2) return {};
  return entry.substr(1, equals - 1);
}

using Token = TemplateToken;
Kind kind_of(const Token& token) {
  return static_cast<Kind>(token.kind);
}

// Whether the program shows axis n (1..6): one the machine has, the eye
// roll only where the run needs it.
bool axis_shown(const SmValues& sm, const PostRunState& run, int n) {
  const auto k = static_cast<std::size_t>(kAxisMap[static_cast<std::size_t>(n - 1)]);
  return sm.axis_present[k - 1] != 0 && (n != 2 || run.required_axes[4] != 0);
}

// Whether a line writes axis n's move: the line that ends a payout file
// writes every move it holds, which the point loop held back from no other.
bool axis_moves(const SmValues& sm, const PostRunState& run, int n, double move) {
  return move_written(move, sm.axis_null_increments_ok[static_cast<std::size_t>(n - 1)] != 0) ||
         (run.closing_move && move != 0.0);
}

void advance_line_number(int& number, int start, int increment, int max) {
  if (number == 0) {
    number = start;
    return;
  }
  // Wide, so that a number near the integer range restarts instead of wrapping.
  const long long next = static_cast<long long>(number) + increment;
  number = next > max || next < INT_MIN ? start : static_cast<int>(next);
}

// The line numbers of the sub and the main program move on once a line writes them.
void advance_spf_line(const SmValues& sm, PostRunState& run) {
  advance_line_number(run.spf_line, sm.line_no_start_spf, sm.line_no_increment_spf, sm.line_no_max);
}
void advance_mpf_line(const SmValues& sm, PostRunState& run) {
  advance_line_number(run.mpf_line, sm.line_no_start_mpf, sm.line_no_increment_mpf, sm.line_no_max);
}

class Expander {
 public:
  Expander(Session& session, int block_kind)
      : session_(session),
        sm_(session.post.sm),
        run_(session.post.run),
        feed_(session.post.feed),
        block_kind_(block_kind) {
    for (int n = 1; n <= kAxisCount; ++n)
      shown_[static_cast<std::size_t>(n - 1)] = axis_shown(sm_, run_, n);
  }

  int expand(std::string& line);
  // The line's fields found and put in the order their values are replaced.
  ParsedTemplateLine take_apart(std::string_view text);
  // Whether the line's fields can be written in line order: see fill_in_place.
  bool may_expand_in_place(std::string_view text, std::span<const Token> tokens) const;
  // The frozen line, expanded in line order at `at`: where it ends. nullptr,
  // with nothing changed, where it must be expanded step by step.
  char* fill_frozen(const PreparedTemplateLine& frozen, char* at);
  // Whether the line's text, filled in one pass with blank-free numbers or
  // nothing for each field, can hold no blank at either end and no two in a row.
  bool blank_free(std::string_view text, std::span<const Token> tokens) const;

 private:
  bool classify(std::string_view name, Token& token);
  void value_of(const Token& token, std::string& out);
  void after_group(Kind kind, int arg, int occurrences, int replaced);
  char* fill_in_place(char* start);
  bool expand_in_place(std::string& line);
  bool line_has(Kind kind, int n) const;
  // The header variable (its entry) or configuration key (its G_PPVAR index)
  // of that name; -1 when there is none.
  int header_variable(std::string_view name) const;
  std::string_view header_value(int n) const;
  int config_variable(std::string_view name) const;

  void literal(std::string_view text, std::size_t limit, std::string& out);
  void report_overflow(const Token& token);
  // The number fields write at a pointer, with room for a number and its
  // brackets; a frozen run found their formats beforehand.
  const FormatCache::Entry* format_entry(const FormatCache::Entry* frozen,
                                         std::string_view format) {
    return run_.lookup.frozen ? frozen : run_.formats.find(format);
  }
  char* axis_number(double value, int n, char* p) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    const std::string_view format = sm_.axis_output_formats[i];
    return put_token_real(session_, value, format_entry(run_.lookup.axis_formats[i], format),
                          format, p);
  }
  char* line_number(int value, char* p) {
    const std::string_view format = sm_.format_line_no;
    return put_token_int(session_, value, format_entry(run_.lookup.line_number_format, format),
                         format, p);
  }
  // An axis position, in brackets where the configuration wants them.
  char* position(double value, int n, char* p) {
    const bool brackets = n == 2 && sm_.neg_pos_brackets_ax2 == 1 && sm_.axis_present[4] == 1;
    if (brackets) *p++ = '(';
    p = axis_number(value, n, p);
    if (brackets) *p++ = ')';
    return p;
  }
  // The number field's text at p (nothing for a field of another kind).
  char* put_number_field(const Token& token, char* p);
  void append_number_field(const Token& token, std::string& out) {
    char text[kNumberTextRoom + 2];
    out.append(text, static_cast<std::size_t>(put_number_field(token, text) - text));
  }
  void real(double value, std::string_view format, std::string& out) {
    append_token_real(session_, value, format, out);
  }
  void integer(long long value, std::string_view format, std::string& out) {
    append_token_int(session_, value, format, out);
  }
  double before(int k) const { return run_.last_output_values[static_cast<std::size_t>(k - 1)]; }
  double increment(int k) const { return feed_.axis_increments[static_cast<std::size_t>(k - 1)]; }
  // An axis increment, shown where the axis moves or may be written still.
  // The commonest field: the expansion calls it without the dispatch.
  char* axis_increment(int n, char* p) {
    const double move = increment(kAxisMap[static_cast<std::size_t>(n - 1)]);
    if (moves(n, move) && shown_[static_cast<std::size_t>(n - 1)]) return axis_number(move, n, p);
    return p;
  }
  bool moves(int n, double move) const { return axis_moves(sm_, run_, n, move); }
  // Whether the start line writes an axis's start move: every move it holds,
  // however small, as the line that ends a file does. Held back, it would go
  // into the sub program's first move and come again with every run.
  bool start_moves(int n, double move) const {
    return move_written(move, null_ok(n)) || move != 0.0;
  }
  bool null_ok(int n) const {
    return sm_.axis_null_increments_ok[static_cast<std::size_t>(n - 1)] != 0;
  }
  bool present(int k) const { return sm_.axis_present[static_cast<std::size_t>(k - 1)] != 0; }
  static double reduced(double value, int n) {
    const double m = std::fabs(kModuli[static_cast<std::size_t>(n - 1)]);
    double r = std::fmod(value, m);
    if (r < 0) r += m;
    return r;
  }

  Session& session_;
  const SmValues& sm_;
  PostRunState& run_;
  const FeedState& feed_;
  int block_kind_;
  std::array<bool, kAxisCount> shown_{};
  std::span<const Token> tokens_;
  std::string_view text_;
  const Token* current_ = nullptr;
};

bool Expander::classify(std::string_view name, Token& token) {
  const auto set = [&](Kind kind, int arg, int order) {
    token.kind = static_cast<int>(kind);
    token.arg = arg;
    token.order = order;
    return true;
  };
  if (const int n = numbered_field(name, "USER-DEF-", 5)) {
    if (!trim_blanks(sm_.user_defs[static_cast<std::size_t>(n - 1)]).empty())
      return set(Kind::user_def, n, 2000 + n);
  }
  if (const int n = header_variable(name); n >= 0) return set(Kind::header, n, 3000 + n);
  if (const int n = config_variable(name); n >= 0) return set(Kind::config, n, 4000 + n);
  if (const int n = counter_field(name, "++")) return set(Kind::k_step, n, 5000 + n);
  if (const int n = counter_field(name, "-RESET")) return set(Kind::k_reset, n, 6000 + n);
  if (const int n = counter_field(name, "-VALUE")) return set(Kind::k_value, n, 7000 + n);
  if (const int n = numbered_field(name, "USR-PRMT-VAL-", 5)) {
    if (sm_.user_prompts[static_cast<std::size_t>(n - 1)].active == 1)
      return set(Kind::prompt, n, 8000 + n);
    return false;
  }
  if (const int n = numbered_field(name, "LAB-AX-", 6)) return set(Kind::lab_ax, n, 12000 + n);
  if (const int n = numbered_field(name, "SPOS-INC-", 6)) return set(Kind::spos_inc, n, 13000 + n);
  if (const int n = numbered_field(name, "AX-INC-", 6, "U"))
    return set(Kind::ax_inc_u, n, 14000 + n);
  if (const int n = numbered_field(name, "AX-INC-", 6)) return set(Kind::ax_inc, n, 15000 + n);
  if (const int n = numbered_field(name, "POS-", 6)) return set(Kind::pos, n, 16000 + n);
  if (const int n = numbered_field(name, "MODPOS-", 6)) return set(Kind::modpos, n, 17000 + n);
  if (const int n = numbered_field(name, "SPOS-", 6)) return set(Kind::spos, n, 18000 + n);
  if (const int n = numbered_field(name, "MODSPOS-", 6)) return set(Kind::modspos, n, 19000 + n);
  const FixedTable& fixed = fixed_fields();
  const auto it = fixed.find(name);
  if (it == fixed.end()) return false;
  const FixedField f = it->second;
  switch (f.kind) {
    case Kind::feed:
      return set(f.kind, 0, 9000);
    case Kind::spf_line:
    case Kind::spf_line_next:
    case Kind::mpf_line:
      if (block_kind_ == 3) return false;  // filled in when the main program takes the line
      return set(f.kind, 0, 10000 + static_cast<int>(f.kind) - static_cast<int>(Kind::spf_line));
    case Kind::spf_first:
      return set(f.kind, 0, 11000);
    case Kind::marker:
      return set(f.kind, f.arg, 21000 + f.arg);
    default:
      return set(f.kind, f.arg, 20000 + f.arg);
  }
}

// Outside a run the names are looked up where they stand, each time: the
// header and the configuration may change between lines. A run freezes them
// into tables once (freeze_template_lookup).
int Expander::header_variable(std::string_view name) const {
  const TemplateLookup& lookup = run_.lookup;
  if (lookup.frozen) {
    const auto it = lookup.header_index.find(name);
    return it == lookup.header_index.end() ? -1 : it->second;
  }
  const ProgramState& program = session_.program;
  for (int i = 0; i < program.reapay_count && i < kHeaderVarCapacity; ++i) {
    if (header_variable_name(program.reapay_vars[static_cast<std::size_t>(i)]) == name) return i;
  }
  return -1;
}

std::string_view Expander::header_value(int n) const {
  const TemplateLookup& lookup = run_.lookup;
  if (lookup.frozen) return lookup.header_values[static_cast<std::size_t>(n)];
  const std::string_view entry = session_.program.reapay_vars[static_cast<std::size_t>(n)];
  return entry.substr(entry.find('=') + 1);
}

int Expander::config_variable(std::string_view name) const {
  const TemplateLookup& lookup = run_.lookup;
  if (lookup.frozen) {
    const auto it = lookup.config_variables.find(name);
    return it == lookup.config_variables.end() ? -1 : it->second;
  }
  const SmRegistry& registry = session_.post.sm_registry;
  for (int i = 0; i < registry.ppvar_count && i < kMaxSmVariables; ++i) {
    const std::string_view key = registry.G_PPVAR[static_cast<std::size_t>(i)].name;
    if (key.size() >= 2 && key.substr(1) == name) return i;
  }
  return -1;
}

bool Expander::line_has(Kind kind, int n) const {
  return std::any_of(tokens_.begin(), tokens_.end(),
                     [&](const Token& t) { return kind_of(t) == kind && t.arg == n; });
}

void Expander::literal(std::string_view text, std::size_t limit, std::string& out) {
  if (text.size() > limit) text = text.substr(0, limit);
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      session_.program.log.write_line("Template text refused, control character in " +
                                      std::string(text_.substr(current_->pos, current_->length)));
      return;
    }
  }
  out.append(text);
}

// A value did not fit its format: the run stops, telling where. The report
// names the field, its axis, the payout point, the block and the format.
void Expander::report_overflow(const Token& token) {
  if (!run_.output_fault.empty()) return;
  std::string where(text_.substr(token.pos, token.length));
  if (names_an_axis(kind_of(token)))
    where += " (axis " +
             std::string(trim_blanks(sm_.axis_labels[static_cast<std::size_t>(token.arg - 1)])) +
             ")";
  if (run_.point_index > 0) where += ", point " + std::to_string(run_.point_index);
  if (const TemplateBlock* block =
          find_block_by_code(session_.post.sm_registry, std::clamp(block_kind_, 1, 11)))
    where += ", " + block->name;
  where += ", format " + run_.overflow_format + ", value " + run_.overflow_value;
  run_.output_fault = get_message_utf8(session_, 864) + "\n" + where;
  show_error_text(session_, run_.output_fault);
}

// Appends the text the field takes to out.
void Expander::value_of(const Token& token, std::string& out) {
  const int n = token.arg;
  const int k = (n >= 1 && n <= kAxisCount) ? kAxisMap[static_cast<std::size_t>(n - 1)] : 0;
  const double factor = sm_.feed_output_factor;
  switch (kind_of(token)) {
    case Kind::user_def:
      return literal(trim_right(sm_.user_defs[static_cast<std::size_t>(n - 1)]), kUserDefText, out);
    case Kind::header: {
      std::string_view value = header_value(n);
      if (value.size() > kWorkText) value = value.substr(0, kWorkText);
      return literal(trim_blanks(value), kWorkText, out);
    }
    case Kind::config: {
      const SmVariable& variable = session_.post.sm_registry.G_PPVAR[static_cast<std::size_t>(n)];
      if (const auto* real_value = std::get_if<double*>(&variable.bound)) {
        std::string text = format_real("(F0.3)", **real_value).value_or("");
        // Written without a zero before the point: .500 and -.250.
        if (text.starts_with("0.")) text.erase(0, 1);
        if (text.starts_with("-0.")) text.erase(1, 1);
        out.append(trim_right(text));
        return;
      }
      if (const auto* integer_value = std::get_if<int*>(&variable.bound)) {
        out.append(format_int("(I0)", **integer_value).value_or(""));
        return;
      }
      if (const auto* text = std::get_if<std::string*>(&variable.bound)) {
        std::string_view v = **text;
        if (v.size() > kWorkText) v = v.substr(0, kWorkText);
        return literal(trim_right(v), kWorkText, out);
      }
      return;
    }
    case Kind::k_step:
    case Kind::k_reset:
    case Kind::marker:
      return;
    case Kind::k_value:
      return integer(run_.counters[static_cast<std::size_t>(n - 1)], "(i16)", out);
    case Kind::prompt: {
      const std::string& answer = sm_.prompt_answers[static_cast<std::size_t>(n - 1)];
      std::string_view text = trim_right(answer);
      if (text.size() > kWorkText) text = text.substr(0, kWorkText);
      return literal(text, kWorkText, out);
    }
    case Kind::feed:
    case Kind::spf_line:
    case Kind::spf_line_next:
    case Kind::mpf_line:
    case Kind::spf_first:
      return append_number_field(token, out);
    case Kind::lab_ax: {
      const bool start_move_shown =
          start_moves(n, run_.start_move[static_cast<std::size_t>(k - 1)]);
      const bool placed = line_has(Kind::spos, n) || line_has(Kind::pos, n);
      // A start line names every axis, but not one whose start move, all it
      // holds of the axis, is left out: a label without its number.
      const bool start_line = (block_kind_ == 3 || block_kind_ == 10) &&
                              (placed || !line_has(Kind::spos_inc, n) || start_move_shown);
      const bool labelled = moves(n, increment(k)) || start_line || placed ||
                            (line_has(Kind::spos_inc, n) && start_move_shown);
      if (!labelled || !present(k) ||
          (!shown_[static_cast<std::size_t>(n - 1)] && block_kind_ != 3))
        return;
      out.append(trim_blanks(sm_.axis_labels[static_cast<std::size_t>(n - 1)]));
      return;
    }
    case Kind::builtin:
      break;
    default:  // an axis's number
      return append_number_field(token, out);
  }
  const double rmax_value = feed_.max_mandrel_radius;
  switch (token.arg) {
    case no_passes:
      return integer(run_.no_passes, sm_.format_passes, out);
    case total_no_passes:
      return integer(run_.total_no_passes, sm_.format_passes, out);
    case wyndra_version:
      return real(session_.program.program_version, "(F9.2)", out);
    case date:
      out.append(date_text(session_));
      return;
    case spf_name:
      return literal(run_.spf_name, kWorkText, out);
    case mpf_name:
      return literal(run_.mpf_name, kWorkText, out);
    case pay_file_name:
      return literal(trim_right(session_.program.payout_file_name), kFileNameText, out);
    case ctl_file_name:
      return literal(trim_right(session_.program.control_file_name), kFileNameText, out);
    case blank_line:
      out.push_back(' ');
      return;
    case wtime:
      return real(feed_.winding_time / factor, sm_.format_feed, out);
    case dtime:
      return real(run_.move_time / factor, sm_.format_feed, out);
    case invtime:
      return real(run_.move_time != 0 ? factor / run_.move_time : 0.0, sm_.format_feed, out);
    case rmax:
      return real(rmax_value, sm_.format_radius, out);
    case dmax:
      return real(2 * rmax_value, sm_.format_radius, out);
    case rclr:
      return real(run_.payout_radius, sm_.format_radius, out);
    case bandwidth:
      return real(run_.band_width, sm_.format_radius, out);
    case xdat:
      return real(session_.mandrel.XDAT, sm_.format_radius, out);
    case q1:
    case q2:
    case q3:
    case q4:
      return real(
          session_.post.kinematics.head_quaternion[static_cast<std::size_t>(token.arg - q1)],
          "(f8.5)", out);
    case no_layer_repeats:
      return integer(run_.item_repeats, sm_.format_passes, out);
    case no_payout_files:
      return integer(sm_.no_subs, sm_.format_passes, out);
    case anr_txt:
      return literal(session_.payout.file.annotations.anr_text, kLongText, out);
    case anr08:
      return literal(run_.hoop_text, kLongText, out);
    case user_name:
      return literal(trim_right(session_.program.user_name), kLongText, out);
    case angt:
      return real(run_.angt, sm_.axis_output_formats[0], out);
    case tool_num:
      return integer(sm_.tool_number, "(i0)", out);
    case ffl:
      return real(run_.free_fibre_length, "(F15.3)", out);
    case tsw1:
    case tsw2:
    case tsw3:
      return real(run_.twist[static_cast<std::size_t>(token.arg - tsw1)], "(F0.1)", out);
    case sum_resin_mass:
      return real(run_.total_resin_mass, "(F15.3)", out);
    case sum_fibre_mass:
      return real(run_.total_fibre_mass, "(F15.3)", out);
    case sum_mass:
      return real(run_.total_resin_mass + run_.total_fibre_mass, "(F15.3)", out);
    case sum_fibre_length:
      return real(run_.total_fibre_length, "(F15.3)", out);
    case sum_wind_time:
      return real(run_.total_winding_time, "(F15.3)", out);
    case shj: {
      const int type = session_.payout.payout_type;
      int value = 1;
      if (payout_type_has(kCompletePath, type).value_or(false))
        value = 7;
      else if (payout_type_has(kShjFour, type).value_or(false))
        value = 4;
      return integer(value, "(i0)", out);
    }
    default:
      return;
  }
}

char* Expander::put_number_field(const Token& token, char* p) {
  const int n = token.arg;
  const int k = (n >= 1 && n <= kAxisCount) ? kAxisMap[static_cast<std::size_t>(n - 1)] : 0;
  switch (kind_of(token)) {
    case Kind::feed: {
      const std::string_view format = sm_.format_feed;
      return put_token_real(session_, feed_.nc_feed * sm_.feed_output_factor,
                            format_entry(run_.lookup.feed_format, format), format, p);
    }
    case Kind::spf_line:
    case Kind::spf_line_next:
      return line_number(run_.spf_line, p);
    case Kind::mpf_line:
      return line_number(run_.mpf_line, p);
    case Kind::spf_first:
      return line_number(run_.spf_start_line, p);
    case Kind::spos_inc: {
      // As its label: an axis the machine lacks, or one that counts as absent
      // (the start of a payout of ready-made moves), writes no start move.
      const double move = run_.start_move[static_cast<std::size_t>(k - 1)];
      return present(k) && start_moves(n, move) ? axis_number(move, n, p) : p;
    }
    case Kind::ax_inc_u:
      return moves(n, increment(k)) ? axis_number(std::fabs(increment(k)), n, p) : p;
    case Kind::ax_inc:
      return axis_increment(n, p);
    case Kind::pos:
      return present(k) ? position(before(k) + increment(k), n, p) : p;
    case Kind::modpos:
      return present(k) ? position(reduced(before(k) + increment(k), n), n, p) : p;
    case Kind::spos:
      return present(k) ? axis_number(run_.axis_start_values[static_cast<std::size_t>(k - 1)], n, p)
                        : p;
    case Kind::modspos:
      return present(k)
                 ? position(reduced(run_.axis_start_values[static_cast<std::size_t>(k - 1)], n), n,
                            p)
                 : p;
    default:
      return p;
  }
}

void Expander::after_group(Kind kind, int arg, int occurrences, int replaced) {
  switch (kind) {
    case Kind::k_step: {
      // Counted in 64 bits, so that a long run writes the true count; a
      // count too wide for its field stops the run where it is written, and
      // one beyond 64 bits stays at their end, which no field holds.
      long long& counter = run_.counters[static_cast<std::size_t>(arg - 1)];
      const long long step = static_cast<long long>(occurrences) *
                             sm_.counter_steps[static_cast<std::size_t>(arg - 1)];
      if (step > 0 && counter > LLONG_MAX - step)
        counter = LLONG_MAX;
      else if (step < 0 && counter < LLONG_MIN - step)
        counter = LLONG_MIN;
      else
        counter += step;
    } break;
    case Kind::k_reset:
      if (occurrences > 0)
        run_.counters[static_cast<std::size_t>(arg - 1)] =
            sm_.counter_starts[static_cast<std::size_t>(arg - 1)];
      break;
    case Kind::spf_line:
      if (replaced > 0) advance_spf_line(sm_, run_);
      break;
    case Kind::mpf_line:
      if (replaced > 0) advance_mpf_line(sm_, run_);
      break;
    default:
      break;
  }
}

// Whether the line's fields can be written in line order, straight into
// the output: numbers only, none that reads what another one's step changes,
// and room for every field at its widest, so that no replacement is left out.
bool Expander::may_expand_in_place(std::string_view text, std::span<const Token> tokens) const {
  if (text.size() + kNumberTextRoom * tokens.size() > static_cast<std::size_t>(kTemplateLineLength))
    return false;
  int spf_lines = 0;
  int mpf_lines = 0;
  for (const Token& token : tokens) {
    switch (kind_of(token)) {
      case Kind::ax_inc:
      case Kind::ax_inc_u:
      case Kind::feed:
      case Kind::spf_first:
      case Kind::pos:
      case Kind::modpos:
      case Kind::spos:
      case Kind::modspos:
      case Kind::spos_inc:
        break;
      case Kind::spf_line:
        ++spf_lines;
        break;
      case Kind::mpf_line:
        ++mpf_lines;
        break;
      default:
        return false;
    }
  }
  return spf_lines <= 1 && mpf_lines <= 1;
}

// The fields of text_ in line order, each value appended where it stands,
// into out; the line numbers move on afterwards, as their steps do. False,
// with nothing changed but out, when a value does not fit its format: the
// stepwise expansion then reports it.
char* Expander::fill_in_place(char* const start) {
  char* p = start;
  std::size_t at = 0;
  for (const Token& token : tokens_) {
    const std::size_t literal = token.pos - at;
    copy_short_text(p, text_.data() + at, literal);
    p += literal;
    current_ = &token;
    p = kind_of(token) == Kind::ax_inc ? axis_increment(token.arg, p) : put_number_field(token, p);
    if (!run_.overflow_format.empty()) {
      run_.overflow_format.clear();
      run_.overflow_value.clear();
      return nullptr;
    }
    at = token.pos + token.length;
  }
  std::memcpy(p, text_.data() + at, text_.size() - at);
  for (const Token& token : tokens_)
    if (kind_of(token) == Kind::spf_line || kind_of(token) == Kind::mpf_line)
      after_group(kind_of(token), token.arg, 1, 1);
  return p + (text_.size() - at);
}

bool Expander::expand_in_place(std::string& line) {
  std::string& out = run_.lookup.out;
  // Every field fits in its share of the room (may_expand_in_place).
  out.resize(text_.size() + kNumberTextRoom * tokens_.size() + kNumberTextRoom);
  const char* end = fill_in_place(out.data());
  if (!end) return false;
  out.resize(static_cast<std::size_t>(end - out.data()));
  line.swap(out);
  return true;
}

char* Expander::fill_frozen(const PreparedTemplateLine& frozen, char* at) {
  if (!frozen.in_place || !run_.overflow_format.empty()) return nullptr;
  text_ = frozen.text;
  tokens_ = frozen.parsed->tokens;
  // Any line filled in one pass fits in kPreparedLineRoom (may_expand_in_place).
  return fill_in_place(at);
}

bool Expander::blank_free(std::string_view text, std::span<const Token> tokens) const {
  if (sm_.kill_white_space != 1) return false;
  // Blanks that may stand next to each other once the fields between them are empty.
  bool blank_before = true;  // a blank at the start is one too many
  std::size_t at = 0;
  const auto literal = [&](std::string_view piece) {
    for (const char c : piece) {
      if (c == '\0' || (c == ' ' && blank_before)) return false;
      blank_before = c == ' ';
    }
    return true;
  };
  for (const Token& token : tokens) {
    // Only a single F or I field written squeezed is sure to hold no blank.
    const FormatCache::Entry* format = nullptr;
    switch (kind_of(token)) {
      case Kind::feed:
        format = run_.lookup.feed_format;
        break;
      case Kind::spf_line:
      case Kind::mpf_line:
      case Kind::spf_first:
        format = run_.lookup.line_number_format;
        break;
      default:
        format = run_.lookup.axis_formats[static_cast<std::size_t>(token.arg - 1)];
        break;
    }
    if (!format || !format->single) return false;
    if (!literal(text.substr(at, token.pos - at))) return false;
    at = token.pos + token.length;
  }
  return literal(text.substr(at)) && !blank_before;
}

ParsedTemplateLine Expander::take_apart(std::string_view text) {
  text_ = text;
  ParsedTemplateLine fresh;
  std::size_t i = text_.find("@@");
  while (i != std::string_view::npos) {
    const std::size_t j = text_.find("@@", i + 2);
    if (j == std::string_view::npos) break;
    const std::string_view name = text_.substr(i + 2, j - i - 2);
    Token token;
    if (!name.empty() && name.find_first_of("@ ") == std::string_view::npos &&
        classify(name, token)) {
      token.pos = static_cast<std::uint32_t>(i);
      token.length = static_cast<std::uint32_t>(j + 2 - i);
      fresh.tokens.push_back(token);
      i = text_.find("@@", j + 2);
    } else {
      i = text_.find("@@", i + 1);
    }
  }
  fresh.order.resize(fresh.tokens.size());
  for (std::uint32_t t = 0; t < fresh.order.size(); ++t) fresh.order[t] = t;
  std::stable_sort(fresh.order.begin(), fresh.order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return fresh.tokens[a].order < fresh.tokens[b].order;
  });
  for (std::uint32_t t = 1; t <= fresh.order.size(); ++t)
    if (t == fresh.order.size() ||
        fresh.tokens[fresh.order[t]].order != fresh.tokens[fresh.order[t - 1]].order)
      fresh.step_ends.push_back(t);
  return fresh;
}

int Expander::expand(std::string& line) {
  if (line.size() > static_cast<std::size_t>(kTemplateLineLength)) line.resize(kTemplateLineLength);
  text_ = line;
  TemplateLookup& lookup = run_.lookup;
  const ParsedTemplateLine* parsed = nullptr;
  ParsedTemplateLine fresh;
  const std::size_t block = static_cast<std::size_t>(std::clamp(block_kind_, 0, 10));
  auto& cache = lookup.lines[block];
  auto& recent = lookup.recent_lines[block];
  if (lookup.frozen) {
    for (const auto* entry : recent) {
      if (entry && entry->first == text_) {
        parsed = &entry->second;
        break;
      }
    }
    if (!parsed) {
      const auto it = cache.find(text_);
      if (it != cache.end()) {
        parsed = &it->second;
        std::move_backward(recent.begin(), recent.end() - 1, recent.end());
        recent[0] = &*it;
      }
    }
  }
  if (!parsed) {
    fresh = take_apart(line);
    if (lookup.frozen) {
      const auto it = cache.emplace(line, std::move(fresh)).first;
      parsed = &it->second;
      std::move_backward(recent.begin(), recent.end() - 1, recent.end());
      recent[0] = &*it;
    } else {
      parsed = &fresh;
    }
  }
  if (parsed->tokens.empty()) return static_cast<int>(line.size());

  tokens_ = parsed->tokens;
  if (run_.overflow_format.empty() && may_expand_in_place(text_, tokens_) && expand_in_place(line))
    return static_cast<int>(line.size());

  tokens_ = parsed->tokens;
  // The values go one after another into one buffer; a group of fields that
  // takes the same value shares its text there.
  std::string& values = lookup.values;
  auto& spans = lookup.value_spans;
  values.clear();
  spans.assign(tokens_.size(), {0, std::string::npos});
  const auto& order = parsed->order;

  long length = static_cast<long>(line.size());
  std::size_t g = 0;
  for (const std::size_t end : parsed->step_ends) {
    const Token& first = tokens_[order[g]];
    current_ = &first;
    const std::size_t offset = values.size();
    value_of(first, values);
    if (!run_.overflow_format.empty()) {
      report_overflow(first);
      return -1;
    }
    const std::size_t size = values.size() - offset;
    int replaced = 0;
    for (std::size_t t = g; t < end; ++t) {
      const Token& token = tokens_[order[t]];
      const long grown = length + static_cast<long>(size) - static_cast<long>(token.length);
      if (grown > kTemplateLineLength) {
        session_.program.log.write_line("WRITE_ERR SM_PRGLIN" +
                                        std::string(text_.substr(token.pos, token.length)));
        continue;
      }
      spans[order[t]] = {offset, size};
      length = grown;
      ++replaced;
    }
    after_group(kind_of(first), first.arg, static_cast<int>(end - g), replaced);
    g = end;
  }

  // The expanded line is `length` long: its pieces are copied into place.
  std::string& out = lookup.out;
  out.resize(static_cast<std::size_t>(length));
  char* p = out.data();
  std::size_t at = 0;
  for (std::size_t t = 0; t < tokens_.size(); ++t) {
    const TemplateLookup::ValueSpan span = spans[t];
    if (span.size == std::string::npos) continue;
    const std::size_t literal = tokens_[t].pos - at;
    copy_short_text(p, text_.data() + at, literal);
    copy_short_text(p + literal, values.data() + span.offset, span.size);
    p += literal + span.size;
    at = tokens_[t].pos + tokens_[t].length;
  }
  std::memcpy(p, text_.data() + at, text_.size() - at);
  line.swap(out);
  return static_cast<int>(line.size());
}

// The format a field of a line filled in one pass is written with.
const FormatCache::Entry* field_format(const TemplateLookup& lookup, const Token& token) {
  switch (kind_of(token)) {
    case Kind::feed:
      return lookup.feed_format;
    case Kind::spf_line:
    case Kind::mpf_line:
    case Kind::spf_first:
      return lookup.line_number_format;
    default:
      return lookup.axis_formats[static_cast<std::size_t>(token.arg - 1)];
  }
}

// The fields of a blank-free line, where each is one the point loop writes
// straight: an axis move, the feed or a line number, in a single field of
// its own type. Any other line keeps none and is filled as the expander does.
// An axis the program does not show writes nothing all run: its field goes,
// and the texts around it are copied as one.
void take_direct_fields(const Session& session, PreparedTemplateLine& line) {
  const SmValues& sm = session.post.sm;
  const PostRunState& run = session.post.run;
  std::vector<DirectField> fields;
  std::string text;
  std::uint32_t literal_at = 0;
  std::size_t at = 0;
  for (const Token& token : line.parsed->tokens) {
    const Kind kind = kind_of(token);
    const bool real = kind == Kind::ax_inc || kind == Kind::feed;
    if (!real && kind != Kind::spf_line && kind != Kind::mpf_line && kind != Kind::spf_first)
      return;
    const FormatCache::Entry* format = field_format(run.lookup, token);
    if (!format || !format->single || format->single->fixed != real) return;
    text.append(line.text, at, token.pos - at);
    at = token.pos + token.length;
    if (kind == Kind::ax_inc && !axis_shown(sm, run, token.arg)) continue;
    const std::size_t n = static_cast<std::size_t>(token.arg > 0 ? token.arg - 1 : 0);
    fields.push_back(DirectField{
        .literal_at = literal_at,
        .literal_size = static_cast<std::uint32_t>(text.size() - literal_at),
        .kind = token.kind,
        .axis = token.arg,
        .increment = kind == Kind::ax_inc ? static_cast<std::uint32_t>(kAxisMap[n] - 1) : 0,
        .null_ok = kind == Kind::ax_inc && sm.axis_null_increments_ok[n] != 0,
        .format = *format->single});
    literal_at = static_cast<std::uint32_t>(text.size());
  }
  if (fields.empty()) return;
  text.append(line.text, at);
  line.direct_fields = std::move(fields);
  line.direct_tail = literal_at;
  line.direct_tail_size = static_cast<std::uint32_t>(text.size() - literal_at);
  // Blank-free, the filled line ends in no blank or NUL; it ends in a
  // number or in the last character of these texts.
  line.program_ready = text.empty() || text.back() != '\r';
  text.append(kDirectTextSlack, '\0');
  line.direct_text = std::move(text);
}

// n bytes of text, n at most kDirectTextSlack, as two words: the room takes
// them past any field, and the excess is written over by what follows.
void copy_short_direct_text(char* to, const char* from) {
  static_assert(kDirectTextSlack == 2 * sizeof(std::uint64_t));
  std::uint64_t words[2];
  std::memcpy(words, from, sizeof words);
  std::memcpy(to, words, sizeof words);
}

void copy_direct_text(char* to, const char* from, std::size_t n) {
  if (n <= kDirectTextSlack)
    copy_short_direct_text(to, from);
  else
    std::memcpy(to, from, n);
}

// A direct field's number at p as put_squeezed_field writes it, the text
// kept for the value's next time.
char* put_direct_real(const DirectField& field, double value, char* p) {
  constexpr std::size_t kKept = DirectField::kKeptText;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  if (field.last_size != 0 && bits == field.last_bits) {
    // The room takes the whole kept text past any field.
    std::memcpy(p, field.last_text.data(), kKept);
    return p + field.last_size;
  }
  char* const end = put_squeezed_field(field.format, value, p);
  if (end && static_cast<std::size_t>(end - p) <= kKept) {
    field.last_bits = bits;
    field.last_size = static_cast<std::uint32_t>(end - p);
    std::memcpy(field.last_text.data(), p, kKept);
  }
  return end;
}

// A line with direct fields, written at `at` as fill_in_place writes it:
// where it ends. nullptr, with nothing changed, where a value does not fit
// its single field: the expander then writes or reports it.
char* fill_direct(Session& session, const PreparedTemplateLine& line, char* const at) {
  PostRunState& run = session.post.run;
  const SmValues& sm = session.post.sm;
  const FeedState& feed = session.post.feed;
  if (!run.overflow_format.empty()) return nullptr;
  const char* const text = line.direct_text.data();
  const bool closing = run.closing_move;
  bool spf_line = false;
  bool mpf_line = false;
  char* p = at;
  for (const DirectField& field : line.direct_fields) {
    copy_direct_text(p, text + field.literal_at, field.literal_size);
    p += field.literal_size;
    switch (static_cast<Kind>(field.kind)) {
      case Kind::ax_inc: {
        // As axis_moves decides, with what the run fixed worked out.
        const double move = feed.axis_increments[field.increment];
        if (field.null_ok || std::fabs(move) >= kMoveThreshold || (closing && move != 0.0))
          p = put_direct_real(field, move, p);
        break;
      }
      case Kind::feed:
        p = put_direct_real(field, feed.nc_feed * sm.feed_output_factor, p);
        break;
      case Kind::spf_line:
        spf_line = true;
        p = put_squeezed_field(field.format, static_cast<long long>(run.spf_line), p);
        break;
      case Kind::mpf_line:
        mpf_line = true;
        p = put_squeezed_field(field.format, static_cast<long long>(run.mpf_line), p);
        break;
      default:  // the sub program's first line number
        p = put_squeezed_field(field.format, static_cast<long long>(run.spf_start_line), p);
        break;
    }
    if (!p) return nullptr;
  }
  copy_direct_text(p, text + line.direct_tail, line.direct_tail_size);
  if (spf_line) advance_spf_line(sm, run);
  if (mpf_line) advance_mpf_line(sm, run);
  return p + line.direct_tail_size;
}

// The lines of block `code` as SM_PRGLIN emits them, each taken apart once.
void prepare_frozen_block(Session& session, int code, PreparedTemplateBlock& frozen) {
  frozen = template_block_lines(session, code);
  auto& cache = session.post.run.lookup.lines[static_cast<std::size_t>(code)];
  Expander expander(session, code);
  for (PreparedTemplateLine& line : frozen.lines) {
    auto it = cache.find(line.text);
    if (it == cache.end()) it = cache.emplace(line.text, expander.take_apart(line.text)).first;
    line.parsed = &it->second;
    line.in_place = expander.may_expand_in_place(line.text, line.parsed->tokens);
    line.blank_free = line.in_place && expander.blank_free(line.text, line.parsed->tokens);
    if (line.blank_free) take_direct_fields(session, line);
  }
  if (frozen.found && !frozen.silent && frozen.lines.size() == 1) {
    const PreparedTemplateLine& line = frozen.lines.front();
    frozen.one_direct_line = !line.direct_fields.empty() && !line.start_positions &&
                             !line.first_file_only && !line.later_files_only;
  }
}

}  // namespace

PreparedTemplateBlock template_block_lines(const Session& session, int code) {
  PreparedTemplateBlock prepared;
  const TemplateBlock* block = find_block_by_code(session.post.sm_registry, code);
  if (!block) return prepared;
  prepared.found = true;
  for (const std::string& template_line : block->lines) {
    PreparedTemplateLine line;
    line.start_positions = template_line.starts_with(kStartPositionMarker);
    if (template_line.find("FIRST-SPF-") != std::string::npos) {
      line.later_files_only = template_line.find("@@FIRST-SPF-EXCLUDE@@") != std::string::npos;
      line.first_file_only = template_line.find("@@FIRST-SPF-ONLY@@") != std::string::npos;
    }
    line.calls_sub_program = template_line.find("@@NO-PASSES@@") != std::string::npos;
    line.moves_to_start = template_line.find("@@SPOS-INC-") != std::string::npos;
    const std::size_t n = significant_template_length(template_line);
    if (block->lines.size() == 1 && n <= 1) prepared.silent = true;
    // The expander takes no more than a line's first 512 characters.
    line.text.assign(template_line, 0, n);
    line.text.resize(std::min(n, static_cast<std::size_t>(kTemplateLineLength)), ' ');
    prepared.lines.push_back(std::move(line));
  }
  while (prepared.first_call < prepared.lines.size() &&
         !prepared.lines[prepared.first_call].calls_sub_program)
    ++prepared.first_call;
  return prepared;
}

std::size_t significant_template_length(std::string_view line) {
  const auto last = line.find_last_not_of(std::string_view(" \0", 2));
  return last == std::string_view::npos ? 1 : last + 1;
}

int expand_template_line(Session& session, std::string& line, int block_kind) {
  Expander expander(session, block_kind);
  return expander.expand(line);
}

char* fill_direct_template_line(Session& session, const PreparedTemplateLine& line, char* at) {
  return fill_direct(session, line, at);
}

char* fill_prepared_template_line(Session& session, const PreparedTemplateLine& line,
                                  int block_kind, char* at) {
  if (!line.direct_fields.empty())
    if (char* end = fill_direct(session, line, at)) return end;
  Expander expander(session, block_kind);
  return expander.fill_frozen(line, at);
}

void freeze_template_lookup(Session& session) {
  TemplateLookup& lookup = session.post.run.lookup;
  lookup.header_index.clear();
  lookup.header_values.clear();
  const ProgramState& program = session.program;
  for (int i = 0; i < program.reapay_count && i < kHeaderVarCapacity; ++i) {
    const std::string& entry = program.reapay_vars[static_cast<std::size_t>(i)];
    const std::string_view name = header_variable_name(entry);
    if (name.empty() || lookup.header_index.count(name)) continue;
    lookup.header_index.emplace(std::string(name), static_cast<int>(lookup.header_values.size()));
    lookup.header_values.push_back(entry.substr(name.size() + 2));
  }
  lookup.config_variables.clear();
  const SmRegistry& registry = session.post.sm_registry;
  for (int i = 0; i < registry.ppvar_count && i < kMaxSmVariables; ++i) {
    const std::string& name = registry.G_PPVAR[static_cast<std::size_t>(i)].name;
    if (name.size() < 2) continue;
    lookup.config_variables.emplace(name.substr(1), i);
  }
  for (auto& cache : lookup.lines) cache.clear();
  lookup.recent_lines = {};
  const SmValues& sm = session.post.sm;
  FormatCache& formats = session.post.run.formats;
  for (std::size_t i = 0; i < lookup.axis_formats.size(); ++i)
    lookup.axis_formats[i] = formats.find(sm.axis_output_formats[i]);
  lookup.feed_format = formats.find(sm.format_feed);
  lookup.line_number_format = formats.find(sm.format_line_no);
  lookup.frozen = true;
  for (std::size_t code = 1; code < lookup.blocks.size(); ++code)
    prepare_frozen_block(session, static_cast<int>(code), lookup.blocks[code]);
}

void thaw_template_lookup(Session& session) {
  session.post.run.lookup.frozen = false;
}

}  // namespace wyndra
