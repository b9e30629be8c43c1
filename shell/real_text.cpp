#include "shell/real_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bellfire {

std::string ShortestRealText(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";
  // The fewest significant digits that read back as the value, correctly rounded.
  char text[64];
  int digitsWanted = 1;
  for (; digitsWanted < 17; ++digitsWanted) {
    std::snprintf(text, sizeof text, "%.*e", digitsWanted - 1, std::fabs(value));
    if (std::strtod(text, nullptr) == std::fabs(value)) break;
  }
  std::snprintf(text, sizeof text, "%.*e", digitsWanted - 1, std::fabs(value));
  std::string digits;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int exponent = std::atoi(p + 1);
  const int count = static_cast<int>(digits.size());

  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific.append(".").append(digits, 1);
  char power[16];
  std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += power;

  std::string fixed;
  if (exponent >= count - 1) {
    // A whole number is written with all its digits, exactly, as <charconv> writes it (not the
    // shortest digits padded with zeros).
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
    fixed = whole;
  } else if (exponent >= 0) {
    const auto point = static_cast<std::size_t>(exponent + 1);
    fixed.append(digits, 0, point).append(".").append(digits, point);
  } else {
    fixed.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  }
  return sign.append(fixed.size() <= scientific.size() ? fixed : scientific);
}

bool ReadRealText(const std::string& text, double& value) {
  if (text.empty() || text.size() > 400) return false;
  // What strtod takes and from_chars does not: spaces, a leading '+', hexadecimal. A text that
  // is only partly a number strtod stops short of.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool afterE = i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E');
    const bool decimal = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' ||
                         ((c == '-' || c == '+') && (i == 0 ? c == '-' : afterE));
    const bool word = std::strchr("infatyINFATY", c) != nullptr;  // inf, infinity, nan
    if (!decimal && !word) return false;
  }
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  value = parsed;
  return true;
}

}  // namespace bellfire
