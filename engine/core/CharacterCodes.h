// CharacterCodes - the one checked turn of a string value's element into a character.
//
// A string is an array of doubles, and an element may hold any number: NaN, an infinity,
// 1e10, which no character has and which a plain conversion to int would make undefined.
// A code from -128 to 255 gives, truncated toward zero, the character of its low 8 bits
// (-23 and 233 alike give the byte 233); anything else gives the zero character, which
// ends a text. Every reader of text from values goes through here.
#pragma once

inline char characterOfCode(double x) { return (x > -129.0 && x < 256.0) ? char(int(x) & 0xFF) : '\0'; }
