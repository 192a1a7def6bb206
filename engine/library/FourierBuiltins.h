// FourierBuiltins.h - the Fourier transform built-ins _fft and _ifft over all elements of a
// value in column order.
//
// Library functions taking the engine; the handlers are rows of the opcode
// list (engine/core/Opcodes.def), reached through the library's table.
#pragma once

class QalixProgram;

// fft (0), ifft (1).
void opFourier(QalixProgram& engine, int argument);
