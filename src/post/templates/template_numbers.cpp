#include "post/templates/template_numbers.h"

#include "base/session.h"

namespace wyndra {
namespace {

constexpr std::size_t kWorkTextLength = 40;
constexpr std::string_view kMissingValue = "mgrep_ERR1";

// Appends the text a field takes for the number written as text.
void finish(Session& session, std::string_view text, bool real, std::string& out) {
  if (text.size() > kWorkTextLength) {
    out.append(kMissingValue);
    return;
  }
  // A sign or nothing, then a zero, goes before a leading point.
  std::string_view prefix;
  if (real) {
    const auto dot = text.find('.');
    if (dot == 0) {
      prefix = "0";
    } else if (dot != std::string_view::npos && (text[dot - 1] == '-' || text[dot - 1] == '+')) {
      prefix = text[dot - 1] == '-' ? "-0" : "+0";
      text = text.substr(dot);
    }
  }
  const auto last = text.find_last_not_of(' ');
  if (session.post.sm.kill_white_space == 1) {
    if (prefix.empty()) {
      if (last == std::string_view::npos) return;
      const auto first = text.find_first_not_of(' ');
      out.append(text.substr(first, last + 1 - first));
    } else {  // the text starts with the point
      out.append(prefix);
      out.append(text.substr(0, last + 1));
    }
    return;
  }
  out.append(prefix);
  if (prefix.empty() && last == std::string_view::npos)
    out.push_back(' ');
  else
    out.append(text.substr(0, last + 1));
}

// A value too wide for its field comes out as asterisks; a format may hold
// an asterisk of its own in a literal.
bool overflowed(std::string_view text, std::string_view format) {
  return text.find('*') != std::string_view::npos && format.find('*') == std::string_view::npos;
}

template <class T>
void write_number(Session& session, T value, std::string_view format, bool real, std::string& out) {
  PostRunState& run = session.post.run;
  const EditFormat* compiled = run.formats.get(format);
  std::string text;  // a field of up to 15 characters stays off the heap
  if (!compiled || !(*compiled)(text, value)) {
    out.append(kMissingValue);
    return;
  }
  if (overflowed(text, format)) {
    // Never into a program: the expander reports the field and the run stops.
    if (run.overflow_format.empty()) {
      run.overflow_format = std::string(format);
      run.overflow_value = format_values("(G0)", {value}).value_or("");
    }
    return;
  }
  finish(session, text, real, out);
}

}  // namespace

const EditFormat* FormatCache::get(std::string_view format) {
  for (std::size_t i = 0; i < recent_count_; ++i)
    if (recent_[i].text == format) return recent_[i].format;
  auto it = formats_.find(format);
  if (it == formats_.end())
    it = formats_.emplace(std::string(format), EditFormat::compile(format)).first;
  const EditFormat* compiled = it->second ? &*it->second : nullptr;
  if (compiled) {
    recent_[recent_next_] = {it->first, compiled};
    recent_next_ = (recent_next_ + 1) % kRecent;
    if (recent_count_ < kRecent) ++recent_count_;
  }
  return compiled;
}

void append_token_real(Session& session, double value, std::string_view format, std::string& out) {
  write_number(session, value, format, true, out);
}

void append_token_int(Session& session, long long value, std::string_view format,
                      std::string& out) {
  write_number(session, value, format, false, out);
}

std::string replace_token_real(Session& session, double value, std::string_view format) {
  std::string text;
  append_token_real(session, value, format, text);
  return text;
}

std::string replace_token_int(Session& session, long long value, std::string_view format) {
  std::string text;
  append_token_int(session, value, format, text);
  return text;
}

}  // namespace wyndra
