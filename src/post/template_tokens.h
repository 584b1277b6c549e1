#pragma once

#include <string_view>

namespace wyndra {

struct Session;
class FileSave;

// The 147 built-in NC template fields ("@@FEED@@" ... "@@SHJ@@") joined by
// commas as one text, in their stored order.
std::string_view builtin_template_field_list();

// With a channel, writes every field of the built-in list to it, one a line
// (a blank, then the field), in the list's order, and returns 1; the token is
// not looked at. Without one, returns 1 when the token ("@@NAME@@") is a
// known template field: in the built-in list, or a scalar configuration key
// without its "$". "@@MDF-NAME@@" is refused with a message.
int pp_token_check(Session& session, std::string_view token, FileSave* channel = nullptr);

// The reader's check of one template field: the same as pp_token_check
// without a channel.
int check_template_tokens(Session& session, std::string_view token);

}  // namespace wyndra
