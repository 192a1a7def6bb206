// LineNumbers - line counting that stays within 32 bits.
//
// A host chooses the number of a text's first line (QalixScript takes any
// int), and the parsers count on from it line by line; a count that would pass
// INT32_MAX stays there instead of overflowing, so a text numbered from the
// top of the range still runs and reports its lines as INT32_MAX.
#pragma once

#include <cstdint>

namespace LineNumbers {

// line + offset, limited to the range of a 32-bit line number.
inline int32_t advanced(int32_t line, int64_t offset = 1) {
    const int64_t n = int64_t(line) + offset;
    return n > INT32_MAX ? INT32_MAX : (n < INT32_MIN ? INT32_MIN : int32_t(n));
}

}  // namespace LineNumbers
