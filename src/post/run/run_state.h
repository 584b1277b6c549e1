#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/file_save.h"
#include "mandrel/mandrel_state.h"
#include "post/config/sm_registry.h"
#include "post/feed/feed_state.h"
#include "post/run/scratch_text_file.h"
#include "post/run/text_section.h"
#include "post/run/velocity_spill.h"
#include "post/templates/template_numbers.h"

namespace wyndra {

inline constexpr int kMaxOutputFiles = 129;  // 128 sub programs and the main program
inline constexpr int kRunNameLength = 30;
inline constexpr int kProgramNameLength = 40;
// Passes of one payout item, and of a whole run: pass counts go into the
// program in eight digits ("$FORMAT-PASSES").
inline constexpr long long kMaxNcPasses = 99'999'999;
// Point blocks an item may write with "$EXPAND-NC-LOOPS": a hundred times the
// largest payout the fibre path store holds, some half a gigabyte of NC text.
inline constexpr long long kMaxExpandedBlocks = 10'000'000;

using AxisArray = std::array<double, kAxisCount>;

// One item of a control file (or the single payout file, as item 1).
struct ControlItem {
  std::string payout_file_name;
  int spf_number = 0;
  int spf_start_line = 0;
  int feed_mode = 0;
  int repeated = 0;
  double winding_time = 0;       // of every pass of the item
  double pass_winding_time = 0;  // of one pass
  double wind_feed = 0;
  double fibre_length = 0;
  double fibre_mass = 0;
  double resin_mass = 0;
  // What one run of its sub program moves each axis (the earlier item's for
  // a repeated one).
  std::array<double, kAxisCount> run_motion{};
  // The payout's passes one run of its sub program winds: one, or every
  // pass of the item where they are written out ("$EXPAND-NC-LOOPS").
  int passes_per_run = 1;
  // What one run demands of each axis, unrounded: its run_motion is this
  // on the output grid, which the main program's corrections make up for.
  std::array<double, kAxisCount> exact_run_motion{};
};

// The outputs of a run: the NC program (channel 12) and its sections, the
// main program (15), the sub programs (16) and the start positions (17).
// The program is saved only at the end of the run, from its top and end
// blocks and the sections, so that a run that fails leaves an earlier
// program of that name as it was. Nothing goes to the temporary folder: the
// main program and the start positions are a few lines an item and stay in
// memory; the sub programs, which grow with the points, go straight into a
// save in the program's folder.
struct NcUnits {
  std::string nc_program_path;  // the program the run replaces, found ignoring case
  std::string program_start;    // lines of block 8, each ended by LF
  std::string program_end;      // lines of block 9
  TextSection main_program;
  ScratchTextFile sub_programs;
  TextSection start_positions;
  // The NC program itself while the run writes its sub programs straight
  // into it (they follow the program's start, and nothing comes between).
  std::unique_ptr<FileSave> program;
  // Otherwise the save the sub programs go into: their own file (one for
  // the run, or one an item), or, where they follow the main program in the
  // NC program, the part copied in behind it at the end.
  std::unique_ptr<FileSave> sub_program_save;
  void close_all();
  // The NC program's folder, where the run keeps what it must set aside
  // (never the temporary folder).
  std::string program_folder() const;
};

// The seven files of an MCL point-pair segment (axes 1..6, then the feed).
struct PointPairFiles {
  std::array<ScratchTextFile, 7> files;
};

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameIndex = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;

// A template field found in a line: where it stands and what takes it.
struct TemplateToken {
  std::uint32_t pos = 0;
  std::uint32_t length = 0;
  int kind = 0;
  int arg = 0;
  int order = 0;  // the step of the expansion that replaces it
};
struct ParsedTemplateLine {
  std::vector<TemplateToken> tokens;  // in line order
  std::vector<std::uint32_t> order;   // token indexes in replacement order
  // Where each step's run of `order` ends: the fields of one step share a value.
  std::vector<std::uint32_t> step_ends;
};

// A template block's lines as SM_PRGLIN writes them: the text up to its last
// significant character and the markers that leave it out. A frozen run
// prepares each block once and also takes its lines apart (in `lines`), so
// that a point's block is neither copied, searched nor looked up again.
// A field of a line written straight from the run's values, with the text
// before it: see PreparedTemplateLine::direct_fields. What does not change
// within a run is worked out once, when the run prepares the line.
struct DirectField {
  std::uint32_t literal_at = 0;  // in PreparedTemplateLine::direct_text
  std::uint32_t literal_size = 0;
  int kind = 0;  // the expander's kind of field
  int axis = 0;  // n of an axis's field
  // An axis move: its place in the run's increments, and whether the
  // configuration writes it however small ("$NUL-INCREMENTS-OK-n").
  std::uint32_t increment = 0;
  bool null_ok = false;
  EditFormat::SingleField format;
  // A number's text depends on its value alone: the text last written and
  // the value's bits, so that a value that comes again (a steady feed, an
  // even advance) is copied. last_size 0: nothing kept.
  static constexpr std::size_t kKeptText = 24;
  mutable std::uint64_t last_bits = 0;
  mutable std::uint32_t last_size = 0;
  mutable std::array<char, kKeptText> last_text{};
};
inline constexpr std::size_t kDirectTextSlack = 16;
struct PreparedTemplateLine {
  std::string text;
  bool start_positions = false;                // "@@BLOCK-START-POSN@@": the start lines go there
  bool first_file_only = false;                // "@@FIRST-SPF-ONLY@@"
  bool later_files_only = false;               // "@@FIRST-SPF-EXCLUDE@@"
  bool calls_sub_program = false;              // "@@NO-PASSES@@": it runs the item's passes
  bool moves_to_start = false;                 // "@@SPOS-INC-": a move by the start move
  const ParsedTemplateLine* parsed = nullptr;  // taken apart (a frozen run's only)
  bool in_place = false;  // its fields may be written in line order, as they stand
  // Filled in one pass and squeezed, it has no blanks to squeeze: no blank at
  // either end or two in a row, whichever fields are empty.
  bool blank_free = false;
  // A point's line, built once a run: its fields are axis moves, the feed and
  // line numbers, each a single F or I written squeezed, and the line holds no
  // blank to squeeze. Each point writes their values straight where the line
  // goes, the text between them copied as it stands. Empty: not such a line.
  // Fields of axes the program does not show are left out, their text
  // joined to the next's.
  std::vector<DirectField> direct_fields;
  // The texts between the fields one after another, then the text after the
  // last field (from direct_tail on), then kDirectTextSlack bytes more, so
  // that a short text is copied in two fixed words.
  std::string direct_text;
  std::uint32_t direct_tail = 0;
  std::uint32_t direct_tail_size = 0;
  // The filled line ends in neither a CR, a blank nor a NUL: it goes into a
  // program as it stands.
  bool program_ready = false;
};
struct PreparedTemplateBlock {
  bool found = false;   // the configuration defines the block
  bool silent = false;  // its one line is blank: the block writes nothing
  std::vector<PreparedTemplateLine> lines;
  // The first line that calls the sub program; the count of lines where none does.
  std::size_t first_call = 0;
  // Frozen, its one line is filled straight (direct fields) and no marker
  // leaves it out: a point's line, written without the block's loop.
  bool one_direct_line = false;
};

// What the template expander looks up by name, built once while a run
// streams its points (the header variables do not change meanwhile).
struct TemplateLookup {
  bool frozen = false;
  NameIndex header_index;                  // header variable name -> its value below
  std::vector<std::string> header_values;  // the text after "=", as stored
  NameIndex config_variables;              // configuration key without "$" -> G_PPVAR index
  // Template lines already taken apart while frozen, by block code, and the
  // entries each block used last: a block's few lines are found again
  // without hashing them.
  using ParsedLines =
      std::unordered_map<std::string, ParsedTemplateLine, NameHash, std::equal_to<>>;
  static constexpr std::size_t kRecentLines = 4;
  std::array<ParsedLines, 11> lines;
  std::array<std::array<const ParsedLines::value_type*, kRecentLines>, 11> recent_lines{};
  // By block code, its lines prepared when the lookup freezes.
  std::array<PreparedTemplateBlock, 11> blocks;
  // The formats of the numbers every point writes, found once (nullptr: the
  // format does not compile): the axes' output formats, the feed's and the
  // line numbers'.
  std::array<const FormatCache::Entry*, kAxisCount> axis_formats{};
  const FormatCache::Entry* feed_format = nullptr;
  const FormatCache::Entry* line_number_format = nullptr;
  // Working storage of one expansion, kept to spare allocations: the values
  // of the fields one after another in `values`, each field's part of it in
  // `value_spans` (size npos: not replaced), the expanded line in `out`, the
  // template line being emitted in `line` and one number field's text in
  // `number`.
  struct ValueSpan {
    std::size_t offset = 0;
    std::size_t size = 0;
  };
  std::string values;
  std::vector<ValueSpan> value_spans;
  std::string out;
  std::string line;
  std::string number;
};

// The item a lead move to the next item leaves: its X,R outline (none for a
// mesh) and its payout's clearance.
struct LeadItem {
  int item = 0;  // 0: none kept
  std::string payout_file_name;
  std::vector<XrPoint> profile;
  double clearance = 0;
};

// State of one post-processor run, reset when a run starts.
struct PostRunState {
  // Run mode.
  int machine_type = 0;
  int batch = 0;
  int control_file_run = 0;
  int spctl = 0;
  int item_count = 1;
  int pay_item_index = 0;  // 0 before the first payout file, then the item in work

  // Names and numbers of the programs.
  std::string nc_program_name;  // NC base + ".PRG"
  std::string mpf_name;
  std::string spf_name;
  int mpf_number = 0;
  int spf_counter = 0;

  // Line numbers and counters of the template fields.
  int spf_line = 0;
  int mpf_line = 0;
  int spf_start_line = 0;  // "@@SPF-FIRST-LINE-NO@@"
  // Wide: a counter's start and step hold nine digits each, and a long run
  // steps it past the range of int.
  std::array<long long, 3> counters{};

  // Items and totals.
  std::vector<ControlItem> items;  // at most kMaxPayoutItems
  int item_repeats = 1;
  int total_no_passes = 0;
  double total_winding_time = 0;
  double total_fibre_length = 0;
  double total_fibre_mass = 0;
  double total_resin_mass = 0;
  std::vector<std::string> output_file_list;  // at most kMaxOutputFiles

  // The payout file in work.
  int payout_type = 0;
  std::array<int, kAxisCount> return_flags{0, 1, 1, 1, 1, 1};
  int no_passes = 0;
  double clearance = 0;
  float band_width = 0;
  double angt = 0;
  double circuit_fibre_length = 0;
  double file_fibre_mass = 0;
  double file_resin_mass = 0;
  double angle_offset = 0;  // "PW-ANGLE-OFFSET" in radians, payout type 42
  int point_count = 0;
  double total_rotation = 0;  // radians, from the scan
  int direction_flag = 0;     // 1 when the scanned rotation is not positive

  // Machine set-up, once per run.
  std::array<int, kAxisCount> required_axes{};
  AxisArray axis_factors{};
  Vec3 rotary_offsets{};
  double datum_x = 0;
  double eye_length = 0;
  double yaw_arm = 0;
  double carriage_offset = 0;
  double payout_radius = 0;
  double eye_payout_radius = 0;  // machine type 2: negated for a positive winding sense
  std::array<double, 2> end_planes{};
  double ring_radius = 0;
  Vec3 rotation_centre{};
  double head_angle = 0;

  // What runs on from point to point and file to file.
  Vec3 positions{};
  Vec3 angles{};
  Vec3 previous_positions{};
  Vec3 previous_angles{};
  // Where the eye-yaw axis stands (radians, whole turns kept), and where it
  // stood at the file's first point.
  double yaw_position = 0;
  double start_yaw = 0;
  double sum_mandrel = 0;
  double sum_roll = 0;
  double repeat_rotation = 0;  // T1 of the expanded loops
  int cycle = 1;
  AxisArray axis_values{};
  AxisArray last_output_values{};
  AxisArray last_increments{};
  AxisArray held_move{};
  AxisArray axis_start_values{};
  AxisArray exact_start_values{};  // the item's first point before it went on the grid
  AxisArray start_move{};          // "@@SPOS-INC-n@@"
  AxisArray item_entry_values{};   // where the machine stood when the item began
  int mandrel_sense = 1;           // the way the mandrel turned over the last item that turned it
  LeadItem lead_item;
  bool closing_move = false;  // the line being written ends the payout file
  std::array<double, 12> axis_range{};
  std::array<double, 6> eye_range{};
  bool ranges_started = false;
  double start_winding_time = 0;
  double previous_winding_time = 0;
  double move_time = 0;
  double free_fibre_length = 0;
  Vec3 twist{};
  int hoop_count = 0;
  std::string hoop_text;
  int point_index = 0;  // the payout point in work, 0 outside the points

  // A template value too wide for its edit format: the format and the value
  // (set where the number is written), then the report of the run's stop.
  // Once the report is set nothing more is written into the program.
  std::string overflow_format;
  std::string overflow_value;
  std::string output_fault;

  NcUnits units;
  PointPairFiles point_pairs;
  TemplateLookup lookup;
  FormatCache formats;
  // Velocity records moved out of memory as the run goes, so that memory
  // does not grow with the point count.
  VelocitySpillFile velocity_spill;
  long velocity_spilled = 0;
  VelocitySummary velocity_spilled_summary;
};

}  // namespace wyndra
