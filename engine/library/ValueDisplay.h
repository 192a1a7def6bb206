// ValueDisplay - value display: Print, disp and format, and the formatting the engine
// does itself when the host has set the "EnginePrint" switch.
//
// Functions taking the engine; the handlers are rows of the opcode list
// (engine/core/Opcodes.def), reached through the library's table. They are
// declared here rather than in the engine header, so engine/core names no
// library function and a change here recompiles only what includes it.
#pragma once

#include <string>

#include "numeng1.h"

class QalixProgram;

// Print: shows the queued values (argument 5 first queues the top operand).
void opPrint(QalixProgram& engine, int argument);
// PrintLocalVar: what Print does with the same argument.
void opPrintLocalVar(QalixProgram& engine, int argument);
// disp(x): shows one value without name or header.
void opDisp(QalixProgram& engine, int argument);
// format [word [e]]: sets the display mode or the compact flag and tells the host.
void opFormat(QalixProgram& engine, int argument);
// Formats one value record as text under the header and emits it in chunks of rows.
void displayValue(QalixProgram& engine, const QalixValueRecord* record, const char* header);
// The measuring text of one number by the display mode; answers its length.
int formatScalar(const QalixProgram& engine, double value, std::string& text);
// The printing text of one matrix element by the display mode, left-padded for width.
void formatElement(const QalixProgram& engine, double value, std::string& text, bool integerColumn, int width);
// Sends display text through the print callback and to the diary when it is on.
void emitDisplayText(QalixProgram& engine, const std::string& text);
