#pragma once

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "post/templates/template_numbers.h"

namespace wyndra {

struct Session;
struct PreparedTemplateLine;
struct PreparedTemplateBlock;

inline constexpr int kTemplateLineLength = 512;

// The least axis move a line writes, unless the axis's "$NUL-INCREMENTS-OK"
// is set: one output step of a three-decimal axis is a move.
inline constexpr double kMoveThreshold = 0.001;

inline bool move_written(double move, bool null_increments_ok) {
  return null_increments_ok || std::fabs(move) >= kMoveThreshold;
}

// Puts the current values in place of the template fields ("@@NAME@@") of
// one NC template line, in place, and returns the line's new length (below 1
// when nothing is left of it). block_kind is the event code of the block the
// line comes from (3 leaves the line-number fields for the main program).
// Every field is replaced once: the texts put in are never searched for
// fields again, so a header value or "$USER-DEF-n" text goes into the
// program as it is. A text holding a control character is refused (logged,
// and the field left empty). A replacement that would take the line past
// 512 characters is not made and is logged as "WRITE_ERR SM_PRGLIN" with
// the field. Fields that nothing knows stay as written.
int expand_template_line(Session& session, std::string& line, int block_kind);

// The main program's line that the start-position lines take the place of.
inline constexpr std::string_view kStartPositionMarker = "@@BLOCK-START-POSN@@";

// Length of a template line up to its last character that is neither a
// blank nor a NUL; 1 for none.
std::size_t significant_template_length(std::string_view line);

// The lines of block `code` (1..10) as SM_PRGLIN writes them, not taken apart.
PreparedTemplateBlock template_block_lines(const Session& session, int code);

// Room enough for any prepared line filled in one pass, and one character
// more.
inline constexpr std::size_t kPreparedLineRoom = kTemplateLineLength + 2 * kNumberTextRoom;

// A line of a block prepared by freeze_template_lookup, expanded at `at`
// (room for kPreparedLineRoom characters) as expand_template_line expands
// its text, where its fields allow that in one pass: where it ends. The
// line is taken apart once a run, so a point's line is filled in the room
// and copied from there to its save. nullptr, with nothing changed but the room, where the
// fields do not allow it: expand_template_line then takes the line (and
// reports what does not fit).
char* fill_prepared_template_line(Session& session, const PreparedTemplateLine& line,
                                  int block_kind, char* at);

// The same for a line with direct fields: nullptr, with nothing changed, where a
// value does not fit its single field.
char* fill_direct_template_line(Session& session, const PreparedTemplateLine& line, char* at);

// While the point loop runs, the header variables and the configuration's
// names do not change: the run builds their lookup once (freeze) and lets
// every line use it until it thaws it. Outside that window every line looks
// them up afresh.
void freeze_template_lookup(Session& session);
void thaw_template_lookup(Session& session);

}  // namespace wyndra
