// ForLoop - one running for loop: the range value it walks (its columns are
// fixed when the loop begins), or the start and step of an a:s:b range it
// steps through without making it, the variable each pass writes, the next
// column and where the body and the code after the loop begin. The for handler keeps
// one on the C++ stack while it runs the body once per pass; the run loop
// keeps the loops it runs itself, without a call per pass, in a short array.
#pragma once

#include <cstddef>
#include <cstdint>

class SymbolEntry;

// Members have no initialisers, so an array of loops costs nothing to make;
// a loop about to begin is value-initialised (ForLoop{}), which zeroes it.
struct ForLoop {
    // The popped range value, released when the loop ends.
    SymbolEntry* range;
    // An alias holding a variable used as the range, so the body may change it; or null.
    SymbolEntry* held;
    SymbolEntry* variable;
    const double* columns;
    // A stepped range (one row, no columns stored): pass k gets k * step + start, as the
    // made range's element k.
    bool stepped;
    double start;
    double step;
    size_t columnDoubles;
    int rows;
    int cols;
    int next;
    bool complex;
    int body;
    int after;
    // The host's yield count when the pass began: a pass that reached no yield yields at its end.
    uint64_t yields;
};
