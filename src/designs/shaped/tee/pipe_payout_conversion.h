#pragma once

namespace wyndra {

struct Session;

// "Convert Pipe Payfile": turns a pipe payout file (type 23) into a payout
// file on the tee (type 42), or converts a tee payout again: repeats the one
// pass for the circuits asked, each turned about X so that the passes follow
// on, turns the whole by an offset, and may move every eye onto a sphere
// about the origin. The file is replaced under its own name once the new one
// is whole. status 0 when it was written and is the current payout file,
// -1 otherwise.
void convert_pipe_payfile(Session& session, int& status);

}  // namespace wyndra
