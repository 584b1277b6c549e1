#pragma once

#include <string>
#include <vector>

namespace wyndra {

struct Session;

// The argument vector that opens a file in the text editor: $VISUAL, else
// $EDITOR (its words as the program and its options), else xdg-open.
std::vector<std::string> editor_command(Session& session, const std::string& file);

// Opens a file in the text editor and waits for it. When no editor can be
// started (or xdg-open finds none), says so and how to name one.
void view_in_text_editor(Session& session, const std::string& file);

}  // namespace wyndra
