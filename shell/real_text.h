// A real number as text and back: the shortest text that reads back as the same number, in the
// form std::to_chars gives it (fixed or scientific, whichever is shorter, fixed on a tie), and
// the strict reading std::from_chars does (no spaces, no '+', no hexadecimal, the whole text).
// For the standard libraries whose <charconv> has no real numbers yet (the browser page's).
#pragma once

#include <string>

namespace bellfire {

std::string ShortestRealText(double value);
// False, leaving `value` as it was, for text that is not one whole decimal number.
bool ReadRealText(const std::string& text, double& value);

}  // namespace bellfire
