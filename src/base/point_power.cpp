#include "base/point_power.h"

#include <cmath>

// Every product and sum here is rounded as written: the build fuses no
// a*b + c into fma (-ffp-contract=off), which would change the roundings
// carried and the value an overflow falls back to.

namespace wyndra {
namespace {

// A sum kept as a leading value and the rounding left out of it.
struct CarriedSum {
  double head = 0;
  double tail = 0;

  // Adds x·y: the product's rounding (exact from fma) and the addition's
  // (exact from the two-sum) go to the tail.
  void add_product(double x, double y) {
    const double p = x * y;
    const double p_error = std::fma(x, y, -p);
    const double sum = head + p;
    const double back = sum - head;
    const double sum_error = (head - (sum - back)) + (p - back);
    head = sum;
    tail += sum_error + p_error;
  }

  // Adds (u / h)²: with q the rounded quotient, u − q h is exact (by fma)
  // and (q + e)² with e = (u − q h) / h is q² + 2 q e, less e² that lies
  // far below the last digit.
  void add_quotient_square(double u, double h) {
    const double q = u / h;
    const double e = std::fma(-q, h, u) / h;
    add_product(q, q);
    tail += 2 * q * e;
  }

  double value() const { return head + tail; }
};

}  // namespace

double point_power(double x, double y, double z, double r) {
  CarriedSum s;
  s.add_product(x, x);
  s.add_product(y, y);
  s.add_product(z, z);
  s.add_product(-r, r);
  const double power = s.value();
  // An overflowing square leaves inf − inf in the tail.
  if (!std::isnan(power)) return power;
  return x * x + y * y + z * z - r * r;
}

double ellipse_power(double y, double z, double a, double b) {
  CarriedSum s;
  s.add_quotient_square(y, a);
  s.add_quotient_square(z, b);
  s.add_product(-1, 1);
  const double power = s.value();
  if (!std::isnan(power)) return power;
  return (y / a) * (y / a) + (z / b) * (z / b) - 1;
}

}  // namespace wyndra
