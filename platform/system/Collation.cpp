#include "platform/system/Collation.h"

namespace numora {
namespace {

// Rank of a byte's class: punctuation, white space and control codes, then digits,
// then letters, then the bytes of 128 and above.
int classRank(unsigned char c) {
    if (c >= '0' && c <= '9') return 1;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 2;
    if (c >= 128) return 3;
    return 0;
}

// Primary key: class first, then the byte with letters folded to lower case.
int primaryKey(unsigned char c) {
    unsigned char folded = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
    return classRank(c) * 256 + folded;
}

}  // namespace

int collateNames(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int ka = primaryKey(static_cast<unsigned char>(a[i]));
        int kb = primaryKey(static_cast<unsigned char>(b[i]));
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Equal but for case: the first lower-case letter decides.
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return (a[i] >= 'a' && a[i] <= 'z') ? -1 : 1;
    }
    return 0;
}

}  // namespace numora
