// FilterBuiltins - the signal-processing built-ins _filter and _remez: thin handlers that take
// their arguments from the operand stack, check them, hand plain element storage to the
// numerical cores (DigitalFilter, RemezDesign) and push the results.
#pragma once

class QalixProgram;

// [y, zf] = _filter(x, a, b, z): x's first row through the direct form II filter with
// denominator a and numerator b (first rows), starting from state z; zf continues the filter.
void opFilter(QalixProgram& engine, int argument);

// h = _remez(order, edges, desired, weights, type): an equiripple linear-phase FIR design.
void opRemez(QalixProgram& engine, int argument);
