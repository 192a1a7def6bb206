// RunState - what one call of the run loop keeps besides its program counter:
// the operands its inline words have pushed that the operand stack does not
// hold yet, and the for loops it runs itself. It lives on the C++ stack of
// that call, so nested runs (blocks, calls) each have their own.
#pragma once

#include <cstdint>

#include "engine/core/ForLoop.h"

class SymbolEntry;

struct RunState {
    // A pushed operand: a cell, or (cell null) a real 1 x 1 temporary not yet made, with
    // the string flag it would carry.
    struct Pending {
        SymbolEntry* cell;
        double value;
        uint32_t stringFlag;
    };
    static constexpr int pendingLimit = 8;
    // Deeper loops are run by the for handler, a run of its own per pass.
    static constexpr int loopLimit = 4;

    Pending pending[pendingLimit];
    int depth = 0;
    // Innermost last: a pass ends at the first control word its body reaches in this run.
    ForLoop loops[loopLimit];
    int loopDepth = 0;
};
