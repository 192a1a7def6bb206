#pragma once
// ResultFormatter - the IDE's own display of engine values: numbers in the
// chosen display mode, matrices as right-aligned columns (a column of whole
// numbers without decimals), complex parts joined with "j", strings row by
// row. Columns are measured on the texts printed and counted in characters,
// as the Output window's fixed-width font draws them, so two numbers are
// always at least two blanks apart. Long values are handed on every eighth row so the window stays
// responsive and a printout can be stopped. Text is the engine's: lines end
// in CR LF.

#include <functional>
#include <string>

#include "numeng1.h"

namespace numora {

class ResultFormatter {
public:
    enum Mode { General = 0, Short = 1, ShortE = 2, Long = 3, LongE = 4, Hex = 5, PlusMinus = 6, Bank = 7 };

    int mode = Short;
    bool compact = false;
    int digits = 6;
    // Edited with the digits and kept in the layout file; the display does not use it.
    double precision = 3e-16;

    // The measuring text of a number; a column whose texts hold no "." is a whole-number column.
    std::string formatNumber(double v) const;
    // The text printed for a matrix element, and that text right-aligned in width characters.
    std::string elementText(double v, bool integralColumn) const;
    std::string formatAligned(double v, bool integralColumn, int width) const;

    // Builds the display of one print call. piece receives the text in order;
    // between answers false when the printout must stop (it is asked before
    // rows 8, 16, ...).
    void show(const QalixValueRecord* rec, const char* text, const std::function<void(const std::string&)>& piece,
              const std::function<bool()>& between) const;

    static constexpr int stringRowLimit = 512;
    static constexpr int rowsPerPiece = 8;
};

}  // namespace numora
