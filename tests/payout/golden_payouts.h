/*
 * Supplies sample payouts as plain data, so that a test can compare a file under tests/data/payout
 * with the values that go into it. Each entry pairs a header and its element counts with a body,
 * an ordered list whose items are a raw text line, a path point or a numbered set of increments.
 * An optional callback puts material data or generator keys into the session first. Nothing here
 * writes or reads a file, and the table is built anew on each call.
 */
#pragma once

#include <array>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "base/header_variables.h"
#include "base/session.h"
#include "mandrel/mandrel_state.h"
#include "payout/payout_writer.h"

namespace wyndra::testing {

// The payouts of tests/data/payout, as the values their writers were given.
struct GoldenPoint {
  Vec3 fibre;
  Vec3 direction;
  Vec3 third;
  // Stands off from the fibre point by the header's clearance. With clearance 25, the fibre point
  // (12.5, 40, 30) at radius 50 has its eye at (12.5, 60, 45), radius 75. Where `third` is given,
  // the offset runs along it: (-62.5, 0, 75) plus 15 times (-0.6, 0, 0.8) is (-71.5, 0, 87).
  // Change one of these values and the others must follow.
  Vec3 eye;
  double running_length;
};
struct GoldenIncrement {
  int item;
  double feed;
  std::array<double, 6> increments;
};
using GoldenItem = std::variant<std::string, GoldenPoint, GoldenIncrement>;

struct GoldenPayout {
  std::string file;
  PayoutHeader header;
  int elements_per_rev = 0;               // NOELEM before the header is written
  int elements_written = 0;               // NOELEM in the file and afterwards
  // Empty where the table gives nullptr, and calling an empty std::function throws, so test it
  // before the call.
  std::function<void(Session&)> prepare;  // material and generator keys
  std::vector<GoldenItem> body;
};

// Fills only the fields named here and leaves the rest of the session's material data as it was;
// its signature lets it serve directly as a `prepare` callback.
inline void set_test_material(Session& session) {
  MaterialData& m = session.payout.material_data;
  m.fibre_data_set = 1;
  m.num_rovings = 4;
  m.fibre_tex = 2400;
  m.roving_width = 2.5;
  m.fibre_mass_percent = 70;
  m.fibre_volume_percent = 55;
  m.fibre_name = "E-GLASS ROVING    ";  // trailing blanks are not written
  m.fibre_type = "GLASS";
  m.resin_name = "EPOXY LY556";
  m.resin_type = "EPOXY  ";
}

inline std::vector<GoldenPayout> golden_payouts() {
  const std::string hoop = "ANR08 ; previous point was hoop point";
  // The count is -1 although the body holds three points; in the other payouts it equals the
  // number of points or increments in the body.
  PayoutHeader join{.no_passes = 1,
                    .clearance = 30,
                    .band_width = 5,
                    .angt = 0,
                    .point_count = -1,
                    .mandrel_name = "JOIN.MND",
                    .type = 13,
                    .circuit_fibre_length = 500};
  PayoutHeader pipe{.no_passes = 2,
                    .clearance = 25,
                    .band_width = 6.25,
                    .angt = 360,
                    .point_count = 3,
                    .mandrel_name = "PIPE.MND  ",
                    .type = 15,
                    .circuit_fibre_length = 1234.5};
  PayoutHeader spar{.no_passes = 0,
                    .clearance = 40.5,
                    .band_width = 12,
                    .angt = 0,
                    .point_count = 2,
                    .mandrel_name = "SPAR.MND",
                    .type = 18,
                    .circuit_fibre_length = 750.25};
  PayoutHeader vessel{.no_passes = 2,
                      .clearance = 15,
                      .band_width = 10,
                      .angt = 90,
                      .point_count = 2,
                      .mandrel_name = "VESSEL.MND",
                      .type = 46,
                      .circuit_fibre_length = 1250};
  PayoutHeader increments{.no_passes = 1,
                          .clearance = 10,
                          .band_width = 5,
                          .angt = 0,
                          .point_count = 3,
                          .mandrel_name = "INCR.MND",
                          .type = 40,
                          .circuit_fibre_length = 0};
  return {
      {"type13_join.pay",
       join,
       12,
       24,
       nullptr,
       {std::string("ANR050000000002"), GoldenPoint{{0, 0, 50}, {0.6, 0.8, 0}, {}, {0, 0, 80}, 0},
        GoldenPoint{{12.5, 50, 0}, {0.6, 0, -0.8}, {}, {12.5, 80, 0}, 62.5}, std::string("ANR10"),
        GoldenPoint{{25, 0, -50}, {0.6, -0.8, 0}, {}, {25, 0, -80}, 125}, hoop}},
      {"type15_pipe.pay",
       pipe,
       36,
       36,
       [](Session& s) {
         // These keys go through the same setters as any generator's: the x's after the equals
         // sign are a template that the formatted value replaces. With (f10.3) the radius 50.0
         // takes ten columns, four blanks and then 50.000.
         pay_var_set_int(s, 1, "$BAND-PAT-NO=xxxxxx", "(i0)", 7);
         pay_var_set_real(s, 1, "$TOT-FIB-LEN=xxx", "(F0.3)", 0.0);
         pay_var_set_real(s, 1, "$PW-MANDREL-RAD=xxxxxxxxxx", "(f10.3)", 50.0);
       },
       {std::string("ANR050000000003"),
        GoldenPoint{{-3.25, 0, 50}, {0.6, 0.8, 0}, {}, {-3.25, 0, 75}, 0}, std::string("ANR10"),
        GoldenPoint{{12.5, 40, 30}, {0.6, 0.48, -0.64}, {}, {12.5, 60, 45}, 31.25},
        GoldenPoint{{28.75, 50, 0}, {0.6, 0, -0.8}, {}, {28.75, 75, 0}, 62.5}, hoop}},
      {"type18_spar.pay",
       spar,
       17,
       17,
       [](Session& s) { pay_var_set_int(s, 1, "$DWELL-MODE=xxx", "(i0)", 1); },
       {std::string("ANR01START OF SPAR"), std::string("ANR03100010"), std::string("ANR04   1.500"),
        GoldenPoint{{0.5, 0, 20}, {1, 0, 0}, {0, 0, 1}, {0.5, 0, 60.5}, 0},
        std::string("ANR02ON POINT"),
        GoldenPoint{{100.25, -20, 0}, {0, 0.6, 0.8}, {0, -1, 0}, {100.25, -60.5, 0}, 99.75},
        std::string("ANR01END OF SPAR")}},
      {"type46_vessel.pay",
       vessel,
       24,
       24,
       set_test_material,
       {std::string("ANR15"), GoldenPoint{{0, 0, 100}, {0, 1, 0}, {0, 0, 1}, {0, 0, 115}, 0},
        std::string("ANR16"),
        GoldenPoint{{-62.5, 0, 75}, {0.8, 0.6, 0}, {-0.6, 0, 0.8}, {-71.5, 0, 87}, 48.125}}},
      {"type40_increments.pay",
       increments,
       12,
       24,
       nullptr,
       {GoldenIncrement{1, 1000, {90, 12.5, 0, 0, 0, 0}},
        GoldenIncrement{2, 2500.5, {-45.25, 100, -7.75, 0, 1.5, 0}},
        GoldenIncrement{3, 500, {0, -12.5, 7.75, 0, -1.5, 30}}}},
  };
}

}  // namespace wyndra::testing
