#pragma once

// A strict reader of a Nastran bulk data deck, written for the tests: every
// card in its fixed 8-column or large 16-column format with matching
// continuation markers that hold no overflow, every field of the kind its card takes, every id
// unique in its family, and every grid, coordinate system, property and
// material that a card names defined in the deck; every bar oriented and of
// some length, every coordinate system's three points spanning a plane, and
// every ply of some material and thickness, as a solver takes them; a header
// that lists the cards used names just those the deck holds. It knows the
// cards the export writes and refuses any other.

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "numbers.h"

namespace wyndra::testing {

namespace bulk_detail {

enum class Kind { blank, integer, real, word, bad };

inline Kind kind_of(const std::string& field) {
  static const std::regex integer(R"([+-]?\d+)");
  static const std::regex real(R"([+-]?(\d+\.\d*|\.\d+)([EeDd][+-]?\d+|[+-]\d+)?)");
  static const std::regex word(R"([A-Za-z][A-Za-z0-9]{0,7})");
  if (field.empty()) return Kind::blank;
  if (std::regex_match(field, integer)) return Kind::integer;
  if (std::regex_match(field, real)) return Kind::real;
  if (std::regex_match(field, word)) return Kind::word;
  return Kind::bad;
}

inline double real_of(const std::string& field) {
  std::string s = field;
  for (char& c : s)
    if (c == 'D' || c == 'd') c = 'E';
  // Nastran's short exponent: 1.5-3 is 1.5E-3.
  const std::size_t sign = s.find_first_of("+-", 1);
  if (sign != std::string::npos && s[sign - 1] != 'E' && s[sign - 1] != 'e') s.insert(sign, "E");
  return testing::read_double(s);
}

inline std::string trim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

struct Card {
  std::string name;
  int line = 0;
  std::vector<std::string> fields;  // the data fields of all its lines, trimmed
};

using Vec = std::array<double, 3>;

inline Vec sub(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double norm(const Vec& a) {
  return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// Field kinds by position: I integer above 0, i integer or blank, R real,
// r real or blank, W word or blank, n (or any other) anything that reads.
struct Schema {
  std::string first;   // the fields every card of the name has
  std::string repeat;  // a group that may follow any number of times
};

inline const std::map<std::string, Schema>& schemas() {
  static const std::map<std::string, Schema> s{
      {"GRID", {"Iirrriii", ""}},
      {"CQUAD4", {"IIIIIInr", ""}},
      {"CTRIA3", {"IIIIInr", ""}},
      {"CBAR", {"IIIInrrWiirrrrrr", ""}},  // orientation checked apart
      {"CORD2R", {"Iirrrrrrrrr", ""}},
      {"MAT8", {"IRRRrrrr", ""}},
      {"MAT1", {"Irrrrrrr", ""}},
      {"PBAR", {"IIrrrrr", ""}},
      {"PCOMP", {"IrrrWrrW", "irrW"}},  // plies checked apart
  };
  return s;
}

inline bool fits(char want, Kind k, const std::string& field) {
  switch (want) {
    case 'I':
      return k == Kind::integer && std::stol(field) > 0;
    case 'i':
      return k == Kind::blank || (k == Kind::integer && std::stol(field) >= 0);
    case 'R':
      return k == Kind::real;
    case 'r':
      return k == Kind::blank || k == Kind::real;
    case 'N':
      return k == Kind::blank || k == Kind::real || k == Kind::integer;
    case 'W':
      return k == Kind::blank || k == Kind::word;
    default:
      return k != Kind::bad;
  }
}

}  // namespace bulk_detail

// The faults of a deck, one text each ("line N: ..."); none for a deck that
// reads and cross-references cleanly.
inline std::vector<std::string> bulk_data_faults(const std::string& deck) {
  using namespace bulk_detail;
  std::vector<std::string> faults;
  const auto fault = [&](int line, const std::string& text) {
    faults.push_back("line " + std::to_string(line) + ": " + text);
  };

  // Lines into cards.
  std::vector<Card> cards;
  bool in_bulk = false;
  bool ended = false;
  bool large = false;
  std::string pending_marker;  // field 10 of the card's last line
  int line_number = 0;
  bool listing_cards = false;
  std::set<std::string> cards_named;  // by the header's CARDS USED
  int cards_named_line = 0;
  std::size_t start = 0;
  while (start < deck.size() && !ended) {
    std::size_t end = deck.find('\n', start);
    if (end == std::string::npos) end = deck.size();
    std::string line = deck.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!in_bulk) {
      in_bulk = trim(line) == "BEGIN BULK";
      continue;
    }
    if (!line.empty() && line[0] == '$') {
      // "$CARDS USED:" and, on the next line, the names: a claim to hold
      // against the cards.
      if (listing_cards) {
        std::string names = line.substr(1);
        for (std::size_t at = 0; at <= names.size();) {
          std::size_t comma = names.find(',', at);
          if (comma == std::string::npos) comma = names.size();
          const std::string name = trim(names.substr(at, comma - at));
          if (!name.empty()) cards_named.insert(name);
          at = comma + 1;
        }
        cards_named_line = line_number;
      }
      listing_cards = trim(line) == "$CARDS USED:";
      continue;
    }
    listing_cards = false;
    if (line.empty()) continue;
    if (trim(line) == "ENDDATA") {
      ended = true;
      break;
    }
    if (line.size() > 80) fault(line_number, "longer than 80 columns");
    if (line.find_first_of("\t,") != std::string::npos)
      fault(line_number, "free-field or tab separators");
    line.resize(80, ' ');
    const std::string head = line.substr(0, 8);
    const bool continuation = head[0] == '*' || head[0] == '+' || head[0] == ' ';
    if (continuation) {
      if (cards.empty()) {
        fault(line_number, "continuation without a card");
        continue;
      }
      if ((head[0] == '*') != large)
        fault(line_number, "continuation not in the format of its card");
      if (trim(head) != pending_marker)
        fault(line_number,
              "continuation marker '" + trim(head) + "' does not match '" + pending_marker + "'");
    } else {
      if (!pending_marker.empty())
        fault(cards.back().line, "continuation marker '" + pending_marker + "' never continued");
      Card card;
      card.name = trim(head);
      card.line = line_number;
      large = !card.name.empty() && card.name.back() == '*';
      if (large) card.name.pop_back();
      cards.push_back(card);
    }
    const std::size_t width = large ? 16 : 8;
    for (std::size_t col = 8; col < 72; col += width)
      cards.back().fields.push_back(trim(line.substr(col, width)));
    pending_marker = trim(line.substr(72, 8));
    // The formatter fills a number too wide for its field with asterisks:
    // the marker has lost the number that told it from the others.
    if (pending_marker.find('*', 1) != std::string::npos)
      fault(line_number, "continuation marker '" + pending_marker + "' overflowed its field");
  }
  if (cards_named_line > 0) {
    std::set<std::string> held;
    for (const Card& c : cards) held.insert(c.name);
    for (const std::string& name : held)
      if (!cards_named.count(name))
        fault(cards_named_line, "CARDS USED does not name " + name + ", which the deck holds");
    for (const std::string& name : cards_named)
      if (!held.count(name))
        fault(cards_named_line, "CARDS USED names " + name + ", which the deck does not hold");
  }
  if (!in_bulk) fault(line_number, "no BEGIN BULK");
  if (!ended) fault(line_number, "no ENDDATA");
  if (!pending_marker.empty() && !cards.empty())
    fault(cards.back().line, "continuation marker '" + pending_marker + "' never continued");

  // Fields by kind; ids into their families.
  std::map<long, Vec> grids;
  std::map<long, std::array<Vec, 3>> coords;
  std::map<long, std::string> properties;
  std::map<long, std::string> materials;
  std::set<long> elements;
  const auto add_id = [&](auto& family, long id, const auto& value, const Card& c) {
    if (!family.emplace(id, value).second)
      fault(c.line, c.name + " " + std::to_string(id) + " defined twice");
  };
  std::vector<const Card*> valid;
  for (const Card& c : cards) {
    const auto schema = schemas().find(c.name);
    if (schema == schemas().end()) {
      fault(c.line, "unknown card '" + c.name + "'");
      continue;
    }
    std::vector<std::string> f = c.fields;
    while (!f.empty() && f.back().empty()) f.pop_back();
    bool ok = true;
    const std::string& first = schema->second.first;
    const std::string& repeat = schema->second.repeat;
    if (f.size() > first.size() && repeat.empty()) {
      fault(c.line, c.name + " has fields past its last");
      ok = false;
    }
    for (std::size_t k = 0; k < f.size() && ok; ++k) {
      const char want = k < first.size() ? first[k]
                        : repeat.empty() ? '*'
                                         : repeat[(k - first.size()) % 4];
      const Kind kind = kind_of(f[k]);
      if (kind == Kind::bad || !fits(want, kind, f[k])) {
        fault(c.line, c.name + " field " + std::to_string(k + 2) + " '" + f[k] + "' is not " +
                          (want == 'I' || want == 'i' ? "an id"
                           : want == 'W'              ? "a word"
                                                      : "a real"));
        ok = false;
      }
    }
    for (std::size_t k = f.size(); k < first.size() && ok; ++k)
      if (first[k] == 'I' || first[k] == 'R') {
        fault(c.line, c.name + " field " + std::to_string(k + 2) + " missing");
        ok = false;
      }
    if (c.name == "PCOMP" && ok && f.size() <= first.size()) {
      fault(c.line, "PCOMP " + f[0] + " has no plies");
      ok = false;
    }
    if (!ok) continue;
    const long id = std::stol(f[0]);
    const auto real = [&](std::size_t k) {
      return k < f.size() && !f[k].empty() ? real_of(f[k]) : 0.0;
    };
    if (c.name == "GRID") add_id(grids, id, Vec{real(2), real(3), real(4)}, c);
    if (c.name == "CORD2R")
      add_id(coords, id,
             std::array<Vec, 3>{Vec{real(2), real(3), real(4)}, Vec{real(5), real(6), real(7)},
                                Vec{real(8), real(9), real(10)}},
             c);
    if (c.name == "MAT8" || c.name == "MAT1") add_id(materials, id, c.name, c);
    // A solver builds no laminate stiffness on a modulus of 0 or below.
    if (c.name == "MAT8")
      for (const auto& [k, name] :
           {std::pair{std::size_t{1}, "E1"}, std::pair{std::size_t{2}, "E2"},
            std::pair{std::size_t{4}, "G12"}})
        if (!(real(k) > 0))
          fault(c.line, "MAT8 " + f[0] + " has " + name + " " +
                            (k < f.size() && !f[k].empty() ? f[k] : "blank") + ", not above 0");
    // An orthotropic ply has a stiffness only while NU12 * NU21 < 1, that is
    // |NU12| below the root of E1/E2; an isotropic one while -1 < NU <= 0.5.
    if (c.name == "MAT8" && real(1) > 0 && real(2) > 0 &&
        !(std::fabs(real(3)) < std::sqrt(real(1) / real(2))))
      fault(c.line, "MAT8 " + f[0] + " has NU12 " + f[3] + ", not below the root of E1/E2");
    if (c.name == "MAT1" && !(real(3) > -1 && real(3) <= 0.5))
      fault(c.line, "MAT1 " + f[0] + " has NU " + (f.size() > 3 ? f[3] : "blank") +
                        ", not between -1 and 0.5");
    if (c.name == "PCOMP" || c.name == "PBAR") add_id(properties, id, c.name, c);
    if (c.name[0] == 'C' && c.name != "CORD2R") {
      if (!elements.insert(id).second)
        fault(c.line, "element " + std::to_string(id) + " defined twice");
    }
    valid.push_back(&c);
  }

  // Cross references.
  const auto grid = [&](const Card& c, const std::string& field) -> const Vec* {
    const auto found = grids.find(std::stol(field));
    if (found == grids.end()) {
      fault(c.line, c.name + " " + c.fields[0] + " names grid " + field + ", not defined");
      return nullptr;
    }
    return &found->second;
  };
  const auto coord = [&](const Card& c, const std::string& field) {
    if (field.empty() || kind_of(field) != Kind::integer || std::stol(field) == 0) return;
    if (!coords.count(std::stol(field)))
      fault(c.line,
            c.name + " " + c.fields[0] + " names coordinate system " + field + ", not defined");
  };
  const auto property = [&](const Card& c, const std::string& field, const std::string& card) {
    const auto found = properties.find(std::stol(field));
    if (found == properties.end())
      fault(c.line, c.name + " " + c.fields[0] + " names property " + field + ", not defined");
    else if (found->second != card)
      fault(c.line,
            c.name + " " + c.fields[0] + " names property " + field + ", a " + found->second);
  };
  const auto material = [&](const Card& c, const std::string& field, const std::string& card) {
    const auto found = materials.find(std::stol(field));
    if (found == materials.end())
      fault(c.line, c.name + " " + c.fields[0] + " names material " + field + ", not defined");
    else if (found->second != card)
      fault(c.line,
            c.name + " " + c.fields[0] + " names material " + field + ", a " + found->second);
  };
  for (const Card* card : valid) {
    const Card& c = *card;
    const auto& f = c.fields;
    if (c.name == "GRID") {
      coord(c, f[1]);
      coord(c, f[5]);
    } else if (c.name == "CQUAD4" || c.name == "CTRIA3") {
      const std::size_t nodes = c.name == "CQUAD4" ? 4 : 3;
      std::set<std::string> distinct;
      for (std::size_t k = 2; k < 2 + nodes; ++k) {
        grid(c, f[k]);
        distinct.insert(f[k]);
      }
      if (distinct.size() != nodes) fault(c.line, c.name + " " + f[0] + " names a grid twice");
      property(c, f[1], "PCOMP");
      if (kind_of(f[2 + nodes]) == Kind::integer) coord(c, f[2 + nodes]);
    } else if (c.name == "CBAR") {
      property(c, f[1], "PBAR");
      const Vec* a = grid(c, f[2]);
      const Vec* b = grid(c, f[3]);
      if (f[2] == f[3])
        fault(c.line, "CBAR " + f[0] + " joins a grid to itself");
      else if (a && b && norm(sub(*b, *a)) <= 1e-12 * std::max({1.0, norm(*a), norm(*b)}))
        fault(c.line, "CBAR " + f[0] + " joins grids " + f[2] + " and " + f[3] +
                          " at one point: it has no length");
      Vec v{};
      if (kind_of(f[4]) == Kind::integer) {
        const Vec* g0 = grid(c, f[4]);
        if (g0 && a) v = sub(*g0, *a);
      } else if (kind_of(f[4]) == Kind::real && kind_of(f[5]) == Kind::real &&
                 kind_of(f[6]) == Kind::real) {
        v = {real_of(f[4]), real_of(f[5]), real_of(f[6])};
      } else {
        fault(c.line, "CBAR " + f[0] + " has no orientation");
        continue;
      }
      if (norm(v) == 0) fault(c.line, "CBAR " + f[0] + " orientation is a zero vector");
      if (a && b && norm(v) > 0 && norm(sub(*b, *a)) > 0 &&
          norm(cross(v, sub(*b, *a))) <= 1e-6 * norm(v) * norm(sub(*b, *a)))
        fault(c.line, "CBAR " + f[0] + " orientation lies along the bar");
    } else if (c.name == "CORD2R") {
      coord(c, f[1]);
      const auto& p = coords.at(std::stol(f[0]));
      // A, B and C on one line (two of them at one point among them) leave
      // the x axis undefined.
      const Vec ab = sub(p[1], p[0]);
      const Vec ac = sub(p[2], p[0]);
      if (norm(cross(ab, ac)) <= 1e-9 * norm(ab) * norm(ac))
        fault(c.line, "CORD2R " + f[0] + " does not define axes: A, B and C lie on one line");
    } else if (c.name == "PBAR") {
      material(c, f[1], "MAT1");
    } else if (c.name == "PCOMP") {
      // The plies run to the last field given: the blanks after it fill the
      // line, they are no ply. A ply before it names its material and its
      // thickness; solvers refuse a ply without them.
      std::size_t given = f.size();
      while (given > 8 && f[given - 1].empty()) --given;
      for (std::size_t k = 8; k < given; k += 4) {
        const std::string ply = "PCOMP " + f[0] + " ply " + std::to_string((k - 8) / 4 + 1);
        if (f[k].empty())
          fault(c.line, ply + " has no material");
        else
          material(c, f[k], "MAT8");
        if (k + 1 >= given || f[k + 1].empty())
          fault(c.line, ply + " has no thickness");
        else if (!(real_of(f[k + 1]) > 0))
          fault(c.line, ply + " has thickness " + f[k + 1] + ", not above 0");
      }
    }
  }
  return faults;
}

}  // namespace wyndra::testing
