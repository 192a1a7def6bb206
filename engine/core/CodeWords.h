// CodeWords - the numbers that compiled code is made of.
//
// Opcode numbers are rows of the opcode table and are stored in compiled
// code, also in library files, so they are fixed; the control words end a
// block and travel to the run level that consumes them. Parsers and the run
// loop name words through these constants instead of bare numbers.
#pragma once

#include <cstdint>

namespace CodeWords {

// Control words: any word with one of bits 10-15 set ends the block being run.
constexpr int32_t STOP = 32768;
constexpr int32_t BREAKWORD = 16384;
constexpr int32_t RETURNWORD = 8192;
constexpr int32_t controlMask = 0xFC00;

// One constant per opcode, named in the opcode list.
#define OPCODE(number, word, ...) constexpr int32_t word = number;
#include "engine/core/Opcodes.def"
#undef OPCODE

inline bool isControlWord(int32_t w) { return (w & controlMask) != 0 || w < 0; }

}  // namespace CodeWords
