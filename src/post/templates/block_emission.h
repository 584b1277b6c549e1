#pragma once

#include <cstddef>
#include <string>

namespace wyndra {

struct Session;

// Writes the template block whose event code is icase (1..10) to its output
// of the run: 1, 2, 4, 6, 7 and 10 the sub-program section, 3 the start
// positions, 5 the main program, 8 and 9 the NC program. Each line goes
// through the template expander; a line that expands to nothing is dropped,
// a line of one blank stays one blank. A block of one line of at most one
// character writes nothing. In the main program block a line beginning
// "@@BLOCK-START-POSN@@" takes in every start-position line written so far.
// With "$MCCLEAN-PPAIR-ON" 1 the codes 4, 1 and 2 write MCL point pairs
// instead. Another code shows "invalid icase in SM_PRGLIN".
// A value too wide for its edit format is never written: the line that holds
// it is dropped, the fault is reported once, and from then on the run's
// blocks write nothing (nc_output_stopped).
void SM_PRGLIN(Session& session, int icase);

// Parts of a block, the first line that calls the sub program ("@@NO-PASSES@@")
// parting them: the lines up to and with it, that line alone, the lines
// after it; and the lines that move by the start move ("@@SPOS-INC-n@@")
// to correct the runs between stretches: every such line but one for the
// first item alone ("@@FIRST-SPF-ONLY@@"), whichever item it is.
enum class BlockPart { whole, to_call, call, after_call, start_moves };
void SM_PRGLIN_part(Session& session, int icase, BlockPart part);

// What the block can do for the runs of its sub program: nothing where it
// writes nothing, no stretches where no line calls the sub program, no
// correction where no line moves by the start move (BlockPart::start_moves).
enum class BlockCorrection { writes_nothing, calls_nothing, moves_nothing, corrects };
BlockCorrection block_correction(const Session& session, int icase);
inline bool block_calls_and_moves(const Session& session, int icase) {
  return block_correction(session, icase) == BlockCorrection::corrects;
}

// True once a value did not fit its format: the run must end without a program.
bool nc_output_stopped(const Session& session);

// "$KILL-WHITE-SPACE": no blank at either end and single blanks between
// words; a line of blanks becomes one blank.
void squeeze_white_space(std::string& line);
// The same on the size characters at line, which has room for one more:
// the squeezed size.
std::size_t squeeze_white_space(char* line, std::size_t size);

}  // namespace wyndra
