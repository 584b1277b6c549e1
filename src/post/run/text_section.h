#pragma once

#include <string>
#include <string_view>

namespace wyndra {

// A section of the NC program that stays small however many points the
// payout has (the main program and the start positions: a few lines an
// item), held in memory until the program is put together.
class TextSection {
 public:
  void open() {
    text_.clear();
    open_ = true;
  }
  bool is_open() const { return open_; }
  // Appends the text and a line end.
  void write_line(std::string_view line) {
    text_ += line;
    text_ += '\n';
  }
  // Every line written so far, each ended by LF.
  const std::string& text() const { return text_; }
  void remove() {
    text_ = {};
    open_ = false;
  }

 private:
  std::string text_;
  bool open_ = false;
};

}  // namespace wyndra
