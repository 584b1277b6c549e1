#pragma once

// Formatted output under Fortran edit formats, such as "(I5,3F12.4,3E14.6)". This is the one
// number formatter of the system: every number written into a file or a text goes through it, and
// it writes byte for byte what gfortran writes for the same format and values.
//
// Accepted inside the parentheses (upper or lower case, blanks ignored outside literals, commas
// optional between items as gfortran allows):
// - Iw, Iw.m, I0: integer; m is the minimum of digits (zero-padded), width 0 is as narrow as the
//   value allows.
// - Fw.d, F0.d: fixed point.
// - Ew.d, Ew.dEe, Dw.d: exponent form 0.ddddE+xx; ENw.d[Ee], ESw.d[Ee]: engineering, scientific.
// - Gw.d[Ee], G0, G0.d: general, fixed form for moderate values and exponent form otherwise; G
//   also writes integers (as Iw, G0 as I0) and texts (as Aw).
// - A, Aw: text; Aw right-justifies a short text and keeps the first w characters of a long one.
// - 'text', "text": literals, a doubled quote standing for one.
// - nX, Tn, TLn, TRn: skip n columns, tab to column n, tab left, tab right.
// - / and r/: new record (written as '\n'); ':' stops the write when no value is left.
// - S, SP, SS: sign control (SP writes '+' on positive numbers); BN, BZ are accepted and do
//   nothing on output.
// - Repeat counts on data descriptors and on groups, groups nested: 6F12.4, 3(1X,G0).
// Not accepted (compile gives nullopt): the scale factor kP, L, B, O, Z, H and the width 0 on
// E, D, EN and ES.
//
// Writing follows Fortran: a value that does not fit its field fills the field with asterisks;
// output stops at the first data descriptor with no value left (literals and positioning before it
// are still done); when values remain at the end of the format a new record starts and the format
// goes on from the last top-level group (with its repeat count), or from the start when it has no
// group. Records are separated by '\n'; the last record is not terminated. Positioning that is not
// followed by output writes nothing, so a record never ends in blanks made by X or T.
//
// Two places where gfortran 12 errs and this writer follows the Fortran standard instead: some
// tabs that follow another positioning item with no output between them, as in (T5,T3,I1) or
// (I5,5X,T2,I1), where gfortran mixes up the two moves; and EN of a subnormal value, where
// gfortran drops the last digit instead of rounding it.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wyndra {

// One value to be written: an integer, a real or a text. Cheap to copy; a text is not owned, so
// it must outlive the write.
class FormatValue {
 public:
  enum class Kind : std::uint8_t { integer, real, text };

  // bool and char are refused: neither is a number or a text here.
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) constexpr FormatValue(T v)
      : kind_(Kind::integer), integer_(static_cast<long long>(v)) {}
  template <std::floating_point T>
  constexpr FormatValue(T v) : kind_(Kind::real), real_(static_cast<double>(v)) {}
  constexpr FormatValue(std::string_view v) : kind_(Kind::text), text_{v.data(), v.size()} {}
  constexpr FormatValue(const char* v) : FormatValue(std::string_view(v)) {}
  FormatValue(const std::string& v) : FormatValue(std::string_view(v)) {}

  constexpr Kind kind() const { return kind_; }
  constexpr long long integer() const { return integer_; }
  constexpr double real() const { return real_; }
  constexpr std::string_view text() const { return {text_.data, text_.size}; }

 private:
  struct Text {
    const char* data;
    std::size_t size;
  };
  Kind kind_;
  union {
    long long integer_;
    double real_;
    Text text_;
  };
};

// A compiled edit format: compile once, write many times.
class EditFormat {
 public:
  // nullopt when the text is not a well-formed format, e.g. "(I5" or "(EDIT ME)". Characters after
  // the closing parenthesis are ignored, as gfortran does.
  static std::optional<EditFormat> compile(std::string_view text);

  // Appends the values written under the format to out. Returns false, leaving out as it was, when
  // the format cannot write these values: a type mismatch (a real under I, an integer under F, E,
  // EN or ES, a number under A, a text under a numeric descriptor), a real under Gw.0, or values
  // left over when the format has no data descriptor to take them.
  bool write(std::string& out, std::span<const FormatValue> values) const;

  template <class... T>
  bool operator()(std::string& out, const T&... values) const {
    const std::array<FormatValue, sizeof...(T)> list{FormatValue(values)...};
    return write(out, list);
  }

  // A format that is one Fw.d, or one Iw without a minimum of digits, and nothing else
  // ("(F12.3)", "(I0)"). Writers of one number at a time may lay such a field out themselves
  // (fixed_point_digits gives the digits of F), as write() would.
  struct SingleField {
    bool fixed = false;  // F; else I
    int width = 0;
    int decimals = 0;  // d of F
  };
  std::optional<SingleField> single_field() const;

 private:
  // The data descriptors come first: everything after `text` takes no value.
  enum class Op : std::uint8_t {
    integer,      // I
    fixed,        // F
    exponent,     // E, D
    scientific,   // ES
    engineering,  // EN
    general,      // G
    text,         // A
    literal,
    skip,          // X, TR
    tab,           // T
    tab_left,      // TL
    new_record,    // /
    colon,         // :
    sign_plus,     // SP
    sign_default,  // S, SS
    group_open,
    group_close,
  };
  static constexpr int kNone = -1;
  struct Item {
    Op op;
    char exponent_letter = 'E';
    int count = 1;                // repeat count, or the column count of a positioning item
    int width = kNone;            // w; kNone for A without width
    int digits = kNone;           // d, or m of Iw.m
    int exponent_digits = kNone;  // e of Ee
    int offset = 0;               // literal: where its text starts in literals_
    int length = 0;               // literal: length of its text
  };
  class Parser;
  class FieldWriter;

  EditFormat() = default;

  std::vector<Item> items_;
  std::string literals_;
  std::size_t reversion_ = 0;        // item where the format starts again after its end
  bool reversion_has_data_ = false;  // whether the part from reversion_ on takes values
};

// |x| * 10^d rounded to the nearest integer, ties to even: the digits that F editing with d
// decimals writes for a finite x. nullopt when d is outside 0..19 or the digits pass 64 bits.
std::optional<std::uint64_t> fixed_point_digits(double x, int d);

// The double that a correct reader takes back from x as it is written, without the text: with
// `digits` (1..17) significant digits in the exponent form (Ew.d with d = digits, in a field wide
// enough), or under G0.d (G0 for digits 0). nullopt where this short way does not reach (a
// non-finite x, far magnitudes): the caller then writes and reads the text.
std::optional<double> exponent_read_back(double x, int digits);
std::optional<double> general_read_back(double x, int digits);

// One-shot forms. nullopt when the format is malformed or cannot write the values.
std::optional<std::string> format_values(std::string_view format,
                                         std::span<const FormatValue> values);
std::optional<std::string> format_values(std::string_view format,
                                         std::initializer_list<FormatValue> values);
// The single value written under the format, e.g. format_int("(I4)", 42) == "  42" and
// format_real("(F0.2)", 3.14159) == "3.14"; a value too wide for its field gives asterisks.
std::optional<std::string> format_int(std::string_view format, long long value);
std::optional<std::string> format_real(std::string_view format, double value);
std::optional<std::string> format_text(std::string_view format, std::string_view value);

// A value for a message: F0.d while it has fewer than ten integer digits,
// else d + 1 significant digits in exponent form (1.0000E+300), so that a
// huge value reads at a glance; NaN and Inf as F editing writes them.
std::string readable_real(double value, int decimals);

}  // namespace wyndra
