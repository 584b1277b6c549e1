#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

// The layout the two start dialogs share (186 x 90 dialog units, opened
// beside the main window): three command buttons 3, 4 and 5, Help (1134) and
// Cancel (2). The resource captions come in the order 3, 4, 5; at start the
// title and the captions become the catalogue messages given (title, 3, 4,
// 5). A click runs command with the button's id.
std::shared_ptr<platform::Dialog> make_start_dialog(Session& session, int number,
                                                    const std::string& title,
                                                    const std::array<std::string, 3>& captions,
                                                    const std::array<int, 4>& messages,
                                                    std::function<void(int id)> command);

}  // namespace wyndra
