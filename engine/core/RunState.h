// RunState - what one call of the run loop keeps besides its program counter:
// the operands its short ways have pushed that the operand stack does not
// hold yet, the for loops it runs itself, and the calls of user functions
// whose bodies it runs itself. It lives on the C++ stack of that call, so
// nested runs (blocks, deeper calls) each have their own.
#pragma once

#include <cstdint>

#include "engine/core/ForLoop.h"

class CallFrame;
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

    // A call whose body runs in this run, as a nested run would run it: its frame, what its
    // end gives back (the caller's error-trace name), and the caller's loops, which the
    // callee's own loops follow. The callee's level ends at the first control word it
    // reaches with no loop of its own running, as a nested run would end.
    struct Call {
        CallFrame* frame;
        int loopBase;
        char savedTrace[64];
    };
    // Deeper calls (recursion) each take a nested run.
    static constexpr int callLimit = 8;
    Call calls[callLimit];
    int callDepth = 0;
    // The loops below it belong to the callers of the running body.
    int loopBase = 0;
};
