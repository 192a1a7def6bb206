#include "engine/library/ModuleCommands.h"

#include <strings.h>

#include <cstdint>

#include "engine/core/ErrorMessages.h"
#include "engine/core/NumericArray.h"
#include "engine/core/QalixProgram.h"
#include "engine/core/StackQalix.h"
#include "engine/core/SymbolEntry.h"

void opModuleCommand(QalixProgram& engine, int argument) {
    SymbolEntry* text = engine.currentStack->pop();
    ModuleRecord::CallFn call = nullptr;
    const char* builtin = engine.builtinModule.name;
    if (engine.modules != nullptr && builtin[0] != '\0')
        for (const ModuleRecord& record : *engine.modules)
            if (strcasecmp(record.name, builtin) == 0) call = record.call;
    if (call == nullptr) {
        if (text != nullptr) engine.releaseCell(text);
        engine.setErrorCode(errorOverDelete);
        return;
    }
    // A command alone ("hold") passes no argument, so it toggles instead of failing on an empty text.
    const NumericArray* words = text != nullptr ? text->array() : nullptr;
    const int inCount = words != nullptr && words->rows() * words->cols() > 0 ? 1 : 0;
    // A statement: one result cell, and the count 0 that says no result is asked for.
    SymbolEntry* out = engine.newCell();
    int filled = 0;
    // The rest of the line is text, whatever the parser marked it.
    if (inCount > 0) text->flags |= uint32_t(SymbolEntry::STRING);
    SymbolEntry* ins[1] = {text};
    call(&engine, argument, &filled, out != nullptr ? &out : nullptr, inCount, inCount > 0 ? ins : nullptr);
    if (out != nullptr) engine.releaseCell(out);
    if (text != nullptr) engine.releaseCell(text);
}
