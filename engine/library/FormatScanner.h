// FormatScanner - reads one value out of text by one format piece, with our own
// conversion code in place of the C library's scanf.
//
// The scanner follows scanf's rules for what it accepts (white space in the format
// matches any run of white space, other characters match themselves, numeric
// conversions skip leading white space, c does not) but reads through a source that
// answers one character of look-ahead, so a file, a serial port and a string are
// read alike and nothing is pushed back beyond that one character. Only the one
// value of the piece's class is produced: there is no way to write elsewhere.
#pragma once

#include <string>

#include "engine/library/FormatPieces.h"

class FormatScanner {
public:
    // Where the characters come from: peek answers the next byte (0-255) or -1 at the
    // end without taking it; take moves past it.
    class Source {
    public:
        virtual ~Source() = default;
        virtual int peek() = 0;
        virtual void take() = 0;
    };

    explicit FormatScanner(Source& source) : source_(source) {}

    // Reads one value by the piece: 1 when the conversion stored value, 0 when the
    // input did not match (or the piece has no conversion it can read), -1 when the
    // input ended before the conversion. The value is already narrowed to the class's
    // target (8-, 16- or 32-bit integer, float).
    int scan(const FormatPieces::Piece& piece, double& value);

private:
    // Matches literal format text; false at a mismatch or the end of the input.
    bool matchLiteral(const std::string& text, size_t from, size_t to, bool& ended);
    void skipSpace();
    int readInteger(const FormatPieces::Piece& piece, double& value);
    int readFloat(const FormatPieces::Piece& piece, double& value);
    // Takes the next character into field when it is one of allowed and the width allows.
    bool takeIf(const char* allowed, std::string& field, int width);

    Source& source_;
};
