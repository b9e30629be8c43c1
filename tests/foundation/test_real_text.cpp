// The real-number text the browser page's build uses in place of <charconv>, held to what
// <charconv> itself gives on this machine: the same text out, the same numbers read back.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "shell/real_text.h"

namespace bellfire {
namespace {

std::string ToChars(double value) {
  char digits[64];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, r.ptr);
}

TEST(RealText, WritesWhatToCharsWrites) {
  const double table[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 2.5, 100.0, 1e15, 1e16, 1e17, 1e21,
                          123456789012345680.0, 1e22, 1e-5, 1.5e-5, 0.0001, 0.001234, 1e-7,
                          1.0 / 3.0, 2.0 / 3.0, 3.14159, 299792458.0, 1e100, 1.7976931348623157e308,
                          5e-324, 2.2250738585072014e-308, 9007199254740993.0, 0.3, 1200.0,
                          12000000.0, 4.35, 1e-300, std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  for (const double value : table) EXPECT_EQ(ShortestRealText(value), ToChars(value)) << value;
  // And any bit pattern at all, with the game's own kind of values (small, few decimals) mixed in.
  std::mt19937_64 random(20270104);
  for (int i = 0; i < 20000; ++i) {
    double value;
    const std::uint64_t bits = random();
    std::memcpy(&value, &bits, sizeof value);
    if (std::isnan(value)) continue;
    ASSERT_EQ(ShortestRealText(value), ToChars(value)) << bits;
    const double small = static_cast<double>(static_cast<std::int64_t>(bits % 2000001) - 1000000) / 100.0;
    ASSERT_EQ(ShortestRealText(small), ToChars(small)) << small;
  }
}

TEST(RealText, ReadsWhatFromCharsReads) {
  const char* table[] = {"0", "-0", "1", "-1.5", "0.1", "1e5", "1E5", "1e+5", "1e-5", ".5", "5.",
                         "123.456e2", "1.7976931348623157e308", "",  " 1", "1 ", "+1", "--1",
                         "-", ".", "e5", "1e", "1e+", "0x10", "0x1p3", "1.2.3", "1,5", "abc",
                         "1e5x", "12a", "-.5"};
  for (const char* text : table) {
    const std::string s = text;
    double expected = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), expected);
    const bool expectedOk = !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
    double read = 7.0;
    EXPECT_EQ(ReadRealText(s, read), expectedOk) << '"' << s << '"';
    if (expectedOk) {
      EXPECT_EQ(read, expected) << s;
    } else {
      EXPECT_EQ(read, 7.0) << "left as it was: " << s;
    }
  }
  // Every written text reads back as its number.
  std::mt19937_64 random(4);
  for (int i = 0; i < 5000; ++i) {
    double value;
    const std::uint64_t bits = random();
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    double read = 0;
    ASSERT_TRUE(ReadRealText(ShortestRealText(value), read));
    ASSERT_EQ(read, value);
  }
}

}  // namespace
}  // namespace bellfire
