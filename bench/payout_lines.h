// A payout file as numbers, for a floor that writes the same bytes from the
// numbers a command holds: each point line kept as its values and the layout
// that writes them, every other line (header, annotations) as its text.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/edit_format.h"
#include "base/vectors.h"
#include "floor_text.h"
#include "line_file.h"

namespace wyndra::bench {

class PayoutLines {
 public:
  // The layouts of a point record's lines: the emitter's first line, the
  // writer's first line (with and without the third vector) and the eye line.
  enum Layout : unsigned char { emitted_first, general_first, general_first_short, eye, text };

  // Takes the file apart; nullopt when it cannot be read.
  static std::optional<PayoutLines> read(const std::string& path) {
    LineFile file(path);
    if (!file.is_open()) return std::nullopt;
    PayoutLines lines;
    std::string written;
    std::string_view line;
    while (file.next(line)) {
      Line l;
      const int count = numbers(line, l.values);
      for (const Layout layout : {emitted_first, general_first, general_first_short, eye}) {
        if (count != arity(layout)) continue;
        written.clear();
        if (lines.put(written, layout, l.values.data()) && written == line) {
          l.layout = layout;
          break;
        }
      }
      if (l.layout == text) {
        l.text_at = lines.texts_.size();
        lines.texts_.emplace_back(line);
      }
      lines.lines_.push_back(l);
    }
    return lines;
  }

  // The whole file again, each point line written from its values.
  void write(SyncedFile& file) const {
    std::string& out = file.buffer();
    for (const Line& l : lines_) {
      if (l.layout == text)
        out += texts_[l.text_at];
      else
        put(out, l.layout, l.values.data());
      out.push_back('\n');
      file.line_done();
    }
  }

  // Each point record's fibre point, third vector and eye, as a loader
  // stores them (the third vector zero where the record has none).
  template <class Visit>
  int for_each_record(Visit visit) const {
    int records = 0;
    for (std::size_t i = 0; i + 1 < lines_.size(); ++i) {
      const Line& first = lines_[i];
      const Line& second = lines_[i + 1];
      if (first.layout == text || first.layout == eye || second.layout != eye) continue;
      const double* v = first.values.data();
      const Vec3 third = first.layout == general_first_short ? Vec3{} : Vec3{v[6], v[7], v[8]};
      visit(Vec3{v[0], v[1], v[2]}, third,
            Vec3{second.values[0], second.values[1], second.values[2]});
      ++records;
      ++i;
    }
    return records;
  }

 private:
  struct Line {
    Layout layout = text;
    std::array<double, 9> values{};
    std::size_t text_at = 0;  // in texts_, for a line of text
  };

  static int arity(Layout layout) {
    return layout == eye ? 5 : layout == general_first_short ? 6 : 9;
  }

  // The blank-separated numbers of line, at most nine; -1 when anything
  // else stands on it.
  static int numbers(std::string_view line, std::array<double, 9>& values) {
    int count = 0;
    for (;;) {
      while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      if (line.empty()) return count;
      if (count == 9) return -1;
      const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(),
                                                values[static_cast<std::size_t>(count)]);
      if (error != std::errc() || (end != line.data() + line.size() && *end != ' ')) return -1;
      line.remove_prefix(static_cast<std::size_t>(end - line.data()));
      ++count;
    }
  }

  // The program's own writer: fewer instructions than std::to_chars where
  // both write these lines (BM_NumberWriters), and the only one of the two
  // that writes G editing's bytes.
  bool put(std::string& out, Layout layout, const double* v) const {
    switch (layout) {
      case emitted_first:
        return emitted_(out, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
      case general_first:
        return general_(out, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
      case general_first_short:
        return general_(out, v[0], v[1], v[2], v[3], v[4], v[5]);
      case eye:
        return eye_(out, v[0], v[1], v[2], v[3], v[4]);
      case text:
        break;
    }
    return false;
  }

  EditFormat emitted_ = *EditFormat::compile("(3E13.5,6F11.7)");
  EditFormat general_ = *EditFormat::compile("(3(1X,G0),6(1X,G0.7))");
  EditFormat eye_ = *EditFormat::compile("(5E13.5)");
  std::vector<Line> lines_;
  std::vector<std::string> texts_;
};

}  // namespace wyndra::bench
