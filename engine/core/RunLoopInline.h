// RunLoopInline - the reads of the running code that every statement does,
// inline for the run loop and the handlers on its hot path (variables,
// constants, assignment, loops). They behave exactly as codeWord(-1) and
// nextOperandCell(): reading past the code gives STOP, and a symbol word
// outside its table gives no cell and error 2.
#pragma once

#include "engine/core/CodeWords.h"
#include "engine/core/MachineContainr.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/SymbolTable.h"

inline int32_t QalixProgram::nextCodeWord() {
    const MachineContainr* code = runningCode;
    const int pc = programCounter++;
    if (code == nullptr || pc < 0 || pc >= code->capacity()) return CodeWords::STOP;
    return code->words()[pc];
}

inline SymbolEntry* QalixProgram::nextCell() {
    const int32_t w = nextCodeWord();
    SymbolTable* table = w >= 0 ? globalTable : currentTable;
    SymbolEntry* cell = table != nullptr ? table->entryAt(w >= 0 ? w : -1 - w) : nullptr;
    if (cell == nullptr) setErrorCode(2);
    return cell;
}
