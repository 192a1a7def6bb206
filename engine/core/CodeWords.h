// CodeWords - the numbers that compiled code is made of.
//
// Opcode numbers are rows of the opcode table and are stored in compiled
// code, also in library files, so they are fixed; the control words end a
// block and travel to the run level that consumes them. Parsers and the run
// loop name words through these constants instead of bare numbers.
#pragma once

#include <cstdint>
#include <cstring>

namespace CodeWords {

// Control words: any word with one of bits 10-15 set ends the block being run.
constexpr int32_t STOP = 32768;
constexpr int32_t BREAKWORD = 16384;
constexpr int32_t RETURNWORD = 8192;
constexpr int32_t controlMask = 0xFC00;

// One constant per opcode, named in the opcode list.
#define OPCODE(number, word, ...) constexpr int32_t word = number;
#include "engine/core/Opcodes.def"

// A real constant takes two words after its opcode: the low half of the double's bits,
// then the high half. These are the only places that put it together or apart.
inline double realConstant(int32_t low, int32_t high) {
    const uint64_t bits = uint64_t(uint32_t(low)) | (uint64_t(uint32_t(high)) << 32);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}
inline void realConstantWords(double x, int32_t& low, int32_t& high) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    low = int32_t(uint32_t(bits));
    high = int32_t(uint32_t(bits >> 32));
}

inline bool isControlWord(int32_t w) { return (w & controlMask) != 0 || w < 0; }

}  // namespace CodeWords
