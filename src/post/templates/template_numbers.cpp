#include "post/templates/template_numbers.h"

#include "shell/session.h"

namespace wyndra {
namespace {

constexpr std::size_t kWorkTextLength = 40;
constexpr std::string_view kMissingValue = "mgrep_ERR1";

std::string finish(Session& session, std::string text, bool real) {
  if (text.size() > kWorkTextLength) return std::string(kMissingValue);
  if (real) {
    const auto dot = text.find('.');
    if (dot == 0) {
      text.insert(0, 1, '0');
    } else if (dot != std::string::npos && (text[dot - 1] == '-' || text[dot - 1] == '+')) {
      text = std::string(1, text[dot - 1]) + "0" + text.substr(dot);
    }
  }
  const auto last = text.find_last_not_of(' ');
  if (session.post.sm.kill_white_space == 1) {
    if (last == std::string::npos) return {};
    const auto first = text.find_first_not_of(' ');
    return text.substr(first, last + 1 - first);
  }
  if (last == std::string::npos) return text.empty() ? std::string(" ") : text.substr(0, 1);
  return text.substr(0, last + 1);
}

template <class T>
std::string write_number(Session& session, T value, std::string_view format, bool real) {
  const EditFormat* compiled = session.post.run.formats.get(format);
  std::string text;
  if (!compiled || !(*compiled)(text, value)) return std::string(kMissingValue);
  return finish(session, std::move(text), real);
}

}  // namespace

const EditFormat* FormatCache::get(std::string_view format) {
  if (last_ && format == last_text_) return last_;
  auto it = formats_.find(format);
  if (it == formats_.end())
    it = formats_.emplace(std::string(format), EditFormat::compile(format)).first;
  const EditFormat* compiled = it->second ? &*it->second : nullptr;
  if (compiled) {
    last_text_.assign(format);
    last_ = compiled;
  }
  return compiled;
}

std::string replace_token_real(Session& session, double value, std::string_view format) {
  return write_number(session, value, format, true);
}

std::string replace_token_int(Session& session, long long value, std::string_view format) {
  return write_number(session, value, format, false);
}

}  // namespace wyndra
