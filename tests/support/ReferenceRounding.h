// An independent 15-digit rounding to check the number text against: printf's correctly rounded
// 18 digits, then a 16th digit of 5 or more rounding the 15th up.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ReferenceRounding {

// The digits without trailing zeros, and E with |v| = 0.digits * 10^E.
struct TRounded {
  std::string Digits;
  int E = 0;
};

// |v| rounded to 15 significant digits; v finite and not zero.
inline TRounded Round15(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(v));
  TRounded r{std::string(1, buf[0]) + std::string(buf + 2, 17), std::atoi(buf + 20) + 1};
  std::string& digits = r.Digits;
  const bool up = digits[15] >= '5';
  digits.resize(15);
  if (up) {
    int i = 14;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
      digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      digits.replace(0, 1, "1");
      ++r.E;
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  return r;
}

} // namespace ReferenceRounding
