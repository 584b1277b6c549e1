#include "post/templates/block_emission.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/fatal_stop.h"
#include "base/file_save.h"
#include "base/session.h"
#include "base/warnings.h"
#include "post/config/sm_text.h"
#include "post/templates/template_expansion.h"

namespace wyndra {
namespace {

constexpr int kPointPairFeed = 6;  // the "environment" file after the six axes

void write_to(Session& session, int icase, std::string_view text) {
  NcUnits& units = session.post.run.units;
  if (icase == 8 || icase == 9) {
    if (units.nc_program_path.empty()) fatal_stop(session, "SM_PRGLIN: NC program not open");
    std::string& block = icase == 8 ? units.program_start : units.program_end;
    block += text;
    block += '\n';
    return;
  }
  if (icase == 3 || icase == 5) {
    TextSection& section = icase == 3 ? units.start_positions : units.main_program;
    if (!section.is_open()) fatal_stop(session, "SM_PRGLIN: output section not open");
    section.write_line(text);
    return;
  }
  if (!units.sub_programs.is_open()) fatal_stop(session, "SM_PRGLIN: output section not open");
  units.sub_programs.write_line(text);
}

// Writes an expanded line, unless nothing is left of it.
void write_expanded(Session& session, int icase, std::string& line) {
  if (line.empty()) return;
  if (session.post.sm.kill_white_space == 1) squeeze_white_space(line);
  write_to(session, icase, line);
}

// Expands one line, in place, and writes it, unless nothing is left of it.
void emit_line(Session& session, int icase, std::string& line) {
  if (expand_template_line(session, line, icase) < 1) return;
  write_expanded(session, icase, line);
}

// The start-position lines, expanded again for the main program.
void insert_start_positions(Session& session) {
  std::string_view positions = session.post.run.units.start_positions.text();
  std::string line;
  while (!positions.empty() && !nc_output_stopped(session)) {
    const auto end = positions.find('\n');
    std::string_view text = positions.substr(0, end);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line.assign(text);
    line.resize(significant_template_length(line), ' ');
    emit_line(session, 5, line);
    if (end == std::string_view::npos) break;
    positions.remove_prefix(end + 1);
  }
}

// The size of a filled line of `size` characters at `line` as it goes out:
// squeezed where its words may not keep one blank apart, and, where it goes
// as the program takes it, without a CR at its end, without trailing blanks
// and NULs, a blank line as one blank (room for one character is there).
std::size_t finished_line(Session& session, const PreparedTemplateLine& prepared,
                          bool as_program_line, char* line, std::size_t size) {
  if (session.post.sm.kill_white_space == 1 && !prepared.blank_free)
    size = squeeze_white_space(line, size);
  if (!as_program_line) return size;
  if (line[size - 1] == '\r') --size;
  while (size > 0 && (line[size - 1] == ' ' || line[size - 1] == '\0')) --size;
  if (size == 0) line[size++] = ' ';
  return size;
}

// The lookup's room for a line filled in one pass.
char* line_room(Session& session) {
  std::string& room = session.post.run.lookup.out;
  if (room.size() < kPreparedLineRoom) room.resize(kPreparedLineRoom);
  return room.data();
}

// A prepared line filled at `start`, `size` characters, written: a
// sub-program line straight to the save its section writes into, as it will
// stand there.
void write_filled_line(Session& session, int icase, const PreparedTemplateLine& line, char* start,
                       std::size_t size) {
  // Nothing left of the line: it is not written.
  if (size == 0) return;
  ScratchTextFile& section = session.post.run.units.sub_programs;
  const bool sub_program = icase != 3 && icase != 5 && icase != 8 && icase != 9;
  if (FileSave* save = sub_program ? section.attached_save() : nullptr) {
    // A point's line is mostly one that goes as it stands: the line and its
    // end go to the save in a single write (the room holds one more character).
    if (!line.program_ready || !line.blank_free)
      size = finished_line(session, line, section.as_program_lines(), start, size);
    start[size] = '\n';
    save->write(std::string_view(start, size + 1));
    return;
  }
  write_to(session, icase,
           std::string_view(start, finished_line(session, line, false, start, size)));
}

// A prepared line filled in one pass in the lookup's room and written.
// False where the line must be expanded step by step.
bool emit_prepared_line(Session& session, int icase, const PreparedTemplateLine& line) {
  char* const start = line_room(session);
  const char* const end = fill_prepared_template_line(session, line, icase, start);
  if (!end) return false;
  write_filled_line(session, icase, line, start, static_cast<std::size_t>(end - start));
  return true;
}

// Whether a line moves by the start move where the runs of an item need a
// correction between them: that comes after runs, never at the first
// item's start, so a line for the first item alone does not write it.
bool corrects(const PreparedTemplateLine& line) {
  return line.moves_to_start && !line.calls_sub_program && !line.first_file_only;
}

// Whether a line of the block is one of the part asked for; `call` is the
// first line that calls the sub program, which parts the block.
bool in_part(const PreparedTemplateLine& line, std::size_t index, std::size_t call,
             BlockPart part) {
  switch (part) {
    case BlockPart::to_call:
      return index <= call;
    case BlockPart::call:
      return index == call;
    case BlockPart::after_call:
      return index > call;
    case BlockPart::start_moves:
      return corrects(line);
    default:
      return true;
  }
}

// A block's lines: each left out where its markers say so, the start
// positions put in place of their marker in the main program, the rest
// expanded, in one pass where the frozen run prepared that. The start moves
// between stretches of runs are later moves, whichever item it is.
void emit_block(Session& session, int icase, const PreparedTemplateBlock& block,
                BlockPart part = BlockPart::whole) {
  if (block.silent) return;
  const int item = session.post.run.pay_item_index;
  TemplateLookup& lookup = session.post.run.lookup;
  const std::size_t call = block.first_call;
  for (std::size_t i = 0; i < block.lines.size(); ++i) {
    const PreparedTemplateLine& line = block.lines[i];
    if (nc_output_stopped(session)) return;
    if (!in_part(line, i, call, part)) continue;
    if (icase == 5 && line.start_positions) {
      insert_start_positions(session);
      continue;
    }
    if (part != BlockPart::start_moves) {
      if (item == 1 && line.later_files_only) continue;
      if (item >= 2 && line.first_file_only) continue;
    }
    if (emit_prepared_line(session, icase, line)) continue;
    lookup.line = line.text;
    emit_line(session, icase, lookup.line);
  }
}

// ---- MCL point pairs ----

void pair_line(Session& session, ScratchTextFile& file, double time, double value) {
  constexpr std::string_view kPairFormat = "(F14.7,1X,F14.7)";
  PostRunState& run = session.post.run;
  const EditFormat* format = run.formats.get(kPairFormat);
  std::string text;
  if (!format || !(*format)(text, time, value)) return;
  if (text.find('*') != std::string::npos) {
    if (run.output_fault.empty()) {
      run.output_fault = get_message_utf8(session, 864) + "\nMCL point pair, point " +
                         std::to_string(run.point_index) + ", format " + std::string(kPairFormat) +
                         ", values " + format_values("(G0,1X,G0)", {time, value}).value_or("");
      show_error_text(session, run.output_fault);
    }
    return;
  }
  file.write_line(text);
}

void copy_into_sub_programs(ScratchTextFile& from, ScratchTextFile& to) {
  std::string line;
  int status = from.rewind() ? 1 : -1;
  while (status == 1 && (status = from.read_line(line)) == 1) {
    if (line.size() > 80) line.resize(80);
    const auto last = line.find_last_not_of(' ');
    to.write_line(last == std::string::npos ? std::string_view(" ")
                                            : std::string_view(line).substr(0, last + 1));
  }
  // What did not come across makes the sub programs unusable.
  if (status < 0) to.set_failed();
  from.remove();
}

void write_point_pairs(Session& session, int icase) {
  PostRunState& run = session.post.run;
  const FeedState& feed = session.post.feed;
  auto& files = run.point_pairs.files;
  const auto present = [&](int axis) {
    const int flag = session.post.sm.axis_present[static_cast<std::size_t>(axis)];
    return flag == 1 || flag == -1;
  };
  const double t = feed.winding_time;
  if (icase == 4) {
    constexpr std::string_view kDefinitions[kAxisCount] = {
        " DEFPTS = MANDREL, PPAIR", " DEFPTS = CARR, PPAIR",
        " DEFPTS = XFEED, PPAIR",   {},
        " DEFPTS = EYERO, PPAIR",   {}};
    for (int axis = 0; axis < kAxisCount; ++axis) {
      if (!present(axis)) continue;
      ScratchTextFile& file = files[static_cast<std::size_t>(axis)];
      // A pair file that cannot be made would leave its axis out of the
      // sub program: the section is marked failed and the run ends on it.
      if (!file.create(session.host.file_system(), run.units.program_folder())) {
        run.units.sub_programs.set_failed();
        continue;
      }
      if (axis == 0) {
        file.write_line(" ");
        file.write_line("SEGMENT = PTIME, \"" + std::string(trim_blanks(run.spf_name)) + "\"");
        file.write_line(" CIRCUITS = " + format_int("(I0)", run.no_passes).value_or("*"));
      }
      if (!kDefinitions[axis].empty()) file.write_line(kDefinitions[axis]);
      pair_line(session, file, 0.0, run.axis_start_values[static_cast<std::size_t>(axis)]);
      pair_line(session, file, t, run.axis_values[static_cast<std::size_t>(axis)]);
    }
    ScratchTextFile& env = files[kPointPairFeed];
    if (!env.create(session.host.file_system(), run.units.program_folder())) {
      run.units.sub_programs.set_failed();
    } else {
      env.write_line(" DEFENV");
      pair_line(session, env, 0.0, feed.nc_feed);
      pair_line(session, env, t, feed.nc_feed);
    }
    return;
  }
  for (int axis = 0; axis < kAxisCount; ++axis) {
    ScratchTextFile& file = files[static_cast<std::size_t>(axis)];
    if (!present(axis) || !file.is_open()) continue;
    pair_line(session, file, t, run.axis_values[static_cast<std::size_t>(axis)]);
    if (icase == 2) {
      file.write_line(" ENDDEF");
      copy_into_sub_programs(file, run.units.sub_programs);
    }
  }
  ScratchTextFile& env = files[kPointPairFeed];
  if (!env.is_open()) return;
  pair_line(session, env, t, feed.nc_feed);
  if (icase == 2) {
    env.write_line(" ENDDEF");
    env.write_line(" ENDSEG");
    copy_into_sub_programs(env, run.units.sub_programs);
  }
}

// The first blank at or after `from` (at least 1) that follows a blank, or
// the size. Every NC line passes here, so eight characters are tested at once.
std::size_t first_blank_after_blank(std::string_view line, std::size_t from) {
  std::size_t i = from;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kEach = 0x0101010101010101ULL;
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
    for (; i + 8 <= line.size(); i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, line.data() + i, 8);
      const std::uint64_t x = word ^ (kEach * ' ');
      // The top bit of every byte that is a blank (x is 0 there), exactly.
      const std::uint64_t blanks = ~(((x & kLow7) + kLow7) | x) & ~kLow7;
      const std::uint64_t after_blank = (blanks << 8) | (line[i - 1] == ' ' ? 0x80U : 0U);
      const std::uint64_t pairs = blanks & after_blank;
      if (pairs != 0) return i + static_cast<std::size_t>(std::countr_zero(pairs)) / 8;
    }
  }
  for (; i < line.size(); ++i)
    if (line[i] == ' ' && line[i - 1] == ' ') return i;
  return line.size();
}

}  // namespace

std::size_t squeeze_white_space(char* line, std::size_t size) {
  while (size > 0 && (line[size - 1] == ' ' || line[size - 1] == '\0')) --size;
  // Most lines start with a word and hold no two blanks in a row: nothing moves.
  std::size_t from = 0;
  if (size > 0 && line[0] != ' ') {
    from = first_blank_after_blank(std::string_view(line, size), 1);
    if (from == size) return size;
  }
  std::size_t kept = from;
  for (std::size_t i = from; i < size; ++i) {
    const char c = line[i];
    if (c == ' ' && (kept == 0 || line[kept - 1] == ' ')) continue;
    line[kept++] = c;
  }
  if (kept == 0) line[kept++] = ' ';
  return kept;
}

void squeeze_white_space(std::string& line) {
  // A line of nothing but blanks keeps one: room for it in any case.
  if (line.empty()) line.push_back(' ');
  line.resize(squeeze_white_space(line.data(), line.size()));
}

bool nc_output_stopped(const Session& session) {
  return !session.post.run.output_fault.empty();
}

void SM_PRGLIN(Session& session, int icase) {
  // A point's line, once a point: the block of one line filled straight
  // skips the checks and the loop that the general way takes for each of a
  // block's lines. Any value that does not fit goes the general way, which
  // writes or reports it.
  const TemplateLookup& lookup = session.post.run.lookup;
  if (lookup.frozen && icase >= 1 && icase <= 10 && session.post.sm.mcclean_ppair_on != 1 &&
      !nc_output_stopped(session)) {
    const PreparedTemplateBlock& block = lookup.blocks[static_cast<std::size_t>(icase)];
    if (block.one_direct_line) {
      const PreparedTemplateLine& line = block.lines.front();
      char* const start = line_room(session);
      // A value that does not fit fills the line twice: the general way writes or reports it.
      if (const char* const end = fill_direct_template_line(session, line, start)) {
        write_filled_line(session, icase, line, start, static_cast<std::size_t>(end - start));
        return;
      }
    }
  }
  SM_PRGLIN_part(session, icase, BlockPart::whole);
}

BlockCorrection block_correction(const Session& session, int icase) {
  const TemplateLookup& lookup = session.post.run.lookup;
  const PreparedTemplateBlock block = lookup.frozen ? lookup.blocks[static_cast<std::size_t>(icase)]
                                                    : template_block_lines(session, icase);
  if (block.lines.empty() || block.silent) return BlockCorrection::writes_nothing;
  bool calls = false;
  bool moves = false;
  for (const PreparedTemplateLine& line : block.lines) {
    calls |= line.calls_sub_program;
    moves |= corrects(line);
  }
  if (!calls) return BlockCorrection::calls_nothing;
  return moves ? BlockCorrection::corrects : BlockCorrection::moves_nothing;
}

void SM_PRGLIN_part(Session& session, int icase, BlockPart part) {
  if (nc_output_stopped(session)) return;
  if (session.post.sm.mcclean_ppair_on == 1 && (icase == 4 || icase == 1 || icase == 2)) {
    write_point_pairs(session, icase);
    return;
  }
  if (icase < 1 || icase > 10) {
    show_error_text(session, "invalid icase in SM_PRGLIN");
    return;
  }
  const TemplateLookup& lookup = session.post.run.lookup;
  if (lookup.frozen) {
    const PreparedTemplateBlock& prepared = lookup.blocks[static_cast<std::size_t>(icase)];
    if (prepared.found) emit_block(session, icase, prepared, part);
    return;
  }
  const PreparedTemplateBlock block = template_block_lines(session, icase);
  if (block.found) emit_block(session, icase, block, part);
}

}  // namespace wyndra
