#pragma once
// ValuePrinter - what the waveform editor's output window shows for the engine's print
// callback: a text as it comes, and a value as its name and rows of columns lined up for
// a proportional font (NumberFormats::measureText and cellText). A long value is handed
// over in pieces, each after a pass of the event loop, so it appears row by row while the
// program stays responsive. The record is the engine's and is read within its sizes only.

#include <functional>
#include <string>

#include "numeng1.h"

class ValuePrinter {
public:
    using Flush = std::function<void(const std::string& text)>;
    using Pass = std::function<void()>;

    // Rows per piece: before rows 8, 16, 24 ... (counting from 1) the collected text goes.
    static constexpr int rowsPerPiece = 7;
    // A string row shows at most this many characters.
    static constexpr int stringRowChars = 512;

    // text (when not null), then rec (when not null); flush receives the collected text
    // at the end and, for long values, before rows 8, 16, 24 ..., each time after pass.
    static void print(const QalixValueRecord* rec, const char* text, const Flush& flush, const Pass& pass);
};
