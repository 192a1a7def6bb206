// Helpers for tests that compare compiled code word for word: the words a
// real constant compiles to (its opcode, then the double's bits as two words,
// low half first) and the joining of expected pieces into one sequence.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/core/CodeWords.h"

namespace code_checks {

inline std::vector<int32_t> realConstant(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return {CodeWords::DoubleEval, int32_t(uint32_t(b)), int32_t(uint32_t(b >> 32))};
}

inline std::vector<int32_t> cat(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace code_checks
