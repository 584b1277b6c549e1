/*
 * Reads a configuration file into the session in two passes over its lines. The first pass counts
 * the lines of each template block so that their room can be reserved; the second stores settings
 * and block lines through the registry. The block table must be set up before the count, and the
 * keys registered before the second pass looks them up. Any error count above 0 at the end closes
 * the log section and clears the axis status of all axes.
 */
#include "post/config/sm_reader.h"

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "base/session.h"
#include "post/config/sm_defaults.h"
#include "post/config/sm_diagnostics.h"
#include "post/config/sm_read_checks.h"
#include "post/config/sm_registration.h"
#include "post/config/sm_value_parser.h"
#include "post/config/template_blocks.h"
#include "post/template_tokens.h"

namespace wyndra {
namespace {

// The file's lines, each cut to 512 characters, LF or CR LF ended.
std::vector<std::string> read_lines(std::FILE* file) {
  std::vector<std::string> lines;
  std::string line;
  // Tells an unterminated last line from the end after a line feed: "a", LF, "b" gives two lines,
  // but "a", LF gives one.
  bool any = false;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The carriage return is removed before the cut, so it does not use up one of the allowed
      // characters.
      lines.push_back(line.substr(0, kSmLineLength));
      line.clear();
      any = false;
      continue;
    }
    line += static_cast<char>(c);
  }
  if (any) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.substr(0, kSmLineLength));
  }
  return lines;
}

// Length up to the last character that is neither blank nor NUL.
std::size_t significant_length(std::string_view line) {
  std::size_t n = line.size();
  while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\0')) --n;
  return n;
}

SmVariable* find_member(SmRegistry& registry, std::string_view key) {
  for (int g = 0; g < registry.axis_family_count; ++g)
    for (SmVariable& member : registry.axis_families[g].members)
      if (member.name == key) return &member;
  return nullptr;
}

SmVariable* find_scalar(SmRegistry& registry, std::string_view key) {
  // Stops at ppvar_count, so keys are found only after register_sm_keys has run. The match is
  // exact, including case and blanks.
  for (int i = 0; i < registry.ppvar_count; ++i)
    if (registry.G_PPVAR[i].name == key) return &registry.G_PPVAR[i];
  return nullptr;
}

// Checks every "@@...@@" field of the significant part of a setting line.
void check_fields(Session& session, std::string_view line, int& errors) {
  std::size_t start = 0;
  while (true) {
    const auto open = line.find("@@", start);
    if (open == std::string_view::npos) return;
    const auto close = line.find("@@", open + 2);
    // Without a closing mark the rest of the line cannot be paired, so checking ends here.
    if (close == std::string_view::npos) {
      sm_diagnostic(session, kSmUnterminatedVariable, line.substr(open), errors, line);
      return;
    }
    const std::string_view token = line.substr(open, close + 2 - open);
    if (check_template_tokens(session, token) == 0)
      sm_diagnostic(session, kSmUnknownVariable, token, errors, line);
    // Continues after the closing mark, so it is not taken as the next opening: "@@A@@ @@B" checks
    // "@@A@@", then reports "@@B".
    start = close + 2;
  }
}

// Counts the lines each block will hold: the head comments and "$BLOCK" lines.
std::vector<std::size_t> count_block_lines(SmRegistry& registry,
                                           const std::vector<std::string>& lines) {
  std::vector<std::size_t> counts(kTemplateBlockCount, 0);
  // Lines before the first "$" line go to block 0. take_settings uses the same test, and the two
  // must stay alike for the counts to fit.
  bool header = true;
  for (const std::string& line : lines) {
    if (header) {
      if (!line.empty() && line[0] == '$')
        header = false;
      else
        ++counts[0];
    }
    if (!line.starts_with("$BLOCK")) continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    // An unknown block name is reported once, by the second pass.
    if (TemplateBlock* block = find_block_by_name(registry, line.substr(0, equals)))
      ++counts[static_cast<std::size_t>(block - registry.blocks.data())];
  }
  return counts;
}

bool reserve_block_lines(SmRegistry& registry, const std::vector<std::size_t>& counts,
                         int& errors) {
  for (int b = 0; b < kTemplateBlockCount; ++b) {
    try {
      // Sets capacity but adds no lines. A failure is counted and the loop goes on to the next
      // block.
      registry.blocks[b].lines.reserve(counts[b]);
    } catch (const std::bad_alloc&) {
      ++errors;
    } catch (const std::length_error&) {
      ++errors;
    }
  }
  return errors == 0;
}

void take_settings(Session& session, const std::vector<std::string>& lines, int& errors) {
  SmRegistry& registry = session.post.sm_registry;
  TemplateBlock& comments = registry.blocks[0];
  bool header = true;
  for (const std::string& raw : lines) {
    if (header) {
      if (raw.empty() || raw[0] != '$') {
        comments.lines.push_back(raw.substr(0, significant_length(raw)));
        continue;
      }
      header = false;
    }
    if (raw.empty() || raw[0] != '$') continue;
    const auto equals = raw.find('=');
    // Skips lines with no "=" or with no name between "$" and "=", such as "$=5", without a
    // diagnostic.
    if (equals == std::string::npos || equals < 2) continue;
    // The "=" is neither blank nor NUL, so it survives the trimming and equals stays a valid
    // position.
    const std::string_view line = std::string_view(raw).substr(0, significant_length(raw));
    // A bad field is reported, but the setting is still taken.
    check_fields(session, line, errors);
    const std::string_view key = line.substr(0, equals);
    const std::string_view value =
        equals + 1 < line.size() ? line.substr(equals + 1) : std::string_view{};
    if (SmVariable* record = find_scalar(registry, key)) {
      parse_sm_value(session, *record, value, errors);
    } else if (SmVariable* member = find_member(registry, key)) {
      parse_sm_value(session, *member, value, errors);
    } else if (TemplateBlock* block = find_block_by_name(registry, key)) {
      // Repeated lines with one block key add up in file order, with leading blanks kept.
      block->lines.emplace_back(value);
    } else {
      sm_diagnostic(session, kSmUnknownLogical, line, errors);
    }
  }
}

}  // namespace

// Takes over the file and closes it before returning the error count.
int read_sm_file(Session& session, std::FILE* file) {
  set_sm_defaults(session);
  int errors = 0;
  init_block_table(session);
  SmRegistry& registry = session.post.sm_registry;
  const std::vector<std::string> lines = read_lines(file);
  const std::vector<std::size_t> counts = count_block_lines(registry, lines);
  const bool reserved = reserve_block_lines(registry, counts, errors);
  register_sm_keys(session);
  if (!reserved) {
    // Failed reservations were counted one by one; starting again from 0 brings out the banner and
    // leaves a single error.
    errors = 0;
    sm_diagnostic(session, kSmBlockMemory, "", errors);
  } else {
    take_settings(session, lines, errors);
    apply_read_checks(session, errors);
  }
  std::fclose(file);
  if (errors > 0) {
    // A copy, so the closing entry is not counted: 3 errors return 3. It is above 0, so no second
    // banner appears.
    int closing = errors;
    sm_diagnostic(session, kSmErrorLogEnd, "", closing);
    session.post.sm.axis_present.fill(0);
  }
  return errors;
}

}  // namespace wyndra
