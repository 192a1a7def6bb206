#pragma once
// The one collation of name listings (who, library listings, dir): punctuation and white
// space before digits before letters; letters compared without case first, and when two
// names differ only in case, the first position where they differ puts lower case first.
// Bytes of 128 and above sort after the letters, by value. A shorter name that is a
// prefix of a longer one sorts first.

#include <string_view>

namespace numora {

// -1, 0 or 1.
int collateNames(std::string_view a, std::string_view b);

// Strict weak order for std::sort.
struct CollateLess {
    bool operator()(std::string_view a, std::string_view b) const { return collateNames(a, b) < 0; }
};

}  // namespace numora
