#pragma once
// CellArg - the matrix of one module argument cell as the graphics commands read it:
// its data (looked at, never owned), shape, and the complex and string marks. Every
// command reads its arguments through here, so values and the named constants (pi,
// NaN) are read alike and a cell without a matrix reads as nothing.

#include <string>

class SymbolEntry;
struct ModuleApi;

class CellArg {
public:
    const double* data = nullptr;
    int rows = 0, cols = 0;
    bool isArray = false, isString = false, isComplex = false;

    // The cell's matrix through the module's services; empty for a cell without one.
    static CellArg read(const ModuleApi* services, const SymbolEntry* cell);

    int count() const { return rows * cols; }
    // Types 0 and 1: a real number or array, neither a string nor empty.
    bool real() const { return isArray && !isComplex && !isString && count() > 0; }
    // The type's name for error texts.
    const char* typeName() const;
    // Row r of a string, at most limit characters, ending at a zero code.
    std::string row(int r, int limit) const;
};
