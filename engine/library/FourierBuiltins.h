// FourierBuiltins - the Fourier transform built-ins _fft and _ifft over all elements of a
// value in column order.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

class QalixProgram;

// fft (0), ifft (1).
void opFourier(QalixProgram& engine, int argument);
