#pragma once

// A payout file as the chain tests read it for themselves: the header's
// type, return flags and passes, and every point's fibre contact point,
// fibre direction, eye point and the annotation records before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "mandrel/mandrel_state.h"

namespace wyndra::testing {

struct ChainPayout {
  struct Point {
    Vec3 fibre{};
    Vec3 direction{};
    Vec3 eye{};
    Vec3 normal{};                         // the surface normal, where the record carries one
    std::vector<std::string> annotations;  // the records read before the point
  };
  std::string name;
  int type = 0;
  std::array<int, 6> return_flags{0, 1, 1, 1, 1, 1};  // A X Y Z B C: back to the start at the end
  std::string mandrel;
  bool xr_mandrel = false;  // the mandrel file beside it is an X,R profile
  // The mesh beside it asks for the payout to be turned for posting
  // ("$PAYTRANFORM=1"): every point, its fibre and its eye turned together.
  bool turned = false;
  int passes = 0;
  std::map<std::string, std::string> vars;  // "KEY" -> value text
  std::vector<Point> points;

  bool has(const std::string& key) const { return vars.count(key) != 0; }
  double var(const std::string& key) const { return read_double(vars.at(key)); }

  // A point turned for posting: turned 45 degrees about Y, the
  // rotation [[c, 0, s], [0, 1, 0], [-s, 0, c]] applied to the point as a row.
  static Vec3 turned_for_posting(const Vec3& v) {
    const double c = std::sqrt(0.5);
    const double s = std::sqrt(0.5);
    return {v[0] * c - v[2] * s, v[1], v[0] * s + v[2] * c};
  }

  // Reads the file; a line that does not read fails the test and leaves the
  // points read so far.
  static ChainPayout read(const std::filesystem::path& path) {
    ChainPayout pay;
    pay.name = path.filename().string();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    const auto next = [&]() {
      if (!std::getline(in, line)) return false;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    };
    const auto numbers = [](const std::string& text) {
      std::vector<double> values;
      std::string_view rest = text;
      for (;;) {
        const std::size_t at = rest.find_first_not_of(' ');
        if (at == std::string_view::npos) break;
        std::size_t used = 0;
        try {
          values.push_back(read_double(rest, &used));
        } catch (...) {
          break;
        }
        rest = rest.substr(used);
      }
      return values;
    };
    if (!next()) {
      ADD_FAILURE() << path << ": empty";
      return pay;
    }
    const std::vector<double> first = numbers(line);
    if (first.empty()) {
      ADD_FAILURE() << path << ": no type";
      return pay;
    }
    pay.type = static_cast<int>(first[0]);
    if (pay.type != 16 && first.size() >= 7)
      for (std::size_t j = 0; j < 6; ++j) pay.return_flags[j] = static_cast<int>(first[j + 1]);
    next();
    pay.mandrel =
        line.substr(line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                     : line.find_first_not_of(' '));
    {
      // The mandrel beside the payout, its name matched ignoring case.
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        const std::string file = entry.path().filename().string();
        if (file.size() != pay.mandrel.size() ||
            !std::equal(file.begin(), file.end(), pay.mandrel.begin(), [](char a, char b) {
              return std::toupper(static_cast<unsigned char>(a)) ==
                     std::toupper(static_cast<unsigned char>(b));
            }))
          continue;
        std::ifstream mandrel(entry.path(), std::ios::binary);
        std::string heading;
        std::getline(mandrel, heading);
        pay.xr_mandrel = heading.starts_with("XRDATA");
        for (std::string key; std::getline(mandrel, key) && key.starts_with("$");)
          if (key.starts_with("$PAYTRANFORM="))
            pay.turned = std::lround(read_double(key.substr(13))) == 1;
      }
    }
    next();
    pay.passes = static_cast<int>(numbers(line).at(0));
    while (next() && line.starts_with("$")) {
      const std::size_t eq = line.find('=');
      pay.vars[line.substr(1, eq - 1)] = line.substr(eq + 1);
    }
    const long long count = static_cast<long long>(numbers(line).at(0));
    std::vector<std::string> annotations;
    while (next()) {
      if (line.starts_with("ANR")) {
        annotations.push_back(line);
        continue;
      }
      const std::vector<double> fibre = numbers(line);
      std::string eye_line;
      if (!next() || fibre.size() < 6) {
        ADD_FAILURE() << path << ": a point record does not read: " << line;
        return pay;
      }
      const std::vector<double> eye = numbers(line);
      if (eye.size() < 3) {
        ADD_FAILURE() << path << ": an eye record does not read: " << line;
        return pay;
      }
      Point p;
      p.fibre = {fibre[0], fibre[1], fibre[2]};
      p.direction = {fibre[3], fibre[4], fibre[5]};
      p.eye = {eye[0], eye[1], eye[2]};
      if (fibre.size() >= 9) p.normal = {fibre[6], fibre[7], fibre[8]};
      p.annotations = std::move(annotations);
      annotations.clear();
      pay.points.push_back(std::move(p));
    }
    EXPECT_EQ(static_cast<long long>(pay.points.size()), count) << path;
    if (pay.turned)
      for (Point& p : pay.points)
        for (Vec3* v : {&p.fibre, &p.direction, &p.eye, &p.normal}) *v = turned_for_posting(*v);
    return pay;
  }
};

}  // namespace wyndra::testing
