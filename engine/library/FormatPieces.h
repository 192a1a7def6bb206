// FormatPieces - our own parser of printf- and scanf-style format texts.
//
// A format is cut into pieces of at most one conversion each, with the literal text
// around it; the built-ins apply the pieces in turn to the elements of their data.
// Only the conversions the language offers are accepted, parsed field by field here
// and rebuilt from their parts before the C library sees them, so a program's text can
// never reach %n, '*', "n$", "%[" or any other form that reads or writes outside the
// one value given. Widths and precisions are cut to a fixed bound.
#pragma once

#include <string>
#include <vector>

class FormatPieces {
public:
    // The class of a piece's conversion: what kind of value it formats or reads.
    enum Class { None, Float, Double, Char, Short, Integer, Long, String };

    // Widths and precisions above this are cut to it.
    static constexpr int fieldLimit = 4096;

    struct Piece {
        std::string text;      // the piece as stored: escapes applied, "%%" kept
        Class cls = None;      // None: no conversion, or one the parser refused
        size_t convStart = 0;  // the conversion is text[convStart, convEnd)
        size_t convEnd = 0;
        std::string flags;    // of "-+ #0", each at most once
        int width = -1;       // -1: none
        int precision = -1;   // -1: none
        char length = 0;      // 'h', 'l', 'L' or 0 ("hh" reads as 'h', "ll" as 'l')
        char conversion = 0;  // the conversion letter when cls is not None
    };

    // Cuts a format (its character codes in order) into pieces: a backslash before n, r,
    // t or a backslash is that control character; every conversion after the first
    // starts a new piece.
    static std::vector<Piece> split(const std::string& format);

    // Appends the piece formatted with x: the literal text ("%%" as one "%") and the
    // conversion applied to x. A piece without an accepted conversion is appended as
    // literal text, its refused conversion as written.
    static void format(const Piece& piece, double x, std::string& out);

    // The literal text of part of a piece, "%%" read as "%".
    static std::string literal(const std::string& text, size_t from, size_t to);

private:
    static void parseConversion(Piece& piece);
};
